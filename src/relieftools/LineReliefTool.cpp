#include "relieftools/LineReliefTool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "core/HelperThreads.h"
#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "drawing/PointMarkers.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ContourFill.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefGapFill.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/ContourSpans.h"
#include "core/MainWindow.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/StatusLine.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "platform/SystemInfo.h"

namespace zevo {

// ---- Distances -------------------------------------------------------------------------------------

namespace {

constexpr double kNoDistance2 = 100000000.0;
// The deepest level of the quadtree: 65,536 blocks a side.
constexpr int32_t kDeepestLevel = 16;
// Levels whose blocks the copies of a field share: down to 128 blocks a side.
constexpr int32_t kSharedLevels = 7;

// A segment of the contours: its start A, its end record B, B - A and its squared length;
// for the block bounds also 1 / len2 (0 for a segment of no length) and (|dx| + |dy|) / len2.
struct TSegment {
    double ax, ay, bx, by, dx, dy, len2, inverse2, spread;
};

TSegment SegmentOf(const TVectorRecord* r, int32_t i) {
    const double ax = r[i - 1].X, ay = r[i - 1].Y, bx = r[i].X, by = r[i].Y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const double inverse2 = len2 > 0 ? 1 / len2 : 0;
    return TSegment{ax, ay, bx, by, dx, dy, len2, inverse2, (std::fabs(dx) + std::fabs(dy)) * inverse2};
}

// Whether the distance kernels take their AVX2 form: the processor has it and the plain
// loops are not asked for.
bool UseAvx2Kernels() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && ContourDistanceKernel != 1;
#else
    return false;
#endif
}

// The measure of one segment: the squared perpendicular distance when the foot lies on
// the segment, else the squared distance to the end record.
double SegmentMeasure(const TSegment& s, double x, double y) {
    if (s.len2 > 0) {
        const double t = ((x - s.ax) * s.dx + (y - s.ay) * s.dy) / s.len2;
        if (t >= 0 && t <= 1) {
            const double px = s.ax + t * s.dx - x, py = s.ay + t * s.dy - y;
            return px * px + py * py;
        }
    }
    return (x - s.bx) * (x - s.bx) + (y - s.by) * (y - s.by);
}

// The smallest measure of the listed segments at each point (xs[j], y), j < n, from
// kNoDistance2: the plain loop.
void MinMeasuresPlain(const TSegment* segments, const int32_t* list, int32_t size, double y, const double* xs,
                      int32_t n, double* out) {
    for (int32_t j = 0; j < n; ++j) {
        double best = kNoDistance2;
        for (int32_t k = 0; k < size; ++k) best = std::min(best, SegmentMeasure(segments[list[k]], xs[j], y));
        out[j] = best;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Lowers best0 and best1, the smallest measures at the points x0 and x1 (on the line y),
// to the measures of the segment s where it is smaller (see MinMeasuresAvx2).
[[gnu::target("avx2"), gnu::always_inline]] inline void MeasureEight(const TSegment& s, __m256d vy, __m256d x0,
                                                                     __m256d x1, __m256d& best0, __m256d& best1) {
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m256d tiny = _mm256_set1_pd(-1e-290), wide = _mm256_set1_pd(1.0000001);
    const __m256d ax = _mm256_set1_pd(s.ax), ay = _mm256_set1_pd(s.ay), dx = _mm256_set1_pd(s.dx),
                  dy = _mm256_set1_pd(s.dy), len2 = _mm256_set1_pd(s.len2), bx = _mm256_set1_pd(s.bx),
                  by = _mm256_set1_pd(s.by);
    const __m256d eyd = _mm256_mul_pd(_mm256_sub_pd(vy, ay), dy);
    const __m256d num0 = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(x0, ax), dx), eyd);
    const __m256d num1 = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(x1, ax), dx), eyd);
    const __m256d qy = _mm256_sub_pd(vy, by), qy2 = _mm256_mul_pd(qy, qy);
    const __m256d qx0 = _mm256_sub_pd(x0, bx), qx1 = _mm256_sub_pd(x1, bx);
    __m256d v0 = _mm256_add_pd(_mm256_mul_pd(qx0, qx0), qy2);
    __m256d v1 = _mm256_add_pd(_mm256_mul_pd(qx1, qx1), qy2);
    // num < -1e-290 len2 gives t < 0, num > 1.0000001 len2 gives t > 1: no foot on it.
    const __m256d low = _mm256_mul_pd(len2, tiny), high = _mm256_mul_pd(len2, wide);
    const __m256d maybe = _mm256_or_pd(
        _mm256_and_pd(_mm256_cmp_pd(num0, low, _CMP_GE_OQ), _mm256_cmp_pd(num0, high, _CMP_LE_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(num1, low, _CMP_GE_OQ), _mm256_cmp_pd(num1, high, _CMP_LE_OQ)));
    if (_mm256_movemask_pd(maybe) != 0) {
        const __m256d positive = _mm256_cmp_pd(len2, zero, _CMP_GT_OQ);
        const __m256d t0 = _mm256_div_pd(num0, len2), t1 = _mm256_div_pd(num1, len2);
        const __m256d on0 = _mm256_and_pd(
            positive,
            _mm256_and_pd(_mm256_cmp_pd(t0, zero, _CMP_GE_OQ), _mm256_cmp_pd(t0, one, _CMP_LE_OQ)));
        const __m256d on1 = _mm256_and_pd(
            positive,
            _mm256_and_pd(_mm256_cmp_pd(t1, zero, _CMP_GE_OQ), _mm256_cmp_pd(t1, one, _CMP_LE_OQ)));
        const __m256d px0 = _mm256_sub_pd(_mm256_add_pd(ax, _mm256_mul_pd(t0, dx)), x0);
        const __m256d py0 = _mm256_sub_pd(_mm256_add_pd(ay, _mm256_mul_pd(t0, dy)), vy);
        const __m256d px1 = _mm256_sub_pd(_mm256_add_pd(ax, _mm256_mul_pd(t1, dx)), x1);
        const __m256d py1 = _mm256_sub_pd(_mm256_add_pd(ay, _mm256_mul_pd(t1, dy)), vy);
        v0 = _mm256_blendv_pd(v0, _mm256_add_pd(_mm256_mul_pd(px0, px0), _mm256_mul_pd(py0, py0)), on0);
        v1 = _mm256_blendv_pd(v1, _mm256_add_pd(_mm256_mul_pd(px1, px1), _mm256_mul_pd(py1, py1)), on1);
    }
    // (v < best) ? v : best, as std::min(best, v): a measure that is not a number is passed over.
    best0 = _mm256_min_pd(v0, best0);
    best1 = _mm256_min_pd(v1, best1);
}

// The same eight points at a time in two AVX2 vectors. Each lane takes SegmentMeasure's
// operations in its order (AVX2 alone brings no fused multiply-add) and the minimum keeps
// the smaller of two as std::min does, so every value is that of the plain loop to the
// bit. The division is left out for a segment whose foot lies surely off it at all eight.
// planes holds the listed segments' planes below their distances around the block's
// centre (cx, cy), eight segments at a time (see TangentPlane): a segment whose plane lies
// above the root of the smallest measure so far at all eight points cannot lower any of
// them and is not measured. Eight segments are tested at once against the roots, kept
// rounded up in single precision; the roots only fall, so those of the eight's start
// serve for all of them.
[[gnu::target("avx2")]] void MinMeasuresAvx2(const TSegment* segments, const int32_t* list, const float* planes,
                                             int32_t size, double cx, double cy, double y, const double* xs,
                                             int32_t n, double* out) {
    const __m256d vy = _mm256_set1_pd(y);
    const __m256 up = _mm256_set1_ps(1.0f + 0x1p-20f);
    const __m256 dy8 = _mm256_set1_ps(static_cast<float>(y - cy));
    for (int32_t j = 0; j < n; j += 8) {
        // Eight points in two vectors; missing ones repeat the last point.
        alignas(32) double x[8];
        alignas(32) float fx[8];
        for (int32_t l = 0; l < 8; ++l) {
            x[l] = xs[std::min(j + l, n - 1)];
            fx[l] = static_cast<float>(x[l] - cx);
        }
        const __m256d x0 = _mm256_load_pd(x), x1 = _mm256_load_pd(x + 4);
        __m256d best0 = _mm256_set1_pd(kNoDistance2), best1 = best0;
        alignas(32) float roots[8];
        // The first segment (the nearest to the centre) is measured before any plane is asked.
        if (size > 0) MeasureEight(segments[list[0]], vy, x0, x1, best0, best1);
        bool lowered = true;
        for (int32_t batch = 0; batch < size; batch += 8) {
            // The single precision root of the single precision measure rounded to nearest is
            // within a few parts in 2^24 of the root: raised by 2^-20 it is above it.
            if (lowered)
                _mm256_store_ps(roots, _mm256_mul_ps(_mm256_sqrt_ps(_mm256_set_m128(_mm256_cvtpd_ps(best1),
                                                                                    _mm256_cvtpd_ps(best0))),
                                                     up));
            const float* p = planes + 3 * static_cast<size_t>(batch);
            const __m256 nx = _mm256_loadu_ps(p);
            const __m256 base = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(p + 8), dy8), _mm256_loadu_ps(p + 16));
            __m256 needed = _mm256_setzero_ps();
            for (int32_t l = 0; l < 8; ++l) {
                const __m256 below = _mm256_add_ps(_mm256_mul_ps(nx, _mm256_broadcast_ss(fx + l)), base);
                needed = _mm256_or_ps(needed, _mm256_cmp_ps(below, _mm256_broadcast_ss(roots + l), _CMP_NGT_UQ));
            }
            const int32_t count = std::min(8, size - batch);
            const uint32_t first = batch == 0 ? 1u : 0u;  // measured already
            const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_ps(needed)) & ((1u << count) - 1) & ~first;
            lowered = bits != 0;
            for (uint32_t left = bits; left != 0; left &= left - 1)
                MeasureEight(segments[list[batch + __builtin_ctz(left)]], vy, x0, x1, best0, best1);
        }
        alignas(32) double b[8];
        _mm256_store_pd(b, best0);
        _mm256_store_pd(b + 4, best1);
        for (int32_t l = 0; l < 8 && j + l < n; ++l) out[j + l] = b[l];
    }
}
#endif

void MinMeasures(const TSegment* segments, const int32_t* list, const float* planes, int32_t size, double cx,
                 double cy, double y, const double* xs, int32_t n, double* out) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx2Kernels()) {
        MinMeasuresAvx2(segments, list, planes, size, cx, cy, y, xs, n, out);
        return;
    }
#endif
    (void)planes, (void)cx, (void)cy;
    MinMeasuresPlain(segments, list, size, y, xs, n, out);
}

// The distance from a point to a segment is a convex function of the point, so it lies
// above its tangent plane at the block's centre C: at every point P it is at least
// d(C) + n . (P - C), n the unit vector from the segment's nearest point to C. Kept as
// nx, ny and c of c + nx (x - cx) + ny (y - cy) in single precision, c lowered by far more
// than the rounding of that sum and of the measures at the points of the block (of side
// `side`), so that a measure the plane puts above the minimum is above it as computed too.
// A centre on the segment (or a segment that is not a number) gives a plane that never
// lies above anything. Returns d(C) (or not a number).
constexpr double kPlaneLowering = 1e-5;

double TangentPlane(const TSegment& s, double cx, double cy, double side, float* nx, float* ny, float* c) {
    const double u = std::clamp(((cx - s.ax) * s.dx + (cy - s.ay) * s.dy) * s.inverse2, 0.0, 1.0);
    const double px = cx - (s.ax + u * s.dx), py = cy - (s.ay + u * s.dy), d = std::sqrt(px * px + py * py);
    *nx = *ny = 0;
    *c = -1;
    if (d > 0 && d < 1e30) {
        const double inverse = 1 / d;
        *nx = static_cast<float>(px * inverse);
        *ny = static_cast<float>(py * inverse);
        *c = static_cast<float>(d - kPlaneLowering * (1 + d + 2 * side) - 1e-9 * (std::fabs(cx) + std::fabs(cy)));
    }
    return d;
}

// The planes of the listed segments from place `from` on at (cx, cy) into planes, eight
// segments at a time (the eight nx, the eight ny, the eight c); a segment nearer to the
// centre than `least` lowers it, and the place of the nearest is returned (else nearest).
int32_t TangentPlanesPlain(const TSegment* segments, const int32_t* list, int32_t size, double cx, double cy,
                           double side, float* planes, int32_t from, double& least, int32_t nearest) {
    for (int32_t i = from; i < size; ++i) {
        float* slot = planes + 24 * (i / 8) + i % 8;
        const double d = TangentPlane(segments[static_cast<size_t>(list[i])], cx, cy, side, slot, slot + 8, slot + 16);
        if (d < least) least = d, nearest = i;
    }
    return nearest;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four listed segments at once: the field f of each, one to a lane.
struct TFourSegments {
    const TSegment &s0, &s1, &s2, &s3;
    TFourSegments(const TSegment* segments, const int32_t* list)
        : s0(segments[static_cast<size_t>(list[0])]), s1(segments[static_cast<size_t>(list[1])]),
          s2(segments[static_cast<size_t>(list[2])]), s3(segments[static_cast<size_t>(list[3])]) {}
    [[gnu::target("avx2"), gnu::always_inline]] __m256d operator()(double TSegment::*f) const {
        return _mm256_set_pd(s3.*f, s2.*f, s1.*f, s0.*f);
    }
};

// The point nearest to (cx, cy) on each of four segments, as the plain loops find it: u,
// the parameter of the foot (not a number stays so), and the nearest point minus (cx, cy).
[[gnu::target("avx2"), gnu::always_inline]] inline void NearestOnFour(const TFourSegments& four, __m256d cx,
                                                                      __m256d cy, __m256d& u, __m256d& px,
                                                                      __m256d& py) {
    const __m256d ax = four(&TSegment::ax), ay = four(&TSegment::ay), dx = four(&TSegment::dx),
                  dy = four(&TSegment::dy);
    u = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(cx, ax), dx), _mm256_mul_pd(_mm256_sub_pd(cy, ay), dy)),
                      four(&TSegment::inverse2));
    // max(u, 0) and min(., 1) as std::max and std::min take them.
    const __m256d on = _mm256_min_pd(_mm256_set1_pd(1.0), _mm256_max_pd(_mm256_setzero_pd(), u));
    px = _mm256_sub_pd(_mm256_add_pd(ax, _mm256_mul_pd(on, dx)), cx);
    py = _mm256_sub_pd(_mm256_add_pd(ay, _mm256_mul_pd(on, dy)), cy);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same four segments at a time (what a lane gives may differ from the plain loop in
// the last bit: a plane is a bound, lowered far more than that).
[[gnu::target("avx2")]] int32_t TangentPlanesAvx2(const TSegment* segments, const int32_t* list, int32_t size,
                                                   double cx, double cy, double side, float* planes) {
    const __m256d vcx = _mm256_set1_pd(cx), vcy = _mm256_set1_pd(cy), zero = _mm256_setzero_pd();
    const __m256d far = _mm256_set1_pd(1e30), lowering = _mm256_set1_pd(kPlaneLowering);
    const __m256d fixed = _mm256_set1_pd(kPlaneLowering * (1 + 2 * side) + 1e-9 * (std::fabs(cx) + std::fabs(cy)));
    __m256d least = _mm256_set1_pd(1e300);
    __m256i where = _mm256_setzero_si256(), at = _mm256_set_epi64x(3, 2, 1, 0);
    const __m256i four = _mm256_set1_epi64x(4);
    int32_t i = 0;
    for (; i + 4 <= size; i += 4) {
        __m256d u, px, py;  // px, py: the nearest point minus the centre
        NearestOnFour(TFourSegments(segments, list + i), vcx, vcy, u, px, py);
        const __m256d d = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(px, px), _mm256_mul_pd(py, py)));
        const __m256d usable = _mm256_and_pd(_mm256_cmp_pd(d, zero, _CMP_GT_OQ), _mm256_cmp_pd(d, far, _CMP_LT_OQ));
        const __m256d inverse = _mm256_div_pd(_mm256_set1_pd(-1.0), d);  // from the point to the centre
        const __m256d nx = _mm256_and_pd(usable, _mm256_mul_pd(px, inverse));
        const __m256d ny = _mm256_and_pd(usable, _mm256_mul_pd(py, inverse));
        const __m256d c = _mm256_blendv_pd(_mm256_set1_pd(-1.0),
                                           _mm256_sub_pd(_mm256_sub_pd(d, _mm256_mul_pd(lowering, d)), fixed), usable);
        float* slot = planes + 24 * (i / 8) + i % 8;
        _mm_storeu_ps(slot, _mm256_cvtpd_ps(nx));
        _mm_storeu_ps(slot + 8, _mm256_cvtpd_ps(ny));
        _mm_storeu_ps(slot + 16, _mm256_cvtpd_ps(c));
        // The first nearest of each lane (a distance that is not a number is passed over).
        const __m256d nearer = _mm256_cmp_pd(d, least, _CMP_LT_OQ);
        least = _mm256_blendv_pd(least, d, nearer);
        where = _mm256_castpd_si256(
            _mm256_blendv_pd(_mm256_castsi256_pd(where), _mm256_castsi256_pd(at), nearer));
        at = _mm256_add_epi64(at, four);
    }
    alignas(32) double lanes[4];
    alignas(32) int64_t places[4];
    _mm256_store_pd(lanes, least);
    _mm256_store_si256(reinterpret_cast<__m256i*>(places), where);
    double nearestDistance = 1e300;
    int32_t nearest = 0;
    for (int32_t l = 0; l < 4; ++l)
        if (lanes[l] < nearestDistance) nearestDistance = lanes[l], nearest = static_cast<int32_t>(places[l]);
    return TangentPlanesPlain(segments, list, size, cx, cy, side, planes, i, nearestDistance, nearest);
}
#endif

int32_t TangentPlanes(const TSegment* segments, const int32_t* list, int32_t size, double cx, double cy, double side,
                      float* planes) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx2Kernels()) return TangentPlanesAvx2(segments, list, size, cx, cy, side, planes);
#endif
    double least = 1e300;
    return TangentPlanesPlain(segments, list, size, cx, cy, side, planes, 0, least, 0);
}

// The squared distance of a segment from the point (cx, cy) into d2, and a squared bound on
// its distance from the points of the block of half side a around it: the distance from
// the end record, or the perpendicular distance where the foot stays on the segment over
// the whole block (which a segment shorter than about the block cannot do). Without
// branches: which way each comparison goes cannot be foreseen. A u that is not a number
// stays so.
double NearAndBound(const TSegment& s, double cx, double cy, double a, double& d2) {
    const double u = ((cx - s.ax) * s.dx + (cy - s.ay) * s.dy) * s.inverse2;
    const double on = std::min(std::max(u, 0.0), 1.0);
    const double px = s.ax + on * s.dx - cx, py = s.ay + on * s.dy - cy;
    d2 = px * px + py * py;
    const double ex = cx - s.bx, ey = cy - s.by, spread = s.spread * a;
    const bool stays = (spread < 0.5) & (s.len2 > 0) & (u - spread > 1e-9) & (u + spread < 1 - 1e-9);
    return stays ? d2 : ex * ex + ey * ey;
}

// The same for the listed segments and the four blocks of half side a around (cx[i], cy[i]),
// i < 4: the distances into near2[4 k + i], the smallest bounds into bound2[i].
void NearAndBoundQuadPlain(const TSegment* segments, const int32_t* list, int32_t size, const double* cx,
                           const double* cy, double a, double* near2, double* bound2) {
    for (int32_t i = 0; i < 4; ++i) bound2[i] = 4e8;
    for (int32_t k = 0; k < size; ++k)
        for (int32_t i = 0; i < 4; ++i)
            bound2[i] = std::min(bound2[i], NearAndBound(segments[static_cast<size_t>(list[k])], cx[i], cy[i], a,
                                                         near2[4 * static_cast<size_t>(k) + static_cast<size_t>(i)]));
}

#if defined(__x86_64__) && defined(__GNUC__)
// One lane for each block, in the plain loop's order of operations: each segment is read
// once for the four.
[[gnu::target("avx2")]] void NearAndBoundQuadAvx2(const TSegment* segments, const int32_t* list, int32_t size,
                                                   const double* cx, const double* cy, double a, double* near2,
                                                   double* bound2) {
    const __m256d vcx = _mm256_loadu_pd(cx), vcy = _mm256_loadu_pd(cy);
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m256d margin = _mm256_set1_pd(1e-9), top = _mm256_set1_pd(1 - 1e-9);
    __m256d least = _mm256_set1_pd(4e8);
    for (int32_t k = 0; k < size; ++k) {
        const TSegment& s = segments[static_cast<size_t>(list[k])];
        const __m256d ax = _mm256_set1_pd(s.ax), ay = _mm256_set1_pd(s.ay), dx = _mm256_set1_pd(s.dx),
                      dy = _mm256_set1_pd(s.dy);
        const __m256d u = _mm256_mul_pd(
            _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(vcx, ax), dx), _mm256_mul_pd(_mm256_sub_pd(vcy, ay), dy)),
            _mm256_set1_pd(s.inverse2));
        const __m256d on = _mm256_min_pd(one, _mm256_max_pd(zero, u));
        const __m256d px = _mm256_sub_pd(_mm256_add_pd(ax, _mm256_mul_pd(on, dx)), vcx);
        const __m256d py = _mm256_sub_pd(_mm256_add_pd(ay, _mm256_mul_pd(on, dy)), vcy);
        const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(px, px), _mm256_mul_pd(py, py));
        _mm256_storeu_pd(near2 + 4 * static_cast<size_t>(k), d2);
        const __m256d ex = _mm256_sub_pd(vcx, _mm256_set1_pd(s.bx)), ey = _mm256_sub_pd(vcy, _mm256_set1_pd(s.by));
        const double spread = s.spread * a;
        const __m256d e2 = _mm256_add_pd(_mm256_mul_pd(ex, ex), _mm256_mul_pd(ey, ey));
        __m256d bound = e2;
        if ((spread < 0.5) & (s.len2 > 0)) {
            const __m256d vspread = _mm256_set1_pd(spread);
            const __m256d stays = _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(u, vspread), margin, _CMP_GT_OQ),
                                                _mm256_cmp_pd(_mm256_add_pd(u, vspread), top, _CMP_LT_OQ));
            bound = _mm256_blendv_pd(e2, d2, stays);
        }
        least = _mm256_min_pd(bound, least);
    }
    _mm256_storeu_pd(bound2, least);
}
#endif

void NearAndBoundQuad(const TSegment* segments, const int32_t* list, int32_t size, const double* cx,
                      const double* cy, double a, double* near2, double* bound2) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx2Kernels()) {
        NearAndBoundQuadAvx2(segments, list, size, cx, cy, a, near2, bound2);
        return;
    }
#endif
    NearAndBoundQuadPlain(segments, list, size, cx, cy, a, near2, bound2);
}

}  // namespace

// A quadtree of square blocks over the contours' box, built lazily: the list of a block
// holds every segment that can give the minimum measure at a point inside it. For a
// block with centre C and half diagonal h, each segment bounds the measure of every
// point P of the block from above: by its perpendicular distance at C + h when the foot
// stays on the segment over the whole block, else by the distance from C to its end
// record + h. The measure at P is at least the distance from P to the segment, so at
// least its distance from C - h: a segment farther from C than the smallest upper bound
// U + h cannot hold the minimum of any P. A block's list is filtered from its parent's,
// the root's is every segment.
// The upper levels (down to two above the leaves, at most kSharedLevels) are kept whole
// and shared by the copies of a field; below them each copy keeps two rows of blocks per
// level, those of one parent row: the scan asks row after row, and a thread that takes
// whole rows of BlockRow (the rows of the level two above the leaves) makes each of the
// blocks below them once. The four blocks of one parent are made together (each segment
// of the parent's list is read once for the four); a shared level's four are made by the
// first thread asking for one of them; a thread asking while they are being made waits a
// little for them, and then makes them for itself (the thread making them may be kept from
// running on a busy machine).
struct ContourDistanceField::Impl {
    // A block of a shared level; the state of the first of four (even column and row)
    // tells that of the four.
    struct SharedBlock {
        std::atomic<int32_t> state{0};  // 0 not made, 1 being made, 2 made
        std::vector<int32_t> list;
    };

    // The segments and the tree's geometry, shared by the copies of a field.
    struct Contours {
        std::vector<TSegment> segments;
        std::vector<int32_t> all;  // 0, 1, ... segments - 1
        double x0 = 0, y0 = 0, leaf = 1;
        int32_t depth = 0;
        int32_t shared = 0;  // levels 1 .. shared are in blocks
        bool usable = false;
        // Per shared level, its blocks row by row (made as they are first asked for).
        std::vector<std::unique_ptr<SharedBlock[]>> blocks;
    };

    struct Level {
        int32_t row = -1;
        uint32_t generation = 0;
        std::vector<uint32_t> stamp;  // per column: the generation its list was made in
        std::vector<int32_t> first;   // per column: where its list starts in pool
        std::vector<int32_t> size;
        std::vector<int32_t> pool;    // segment numbers
        // Leaves: the tangent planes at the block's centre of its list, eight at a time (the
        // eight nx, the eight ny, the eight c; the last eight filled with zeros),
        // from planeFirst of its slot.
        std::vector<float> planes;
        std::vector<int32_t> planeFirst;
    };

    // What a copy keeps for itself.
    struct Own {
        std::vector<Level> levels;
        std::vector<std::vector<int32_t>> kept;  // per shared level: a block's list while it is made
    };

    // The buffers of fields that are gone, kept for the next fields (a scan runs one field
    // and a copy per thread; their buffers, made anew, would cost the page faults of fresh
    // memory in every scan): the segments of one field and the own parts of copies, up to
    // kSpareBytes for each of the two. ReleaseSpares frees them.
    static constexpr size_t kSpareBytes = size_t{64} << 20;
    struct Spares {
        std::mutex lock;
        std::unique_ptr<Contours> contours;
        std::vector<Own> owns;
        size_t ownBytes = 0;  // of owns
    };
    static Spares& TheSpares() {
        static Spares spares;
        return spares;
    }
    static void ReleaseSpares() {
        Spares& s = TheSpares();
        std::unique_ptr<Contours> contours;
        std::vector<Own> owns;
        std::lock_guard<std::mutex> hold(s.lock);
        contours.swap(s.contours);
        owns.swap(s.owns);
        s.ownBytes = 0;
    }
    static size_t BytesOf(const Own& own) {
        size_t bytes = 0;
        for (const Level& lv : own.levels)
            bytes += lv.stamp.capacity() * sizeof(uint32_t) +
                     (lv.first.capacity() + lv.size.capacity() + lv.pool.capacity() + lv.planeFirst.capacity()) *
                         sizeof(int32_t) +
                     lv.planes.capacity() * sizeof(float);
        for (const std::vector<int32_t>& k : own.kept) bytes += k.capacity() * sizeof(int32_t);
        return bytes;
    }

    std::shared_ptr<const Contours> contours;
    const std::vector<TSegment>& segments;
    std::vector<Level> levels;
    std::vector<std::vector<int32_t>> kept;  // per shared level: a block's list while it is made
    std::vector<double> near2;               // FilterQuad's distances from the blocks' centres, squared

    static std::shared_ptr<const Contours> Make(const TVectorRecord* records, int32_t count, double leafSide);

    explicit Impl(std::shared_ptr<const Contours> shared) : contours(std::move(shared)), segments(contours->segments) {
        {
            Spares& s = TheSpares();
            std::lock_guard<std::mutex> hold(s.lock);
            if (!s.owns.empty()) {
                s.ownBytes -= std::min(s.ownBytes, BytesOf(s.owns.back()));
                levels = std::move(s.owns.back().levels);
                kept = std::move(s.owns.back().kept);
                s.owns.pop_back();
            }
        }
        const auto depth = static_cast<size_t>(contours->depth), sharedLevels = static_cast<size_t>(contours->shared);
        levels.resize(depth + 1);
        kept.resize(sharedLevels + 1);
        for (size_t l = 0; l <= depth; ++l) {
            Level& lv = levels[l];
            lv.row = -1;
            lv.generation = 0;
            lv.pool.clear();
            lv.planes.clear();
            // Two rows of blocks.
            const size_t columns = l > sharedLevels ? size_t{2} << l : 0;
            lv.stamp.assign(columns, 0u);
            lv.first.resize(columns);
            lv.size.resize(columns);
            lv.planeFirst.resize(l == depth ? columns : 0);
        }
    }

    ~Impl() {
        Own own{std::move(levels), std::move(kept)};
        const size_t bytes = BytesOf(own);
        Spares& s = TheSpares();
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.ownBytes + bytes > kSpareBytes) return;  // freed after the lock is let go
        s.ownBytes += bytes;
        s.owns.push_back(std::move(own));
    }

    struct List {
        const int32_t* begin;
        int32_t size;
    };

    // Appends to out the lists of the four blocks (column, row), (column + 1, row),
    // (column, row + 1), (column + 1, row + 1) of one parent (column and row even): the
    // segments of the parent's list that can hold the minimum of a point of the block; and
    // their lengths to sizes.
    void FilterQuad(int32_t level, int32_t column, int32_t row, std::vector<int32_t>& out, int32_t* sizes) {
        const Contours& t = *contours;
        const List parent = Get(level - 1, column >> 1, row >> 1);
        const double side = std::ldexp(t.leaf, t.depth - level);
        double cx[4], cy[4], bound2[4];
        for (int32_t i = 0; i < 4; ++i) {
            cx[i] = t.x0 + (column + (i & 1) + 0.5) * side;
            cy[i] = t.y0 + (row + (i >> 1) + 0.5) * side;
        }
        const double widen = 1e-7 * side + 1e-12 * (std::fabs(t.x0) + std::fabs(t.y0) + side);
        const double a = side / 2 + widen, h = side * 0.7071067811865476 + widen;
        near2.resize(4 * static_cast<size_t>(parent.size));
        NearAndBoundQuad(segments.data(), parent.begin, parent.size, cx, cy, a, near2.data(), bound2);
        // Each kept segment written and counted without a branch (which are kept cannot be
        // foreseen); the room is made first.
        size_t end = out.size();
        out.resize(end + 4 * static_cast<size_t>(parent.size));
        for (size_t i = 0; i < 4; ++i) {
            const double reach = (std::sqrt(bound2[i]) + 2 * h) * (1 + 1e-9) + 1e-9, reach2 = reach * reach;
            const size_t before = end;
            for (int32_t k = 0; k < parent.size; ++k) {
                out[end] = parent.begin[k];
                end += !(near2[4 * static_cast<size_t>(k) + i] > reach2);  // NaN kept
            }
            sizes[i] = static_cast<int32_t>(end - before);
        }
        out.resize(end);
    }

    // Whether the four blocks being made by another thread are made within a short wait.
    static bool MadeSoon(const std::atomic<int32_t>& state) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        for (int spin = 1; state.load(std::memory_order_acquire) != 2; ++spin) {
            SpinPause();
            if (spin % 16 == 0 && std::chrono::steady_clock::now() > until) return false;
        }
        return true;
    }

    List Get(int32_t level, int32_t column, int32_t row) {
        const Contours& t = *contours;
        if (level == 0) return {t.all.data(), static_cast<int32_t>(t.all.size())};
        if (level <= t.shared) {
            SharedBlock* level0 = t.blocks[static_cast<size_t>(level)].get();
            const auto at = [&](int32_t c, int32_t r) -> SharedBlock& {
                return level0[(static_cast<size_t>(r) << level) + static_cast<size_t>(c)];
            };
            SharedBlock& b = at(column, row);
            SharedBlock& four = at(column & ~1, row & ~1);
            int32_t state = four.state.load(std::memory_order_acquire);
            if (state == 0 && four.state.compare_exchange_strong(state, 1, std::memory_order_acq_rel)) {
                std::vector<int32_t>& own = kept[static_cast<size_t>(level)];
                own.clear();
                int32_t sizes[4];
                FilterQuad(level, column & ~1, row & ~1, own, sizes);
                for (int32_t i = 0, from = 0; i < 4; from += sizes[i++])
                    at((column & ~1) + (i & 1), (row & ~1) + (i >> 1)).list.assign(own.begin() + from, own.begin() + from + sizes[i]);
                four.state.store(2, std::memory_order_release);
            } else if (state != 2 && !MadeSoon(four.state)) {
                // The thread making them may be kept from running on a busy machine: this
                // copy makes the four lists for itself (the same lists) rather than wait.
                std::vector<int32_t>& own = kept[static_cast<size_t>(level)];
                own.clear();
                int32_t sizes[4];
                FilterQuad(level, column & ~1, row & ~1, own, sizes);
                const int32_t i = (column & 1) + 2 * (row & 1);
                int32_t from = 0;
                for (int32_t j = 0; j < i; ++j) from += sizes[j];
                return {own.data() + from, sizes[i]};
            }
            return {b.list.data(), static_cast<int32_t>(b.list.size())};
        }
        Level& lv = levels[static_cast<size_t>(level)];
        // Each level below the shared ones is kept for two rows, those of one parent row.
        const bool leaves = level == t.depth;
        if (lv.row != row >> 1) {
            lv.row = row >> 1;
            lv.pool.clear();
            lv.planes.clear();
            if (++lv.generation == 0) {
                std::fill(lv.stamp.begin(), lv.stamp.end(), 0u);
                lv.generation = 1;
            }
        }
        const size_t c = Slot(level, column, row);
        if (lv.stamp[c] == lv.generation) return {lv.pool.data() + lv.first[c], lv.size[c]};
        const int32_t column0 = column & ~1, row0 = row & ~1;
        int32_t sizes[4];
        auto at = static_cast<int32_t>(lv.pool.size());
        FilterQuad(level, column0, row0, lv.pool, sizes);
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t blockColumn = column0 + (i & 1), blockRow = row0 + (i >> 1);
            const size_t slot = Slot(level, blockColumn, blockRow);
            lv.stamp[slot] = lv.generation;
            lv.first[slot] = at;
            lv.size[slot] = sizes[i];
            at += sizes[i];
            if (!leaves) continue;
            // The segment nearest to the centre goes first: its measure makes the planes of
            // the others useful from the start.
            const double side = t.leaf, cx = t.x0 + (blockColumn + 0.5) * side, cy = t.y0 + (blockRow + 0.5) * side;
            const auto from = static_cast<size_t>(lv.first[slot]);
            std::vector<float>& planes = lv.planes;
            const auto count = static_cast<size_t>(sizes[i]), at8 = planes.size();
            planes.resize(at8 + 3 * ((count + 7) & ~size_t{7}), 0.0f);
            const auto nearest = static_cast<size_t>(TangentPlanes(segments.data(), lv.pool.data() + from,
                                                                   static_cast<int32_t>(count), cx, cy, side,
                                                                   planes.data() + at8));
            if (nearest != 0) {
                std::swap(lv.pool[from], lv.pool[from + nearest]);
                const size_t place = at8 + 24 * (nearest / 8) + nearest % 8;
                for (size_t f = 0; f < 24; f += 8) std::swap(planes[at8 + f], planes[place + f]);
            }
            lv.planeFirst[slot] = static_cast<int32_t>(at8);
        }
        return {lv.pool.data() + lv.first[c], lv.size[c]};
    }

    // Where a block's list is found in its level (below the shared ones): by column and by
    // which of the two rows kept.
    static size_t Slot(int32_t level, int32_t column, int32_t row) {
        return static_cast<size_t>(column) + (static_cast<size_t>(row & 1) << level);
    }

    double Linear(double x, double y) const {
        double best = kNoDistance2;
        for (const TSegment& s : segments) best = std::min(best, SegmentMeasure(s, x, y));
        return best;
    }
};

std::shared_ptr<const ContourDistanceField::Impl::Contours> ContourDistanceField::Impl::Make(
    const TVectorRecord* records, int32_t count, double leafSide) {
    std::unique_ptr<Contours> made;
    {
        Spares& s = TheSpares();
        std::lock_guard<std::mutex> hold(s.lock);
        made.swap(s.contours);
    }
    if (made) {
        // A spare keeps the room of its segments; the rest is made anew.
        std::vector<TSegment> segments = std::move(made->segments);
        std::vector<int32_t> all = std::move(made->all);
        segments.clear();
        all.clear();
        *made = Contours{};
        made->segments = std::move(segments);
        made->all = std::move(all);
    } else {
        made = std::make_unique<Contours>();
    }
    // The last copy of the field gone, its segments are kept for the next field.
    std::shared_ptr<Contours> m(made.release(), [](Contours* gone) {
        std::unique_ptr<Contours> owned(gone);
        if (owned->segments.capacity() * sizeof(TSegment) + owned->all.capacity() * sizeof(int32_t) > kSpareBytes) return;
        owned->blocks.clear();
        Spares& s = TheSpares();
        std::lock_guard<std::mutex> hold(s.lock);
        if (!s.contours) s.contours = std::move(owned);
    });
    m->segments.reserve(static_cast<size_t>(std::max(count, 0)));
    m->all.reserve(static_cast<size_t>(std::max(count, 0)));
    double x1 = 1e300, x2 = -1e300, y1 = 1e300, y2 = -1e300;
    for (int32_t i = 0; i < count; ++i) {
        x1 = std::min(x1, static_cast<double>(records[i].X)), x2 = std::max(x2, static_cast<double>(records[i].X));
        y1 = std::min(y1, static_cast<double>(records[i].Y)), y2 = std::max(y2, static_cast<double>(records[i].Y));
        if (i == 0 || records[i].Op != 10) continue;
        const TSegment s = SegmentOf(records, i);
        m->all.push_back(static_cast<int32_t>(m->segments.size()));
        m->segments.push_back(s);
    }
    const double width = std::max(x2 - x1, y2 - y1);
    if (m->segments.empty() || !std::isfinite(width)) return m;
    if (!(leafSide > 0)) leafSide = std::max(std::sqrt(std::max(width * width, 1e-6) / m->segments.size()) / 4, 1e-6);
    // The root reaches one leaf beyond the box on every side.
    m->depth = 0;
    while (m->depth < kDeepestLevel && std::ldexp(leafSide, m->depth) < width + 2 * leafSide) ++m->depth;
    m->leaf = leafSide;
    if (std::ldexp(m->leaf, m->depth) < width + 2 * m->leaf) m->leaf = width / (std::ldexp(1.0, m->depth) - 2);
    m->x0 = x1 - m->leaf;
    m->y0 = y1 - m->leaf;
    m->usable = std::isfinite(m->x0) && std::isfinite(m->y0) && std::isfinite(m->leaf);
    m->shared = std::clamp(m->depth - 2, 0, kSharedLevels);
    m->blocks.resize(static_cast<size_t>(m->shared) + 1);
    for (int32_t l = 1; l <= m->shared; ++l)
        m->blocks[static_cast<size_t>(l)] = std::make_unique<SharedBlock[]>(size_t{1} << (2 * l));
    return m;
}

ContourDistanceField::ContourDistanceField(const TVectorRecord* records, int32_t count, double leafSide)
    : impl_(std::make_unique<Impl>(Impl::Make(records, count, leafSide))) {}

ContourDistanceField::ContourDistanceField(const ContourDistanceField& other)
    : impl_(std::make_unique<Impl>(other.impl_->contours)) {}

ContourDistanceField::~ContourDistanceField() {}

void ContourDistanceField::ReleaseSpares() { Impl::ReleaseSpares(); }

double ContourDistanceField::Distance(double x, double y) const {
    double d = 0;
    Distances(y, &x, 1, &d);
    return d;
}

void ContourDistanceField::Distances(double y, const double* xs, int32_t n, double* out) const {
    Impl& m = *impl_;
    const Impl::Contours& t = *m.contours;
    if (m.segments.empty()) {
        std::fill(out, out + std::max(n, 0), std::sqrt(kNoDistance2));
        return;
    }
    const double span = std::ldexp(1.0, t.depth);
    const double fr = std::floor((y - t.y0) / t.leaf);
    const bool rowInside = t.usable && fr >= 0 && fr < span;
    for (int32_t k = 0; k < n;) {
        const double fc = std::floor((xs[k] - t.x0) / t.leaf);
        if (!rowInside || !(fc >= 0 && fc < span)) {
            out[k] = std::sqrt(m.Linear(xs[k], y));
            ++k;
            continue;
        }
        // The points up to the block's right side share its list (a point within rounding
        // of the side lies inside the widened block the list was made for).
        const double right = t.x0 + (fc + 1) * t.leaf;
        int32_t e = k + 1;
        while (e < n && xs[e] < right) ++e;
        const Impl::List list = m.Get(t.depth, static_cast<int32_t>(fc), static_cast<int32_t>(fr));
        const Impl::Level& leaves = m.levels[static_cast<size_t>(t.depth)];
        const float* planes =
            leaves.planes.data() + leaves.planeFirst[m.Slot(t.depth, static_cast<int32_t>(fc), static_cast<int32_t>(fr))];
        MinMeasures(m.segments.data(), list.begin, planes, list.size, t.x0 + (fc + 0.5) * t.leaf,
                    t.y0 + (fr + 0.5) * t.leaf, y, xs + k, e - k, out + k);
        for (; k < e; ++k) out[k] = std::sqrt(out[k]);
    }
}

int32_t ContourDistanceField::BlockRow(double y) const {
    const Impl::Contours& t = *impl_->contours;
    const double r = std::floor((y - t.y0) / (4 * t.leaf));
    return r >= -1e9 && r <= 1e9 ? static_cast<int32_t>(r) : 0;
}

double ContourDistanceField::DistanceLinear(double x, double y) const { return std::sqrt(impl_->Linear(x, y)); }

double RidgeDistance(const TRidgeLine& line, double x, double y) {
    const double ax = line.P1.X, ay = line.P1.Y, bx = line.P2.X, by = line.P2.Y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    if (len2 > 0) {
        const double t = ((x - ax) * dx + (y - ay) * dy) / len2;
        if (t >= 0 && t <= 1) {
            const double px = ax + t * dx - x, py = ay + t * dy - y;
            return std::sqrt(px * px + py * py);
        }
    }
    return std::sqrt(std::min((x - ax) * (x - ax) + (y - ay) * (y - ay), (x - bx) * (x - bx) + (y - by) * (y - by)));
}

double LineReliefShape(double d, double f, int16_t riseType, float height) {
    const double g = f + d;
    if (g == 0) return 0;
    double s = 0;
    switch (riseType) {
        case 1: s = 1 - (f / g) * (f / g); break;
        case 2: {
            const double m = d / g;
            s = 3 * m * m * (1 - m) + m * m * m;
            break;
        }
        default: s = d == 0 ? 0 : d / g; break;
    }
    return height * s;
}

// ---- The kernel ------------------------------------------------------------------------------------

namespace {

struct TDrawnSpan {
    float Y;
    int32_t C0, C1;
};

// What each thread keeps for itself: its copy of the distance field and its buffers.
struct TLineWorker {
    ContourDistanceField field;
    std::vector<TCrossing> crossings;
    std::vector<std::pair<int32_t, int32_t>> spans;
    // The computed columns of a span, their X and their distances.
    std::vector<int32_t> columns;
    std::vector<double> xs, distances;
    std::vector<float> heights;
};

// The heights of the points (xs[k], y) at contour distances d[k], k < n, as
// LineReliefShape (RidgeDistance) gives them, into out.
void LineReliefHeightsPlain(const TRidgeLine& line, double y, const double* xs, const double* d, int32_t n,
                            int16_t riseType, float height, float* out) {
    for (int32_t k = 0; k < n; ++k)
        out[k] = static_cast<float>(LineReliefShape(d[k], RidgeDistance(line, xs[k], y), riseType, height));
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same four points at a time, each lane in the plain functions' order of operations
// (AVX2 alone brings no fused multiply-add), so that every height is theirs to the bit.
[[gnu::target("avx2")]] void LineReliefHeightsAvx2(const TRidgeLine& line, double y, const double* xs,
                                                    const double* d, int32_t n, int16_t riseType, float height,
                                                    float* out) {
    const double ax = line.P1.X, ay = line.P1.Y, bx = line.P2.X, by = line.P2.Y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const __m256d vax = _mm256_set1_pd(ax), vay = _mm256_set1_pd(ay), vbx = _mm256_set1_pd(bx),
                  vby = _mm256_set1_pd(by), vdx = _mm256_set1_pd(dx), vdy = _mm256_set1_pd(dy),
                  vlen2 = _mm256_set1_pd(len2), vy = _mm256_set1_pd(y), zero = _mm256_setzero_pd(),
                  one = _mm256_set1_pd(1.0), three = _mm256_set1_pd(3.0), vheight = _mm256_set1_pd(height);
    const __m256d onLine = len2 > 0 ? _mm256_castsi256_pd(_mm256_set1_epi64x(-1)) : zero;
    const __m256d eyd = _mm256_mul_pd(_mm256_sub_pd(vy, vay), vdy);
    const __m256d qa = _mm256_sub_pd(vy, vay), qb = _mm256_sub_pd(vy, vby);
    const __m256d qa2 = _mm256_mul_pd(qa, qa), qb2 = _mm256_mul_pd(qb, qb);
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d x = _mm256_loadu_pd(xs + k), dd = _mm256_loadu_pd(d + k);
        // RidgeDistance.
        const __m256d t = _mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(x, vax), vdx), eyd), vlen2);
        const __m256d foot = _mm256_and_pd(
            onLine, _mm256_and_pd(_mm256_cmp_pd(t, zero, _CMP_GE_OQ), _mm256_cmp_pd(t, one, _CMP_LE_OQ)));
        const __m256d px = _mm256_sub_pd(_mm256_add_pd(vax, _mm256_mul_pd(t, vdx)), x);
        const __m256d py = _mm256_sub_pd(_mm256_add_pd(vay, _mm256_mul_pd(t, vdy)), vy);
        const __m256d ea = _mm256_sub_pd(x, vax), eb = _mm256_sub_pd(x, vbx);
        const __m256d toA = _mm256_add_pd(_mm256_mul_pd(ea, ea), qa2), toB = _mm256_add_pd(_mm256_mul_pd(eb, eb), qb2);
        // std::min(toA, toB): toB < toA ? toB : toA.
        const __m256d f = _mm256_sqrt_pd(_mm256_blendv_pd(
            _mm256_min_pd(toB, toA), _mm256_add_pd(_mm256_mul_pd(px, px), _mm256_mul_pd(py, py)), foot));
        // LineReliefShape.
        const __m256d g = _mm256_add_pd(f, dd);
        __m256d shape;
        switch (riseType) {
            case 1: {
                const __m256d q = _mm256_div_pd(f, g);
                shape = _mm256_sub_pd(one, _mm256_mul_pd(q, q));
                break;
            }
            case 2: {
                const __m256d m = _mm256_div_pd(dd, g), mm = _mm256_mul_pd(m, m);
                shape = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(three, m), m), _mm256_sub_pd(one, m)),
                                      _mm256_mul_pd(mm, m));
                break;
            }
            default:
                shape = _mm256_andnot_pd(_mm256_cmp_pd(dd, zero, _CMP_EQ_OQ), _mm256_div_pd(dd, g));
                break;
        }
        const __m256d z = _mm256_andnot_pd(_mm256_cmp_pd(g, zero, _CMP_EQ_OQ), _mm256_mul_pd(vheight, shape));
        _mm_storeu_ps(out + k, _mm256_cvtpd_ps(z));
    }
    LineReliefHeightsPlain(line, y, xs + k, d + k, n - k, riseType, height, out + k);
}
#endif

void LineReliefHeights(const TRidgeLine& line, double y, const double* xs, const double* d, int32_t n,
                       int16_t riseType, float height, float* out) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (UseAvx2Kernels()) {
        LineReliefHeightsAvx2(line, y, xs, d, n, riseType, height, out);
        return;
    }
#endif
    LineReliefHeightsPlain(line, y, xs, d, n, riseType, height, out);
}

// The lines of the scan cut into runs, a run for each row of the field's blocks: run k is
// lines first[k] .. first[k + 1] - 1; a run ends only where the next line has another
// raster row too.
std::vector<size_t> RunsOf(const std::vector<TScanLine>& lines, const ContourDistanceField& field) {
    std::vector<size_t> first{0};
    if (lines.empty()) return first;
    for (size_t i = 1; i < lines.size(); ++i)
        if (field.BlockRow(lines[i].Y) != field.BlockRow(lines[i - 1].Y) && lines[i].Row != lines[i - 1].Row)
            first.push_back(i);
    first.push_back(lines.size());
    return first;
}

// Cells of the scan's box per thread when every core is asked for: a thread started for
// less work than this costs more (in starting, in its own blocks of the field and, on a
// loaded machine, in waiting to be run) than it brings.
constexpr double kCellsPerThread = 15000;

int32_t ScanThreads(size_t runs, double cells) {
    int32_t n = LineReliefThreads > 0 ? LineReliefThreads : static_cast<int32_t>(platform::UsableCpuCount());
    if (LineReliefThreads <= 0)
        n = static_cast<int32_t>(std::clamp(cells / kCellsPerThread, 1.0, static_cast<double>(std::max(n, 1))));
    return static_cast<int32_t>(std::clamp<size_t>(static_cast<size_t>(std::max(n, 1)), 1, std::max<size_t>(runs, 1)));
}

}  // namespace

int32_t LineReliefThreads = 0;
int32_t ContourDistanceKernel = 0;

void ResetLineRelief() {
    LineReliefThreads = 0;
    ContourDistanceKernel = 0;
    ReleaseLineReliefBuffers();
}

void ReleaseLineReliefBuffers() { ContourDistanceField::ReleaseSpares(); }

void ComputeLineReliefRaster(TReliefWork& raster, std::vector<TVectorRecord>& records, int32_t count,
                             const TWorldRect& box, const TRidgeLine& line, float height, int16_t riseType,
                             uint8_t step, bool draw) {
    const TReliefHeader& h = raster.Header;
    const float cellX = h.CellSizeX, cellY = h.CellSizeY;  // packed fields: copied
    const int32_t n = std::max<int32_t>(step, 1);
    TScanLines scan;
    if (ContourScanLines(raster, box, scan)) {
        float start = 0, factor = 0;
        ProgressPercentInit(start, factor, scan.Bottom, scan.Top);
        const std::vector<TScanLine>& lines = scan.Lines;
        const ContourDistanceField field(records.data(), count, 8.0 * std::max(cellX, cellY));
        const std::vector<size_t> first = RunsOf(lines, field);
        const TCrossingBands bands(records.data(), count, cellY, static_cast<int32_t>(lines.size()) + 1);
        const size_t runs = first.size() - 1;
        const auto lastRow = static_cast<int32_t>(raster.RowTable.size()) - 1;
        const int32_t columns = h.Columns;
        const double originX = h.OriginX;
        const float zStep = h.ZStep;
        // A thread takes a run and its lines one raster row at a time; a thread that finds
        // no run left takes the rows still waiting in the runs of others (a thread that
        // holds a run can be kept from running on a busy machine, and the scan would wait
        // for it). The lines of a raster row stay with one thread; rows[l] is the end of
        // the lines of line l's row.
        std::vector<size_t> rows(lines.size());
        for (size_t l = lines.size(); l-- > 0;)
            rows[l] = l + 1 < lines.size() && lines[l + 1].Row == lines[l].Row ? rows[l + 1] : l + 1;
        struct TRunState {
            std::atomic<size_t> next{0};  // its first line not taken
            std::atomic<size_t> left{0};  // its lines not finished
        };
        std::vector<TRunState> state(runs);
        for (size_t k = 0; k < runs; ++k) {
            state[k].next.store(first[k], std::memory_order_relaxed);
            state[k].left.store(first[k + 1] - first[k], std::memory_order_relaxed);
        }
        std::vector<std::vector<TDrawnSpan>> drawn(draw ? lines.size() : 0);
        std::vector<std::atomic<bool>> done(runs);
        std::atomic<size_t> next{0};
        std::atomic<bool> stop{false};
        auto scanLine = [&](TLineWorker& w, size_t l) {
            const float y = lines[l].Y;
            if (!ContourLineSpans(h, bands, y, w.crossings, w.spans)) return;
            int16_t* cells = raster.RowTable[static_cast<size_t>(std::min(lines[l].Row, lastRow))];
            for (const auto& [c, e] : w.spans) {
                w.columns.resize(static_cast<size_t>(std::max(e - c + 1, 0)));
                w.xs.resize(w.columns.size());
                size_t used = 0;
                for (int32_t i = c; i <= e; ++i) {
                    if (n > 1 && i % n != 0 && i > c + 1 && i < e - 1) continue;
                    w.columns[used] = i;
                    w.xs[used++] = originX + static_cast<double>(i) * cellX;
                }
                w.columns.resize(used);
                w.xs.resize(used);
                w.distances.resize(w.xs.size());
                w.field.Distances(y, w.xs.data(), static_cast<int32_t>(w.xs.size()), w.distances.data());
                const auto count = static_cast<int32_t>(w.xs.size());
                w.heights.resize(w.xs.size());
                LineReliefHeights(line, y, w.xs.data(), w.distances.data(), count, riseType, height, w.heights.data());
                RaiseRowCellsTo(cells, columns, w.heights.data(), w.columns.data(), count, zStep);
                if (draw) drawn[l].push_back(TDrawnSpan{y, c, e});
            }
        };
        // Scans the raster rows of run k still waiting, one at a time; false when none was.
        auto scanRows = [&](TLineWorker& w, size_t k) {
            TRunState& r = state[k];
            const size_t end = first[k + 1];
            bool any = false;
            for (size_t l = r.next.load(std::memory_order_relaxed); l < end;) {
                if (!r.next.compare_exchange_weak(l, rows[l], std::memory_order_relaxed)) continue;
                any = true;
                for (size_t i = l; i < rows[l]; ++i) scanLine(w, i);
                if (r.left.fetch_sub(rows[l] - l, std::memory_order_acq_rel) == rows[l] - l)
                    done[k].store(true, std::memory_order_release);
                if (stop.load(std::memory_order_relaxed)) break;
                l = r.next.load(std::memory_order_relaxed);
            }
            return any;
        };
        auto takeRun = [&](TLineWorker& w) {
            const size_t k = next.fetch_add(1);
            if (k < runs) {
                scanRows(w, k);
                return true;
            }
            for (size_t j = 0; j < runs; ++j)
                if (scanRows(w, j)) return true;
            return false;
        };
        // The runs done, in the scan's order: their spans on the screen, the progress bar.
        size_t shown = 0;
        auto show = [&] {
            for (; shown < runs && done[shown].load(std::memory_order_acquire); ++shown) {
                if (draw)
                    for (size_t l = first[shown]; l < first[shown + 1]; ++l)
                        for (const TDrawnSpan& s : drawn[l]) {
                            int32_t sx = 0, sy = 0;
                            WorldToScreenLong(h.OriginX, s.Y, sx, sy);
                            DrawCellSpanRaw(h, s.C0, s.C1, sy);
                        }
                ProgressPercentStep(scan.Top - (lines[first[shown + 1] - 1].Y - scan.Bottom), start, factor);
            }
        };
        // The cells of the box the lines cross.
        const double boxCells = static_cast<double>(lines.size()) *
                                std::clamp((static_cast<double>(box.X2) - box.X1) / cellX + 1, 1.0, columns * 1.0);
        const int32_t threads = ScanThreads(runs, boxCells);
        // A helper that starts when every row is taken (on a busy machine it may start
        // late) comes back at once, without making its copy of the field.
        auto rowsLeft = [&] {
            if (next.load(std::memory_order_relaxed) < runs) return true;
            for (size_t k = 0; k < runs; ++k)
                if (state[k].next.load(std::memory_order_relaxed) < first[k + 1]) return true;
            return false;
        };
        HelperThreads pool = StartHelperThreads(threads, [&](long long) {
            if (stop.load(std::memory_order_relaxed) || !rowsLeft()) return;
            TLineWorker w{field, {}, {}, {}, {}, {}, {}};
            while (!stop.load(std::memory_order_relaxed) && takeRun(w)) {
            }
        });
        TLineWorker own{field, {}, {}, {}, {}, {}, {}};
        bool polled = false;
        while (takeRun(own)) {
            show();
            polled = true;
            if (EscapePressed()) {
                CalcErrorCode = 1;
                stop = true;
                break;
            }
        }
        // The helpers may have taken every run before this thread finished one: Esc is
        // still asked once.
        if (!polled && EscapePressed()) {
            CalcErrorCode = 1;
            stop = true;
        }
        JoinHelperThreads(pool);
        if (!stop) show();
    }
    if (n > 1) FillRowGapsRaw(raster, static_cast<int16_t>(n));
}

void ComputeLineRelief(uint8_t mode, bool draw, const TRidgeLine& line, float height, int16_t riseType,
                       uint8_t step) {
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    LinesToPoints(records, count);
    ComputeLineReliefRaster(raster, records, count, box, line, height, riseType, step, draw);
    CloseReliefWork(raster, 0, mode);
}

// ---- The line input --------------------------------------------------------------------------------

namespace {

constexpr uint16_t kRidgeColour = 85;
constexpr uint16_t kRidgeMarkerColour = 12;

void DrawRidgeLine(const TRidgeLine& line) {
    if (line.P1.Op == 0) return;
    SetDrawMode(platform::R2_XORPEN, kRidgeColour);
    if (line.P1.X == line.P2.X && line.P1.Y == line.P2.Y) {
        DrawMarker(3, line.P1.X, line.P1.Y);
    } else {
        MoveToWorld(line.P1.X, line.P1.Y);
        LineToWorld(line.P2.X, line.P2.Y);
    }
}

void DrawRidgeMarkers(TRidgeLine& line, float height) {
    if (line.P1.Op == 0) return;
    const bool point = line.P1.X == line.P2.X && line.P1.Y == line.P2.Y;
    line.P2.Op = point ? 0 : 10;
    DrawPointMarker(line.P1, kRidgeMarkerColour, 0, height);
    if (!point) DrawPointMarker(line.P2, kRidgeMarkerColour, 1, height);
}

void EraseRidgeMarkers() {
    RestorePointMarker(1);
    RestorePointMarker(0);
}

}  // namespace

void PickRidgeLine(TRidgeLine& line) {
    TVectorRecord2D p1{};
    InputPoint(GetMessageText(11, -39), p1);
    if (p1.Op == 0) return;
    // A clicked point is snapped; typed coordinates stay as they were typed (snapping takes
    // the cursor's position and would put the line where the pointer happened to be).
    if (p1.X == CursorWorldPos.X && p1.Y == CursorWorldPos.Y) SnapCursorPoint(p1);
    // The second point: a rubber line from P1 follows the cursor until a button; typed
    // coordinates give P2, else the left button the snapped cursor and the right one P1.
    ShowStatusText(GetMessageText(12, -39));
    WaitMouseButtonsUp();
    ClearKeyQueue();
    auto rubber = [&](const TVectorRecord2D& to) {
        SetDrawMode(platform::R2_XORPEN, kRidgeColour);
        MoveToWorld(p1.X, p1.Y);
        LineToWorld(to.X, to.Y);
    };
    TVectorRecord2D cursor{0, CursorWorldPos.X, CursorWorldPos.Y};
    rubber(cursor);
    std::string typed;
    do {
        EditStatusLineText(typed);
        if (CursorWorldPos.X != cursor.X || CursorWorldPos.Y != cursor.Y) {
            rubber(cursor);
            cursor = TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y};
            rubber(cursor);
        }
    } while (MouseButtons == 0);
    rubber(cursor);
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(typed, numbers, 0, count);
    TVectorRecord2D p2 = p1;
    if (count == 2) {
        p2 = TVectorRecord2D{10, numbers[0].X, numbers[0].Y};
    } else if (MouseButtons & kMouseLeft) {
        p2 = TVectorRecord2D{10, CursorWorldPos.X, CursorWorldPos.Y};
        SnapCursorPoint(p2);
    }
    ClearStatusLine();
    p1.Op = 10;
    line.P1 = p1;
    line.P2 = p2;
}

// ---- The tool --------------------------------------------------------------------------------------

namespace {

constexpr int16_t kLineReliefCombineFlags = 5;
constexpr int16_t kEntryRow = 6;

TRidgeLine LineOf(const TLineReliefProperty& p) {
    TRidgeLine line;
    line.P1 = TVectorRecord2D{10, p.LineStartX, p.LineStartY};
    line.P2 = TVectorRecord2D{10, p.LineEndX, p.LineEndY};
    if (p.LineStartX == 0 && p.LineStartY == 0 && p.LineEndX == 0 && p.LineEndY == 0) line.P1.Op = 0;
    return line;
}

void Compute(const TLineReliefProperty& p, bool draw) {
    ComputeLineRelief(p.CombineMode, draw, LineOf(p), p.LevelHeight, p.ProfileKind, p.LineKind);
}

TReliefToolSteps LineReliefSteps(TLineReliefProperty& p) {
    TReliefToolSteps tool;
    tool.Name = "RunLineReliefTool";
    tool.AcceptedKinds = kObjectsClosed;
    tool.CombineFlags = kLineReliefCombineFlags;
    tool.AcceptPicture = "RelLinAusgl";
    tool.Mode = &p.CombineMode;
    tool.JoinBeforeCompute = true;
    tool.SetDefaults = [&p] {
        p = TLineReliefProperty{};
        p.LineKind = 2;
    };
    tool.ReadProperty = [&p](int32_t n) { ReadToolProperty(n, p); };
    tool.OpenDialog = [&p] {
        TRidgeLine line = LineOf(p);
        DrawRidgeMarkers(line, p.LevelHeight);
        DrawRidgeLine(line);
    };
    tool.CloseDialog = [&p] {
        DrawRidgeLine(LineOf(p));
        EraseRidgeMarkers();
    };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        menu.Title = GetMessageText(kMsgLineReliefTitle, -39);
        menu.Items[0] = GetMessageText(kMsgRidgeLineItem, -39);
        menu.ItemPictures[0] = "Linie";
        menu.Items[1] = GetMessageText(kMsgRidgeHeight, -39) + " " + FormatNumber(0, 3, p.LevelHeight);
        menu.ItemPictures[1] = "RelLLevel";
        static const char* const kPictures[] = {"RelLLin", "RelLParab", "RelLCUBIC"};
        const int16_t type = std::clamp<int16_t>(p.ProfileKind, 0, 2);
        menu.Items[2] = GetMessageText(static_cast<int16_t>(2570 + type), -39);
        menu.ItemPictures[2] = kPictures[type];
        menu.Items[3] = GetMessageText(kMsgColumnStep, -39) + " " + std::to_string(p.LineKind);
        menu.ItemPictures[3] = "LinieFreihand";
    };
    tool.ActOnItem = [&p](int16_t item) {
        TRidgeLine line = LineOf(p);
        switch (item) {
            case 1:
                DrawRidgeLine(line);
                EraseRidgeMarkers();
                PickRidgeLine(line);
                if (line.P1.Op != 0) {
                    p.LineStartX = line.P1.X, p.LineStartY = line.P1.Y;
                    p.LineEndX = line.P2.X, p.LineEndY = line.P2.Y;
                }
                line = LineOf(p);
                DrawRidgeMarkers(line, p.LevelHeight);
                DrawRidgeLine(line);
                break;
            case 2:
                DrawRidgeLine(line);
                EraseRidgeMarkers();
                EnterToolHeight(GetMessageText(kMsgRidgeHeight, -39), p.LevelHeight, kEntryRow, false);
                DrawRidgeMarkers(line, p.LevelHeight);
                DrawRidgeLine(line);
                break;
            case 3: p.ProfileKind = static_cast<int16_t>(p.ProfileKind >= 2 ? 0 : p.ProfileKind + 1); break;
            case 4: p.LineKind = static_cast<uint8_t>(p.LineKind >= 5 ? 1 : p.LineKind + 1); break;
            default: break;
        }
    };
    tool.Compute = [&p](bool draw) { Compute(p, draw); };
    tool.WriteProperty = [&p] { WriteToolProperty(WorkFilePath(kActiveObjectsFile), p); };
    return tool;
}

void EditLineRelief() { RunLineReliefTool(0); }

}  // namespace

void RunLineReliefTool(uint16_t runFlag) {
    TLineReliefProperty p;
    RunReliefTool(LineReliefSteps(p), runFlag);
}

void RecomputeLineRelief(int32_t n) {
    TLineReliefProperty p;
    RecomputeReliefTool(LineReliefSteps(p), n);
}

void RegisterLineReliefHooks() {
    RegisterReliefToolEntries(kLineReliefOp, EditLineRelief, RecomputeLineRelief);
    RunLineReliefToolHook = [] { RunLineReliefTool(1); };
}

}  // namespace zevo

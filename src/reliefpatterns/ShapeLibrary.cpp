/*
 * Generates parametric contours as vector records and stamps reliefs made from them into an open
 * work raster. The builders append records through TShapeBuild, where op 11 opens a stroke and op
 * 10 continues it, and TransformShapeRecords then turns and scales them about the shape's centre.
 * The stamping functions add a profile table and hand both to the sweep, path or mirror kernels,
 * while one body shape goes straight to the ellipse kernel. Several of them also go through the
 * shared files kActiveObjectsFile and kScratchFile and the globals ArcPrecision and CalcErrorCode,
 * so two stamps must not run at the same time.
 */
#include "reliefpatterns/ShapeLibrary.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>

#include "core/ArcPoints.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/ProgramState.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefpatterns/EllipseReliefTool.h"
#include "relieftools/MirrorSurfaceTool.h"
#include "relieftools/ProfileSweepTool.h"

namespace zevo {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kRoot2 = 1.41421356f;
// The most op-10 points of one arc (ArcToPoints2).
constexpr int32_t kArcPoints = 1000;
constexpr int16_t kLineArcPrecision = 5;
constexpr uint8_t kMirrorDirectionBoth = 0;
constexpr int16_t kCapProfileKind = 5;
constexpr float kBodySlopeAngle = 60.0f;

// ---- Line shapes 8 .. 34 as offsets in units of the size ---------------------------------------

struct TShapePoint {
    char Op;  // 'M' starts a stroke, 'L' draws to the point
    float X, Y;
};

constexpr float k3 = 1.0f / 3, k6 = 1.0f / 6, k23 = 2.0f / 3, k56 = 5.0f / 6;

// Four separate bars, one in each quadrant and two thirds of the size long (from 1/6 to 5/6),
// alternately upright and level. Shapes 9 and 10 repeat the pattern with two and three parallel
// bars per quadrant.
constexpr TShapePoint kShape8[] = {{'M', -0.5f, -k56}, {'L', -0.5f, -k6}, {'M', k6, -0.5f}, {'L', k56, -0.5f},
                                   {'M', -k56, 0.5f},  {'L', -k6, 0.5f},  {'M', 0.5f, k6},  {'L', 0.5f, k56}};
constexpr TShapePoint kShape9[] = {
    {'M', -0.75f, -0.75f}, {'L', -0.75f, -0.25f}, {'M', -0.25f, -0.75f}, {'L', -0.25f, -0.25f},
    {'M', 0.25f, -0.75f},  {'L', 0.75f, -0.75f},  {'M', 0.25f, -0.25f},  {'L', 0.75f, -0.25f},
    {'M', -0.75f, 0.25f},  {'L', -0.25f, 0.25f},  {'M', -0.75f, 0.75f},  {'L', -0.25f, 0.75f},
    {'M', 0.25f, 0.25f},   {'L', 0.25f, 0.75f},   {'M', 0.75f, 0.25f},   {'L', 0.75f, 0.75f}};
constexpr TShapePoint kShape10[] = {
    {'M', -k56, -k56}, {'L', -k56, -k6}, {'M', -0.5f, -k56}, {'L', -0.5f, -k6}, {'M', -k6, -k56}, {'L', -k6, -k6},
    {'M', k6, -k56},   {'L', k56, -k56}, {'M', k6, -0.5f},   {'L', k56, -0.5f}, {'M', k6, -k6},   {'L', k56, -k6},
    {'M', -k56, k6},   {'L', -k6, k6},   {'M', -k56, 0.5f},  {'L', -k6, 0.5f},  {'M', -k56, k56}, {'L', -k6, k56},
    {'M', k6, k6},     {'L', k6, k56},   {'M', 0.5f, k6},    {'L', 0.5f, k56},  {'M', k56, k6},   {'L', k56, k56}};
constexpr TShapePoint kShape11[] = {{'M', -k23, k23}, {'L', k23, k23}, {'M', 0, k23}, {'L', 0, -k23}};
constexpr TShapePoint kShape12[] = {{'M', -k23, k23}, {'L', k23, k23},   {'M', 0, k23},
                                    {'L', 0, -k23},   {'M', -k23, -k23}, {'L', k23, -k23}};
constexpr TShapePoint kShape13[] = {{'M', -k23, k23}, {'L', k23, k23}, {'L', -k23, -k23}, {'L', k23, -k23}};
// Shape 13 with one more point that leads back to the start, so the stroke is closed. Shapes 16
// and 17 differ in the same way.
constexpr TShapePoint kShape14[] = {
    {'M', -k23, k23}, {'L', k23, k23}, {'L', -k23, -k23}, {'L', k23, -k23}, {'L', -k23, k23}};
constexpr TShapePoint kShape15[] = {{'M', -0.75f, 0.25f},  {'L', 0.75f, 0.25f},  {'M', -0.75f, -0.25f},
                                    {'L', 0.75f, -0.25f},  {'M', -0.25f, 0.75f}, {'L', -0.25f, -0.75f},
                                    {'M', 0.25f, 0.75f},   {'L', 0.25f, -0.75f}};
constexpr TShapePoint kShape16[] = {{'M', -k23, -k23}, {'L', -k23, k23}, {'L', k23, -k23}, {'L', k23, k23}};
constexpr TShapePoint kShape17[] = {
    {'M', -k23, -k23}, {'L', -k23, k23}, {'L', k23, -k23}, {'L', k23, k23}, {'L', -k23, -k23}};
constexpr TShapePoint kShape18[] = {
    {'M', -k23, k23}, {'L', k23, k23}, {'L', k23, -k23}, {'L', -k23, -k23}, {'L', -k23, k23}};
constexpr TShapePoint kShape19[] = {{'M', 0, k23}, {'L', k23, 0}, {'L', 0, -k23}, {'L', -k23, 0}, {'L', 0, k23}};
// The closing pair starts and ends at the centre: a stroke of no length that adds a dot to the
// square. Shape 21 does the same for the diamond, and shape 31 consists of such dots alone.
constexpr TShapePoint kShape20[] = {{'M', -k23, k23}, {'L', k23, k23}, {'L', k23, -k23}, {'L', -k23, -k23},
                                    {'L', -k23, k23}, {'M', 0, 0},     {'L', 0, 0}};
constexpr TShapePoint kShape21[] = {{'M', 0, k23},  {'L', k23, 0}, {'L', 0, -k23}, {'L', -k23, 0},
                                    {'L', 0, k23},  {'M', 0, 0},   {'L', 0, 0}};
constexpr TShapePoint kShape22[] = {{'M', -k23, k23}, {'L', 0, 0}, {'L', k23, k23}, {'M', 0, 0}, {'L', 0, -k23}};
constexpr TShapePoint kShape23[] = {{'M', 0, k23}, {'L', k23, -k23}, {'L', -k23, -k23}, {'L', 0, k23}};
constexpr float k49 = 4.0f / 9, k89 = 8.0f / 9, k45 = 0.8f;
constexpr TShapePoint kShape24[] = {{'M', -k49, k45},  {'L', k49, k45},  {'L', k89, 0}, {'L', k49, -k45},
                                    {'L', -k49, -k45}, {'L', -k89, 0},   {'L', -k49, k45}};
// 0.6 divided by the root of 2, so the diagonal dots of shape 31 lie on the same circle of radius
// 0.6 as those on the axes.
constexpr float kD = 0.4242f;
constexpr TShapePoint kShape31[] = {{'M', 0, 0.6f},   {'L', 0, 0.6f},   {'M', kD, kD},      {'L', kD, kD},
                                    {'M', 0.6f, 0},   {'L', 0.6f, 0},   {'M', kD, -kD},     {'L', kD, -kD},
                                    {'M', 0, -0.6f},  {'L', 0, -0.6f},  {'M', -kD, -kD},    {'L', -kD, -kD},
                                    {'M', -0.6f, 0},  {'L', -0.6f, 0},  {'M', -kD, kD},     {'L', -kD, kD}};
constexpr TShapePoint kShape32[] = {{'M', -k3, k23}, {'L', k3, 0}, {'L', -k3, -k23}};
constexpr TShapePoint kShape33[] = {{'M', -k23, k23}, {'L', 0, 0},   {'L', -k23, -k23},
                                    {'M', 0, k23},    {'L', k23, 0}, {'L', 0, -k23}};
constexpr TShapePoint kShape34[] = {{'M', -0.75f, k23}, {'L', -0.25f, 0}, {'L', -0.75f, -k23},
                                    {'M', -0.25f, k23}, {'L', 0.25f, 0},  {'L', -0.25f, -k23},
                                    {'M', 0.25f, k23},  {'L', 0.75f, 0},  {'L', 0.25f, -k23}};

// A number without a table gives an empty span. BuildLineShape then appends nothing and reports a
// count of 0, which StampLineShape takes as nothing to do.
std::span<const TShapePoint> GridShape(int16_t shape) {
    switch (shape) {
        case 8: return kShape8;
        case 9: return kShape9;
        case 10: return kShape10;
        case 11: return kShape11;
        case 12: return kShape12;
        case 13: return kShape13;
        case 14: return kShape14;
        case 15: return kShape15;
        case 16: return kShape16;
        case 17: return kShape17;
        case 18: return kShape18;
        case 19: return kShape19;
        case 20: return kShape20;
        case 21: return kShape21;
        case 22: return kShape22;
        case 23: return kShape23;
        case 24: return kShape24;
        case 31: return kShape31;
        case 32: return kShape32;
        case 33: return kShape33;
        case 34: return kShape34;
        default: return {};
    }
}

// The record buffer of one build: AppendShapeRecord adds one record and counts it.
struct TShapeBuild {
    // The caller's own vector, filled from its start. Records already in it are overwritten first,
    // so it can stay longer than Count; what counts as the shape is the first Count records.
    std::vector<TVectorRecord>& Records;
    int32_t Count = 0;

    void AppendShapeRecord(uint8_t op, float x, float y) {
        const auto at = static_cast<size_t>(Count);
        // Grows by single records once the old length is used up. This can move the storage, so no
        // pointer into Records may be kept across an append.
        if (Records.size() <= at) Records.resize(at + 1);
        Records[at] = TVectorRecord{op, x, y, 0.0f};
        ++Count;
    }
    // The op-10 points of a full ellipse arc from (x + rx, y).
    void AppendFullArc(float x, float y, float rx, float ry) {
        // ArcToPoints2 gets no buffer size, so kArcPoints must cover its longest output. The
        // points are all appended as op 10; the caller has to open the stroke at (x + rx, y) with
        // an op-11 record first.
        TVectorRecord arc[kArcPoints];
        int16_t n = 0;
        ArcToPoints2(arc, n, x + rx, y, 0.0f, rx, ry, 0.0f, static_cast<float>(2 * kPi));
        for (int16_t i = 0; i < n; ++i) AppendShapeRecord(10, arc[i].X, arc[i].Y);
    }
};

void AppendBar(TShapeBuild& b, float x0, float y0, float x1, float y1) {
    b.AppendShapeRecord(11, x0, y0);
    b.AppendShapeRecord(10, x1, y1);
}

void BuildPolygonRecords(TShapeBuild& b, int n, float x, float y, float a, float bb) {
    // Runs to n inclusive so that the last record closes the contour at the first corner: a
    // triangle takes four records, at 0, 120, 240 and 360 degrees.
    for (int k = 0; k <= n; ++k) {
        const double phi = k * 2 * kPi / n;
        b.AppendShapeRecord(k == 0 ? 11 : 10, static_cast<float>(x + a * std::cos(phi)),
                            static_cast<float>(y + bb * std::sin(phi)));
    }
}

void BuildStarRecords(TShapeBuild& b, int n, float x, float y, float a, float bb) {
    // The notches lie t inside the tips. With both half axes 3, t is 2 and the notches sit at
    // radius 1, a third of the tips' radius.
    const float t = (a + bb) / 3;
    // A flat star has no room for its notches and yields no records: half axes 4 and 1 give t =
    // 1.67, more than the shorter one.
    if (!(a > t && bb > t)) return;
    b.AppendShapeRecord(11, x + a, y);
    // Tips and notches alternate, odd k being a notch. The first tip is written before the loop
    // and repeated after it from the same expression, so start and end match exactly.
    for (int k = 1; k < 2 * n; ++k) {
        const double phi = k * kPi / n;
        const float ra = (k % 2 == 1) ? a - t : a, rb = (k % 2 == 1) ? bb - t : bb;
        b.AppendShapeRecord(10, static_cast<float>(x + ra * std::cos(phi)), static_cast<float>(y + rb * std::sin(phi)));
    }
    b.AppendShapeRecord(10, x + a, y);
}

void BuildRingRecords(TShapeBuild& b, float x, float y, float a, float bb, bool ring) {
    if (ring) {
        // The ring's width, a third of the mean half axis: with both at 3 it is 1, leaving an
        // inner radius of 2. If an axis is not longer than the width, nothing is appended.
        const float t = (a + bb) / 6;
        if (!(a > t && bb > t)) return;
        b.AppendShapeRecord(11, x + a, y);
        b.AppendFullArc(x, y, a, bb);
        // A second op-11 record starts the inner edge as a contour of its own; without it a line
        // would join the two edges.
        b.AppendShapeRecord(11, x + a - t, y);
        b.AppendFullArc(x, y, a - t, bb - t);
        return;
    }
    b.AppendShapeRecord(11, x + a, y);
    b.AppendFullArc(x, y, a, bb);
}

// ArcPrecision set for the length of a scope.
class ArcPrecisionHold {
public:
    // saved_ takes the old value before the body replaces it. The destructor restores it on every
    // way out of the scope, and copying is ruled out because a copy would restore a second time.
    explicit ArcPrecisionHold(int16_t value) : saved_(ArcPrecision) { ArcPrecision = value; }
    ~ArcPrecisionHold() { ArcPrecision = saved_; }
    ArcPrecisionHold(const ArcPrecisionHold&) = delete;
    ArcPrecisionHold& operator=(const ArcPrecisionHold&) = delete;

private:
    int16_t saved_;
};

TWorldRect BoxOf(const std::vector<TVectorRecord>& records, int32_t count) {
    // Start values beyond the expected coordinates: points outside -100000 to 100000 would not be
    // enclosed correctly. With a count of 0 the box comes back inverted, its lower corner above
    // its upper one.
    float x1 = 100000, y1 = 100000, x2 = -100000, y2 = -100000;
    for (int32_t i = 0; i < count; ++i) {
        const float x = records[static_cast<size_t>(i)].X, y = records[static_cast<size_t>(i)].Y;
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
    return TWorldRect{0, x1, y1, 0, x2, y2};
}

// The records as the whole content of the work file.
void WriteShapeContourFile(const std::string& file, const std::vector<TVectorRecord>& records) {
    WriteVectorRecords(WorkFilePath(file), records, false);
}

// The profile of body shapes 3 to 5: a 60-degree slope from the height 4 x size.
void LoadBodySlopeProfile(float size, TProfileTable& table) {
    // The profile takes a detour through kScratchFile, since LoadProfileTable reads from a file.
    // No caller may keep content of its own there across this call.
    const std::string name = WorkFilePath(kScratchFile);
    WriteProfileFile(name, 1, 1, 4 * size, 0, kBodySlopeAngle, 0, 5 * size, 0, 0, 0, 0,
                     static_cast<int16_t>(CurveResolution));
    LoadProfileTable(name, table, 1.0f, 1.0f);
}

void SweepBodyOutline(std::vector<TVectorRecord>& outline, const TProfileTable& table, float height,
                      TReliefWork& raster) {
    // The outline goes out twice, as the work file and as the records passed to the kernel; both
    // must describe the same contour.
    WriteShapeContourFile(kActiveObjectsFile, outline);
    auto count = static_cast<int32_t>(outline.size());
    ComputeProfileSweepRaster(outline, count, BoxOf(outline, count), true, 0, kSweepMirror, table, raster, 0, height);
}

void StampCapShape(uint8_t mode, float x, float y, float size, float angle, float scaleX, float height,
                   TReliefWork& raster) {
    std::vector<TVectorRecord> outline;
    BuildBodyOutline(1, 0, 0, size, x, y, angle, scaleX, outline);
    WriteShapeContourFile(kActiveObjectsFile, outline);
    // Leaves the profile in kScratchFile, where the load below picks it up, so nothing else may
    // write that file in between.
    BuildProfileTempFile(kCapProfileKind, size, 0);
    auto table = std::make_unique<TProfileTable>();
    LoadProfileTable(WorkFilePath(kScratchFile), *table, 1.0f, 1.0f);
    TMirrorSurfaceProperty p;
    p.CombineMode = mode;
    p.Direction = kMirrorDirectionBoth;
    // The cap's base height travels in the property's lower limit; the function has no other way
    // to hand it to the mirror step.
    p.LowerLimit = height;
    p.OffsetX = p.OffsetY = 0;
    p.ScaleX = p.ScaleY = 1.0f;
    // Borrows the header and row table of the open raster, so it is valid only as long as that
    // raster stays open and its rows are not reallocated.
    const TMirrorRaster target{raster.Header, raster.RowTable.data(), nullptr};
    const int32_t error =
        ComputeMirrorSurfaceStep(target, *table, p, outline, static_cast<int32_t>(outline.size()), true);
    // Written on failure only, so a successful cap does not wipe out an error recorded earlier.
    if (error != 0) CalcErrorCode = error;
}

void StampPetalShape(int petals, float x, float y, float size, float angle, float scaleX, float height,
                     TReliefWork& raster) {
    auto table = std::make_unique<TProfileTable>();
    // One table serves all petals: the slope depends on the size, not on the petal's direction.
    LoadBodySlopeProfile(size, *table);
    // Petals are swept one by one and stop at the first error. CalcErrorCode must therefore be 0
    // on entry, or no petal is made at all.
    for (int i = 0; i < petals && CalcErrorCode == 0; ++i) {
        std::vector<TVectorRecord> outline;
        // The petals share the full circle evenly: three of them point 0, 120 and 240 degrees
        // round from the first. Each is 0.4 x size wide to either side of its axis.
        BuildBodyOutline(3, static_cast<float>(i * 2 * kPi / petals), 0.4f * size, size, x, y, angle, scaleX, outline);
        SweepBodyOutline(outline, *table, height, raster);
    }
}

void StampStarBodyShape(float x, float y, float size, float angle, float scaleX, float height, TReliefWork& raster) {
    std::vector<TVectorRecord> outline;
    BuildBodyOutline(2, 0, 0, size, x, y, angle, scaleX, outline);
    auto table = std::make_unique<TProfileTable>();
    LoadBodySlopeProfile(size, *table);
    SweepBodyOutline(outline, *table, height, raster);
}

}  // namespace

// ---- Builders -------------------------------------------------------------------------------

void RotateShapePoint(float& x, float& y, float cx, float cy, float angle) {
    TVectorRecord centre{0, cx, cy, 0};
    RotatePointAbout(x, y, centre, angle);
}

void TransformShapeRecords(TVectorRecord* records, int32_t count, float cx, float cy, float angle, float scaleX,
                           float scaleY) {
    for (int32_t i = 0; i < count; ++i) {
        TVectorRecord& r = records[i];
        // Only these op codes have their X and Y transformed; other records pass through
        // unchanged.
        if (r.Op != 10 && r.Op != 11 && r.Op != 12 && r.Op != 27) continue;
        float x = r.X, y = r.Y;
        RotateShapePoint(x, y, cx, cy, angle);
        // Scaling follows the rotation and works along the fixed axes: with the centre at 10, a
        // turned x of 12 and a factor of 1.5 give 13. Unequal factors would skew a turned shape;
        // the callers here pass scaleX for both, and then the order makes no difference.
        r.X = cx + (x - cx) * scaleX;
        r.Y = cy + (y - cy) * scaleY;
    }
}

void BuildLineShape(int16_t shape, std::vector<TVectorRecord>& records, int32_t& count, float x, float y,
                    float sizeX, float sizeY) {
    TShapeBuild b{records};
    // From shape 8 on the size is doubled. The grid shapes halve it again below, but the circles
    // 25 to 30 use the doubled value.
    if (shape >= 8) {
        sizeX *= 2;
        sizeY *= 2;
    }
    // Shortens the diagonals' components so that they reach as far as the straight bars: size 1
    // gives 0.707 each way, again a length of 1 from the centre.
    const float dx = sizeX / kRoot2, dy = sizeY / kRoot2;
    switch (shape) {
        case 1: AppendBar(b, x + sizeX, y, x - sizeX, y); break;
        case 2: AppendBar(b, x, y + sizeY, x, y - sizeY); break;
        case 3: AppendBar(b, x + dx, y + dy, x - dx, y - dy); break;
        case 4: AppendBar(b, x - dx, y + dy, x + dx, y - dy); break;
        case 5:
        case 7:
            AppendBar(b, x + sizeX, y, x - sizeX, y);
            AppendBar(b, x, y + sizeY, x, y - sizeY);
            // Shape 5 is the upright cross alone. Shape 7 falls through and adds the diagonal
            // cross of shape 6, giving eight arms.
            if (shape == 5) break;
            [[fallthrough]];
        case 6:
            AppendBar(b, x + dx, y + dy, x - dx, y - dy);
            AppendBar(b, x - dx, y + dy, x + dx, y - dy);
            break;
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30: {
            static constexpr float factors[] = {0.707f, 0.5f, 0.3f};
            // Shapes 25 to 27 run through the three factors and 28 to 30 repeat them with a centre
            // dot. Shape 29 takes index 4 % 3 = 1, so 0.5; of the doubled size that is a radius of
            // exactly one size.
            const float f = factors[(shape - 25) % 3];
            const float rx = sizeX * f, ry = sizeY * f;
            b.AppendShapeRecord(11, x + rx, y);
            {
                // Fixes the precision for this circle, so its points do not depend on the current
                // ArcPrecision, which is back in force at the end of the inner block.
                ArcPrecisionHold precision(kLineArcPrecision);
                b.AppendFullArc(x, y, rx, ry);
            }
            if (shape >= 28) {
                b.AppendShapeRecord(11, x, y);
                b.AppendShapeRecord(10, x, y);
            }
            break;
        }
        default:
            // The grid shapes' offsets are in units of the size before doubling.
            for (const TShapePoint& p : GridShape(shape))
                b.AppendShapeRecord(p.Op == 'M' ? 11 : 10, x + p.X * sizeX / 2, y + p.Y * sizeY / 2);
            break;
    }
    // The vector may be longer than this, so callers must go by count and not by records.size().
    count = b.Count;
}

void BuildOutlineShape(int16_t shape, std::vector<TVectorRecord>& records, int32_t& count, float x, float y,
                       float halfX, float halfY) {
    // Returns with count and records untouched, so the caller has to set count to 0 beforehand to
    // recognise a refused shape.
    if (halfX < kLeastShapeSize || halfY < kLeastShapeSize || shape < 0 || shape > kOutlineShapeLast) return;
    TShapeBuild b{records};
    const float a = halfX, bb = halfY;
    if (shape == 0) {
        b.AppendShapeRecord(11, x - a, y + bb);
        b.AppendShapeRecord(10, x + a, y + bb);
        b.AppendShapeRecord(10, x + a, y - bb);
        b.AppendShapeRecord(10, x - a, y - bb);
        b.AppendShapeRecord(10, x - a, y + bb);
    } else if (shape <= 8) {
        // Shapes 1 to 8 have 3 to 10 corners: the number plus 2.
        BuildPolygonRecords(b, shape + 2, x, y, a, bb);
    } else if (shape <= 16) {
        // Shapes 9 to 16 have 3 to 10 tips: the number less 6. If the star is too flat, count ends
        // up as 0.
        BuildStarRecords(b, shape - 6, x, y, a, bb);
    } else {
        BuildRingRecords(b, x, y, a, bb, shape == 18);
    }
    count = b.Count;
}

void BuildBodyOutline(int kind, float petalAngle, float petalHalfWidth, float size, float x, float y, float angle,
                      float scaleX, std::vector<TVectorRecord>& records) {
    // Cleared first, so a kind other than 1 to 3 returns an empty outline.
    records.clear();
    TShapeBuild b{records};
    if (kind == 1) {
        b.AppendShapeRecord(11, x + size, y);
        // The argument is read before the hold replaces the global, so the circle gets half the
        // current precision, rounded down: 9 becomes 4.
        ArcPrecisionHold precision(static_cast<int16_t>(ArcPrecision / 2));
        b.AppendFullArc(x, y, size, size);
    } else if (kind == 2) {
        // Sixteen corners and the first one again. It is the outline of two squares of side 1, one
        // turned by 45 degrees: the tips lie 0.707 from the centre, and the notches at 0.207 =
        // 0.707 - 0.5 are where the sides cross.
        static constexpr float star[17][2] = {
            {0.707f, 0},       {0.5f, 0.207f},   {0.5f, 0.5f},      {0.207f, 0.5f},   {0, 0.707f},
            {-0.207f, 0.5f},   {-0.5f, 0.5f},    {-0.5f, 0.207f},   {-0.707f, 0},     {-0.5f, -0.207f},
            {-0.5f, -0.5f},    {-0.207f, -0.5f}, {0, -0.707f},      {0.207f, -0.5f},  {0.5f, -0.5f},
            {0.5f, -0.207f},   {0.707f, 0}};
        for (int i = 0; i < 17; ++i) b.AppendShapeRecord(i == 0 ? 11 : 10, x + star[i][0] * size, y + star[i][1] * size);
    } else if (kind == 3) {
        const float w = petalHalfWidth;
        // A triangle with its tip at size and its base slightly behind the centre, so that petals
        // turned about the centre overlap there. Size 10 and half width 4 give (4, -3.2), (0, 10)
        // and (-4, -3.2), closed by the first corner.
        const float points[4][2] = {{w, -0.8f * w}, {0, size}, {-w, -0.8f * w}, {w, -0.8f * w}};
        const TVectorRecord origin{0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            float px = points[i][0], py = points[i][1];
            // The petal's own turn takes place about the origin, before the centre is added. The
            // shape's angle is applied afterwards to all points together, about the centre.
            RotatePointAbout2(px, py, origin, petalAngle);
            b.AppendShapeRecord(i == 0 ? 11 : 10, x + px, y + py);
        }
    }
    records.resize(static_cast<size_t>(b.Count));
    TransformShapeRecords(records.data(), b.Count, x, y, angle, scaleX, scaleX);
}

// ---- Entries ---------------------------------------------------------------------------------

void StampBodyShape(int16_t shape, uint8_t mode, uint8_t showProgress, float x, float y, float size, float angle,
                    float scaleX, float scaleY, float height, TReliefWork& raster) {
    if (size < kLeastShapeSize) return;
    switch (shape) {
        case 1: {
            // Size 5 with scales 1 and 0.8 gives half axes 5 and 4 and the value 0.001 - 4 =
            // -3.999, whose amount stays just below the shorter half axis. This shape alone uses
            // scaleY and showProgress, and it ignores angle.
            const float least = scaleX < scaleY ? scaleX : scaleY;
            ComputeEllipseRelief(mode, showProgress != 0, raster, x, y, 0.001f - size * least, size * scaleX,
                                 size * scaleY, height);
            break;
        }
        case 2: StampCapShape(mode, x, y, size, angle, scaleX, height, raster); break;
        case 3: StampPetalShape(3, x, y, size, angle, scaleX, height, raster); break;
        case 4: StampPetalShape(5, x, y, size, angle, scaleX, height, raster); break;
        case 5: StampStarBodyShape(x, y, size, angle, scaleX, height, raster); break;
        default: break;
    }
}

void SweepOutlineShape(int16_t shape, const TProfilePoint* profile, int32_t profileCount, float x, float y,
                       float size, float angle, float scaleX, float /*scaleY*/, float height, uint8_t showProgress,
                       TReliefWork& raster) {
    if (size < kLeastShapeSize) return;
    std::vector<TVectorRecord> records;
    // Room for the ring, the longest outline: two arcs of up to kArcPoints points, each with its
    // op-11 start.
    records.reserve(2 * (kArcPoints + 1));
    int32_t count = 0;
    BuildOutlineShape(shape, records, count, x, y, size, size);
    records.resize(static_cast<size_t>(count));
    TransformShapeRecords(records.data(), count, x, y, angle, scaleX, scaleX);
    WriteShapeContourFile(kActiveObjectsFile, records);
    auto table = std::make_unique<TProfileTable>();
    ResampleProfile(profile, profileCount, *table, 1.0f, 1.0f);
    // Reached after the work file has been written: a shape that yields no records still replaces
    // that file's content but leaves the raster as it was.
    if (count < 2) return;
    ComputeProfileSweepRaster(records, count, BoxOf(records, count), showProgress != 0, 0, kSweepMirror, *table,
                              raster, 0, height);
}

void StampLineShape(int16_t shape, const TProfilePoint* profile, int32_t profileCount, float x, float y, float size,
                    float angle, float scaleX, float /*scaleY*/, float height, uint8_t showProgress,
                    TReliefWork& raster) {
    if (size < kLeastShapeSize) return;
    std::vector<TVectorRecord> records;
    records.reserve(2 * (kArcPoints + 2));
    int32_t count = 0;
    BuildLineShape(shape, records, count, x, y, size, size);
    if (count == 0) return;
    // Transforms just the count records in use. scaleX serves both directions, so the shape keeps
    // its proportions and scaleY has no effect.
    TransformShapeRecords(records.data(), count, x, y, angle, scaleX, scaleX);
    auto table = std::make_unique<TProfileTable>();
    ResampleProfile(profile, profileCount, *table, 1.0f, 1.0f);
    // The path kernel gets the strokes directly from memory; unlike the outline shapes, line
    // shapes leave kActiveObjectsFile alone here.
    StampPathProfileRecords(records.data(), count, raster, *table, 0.0f, true, height, showProgress != 0, false, false,
                            false);
}

}  // namespace zevo

#include "core/SplinePoints.h"

#include <algorithm>
#include <cstring>

#include "core/CurvePoints.h"
#include "core/GeneralSettings.h"

namespace zevo {

namespace {

bool OrderFits(int16_t order) { return order >= kBSplineMinOrder && order <= kBSplineMaxOrder; }

TVectorRecord PointRecord(double x, double y) {
    TVectorRecord r{};
    r.Op = op::Point;
    r.X = static_cast<float>(x);
    r.Y = static_cast<float>(y);
    r.Z = 0.0f;
    return r;
}

// The clamped knot vector of order k over k + 2 control points: k x 0, 1, 2, k x 3.
double Knot(int j, int k) {
    if (j < k) return 0.0;
    if (j == k) return 1.0;
    if (j == k + 1) return 2.0;
    return 3.0;
}

// a / b, with a zero denominator giving 0 (the Cox-de Boor convention).
double Ratio(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

// The curve point at t in [0, 3) by the Cox-de Boor recursion over the span that starts at
// the integer part of t; at t >= 3 the last control point.
void CurvePoint(const TBSplineState& s, double t, double& x, double& y) {
    const int k = s.Order;
    if (t >= 3.0) {
        x = s.Ctrl[k + 1].X;
        y = s.Ctrl[k + 1].Y;
        return;
    }
    const int span = std::clamp(static_cast<int>(t), 0, 2);
    // Order-1 basis over the 2k + 1 knot intervals: only the interval of the span is 1.
    double n[2 * kBSplineMaxOrder + 1] = {};
    n[k - 1 + span] = 1.0;
    for (int r = 2; r <= k; ++r) {
        for (int j = 0; j + r < 2 * k + 2; ++j) {
            const double uj = Knot(j, k), ujr1 = Knot(j + r - 1, k), ujr = Knot(j + r, k), uj1 = Knot(j + 1, k);
            n[j] = Ratio(t - uj, ujr1 - uj) * n[j] + Ratio(ujr - t, ujr - uj1) * n[j + 1];
        }
    }
    x = 0.0;
    y = 0.0;
    const int last = std::min(k + 1, span + k - 1);
    for (int j = span; j <= last; ++j) {
        x += n[j] * s.Ctrl[j].X;
        y += n[j] * s.Ctrl[j].Y;
    }
}

// P0 := P1, ..., Pk := Pk+1.
void ShiftWindow(TBSplineState& s) {
    std::memmove(&s.Ctrl[0], &s.Ctrl[1], sizeof(TVectorRecord) * static_cast<size_t>(s.Order + 1));
}

}  // namespace

void InitBSpline(TBSplineState& state, int16_t order, int16_t steps) {
    state.Mode = kBSplineFirstSpan;
    state.Order = order;
    state.Filled = 0;
    state.OutCount = 0;
    state.Steps = steps;
    state.StepT = steps > 0 ? 1.0f / static_cast<float>(steps) : 0.0f;
    std::memset(state.Ctrl, 0, sizeof(state.Ctrl));
}

void EvaluateBSpline(TBSplineState& state) {
    state.OutCount = 0;
    const int steps = state.Steps;
    if (steps <= 0 || !OrderFits(state.Order)) return;
    int firstSpan = 0, spans = 1;
    switch (state.Mode) {
        case kBSplineLastTwoSpans: firstSpan = 1; spans = 2; break;
        case kBSplineLastSpan: firstSpan = 2; spans = 1; break;
        case kBSplineWhole: firstSpan = 0; spans = 3; break;
        case kBSplineMiddleSpan: firstSpan = 1; spans = 1; break;
        case kBSplineFirstTwoSpans: firstSpan = 0; spans = 2; break;
        default: break;
    }
    // t from j / steps rather than a running sum of StepT, so that the last point of a walk
    // to the end lands on t = 3 (the end point) and not a rounding error short of it.
    const int n = std::min(spans * steps, kBSplineOutCapacity);
    for (int j = 1; j <= n; ++j) {
        double x, y;
        CurvePoint(state, firstSpan + static_cast<double>(j) / steps, x, y);
        state.Out[j - 1] = PointRecord(x, y);
    }
    state.OutCount = static_cast<int16_t>(n);
}

void AddBSplinePoint(const TVectorRecord& point, TBSplineState& state) {
    const int k = state.Order;
    if (!OrderFits(state.Order)) return;
    if (state.Filled == 0) {
        state.Ctrl[k + 1] = point;
        ShiftWindow(state);
        state.Filled = 1;
    } else if (state.Filled >= 1 && state.Filled <= 10) {
        ShiftWindow(state);
        state.Ctrl[k + 1] = point;
        ++state.Filled;
        if (state.Filled == k) state.Filled = kBSplineFull;
    } else {
        state.Filled = kBSplineStreaming;
        ShiftWindow(state);
        state.Ctrl[k + 1] = point;
        EvaluateBSpline(state);
    }
}

void AddSplineBufferPoint(TPointStreamState& state, const TVectorRecord& point) {
    if (state.BufferCount < 1) state.BufferCount = 1;
    if (state.BufferCount > 10) {
        state.BufferCount = 10;
        return;
    }
    state.Buffer[state.BufferCount - 1] = PointRecord(point.X, point.Y);
    ++state.BufferCount;
}

void SmoothPointStream(TPointStreamState& state, const TVectorRecord& start, const TVectorRecord& end) {
    TBSplineState& spline = state.Spline;
    spline.OutCount = 0;
    if (state.BufferCount < 1) state.BufferCount = 1;
    if (state.BufferCount < 12) {
        state.Buffer[state.BufferCount - 1] = PointRecord(end.X, end.Y);
        ++state.BufferCount;
    }
    const int m = state.BufferCount - 1;
    auto b = [&](int i) -> const TVectorRecord& { return state.Buffer[i - 1]; };  // b(1) .. b(m)
    const int16_t steps = CurveResolution;

    auto copyOut = [&](int at) {
        std::copy_n(spline.Out, spline.OutCount, state.Output + at);
        state.OutputCount = static_cast<int16_t>(at + spline.OutCount);
    };

    if (m == 1) {
        state.Output[0] = b(1);
        state.OutputCount = 1;
    } else if (m == 2) {
        int16_t count = 0;
        QuadraticBezierPoints2(start, b(1), b(2), steps, state.Output, count);
        state.OutputCount = count;
    } else if (m == 3) {
        InitBSpline(spline, 3, steps);
        const TVectorRecord head[5] = {start, b(1), b(2), b(3), b(3)};
        std::copy_n(head, 5, spline.Ctrl);
        spline.Mode = kBSplineFirstSpan;
        EvaluateBSpline(spline);
        copyOut(0);
        const TVectorRecord tail[5] = {start, start, b(1), b(2), b(3)};
        std::copy_n(tail, 5, spline.Ctrl);
        spline.Mode = kBSplineLastSpan;
        EvaluateBSpline(spline);
        copyOut(state.OutputCount);
    } else if (m <= 7) {
        InitBSpline(spline, static_cast<int16_t>(m - 1), steps);
        spline.Ctrl[0] = start;
        std::copy_n(state.Buffer, m, &spline.Ctrl[1]);
        spline.Mode = kBSplineWhole;
        EvaluateBSpline(spline);
        copyOut(0);
    } else {
        // Too many control points for the window: no curve, and no stale points from the
        // sequence before.
        state.OutputCount = 0;
    }
    state.BufferCount = 1;
}

}  // namespace zevo

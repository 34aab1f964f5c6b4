#include "drawing/Splines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CurvePoints.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "drawing/ConstructionFrame.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// How far the direction point of a straight end lies from the end (the least distance
// of the circle's 1-degree point).
constexpr float kStraightEndStep = 0.02f;

// One curve being drawn: the window of control points and tangents of the Hermite
// chain, the points of the curve drawn so far, and the rubber lines left standing.
struct SplineRun {
    bool records = false;
    int given = 0;  // new control points so far (Q1, Q2, ...)
    THermiteState2D curve{};
    std::vector<TVectorRecord> out;        // the points of one Hermite call (two spans at the end)
    std::vector<TVectorRecord2D> drawn;    // the curve as drawn: [0] Q0 as op 11, then op 10
    std::vector<TVectorRecord2D> bands;    // pairs: start and end of each rubber line shown
    TVectorRecord2D handle{};              // the opening op-17 record, written with the first span
};

TVectorRecord Full(const TVectorRecord2D& p) { return TVectorRecord{p.Op, p.X, p.Y, 0.0f}; }

void XorLine(const TVectorRecord2D& a, const TVectorRecord2D& b) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, XorColour);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
}

// The point whose direction to (from) the end of the curve gives the curve's direction
// there: 1 degree before the first of the three points on the circle through them
// (atStart), or 1 degree beyond the last. Three points in a line have no circle (the arc
// through them comes back without sweep); the line is continued instead, which the
// circle's point would leave at a right angle.
TVectorRecord DirectionPoint(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c, bool atStart) {
    TVectorRecord first = a;
    float radius = 0.0f, startAngle = 0.0f, sweep = 0.0f;
    ArcThroughThreePoints(first, b, c, radius, startAngle, sweep);
    TVectorRecord out{};
    if (sweep != 0.0f) {
        ArcFirstStepPoint(a, b, c, out, atStart);
        return out;
    }
    const TVectorRecord& end = atStart ? a : c;
    const double dx = double(end.X) - b.X, dy = double(end.Y) - b.Y;
    const double length = std::max(std::hypot(dx, dy), 0.00001);
    out.Op = op::Point;
    out.X = static_cast<float>(end.X + dx / length * kStraightEndStep);
    out.Y = static_cast<float>(end.Y + dy / length * kStraightEndStep);
    return out;
}

// The points of one span (the first `count` of `points`), which continues the curve drawn
// so far: written and drawn in the pen colour. Points: op-10 records as they are; records: the span's end control
// point as an op-18 record (with the closing test).
void WriteSplineSpan(SplineRun& run, const TVectorRecord* points, int count, const TVectorRecord& end) {
    TConstructionState& s = Construction;
    HideSoftwareCursor();
    SetDrawMode(platform::R2_COPYPEN, s.PenColour);
    const TVectorRecord2D& from = run.drawn.back();
    MoveToWorld(from.X, from.Y);
    for (int i = 0; i < count; ++i) {
        const TVectorRecord& p = points[i];
        if (!run.records) AppendConstructionRecord(TVectorRecord{op::Point, p.X, p.Y, 0.0f});
        LineToWorld(p.X, p.Y);
        run.drawn.push_back(TVectorRecord2D{op::Point, p.X, p.Y});
    }
    if (run.records) {
        TVectorRecord2D q{op::SplinePoint, end.X, end.Y};
        WriteConstructionPoint(q);
    }
}

// Adds the new control point; from the third on it completes the span two points back.
void AddControlPoint(SplineRun& run, const TVectorRecord2D& p) {
    THermiteState2D& c = run.curve;
    const TVectorRecord q{op::Point, p.X, p.Y, 0.0f};
    ++run.given;
    if (run.given == 1) {
        c.Pts[2] = q;
        const TVectorRecord& q0 = c.Pts[1];
        run.handle = TVectorRecord2D{op::SplineEdge, q0.X + (q.X - q0.X) / 3.0f, q0.Y + (q.Y - q0.Y) / 3.0f};
        return;
    }
    if (run.given == 2) {
        c.Pts[3] = q;
        c.Pts[0] = DirectionPoint(c.Pts[1], c.Pts[2], c.Pts[3], true);
        HermiteSegment2D(c, run.out.data(), kHermiteStart, 0.0f, false);
        return;
    }
    if (run.given == 3) {
        // The opening handle goes in only now: a curve that ends before its first span
        // leaves no spline open in the file.
        if (run.records) WriteConstructionPoint(run.handle);
    } else {
        for (int i = 0; i < 4; ++i) c.Pts[i] = c.Pts[i + 1];
    }
    c.Pts[4] = q;
    HermiteSegment2D(c, run.out.data(), kHermiteAdvance, 0.0f, false);
    WriteSplineSpan(run, run.out.data(), c.Count, c.Pts[2]);
}

// The last two spans, from the direction behind the last point; nothing with fewer than
// three new points. True when the records closed the contour (and flashed it).
bool FinishCurve(SplineRun& run) {
    THermiteState2D& c = run.curve;
    if (run.given < 3) return false;
    for (int i = 0; i < 4; ++i) c.Pts[i] = c.Pts[i + 1];
    c.Pts[4] = DirectionPoint(c.Pts[1], c.Pts[2], c.Pts[3], false);
    HermiteSegment2D(c, run.out.data(), kHermiteAdvance, 0.0f, true);
    const int half = c.Count / 2;
    WriteSplineSpan(run, run.out.data(), half, c.Pts[2]);
    WriteSplineSpan(run, run.out.data() + half, c.Count - half, c.Pts[3]);
    if (!run.records) return false;
    const bool closed = Construction.Closed;
    TVectorRecord2D handle{op::SplineEdge, c.Pts[4].X, c.Pts[4].Y};
    WriteConstructionPoint(handle);
    AppendConstructionRecord(TVectorRecord{op::Empty, c.Pts[3].X, c.Pts[3].Y, 0.0f});
    return closed;
}

// The rubber lines go; the curve, which some of them crossed, is drawn again.
void ClearBands(SplineRun& run) {
    for (size_t i = 0; i + 1 < run.bands.size(); i += 2) XorLine(run.bands[i], run.bands[i + 1]);
    run.bands.clear();
    if (run.drawn.size() < 2) return;
    HideSoftwareCursor();
    SetDrawMode(platform::R2_COPYPEN, Construction.PenColour);
    MoveToWorld(run.drawn[0].X, run.drawn[0].Y);
    for (size_t i = 1; i < run.drawn.size(); ++i) LineToWorld(run.drawn[i].X, run.drawn[i].Y);
}

}  // namespace

void RunSplineConstruction(uint16_t code) { DrawSpline(code == 218); }

void DrawSpline(bool records) {
    TConstructionState& s = Construction;
    SplineRun run;
    run.records = records;
    run.curve.Steps = CurveResolution;
    run.out.resize(2 * static_cast<size_t>(std::max<int>(CurveResolution, 1)));
    run.curve.Pts[1] = Full(s.LastPoint);
    run.drawn.push_back(TVectorRecord2D{op::ContourStart, s.LastPoint.X, s.LastPoint.Y});
    const std::string prompt = GetMessageText(kMsgSplinePoint, -39);
    const float ignore = ViewScaleX > 0.0f ? kSplineIgnorePixels / ViewScaleX : 0.0f;
    bool pulled = false;
    for (;;) {
        WaitMouseButtonsUp();
        s.TypedText.clear();
        TVectorRecord2D p;
        InputPointWithRubberBand(prompt, p);
        const bool ends = s.Buttons == kMouseRight || s.CursorOnStart || !IsControlUp();
        const bool near = std::hypot(p.X - s.LastPoint.X, p.Y - s.LastPoint.Y) <= ignore;
        if (near && (!ends || run.given >= 2)) {
            XorLine(s.LastPoint, p);
            if (!ends) continue;
            SignalError();
            break;
        }
        run.bands.push_back(s.LastPoint);
        run.bands.push_back(p);
        AddControlPoint(run, p);
        s.LastPoint = p;
        if (ends) {
            pulled = s.CursorOnStart;
            break;
        }
    }
    const bool flashed = FinishCurve(run);
    ClearBands(run);
    if (pulled && run.given >= 3 && !flashed) FlashCurrentContour();
}

}  // namespace zevo

#include "drawing/ContourSections.h"

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ArcPoints.h"
#include "core/Colours.h"
#include "core/CurvePoints.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/ContourEditSupport.h"
#include "platform/Dc.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint16_t kPreviewColour = 12;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

constexpr uint16_t kMsgFirstEnd = 50;
constexpr uint16_t kMsgSecondEnd = 51;
constexpr uint16_t kMsgWhichSide = 52;
constexpr uint16_t kMsgCornerPoint = 53;
constexpr uint16_t kMsgArcPoint = 55;
constexpr uint16_t kMsgCurvePoint = 1640;
constexpr uint16_t kMsgNoTangentFirst = 1886;  // ... 1889, one line each

using Records = std::vector<TVectorRecord>;

TVectorRecord2D Flat(const TVectorRecord& r) { return TVectorRecord2D{r.Op, r.X, r.Y}; }
TVectorRecord Full(const TVectorRecord2D& p) { return TVectorRecord{op::Point, p.X, p.Y, 0.0f}; }
float Distance(float ax, float ay, float bx, float by) { return std::hypot(bx - ax, by - ay); }

// The picked section: the ends' indexes (first < second), the side and the contour.
struct Section {
    Records r;
    int32_t i1 = 0, i2 = 0;
    bool inner = true;
    bool closed = false;
    bool depth3D = false;
    float startZ = 0;
    // The ends in the direction of the section (inner: from i1 to i2; outer: from i2 to i1).
    const TVectorRecord& A() const { return r[static_cast<size_t>(inner ? i1 : i2)]; }
    const TVectorRecord& B() const { return r[static_cast<size_t>(inner ? i2 : i1)]; }
};

// ---- Drawing in XOR ------------------------------------------------------------------

void BeginXor() { SetDrawMode(platform::R2_XORPEN, kPreviewColour); }

void DrawPolyline(const std::vector<TVectorRecord2D>& points) {
    if (points.empty()) return;
    MoveToWorld(points.front().X, points.front().Y);
    for (size_t k = 1; k < points.size(); ++k) LineToWorld(points[k].X, points[k].Y);
}

// Follows the cursor with a preview until a button; the preview is drawn by show (XOR, so a
// second call erases it) for the last cursor place and the Shift state at that time. On the
// left button, point := the typed point (two numbers) or the cursor, shift := the state of
// the preview; false for any other button. The preview is erased either way.
bool PlaceWithPreview(uint16_t message, const std::function<void(const TVectorRecord2D&, bool)>& show,
                      TVectorRecord2D& point, bool& shift) {
    WaitMouseButtonsUp();
    ShowStatusText(GetMessageText(static_cast<int16_t>(message), -39));
    ClearKeyQueue();
    std::string typed;
    TVectorRecord2D shown{0, CursorWorldPos.X, CursorWorldPos.Y};
    bool shownShift = !IsShiftUp();
    BeginXor();
    show(shown, shownShift);
    do {
        StepAndSnapCursor(typed);
        const bool shiftNow = !IsShiftUp();
        if (CursorWorldPos.X != shown.X || CursorWorldPos.Y != shown.Y || shiftNow != shownShift) {
            BeginXor();
            show(shown, shownShift);
            shown = TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y};
            shownShift = shiftNow;
            show(shown, shownShift);
        }
    } while (MouseButtons == 0);
    BeginXor();
    show(shown, shownShift);
    SetCopyMode();
    const bool accepted = MouseButtons == kMouseLeft;
    if (accepted) {
        // The click may come with a last move that the preview has not followed.
        point = TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y};
        shift = !IsShiftUp();
        TypedPoints typedPoints{};
        uint8_t count = 0;
        ParseTypedPoints(typed, typedPoints, 2, count);
        if (count == 2) point = TVectorRecord2D{0, typedPoints[0].X, typedPoints[0].Y};
    }
    ClearStatusLine();
    WaitMouseButtonsUp();
    return accepted;
}

// ---- Arcs --------------------------------------------------------------------------------

float DirectionFrom(float cx, float cy, float r, float x, float y) {
    const float ratio = (x - cx) / r;
    float angle = ratio >= 1.0f ? 0.0f : ratio <= -1.0f ? std::numbers::pi_v<float> : std::acos(ratio);
    if (y < cy) angle = kTwoPi - angle;
    return angle;
}

// The arc from A through K to B as points after A (its end B included); a straight line
// when K lies on an end. Preview density: one point per 10 pixels, within the arc limit.
std::vector<TVectorRecord2D> PreviewArc(const TVectorRecord2D& a, const TVectorRecord2D& k, const TVectorRecord2D& b) {
    const bool onEnd = (k.X == a.X && k.Y == a.Y) || (k.X == b.X && k.Y == b.Y);
    const TCircleThrough c = onEnd ? TCircleThrough{} : CircleThroughPoints(a, k, b);
    if (onEnd || c.Sweep == 0.0f) return {a, b};
    const float rate = std::min(c.Radius * ViewScaleX / 10.0f, ArcStepsPerRadianMax);
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(c.Sweep) * rate)));
    std::vector<TVectorRecord2D> points{a};
    for (int s = 1; s < steps; ++s) {
        const float angle = c.Start + c.Sweep * static_cast<float>(s) / static_cast<float>(steps);
        points.push_back(TVectorRecord2D{0, c.CentreX + c.Radius * std::cos(angle), c.CentreY + c.Radius * std::sin(angle)});
    }
    points.push_back(b);
    return points;
}

// ---- Curves ------------------------------------------------------------------------------

// The curve from A to B shaped by K: quadratic, or with shift the quartic one through the
// tangent points ta and tb. The samples at t = k / CurveResolution, k = 1 .. CurveResolution.
Records CurvePoints(const TVectorRecord& a, const TVectorRecord& ta, const TVectorRecord2D& k, const TVectorRecord& tb,
                    const TVectorRecord& b, bool shift) {
    const int16_t steps = std::max<int16_t>(1, CurveResolution);
    Records points(static_cast<size_t>(kCurvePointCapacity));
    int16_t count = 0;
    if (shift)
        QuarticBezierPoints(a, ta, Full(k), tb, b, steps, points.data(), count);
    else
        QuadraticBezierPoints(a, Full(k), b, steps, points.data(), count);
    points.resize(static_cast<size_t>(count));
    return points;
}

// The point at distance d from the end towards the neighbour; false when the neighbour lies
// on the end.
bool TangentPoint(const TVectorRecord& end, const TVectorRecord& neighbour, float d, TVectorRecord& t) {
    const float length = Distance(end.X, end.Y, neighbour.X, neighbour.Y);
    if (length == 0.0f) return false;
    t = TVectorRecord{op::Point, end.X + (neighbour.X - end.X) * d / length, end.Y + (neighbour.Y - end.Y) * d / length, 0};
    return true;
}

TVectorRecord Mirrored(const TVectorRecord& r, const TVectorRecord& centre) {
    return TVectorRecord{r.Op, 2.0f * centre.X - r.X, 2.0f * centre.Y - r.Y, r.Z};
}

// ---- The new points of each kind, in the direction of the section (A and B left out) ---

bool CornerPoints(const Section& s, Records& out) {
    const TVectorRecord2D a = Flat(s.A()), b = Flat(s.B());
    TVectorRecord2D k;
    bool shift = false;
    const auto show = [&](const TVectorRecord2D& p, bool) { DrawPolyline({a, p, b}); };
    if (!PlaceWithPreview(kMsgCornerPoint, show, k, shift)) return false;
    out = {Full(k)};
    return true;
}

bool ArcPoints(const Section& s, Records& out) {
    const TVectorRecord2D a = Flat(s.A()), b = Flat(s.B());
    TVectorRecord2D k;
    bool shift = false;
    // Until the cursor moves the preview is the straight line A - B.
    bool moved = false;
    const TVectorRecord2D start{0, CursorWorldPos.X, CursorWorldPos.Y};
    const auto show = [&](const TVectorRecord2D& p, bool) {
        moved = moved || p.X != start.X || p.Y != start.Y;
        DrawPolyline(moved ? PreviewArc(a, p, b) : std::vector<TVectorRecord2D>{a, b});
    };
    if (!PlaceWithPreview(kMsgArcPoint, show, k, shift)) return false;
    // A point placed on an end gives the straight line, as the preview showed.
    if ((k.X == a.X && k.Y == a.Y) || (k.X == b.X && k.Y == b.Y)) {
        out.clear();
        return true;
    }
    const TCircleThrough c = CircleThroughPoints(a, k, b);
    Records points(1001);
    int16_t count = 0;
    ArcToPoints(points.data(), count, a.X, a.Y, 0.0f, c.Radius, c.Radius, c.Start, c.Sweep);
    out.assign(points.begin(), points.begin() + std::max<int16_t>(0, static_cast<int16_t>(count - 1)));
    for (auto& p : out) p = Full(Flat(p));
    return true;
}

bool CurveSectionPoints(const Section& s, Records& out) {
    const auto n = static_cast<int32_t>(s.r.size());
    const TVectorRecord& e1 = s.r[static_cast<size_t>(s.i1)];
    const TVectorRecord& e2 = s.r[static_cast<size_t>(s.i2)];
    const float d = Distance(e1.X, e1.Y, e2.X, e2.Y) / 3.0f;
    const TVectorRecord n1 = s.inner ? s.r[static_cast<size_t>(s.i1 + 1)]
                             : s.i1 == 0 ? Mirrored(s.r[1], e1)
                                         : s.r[static_cast<size_t>(s.i1 - 1)];
    const TVectorRecord n2 = s.inner ? s.r[static_cast<size_t>(s.i2 - 1)]
                             : s.i2 == n - 1 ? Mirrored(s.r[static_cast<size_t>(s.i2 - 1)], e2)
                                             : s.r[static_cast<size_t>(s.i2 + 1)];
    TVectorRecord t1, t2;
    if (!TangentPoint(e1, n1, d, t1) || !TangentPoint(e2, n2, d, t2)) {
        std::string text;
        for (uint16_t m = 0; m < 4; ++m) {
            if (m > 0) text += "\r\n";
            text += GetMessageText(static_cast<int16_t>(kMsgNoTangentFirst + m), -255);
        }
        ShowWarning(text);
        return false;
    }
    const TVectorRecord& a = s.A();
    const TVectorRecord& b = s.B();
    const TVectorRecord& ta = s.inner ? t1 : t2;
    const TVectorRecord& tb = s.inner ? t2 : t1;
    const auto show = [&](const TVectorRecord2D& k, bool shift) {
        std::vector<TVectorRecord2D> curve{Flat(a)};
        for (const auto& p : CurvePoints(a, ta, k, tb, b, shift)) curve.push_back(Flat(p));
        DrawPolyline(curve);
        SetLineStyle(4, 0x3333, 1);
        DrawPolyline({Flat(e1), k, Flat(e2)});
        SetLineStyle(0, 0xFFFF, 1);
    };
    TVectorRecord2D k;
    bool shift = false;
    if (!PlaceWithPreview(kMsgCurvePoint, show, k, shift)) return false;
    out = CurvePoints(a, ta, k, tb, b, shift);
    if (!out.empty()) out.pop_back();
    for (auto& p : out) p = Full(Flat(p));
    return true;
}

// With both ends 3D points: the new points become 3D points whose depth runs linearly with
// the path length from A through them to B.
void GiveDepths(const Section& s, Records& points) {
    if (!s.depth3D || points.empty()) return;
    const TVectorRecord& a = s.A();
    const TVectorRecord& b = s.B();
    std::vector<float> along;
    float total = 0;
    float px = a.X, py = a.Y;
    for (const auto& p : points) {
        total += Distance(px, py, p.X, p.Y);
        along.push_back(total);
        px = p.X;
        py = p.Y;
    }
    total += Distance(px, py, b.X, b.Y);
    for (size_t k = 0; k < points.size(); ++k) {
        points[k].Op = op::Point3D;
        points[k].Z = total > 0 ? a.Z + (b.Z - a.Z) * along[k] / total : a.Z;
    }
}

// ---- The result --------------------------------------------------------------------------

// Collects the records of the result: the first of each contour becomes its start (with
// the old start's z; with two 3D ends followed by a copy as its depth point), an op-11
// record arriving in a copied part becomes an op-10 point.
class ResultWriter {
public:
    explicit ResultWriter(const Section& s) : s_(s) {}
    void BeginContour() { pending_ = true; }
    void Add(TVectorRecord r) {
        if (pending_) {
            pending_ = false;
            if (out_.empty()) first_ = r;
            out_.push_back(AsContourStart(r, s_.startZ));
            if (s_.depth3D) out_.push_back(TVectorRecord{op::Point3D, r.X, r.Y, r.Z});
            return;
        }
        if (r.Op == op::ContourStart) r.Op = op::Point;
        out_.push_back(r);
    }
    void AddRange(int32_t first, int32_t last) {
        for (int32_t k = first; k <= last; ++k) Add(s_.r[static_cast<size_t>(k)]);
    }
    const Records& Result() const { return out_; }
    // The first record of the result as it arrived, before it became the start.
    const TVectorRecord& First() const { return first_; }

private:
    const Section& s_;
    Records out_;
    bool pending_ = true;
    TVectorRecord first_{};
};

Records Assemble(const Section& s, uint8_t kind, const Records& points) {
    const auto n = static_cast<int32_t>(s.r.size());
    ResultWriter w(s);
    if (kind == kSectionDelete) {
        if (s.inner) {
            if (n - s.i2 > 1) {
                w.BeginContour();
                w.AddRange(s.i2, n - 1);
            }
            if (s.i1 > 0) {
                w.BeginContour();
                w.AddRange(0, s.i1);
            }
        } else {
            w.AddRange(s.i1, s.i2);
        }
        return w.Result();
    }
    if (s.inner) {
        w.AddRange(0, s.i1);
        for (const auto& p : points) w.Add(p);
        w.AddRange(s.i2, n - 1);
        return w.Result();
    }
    for (const auto& p : points) w.Add(p);
    w.AddRange(s.i1, s.i2);
    TVectorRecord closing = w.First();
    closing.Op = op::Point;
    w.Add(closing);
    return w.Result();
}

}  // namespace

TCircleThrough CircleThroughPoints(TVectorRecord2D a, const TVectorRecord2D& k, const TVectorRecord2D& b) {
    while (a.Y == k.Y || a.Y == b.Y) {
        // Far from the origin 0.001 mm is below the float step: take the next float then.
        const float raised = a.Y + 0.001f;
        a.Y = raised != a.Y ? raised : std::nextafter(a.Y, std::numeric_limits<float>::infinity());
    }
    const float sA = (k.X - a.X) / (k.Y - a.Y);
    const float sB = (b.X - a.X) / (b.Y - a.Y);
    TCircleThrough c;
    if (sA == sB) {
        c.Radius = 9999.99f;
        return c;
    }
    // The perpendicular bisectors of A-K and A-B: points p with (p - m) . (q - a) = 0.
    const double ax = a.X, ay = a.Y;
    const double kx = k.X - ax, ky = k.Y - ay, bx = b.X - ax, by = b.Y - ay;
    const double det = 2.0 * (kx * by - ky * bx);
    const double ux = (by * (kx * kx + ky * ky) - ky * (bx * bx + by * by)) / det;
    const double uy = (kx * (bx * bx + by * by) - bx * (kx * kx + ky * ky)) / det;
    c.CentreX = static_cast<float>(ax + ux);
    c.CentreY = static_cast<float>(ay + uy);
    c.Radius = static_cast<float>(std::hypot(ux, uy));
    c.Start = DirectionFrom(c.CentreX, c.CentreY, c.Radius, a.X, a.Y);
    const float end = DirectionFrom(c.CentreX, c.CentreY, c.Radius, b.X, b.Y);
    float sweep = end - c.Start;
    const double cross = kx * by - ky * bx;  // K right of A-B: the arc runs counter-clockwise
    if (cross > 0) {
        while (sweep <= 0) sweep += kTwoPi;
    } else {
        while (sweep >= 0) sweep -= kTwoPi;
    }
    while (sweep > kTwoPi) sweep -= kTwoPi;
    while (sweep < -kTwoPi) sweep += kTwoPi;
    c.Sweep = sweep;
    return c;
}

void ReplaceContourSection(uint8_t kind) {
    if (!ReturnActiveObjects(5)) return;
    const std::string buffer = ActiveBufferPath();
    const std::string scratch = WorkFilePath(kScratchFile);
    Section s;
    TVectorRecord2D p1, p2, p3;
    bool taken = false;
    bool done = false;
    if (PickEditPoint(kMsgFirstEnd, p1)) {
        TakeUndoSnapshot(kUndoCurrentLayer);
        uint8_t found = 0;
        TakeContourAt(CurrentLayerFileName(), p1, kTakeRemove, found);
        taken = found != 0;
    }
    if (taken) {
        s.r = LoadVectorRecords(buffer);
        const auto n = static_cast<int32_t>(s.r.size());
        bool picked = n > 0;
        if (picked) {
            FindNearestInFile(buffer, p1, s.i1, kNearestMark);
            picked = PickEditPoint(kMsgSecondEnd, p2);
        }
        if (picked) {
            FindNearestInFile(buffer, p2, s.i2, kNearestMark);
            if (s.i2 < s.i1) std::swap(s.i1, s.i2);
            picked = s.i1 != s.i2 && PickEditPoint(kMsgWhichSide, p3);
        }
        if (picked) {
            int32_t i3 = 0;
            FindNearestInFile(buffer, p3, i3, kNearestMark);
            s.inner = s.i1 <= i3 && i3 < s.i2;
            s.closed = SamePoint2D(s.r.front(), s.r.back());
            s.depth3D = s.r[static_cast<size_t>(s.i1)].Op == op::Point3D && s.r[static_cast<size_t>(s.i2)].Op == op::Point3D;
            s.startZ = s.r.front().Z;
            picked = s.inner ? s.i2 - s.i1 >= 2 : s.closed && n + s.i1 - s.i2 >= 3;
        }
        Records points;
        if (picked) {
            switch (kind) {
                case kSectionLine:
                case kSectionDelete: done = true; break;
                case kSectionCorner: done = CornerPoints(s, points); break;
                case kSectionArc: done = ArcPoints(s, points); break;
                case kSectionCurve: done = CurveSectionPoints(s, points); break;
                default: break;
            }
        }
        if (done) {
            GiveDepths(s, points);
            done = WriteVectorRecords(scratch, Assemble(s, kind, points), false);
        }
        if (done) {
            DrawVectorFile(buffer, 13, PlateColour, 0);
            CopyVectorFile(scratch, CurrentLayerFileName(), kCopyDraw, CurrentLayerPen());
        } else {
            PutActiveBufferBack();
        }
    }
    CreateEmptyFile(scratch);
    ClearActiveObjects();
}

}  // namespace zevo

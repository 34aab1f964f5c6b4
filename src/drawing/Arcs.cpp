/*
 * Builds circular arcs from points, a tangent, typed values or a radius, and stores them as chains
 * of points or as arc records. RunArcConstruction picks a routine by command code; the routine
 * puts the start into Construction.PointBuffer[0], works out radius, start angle and sweep, and
 * usually passes them to FinishArc. While the mouse moves, an update callback has
 * GenerateCurvePoints refill the buffer for the preview; called with write set, it stores and
 * draws the final points. PointBuffer, PointCount, LastPoint and Buttons are shared state, so the
 * start must be in the buffer before a curve is generated. Angles inside are radians, positive
 * sweeps counter-clockwise with y upward.
 */
#include "drawing/Arcs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ArcPoints.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "drawing/ConstructionFrame.h"
#include "drawing/CurvePreview.h"
#include "platform/Dc.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/Markers.h"
#include "ui/NotAvailable.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

// The default reports the command as not available and returns false, which DrawArcBySegmentForm
// treats like a right click. A replacement passes its values back through the references and
// returns true to have the arc drawn.
Hook<bool(float&, float&, float&)> EditCircularSegmentHook{[](float&, float&, float&) {
    ShowCommandNotAvailable("EditCircularSegment");
    return false;
}};

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr double kPiD = 3.14159265358979323846;
constexpr float kRadToDeg = 180.0f / kPi;
constexpr float kFullTurnTolerance = 0.001f;  // a sweep this close to 2 pi is a full turn
constexpr double kStraightTolerance = 0.001;  // mm off the line that three points still lie on
// Inner preview steps at most: a preview stays within the 16-bit point count even for a
// sweep typed far beyond a full turn.
constexpr int32_t kMostPreviewSteps = 20000;

constexpr int16_t kMsgSecondPoint = 12;
constexpr int16_t kMsgThirdPoint = 34;
constexpr int16_t kMsgTangentEnd = 32;
constexpr int16_t kMsgTypeRadius = 35;
constexpr int16_t kMsgArcEndPoint = 7;
constexpr int16_t kMsgValuesRAS = 36;  // radius, start angle, sweep
constexpr int16_t kMsgValuesRAE = 37;  // radius, start angle, end angle
constexpr int16_t kMsgValuesRH = 66;   // radius, segment height
constexpr int16_t kMsgArcMenuTitle = 1306;
constexpr int16_t kMsgArcMenuItems[3] = {496, 497, 498};
constexpr int16_t kMsgTwoPointMenuTitle = 619;
constexpr int16_t kMsgTwoPointItems[4] = {620, 621, 622, 623};
constexpr int16_t kMsgHalfCircleItem = 3132;
constexpr int16_t kMsgMenuHints[2] = {2216, 2217};
constexpr int16_t kReadoutStep = 20;  // hundredths of a second between readouts

// Lifts a plane point to a record with height 0, the form ArcThroughThreePoints takes.
TVectorRecord Full(const TVectorRecord2D& p) { return TVectorRecord{p.Op, p.X, p.Y, 0.0f}; }

std::string Num(float value) { return FormatNumber(0, 3, value); }

// The curve's centre from its start point, start angle and radii.
void CurveCentre(float startAngle, float radiusX, float radiusY, double& cx, double& cy) {
    const TVectorRecord2D& s = Construction.PointBuffer[0];
    // The centre is never stored for drawing; it follows from the start point. Start (0, 0),
    // radius 50 and start angle 0 give the centre (-50, 0), and a quarter turn from there ends at
    // (-50, 50).
    cx = s.X - radiusX * std::cos(double(startAngle));
    cy = s.Y - radiusY * std::sin(double(startAngle));
}

// ContourStart makes DrawPointBuffer move to this point instead of drawing a line to it.
// PointCount drops to 1, so whatever an earlier curve left behind the start no longer counts.
void SetBufferStart(const TVectorRecord2D& p) {
    TConstructionState& s = Construction;
    if (s.PointBuffer.empty()) s.PointBuffer.resize(1);
    s.PointBuffer[0] = TVectorRecord2D{op::ContourStart, p.X, p.Y};
    s.PointCount = 1;
}

// Grows the buffer when needed but never shrinks it and leaves PointCount alone. The caller must
// set PointCount afterwards, since the size of the vector may include points of a longer, earlier
// curve.
void PutBufferPoint(uint32_t index, float x, float y) {
    std::vector<TVectorRecord2D>& b = Construction.PointBuffer;
    if (b.size() <= index) b.resize(index + 1);
    b[index] = TVectorRecord2D{op::Point, x, y};
}

// The arc-menu layout shared by the construction pop-ups: at the pointer, with the
// keyboard picture and its two hint lines.
void InitConstructionMenu(TChoiceMenu& menu, TChoiceMenuInfoLines& hints, int16_t title) {
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(title, -39);
    menu.PictureFile = "Tastatur";
    menu.PictureWidth = 65;
    menu.PictureHeight = 42;
    for (int i = 0; i < 2; ++i) hints[i] = GetMessageText(kMsgMenuHints[i], -39);
    // The menu keeps only a pointer to the hints, so they must live until RunChoiceMenu has
    // returned. Both callers declare them beside the menu for that reason.
    menu.InfoLines = &hints;
}

// Ends the run as a right click does.
void EndAsRightClick() {
    // Both copies are set because they have different readers: FinishArc checks
    // Construction.Buttons, while the typing loop in WaitForTypedNumbers watches MouseButtons.
    Construction.Buttons = kMouseRight;
    MouseButtons = kMouseRight;
}

// True when the triangle's smallest height is at most 0.001 mm: the arc through the
// points would be a straight line (or, with the circle routine's nudge of the start,
// an arc of absurd radius).
bool OnOneLine(const TVectorRecord2D& a, const TVectorRecord2D& b, const TVectorRecord2D& c) {
    // The cross product is twice the triangle's area, so dividing it by the longest side gives the
    // smallest height. For (0, 0), (5, 0.0005), (10, 0) it is -0.005 and the longest side is 10:
    // the height 0.0005 counts as a line.
    const double cross = (double(b.X) - a.X) * (double(c.Y) - a.Y) - (double(b.Y) - a.Y) * (double(c.X) - a.X);
    const double longest = std::max({std::hypot(double(b.X) - a.X, double(b.Y) - a.Y),
                                     std::hypot(double(c.X) - a.X, double(c.Y) - a.Y),
                                     std::hypot(double(c.X) - b.X, double(c.Y) - b.Y)});
    // Three coinciding points have no longest side; testing for that first avoids dividing zero by
    // zero.
    return longest == 0.0 || std::fabs(cross) / longest <= kStraightTolerance;
}

// ---- 98, 219: through three points ------------------------------------------------------------

void DrawArcThroughThreePoints(TCurveVariant variant) {
    TConstructionState& s = Construction;
    TVectorRecord2D q;
    InputPointWithRubberBand(GetMessageText(kMsgSecondPoint, -39), q);
    if (s.Buttons != kMouseLeft) {
        // Without a left click there is no second point. Drawing the rubber line once more in XOR
        // mode takes it off the screen, and nothing is written.
        HideSoftwareCursor();
        SetDrawMode(platform::R2_XORPEN, XorColour);
        MoveToWorld(s.LastPoint.X, s.LastPoint.Y);
        LineToWorld(q.X, q.Y);
        return;
    }
    const TVectorRecord2D start = s.LastPoint;
    // The rubber line left on screen is the first preview: the straight segment to Q.
    SetBufferStart(start);
    PutBufferPoint(1, q.X, q.Y);
    s.PointCount = 2;
    float radius = 0.0f, startAngle = 0.0f, sweep = 0.0f;
    bool straight = true;   // the buffer holds straight segments, not an arc
    bool throughQ = false;  // the straight run passes Q on the way to T
    // Runs for each candidate third point T and leaves its result in the variables outside, which
    // are read after the loop to finish the arc. The flags are reset first so that nothing carries
    // over from the previous position.
    auto update = [&](const TVectorRecord2D& t) {
        radius = 0.0f;
        straight = true;
        throughQ = false;
        if (PointsDiffer(t, q)) {
            TVectorRecord first = Full(start);  // raised on a copy where it shares a y
            float r = 0.0f, a0 = 0.0f, w = 0.0f;
            ArcThroughThreePoints(first, Full(q), Full(t), r, a0, w);
            // A zero sweep or a flat triangle goes on to the straight case below. The flatness
            // test takes the unchanged start, because the copy may have been shifted by the circle
            // routine.
            if (w != 0.0f && !OnOneLine(start, q, t)) {
                radius = r;
                startAngle = a0;
                sweep = w;
                straight = false;
                GenerateCurvePoints(false, radius * s.PreviewDensity, sweep, startAngle, radius, radius);
                ShowStatusHint("R=" + Num(radius) + " AW=" + Num(startAngle * kRadToDeg) +
                               " WL=" + Num(sweep * kRadToDeg));
                return;
            }
            // Three points on one line: the straight run through them. Q is passed on
            // the way unless it lies between the start and T.
            const double dx = double(t.X) - start.X, dy = double(t.Y) - start.Y;
            // The dot product places Q along the line from start to T. With the start at 0 and Q
            // at 10, T at 20 gives 200, which lies between 0 and 400, so one segment is enough; T
            // at 5 gives 50, beyond 25, so the run goes out to Q and back to T.
            const double along = (double(q.X) - start.X) * dx + (double(q.Y) - start.Y) * dy;
            throughQ = !(along > 0.0 && along < dx * dx + dy * dy);
            uint32_t n = 1;
            if (throughQ) PutBufferPoint(n++, q.X, q.Y);
            PutBufferPoint(n++, t.X, t.Y);
            s.PointCount = static_cast<uint16_t>(n);
            return;
        }
        // T coincides with Q, so no circle is defined and the preview falls back to the segment
        // from start to Q.
        PutBufferPoint(1, q.X, q.Y);
        s.PointCount = 2;
    };
    // The click that set Q may still be down, and the preview loop would take it as the click for
    // T.
    WaitMouseButtonsUp();
    RunCurvePreviewLoop(GetMessageText(kMsgThirdPoint, -39), true, true, update);
    TakeFinalCurvePoint(update);
    if (!straight) {
        FinishArc(variant, sweep, startAngle, radius, radius);
        return;
    }
    // Two buffered points ending on Q mean that T was placed on Q, as opposed to a single segment
    // running through Q to another T.
    const bool onQ = s.PointCount == 2 && !PointsDiffer(s.PointBuffer[1], q);
    // T on Q writes the line to Q whatever the button; a straight run in place of an
    // arc is written like the arc, on the left button only.
    if (!onQ && s.Buttons != kMouseLeft) return;
    // Starts at 1 because entry 0 is the start, which the construction already holds as LastPoint.
    // LastPoint moves along with each segment, so the next command continues from the end of the
    // run.
    for (uint16_t i = 1; i < s.PointCount; ++i) {
        TVectorRecord2D p = s.PointBuffer[i];
        WriteAndDrawSegment(p, s.PenColour);
        s.LastPoint = p;
    }
}

// ---- 99, 220: tangent to the last segment --------------------------------------------------------

bool CanStartTangent(uint8_t before, uint8_t last) {
    // The earlier record only has to supply a position for the direction. Empty is accepted there
    // because FinishArc ends an arc record with an Empty end point, so a straight segment drawn
    // after such an arc can still be continued by a tangent.
    const bool beforeOk = before == op::Empty || before == op::Point || before == op::ContourStart ||
                          before == op::Point3D || before == op::Bezier2 || before == op::BezierEnd;
    const bool lastOk = last == op::Point || last == op::ContourStart || last == op::Point3D || last == op::BezierEnd;
    return beforeOk && lastOk;
}

void DrawTangentArc(TCurveVariant variant) {
    TConstructionState& s = Construction;
    // A direction needs two records: the one before the last gives the point the tangent comes
    // from, and LastPoint is where the arc begins.
    if (s.RecordCount < 2) return;
    const std::vector<TVectorRecord> before = ReadConstructionRecords(s.RecordCount - 2, 1);
    if (before.empty()) return;
    if (!CanStartTangent(before[0].Op, s.LastPoint.Op)) {
        ShowErrorMessage(kMsgNoTangentSegment);
        return;
    }
    const TVectorRecord2D p0{before[0].Op, before[0].X, before[0].Y};
    const TVectorRecord2D p1 = s.LastPoint;
    SetBufferStart(p1);
    TArcGeometry arc;
    auto update = [&](const TVectorRecord2D& t) {
        arc = TangentArcThrough(p0, p1, t);
        GenerateCurvePoints(false, arc.Radius * s.PreviewDensity, arc.Sweep, arc.StartAngle, arc.Radius, arc.Radius);
        ShowStatusHint("R=" + Num(arc.Radius) + " AW=" + Num(arc.StartAngle * kRadToDeg) +
                       " WL=" + Num(arc.Sweep * kRadToDeg));
    };
    // Computes arc and fills the buffer from the present cursor position, so a curve exists before
    // the preview loop starts.
    update(TVectorRecord2D{op::Point, CursorWorldPos.X, CursorWorldPos.Y});
    RunCurvePreviewLoop(GetMessageText(kMsgTangentEnd, -39), true, false, update);
    TakeFinalCurvePoint(update);
    FinishArc(variant, arc.Sweep, arc.StartAngle, arc.Radius, arc.Radius);
}

// ---- 125 ... 130, 221 ... 226: typed values ----------------------------------------------------------

// Waits for a button with the typed text; the numbers typed and their count.
uint8_t WaitForTypedNumbers(int16_t prompt, TypedPoints& numbers) {
    TConstructionState& s = Construction;
    // Keys still queued and text left from an earlier entry are discarded so that they don't
    // become part of this one. The loop body runs at least once and ends on any button; the caller
    // decides through s.Buttons what that button means.
    ShowStatusText(GetMessageText(prompt, -39));
    ClearKeyQueue();
    s.TypedText.clear();
    do {
        ConstructionInputStep(s.TypedText);
        PullCursorToContourStart();
    } while (MouseButtons == 0);
    s.Buttons = MouseButtons;
    uint8_t count = 0;
    ParseTypedPoints(s.TypedText, numbers, 0, count);
    ClearStatusLine();
    return count;
}

// The parser fills X and Y in turn, so numbers 0, 1 and 2 sit in numbers[0].X, numbers[0].Y and
// numbers[1].X. The caller must check the count before asking for a number.
float TypedNumber(const TypedPoints& numbers, int i) { return i % 2 == 0 ? numbers[i / 2].X : numbers[i / 2].Y; }

// Kind 3 (and the segment form): the arc over a chord running right from LastPoint.
void FinishSegmentArc(TCurveVariant variant, float radius, float height, float limit) {
    float sweep = 0.0f, startAngle = 0.0f;
    if (!ArcBySegmentHeight(radius, height, limit, sweep, startAngle)) {
        ShowErrorMessage(kMsgArcTooSmall);
        return;
    }
    FinishArc(variant, sweep, startAngle, radius, radius);
}

void DrawArcByValues(uint8_t kind, TCurveVariant variant) {
    const int16_t prompt = kind == 1 ? kMsgValuesRAS : kind == 2 ? kMsgValuesRAE : kind == 3 ? kMsgValuesRH : 0;
    // The start has to be in the buffer before FinishArc, as the centre is derived from it. The
    // number of values must match the kind exactly, otherwise nothing is drawn; a button other
    // than the left one also ends in FinishArc without an arc.
    SetBufferStart(Construction.LastPoint);
    MoveToWorld(Construction.LastPoint.X, Construction.LastPoint.Y);
    TypedPoints numbers{};
    const uint8_t count = WaitForTypedNumbers(prompt, numbers);
    const float degToRad = kPi / 180.0f;
    if (kind == 1 && count == 3) {
        const float r = TypedNumber(numbers, 0), a = TypedNumber(numbers, 1), b = TypedNumber(numbers, 2);
        FinishArc(variant, b * degToRad, a * degToRad, r, r);
    } else if (kind == 2 && count == 3) {
        const float r = TypedNumber(numbers, 0), a = TypedNumber(numbers, 1), e = TypedNumber(numbers, 2);
        // The sweep is the plain difference, so its sign sets the direction and it is not reduced
        // to the shorter way round. Start 30 and end 350 give 320 degrees counter-clockwise; start
        // 350 and end 30 give 320 degrees clockwise.
        FinishArc(variant, (e - a) * degToRad, a * degToRad, r, r);
    } else if (kind == 3 && count == 2) {
        FinishSegmentArc(variant, TypedNumber(numbers, 0), TypedNumber(numbers, 1), 0.01f);
    }
}

// Arc-menu item 3: the circular-segment form, written as points.
void DrawArcBySegmentForm() {
    SetBufferStart(Construction.LastPoint);
    float radius = 1.0f, height = 0.5f, extra = -1.0f;
    if (!EditCircularSegmentHook(radius, height, extra)) {
        EndAsRightClick();
        return;
    }
    // No click ended this input, but FinishArc writes only when the left button is recorded, so a
    // confirmed form is entered as a left click.
    Construction.Buttons = kMouseLeft;
    FinishSegmentArc(TCurveVariant::Points, radius, height, 0.0001f);
}

// ---- 133: the arc menu ------------------------------------------------------------------------------

void RunArcMenu() {
    TChoiceMenu menu;
    TChoiceMenuInfoLines hints;
    InitConstructionMenu(menu, hints, kMsgArcMenuTitle);
    static constexpr const char* kPictures[3] = {"BogRAWWl", "BogRAWEW", "BogRS"};
    for (int i = 0; i < 3; ++i) {
        menu.Items[i] = ReadMenuItemText(kMsgArcMenuItems[i]);
        menu.ItemPictures[i] = kPictures[i];
    }
    RunChoiceMenu(menu);
    // The click that chose the item must be released first, because WaitForTypedNumbers ends as
    // soon as it sees a button and would return without any numbers.
    WaitMouseButtonsUp();
    switch (menu.Choice) {
        case 1: DrawArcByValues(1, TCurveVariant::Points); return;
        case 2: DrawArcByValues(2, TCurveVariant::Points); return;
        case 3: DrawArcBySegmentForm(); return;
        default: return;
    }
}

// ---- 134: two points and a radius, half circles ---------------------------------------------------------

int16_t ChooseTwoPointArcKind() {
    TChoiceMenu menu;
    TChoiceMenuInfoLines hints;
    InitConstructionMenu(menu, hints, kMsgTwoPointMenuTitle);
    static constexpr const char* kPictures[8] = {"Krs2PRad1",    "Krs2PRad2",     "Krs2PRad3",      "Krs2PRad4",
                                                 "_BOGENSTART0", "_BOGENSTART90", "_BOGENSTART180", "_BOGENSTART270"};
    static constexpr const char* kAngles[4] = {" 0\xF8", " 90\xF8", " 180\xF8", " 270\xF8"};
    for (int i = 0; i < 4; ++i) menu.Items[i] = ReadMenuItemText(kMsgTwoPointItems[i]);
    // Items 5 to 8 share one text and differ only in the start angle added to it. Their order must
    // match DrawHalfCircle, where kinds 1 to 4 start at 0, 90, 180 and 270 degrees.
    for (int i = 0; i < 4; ++i) menu.Items[4 + i] = GetMessageText(kMsgHalfCircleItem, -39) + kAngles[i];
    for (int i = 0; i < 8; ++i) menu.ItemPictures[i] = kPictures[i];
    RunChoiceMenu(menu);
    WaitMouseButtonsUp();
    return menu.Choice;
}

void DrawArcByTwoPointsAndRadius(uint8_t kind) {
    TConstructionState& s = Construction;
    TypedPoints numbers{};
    const uint8_t count = WaitForTypedNumbers(kMsgTypeRadius, numbers);
    if (s.Buttons != kMouseLeft) return;
    if (count != 1) {
        ShowErrorMessage(kMsgOneNumberExpected);
        return;
    }
    // The sign of the typed radius is dropped, since the chosen kind alone decides on which side
    // of the chord the centre lies.
    const float radius = std::fabs(numbers[0].X);
    const TVectorRecord2D p1 = s.LastPoint;
    SetBufferStart(p1);
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, XorColour);
    // Drawn in XOR mode, so the same call at the end removes it. Each marker here needs an even
    // number of drawings to leave the screen as it was.
    DrawMarker(2, p1.X, p1.Y);
    TArcGeometry arc;
    bool markerShown = false;
    bool wasTooFar = false;
    int16_t stamp = 0;
    auto drawCentreMarker = [&] {
        SetDrawMode(platform::R2_XORPEN, XorColour);
        DrawMarker(2, arc.CentreX, arc.CentreY);
    };
    auto update = [&](const TVectorRecord2D& p2) {
        // The old centre marker has to go before arc is overwritten, because drawCentreMarker
        // reads its position from arc and could not find the old place afterwards.
        if (markerShown) drawCentreMarker();
        arc = ArcThroughTwoPointsWithRadius(p1, p2, kind, radius);
        drawCentreMarker();
        markerShown = true;
        GenerateCurvePoints(false, radius * s.PreviewDensity, arc.Sweep, arc.StartAngle, radius, radius);
        // A change between fitting and too far apart shows at once (too far with a beep);
        // otherwise the readout follows at most every 20 hundredths of a second.
        const bool changed = arc.TooFar != wasTooFar;
        if (!TimeStepElapsed(stamp, kReadoutStep) && !changed) return;
        if (changed && arc.TooFar) SignalBeep();
        ShowStatusHint(TwoPointArcReadout(arc));
        wasTooFar = arc.TooFar;
    };
    // A click that confirmed the radius may still be held: the loop ends on a button and
    // would take that press as the end point.
    WaitMouseButtonsUp();
    RunCurvePreviewLoop(GetMessageText(kMsgArcEndPoint, -39), true, true, update);
    TakeFinalCurvePoint(update);
    // Both markers are removed before FinishArc, which switches to the solid pen and returns at
    // once on any button but the left. Removing them here covers both endings.
    HideSoftwareCursor();
    if (markerShown) drawCentreMarker();
    SetDrawMode(platform::R2_XORPEN, XorColour);
    DrawMarker(2, p1.X, p1.Y);
    FinishArc(TCurveVariant::Points, arc.Sweep, arc.StartAngle, radius, radius);
}

// Items 5 ... 8: a half circle from LastPoint starting at the angle; the cursor gives the
// signed radius. Written on any button.
void DrawHalfCircle(uint8_t kind) {
    TConstructionState& s = Construction;
    const TVectorRecord2D start = s.LastPoint;
    // Kinds 1 to 4 give start angles of 0, 90, 180 and 270 degrees.
    const float startAngle = float(kind - 1) * kPi / 2.0f;
    SetBufferStart(start);
    float radius = 0.0f;
    int16_t stamp = 0;
    auto update = [&](const TVectorRecord2D& c) {
        // Measures the cursor's offset along the direction in which a counter-clockwise arc leaves
        // the start; a negative value turns the arc clockwise. For kind 1 from (10, 10), a cursor
        // at y = 15 gives radius 5, centre (5, 10), and a half circle over (5, 15) to (0, 10).
        switch (kind) {
            case 1: radius = c.Y - start.Y; break;
            case 2: radius = -(c.X - start.X); break;
            case 3: radius = -(c.Y - start.Y); break;
            default: radius = c.X - start.X; break;
        }
        const float r = std::fabs(radius);
        GenerateCurvePoints(false, r * s.PreviewDensity, radius > 0.0f ? kPi : -kPi, startAngle, r, r);
        if (TimeStepElapsed(stamp, kReadoutStep))
            ShowStatusHint("AW=" + Num(startAngle * kRadToDeg) + " R=" + Num(radius));
    };
    update(TVectorRecord2D{op::Point, CursorWorldPos.X, CursorWorldPos.Y});
    RunCurvePreviewLoop(GetMessageText(kMsgTangentEnd, -39), true, false, update);
    TakeFinalCurvePoint(update);
    // A half circle of no size has nothing to write.
    if (radius == 0.0f) return;
    const float r = std::fabs(radius);
    // Writes through GenerateCurvePoints directly, because FinishArc would refuse any button other
    // than the left.
    HideSoftwareCursor();
    SetDrawMode(platform::R2_COPYPEN, s.PenColour);
    GenerateCurvePoints(true, 0.0f, radius > 0.0f ? kPi : -kPi, startAngle, r, r);
}

void RunTwoPointArcCommand() {
    const int16_t choice = ChooseTwoPointArcKind();
    if (choice >= 1 && choice <= 4) DrawArcByTwoPointsAndRadius(static_cast<uint8_t>(choice));
    // Menu choices 5 to 8 become half-circle kinds 1 to 4. A choice outside 1 to 8 starts nothing.
    if (choice >= 5 && choice <= 8) DrawHalfCircle(static_cast<uint8_t>(choice - 4));
}

}  // namespace

std::string TwoPointArcReadout(const TArcGeometry& arc) {
    const std::string centre = "mx=" + Num(arc.CentreX) + " my=" + Num(arc.CentreY);
    if (arc.TooFar) return GetMessageText(kMsgArcTooSmall, -39) + "   " + centre;
    // EW is start plus sweep and isn't brought back into one turn: a start of 300 and a sweep of
    // 90 read as 390.
    return centre + " AW=" + Num(arc.StartAngle * kRadToDeg) + " EW=" + Num((arc.StartAngle + arc.Sweep) * kRadToDeg) +
           " WL=" + Num(arc.Sweep * kRadToDeg);
}

// Strips trailing blanks but keeps the last remaining character, so a text made only of blanks
// comes back as a single blank and not as an empty string.
std::string ReadMenuItemText(int16_t number) {
    std::string text = GetMessageText(number, 39);
    while (text.size() > 1 && text.back() == ' ') text.pop_back();
    return text;
}

// ---- The curve generator ------------------------------------------------------------------------------

void GenerateCurvePoints(bool write, float density, float sweep, float startAngle, float radiusY, float radiusX) {
    // The radii arrive as Y and then X, the reverse of FinishArc's order. Both are floats, so a
    // swapped call compiles and shows up only when the radii differ.
    TConstructionState& s = Construction;
    if (s.PointBuffer.empty()) s.PointBuffer.resize(1);
    const TVectorRecord2D start = s.PointBuffer[0];
    uint32_t n = 1;
    // The preview only refills the buffer and stores nothing in the construction, so it can run on
    // each mouse move. Entry 0 stays as it is, and the curve is laid out from it.
    if (!write) {
        double cx = 0.0, cy = 0.0;
        CurveCentre(startAngle, radiusX, radiusY, cx, cy);
        auto put = [&](double angle) {
            PutBufferPoint(n++, static_cast<float>(cx + radiusX * std::cos(angle)),
                           static_cast<float>(cy + radiusY * std::sin(angle)));
        };
        // The rate is in steps per radian. Callers pass radius times PreviewDensity, which keeps
        // the spacing along the arc even: radius 40 at density 0.5 gives 20 steps per radian and
        // points 2 apart, unless the limits apply.
        const float rate = std::clamp(density, ArcStepsPerRadianMin, ArcStepsPerRadianMax);
        const double steps = std::fabs(double(sweep)) * rate;
        if (steps > 2.0) {
            // The end point is added separately, hence one step less. At a rate of 10, a sweep of
            // 3.14 makes 31.4 steps, rounded to 31, so there are 30 inner points and the last gap
            // is 1.4 steps. Rounding keeps that gap between half a step and one and a half, as
            // long as the cap isn't reached.
            const int32_t inner = std::min<int32_t>(static_cast<int32_t>(std::nearbyint(steps)) - 1, kMostPreviewSteps);
            const double step = (sweep < 0.0f ? -1.0 : 1.0) / rate;
            for (int32_t k = 1; k <= inner; ++k) put(double(startAngle) + k * step);
        } else {
            // A very short sweep still gets a middle point, so the curve shows a bend and not just
            // its chord.
            put(double(startAngle) + double(sweep) / 2.0);
        }
        put(double(startAngle) + double(sweep));
        s.PointCount = static_cast<uint16_t>(n);
        return;
    }

    // This goes to the drawing only: the start is already the construction's current point and
    // must not be stored again.
    DrawVectorRecord(TVectorRecord{op::ContourStart, start.X, start.Y, 0.0f});
    const bool fullTurn = std::fabs(std::fabs(sweep) - 2.0f * kPi) < kFullTurnTolerance;
    // ArcToPointsDistinct gives at most a full turn's worth of points: a sweep typed
    // beyond a full turn is written turn by turn, so that it still ends at its end.
    std::vector<TVectorRecord> points(kArcPointCapacity);
    float remaining = sweep, angle = startAngle, fromX = start.X, fromY = start.Y;
    do {
        // A sweep of 900 degrees runs as 360, 360 and 180. On the last pass clamp returns the
        // remainder unchanged, so the subtraction gives exactly 0 and the loop's comparison with 0
        // can be relied on.
        const float piece = std::clamp(remaining, -2.0f * kPi, 2.0f * kPi);
        int16_t count = 0;
        ArcToPointsDistinct(points.data(), count, fromX, fromY, 0.0f, radiusX, radiusY, angle, piece);
        remaining -= piece;
        angle += piece;
        for (int16_t i = 0; i < count; ++i) {
            TVectorRecord2D p{op::Point, points[i].X, points[i].Y};
            // A full turn ends on the exact start coordinates, so rounding cannot leave a small
            // gap in the closed contour.
            if (fullTurn && remaining == 0.0f && i == count - 1) {
                p.X = start.X;
                p.Y = start.Y;
            }
            WriteConstructionPoint(p);
            PutBufferPoint(n++, p.X, p.Y);
            DrawVectorRecord(TVectorRecord{op::Point, p.X, p.Y, 0.0f});
            // The next turn starts from the last point produced, together with the advanced angle,
            // so that the turns join.
            fromX = p.X;
            fromY = p.Y;
        }
        if (count == 0) break;
    } while (remaining != 0.0f);
    FlushPolygon();
    // PointCount has 16 bits; a larger number stops at the maximum instead of wrapping round to a
    // small count.
    s.PointCount = static_cast<uint16_t>(std::min<uint32_t>(n, UINT16_MAX));
}

// The count is limited to the buffer's size, so a stale or excessive value cannot read past its
// end. Pen and mode are whatever the caller has set.
void DrawPointBuffer(uint16_t count) {
    const std::vector<TVectorRecord2D>& b = Construction.PointBuffer;
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(count, b.size()));
    for (uint16_t i = 0; i < n; ++i) {
        if (b[i].Op == op::ContourStart) {
            MoveToWorld(b[i].X, b[i].Y);
        } else {
            LineToWorld(b[i].X, b[i].Y);
        }
    }
}

// Calling it a second time with the same buffer contents and count erases the curve, so a preview
// must be taken off before its points are changed.
void XorDrawPointBuffer(uint16_t count) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, XorColour);
    DrawPointBuffer(count);
}

// ---- Finishing ---------------------------------------------------------------------------------------

void FinishArc(TCurveVariant variant, float sweep, float startAngle, float radiusX, float radiusY) {
    TConstructionState& s = Construction;
    // Any button but the left abandons the arc, and a zero radius has no curve. Nothing is written
    // and LastPoint stays where it was.
    if (s.Buttons != kMouseLeft || radiusX == 0.0f || radiusY == 0.0f) return;
    HideSoftwareCursor();
    SetDrawMode(platform::R2_COPYPEN, s.PenColour);
    if (variant == TCurveVariant::Points) {
        GenerateCurvePoints(true, 0.0f, sweep, startAngle, radiusY, radiusX);
    } else {
        // For an arc record the points serve only to draw the arc and to find its end, so they
        // must be generated before the records are written.
        GenerateCurvePoints(false, static_cast<float>(ArcPrecision), sweep, startAngle, radiusY, radiusX);
        TVectorRecord2D end = s.PointBuffer[s.PointCount - 1];
        // The record holds sweep, one radius and start angle, and the Empty point after it carries
        // the arc's end. Only radiusX is stored, so this form describes a circular arc.
        WriteConstructionPointZ(op::Arc, sweep, radiusX, startAngle);
        end.Op = op::Empty;
        WriteConstructionPoint(end);
        s.PointBuffer[s.PointCount - 1] = TVectorRecord2D{op::Point, end.X, end.Y};
        DrawPointBuffer(s.PointCount);
    }
    const TVectorRecord2D& last = s.PointBuffer[s.PointCount - 1];
    // The next command continues from the arc's end. The type is set to Point even after an arc
    // record, whose stored end point is Empty.
    s.LastPoint = TVectorRecord2D{op::Point, last.X, last.Y};
}

void FinishFullEllipse(TCurveVariant variant, float radiusY, float radiusX) {
    TConstructionState& s = Construction;
    if (s.Buttons != kMouseLeft) return;
    HideSoftwareCursor();
    SetDrawMode(platform::R2_COPYPEN, s.PenColour);
    if (variant == TCurveVariant::Points) {
        // The turn starts at angle 0, so the caller must have put the rightmost point into
        // PointBuffer[0] for a positive radiusX; the centre is taken as radiusX to its left. As
        // the curve ends where it began, LastPoint is not moved.
        GenerateCurvePoints(true, 0.0f, 2.0f * kPi, 0.0f, radiusY, radiusX);
    } else {
        GenerateCurvePoints(false, static_cast<float>(ArcPrecision), 2.0f * kPi, 0.0f, radiusY, radiusX);
        DrawPointBuffer(s.PointCount);
        WriteConstructionPointZ(op::EllipseRadii, -1.0f, std::fabs(radiusX), std::fabs(radiusY));
    }
}

// ---- Geometry --------------------------------------------------------------------------------------

TArcGeometry TangentArcThrough(const TVectorRecord2D& p0, const TVectorRecord2D& p1, const TVectorRecord2D& p2) {
    // Replaces a divisor near zero by the limit, so a horizontal or vertical direction gives a
    // very steep but finite slope.
    auto atLeast = [](double v, double limit) { return std::fabs(v) < limit ? limit : v; };
    const double dx = double(p2.X) - p1.X, dy = double(p2.Y) - p1.Y;
    // The centre lies on the normal to p0-p1 at p1 (slope l) and on the perpendicular bisector of
    // p1-p2 (slope t); x and y are where the two lines cross. For (0, 0), (10, 0), (20, 10) this
    // gives nearly (10, 10) and radius 10.
    const double l = (double(p0.X) - p1.X) / atLeast(double(p1.Y) - p0.Y, 0.0001);
    const double t = -dx / atLeast(dy, 0.0001);
    const double x = (p1.Y + dy / 2 - t * (p1.X + dx / 2) - (p1.Y - l * p1.X)) / atLeast(l - t, 0.00001);
    const double y = (p1.Y - l * p1.X) + l * x;
    TArcGeometry arc;
    arc.CentreX = static_cast<float>(x);
    arc.CentreY = static_cast<float>(y);
    arc.Radius = static_cast<float>(std::hypot(x - p1.X, y - p1.Y));
    float a0 = 0.0f, a1 = 0.0f;
    AngleOnCircle(a0, p1.X, p1.Y, arc.CentreX, arc.CentreY, arc.Radius);
    AngleOnCircle(a1, p2.X, p2.Y, arc.CentreX, arc.CentreY, arc.Radius);
    // The side of the line p0-p1 on which p2 lies sets the direction: left turns
    // counter-clockwise, right clockwise. In the example the cross product is 100 and the angles
    // are 270 and 0 degrees, so the sweep is 0 - 270 + 360 = 90.
    const double cross = (double(p1.X) - p0.X) * (double(p2.Y) - p0.Y) - (double(p1.Y) - p0.Y) * (double(p2.X) - p0.X);
    double w = cross > 0.0 ? double(a1) - a0 + 2 * kPiD : double(a1) - a0 - 2 * kPiD;
    if (w > 2 * kPiD) w -= 2 * kPiD;
    if (w < -2 * kPiD) w += 2 * kPiD;
    arc.StartAngle = a0;
    arc.Sweep = static_cast<float>(w);
    return arc;
}

TArcGeometry ArcThroughTwoPointsWithRadius(const TVectorRecord2D& p1, const TVectorRecord2D& p2, uint8_t kind,
                                           float radius) {
    TArcGeometry arc;
    arc.Radius = radius;
    const double mx = (double(p1.X) + p2.X) / 2, my = (double(p1.Y) + p2.Y) / 2;
    const double hx = p2.X - mx, hy = p2.Y - my;
    const double r2 = double(radius) * radius;
    double c2 = hx * hx + hy * hy;
    arc.TooFar = c2 > r2;
    // When half the chord is longer than the radius, no circle fits. Limiting c2 keeps the root
    // real and puts the reported centre on the chord's midpoint.
    if (arc.TooFar) c2 = r2;
    double d = std::sqrt(r2 - c2);
    // Kinds 1 and 3 put the centre left of the way from p1 to p2, kinds 2 and 4 right of it. For
    // (0, 0), (6, 0) and radius 5, half the chord is 3 and d is 4, so the centre is (3, 4) or (3,
    // -4).
    if (kind == 2 || kind == 4) d = -d;
    const double len = std::hypot(hx, hy);
    // Coinciding points have no direction; a zero normal then leaves the centre on the point
    // itself instead of dividing by zero.
    const double nx = len > 0.0 ? -hy / len : 0.0, ny = len > 0.0 ? hx / len : 0.0;
    arc.CentreX = static_cast<float>(mx + d * nx);
    arc.CentreY = static_cast<float>(my + d * ny);
    float a0 = 0.0f, a1 = 0.0f;
    AngleOnCircle(a0, p1.X, p1.Y, arc.CentreX, arc.CentreY, radius);
    AngleOnCircle(a1, p2.X, p2.Y, arc.CentreX, arc.CentreY, radius);
    float w = a1 - a0;
    // Kinds 1 and 2 run clockwise, 3 and 4 counter-clockwise. In the example kind 3 sweeps 73.74
    // degrees and kind 1 goes the long way, -286.26; kinds 2 and 4 mirror them with -73.74 and
    // 286.26.
    if ((kind == 1 || kind == 2) && w > 0.0f) w -= 2.0f * kPi;
    if ((kind == 3 || kind == 4) && w < 0.0f) w += 2.0f * kPi;
    arc.StartAngle = a0;
    arc.Sweep = w;
    return arc;
}

bool ArcBySegmentHeight(float radius, float height, float limit, float& sweep, float& startAngle) {
    const float h = std::fabs(height);
    // The height must stay below the radius by more than limit, so the arc is always less than a
    // half circle. A zero or negative radius fails here too, before it could reach the division.
    if (h + limit >= radius) return false;
    // f is half the chord and alpha half the sweep. Radius 5 and height 2 give f = 4 and alpha =
    // 53.13 degrees, so the arc starts at 216.87, sweeps 106.26 and ends 8 to the right at the
    // same y.
    const double f = std::sqrt(double(radius) * radius - (double(radius) - h) * (double(radius) - h));
    const double alpha = std::asin(f / radius);
    if (height >= 0.0f) {
        sweep = static_cast<float>(2 * alpha);
        startAngle = static_cast<float>(3 * kPiD / 2 - alpha);
    } else {
        // A negative height puts the bulge on the side of greater y: the arc starts left of the
        // top and runs clockwise, again ending to the right of its start.
        sweep = static_cast<float>(-2 * alpha);
        startAngle = static_cast<float>(kPiD / 2 + alpha);
    }
    return true;
}

// ---- The family -----------------------------------------------------------------------------------

void RunArcConstruction(uint16_t code) {
    if (code == 98) DrawArcThroughThreePoints(TCurveVariant::Points);
    if (code == 219) DrawArcThroughThreePoints(TCurveVariant::Record);
    if (code == 99) DrawTangentArc(TCurveVariant::Points);
    if (code == 220) DrawTangentArc(TCurveVariant::Record);
    // Each block of six codes maps to kinds 1 to 6, so 127 and 223 are both kind 3, the first
    // written as points and the second as a record.
    if (code >= 125 && code <= 130) DrawArcByValues(static_cast<uint8_t>(code - 124), TCurveVariant::Points);
    if (code >= 221 && code <= 226) DrawArcByValues(static_cast<uint8_t>(code - 220), TCurveVariant::Record);
    if (code == 133) RunArcMenu();
    if (code == 134) RunTwoPointArcCommand();
}

}  // namespace zevo

#include "drawing/PointInput.h"

#include <vector>

#include "core/Colours.h"
#include "core/CurvePoints.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

constexpr int16_t kEntryColumn = 1;
constexpr int16_t kEntryRow = 2;
constexpr int16_t kEntryWidth = 40;
constexpr uint8_t kExitFunctionKey1 = 8;
constexpr uint8_t kFreeText = 0;
constexpr int16_t kControlMarker = 2;
constexpr uint16_t kControlPolygonPattern = 0x3333;
// The start of an accepted segment carries op 16; the segment's other records op 10.
constexpr uint8_t kSegmentStartOp = 16;

// While point snapping is off the cursor of the wait loops lands on the guide lines.
void SnapCursorToGuideLinesWhenFree() {
    if (SnapRadiusPixels != 0) return;
    TVectorRecord2D p{CursorWorldPos.Op, CursorWorldPos.X, CursorWorldPos.Y};
    SnapPointToGuideLines(p);
    CursorWorldPos.X = p.X;
    CursorWorldPos.Y = p.Y;
}

// One round of the wait loops: a status-line step and the guide-line snap.
void InputStep(std::string& typed) {
    EditStatusLineText(typed);
    SnapCursorToGuideLinesWhenFree();
}

// Exactly two typed numbers: true and the point's x and y := them.
bool TakeTypedPoint(const std::string& typed, TVectorRecord& point) {
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(typed, numbers, MouseButtons == kMouseLeft ? 2 : 0, count);
    if (count != 2) return false;
    point.X = numbers[0].X;
    point.Y = numbers[0].Y;
    return true;
}

// Where an input ends: the typed point (op 10) when exactly two numbers were typed, else
// the cursor snapped with SnapMode (op 10 when it snapped onto something, else 0). Only
// op, x and y are set.
void TakeSnappedCursor(TVectorRecord& point) {
    TVectorRecord2D p{};
    SnapCursorPoint(p);
    point.Op = p.Op;
    point.X = p.X;
    point.Y = p.Y;
}

void TakeTypedOrSnappedPoint(const std::string& typed, TVectorRecord& point) {
    if (TakeTypedPoint(typed, point))
        point.Op = op::Point;
    else
        TakeSnappedCursor(point);
}

void XorLine(const TVectorRecord& a, const TVectorRecord& b) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, XorColour);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
}

void XorMarker(const TVectorRecord& p) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, XorColour);
    DrawMarker(kControlMarker, p.X, p.Y);
}

// The segment being shaped: its four records and which of its drawings are on the screen.
// Everything is drawn in XOR, so drawing a piece again takes it off.
struct TSegmentPick {
    TVectorRecord& S;
    TVectorRecord& B2;
    TVectorRecord& B3;
    TVectorRecord& E;
    bool marked2 = false;
    bool marked3 = false;
    std::vector<TVectorRecord> curve;

    TSegmentPick(TVectorRecord& s, TVectorRecord& b2, TVectorRecord& b3, TVectorRecord& e)
        : S(s), B2(b2), B3(b3), E(e) {}

    // The curve as a polyline from S, and the dotted control polygon S - B2 - B3 - E.
    void DrawPreview() {
        if (curve.empty()) curve.resize(kCurvePointCapacity);
        int16_t count = 0;
        CubicBezierPoints(S, B2, B3, E, CurveResolution, curve.data(), count);
        HideSoftwareCursor();
        SetDrawMode(platform::R2_XORPEN, XorColour);
        MoveToWorld(S.X, S.Y);
        for (int16_t i = 0; i < count; ++i) LineToWorld(curve[static_cast<size_t>(i)].X, curve[static_cast<size_t>(i)].Y);
        SetLineStyle(4, kControlPolygonPattern, 1);
        MoveToWorld(S.X, S.Y);
        LineToWorld(B2.X, B2.Y);
        LineToWorld(B3.X, B3.Y);
        LineToWorld(E.X, E.Y);
        SetLineStyle(0, 0, 1);
    }
    void ToggleMarker(TVectorRecord& p) {
        XorMarker(p);
        bool& shown = &p == &B2 ? marked2 : marked3;
        shown = !shown;
    }
    void EraseMarkers() {
        if (marked2) ToggleMarker(B2);
        if (marked3) ToggleMarker(B3);
    }
};

// Drags one control point with the live preview; false when the right button cancelled
// the whole segment. The point stays where it is until the pointer moves (the pointer
// still rests where the end was clicked); from then on it follows the cursor. The marker
// follows the point, also onto a typed or snapped end.
bool DragControlPoint(TSegmentPick& pick, TVectorRecord& p) {
    std::string typed;
    const TVectorRecord grabbed = CursorWorldPos;
    bool moved = false;
    pick.DrawPreview();
    do {
        InputStep(typed);
        moved = moved || !SamePoint2D(CursorWorldPos, grabbed);
        if (moved && !SamePoint2D(CursorWorldPos, p)) {
            pick.ToggleMarker(p);
            pick.DrawPreview();
            p.X = CursorWorldPos.X;
            p.Y = CursorWorldPos.Y;
            pick.DrawPreview();
            pick.ToggleMarker(p);
        }
    } while (MouseButtons == 0);
    p.Op = op::Point;
    pick.DrawPreview();
    pick.ToggleMarker(p);
    if (MouseButtons == kMouseRight) {
        pick.S.Op = op::Empty;
        return false;
    }
    if (!TakeTypedPoint(typed, p) && moved) TakeSnappedCursor(p);
    p.Op = op::Point;
    pick.ToggleMarker(p);
    WaitMouseButtonsUp();
    return true;
}

// The end of the segment with a rubber line from the start; false on the right button.
bool TakeSegmentEnd(TVectorRecord& s, TVectorRecord& e) {
    WaitMouseButtonsUp();
    ShowStatusText(GetMessageText(kMsgCurveEnd, -39));
    e = s;
    std::string typed;
    XorLine(s, e);
    do {
        InputStep(typed);
        if (CursorWorldPos.X != e.X || CursorWorldPos.Y != e.Y) {
            XorLine(s, e);
            e.X = CursorWorldPos.X;
            e.Y = CursorWorldPos.Y;
            XorLine(s, e);
        }
    } while (MouseButtons == 0);
    e.Op = op::Point;
    XorLine(s, e);
    if (MouseButtons == kMouseRight) return false;
    TakeTypedOrSnappedPoint(typed, e);
    e.Op = op::Point;
    return true;
}

// out's x and y := the point at the fraction of the way from a to b.
void PartOfTheWay(const TVectorRecord& a, const TVectorRecord& b, float fraction, TVectorRecord& out) {
    out.X = a.X + (b.X - a.X) * fraction;
    out.Y = a.Y + (b.Y - a.Y) * fraction;
}

}  // namespace

bool EditPointXYZ(TVectorRecord& point) {
    ShowStatusText(GetMessageText(kMsgEditPointXYZ, -39));
    std::string text = FormatNumber(0, 3, point.X) + " " + FormatNumber(0, 3, point.Y) + " " +
                       FormatNumber(0, 3, point.Z);
    uint8_t exitCode = 0;
    do {
        EditFieldAt(kEntryColumn, kEntryRow, kEntryWidth, kFreeText, text, kColourWhite, kColourBlack, exitCode);
    } while (exitCode != kExitAccept && exitCode != kExitCancel && exitCode != kExitFunctionKey1);
    if (exitCode == kExitCancel) return false;
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(text, numbers, 0, count);
    if (count == 2 || count == 3) {
        point.Op = op::Point3D;
        point.X = numbers[0].X;
        point.Y = numbers[0].Y;
        point.Z = count == 3 ? numbers[1].X : 0.0f;
    }
    return true;
}

void InputSnappedPoint(const std::string& prompt, TVectorRecord& point) {
    ShowStatusText(prompt);
    std::string typed;
    do {
        InputStep(typed);
    } while (MouseButtons == 0);
    TakeTypedOrSnappedPoint(typed, point);
    HideSoftwareCursor();
}

void PickThreePointArc(TVectorRecord& start, TVectorRecord& control1, TVectorRecord& control2, TVectorRecord& end) {
    InputSnappedPoint(GetMessageText(kMsgCurveStart, -39), start);
    if (MouseButtons == kMouseRight) {
        start.Op = op::Empty;
        ClearStatusLine();
        return;
    }
    start.Op = op::ContourStart;
    if (!TakeSegmentEnd(start, end)) {
        start.Op = op::Empty;
        ClearStatusLine();
        return;
    }

    WaitMouseButtonsUp();
    control1 = start;
    PartOfTheWay(start, end, 1.0f / 3.0f, control1);
    control2 = end;
    PartOfTheWay(start, end, 2.0f / 3.0f, control2);
    TSegmentPick pick(start, control1, control2, end);
    pick.ToggleMarker(control1);
    pick.ToggleMarker(control2);

    ShowStatusText("Position b2");
    bool accepted = DragControlPoint(pick, control1);
    if (accepted) {
        ShowStatusText("Position b3");
        accepted = DragControlPoint(pick, control2);
    }
    if (accepted) start.Op = kSegmentStartOp;
    pick.EraseMarkers();
    ClearStatusLine();
}

}  // namespace zevo

/*
 * Runs the interactive measuring commands: points are picked or the cursor is followed, the
 * differences are formatted as text, and the text is written beside the drawing. Pick boxes, cross
 * lines, the rubber band and the reference marker are drawn with the XOR pen, so each needs a
 * second, identical call with unchanged coordinates to come off again. DrawDimensions runs one
 * measurement and waits for an acknowledgement, while MeasureDistance loops until the right button
 * and keeps its reference point in the general settings between calls. Both distance paths share
 * FormatDistanceReadout.
 */
#include "drawing/Measuring.h"

#include <cmath>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "ui/ContourPick.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

constexpr uint16_t kMarkColour = 12;
constexpr uint16_t kReadoutText = 274;
constexpr uint16_t kReadoutBackground = 261;
constexpr int16_t kMsgNoData = 42;
constexpr uint16_t kMsgFirstPoint = 11;
constexpr uint16_t kMsgSecondPoint = 12;
constexpr uint16_t kMsgPlatePoint = 32;
constexpr int16_t kMsgLeftEdge = 2873;  // then bottom, right, top

std::string Number(float value) { return FormatNumber(0, 4, value); }

void WriteReadout(int16_t row, const std::string& text) {
    WriteTextAt(1, row, text, kReadoutBackground, kReadoutText, false);
}

// A point picked with the prompt and moved onto the nearest point of the visible layers
// (it stays where it was clicked when there is none), marked with a box in XOR. False
// when the input was cancelled.
bool PickMeasuringPoint(const std::string& prompt, TVectorRecord& point) {
    TVectorRecord2D picked{};
    InputPoint(prompt, picked);
    if (picked.Op == 0) return false;
    point = TVectorRecord{picked.Op, picked.X, picked.Y, 0.0f};
    TVectorRecord nearest = point;
    MarkNearestInLayers(nearest, kNearestVisibleLayers);
    // Searching on a copy is what keeps the clicked position when the result has Op 0. Taking the
    // whole record also takes its Z, which the plate readout prints; an unsnapped click keeps the
    // 0 set above.
    if (nearest.Op != 0) point = nearest;
    SetDrawMode(platform::R2_XORPEN, kMarkColour);
    DrawBoxMarker(2, point.X, point.Y);
    return true;
}

// Must repeat the size, colour and coordinates used in PickMeasuringPoint, or a second box appears
// instead of the first one vanishing.
void EraseBox(const TVectorRecord& point) {
    SetDrawMode(platform::R2_XORPEN, kMarkColour);
    DrawBoxMarker(2, point.X, point.Y);
}

TVectorRecord2D Flat(const TVectorRecord& r) { return TVectorRecord2D{r.Op, r.X, r.Y}; }

// The buttons must be up first, otherwise the click that picked the last point could count as the
// acknowledgement and the readout would vanish at once.
void WaitForAcknowledge() {
    WaitMouseButtonsUp();
    WaitForKeyOrClick();
}

void MeasureTwoPoints() {
    TVectorRecord first{}, second{};
    if (!PickMeasuringPoint(ReadMessageRaw(kMsgFirstPoint), first)) return;
    WaitMouseButtonsUp();
    if (!PickMeasuringPoint(ReadMessageRaw(kMsgSecondPoint), second)) {
        // Only the first box is on the screen here, because a cancelled pick returns before it
        // draws its own.
        EraseBox(first);
        return;
    }
    WriteReadout(2, FormatDistanceReadout(Flat(first), Flat(second)));
    WaitForAcknowledge();
    EraseBox(first);
    EraseBox(second);
}

// Toggles a horizontal and a vertical line through p, each spanning the plate; the second call
// with the same p removes them.
void CrossLines(const TVectorRecord& p) {
    SetDrawMode(platform::R2_XORPEN, kMarkColour);
    MoveToWorld(PlateRect.X1, p.Y);
    LineToWorldMarked(PlateRect.X2, p.Y);
    MoveToWorld(p.X, PlateRect.Y1);
    LineToWorldMarked(p.X, PlateRect.Y2);
}

void MeasurePlatePosition() {
    SetDrawMode(platform::R2_COPYPEN, kMarkColour);
    DrawWorldRect(PlateRect);
    TVectorRecord p{};
    if (!PickMeasuringPoint(ReadMessageRaw(kMsgPlatePoint), p)) return;
    CrossLines(p);
    std::string line1, line2;
    FormatPlatePosition(p, PlateRect, line1, line2);
    // Only line2, with its four distances, is measured, but both lines change together to the
    // sized lettering when it does not fit.
    if (GetLabelTextWidth(line2) < StatusLineEnd - 2) {
        WriteReadout(1, line1);
        WriteReadout(2, line2);
    } else {
        SetDrawMode(platform::R2_COPYPEN, kReadoutText);
        DrawLabelTextSized(4, 24, line1, 6, 12);
        DrawLabelTextSized(4, 40, line2, 6, 12);
    }
    WaitForAcknowledge();
    CrossLines(p);
    EraseBox(p);
}

// The band from the reference to the cursor point, in XOR: drawing it twice takes it off.
void DrawBand(const TVectorRecord2D& from, const TVectorRecord2D& to) {
    SetDrawMode(platform::R2_XORPEN, kMarkColour);
    MoveToWorld(from.X, from.Y);
    LineToWorld(to.X, to.Y);
}

void DrawReference(const TVectorRecord2D& r) {
    SetDrawMode(platform::R2_XORPEN, kMarkColour);
    DrawMarker(2, r.X, r.Y);
}

// The readout at column 1, row 2, padded with blanks to the length of the one before so
// that no characters of a longer readout stay on the screen.
void RewriteReadout(const TVectorRecord2D& from, const TVectorRecord2D& to, size_t& shownLength) {
    std::string text = FormatDistanceReadout(from, to);
    // The length is taken before padding. After 30 characters, a text of 26 gets 4 blanks and 26
    // is remembered; remembering the padded length would keep the readout at its widest for good.
    const size_t length = text.size();
    if (length < shownLength) text.append(shownLength - length, ' ');
    WriteReadout(2, text);
    shownLength = length;
}

}  // namespace

// The arctangent alone covers only the right half plane, so 180 is added for negative dx: dx=-1,
// dy=-1 gives 45 + 180 = 225, while dx=1, dy=-1 stays at -45.
std::string FormatDistanceReadout(const TVectorRecord2D& from, const TVectorRecord2D& to) {
    const double dx = static_cast<double>(to.X) - from.X;
    const double dy = static_cast<double>(to.Y) - from.Y;
    const double r = std::sqrt(dx * dx + dy * dy);
    double angle = 0.0;
    if (dx != 0.0) {
        angle = std::atan(dy / dx) * 180.0 / M_PI;
        if (dx < 0.0) angle += 180.0;
    } else {
        // Handled apart because dy / dx would divide by zero; two identical points also come here
        // and read 90.
        angle = dy >= 0.0 ? 90.0 : -90.0;
    }
    return "dx=" + Number(static_cast<float>(dx)) + " dy=" + Number(static_cast<float>(dy)) +
           " R=" + Number(static_cast<float>(r)) + " Wi=" + Number(static_cast<float>(angle));
}

void FormatPlatePosition(const TVectorRecord& p, const TWorldRect& plate, std::string& line1,
                         std::string& line2) {
    line1 = "X =" + Number(p.X) + "  Y =" + Number(p.Y) + "  Z =" + Number(p.Z);
    // The order must match the four consecutive messages from kMsgLeftEdge. For a plate (0,
    // 0)-(100, 50) and p at (30, 20) the distances are 30, 20, 70 and 30.
    const float distances[4] = {p.X - plate.X1, p.Y - plate.Y1, plate.X2 - p.X, plate.Y2 - p.Y};
    line2.clear();
    for (int16_t edge = 0; edge < 4; ++edge) {
        if (edge > 0) line2 += ' ';
        line2 += TrimLeading(GetMessageText(static_cast<int16_t>(kMsgLeftEdge + edge), 3)) + "=" +
                 Number(distances[edge]);
    }
}

void DrawDimensions(uint8_t mode) {
    // Done before the data test and the search, so that objects taken out of the layer count in
    // both.
    PutActiveObjectsBack();
    if (!AnyLayerHasData(0)) {
        ShowErrorMessage(kMsgNoData);
        return;
    }
    if ((mode & kDimensionsShowLayers) != 0) {
        for (int n = 0; n <= MaxLayer; ++n)
            if (IsLayerVisible(n)) DrawFileDirections(LayerFileName(n), false);
    }
    // The low two bits choose the measurement: 12 & 3 is 0 for two points, 13 & 3 is 1 for the
    // plate position, and 2 or 3 would measure nothing.
    if ((mode & 3) == kDimensionsPlatePosition)
        MeasurePlatePosition();
    else if ((mode & 3) == 0)
        MeasureTwoPoints();
    ClearStatusLine();
}

void MeasureDistance() {
    TGeneralSettings settings{};
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    TVectorRecord2D reference{0, settings.MeasureRefX, settings.MeasureRefY};
    DrawReference(reference);
    TVectorRecord2D cursor{0, CursorWorldPos.X, CursorWorldPos.Y};
    DrawBand(reference, cursor);
    ClearStatusLine();
    size_t shownLength = 0;
    RewriteReadout(reference, cursor, shownLength);
    for (;;) {
        TrackCursorWithReadoutOrWait();
        // Tested before the left button, so pressing both ends the command without taking a new
        // reference.
        if ((MouseButtons & kMouseRight) != 0) break;
        if (CursorWorldPos.X != cursor.X || CursorWorldPos.Y != cursor.Y) {
            // The old band has to come off while cursor still holds the point it was drawn to.
            DrawBand(reference, cursor);
            cursor = TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y};
            DrawBand(reference, cursor);
            RewriteReadout(reference, cursor, shownLength);
        }
        if ((MouseButtons & kMouseLeft) != 0) {
            // The band is removed before the search below can change cursor, and goes back only
            // once the new reference is set.
            DrawBand(reference, cursor);
            if (!IsShiftUp()) {
                int32_t index = 0;
                FindNearestInFile(CurrentLayerFileName(), cursor, index, 0);
            }
            // Erased at the old position before reference is overwritten, then drawn at the new
            // one. The band then starts and ends at the same point, so the readout shows zero
            // distances until the cursor moves.
            DrawReference(reference);
            reference = TVectorRecord2D{0, cursor.X, cursor.Y};
            DrawReference(reference);
            DrawBand(reference, cursor);
            RewriteReadout(reference, cursor, shownLength);
            // Without this wait a held button would set the reference again on each round.
            WaitMouseButtonsUp();
        }
    }
    WaitMouseButtonsUp();
    DrawBand(reference, cursor);
    DrawReference(reference);
    // The whole section is written back, so it is read afresh and only the two reference fields
    // are replaced; the copy from the start could undo settings stored during the loop.
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    settings.MeasureRefX = reference.X;
    settings.MeasureRefY = reference.Y;
    WriteParamSection(kGeneralSection, &settings, sizeof settings);
    RestoreStatusLine();
}

}  // namespace zevo

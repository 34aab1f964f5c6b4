/*
 * Draws the path of a job against the machine's travel range. The path's extents are shifted by
 * the offset of the current zero point, the view is set to hold both boxes, and the boxes are
 * filled before the path is read from its file and drawn over them. Legend, markers and labels
 * come last. The same offset is applied to the box, the path and the labels, so all of them are in
 * machine coordinates.
 */
#include "machine/TravelLimitCheck.h"

#include <algorithm>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "ui/Markers.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kTravelColour = 10;
constexpr uint16_t kOutsideColour = 12;
constexpr uint16_t kPathColour = 274;
constexpr uint16_t kLegendText = 274;
constexpr int16_t kCornerMarker = 2;
constexpr uint16_t kBlock = 5000;
constexpr uint8_t kReadRecords = 1;
constexpr uint8_t kReadOnly = 0;

// The world box filled with horizontal lines of the colour, where it lies in the view.
void FillWorldBox(float x1, float y1, float x2, float y2, uint16_t colour) {
    // A box wholly outside the view is skipped before its corners are converted to screen
    // coordinates.
    if (x2 < ViewMinX || x1 > ViewMaxX || y2 < ViewMinY || y1 > ViewMaxY) return;
    int16_t sx1, sy1, sx2, sy2;
    WorldToScreen(x1, y1, sx1, sy1);
    WorldToScreen(x2, y2, sx2, sy2);
    SetCopyMode();
    SetDrawColour(colour);
    // The smaller screen row is looked up because the screen's Y may run against the world's.
    for (int y = std::min(sy1, sy2); y <= std::max(sy1, sy2); ++y) DrawLine(sx1, y, sx2 + 1, y);
}

std::string ThreeDecimals(float v) { return TrimLeading(FormatNumber(12, 3, v)); }

std::string Corner(float x, float y) { return ThreeDecimals(x) + " / " + ThreeDecimals(y); }

void DrawPath(const std::string& pathFile, float dx, float dy) {
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(pathFile, kReadRecords, channel, kReadOnly);
    if (channel == 0 || CalcErrorCode > 0) return;
    SetDrawColour(kPathColour);
    uint16_t read = 0;
    do {
        ReadChannel(channel, kBlock, read);
        for (uint16_t i = 0; i < read; ++i) {
            const TVectorRecord& r = RecordBuffer[i];
            // Code 11 moves without drawing, 10 and 12 draw a line; records with other codes are
            // passed over.
            if (r.Op == 11)
                MoveToWorld(r.X + dx, r.Y + dy);
            else if (r.Op == 10 || r.Op == 12)
                LineToWorld(r.X + dx, r.Y + dy);
        }
    } while (read == kBlock);
    CloseChannel(channel);
}

}  // namespace

void TravelOffset(const TMachineRecord& machine, const TExtentsPair& extents, float& dx, float& dy) {
    const int index = machine.CurrentZeroPoint >= 1 && machine.CurrentZeroPoint <= kZeroPointCount
                          ? machine.CurrentZeroPoint - 1
                          : 0;
    const TZeroPoint& zero = machine.ZeroPoints[index];
    // With centring on, a zero point at 100 and a path from 20 to 60 give 100 - 40 = 60, so the
    // path lies from 80 to 120, centred on 100.
    dx = zero.CentreX == 'J' ? zero.X - (extents.Min.X + extents.Max.X) / 2 : zero.X;
    dy = zero.CentreY == 'J' ? zero.Y - (extents.Min.Y + extents.Max.Y) / 2 : zero.Y;
}

void DrawTravelLimitCheck(const TExtentsPair& extents, const std::string& pathFile, const TMachineRecord& machine) {
    float dx = 0, dy = 0;
    TravelOffset(machine, extents, dx, dy);
    const float minX = extents.Min.X + dx, minY = extents.Min.Y + dy;
    const float maxX = extents.Max.X + dx, maxY = extents.Max.Y + dy;
    const float travelX = machine.TravelX, travelY = machine.TravelY;  // unaligned in the record

    TWorldRect window;
    window.Op1 = 1;
    // The origin is included, so a path that starts at -15 widens the window to the left, while
    // one that starts at 30 leaves it at 0.
    window.X1 = std::min(0.0f, minX);
    window.Y1 = std::min(0.0f, minY);
    window.Op2 = 5;
    window.X2 = std::max(travelX, maxX);
    window.Y2 = std::max(travelY, maxY);
    // Must come before the fills, which compare with the view limits and convert through the view.
    SetViewWindow(window);

    FillWorldBox(minX, minY, maxX, maxY, kOutsideColour);
    FillWorldBox(0, 0, travelX, travelY, kTravelColour);
    DrawPath(pathFile, dx, dy);

    ClearStatusLine();
    WriteTextAt(1, 2, "   OK   ", kTravelColour, kLegendText, false);
    WriteTextAt(10, 2, " Error! ", kOutsideColour, kLegendText, false);

    DrawMarker(kCornerMarker, minX, minY);
    DrawPointLabel(Corner(minX, minY), kPathColour, minX, minY);
    DrawMarker(kCornerMarker, maxX, maxY);
    DrawPointLabel(Corner(maxX, maxY), kPathColour, maxX, maxY);
}

}  // namespace zevo

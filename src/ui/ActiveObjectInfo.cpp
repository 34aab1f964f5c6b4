/*
 * Measures a vector file in one pass and shows the result as a panel of text lines.
 * GetVectorFileStats opens the file on a channel, feeds the records block by block to a TStatsPass
 * and lets its Finish count the last contour and turn the bounds into size and centre.
 * ComposeActiveObjectInfoLines makes label and value pairs from these numbers without drawing.
 * ShowActiveObjectInfo runs both for the active objects before it opens the panel.
 */
#include "ui/ActiveObjectInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kCaptionMessage = 2731;
constexpr int16_t kClosedMessage = 2732;
constexpr int16_t kOpenMessage = 2733;
constexpr int16_t kShortLabel = 20;  // messages 2727 ... 2738
constexpr int16_t kLongLabel = 29;   // messages 1461, 1462, 3315

// The running state of the pass over the file.
struct TStatsPass {
    TActiveObjectStats stats;
    TVectorRecord start{};
    TVectorRecord last{};
    bool contourOpen = false;  // an op-11 record started a contour not yet counted
    bool haveLast = false;     // some point record has been seen
    // The bounds start inverted, so the first point sets all four; minX still above maxX in Finish
    // tells that none came.
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = -std::numeric_limits<float>::max();
    float maxY = -std::numeric_limits<float>::max();

    // Compares start with last as they stand, so it must run before a new contour overwrites them.
    // A contour start with no points after it has start equal to last and counts as closed; points
    // before the first op-11 record belong to no contour.
    void CountContour() {
        if (!contourOpen) return;
        if (SamePoint2D(start, last))
            ++stats.ClosedContours;
        else
            ++stats.OpenContours;
    }

    void Take(const TVectorRecord& r) {
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) return;
        const float x = r.X, y = r.Y;  // packed fields: no references to them
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        if (r.Op == op::ContourStart) {
            CountContour();
            start = r;
            last = r;
            haveLast = true;
            contourOpen = true;
            // Op 0 matches no point op, so the next op-10 or op-12 record becomes the kind record
            // of this contour.
            stats.KindRecord = TVectorRecord{};
            return;
        }
        // The jump to a new contour adds no length, as that branch has returned above; the stretch
        // from the start record to the first point does. A start at (0, 0) with points (3, 4) and
        // (3, 10) gives 5 + 6 = 11.
        if (haveLast) stats.Length += PointDistance2D(last, r);
        last = r;
        haveLast = true;
        if (stats.KindRecord.Op != r.Op) stats.KindRecord = r;
        if (r.Op == op::Point3D) stats.Has3D = true;
    }

    void Finish() {
        CountContour();
        // Any point counted is measured: a vertical line has no width but a height and a
        // length.
        if (minX <= maxX) {
            stats.Width = maxX - minX;
            stats.Height = maxY - minY;
            stats.CentreX = (minX + maxX) / 2.0f;
            stats.CentreY = (minY + maxY) / 2.0f;
            stats.MinX = minX;
            stats.MinY = minY;
        } else {
            // No point record: the panel shows zeros throughout.
            stats.Records = 0;
            stats.Length = 0;
        }
    }
};

std::string Label(int16_t number, int16_t length) { return GetMessageText(number, static_cast<int16_t>(-length)); }

std::string Count(int32_t value) { return FormatInteger(value, 0); }

// A field of 8 is the least width: larger values keep all their digits.
std::string Measure(float value) { return FixedPointText(value, 8, 3); }

// The second modulo keeps the rest in 0 ... 7 for a negative value too: 1118 has rest 6 and gives
// 1112, -3 has rest 5 and gives -8.
int16_t LeftOnMultipleOf8(int value) {
    const int rest = ((value % 8) + 8) % 8;
    return static_cast<int16_t>(value - rest);
}

}  // namespace

TActiveObjectStats GetVectorFileStats(const std::string& name) {
    TStatsPass pass;
    AllocChannelBuffer(1, true);
    uint8_t channel = 0;
    OpenChannel(name, 1, channel, 0);
    if (channel == 0) {
        AllocChannelBuffer(1, false);
        return TActiveObjectStats{};
    }
    uint16_t got = 0;
    do {
        // A full block may have more behind it, so a file of exactly 5000 records takes a second
        // read, which gets 0 and ends the loop.
        ReadChannel(channel, kBlockRecords, got);
        pass.stats.Records += got;
        for (uint16_t i = 0; i < got; ++i) pass.Take(RecordBuffer[i]);
    } while (got == kBlockRecords);
    CloseChannel(channel);
    AllocChannelBuffer(1, false);
    pass.Finish();
    return pass.stats;
}

int16_t ContourTitleMessage(const TActiveObjectStats& stats) {
    // Compared as a float: a damaged z (huge or not a number) gives no title.
    const float z = std::nearbyint(stats.KindRecord.Z);
    if (z == 0.0f) return 2727;
    if (z == -906.0f || z == -905.0f) return stats.ClosedContours > 0 ? 2728 : 2729;
    if (z >= -917.0f && z <= -915.0f) return 2730;
    if (z == -908.0f || z == -907.0f) return 1279;
    if (z == -904.0f || z == -903.0f) return 1305;
    if (z == -902.0f || z == -901.0f) return 1278;
    return 0;
}

std::vector<TInfoLine> ComposeActiveObjectInfoLines(const TActiveObjectStats& stats) {
    std::vector<TInfoLine> lines;
    // A file without contours takes the other branch and shows two zero counts. A title without
    // text still takes its line, so there are nine lines for one contour and ten otherwise.
    if (stats.ClosedContours + stats.OpenContours == 1) {
        const int16_t title = ContourTitleMessage(stats);
        lines.push_back({title != 0 ? Label(title, kShortLabel) : std::string(), std::string()});
    } else {
        const std::string suffix = stats.Has3D ? " 3D" : " 2D";
        lines.push_back({Label(kClosedMessage, kShortLabel) + suffix, Count(stats.ClosedContours)});
        lines.push_back({Label(kOpenMessage, kShortLabel) + suffix, Count(stats.OpenContours)});
    }
    lines.push_back({Label(2734, kShortLabel), Count(stats.Records)});
    lines.push_back({Label(2735, kShortLabel), Measure(stats.Width)});
    lines.push_back({Label(2736, kShortLabel), Measure(stats.Height)});
    lines.push_back({Label(2737, kShortLabel), Measure(stats.CentreX)});
    lines.push_back({Label(2738, kShortLabel), Measure(stats.CentreY)});
    lines.push_back({Label(1461, kLongLabel), Measure(stats.MinX)});
    lines.push_back({Label(1462, kLongLabel), Measure(stats.MinY)});
    lines.push_back({Label(3315, kLongLabel), Measure(stats.Length)});
    return lines;
}

void ShowActiveObjectInfo() {
    const TActiveObjectStats stats = GetVectorFileStats(WorkFilePath(kActiveObjectsFile));
    const std::vector<TInfoLine> lines = ComposeActiveObjectInfoLines(stats);

    // A button still held from the call could otherwise end the panel's own wait at once.
    WaitMouseButtonsUp();
    HideSoftwareCursor();
    TPopupPanel panel;
    panel.X1 = LeftOnMultipleOf8(ScreenWidth - 248);
    panel.X2 = static_cast<int16_t>(ScreenWidth - 1);
    panel.Y1 = static_cast<int16_t>(HeaderHeight + 16);
    // Room for ten lines: the last is placed at Y1 + 32 + 16 * 9 = Y1 + 176, 15 pixels above this
    // edge (Y1 + 191).
    panel.Y2 = static_cast<int16_t>(HeaderHeight + 207);
    panel.Rows = 12;
    OpenPanel(panel);
    DrawPanelFrame(panel, Label(kCaptionMessage, kShortLabel));

    SetDrawColour(kColourBlack);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int y = panel.Y1 + 32 + 16 * static_cast<int>(i);
        DrawLabelText(panel.X1 + 8, y, lines[i].Label);
        if (lines[i].Value.empty()) continue;
        // Set for the value alone: the next label is placed by its left end again.
        SetTextAlignment(2, 2);
        DrawLabelText(panel.X2 - 8, y, lines[i].Value);
        SetTextAlignment(0, 2);
    }

    WaitForKeyOrClick();
    ClosePanel(panel);
    WaitMouseButtonsUp();
}

}  // namespace zevo

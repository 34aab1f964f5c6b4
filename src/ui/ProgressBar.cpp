#include "ui/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "platform/Dc.h"
#include "ui/ViewTransform.h"

namespace zevo {

uint8_t ProgressEnabled = 0;
uint8_t ProgressStripCovered = 0;
int32_t ProgressTotal = 0;
int16_t ProgressBarLeft = 0;
int16_t ProgressBarBottom = 0;
int16_t ProgressBarRight = 0;
int16_t ProgressTickCount = 0;
uint8_t ProgressRangeActive = 0;
int32_t ProgressRangeBase = 0;
int32_t ProgressPhaseEnd = 0;
int32_t ProgressRangeTotal = 0;
int32_t ProgressMarkTotal = 0;
uint32_t ProgressLastTick = 0;

namespace {

constexpr int kBarWidth = 175;
constexpr int kFillHeight = 14;  // the filled part: ProgressBarBottom - 14 ... ProgressBarBottom
constexpr uint32_t kRangeInterval = 500;
constexpr uint16_t kFilledColour = 12;
constexpr uint16_t kPhaseColour = 10;
constexpr int kTextOffsetX = 87;
constexpr int kTextOffsetY = 11;

int BarTop() { return MenuPanelRect.Y1; }

// Round (position / total x scale) as a 64-bit number. A total of 0 gives the IEEE
// quotient (a positive position over 0 lies far right, 0 over 0 at 0); the result is
// bounded so that it always fits, whatever the position.
int64_t ScaledRound(int64_t position, int64_t total, double scale) {
    constexpr double kLimit = 1.0e12;
    double v = static_cast<double>(position) / static_cast<double>(total) * scale;
    if (std::isnan(v)) v = 0.0;
    v = std::clamp(v, -kLimit, kLimit);
    return static_cast<int64_t>(std::nearbyint(v));
}

// The right end for a position before the limit to ScreenWidth.
int64_t RightEnd(int64_t position, int64_t total) { return ScaledRound(position, total, kBarWidth) + ProgressBarLeft; }

// A right end as the bar's cell keeps it (a 16-bit pixel).
int16_t KeptEnd(int64_t r) {
    return static_cast<int16_t>(
        std::clamp<int64_t>(r, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// A column inside the bar: ProgressBarLeft ... ScreenWidth.
int BarColumn(int64_t x) {
    return static_cast<int>(std::clamp<int64_t>(x, ProgressBarLeft, std::max<int>(ProgressBarLeft, ScreenWidth)));
}

// A solid rectangle in the colour over the columns x1 ... x2 (either order) of the
// filled part; never outside the bar's columns.
void Fill(int64_t x1, int64_t x2, uint16_t colour) {
    SetFillStyle(1, colour);
    DrawRectangle(BarColumn(std::min(x1, x2)), ProgressBarBottom - kFillHeight, BarColumn(std::max(x1, x2)),
                  ProgressBarBottom);
}

// The percentage of a position, 0 ... 100, cut to `digits` characters, with "%".
std::string PercentText(int64_t position, int64_t total, size_t digits) {
    const int64_t pct = std::clamp<int64_t>(ScaledRound(position, total, 100.0), 0, 100);
    return std::to_string(pct).substr(0, digits) + "%";
}

void DrawPercent(const std::string& text) {
    SetTextAlignment(1, 2);
    SetDrawColour(kColourBlack);
    DrawDosText(ProgressBarLeft + kTextOffsetX, ProgressBarBottom - kTextOffsetY, text);
    SetCopyMode();
    SetTextAlignment(0, 2);
}

// Lets the window show what was drawn while the work goes on.
void ShowDrawn() {
    ProgressStripCovered = 1;
    PumpMessages();
}

}  // namespace

// ---- The plain bar ------------------------------------------------------------------------

void StartProgress(int32_t total) {
    if (ProgressEnabled) InitProgressBar(total);
}

void InitProgressBar(int32_t total) {
    const int t = BarTop();
    HideSoftwareCursor();
    SetCopyMode();
    SetFillStyle(1, kColourFace);
    SetDrawColour(kFilledColour);  // the frame; the brush stays grey
    DrawRectangle(ScreenWidth - kBarWidth, t, ScreenWidth, t + 16);
    ProgressBarLeft = static_cast<int16_t>(ScreenWidth - kBarWidth);
    ProgressBarBottom = static_cast<int16_t>(t + 15);
    ProgressBarRight = ProgressBarLeft;
    ProgressTotal = total <= 0 ? 1 : total;
    ProgressMarkTotal = total;
    ProgressTickCount = 0;
    ShowDrawn();
}

void StepProgressBar(int32_t position) {
    if (!ProgressEnabled || ProgressTotal <= 0) return;
    int64_t r = RightEnd(position, ProgressTotal);
    if (r <= ProgressBarRight) return;
    r = std::min<int64_t>(r, ScreenWidth);
    Fill(ProgressBarRight, r, kFilledColour);
    ProgressBarRight = KeptEnd(r);
    ShowDrawn();
}

// The growth test uses the right end before the limit to ScreenWidth, so positions
// beyond the total still redraw (at 100%) while that end grows; the kept end saturates
// at the 16-bit limit instead of wrapping.
void DrawProgressNow(int32_t position) {
    if (!ProgressEnabled || ProgressTotal <= 0) return;
    const int64_t r = RightEnd(position, ProgressTotal);
    if (r <= ProgressBarRight) return;
    const std::string text = PercentText(position, ProgressTotal, 5);
    Fill(r, ScreenWidth, kColourFace);
    Fill(ProgressBarLeft, r, kFilledColour);
    DrawPercent(text);
    ProgressBarRight = KeptEnd(r);
    ShowDrawn();
}

void UpdateProgress(int32_t position) {
    if (!ProgressRangeActive) {
        DrawProgressNow(position);
        return;
    }
    if (ProgressTotal <= 0) return;
    const uint32_t now = GetTickCountMs();
    if (static_cast<uint32_t>(now - ProgressLastTick) < kRangeInterval) return;
    ProgressLastTick = now;
    const int64_t p = int64_t{position} + ProgressRangeBase;
    const int64_t r = RightEnd(p, ProgressTotal);
    if (r == ProgressBarRight) return;
    const std::string text = PercentText(p, ProgressTotal, 3);
    const int64_t mark = std::min<int64_t>(RightEnd(ProgressPhaseEnd, ProgressMarkTotal), ScreenWidth);
    Fill(mark, ScreenWidth, kColourFace);
    Fill(r, mark, kPhaseColour);
    Fill(ProgressBarLeft, r, kFilledColour);
    DrawPercent(text);
    ProgressBarRight = KeptEnd(r);
    ShowDrawn();
}

// ---- Range mode ---------------------------------------------------------------------------------

void StartProgressRange(int32_t position, int32_t phaseEnd, int32_t total) {
    total = std::max(total, 1);
    phaseEnd = phaseEnd < 1 ? 1 : std::min(phaseEnd, total);
    position = position < 0 ? 0 : std::min(position, phaseEnd);
    ProgressRangeBase = 0;
    ProgressPhaseEnd = phaseEnd;
    ProgressMarkTotal = phaseEnd;
    ProgressRangeTotal = total;
    InitProgressBar(total);
    ProgressRangeActive = 1;
    ProgressBarRight = 0;
    UpdateProgress(position);
    ProgressRangeBase = position;
    ProgressLastTick = 0;
}

// A phase without width (it starts where it ends) counts as one position wide, so the
// steps per position stay defined.
void SetProgressPhaseTotal(int32_t total) {
    if (!ProgressRangeActive) {
        StartProgress(total);
        return;
    }
    ProgressMarkTotal = ProgressRangeTotal;
    const int64_t width = std::max<int64_t>(int64_t{ProgressPhaseEnd} - ProgressRangeBase, 1);
    const int64_t perPosition = ScaledRound(total, width, 1.0);  // |perPosition| <= |total|: no overflow below
    const int64_t scaled = (int64_t{ProgressRangeTotal} - ProgressRangeBase) * perPosition + ProgressRangeBase;
    ProgressTotal = static_cast<int32_t>(std::clamp<int64_t>(scaled, std::numeric_limits<int32_t>::min(),
                                                             std::numeric_limits<int32_t>::max()));
}

void EndProgressRange() { ProgressRangeActive = 0; }

// ---- Tick mode and clearing -------------------------------------------------------------------

void TickProgress() {
    if (!ProgressEnabled) return;
    ProgressTickCount = static_cast<int16_t>(ProgressTickCount + 1);
    if (ProgressTotal <= 0 || ProgressTickCount % ProgressTotal != 0) return;
    ProgressTickCount = 0;
    ProgressBarRight = static_cast<int16_t>(ProgressBarRight + 1);
    if (ProgressBarRight >= ScreenWidth) ProgressBarRight = static_cast<int16_t>(ScreenWidth - (kBarWidth - 1));
    SetDrawMode(platform::R2_XORPEN, XorColour);
    DrawLine(ProgressBarRight, ProgressBarBottom, ProgressBarRight, ProgressBarBottom - kFillHeight);
    ShowDrawn();
}

void ClearProgressBar() {
    const int t = BarTop();
    SetFillStyle(1, kColourFace);
    DrawRectangle(ScreenWidth - kBarWidth, t, ScreenWidth, t + 16);
    ShowDrawn();
}

void ResetProgressBar() {
    ProgressEnabled = 0;
    ProgressStripCovered = 0;
    ProgressTotal = 0;
    ProgressBarLeft = 0;
    ProgressBarBottom = 0;
    ProgressBarRight = 0;
    ProgressTickCount = 0;
    ProgressRangeActive = 0;
    ProgressRangeBase = 0;
    ProgressPhaseEnd = 0;
    ProgressRangeTotal = 0;
    ProgressMarkTotal = 0;
    ProgressLastTick = 0;
}

}  // namespace zevo

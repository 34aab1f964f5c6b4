// The run-status panel that a machine run shows at the right edge of the screen: copy,
// plunges, progress in percent and millimetres, elapsed, remaining and total time, the
// feeds and the spindle speed. It redraws at most once per 2-second slot (unless forced)
// and only the values that changed; a left click on it or a right click anywhere asks
// message 29 into CancelAnswer.
#pragma once

#include <cstdint>

#include "ui/Panels.h"

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgRunStatusCaption = 827;
inline constexpr int16_t kMsgRunStatusCopy = 828;
inline constexpr int16_t kMsgRunStatusProgress = 829;
inline constexpr int16_t kMsgRunStatusPlunges = 830;
inline constexpr int16_t kMsgRunStatusSpindle = 834;
inline constexpr int16_t kMsgRunStatusCancelHint = 371;
inline constexpr int16_t kMsgRunStatusTimes = 2471;
inline constexpr int16_t kMsgRunStatusFeeds = 2472;

// The value rows of the panel.
enum RunStatusRow : int {
    kRowCopy, kRowPlunges, kRowPercent, kRowDone, kRowTotal, kRowElapsed, kRowRemaining, kRowNeeded,
    kRowFeedXY, kRowFeedZ, kRowSpindle, kRunStatusRows
};

// The status of a run: the run engine fills the first group, the panel the rest.
struct TRunStatus {
    int16_t CopyNumber = 0;
    int16_t CopyTotal = 0;
    float DoneLength = 0;   // mm
    float TotalLength = 0;  // mm; while 0 or less the panel is not updated
    float ToolLife = 0;     // mm; +infinity for none
    int16_t Plunges = 0;
    int16_t ToolContours = 0;
    float ToolMaxDepth = 0;
    float FeedXY = 0, FeedZ = 0;  // m/min
    int32_t SpindleRpm = 0;
    bool CancelAnswer = false;

    // The panel's own fields: the values shown last, the tool-life copy, the time slot of
    // the last redraw and the start tick, the redraw counter, the panel, the value
    // column's edges and the y of every value row.
    int16_t ShownCopy = 0, ShownTotalCopies = 0, ShownPlunges = 0, ShownPercent = 0;
    float ShownDone = 0, ShownTotal = 0, ShownFeedXY = 0, ShownFeedZ = 0;
    int32_t ShownRpm = 0;
    float ToolLifeCopy = 0;
    uint32_t Slot = 0;
    uint32_t StartTick = 0;
    int16_t Redraws = 0;
    TPopupPanel Panel;
    int16_t ValueLeft = 0, ValueRight = 0;
    int16_t RowY[kRunStatusRows] = {};
};

// The value text of a row as the panel writes it.
void DrawRunStatusValue(const TRunStatus& status, RunStatusRow row, const std::string& text);
// Opens the panel, draws every value once, starts the clock; CancelAnswer := false.
// Waits until the mouse buttons are released.
void ShowRunStatusPanel(TRunStatus& status);
// After every record of the run: the cancel test, then (once per 2-second slot, or
// forced) the values that changed and the time estimate.
void UpdateRunStatusPanel(TRunStatus& status, bool force);
// Waits 500 ms, then closes the panel and puts the screen back.
void CloseRunStatusPanel(TRunStatus& status);

// The time fraction the estimate divides by: the done fraction f, lengthened below 55 %
// to f (1 + ((0.55 - f) / 0.55)^2).
double RunTimeFraction(double done);

}  // namespace zevo

// The progress bar of long operations: a bar 175 pixels wide at the right end of the
// 16-pixel strip at the top of the side-menu panel (the strip of the coordinate readout).
//
// Geometry (pixels, t = MenuPanelRect.Y1): the bar's rectangle runs from
// (ScreenWidth - 175, t) to (ScreenWidth, t + 16), both corners included; the filled part
// covers rows t + 1 ... t + 15 (ProgressBarBottom - 14 ... ProgressBarBottom). The part
// reached is red (colour 12), the rest light grey (260), the percentage is written in
// black (274) centred at ProgressBarLeft + 87.
//
// Three forms share the cells below:
// - plain: StartProgress (n), then StepProgressBar or UpdateProgress with the step
//   reached. Only calls that move the right end by at least one pixel draw, so callers
//   may update once per record. Nothing ends a bar: the next redraw covers it, or
//   ClearProgressBar clears it.
// - range: one bar over several phases (StartProgressRange ... EndProgressRange). The
//   end of the current phase is marked in green; updates draw at most every 500 ms and
//   may move the bar back. Range mode draws whatever ProgressEnabled says.
// - tick: work of unknown length; each TickProgress counts, and every ProgressTotal
//   ticks a one-pixel XOR marker moves right, wrapping at the bar's end (the second pass
//   erases the first).
//
// Every routine that drew something pumps the window's messages, so that the bar shows
// while the work goes on.
#pragma once

#include <cstdint>

namespace zevo {

// ---- Module state ------------------------------------------------------------------------

// 1 when the bar is shown; while 0, StartProgress, StepProgressBar, the unthrottled update
// and TickProgress do nothing. The screen layout switches it on.
extern uint8_t ProgressEnabled;
// 1 once the bar (or the grey it is cleared to) has been drawn over the coordinate readout;
// 0 again when the readout box is drawn (DrawCoordinateBox) or the module is reset. A
// command loop that ends a command with it set shows the readout again.
extern uint8_t ProgressStripCovered;
// The position that fills the bar; at least 1 after a start.
extern int32_t ProgressTotal;
// Left pixel of the bar (ScreenWidth - 175) and lowest row of the filled part
// (MenuPanelRect.Y1 + 15), as of the last start.
extern int16_t ProgressBarLeft;
extern int16_t ProgressBarBottom;
// Right end of the filled part; in tick mode the marker's x.
extern int16_t ProgressBarRight;
// TickProgress calls since the marker last moved.
extern int16_t ProgressTickCount;
// 1 between StartProgressRange and EndProgressRange.
extern uint8_t ProgressRangeActive;
// Range mode: the range position where the current phase starts and ends, and the total
// of the whole range.
extern int32_t ProgressRangeBase;
extern int32_t ProgressPhaseEnd;
extern int32_t ProgressRangeTotal;
// The total against which the phase-end mark is drawn.
extern int32_t ProgressMarkTotal;
// Tick count (GetTickCountMs) of the last drawn range update; 0 lets the next one draw.
extern uint32_t ProgressLastTick;

// ---- The plain bar --------------------------------------------------------------------------

// When ProgressEnabled: InitProgressBar (total).
void StartProgress(int32_t total);
// Hides the software cursor and draws the empty bar (grey with a red frame) in copy mode;
// ProgressBarLeft, ProgressBarBottom and ProgressBarRight start at the bar's left end;
// ProgressTotal := total (1 when total <= 0), ProgressMarkTotal := total;
// ProgressTickCount := 0. Draws whatever ProgressEnabled says.
void InitProgressBar(int32_t total);
// Extends the red part to position / ProgressTotal (painting only the new piece), without
// text and without a time limit. Positions beyond the total stop at the bar's right end;
// a position that does not move the right end draws nothing.
void StepProgressBar(int32_t position);
// The bar and the percentage (0 ... 100) for a position, when the right end grows; no
// time limit. Leaves copy mode and left, top text alignment.
void DrawProgressNow(int32_t position);
// Outside range mode DrawProgressNow. In range mode at most every 500 ms: the bar at
// position + ProgressRangeBase with the phase-end mark, when the right end changed
// (either way).
void UpdateProgress(int32_t position);

// ---- Range mode ---------------------------------------------------------------------------------

// Starts a bar over a range of total (at least 1) with the current phase ending at
// phaseEnd (1 ... total) and the bar at position (0 ... phaseEnd), which becomes
// ProgressRangeBase; the next UpdateProgress draws at once.
void StartProgressRange(int32_t position, int32_t phaseEnd, int32_t total);
// In range mode: the computation of the current phase takes total steps; ProgressTotal
// becomes the range total in those steps, and the mark is drawn against the range total.
// Outside range mode: StartProgress (total).
void SetProgressPhaseTotal(int32_t total);
// ProgressRangeActive := 0; updates are plain again.
void EndProgressRange();

// ---- Tick mode and clearing -------------------------------------------------------------------

// One tick of the wandering marker (when ProgressEnabled). Leaves the XOR mode selected.
void TickProgress();
// Paints the bar's rectangle light grey.
void ClearProgressBar();

void ResetProgressBar();

}  // namespace zevo

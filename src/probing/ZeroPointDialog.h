// The zero points of the machine table: the editor of the 20 ZeroPoints of the machine
// record, the probing menu that finds one with the machine (teaching it by hand, the four
// probing cycles, Z-level probing with the LANG MCG probe) and the Z-level probing itself.
//
// Zero point k (1..20) is ZeroPoints[k - 1]; CurrentZeroPoint names the one in use. A
// stored CurrentZeroPoint outside 1..20 is taken as 1 (ValidZeroPoint) and never used as
// an index. Every change lives in the machine record in memory until the dialog ends: OK
// (or a click outside it) writes section 22, cancel puts back the whole record as it was
// at the dialog's start, changes of the probing functions included. ProbeZLevel writes
// section 22 itself before it probes.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/MachineSections.h"
#include "core/ScreenLayout.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

struct TPathRunContext;

inline constexpr int kFirstZeroPoint = 1;
inline constexpr int kLastZeroPoint = 20;

// The zero point a stored number names: 1..20 as is, anything else 1.
int ValidZeroPoint(uint8_t stored);
// The scroll step of the dialog's buttons and page keys (delta -5, -1, +1, +5): the new
// number and whether the step beeps. -1 and +1 beep and stay at the ends; -5 below 7
// goes to 1 and +5 above 14 to 20, both with the beep.
int StepZeroPoint(int n, int delta, bool& beep);

// The places of the dialog on the current screen (for its loop and for tests).
struct TZeroPointDialogLayout {
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int16_t LabelColumn = 0, ValueColumn = 0, FirstRow = 0;  // row of the number field
    TScreenRect Scroll[4]{};  // -1, -5, +5, +1 from the top
};
TZeroPointDialogLayout ZeroPointDialogLayout();

// The editor of the zero points (button 1 of the machine window's clamp menu).
void RunZeroPointDialog(TMachineRecord& machine, TPathRunContext& context);
// The probing menu for zero point n; row and column are those of the dialog's value
// column (row of the number field) where changed values are redrawn. A machine error in
// the tool check of the teaching sets exitCode to 3.
void RunProbingMenu(TMachineRecord& machine, TPathRunContext& context, int n, uint8_t& exitCode, int16_t row,
                    int16_t column);
// Drive to the zero point by hand (after the reference tool was offered) and take it.
void TeachZeroPoint(TMachineRecord& machine, TPathRunContext& context, int n, uint8_t& exitCode, int16_t row,
                    int16_t column);
// The four cycles for zero point n: a taken-over centre replaces its X or Y.
void ProbeRectEdgesForZeroPoint(TMachineRecord& machine, int n, int16_t row, int16_t column);
void ProbeRectOffsetForZeroPoint(TMachineRecord& machine, int n, int16_t row, int16_t column);
void ProbeOuterCircleForZeroPoint(TMachineRecord& machine, int n, int16_t row, int16_t column);
void ProbeInnerCircleForZeroPoint(TMachineRecord& machine, int n, int16_t row, int16_t column);
// Z-level probing at zero point n; a probed Z above 0 becomes the zero point's Z.
void ProbeZLevelForZeroPoint(TMachineRecord& machine, int n, int16_t row, int16_t column);
// Z-level probing: z := 0; on a LANG MCG with automatic probing the form of start X, Y, Z
// and ZLevelProbeLength, then a probe along +Z from the start (at most 999 mm): z := the
// touched Z, plus ZLevelProbeLength when above 0. The start Z passed in is not used (the
// form starts at 0). Other machines: the warning of messages 2955, 3071, 3072, 3073.
void ProbeZLevel(TMachineRecord& machine, float& z, float x, float y, float zStart);
// The form of ProbeZLevel; its exit code (3 cancelled: the values as they were; 9 F2).
uint8_t EditZLevelParameters(TMachineRecord& machine, float& x, float& y, float& z);

// Test seam: the run of the probing menu.
extern TestSeam<void(TChoiceMenu& menu)> ProbingMenuTestSeam;

}  // namespace zevo

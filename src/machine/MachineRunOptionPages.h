// The set-up and run-option pages of the machine record (section 22): the tool-length
// set-up with the measurement of the reference Z, and the copy grid, run preview and
// start and end options of a run.
//
// Each page is one parameter form whose rows depend on the machine type (a row list per
// type). Lengths are shown divided by LengthUnitFactor and stored multiplied by it; a
// row is stored only when its value was changed, so a length never drifts through the
// scaling. Yes/no rows are stored as 'J'/'N'. Section 22 is written when the form was
// neither cancelled nor left unchanged, or as a page says.
#pragma once

#include <cstdint>

#include "core/MachineSections.h"

namespace zevo {

struct TPathRunContext;

// Message numbers of the pages.
inline constexpr int16_t kMsgCopyGridPage = 913;
inline constexpr int16_t kMsgCopyGridAndRepeats1 = 914, kMsgCopyGridAndRepeats2 = 915;
inline constexpr int16_t kMsgRunPreviewPage = 920;
inline constexpr int16_t kMsgStartEndPage = 931;
inline constexpr int16_t kMsgMeasureReferenceZ = 932;
inline constexpr int16_t kMsgToolLengthPage942 = 942;
inline constexpr int16_t kMsgAskReferenceLength1 = 1238, kMsgAskReferenceLength2 = 1239, kMsgAskReferenceLength3 = 15;

// The rows of a page shown for a machine type (row numbers from 1), one bit per row.
uint32_t ToolLengthRows(uint8_t machineType);
uint32_t CopyGridRows(uint8_t machineType);
uint32_t StartEndRows(uint8_t machineType);

// The tool-length page: mode, flap, reference tool, measuring travel, values at 401 and
// 409, feed, measuring position and reference Z. A position row left with F2 asks for
// the measuring position on the machine; the reference Z row left with F2 measures it
// (EditMeasureReferenceZ). MeasureX, MeasureY and MeasureZ are 0 for a type without
// their rows.
void EditToolLengthSettings(TMachineRecord& machine, TPathRunContext* context);
// The reference Z: measure = the reference Z row was left with F2. The touched Z plus the
// Length of station ReferenceTool becomes MeasureReferenceZ when the touched Z is above
// 0; without a length of that station a yes/no question decides whether to go on.
// Returns true when MeasureReferenceZ changed.
bool EditMeasureReferenceZ(TMachineRecord& machine, TPathRunContext* context, bool measure);
// Copy grid and repetitions; a grid together with repetitions is switched off with a
// warning.
void EditCopyGrid(TMachineRecord& machine);
// Preview on/off, machine coordinates, and the view rotation panel on request.
void EditRunPreview(TMachineRecord& machine);
// Outputs, spindle, dwell times, stops and port options of a run.
void EditStartEndOptions(TMachineRecord& machine);

}  // namespace zevo

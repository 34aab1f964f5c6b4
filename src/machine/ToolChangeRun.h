// Putting another tool into the spindle outside a path run: the machine-control window's
// tool change and the probing cycles' request for the reference tool.
//
// Each procedure opens the driver itself, exchanges the tool through the tool stations
// 1..99 (ToolChanger 'J') or asks for a manual change, finds the tool length as a run does
// (ToolLengthMode 1 measuring, 2 touch-off with the jog panel, 3 the station table),
// stores the new SpindleTool in the machine record and closes the driver. Every move is a
// rapid in machine coordinates. A spindle tool of 0 or above 99 has no station: nothing
// is put back for it.
#pragma once

#include <cstdint>

#include "core/MachineSections.h"

namespace zevo {

struct TPathRunContext;

// Message numbers.
inline constexpr int16_t kMsgToolNumberForm = 1257;
inline constexpr int16_t kMsgToolNumberField = 1784;
inline constexpr int16_t kMsgSameToolNoLength1 = 1785;
inline constexpr int16_t kMsgSameToolNoLength2 = 1786;
inline constexpr int16_t kMsgSameToolQuestion = 942;
// The answer keys after that question.
inline constexpr int16_t kMsgSameToolKeys = 5522;
inline constexpr int16_t kMsgReferenceTool1 = 1787;
inline constexpr int16_t kMsgReferenceTool2 = 1788;
inline constexpr int16_t kMsgReferenceSpindle = 1789;
inline constexpr int16_t kMsgReferenceFirstTool = 1790;
inline constexpr int16_t kMsgReferenceWanted = 2062;
inline constexpr int16_t kMsgReferenceChange = 1791;
inline constexpr int16_t kMsgReferenceUnknown1 = 1240;
inline constexpr int16_t kMsgReferenceUnknown2 = 1241;
inline constexpr int16_t kMsgReferenceUnknown3 = 1242;

// The tool-number form: range minimum .. 99. exitCode 3 (cancelled) leaves tool as it was.
void AskToolNumber(int16_t& tool, int16_t minimum, const TMachineRecord& machine, uint8_t& exitCode);
// The change on machine types 0, 2, 5, 6 and 7. askFirst: the tool already in the
// spindle is changed only after a question. goToEnd: the machine ends at the end
// position when ReturnToEndPosition is 'J'.
void RunToolChange(TPathRunContext& context, TMachineRecord& machine, bool askFirst, bool goToEnd);
// The change of type 4 (the driver's own changer).
void RunVhfToolChange(TPathRunContext& context, TMachineRecord& machine, bool goToEnd);
// Types 8, 9 and 10: only the number of the tool in the spindle is asked.
void AskSpindleToolNumber(TMachineRecord& machine);
// The reference tool into the spindle before probing (after a question); MachineError 11
// when the reference tool's length is not known.
void ChangeToolForProbing(TPathRunContext& context, TMachineRecord& machine, bool goToEnd);

}  // namespace zevo

/*
 * Turns record fields and job totals into label and value pairs and hands them to the summary
 * panel. It only reads its arguments, and the job figures must be worked out by the caller
 * beforehand.
 */
#include "machine/MachineSummary.h"

#include <string>

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

std::string Message(int16_t n) { return GetMessageText(n, -40); }

std::string ThreeDecimals(float v) { return TrimLeading(FormatNumber(12, 3, v)); }

std::string ToolLengthModeText(uint8_t mode) {
    // Guards the message arithmetic: mode 2 gives 1579 + 2 - 1 = 1580, while a mode outside 1 to 3
    // would fetch an unrelated text.
    if (mode < 1 || mode > 3) return "";
    return TrimLeading(GetMessageText(static_cast<int16_t>(kMsgToolLengthModeFirst + mode - 1), -39));
}

}  // namespace

void ShowMachineSummary(const TMachineRecord& machine, const TJobSummary& job) {
    switch (machine.MachineType) {
        case kMachineVhf:
        case kMachineGravograph:
        case kMachineRoland3D: return;
        default: break;
    }
    TParameterSummary rows;
    rows[0] = {Message(kMsgSummarySpindleTool), FormatInteger(machine.SpindleTool, 0)};
    rows[1] = {Message(kMsgSummaryTools), FormatInteger(job.ToolCount, 0)};
    rows[2] = {Message(kMsgSummaryToolChanger), GetMessageText(machine.ToolChanger == 'J' ? kMsgYes : kMsgNo, 5)};
    rows[3] = {Message(kMsgSummaryToolLength), ToolLengthModeText(machine.ToolLengthMode)};
    // Without special tools the entry keeps its empty default, so the rows after it hold their
    // places.
    if (job.SpecialToolCount > 0) rows[4] = {Message(kMsgSummarySpecialTools), FormatInteger(job.SpecialToolCount, 0)};
    rows[5] = {Message(kMsgSummaryPathLength), ThreeDecimals(job.PathLength)};
    rows[6] = {Message(kMsgSummaryMaxDepth), ThreeDecimals(job.MaxDepth)};
    ShowParameterSummary(rows);
}

}  // namespace zevo

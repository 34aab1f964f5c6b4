/*
 * Builds short blocks from the fields of the pass's state and hands them to EmitNcBlock. No
 * routine here checks the dialect, so the caller decides which one fits. Apart from what the block
 * output changes, UseCounter is the only state altered here.
 */
#include "nc/NcMachineCycles.h"

#include <cmath>

#include "core/Geometry.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcNumberFormat.h"

namespace zevo {

void WriteHomeAxes(TNcGeneratorState& state) {
    if (!state.RotaryWordsOn) return;
    NcText block(state.RotaryParallelAxis == 1 ? "G115 Y0" : "G115 X0");
    switch (state.RotaryLetter) {
    case 1: block += " A"; break;
    case 2: block += " B"; break;
    case 3: block += " C"; break;
    default: block += "  "; break;
    }
    block += FormatNcNumber(state.ParamBlock.CylinderDiameter / 2.0f, state);
    EmitNcBlock(block, state);
}

void WriteDwellFixed(TNcGeneratorState& state) {
    // Rounded before comparing: 15000.4 counts as 15000 and gets X2, 15000.6 as 15001 and gets X3.
    const float speed = std::nearbyint(state.CurrentSpeed);
    const char* block = speed <= 15000.0f ? "G4 X2" : speed <= 30000.0f ? "G4 X3" : "G4 X4";
    EmitNcBlock(block, state);
}

void WriteDwell(TNcGeneratorState& state) {
    const float seconds = DialectRecordOf(state).DwellTime;
    // Written as a negation so that a time that is not a number is refused too.
    if (!(seconds > 0.0f)) return;
    EmitNcBlock(NcText("G04 X") + FormatTrimmedNumber(seconds), state);
}

void WriteToolUseCondition(TNcGeneratorState& state) {
    ++state.UseCounter;
    EmitNcBlock(NcText("if $nutze") + FormatNcInteger(state.UseCounter) + "==1", state);
}

void WriteToolVariables(TNcGeneratorState& state) {
    const int index = state.ToolIndex;
    // ToolIndex is -1 until the first tool-speed record, and an index equal to ToolCount is
    // accepted, so the list size needs its own test.
    if (!state.ToolList || index < 0 || index > state.ToolCount || index >= kNcToolListSize) return;
    TToolRecord& tool = state.ToolList[index];
    // Keeps the variables of another tool out of the program when index and spindle disagree.
    if (static_cast<int32_t>(tool.WSt) != state.CurrentToolNumber) return;
    EmitNcBlock("//", state);
    EmitNcBlock(NcText("$Tooldia=") + FormatTrimmedNumber(2.0f * tool.FrS), state);
    EmitNcBlock(NcText("$Tooltip=") + FormatTrimmedNumber(tool.FrK), state);
    EmitNcBlock(NcText("$Toolangle=") + FormatTrimmedNumber(tool.FWi), state);
    EmitNcBlock(NcText("$Tooldia2=") + FormatTrimmedNumber(2.0f * GetToolCutWidth(tool)), state);
    EmitNcBlock(NcText("$ZTIEFE=") + FormatTrimmedNumber(tool.FEt), state);
}

void WriteCycleCall(TNcGeneratorState& state) {
    const float feed = state.ParamBlock.Dialect7Value;
    // A feed of 1.5 is passed on as 1500.
    if (feed > 0.01f) EmitNcBlock(NcText("F") + FormatNcNumber(feed * 1000.0f, state) + " G188 G79", state);
    else EmitNcBlock("G188 G79", state);
}

}  // namespace zevo

// The tool-change sequence of every dialect, and the short changes that write no tool
// call. The families of the other dialects are routines of their own files.
#include "nc/CycleToolChange.h"
#include "nc/GCodeMillToolChange.h"
#include "nc/NcBlockOutput.h"
#include "nc/SpecialToolChange.h"
#include "nc/ToolChange.h"

namespace zevo {

namespace {

// 29, 30: ["G00" P]; the tool number is taken, the speed is not.
void WriteToolNumberOnlyChange(const NcText& p, TNcGeneratorState& state) {
    EmitNcBlock(NcText("G00") + p, state);
    state.CurrentToolNumber = state.NextToolNumber;
}

// 31: ["HCI"] after a spindle start, ["MOV" P]; the tool number is taken, the speed is not.
void WriteSpindleStopChange(const NcText& p, TNcGeneratorState& state) {
    if (state.SpindleStateFlag) {
        EmitNcBlock("HCI", state);
        state.SpindleStateFlag = 0;
    }
    EmitNcBlock(NcText("MOV") + p, state);
    state.CurrentToolNumber = state.NextToolNumber;
}

// 38: ["M21M24"] ["G0" P]; the tool is not taken, so the pair comes again at every
// positioning until the path asks for the tool in the spindle.
void WriteWireChange(const NcText& p, TNcGeneratorState& state) {
    EmitNcBlock("M21M24", state);
    EmitNcBlock(NcText("G0") + p, state);
}

// 44: ["PTP {" P "}"]; the tool is not taken.
void WriteRobotChange(const NcText& p, TNcGeneratorState& state) { EmitNcBlock(NcText("PTP {") + p + "}", state); }

// 101: the tool is taken; ["M15"] after "M14"; ["G0" P].
void WriteM15Change(const NcText& p, TNcGeneratorState& state) {
    TakeTool(state);
    if (state.M15State == 1) EmitNcBlock("M15", state);
    state.M15State = 0;
    EmitNcBlock(NcText("G0") + p, state);
}

}  // namespace

ToolChangeSequence ToolChangeSequenceOf(int dialect) {
    switch (dialect) {
    case 29: case 30:
        return WriteToolNumberOnlyChange;
    case 31:
        return WriteSpindleStopChange;
    case 38:
        return WriteWireChange;
    case 44:
        return WriteRobotChange;
    case 101:
        return WriteM15Change;
    // Dialects 23 and 36 have no change of their own: the tool is taken and the plain
    // positioning block written, so that later positionings are not dropped.
    case 23: case 36:
        return WritePlainToolChange;
    case 0: case 1: case 3: case 5: case 6: case 7: case 8: case 10: case 11: case 13: case 14: case 15:
    case 16: case 17: case 18: case 21: case 28: case 33: case 34: case 35: case 37: case 41: case 46:
    case 49: case 50: case 51: case 52: case 53: case 56: case 57: case 58: case 60: case 63: case 64:
    case 65: case 67: case 72: case 76: case 79: case 85: case 86: case 88: case 89: case 94: case 95:
    case 96: case 97: case 100: case 104: case 107: case 110: case 111: case 112:
        return WriteGCodeMillToolChange;
    case 2: case 4: case 12: case 19: case 20: case 24: case 25: case 26: case 27: case 39: case 42:
    case 43: case 45: case 48: case 55: case 59: case 61: case 62: case 66: case 77: case 78: case 80:
    case 81: case 82: case 83: case 84: case 87: case 90: case 91: case 92: case 98: case 108: case 109:
        return WriteCycleToolChange;
    case 9: case 22: case 32: case 40: case 47: case 54: case 68: case 69: case 70: case 71: case 73:
    case 74: case 75: case 93: case 99: case 102: case 103: case 105: case 106:
        return WriteSpecialToolChange;
    default:
        return WritePlainToolChange;
    }
}

}  // namespace zevo

/*
 * Turns the coolant setting into the words of the dialect and emits the separate switch blocks.
 * WriteCoolantBlock hands its text back for the caller to put into a block, whereas
 * WriteCoolantOff and WriteCoolantOn emit at once through EmitNcBlock. For dialects 9 and 106 both
 * ways go by CoolantState and update it, so a switch made by one is not repeated by the other.
 */
#include "nc/NcCoolant.h"

#include "nc/NcBlockOutput.h"

namespace zevo {

namespace {

// Dialects 9 and 106: the switch when it changes the known state.
NcText SwitchedCoolant(bool on, TNcGeneratorState& state) {
    // An unknown state (255) equals neither 0 nor 1, so the first request gives a text even for
    // off; a second off then gives an empty one.
    const uint8_t wanted = on ? 1 : 0;
    if (state.CoolantState == wanted) return "";
    // The state changes as soon as the text is made, so a caller that drops the text leaves the
    // state out of step with the program.
    state.CoolantState = wanted;
    return on ? "COOLANT ON" : "COOLANT OFF";
}

NcText CoolantText(bool on, TNcGeneratorState& state) {
    const uint8_t kind = state.ParamBlock.CoolantKind;
    switch (state.Dialect) {
    case 0: case 2: case 3: case 4: case 5: case 13: case 24: case 78:
        return on ? "M8" : "";
    case 1: case 22: case 47: case 54: case 69: case 73: case 93:
        return on ? "M13" : "M03";
    case 7: case 55: case 77:
        return on ? (kind == 2 ? "M7" : "M8") : "M9";
    case 8: case 10: case 19:
        return on ? "M3 M8" : "M3";
    case 9: case 106:
        return SwitchedCoolant(on, state);
    case 12:
        return on ? "M36" : "";
    case 42: case 90:
        return on ? "M08" : "M09";
    case 48:
        return on ? "M10 O4.1" : "M10 O4.0";
    case 57:
        return WriteCoolantCode(on, state);
    case 74: case 75:
        return on ? "M7" : "M27";
    case 88:
        if (!on) return "M9";
        return kind == 2 ? "M7" : kind == 3 ? "M50" : "M8";
    case 92:
        return on ? "M12" : "M22";
    case 98:
        return on ? "M8 G4 F4" : "M9";
    case 101:
        return on ? "M70" : "M71";
    case 102: case 103:
        return on ? "M7" : "M9";
    case 105:
        return on ? "M3 M7" : "M3";
    case 108: case 109:
        return on ? "M8" : "";
    case 21: case 23: case 25: case 27: case 29: case 30: case 31: case 35: case 38: case 44: case 45: case 46:
    case 79: case 80: case 81: case 82: case 84: case 94: case 95: case 104:
        return "";
    default:
        return on ? "M8" : "M9";
    }
}

}  // namespace

NcText WriteCoolantCode(bool on, const TNcGeneratorState& state) {
    const TNcDialectRecord& record = DialectRecordOf(state);
    NcText text(on ? "M8" : "M9");
    // With both flags at 1, on gives "M8 M50 M52" and off gives "M9 M51 M53".
    if (record.CoolantM50 == 1) text += on ? " M50" : " M51";
    if (record.CoolantM52 == 1) text += on ? " M52" : " M53";
    return text;
}

NcText WriteCoolantBlock(TNcGeneratorState& state) {
    const NcText text = CoolantText(state.ParamBlock.CoolantOn != 0, state);
    state.CoolantPending = 0;
    return text;
}

void WriteCoolantOff(TNcGeneratorState& state) {
    if (state.CoolantState == 0) return;
    EmitNcBlock("COOLANT OFF", state);
    state.CoolantState = 0;
}

void WriteCoolantOn(TNcGeneratorState& state) {
    if (state.CoolantState == 1) return;
    EmitNcBlock("COOLANT ON", state);
    state.CoolantState = 1;
}

}  // namespace zevo

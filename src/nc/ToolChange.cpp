/*
 * Decides, for each rapid positioning between cuts, whether the tool stays or changes, and writes
 * the blocks for it. WriteToolChange compares CurrentToolNumber with NextToolNumber and goes
 * either to the dialect's sequence from the table or straight to the positioning switch. The small
 * text helpers are shared with those sequences. Those that take the state as non-const also move
 * ApproachTarget and LastPosition on, so they have to be called once per written block and in the
 * order of the blocks.
 */
#include "nc/ToolChange.h"

#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcCoolant.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcPositioning.h"

namespace zevo {

// Has to run before a text that reads CurrentToolNumber, such as ToolNumberText, or that text
// still names the outgoing tool.
void TakeTool(TNcGeneratorState& state) {
    state.CurrentToolNumber = state.NextToolNumber;
    state.CurrentSpeed = state.NextSpeed;
}

NcText SafeZText(const TNcGeneratorState& state) { return FormatNcNumber(state.ParamBlock.SafeZ, state); }

NcText NegatedSafeZText(const TNcGeneratorState& state) { return FormatNcNumber(-state.ParamBlock.SafeZ, state); }

// With the rotary axis active even an empty position gives a Y word, so the result can be
// non-empty when the input is not.
NcText PositionWithStartY(const NcText& position, const TNcGeneratorState& state) {
    if (!state.RotaryActive) return position;
    return NcText(" Y") + FormatNcNumber(state.ParamBlock.StartY, state) + position;
}

// The low 16 bits are read as a signed number: 32767 stays as it is, 32768 becomes -32768.
NcText ToolNumberText(const TNcGeneratorState& state) {
    return FormatNcInteger(static_cast<int16_t>(state.CurrentToolNumber & 0xFFFF));
}

// Valid only after the X and Y words were formatted, because that step puts the rounded values
// into LastPosition. Called earlier, it would overwrite the target with the previous position.
static void KeepWrittenApproachXY(TNcGeneratorState& state) {
    state.ApproachTarget.X = state.LastPosition.X;
    state.ApproachTarget.Y = state.LastPosition.Y;
}

NcText ApproachXYWords(TNcGeneratorState& state) {
    NcText words = FormatXYWords(state.ApproachTarget, state);
    KeepWrittenApproachXY(state);
    return words;
}

void WriteApproachRapidBlock(TNcGeneratorState& state) {
    WriteRapidXYBlock(state.ApproachTarget, state);
    KeepWrittenApproachXY(state);
}

void WriteApproachRapidFmaxBlock(TNcGeneratorState& state) {
    WriteRapidXYFmaxBlock(state.ApproachTarget, state);
    KeepWrittenApproachXY(state);
}

NcText ApproachXYZWords(TNcGeneratorState& state) {
    NcText words = ApproachXYWords(state);
    TVectorRecord& target = state.ApproachTarget;
    target.Z = RoundedToDialectResolution(target.Z, state);
    words += " Z";
    // Z is written with its sign turned: a target Z of -5 goes out as 5.
    words += FormatNcNumber(-target.Z, state);
    state.LastPosition = target;
    return words;
}

void WritePositioningWhenToolStays(const NcText& p, TNcGeneratorState& state) {
    const auto emit = [&state](const NcText& block) { EmitNcBlock(block, state); };
    // The XY move comes from ApproachTarget, not from the position text, and runs at SafeZ before
    // that text is written.
    const auto retractAndMoveXY = [&]() {
        emit(NcText("G0 Z") + SafeZText(state));
        emit(NcText("G0") + ApproachXYWords(state));
    };
    switch (state.Dialect) {
    case 1: case 25: case 30: case 33: case 36: case 42: case 45: case 51: case 52: case 72: case 87: case 98:
        emit(NcText("G00") + p);
        break;
    case 4:
        emit(NcText("R") + p);
        break;
    case 5:
    case 81:
        if (state.CompensationActive) {
            emit("G40");
            // Cleared so that the next positioning does not write G40 again.
            state.CompensationActive = 0;
        }
        emit(NcText(state.Dialect == 5 ? "G0" : "G00") + p);
        break;
    case 9:
        emit(NcText("FASTABS") + p);
        break;
    case 106:
        WriteCoolantOff(state);
        emit(NcText("FASTABS") + p);
        break;
    case 12:
        if (state.CoolantPending) emit(WriteCoolantBlock(state));
        if (state.CompensationActive) {
            emit(NcText("G0 G40") + p);
            state.CompensationActive = 0;
        } else {
            emit(NcText("G0") + p);
        }
        break;
    case 20: case 39: case 56: case 108: case 109:
        state.LastFeed = 0.0f;
        emit(NcText("G0") + p);
        break;
    case 22: case 47: case 54:
        emit(NcText("L") + p + " R FMAX M");
        break;
    case 31:
        if (state.SpindleStateFlag) {
            emit("HCI");
            state.SpindleStateFlag = 0;
        }
        emit(NcText("MOV") + p);
        break;
    case 40:
        retractAndMoveXY();
        emit(NcText("G0") + p);
        break;
    case 44:
        emit(NcText("PTP {") + p + "}");
        break;
    case 55:
        if (state.ParamBlock.Dialect55Option == 1) retractAndMoveXY();
        state.LastFeed = 0.0f;
        emit(NcText("G0") + p);
        break;
    case 68: case 99:
        emit(NcText("L") + p + " FMAX");
        break;
    case 69: case 73: case 93: case 105:
        emit(NcText("L") + p + " F MAX");
        break;
    case 70: case 71:
        emit(NcText("L") + p + " F5000");
        break;
    case 101:
        if (state.M15State == 1) emit("M15");
        // Reset whatever its value was, though only the value 1 writes the block.
        state.M15State = 0;
        emit(NcText("G0") + p);
        break;
    case 102: case 103:
        emit(NcText("G01") + p + " F12000");
        break;
    default:
        emit(NcText("G0") + p);
        break;
    }
}

void WritePlainToolChange(const NcText& position, TNcGeneratorState& state) {
    // Taken even when no position follows. Otherwise the numbers would still differ and the next
    // positioning would come back here as another change.
    TakeTool(state);
    if (!position.empty()) WritePositioningWhenToolStays(position, state);
}

void WriteToolChange(const NcText& position, TNcGeneratorState& state) {
    state.NumberAfterToolChange = 1;
    if (state.CurrentToolNumber != state.NextToolNumber) {
        // Remembered because some sequences leave the tool untaken. With tool 3 current and 4
        // next, dialect 38 leaves 3 in place, so PathUsed keeps its sum and the next call runs the
        // sequence again.
        const int32_t before = state.CurrentToolNumber;
        ToolChangeSequenceOf(state.Dialect)(position, state);
        // A fresh tool has cut nothing yet. The tool call clears the sum, but several
        // changes write none; without this a sister tool would follow after every cut.
        if (state.CurrentToolNumber != before) state.PathUsed = 0.0;
        return;
    }
    if (!position.empty()) WritePositioningWhenToolStays(position, state);
}

}  // namespace zevo

#include "nc/NcPositioning.h"

#include <cmath>

#include "nc/CycleToolChange.h"
#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcNumberFormat.h"

namespace zevo {

namespace {

constexpr size_t kMaxPositionText = 40;

// Dialects that write every axis of a move, changed or not.
bool WritesAllAxes(int dialect) { return dialect == 9 || dialect == 12 || dialect == 31 || dialect == 106; }

NcText Number(float value, const TNcGeneratorState& state) { return FormatNcNumber(value, state); }

// The depth word of the dialect for the depth z (positive into the material).
NcText DepthWord(float z, bool first, const TNcGeneratorState& state) {
    switch (state.Dialect) {
    case 11: return NcText(" Y") + Number(-z, state);
    case 25: case 31: case 45: case 80: case 81: return NcText(" Z") + Number(z, state);
    case 32: return NcText(state.Dialect32Rotary ? " X" : " Z") + Number(-z, state);
    case 38: case 93: return "";
    case 44: return NcText(first ? "Z " : ", Z ") + Number(-z, state);
    case 74: return NcText(" X") + Number(-z, state);
    case 87: return NcText(" Z") + Number(-z, state) + FormatDWord(state.CurrentToolNumber);
    case 102: return NcText(" X") + Number(state.ParamBlock.CylinderDiameter - z, state);
    case 107: case 111: return FormatSpindleWord(z);
    default: return NcText(" Z") + Number(-z, state);
    }
}

void AddWord(NcText& text, const NcText& word) {
    text += word;
    text.CutTo(kMaxPositionText);
}

}  // namespace

NcText WritePositioningBlock(const TVectorRecord& position, TNcGeneratorState& state) {
    const int dialect = state.Dialect;
    TVectorRecord& last = state.LastPosition;
    NcText text;
    if ((dialect == 9 || dialect == 12 || dialect == 106) && std::fabs(position.X - last.X) < 0.001f &&
        std::fabs(position.Y - last.Y) < 0.001f && std::fabs(position.Z - last.Z) < 0.001f)
        return text;
    const bool all = WritesAllAxes(dialect);
    // A change to another tool waits and moves over the start position before it goes here.
    const bool allXY =
        all || (state.CurrentToolNumber != state.NextToolNumber && ChangeEndsOverStartPosition(dialect));

    const float x = RoundedToDialectResolution(position.X, state);
    if (x != last.X || allXY) {
        last.X = x;
        if (state.Dialect32Rotary) {
            AddWord(text, NcText(" Z") + Number(x, state));
        } else if (dialect == 44) {
            NcText word = FormatXAxisWord(x, state);
            word.EraseFront(1);
            AddWord(text, word);
        } else {
            AppendXAxisWord(text, x, state);
            text.CutTo(kMaxPositionText);
        }
    }

    if (state.RotaryActive && dialect == 18) {
        const float z = RoundedToDialectResolution(position.Z, state);
        if (z != last.Z) {
            last.Z = z;
            AddWord(text, NcText(" Z") + Number(-z, state));
        }
        const float y = RoundedToDialectResolution(position.Y, state);
        if (y != last.Y) {
            last.Y = y;
            AddWord(text, FormatYAxisWord(y, state));
        }
        return text;
    }

    const float y = RoundedToDialectResolution(position.Y, state);
    if (y != last.Y || allXY || (state.RotaryActive && dialect == 1)) {
        if (state.Dialect32Rotary) {
            const float d = RoundedToDialectResolution(y - last.Y, state);
            if (d != 0.0f) {
                last.Y = last.Y + d;
                AddWord(text, NcText(" H") + Number(-state.RotaryFactor * d, state));
            }
        } else if (dialect == 44) {
            last.Y = y;
            NcText word = FormatYAxisWord(y, state);
            if (text.empty()) word.EraseFront(1);
            else text += ',';
            AddWord(text, word);
        } else {
            last.Y = y;
            AppendYAxisWord(text, y, state);
            text.CutTo(kMaxPositionText);
        }
    }

    const float z = RoundedToDialectResolution(position.Z, state);
    if (z != last.Z || all) {
        last.Z = z;
        AddWord(text, DepthWord(z, text.empty(), state));
    }
    return text;
}

void WriteRapidXYBlock(const TVectorRecord& position, TNcGeneratorState& state) {
    EmitNcBlock(NcText("G0") + FormatXYWords(position, state), state);
}

void WriteRapidXYFmaxBlock(const TVectorRecord& position, TNcGeneratorState& state) {
    EmitNcBlock(NcText("L") + FormatXYWords(position, state) + " FMAX", state);
}

}  // namespace zevo

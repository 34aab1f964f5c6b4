/*
 * Formats the axis words of a move and decides which of them are needed. WritePositioningBlock
 * serves the full range of dialects; WritePlainPositioningWords handles the plain X, Y, Z case by
 * writing straight into a character buffer, and returns -1 when the move needs the other one. Both
 * round the coordinates, compare them with state.LastPosition and store there what they took, so
 * moves must be passed in output order. Path depths grow downwards, which is why most depth words
 * carry -z. The two rapid functions emit a finished block.
 */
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
    // Dialects 38 and 93 get an empty word, and 107 and 111 express the depth through the spindle
    // word. In the default case a depth of 0.5 is written as Z with -0.5.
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
    // The unrounded position is compared and LastPosition stays untouched, so tiny steps add up
    // instead of getting lost: from 0, moves to 0.0004 and 0.0008 give nothing, and 0.0012 is
    // written.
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
            // Dialect 44 starts its text without a blank, so the one FormatXAxisWord puts in front
            // is removed.
            NcText word = FormatXAxisWord(x, state);
            word.EraseFront(1);
            AddWord(text, word);
        } else {
            AppendXAxisWord(text, x, state);
            text.CutTo(kMaxPositionText);
        }
    }

    // Depth goes before Y here, and the early return keeps the general Y and depth steps from
    // running as well. allXY does not force Y in this branch.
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
            // The rotary word is incremental. LastPosition.Y advances by the rounded step actually
            // written, so rounding errors do not pile up over many moves. With RotaryFactor 2,
            // going from 10 to 10.5 gives d = 0.5 and H with -1.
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
        // LastPosition.Z moves on even for the dialects whose depth word is empty.
        last.Z = z;
        AddWord(text, DepthWord(z, text.empty(), state));
    }
    return text;
}

bool WritesPlainAxisWords(const TNcGeneratorState& state) {
    // This test also covers the special cases of dialects 1 and 18, which apply with the rotary
    // axis only; without it they take the plain path.
    if (state.RotaryActive || state.Dialect32Rotary) return false;
    switch (state.Dialect) {
    case 9: case 11: case 12: case 23: case 25: case 26: case 31: case 32: case 38: case 44: case 45: case 48:
    case 74: case 80: case 81: case 87: case 93: case 100: case 102: case 103: case 106: case 107: case 111:
        return false;
    default:
        return true;
    }
}

bool PlainAxisWords::Make(float x, float y, float z, bool allXY, WholeNumberSuffix suffix, TVectorRecord& last) {
    writeX_ = x != last.X || allXY;
    writeY_ = y != last.Y || allXY;
    writeZ_ = z != last.Z;
    // All needed numbers are converted before last is touched, so a failure leaves the caller free
    // to format the same move with WritePositioningBlock.
    if (writeX_ && !MakeCommonNumber(x, suffix, x_)) return false;
    if (writeY_ && !MakeCommonNumber(y, suffix, y_)) return false;
    if (writeZ_ && !MakeCommonNumber(-z, suffix, z_)) return false;
    if (writeX_) last.X = x;
    if (writeY_) last.Y = y;
    if (writeZ_) last.Z = z;
    return true;
}

// Call it after a Make that returned true; otherwise the held numbers may be incomplete.
char* PlainAxisWords::Store(char* out) const {
    if (writeX_) out = StoreCommonWord(out, 'X', x_);
    if (writeY_) out = StoreCommonWord(out, 'Y', y_);
    if (writeZ_) out = StoreCommonWord(out, 'Z', z_);
    return out;
}

int WritePlainPositioningWords(const TVectorRecord& position, TNcGeneratorState& state, char* out) {
    const int dialect = state.Dialect;
    if (!WritesPlainAxisWords(state)) return -1;
    // Must stay the same condition as in WritePositioningBlock, or the two paths would give
    // different words for one move.
    const bool allXY = state.CurrentToolNumber != state.NextToolNumber && ChangeEndsOverStartPosition(dialect);
    PlainAxisWords words;
    if (!words.Make(RoundedToDialectResolution(position.X, state), RoundedToDialectResolution(position.Y, state),
                    RoundedToDialectResolution(position.Z, state), allXY, WholeNumberSuffixOf(dialect),
                    state.LastPosition))
        return -1;
    return static_cast<int>(words.Store(out) - out);
}

void WriteRapidXYBlock(const TVectorRecord& position, TNcGeneratorState& state) {
    EmitNcBlock(NcText("G0") + FormatXYWords(position, state), state);
}

void WriteRapidXYFmaxBlock(const TVectorRecord& position, TNcGeneratorState& state) {
    EmitNcBlock(NcText("L") + FormatXYWords(position, state) + " FMAX", state);
}

}  // namespace zevo

/*
 * Builds the words of a block as short texts from path coordinates, tool data and angles. The two
 * Append functions pick the letter, sign and factor, first by the rotary setting and then by
 * dialect, and AddWord joins letter and number; the Format functions for X and Y wrap them.
 * FormatXYWords rounds before it writes and remembers, while FormatRotaryWord compares with the
 * remembered angles and writes just the changed ones.
 */
#include "nc/NcAxisWords.h"

#include <cmath>
#include <numbers>
#include <string_view>

#include "nc/NcNumberFormat.h"

namespace zevo {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// " A", " B" or " C" for the rotary letters 1 to 3; nullptr for any other letter.
const char* RotaryLetterWord(uint8_t letter) {
    // nullptr tells the callers to go on to their dialect switch, so an unlisted letter still
    // yields a word.
    switch (letter) {
    case 1: return " A";
    case 2: return " B";
    case 3: return " C";
    default: return nullptr;
    }
}

// The word of the letter (with its blanks) and the value, appended to text.
void AddWord(NcText& text, std::string_view letter, float value, const TNcGeneratorState& state) {
    for (const char c : letter) text += c;  // a few characters: no copy routine for them
    AppendNcNumber(text, value, state.Dialect);
}

NcText Word(const char* letter, float value, const TNcGeneratorState& state) {
    NcText word;
    AddWord(word, letter, value, state);
    return word;
}

}  // namespace

// The rotary case comes before the dialect switch and replaces its sign and scale too: in dialect
// 11, x 10 with letter 2 and RotaryFactor 2 gives " B" with 20, not a negated X.
void AppendXAxisWord(NcText& text, float x, const TNcGeneratorState& state) {
    if (state.RotaryActive && state.RotaryParallelAxis == 1) {
        if (const char* letter = RotaryLetterWord(state.RotaryLetter))
            return AddWord(text, letter, x * state.RotaryFactor, state);
    }
    switch (state.Dialect) {
    case 11: return AddWord(text, " X", -x, state);
    case 44: return AddWord(text, " X ", x, state);
    case 74:
    case 102: return AddWord(text, " Z", x, state);
    case 103: return AddWord(text, " X", 2.0f * x, state);
    default: return AddWord(text, " X", x, state);
    }
}

void AppendYAxisWord(NcText& text, float y, const TNcGeneratorState& state) {
    if (state.RotaryActive && state.RotaryParallelAxis == 2) {
        if (const char* letter = RotaryLetterWord(state.RotaryLetter))
            return AddWord(text, letter, y * state.RotaryFactor, state);
        // Reached only when the letter has no A, B or C word; y goes out here without
        // RotaryFactor.
        if (state.RotaryLetter == 100) return AddWord(text, " Z", y, state);
    }
    switch (state.Dialect) {
    case 11:
    case 100: return AddWord(text, " Z", y, state);
    case 44: return AddWord(text, " Y ", y, state);
    case 74:
    case 80: return AddWord(text, " Y", -y, state);
    // This factor applies even when RotaryActive is off.
    case 102: return AddWord(text, " C", y * state.RotaryFactor, state);
    case 103: return AddWord(text, " C", y, state);
    default: return AddWord(text, " Y", y, state);
    }
}

NcText FormatXAxisWord(float x, const TNcGeneratorState& state) {
    NcText word;
    AppendXAxisWord(word, x, state);
    return word;
}

NcText FormatYAxisWord(float y, const TNcGeneratorState& state) {
    NcText word;
    AppendYAxisWord(word, y, state);
    return word;
}

// LastPosition keeps the rounded path coordinate, not the number in the word: in dialect 103 an X
// of 5 is written as 10 and remembered as 5. Rounding first keeps the remembered position equal to
// the one the words were made from.
NcText FormatXYWords(TVectorRecord position, TNcGeneratorState& state) {
    const float x = RoundedToDialectResolution(position.X, state);
    state.LastPosition.X = x;
    NcText words;
    AppendXAxisWord(words, x, state);
    const float y = RoundedToDialectResolution(position.Y, state);
    state.LastPosition.Y = y;
    AppendYAxisWord(words, y, state);
    return words;
}

NcText FormatToolChangeCode(const TNcGeneratorState& state) {
    const int d = state.Dialect;
    const bool silent = d == 48 || d == 93;
    switch (DialectRecordOf(state).ToolChangeCode) {
    case 1:
        if (silent) return "";
        switch (d) {
        case 1: case 22: case 42: case 47: case 54: case 69: case 70: case 71: case 90: case 105: return " M06";
        default: return " M6";
        }
    case 2: return silent ? "" : " M66";
    // No test of silent is needed here, since neither 48 nor 93 is among the dialects that get a
    // word.
    case 3:
        switch (d) {
        case 22: case 47: case 54: case 69: case 70: case 71: case 105: return " M";
        default: return "";
        }
    case 4: return silent ? "" : " M00";
    default: return "";
    }
}

NcText FormatDWord(int32_t toolNumber) {
    NcText text(" D+");
    // Only a single digit from 0 to 9 gets the extra zero; 12 gives " D+12".
    if (toolNumber >= 0 && toolNumber <= 9) text += '0';
    text += FormatRoundedInteger(static_cast<float>(toolNumber));
    return text;
}

NcText FormatSpindleWord(float fraction) {
    // Written as a negated comparison so that NaN also becomes 0 instead of passing both limits.
    if (!(fraction > 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    return NcText(" S") + FormatRoundedInteger(fraction * 15000.0f);
}

NcText FormatRotaryWord(const TVectorRecord& angles, TNcGeneratorState& state) {
    NcText text;
    if (state.Dialect != 39 && state.Dialect != 108) return text;
    // The fields of the packed records are read and written by value.
    const auto word = [&](const char* letter, float angle, float last, float factor) {
        // The comparison is exact and in radians, before any rounding, so even a change too small
        // to show in the number writes the word.
        if (angle == last) return false;
        // Radians to degrees with the axis factor: about 1.5708 with factor -1 gives about -90.
        text += Word(letter, factor * angle * 180.0f / kPi, state);
        // The limit holds for the whole text gathered so far, not for each word.
        text.CutTo(40);
        return true;
    };
    // The angle is remembered only after its word was written, and each axis is handled
    // independently of the others.
    if (word(" A", angles.X, state.LastRotaryAngles.X, state.RotaryFactorA)) state.LastRotaryAngles.X = angles.X;
    if (word(" B", angles.Y, state.LastRotaryAngles.Y, state.RotaryFactorB)) state.LastRotaryAngles.Y = angles.Y;
    if (word(" C", angles.Z, state.LastRotaryAngles.Z, state.RotaryFactorC)) state.LastRotaryAngles.Z = angles.Z;
    return text;
}

}  // namespace zevo

// Axis words and the small fixed words of NC output: the words of a path X and Y (lathes
// and turning heads write the path's X as Z, rotary tables replace X or Y by an angle),
// the tool-change M word, the tool-radius register word, the spindle word of dialects
// that carry the speed in Z, and the angle words of the five-axis dialects.
//
// Every word begins with a blank (a blank, the letter and the number); EmitNcBlock drops
// the first blank of a block. Only FormatXYWords and FormatRotaryWord change the state:
// they remember what they wrote in LastPosition and LastRotaryAngles.
#pragma once

#include <cstdint>

#include "core/VectorRecords.h"
#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// The word of a path X: with the rotary axis active and replacing X, " A", " B" or " C"
// (letters 1 to 3) and the number of x times RotaryFactor; otherwise by dialect: 11
// " X" of -x, 44 " X " (blank before the number), 74 and 102 " Z", 103 " X" of 2x
// (diameter), all others " X". A rotary letter without a word of its own (the dialog's
// fourth choice) writes the dialect's plain word.
NcText FormatXAxisWord(float x, const TNcGeneratorState& state);
// The word of a path Y: with the rotary axis active and replacing Y, " A", " B", " C" of
// y times RotaryFactor, or " Z" of y for letter 100; otherwise by dialect: 11 and 100 " Z",
// 44 " Y ", 74 and 80 " Y" of -y, 102 " C" of y times RotaryFactor, 103 " C", all others
// " Y". A letter without a word of its own writes the dialect's plain word.
NcText FormatYAxisWord(float y, const TNcGeneratorState& state);
// The same words appended to a text, without a text of their own.
void AppendXAxisWord(NcText& text, float x, const TNcGeneratorState& state);
void AppendYAxisWord(NcText& text, float y, const TNcGeneratorState& state);
// X and Y rounded to the dialect's resolution, remembered as X and Y of LastPosition and
// written as both words (always both, whatever was written before).
NcText FormatXYWords(TVectorRecord position, TNcGeneratorState& state);
// The tool-change M word by the tool-change code choice of the dialect's record:
// 1 " M06" (1, 22, 42, 47, 54, 69, 70, 71, 90, 105), none (48, 93), else " M6";
// 2 none (48, 93), else " M66"; 3 " M" (22, 47, 54, 69, 70, 71, 105), else none;
// 4 none (48, 93), else " M00"; any other choice none.
NcText FormatToolChangeCode(const TNcGeneratorState& state);
// " D+" and the number in at least two digits (7 gives " D+07").
NcText FormatDWord(int32_t toolNumber);
// " S" and the fraction (clamped to 0..1) of 15000 rpm, rounded: 0.5 gives " S7500".
NcText FormatSpindleWord(float fraction);
// Dialects 39 and 108: the words " A", " B", " C" of those angles (radians, in X, Y, Z)
// that differ exactly from LastRotaryAngles, in degrees times RotaryFactorA, B or C; each
// written angle is remembered. At most 40 characters. Empty for every other dialect.
NcText FormatRotaryWord(const TVectorRecord& angles, TNcGeneratorState& state);

}  // namespace zevo

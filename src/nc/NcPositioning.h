// Positioning words and rapid XY blocks of NC output.
//
// WritePositioningBlock gives the axis words of a move, only those that changed against
// LastPosition (which it updates): X, then Y, then the depth word of the dialect. Every
// coordinate is first rounded to the dialect's resolution, so a change below what the
// dialect writes gives no word. Dialects 9, 12, 31 and 106 write every axis of a move.
#pragma once

#include <cstddef>

#include "core/VectorRecords.h"
#include "nc/NcGeneratorState.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcText.h"

namespace zevo {

// The axis words of a move to the position (at most 40 characters):
//   - dialects 9, 12 and 106: nothing when X, Y and Z all lie within 0.001 of LastPosition;
//   - X when it changed (always for 9, 12, 31, 106): " Z" + number with Dialect32Rotary,
//     FormatXAxisWord without its blank for 44, FormatXAxisWord otherwise;
//   - dialect 18 with the rotary axis: " Z" of -Z, then the Y word, and nothing more;
//   - Y when it changed (always for 9, 12, 31, 106, and for 1 with the rotary axis):
//     with Dialect32Rotary the change d as " H" of -RotaryFactor x d (nothing for d = 0);
//     FormatYAxisWord otherwise, joined with "," to words before it in dialect 44;
//   - Z when it changed (always for 9, 12, 31, 106): the depth word of the dialect
//     (negated for most: the path's depths are positive downwards).
NcText WritePositioningBlock(const TVectorRecord& position, TNcGeneratorState& state);
// Whether the axis words of the pass's moves are " X", " Y" and " Z" with the depth
// negated, each number in the common notation: no rotary axis and none of the dialects
// with words, a depth word or a notation of their own, nor those that write every axis.
bool WritesPlainAxisWords(const TNcGeneratorState& state);
// The plain axis words of a move, held as numbers until they are stored: X, Y and the
// depth word as WritePositioningBlock gives them for a dialect of plain words.
class PlainAxisWords {
public:
    // The words of the move to (x, y) at the depth z, all three rounded to the dialect's
    // resolution: those that changed against last (X and Y also when allXY), which then
    // takes them. False, with last unchanged, when a number needs the field.
    bool Make(float x, float y, float z, bool allXY, WholeNumberSuffix suffix, TVectorRecord& last);
    bool Any() const { return writeX_ || writeY_ || writeZ_; }
    // The words at out (room for kPlainPositionRoom characters); the end of them.
    char* Store(char* out) const;

private:
    CommonNumber x_, y_, z_;
    bool writeX_ = false, writeY_ = false, writeZ_ = false;
};
// Room for the words of WritePlainPositioningWords: three words of a blank, a letter and a
// number of the common notation.
inline constexpr size_t kPlainPositionRoom = 3 * 11;
// The axis text WritePositioningBlock gives (and LastPosition as it leaves it), written at
// out (room for kPlainPositionRoom characters) without a text of its own, for the moves
// whose words are the plain " X", " Y" and " Z" ones of the common notation; the number of
// characters (0 when nothing changed). -1, with nothing changed, for a move that needs
// WritePositioningBlock: a dialect with axis words, a depth word or a notation of its own,
// one that writes every axis, the rotary axis, or a number beyond the common notation.
int WritePlainPositioningWords(const TVectorRecord& position, TNcGeneratorState& state, char* out);
// Emits "G0" and both XY words of the position (FormatXYWords).
void WriteRapidXYBlock(const TVectorRecord& position, TNcGeneratorState& state);
// Emits "L", both XY words and " FMAX".
void WriteRapidXYFmaxBlock(const TVectorRecord& position, TNcGeneratorState& state);

}  // namespace zevo

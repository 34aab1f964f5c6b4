// Positioning words and rapid XY blocks of NC output.
//
// WritePositioningBlock gives the axis words of a move, only those that changed against
// LastPosition (which it updates): X, then Y, then the depth word of the dialect. Every
// coordinate is first rounded to the dialect's resolution, so a change below what the
// dialect writes gives no word. Dialects 9, 12, 31 and 106 write every axis of a move.
#pragma once

#include "core/VectorRecords.h"
#include "nc/NcGeneratorState.h"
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
// Emits "G0" and both XY words of the position (FormatXYWords).
void WriteRapidXYBlock(const TVectorRecord& position, TNcGeneratorState& state);
// Emits "L", both XY words and " FMAX".
void WriteRapidXYFmaxBlock(const TVectorRecord& position, TNcGeneratorState& state);

}  // namespace zevo

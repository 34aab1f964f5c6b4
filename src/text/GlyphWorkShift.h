// Moving the character being edited (kGlyphWorkFile) sideways: the character offsets of
// the text editor and the font editor shift its outline before it is stored again.
#pragma once

#include <string>

namespace zevo {

// Subtracts the distance from the X of every point record (ops 10, 11, 14 to 18, 25, 26)
// of kGlyphWorkFile; arcs follow their points. False when the file could not be read or
// written whole (a missing file is an empty character: true, nothing written).
bool ShiftGlyphWorkX(float distance);

}  // namespace zevo

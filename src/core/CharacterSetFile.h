// The name of the current font file (the character set the engraving-font engine holds
// in memory) and the small services around it.
//
// The engine keeps one font at a time: its header, its glyph data and its pair table.
// The name below is the only link between that font and its file: every routine that
// reads the current font again or rewrites it opens the file by this name, in the
// current folder of the process, and loading a font compares the requested name with it
// to decide whether the file has to be read at all (upper and lower case distinct).
//
// Who sets the name: SetCharacterSetFileName (the font converters, importers and
// editors, right after they wrote a font file) and the font loader (the name it loads).
// Who empties it: the start of the font engine, releasing the font (exit, workspace
// changes) and starting a new empty font. An empty name means that no font file is
// current; the font routines then skip opening the file and call DoNothing instead.
//
// Nothing here shows, logs or sets an error code.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"

namespace zevo {

// ---- Module state ------------------------------------------------------------------------

// Base name and extension (with its dot) of the current font file, never a folder; empty
// when no font file is current. At most 24 characters.
extern ShortString<24> CurrentFontFile;

// ---- Routines ------------------------------------------------------------------------------

// Makes the named file the current font file when it exists in the current folder;
// otherwise leaves no font file current. The folder of the name is dropped, base name
// and extension are kept, cut to 24 characters, and the existence test is made on that
// cut name (it clears a pending I/O error). An empty name, and a name without a dot
// (which has no base name), empty the cell without a test. A name with the wildcards
// "*" or "?" names no one file: it empties the cell (DoNothing is called). The font is
// never read here.
void SetCharacterSetFileName(const std::string& name);
// A copy of CurrentFontFile (empty when no font file is current).
void GetCharacterSetFileName(std::string& name);
// Called wherever the font routines find no usable font file; has no effect.
void DoNothing();
// Looks for the low 8 bits of the character in the list (positions 1 ... length) and,
// at its first position p, sets index := base + p. A character the list does not hold
// leaves the index as it was: the caller presets the value that means none (-1). The
// kerning-pair lookup numbers its built-in pairs with it.
void SetKeyIndexFromList(int16_t base, const std::string& list, uint16_t character, int16_t& index);

void ResetCharacterSetFile();

}  // namespace zevo

// Engraving fonts from ZEI fonts: ZEI characters 0 to 95 are decoded into vector records
// (in RecordBuffer, millimetres, untransformed), optionally moved to start at x = 0, and
// written as the glyphs of codes 32 to 127 of a new ".HZE" file.
#pragma once

#include <cstdint>
#include <string>

#include "text/FontEditorState.h"

namespace zevo {

// Decodes ZEI character code (0..99) of the loaded image into RecordBuffer[0 .. count-1]
// (count 0 for other codes). Sets ZeiDecodeError when a stroke op cannot be decoded (the
// character ends there) or the buffer is full.
void DecodeZeiCharacter(uint16_t code, int32_t& count);
// Moves the count decoded records left by the smallest x of their measured points
// (line points, moves that start something, arc ends and samples); the width stays.
void AlignGlyphLeft(int32_t count);
// Writes the HZE font from the loaded ZEI image (through a temporary file that replaces
// the target when complete) and frees the image. Decoding errors give the warning
// "Fehler im Zeichensatz!" and leave the font unregistered; otherwise it becomes the
// current character-set file, with the warning "Bereichsüberschreitung im Zeichen!" when
// a value was clamped. zeiName is used in the messages only.
void WriteHzeFromZei(const std::string& zeiName, const std::string& hzeName, bool alignLeft);
// The base name of the ZEI file with ".HZE", as a full path in the current folder.
void HzeNameForZei(const std::string& zeiName, std::string& hzeName);

// The file selection of a ".ZEI" file, starting in the folder kept in parameter-store
// section 50 (the chosen file's folder is kept there). Empty when cancelled.
void ChooseZeiFile(std::string& name);
// The same for an import (forExport false) or an export: the export starts in the folder
// kept in section 11 (the export folder) and asks for a name to save (the dialog asks
// before an existing file is replaced); the file stays until the export replaces it.
void ChooseZeiFile(std::string& name, bool forExport);
// The whole import: choose, load and convert a ZEI font, offer the font list, and hand
// the new ".HZE" name back in font (Loaded 1). A cancelled choice changes nothing.
void ImportZeiFont(TFontEditorState& font);

// Set by DecodeZeiCharacter, cleared by WriteHzeFromZei at its start.
extern uint8_t ZeiDecodeError;

// No decoding error noted.
void ResetZeiToHze();

}  // namespace zevo

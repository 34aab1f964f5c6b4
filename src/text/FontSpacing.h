// Whole-font passes of the font editor: spacing every character to its ink and scaling a
// font.
//
// NormaliseFontSpacing moves every character of the edited font so that its leftmost
// point lies at x = 0 and sets its advance to its ink width; the TrueType and other font
// converters run it after an import. ConvertFontToNeu scales the whole font and shifts it
// vertically, optionally followed by the spacing pass (command 8995).
//
// Both rebuild the font in a file beside it (".HLP" for the spacing pass, ".NEU" for the
// scaling pass; the wide glyph form, text/GlyphCoding.h) that replaces the font file only
// when it was written whole; a failed pass leaves the font, its ".BAK" copy and the
// current header as they were. Work file: kGlyphWorkFile holds the
// character being processed.
//
// Errors: no font in FontEditorState: message 390 in an error box; file errors set
// CalcErrorCode through the checked file operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "text/FontEditorState.h"

namespace zevo {

// Shifts kGlyphWorkFile to x = 0, sets state.CurrentWidth to its ink width (0 for an empty
// file or one of a single record) and appends its wide glyph stream to out; dataOffset
// grows by the bytes written. False when a read or write failed.
bool EncodeGlyphLeftAligned(TFileVar& out, int32_t& dataOffset, TFontEditorState& state);
// Appends the wide glyph stream of the records to out (pen changes dropped); dataOffset
// grows by the bytes written. False when a write failed.
bool AppendGlyphStream(const std::vector<TVectorRecord>& records, TFileVar& out, int32_t& dataOffset);
// The x range of glyph records (curves flattened with resolution 5): false when no point
// counts.
bool GlyphInkRange(const std::string& file, double& minX, double& maxX);
// Scales a vector file in place: points x := x s, y := s (y + offset); arc radii := r s.
void ScaleGlyphFile(const std::string& file, float offset, float scale);
// The spacing pass over the edited font; progress lines from text row `row`. True when the
// font was rewritten.
bool NormaliseFontSpacing(int16_t row, TFontEditorState& state);
// The scaling pass without questions: the font scaled by `scale` after the vertical shift,
// then (when normalise) the spacing pass. The font is first copied to its ".BAK" name.
// True when done.
bool ScaleFont(TFontEditorState& state, float shift, float scale, bool normalise);
// Command 8995: asks shift, scale and spacing (a form), then ScaleFont, then shows the
// glyph editor view.
void ConvertFontToNeu(TFontEditorState& state);

}  // namespace zevo

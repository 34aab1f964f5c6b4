// The font editor's character commands on the edited font (TFontEditorState): the advance
// width and the left edge of a character set with a vertical line that follows the
// cursor, characters copied, moved and deleted within the font, characters copied from
// one font into another, and the font's display name. Each works through the glyph work
// file kGlyphWorkFile ("VekAR3.TMP") and the glyph operations of the font file
// (ExtractGlyph, ReplaceGlyph, SetGlyphWidth).
//
// Every command needs a loaded font (Loaded 1 and a name); without one it shows message
// 390 as an error and changes nothing. A chooser cancelled ends a command; what it
// changed before stays in the font file. File errors stay in CalcErrorCode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/FontEditorState.h"

namespace zevo {

// The most glyph x positions collected for snapping the left edge.
inline constexpr size_t kMostSnapPositions = 10000;
// The width line spans y -3 ... 12 of the glyph sheet, in XOR with this colour.
inline constexpr uint16_t kWidthLineColour = 13;

// 8977: a character chosen from the table, its advance set where the user clicks (the
// cursor x rounded to 0.1 and not below 0, or a number typed on the status line) after
// the question of message 40.
void SetWidthInteractively(TFontEditorState& state);
// 8976: a character chosen, its left edge set where the user clicks (the cursor x; with
// the key F it snaps to the nearest x of the glyph's points, A switches that off; or a
// number typed); after the question of message 40 the glyph moves left by that x, is
// stored back and its advance shrinks by the same amount.
void SetOriginInteractively(TFontEditorState& state);
// 8981 (copy true), 8980 (copy false: move): source and target codes chosen in turn;
// the target takes the glyph and the advance of the source (an existing target glyph only
// after the question of messages 122 and 409); a move leaves the source without a glyph.
void CopyCharacters(bool copy, TFontEditorState& state);
// 8982: characters chosen in turn and deleted after the question of message 310.
void DeleteCharacters(TFontEditorState& state);
// 8983: a source and a different target font chosen; characters of the source are copied
// with their advances into codes of the target, the target code moving on by one each
// time. The edited font is current again afterwards.
void CopyCharactersBetweenFonts(TFontEditorState& state);
// 8987: the display name of the font edited in a panel with the file name and the
// automatic spacing gap; a confirmed new name is written into the font file's header.
void EditFontDisplayName(TFontEditorState& state);

// Subtracts dx from the x of every record of op 10, 11, 14, 15, 16, 17, 18, 25 and 26 of
// the glyph work file (arcs, op 13, carry no position). The file is replaced only when the
// whole of it was written.
void ShiftGlyphFile(float dx);
// The vertical line at x from y = -3 to 12 in XOR (colour 13): drawn twice it is gone.
void DrawWidthLine(float x);

// ---- Pieces of the commands ---------------------------------------------------------------

// The width line's x for a cursor x: rounded to 0.1 (halves to even), not below 0.
float WidthLineX(float cursorX);
// The x of the points of a glyph file for snapping: ops 10, 11, 16 and 18 and the end
// points of arcs (op 13, from the point before them), in file order, at most
// kMostSnapPositions.
std::vector<float> GlyphSnapPositions(const std::string& file);
// The collected x nearest to x (the first of equals); x itself when there is none.
float NearestSnapPosition(const std::vector<float>& positions, float x);
// The first code after `code` that has a glyph in the current font; 256 when none has.
uint16_t NextCodeWithGlyph(uint16_t code);

}  // namespace zevo

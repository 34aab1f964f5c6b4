// The font editor's view of one character: a fixed drawing sheet in character millimetres
// (x -3 to 24, y -5 to 15.4) with guide lines, a dot grid, the origin and a title line, and
// the character being edited (kGlyphWorkFile) drawn with its contour starts,
// direction arrows and curve kinds, as it will be cut.
//
// State read and written: FontEditorState (text/FontEditorState.h); the title stores the
// advance it shows as the current width.
#pragma once

#include <cstdint>
#include <string>

#include "core/ScreenLayout.h"

namespace zevo {

// The sheet, in character millimetres.
inline constexpr float kGlyphSheetMinX = -3.0f;
inline constexpr float kGlyphSheetMaxX = 24.0f;
inline constexpr float kGlyphSheetMinY = -5.0f;
inline constexpr float kGlyphSheetMaxY = 15.4f;

// The view set to the sheet, then RedrawGlyphView.
void ShowGlyphEditorView();
// The sheet and title, then the glyph work file in the editor colour with arrows.
void RedrawGlyphView();
// The user spans a rectangle; when one was spanned the view shows it, sheet and glyph
// drawn again.
void ZoomGlyphView();
// The guide lines, dots, origin marker and the title.
void DrawGlyphEditorGrid();
// The title line: message 401 without a font, else file, display name, code, character
// and advance (stored as FontEditorState.CurrentWidth).
std::string GlyphEditorTitle();
// A character code in three digits ("065").
std::string ThreeDigits(uint16_t code);
// The character in double quotes, "SPACE" in quotes for the blank.
std::string QuotedCharacter(uint16_t code);
// Draws a vector file of glyph records: lines in colour, contour starts marked, arcs,
// Bezier curves, splines and smoothed curves flattened, with direction arrows when
// arrows is set. drawMode is the raster operation (13 copy). Files shorter than one record
// draw nothing.
void DrawGlyphFile(const std::string& file, int drawMode, uint16_t colour, bool arrows);
// The extents of the glyph work file with curves and arcs included; 900 / -900 (so that
// any point widens it) when it has no points.
void GlyphFileExtents(TWorldRect& rect);

}  // namespace zevo

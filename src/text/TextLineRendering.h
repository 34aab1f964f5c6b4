// Text lines as lettering: a line of a sign text (TTextLine) measured, and its characters
// placed along the straight or curved baseline of its frame (TTextLineFrame, laid out by
// LayoutTextLine) and rendered in its engraving font (RenderGlyph).
//
// The text is in the DOS code page. Control codes inside it switch effects on and off;
// they take a character position but draw nothing. All effects are off at the start of a
// line; the percentages and angles come from the sign header (TSignParams):
//   24  size x Gr / 100                   25  size x Kl / 100
//   29  width factor x Ve / 100           19  letter spacing x Ve / 100
//   30  the text raised by Height x Ho / 100
//   31  the text lowered by Height x Ti / 100
//   15  slant angle + Ne degrees           4  vertical shear of Sv degrees
//   26  once: half a font unit forward    27  once: half a font unit back
// Any other code below 32 is a character without glyph: it takes no room, but it is the
// following character of the pair-spacing lookup of the character before it.
//
// A character's advance is its glyph width x scale x width factor (a space's times Wa),
// and the pair spacing behind it (pair value / 10 + letter spacing) x scale x width
// factor, where the following character is the next one that is none of the ten control
// codes, taken as typed (before the capitals of CaseMode "G").
#pragma once

#include <cstdint>

#include "core/TextSections.h"
#include "text/SignText.h"

namespace zevo {

// a..z and the small German and Nordic letters (ü é ä å æ ö) as capitals; changed is 1
// when the code was mapped, else 0 and the code comes back as it was.
uint16_t UpperCaseGlyphCode(uint16_t code, uint8_t& changed);
// The tangent of an angle in degrees.
float TanDegrees(float angle);
// Turns (x, y) by angle (radians, counter-clockwise) about the centre (centreX, centreY);
// note the order of the centre's coordinates.
void RotateAroundPoint(float& x, float& y, double angle, float centreY, float centreX);

// height := line.Height; width := the advance of the whole text in millimetres, with the
// base width factor (1 for Kind 'B', else the line's WidthFactor), at least 0.01 in
// magnitude (0.01 for an empty or damaged text). Then by Kind: 'B' WidthFactor := LineWidth
// / width and width := LineWidth; 'T' WidthFactor shrinks by LineWidth / width when the
// text is longer, and width := LineWidth; 'V' LineWidth := width. Makes the line's font
// current.
void MeasureTextLine(const TSignParams& header, TTextLine& line, float& height, float& width);
// Renders the characters of the line from Corner1 of its frame (or along its first arc)
// in the current drawing mode; a channel above 0 also receives their records. Nothing
// for an empty or damaged text or a LineWidth of 0.
void RenderTextGlyphs(const TSignParams& header, const TTextLine& line, const TTextLineFrame& frame,
                      uint8_t channel);
// The entry for every user: renders the line (RenderTextGlyphs) and leaves the caller's record
// as it was. Kind 'T' is laid out again as 'V' first, so that the frame fits the text as it is
// compressed. A mirrored line (WidthFactor below 0) written to a channel gets every contour
// reversed, so that it keeps the turning sense of normal text; the mirrored records go through
// kMirroredTextFile, long contours through kMirroredTextSpillFile. When these cannot be opened
// nothing is written to the channel and CalcErrorCode is set.
void OutputTextLine(const TSignParams& header, TTextLine& line, const TTextLineFrame& frame, uint8_t channel);

}  // namespace zevo

// Glyph rendering: one character of the current font as world geometry.
//
// RenderGlyph decodes the glyph stream (text/GlyphCoding.h), flattens arcs, Bezier
// curves, splines and smoothed curves into op-10 points, places every point with the
// caller's scale, width factor, slant, bend, rotation and position, and hands the records
// to a vector-file channel in blocks of up to 5000 (through the shared RecordBuffer),
// draws them on the screen, or both. The text-line renderer, the font chooser's preview
// and the font editor all call it.
//
// Decoding, in font units (points are transformed only when they leave the decoder):
// - 11 starts a contour; the start is pending and is emitted only before the next command
//   that draws (10, arcs, 14, 25, an opening 17); a second start replaces it, a start at
//   the end is never emitted.
// - 10 a line to its point; arcs (8, 9, 13) continue from the current point, their last
//   point snapped onto the contour start when it lies closer than 0.02 units (but not on
//   it); 14, 15 are the control points and 16 the end of a cubic Bezier curve; 17 opens
//   and closes an Akima spline through its 18 points; 25 collects control points of a
//   smoothed curve that 26 ends; 128 is a pen change, put out untransformed.
// Curves take CurveResolution points per span. Nothing is reported; a byte that is no
// command ends the glyph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

#pragma pack(push, 1)
struct TGlyphPlacement {
    uint16_t Channel;   // vector-file channel that receives the records; 0 = none
    uint16_t Code;      // the character; below 32 nothing is rendered
    float X, Y;         // the glyph origin, millimetres
    float Scale;        // millimetres per font unit
    float WidthFactor;  // horizontal factor; negative mirrors
    float Slant;        // x grows by y x Slant
    float Bend;         // y grows by (x - C) x Bend
    float Angle;        // rotation, radians, counter-clockwise
    uint8_t Centred;    // 1: C is half the advance width, else 0
    uint8_t Draw;       // 1: draw the records while rendering
};
#pragma pack(pop)
static_assert(offsetof(TGlyphPlacement, X) == 4 && offsetof(TGlyphPlacement, Angle) == 28);
static_assert(offsetof(TGlyphPlacement, Centred) == 32 && sizeof(TGlyphPlacement) == 34);

// Renders placement.Code of the current font, from GlyphBuffer when it exists, otherwise
// from the font file. With Centred 1 and an angle, X and Y of the record are moved so that
// the rotation turns the glyph about the caller's origin.
void RenderGlyph(TGlyphPlacement& placement);
// Renders code of the current font at (x, 0), scale and width factor 1, into the vector
// file (made anew through a channel); false when the file could not be opened.
bool RenderGlyphIntoFile(const std::string& file, uint16_t code, float x = 0.0f);
// Flattens glyph records (as decoded from a glyph stream or read from a glyph work file)
// at scale 1 without placement: the op-11 starts and op-10 points are appended to points,
// and, when ends is given, the number of points after each record (so a caller sees which
// points each record made).
void FlattenGlyphRecords(const TVectorRecord* records, size_t count, std::vector<TVectorRecord>& points,
                         std::vector<size_t>* ends = nullptr);

}  // namespace zevo

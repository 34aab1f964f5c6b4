// Marker symbols, arrows and labels: small figures drawn in screen pixels around the
// screen point of a world position, so that they keep their size at every zoom (single
// points, line starts, contour starts and path ends, picked points, the plate origin,
// direction arrows along paths, labels beside points).
//
// Unless a routine says otherwise it draws with the current colour, raster operation and
// line style; lines leave out their end pixel.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"
#include "ui/ViewTransform.h"

namespace zevo {

// The symbol of the kind at the screen point of the world point (x, y), in the current
// colour, raster operation and line style; drawn only when the screen point lies in
// GraphicArea, borders included. Kinds: 0 square (half size 2), 1 two squares (2 and
// 3), 2 plus, 3 cross with a flag, 4 triangle, 5 one pixel of palette grey 9, 6 X,
// 7 small circle with cross, 8 star, 9 filled square (half size 3), 10 kind 7 in a
// larger circle, 11 one pixel of the grey of the current colour number, 12 filled
// square (half size 4), 13 square (half size 3), 14 square (half size 1), 15 filled
// disc; any other kind draws nothing.
void DrawMarker(int16_t kind, float x, float y);

// The marker of a path point, only for points strictly inside the view window: a square
// of half size 3 in colour 2 at a contour start (op 11 or 27), else a triangle (kind 4)
// in colour 4. The colour stays selected.
void DrawRecordPointMarker(const TVectorRecord& record);
// Square outlines of half sizes n and, when n > 0, n - 1 around the screen point of
// (x, y), wherever it lies.
void DrawBoxMarker(int16_t n, float x, float y);
// DrawBoxMarker (n, X, Y) of a record; only X and Y are read.
void DrawBoxMarkerAt(const TVectorRecord& record, int16_t n);
void DrawBoxMarkerAt(const TVectorRecord2D& record, int16_t n);
// SetDrawMode (13, colour), then the cross and flag of marker kind 3 at the screen point.
void DrawCrossFlag(int16_t sx, int16_t sy, uint16_t colour);
// An arrow head at `to` pointing along from -> to, 2s long and 2s wide with s the view
// height / 180 (the same size on the screen at every zoom); the world pen ends at `to`.
// Nothing for two equal points.
void DrawArrowHead(const TVectorRecord& from, const TVectorRecord& to);

// A label beside the screen point of (x, y): the text in the colour on a white box, to
// the right and below the point (placement 1: 2 pixels higher, else 14), moved to the
// left or above it when it would reach over the right or bottom edge of GraphicArea;
// nothing when it would lie wholly outside the area.
void DrawPointLabelAt(const std::string& text, uint16_t colour, int16_t placement, float x, float y);
void DrawPointLabel(const std::string& text, uint16_t colour, float x, float y);

// Shows the direction of every path of a vector file: arrow heads along the paths (at
// most one per 5 pixels), a square at each contour start and a triangle at each path end;
// in box mode small squares at the points instead of the arrows. Nothing when the file
// cannot be opened.
void DrawFileDirections(const std::string& name, bool boxMode);

// Lines from (x1, y) to (x2 + 1, y) for y = y1 ... y2, covering the columns x1 ... x2.
void FillRectByLines(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// XOR-fills a world rectangle lying wholly in the view window (else nothing); drawing it
// twice restores the picture.
void XorWorldRect(const TWorldRect& rect, uint16_t colour);

}  // namespace zevo

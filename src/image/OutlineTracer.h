// Tracing the scan raster into outlines: closed contours along the pixel edges, half a
// pixel outside the centres of the boundary pixels.
//
// Both engines walk the ink's boundaries (image/TraceWalk.h) over the blocks of
// "Scan0.TMP" with "Scan1.TMP" as the mark swap file, hold back the first six points of
// each walk (a walk of fewer than seven pixels writes nothing) and turn the walked pixel
// centres into corners (image/OutlineCorners.h).
//
// - The outline engine (RunOutlineTracer) passes the corners through the point-reduction
//   stage of the centre-line tracer: tolerance ScanLineWidthClass / 4 pixels, mode by
//   ScanTraceKind, a draw within one pixel of a pending move dropped. Records are written
//   500 at a time.
// - The width-outline engine (RunWidthOutlineTracer) keeps every true corner: the corner
//   construction follows staircases along the pixel edges, the corners are collected in a
//   list of at most 5000 points that drops only points lying exactly on a straight line,
//   and a corner between two straight runs is written as op 18 (drawn as a move). A
//   contour of more corners than the list holds is written in pieces, none lost. Records
//   are written 1000 at a time.
//
// Output: a headerless file of 13-byte TVectorRecords, each contour a move followed by
// draws (and op 18 corners) back to its first point. A point (column c, row r from the top,
// both in pixels, .5 on a pixel edge) lies at X = c x pw + x0, Y = (ScanHeight - r) x ph + y0.
//
// Errors (CalcErrorCode after a run), as for the centre lines:
//   0      done;
//   1      cancelled with Escape (confirmed with message 29), the target without its final
//          flush; also a run refused before tracing (message 4143 for a raster the block
//          table cannot hold, message 59 when the disk lacks twice the raster's size);
//   1001 ... 1011 a file operation failed; a short write of the output also shows
//          message 8 and ends the run with 1011.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The points a width outline's corner list holds before it is written.
inline constexpr int32_t kWidthPointList = 5000;

// The trace of the raster-image workspace and the relief slicing: pumps the messages, clips
// drawing to the graphics area, draws in copy mode with colour 1, runs RunOutlineTracer and
// resets the clip window. factor, firstScreenRow and reduced are the display state at which
// the progress is drawn.
void TraceOutlines(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0, float y0,
                   const std::string& target);
void RunOutlineTracer(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                      float y0, const std::string& target);

// The same frame around RunWidthOutlineTracer.
void TraceWidthOutlines(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                        float y0, const std::string& target);
void RunWidthOutlineTracer(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                           float y0, const std::string& target);

}  // namespace zevo

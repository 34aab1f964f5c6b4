// The two rounded spirals of the clearing-pattern menu (command 855, items 5 and 6):
//
// - the rounded rectangle: a rectangular spiral over the plate rectangle shrunk by the edge
//   offset whose corners are arcs of the corner radius; the radius shrinks with the rings
//   once a ring is narrower than twice the radius. The pattern is appended to the current
//   layer.
// - the plate spiral: a spiral over the whole plate whose X and Y steps are proportional to
//   the plate's sides, so that it closes on the centre from all four sides at once. Each
//   corner is rounded by a quadratic curve whose setbacks are the corner's distances to the
//   plate edges: the outer laps keep sharp corners, the inner ones grow nearly circular.
//   The pattern replaces the contents of the current layer.
//
// Both read and write the pattern fields of parameter-store section 5 (kind, edge offset,
// step, corner radius) and write op-11/op-10 records with Z 0, each drawn in the layer pen.
// Kinds "R" and "T" reverse the new pattern only; what the layer held before keeps its
// direction.
#pragma once

#include <vector>

#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

// The rounded rectangle over the working rectangle (x0, y0) ... (x1, y1), which also clips
// the entry arc. Kinds "S" and "R" run counterclockwise inwards, "U" and "T" clockwise
// inwards; "R" and "T" come out reversed. The corner radius is held to half the working
// width and height. The first record is always a contour start. Nothing for a rectangle
// without area or a step at or below 0.
std::vector<TVectorRecord> MakeRoundedRectanglePattern(char kind, float x0, float y0, float x1, float y1, float step,
                                                       float cornerRadius);

// The steps of the plate spiral: the larger half extent of the plate gets the full step,
// the other one in proportion.
void PlateSpiralSteps(float xMin, float yMin, float xMax, float yMax, float step, float& dx, float& dy);

// The corner points of the plate spiral before rounding: kind "T" from the centre outwards
// counterclockwise, any other kind ("U") clockwise inwards from one Y step below the plate.
// Nothing for a plate without area or a step at or below 0.
std::vector<TVectorRecord2D> PlateSpiralCorners(char kind, float xMin, float yMin, float xMax, float yMax,
                                                float step);

// The plate spiral as written: the corners of PlateSpiralCorners rounded by their distances
// to the plate edges, records within 0.001 in X and Y of the one before left out.
std::vector<TVectorRecord> MakePlateSpiralPattern(char kind, float xMin, float yMin, float xMax, float yMax,
                                                  float step);

struct TChoiceMenu;
// The picture menu of the kinds that F2 on a form's kind row opens; tests put their own
// choice in.
extern TestSeam<void(TChoiceMenu& menu)> SpiralKindMenuSeam;

// Menu item 5: the rounded rectangle's form (kind, edge offset, step, corner radius); on OK section 5 is stored, an undo snapshot of
// the current layer taken and the pattern appended to it.
void RunRoundedRectanglePattern();

// Menu item 6: the plate spiral's form (kind U or T, step); on OK section 5 is stored and, when the plate has an
// area, an undo snapshot taken and the current layer rewritten with the pattern.
void RunPlateSpiralPattern();

}  // namespace zevo

// Finding the text line under a point of the drawing, and the current text line at start.
//
// A line is hit when the point lies inside the polygon of its frame: for straight text the
// quadrilateral P1 P2 P3 P4, for arc text P1, the points of the baseline arc, P3, the points
// of the top arc and P1 again (the band between the two arcs). Lines are tested in order,
// so of overlapping lines the one with the lower number is found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/SignText.h"

namespace zevo {

// A closed polygon point (x, y).
struct TPolygonPoint {
    float X, Y;
};

// The hit polygon of a laid-out line's frame (closed: the first point again at the end).
std::vector<TPolygonPoint> TextLineHitPolygon(const TTextLineFrame& frame);
// Even-odd test with a ray towards +x; a point level with a vertex (within 0.00001) is
// raised by 0.00002 first.
bool PointInPolygon(const std::vector<TPolygonPoint>& polygon, float x, float y);
// The first line (lowest number) of the sign text file on the layer (any layer when layer
// < 0) whose frame contains (x, y); 0 when none.
int16_t FindTextLineAt(const std::string& fileName, int16_t layer, float x, float y);
// Tracks the cursor until a button is down: the right button gives -1, any other the line
// under the cursor on any layer (0 none); (x, y) is the cursor point.
int16_t FindTextLineAtClick(const std::string& fileName, float& x, float& y);

// Called once by the main loop before its first command: record n of "HS01.TMP" becomes
// CurrentTextLine and CurrentTextLineFrame when the file holds it whole and the header
// counts it; otherwise the default line and a cleared frame are written as record n and
// become current. A number below 1 is taken as 1.
void LoadCurrentTextLine(int16_t& n);

}  // namespace zevo

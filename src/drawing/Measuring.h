// Measuring on the drawing: the distance and direction between two picked points, a
// rubber-band distance from a kept reference point, and the position of a point within
// the plate. Nothing in the drawing changes; the results go to the status line and the
// marks drawn in XOR are taken off again, so the view is left as it was.
#pragma once

#include <cstdint>
#include <string>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// Mode bits of DrawDimensions.
inline constexpr uint8_t kDimensionsAllLayers = 8;     // search the points in all visible layers
inline constexpr uint8_t kDimensionsShowLayers = 4;    // draw the visible layers with their directions first
inline constexpr uint8_t kDimensionsPlatePosition = 1; // low bits 1: position within the plate; 0: distance

// "dx=.. dy=.. R=.. Wi=.." from `from` to `to`, each number with 4 decimals and no leading
// blanks; the angle in degrees lies in -90 ... 270 (straight up 90, straight down -90).
std::string FormatDistanceReadout(const TVectorRecord2D& from, const TVectorRecord2D& to);

// The two lines of the position readout of p within the plate (x1, y1)-(x2, y2):
// "X =x  Y =y  Z =z" and the distances from the left, bottom, right and top edges,
// each labelled with its short message text (negative outside the plate).
void FormatPlatePosition(const TVectorRecord& p, const TWorldRect& plate, std::string& line1,
                         std::string& line2);

// Commands 600 (mode 12) and 606 (mode 13). Puts the active objects back into the current
// layer; without data in any layer shows error message 42. 600 asks for two points (each
// moved onto the nearest point of the visible layers) and shows the distance readout;
// 606 asks for one point and shows its position within the plate, with cross lines
// through it. Waits for a key or a click, takes its marks off and clears the status line.
void DrawDimensions(uint8_t mode);

// Command 601: a rubber band from the reference point of parameter-store section 0 to the
// cursor with the distance readout; a left click makes the cursor point (with Shift: the
// nearest point of the current layer) the new reference; the right button ends and stores
// the reference in section 0.
void MeasureDistance();

}  // namespace zevo

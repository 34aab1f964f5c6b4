// Freehand strokes: the path of the mouse while a button is held, recorded into a vector
// file of 13-byte records (an op-11 start and op-10 points, Z 0), drawn in the current
// layer's pen while it is drawn and, on request, smoothed by the arc fitting (form 7, the
// arcs re-sampled into points) through the scratch file kScratchFile.
//
// A stroke that has once left the capture distance around its start and comes back within
// it ends there, closed, with its last point exactly on the start. The capture distance is
// max(8, the cursor's capture circle CursorCircleRadiusPx) pixels; while that circle is 0
// the cursor also snaps to the guide lines (SnapPointToGuideLines).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

// Flags.
inline constexpr uint8_t kFreehandDraw = 1;    // draw the stroke while it is drawn
inline constexpr uint8_t kFreehandSmooth = 2;  // smooth it afterwards

// Records a stroke into the file (created anew). closed: the stroke ended on its start.
// Changes no file but the named one (and the scratch file while smoothing).
void FreehandLine(const std::string& fileName, uint8_t flags, bool& closed);

// The guide-line snapping of the stroke's points (SnapPointToGuideLines).
extern TestSeam<void(TVectorRecord& point)> SnapPointToGuideLinesTestSeam;

}  // namespace zevo

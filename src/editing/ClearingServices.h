// Services of the machining commands on contour files: the clearing paths of the
// contour-clearing workspace sorted and linked inside their boundary, an offset of the
// active objects in two steps, and the rounding of closed contours by three offsets.
//
// The machining commands (src/machining) lie below this folder and call these through
// hooks filled at start-up.
//
// Work files (13-byte records, in WorkFolder): "VekAR10.TMP" (kPathBuildFile) and
// "VekAR11.TMP" (kFirstRingFile) hold the offsets, "VekAR2.TMP" (kScratchFile) the one
// contour being rounded; the clearing paths are the work file of layer 10 of the clearing
// workspace ("WLayer10.TMP").
//
// The offsets read the special cutting parameters (parameter-store section 7): the corner
// rounding angle and the offset side, which is set here for each step. Offset engine
// errors arrive as a positive CalcErrorCode.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// When "WLayer10.TMP" holds at least 15 records: its records from the 13th on (the paths
// behind the twelve records of its tool head) are sorted for the shortest travel and
// chained again behind the tool head, inside the contours of the work file of
// boundaryLayer ("WLayer<boundaryLayer>.TMP"), forwards and always linked, drawn in pen,
// with the link step as the link limit. Fewer records: nothing changes.
void SortLayerPathsForClearing(int16_t boundaryLayer, int16_t pen, float step);

// The active objects ("VekAR1.TMP") offset by distance on side 0 into "VekAR10.TMP", that
// offset by twice the distance on side 1 into "VekAR11.TMP", which is appended to the
// current layer (drawn in its pen) when it holds more than one record. A positive
// CalcErrorCode is reported at the end (ReportCalcError).
void OffsetActiveContoursTwice(float distance);

// Rounds every closed contour of file by three offsets, outwards by distance, inwards by
// twice the distance and outwards again, with the given corner rounding angle (degrees),
// and appends each result to the current layer, drawn in its pen. Contours of fewer than
// 4 records are skipped; a contour of any length is taken whole. An open contour (start
// and last point further apart than 0.001 mm) shows warning 1641, sets CalcErrorCode to 1
// and ends the walk. A rounding that vanishes (an offset of one record or less) or fails
// (positive CalcErrorCode) adds nothing for that contour.
void CollectMillingPathStarts(const std::string& file, float distance, float roundingAngle);

}  // namespace zevo

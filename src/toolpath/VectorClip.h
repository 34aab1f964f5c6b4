// Clipping a vector file to an axis-parallel rectangle.
//
// ClipVectorFileToRect copies the source into a target created anew and keeps only what
// lies inside the rectangle: the line from the current point to every op-10 or op-12
// record is cut at the rectangle's border (Z interpolated), a path that enters the
// rectangle starts again with an op 11 at its entry point, and the kept op 10, 11 and 12
// records are shifted by minus the offsets. Path header and state records (ops 1, 5, 6,
// 7, 9, 150 to 157) pass unchanged; op 11 only sets the current point; every other op
// (arcs, curve points, moves, pens) is dropped. Afterwards RemoveEmptyPathBlocks takes
// out the path blocks that lost all their lines.
//
// File names without a folder are taken in WorkFolder.
//
// Failures: a source or target that cannot be opened leaves the target empty or as it
// was; the record files set ReliefStatus (1001 open, 1008 create, 1011 read or write).
#pragma once

#include <string>

namespace zevo {

// With draw set every written record is also drawn in its unshifted position (copy mode,
// colour 12): ops 10 and 12 as lines, op 11 as a move.
void ClipVectorFileToRect(const std::string& source, const std::string& target, bool draw, float minX, float minY,
                          float maxX, float maxY, float offsetX, float offsetY);

// Rewrites the file without the blocks from an op 1 to the next op 9 that hold no line
// record (op 10, 11 or 12); an op 9 with no op 1 before it and no line since the previous
// op 9 drops everything written before it.
void RemoveEmptyPathBlocks(const std::string& fileName);

}  // namespace zevo

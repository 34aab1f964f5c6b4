// Block reduction of relief files: the relief is shrunk by whole factors rx x ry, each
// output cell taking the highest of its block of input cells, so that a reduced relief
// never lies below the relief it stands for. Empty cells are the lowest values: a block
// is empty only when all of its cells are.
//
// The target's header is the source's with Columns = ceil(Columns / rx), Rows =
// ceil(Rows / ry), cell sizes times the factors and the title "reduziert mit rx= 2 ry= 3"
// (each factor right-aligned in two characters). The range is tracked over the output
// cells: MinRaw (least non-empty) and MaxRaw of a 16-bit relief, MinHeight and MaxHeight
// of a float relief (whose MinRaw and MaxRaw stay as they were). Rows stream through; no
// relief is held whole.
//
// ReliefStatus of the two plain reducers (they do nothing while it is set already):
//   1001 the source cannot be opened, 1008 the target cannot be created,
//   1011 a short header read or a short write, 1080 no memory for the row buffers.
// ReduceReliefRaster shows message 8 instead for every failure.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefHeader.h"

namespace zevo {

// The largest factor of a block reduction on each axis.
inline constexpr int32_t kMaxReduceFactor = 50;
// The automatic reduction keeps at least about this many cells on each axis.
inline constexpr int32_t kReduceKeepCells = 600;
// Sources with more rows than this show a progress bar in ReduceReliefRaster.
inline constexpr int32_t kReduceProgressRows = 500;

// The title of a reduced relief: "reduziert mit rx=" rx " ry=" ry, each in two characters.
std::string ReducedReliefTitle(int32_t rx, int32_t ry);

// The factors ReduceReliefFile takes for a wanted cell size: trunc(cellSize / CellSizeX),
// at most Columns and at most round(Columns / 600); the same in Y.
void ChooseReduceFactors(const TReliefHeader& header, float cellSize, int32_t& rx, int32_t& ry);

// Block reduction of a 16-bit relief file (ReliefStatus as above).
void ReduceReliefFile16(const std::string& source, const std::string& target, int32_t rx, int32_t ry);
// Block reduction of a float relief file (HeightKind 10).
void ReduceReliefFileFloat(const std::string& source, const std::string& target, int32_t rx, int32_t ry);
// The 16-bit reduction as a command step: a progress bar by output rows when the source has
// more than 500 rows, Escape polled, message 8 for a file that cannot be opened, a short
// header or missing memory. True when the target was written whole.
bool ReduceReliefRaster(int32_t rx, int32_t ry, const std::string& source, const std::string& target);

// Writes a reduced copy of the source into the target (ChooseReduceFactors; the float
// reducer for HeightKind 10), or a byte copy when the wanted size is not above 0 or both
// factors are 1.
void ReduceReliefFile(const std::string& source, const std::string& target, float cellSize);
// ReduceReliefFile from the relief working file into "RELAR1.TMR".
void ReduceRelief1(float cellSize);

}  // namespace zevo

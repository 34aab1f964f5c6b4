// A file of 3D points and lines (13-byte TVectorRecords, as the point-text imports write
// them) drawn into an existing 16-bit relief file: every point becomes a cell height, every
// line is drawn cell by cell with its height interpolated, the gaps between lines are
// closed, the cells nothing reached get a base height, and the relief is saved.
//
// The relief file's header fixes the raster (rows, columns, ZStep, OriginZ); its old cells
// are not read. The extents of the points map onto the cell centres: column c lies at
// minX + c x dx with dx = (maxX - minX) / (Columns - 1), row r at minY + r x dy likewise;
// row 0 is the row of minY, and the relief is saved with its rows reversed so that the
// file holds the top row first. A point's height is maxZ - Z, its raw cell round(height /
// ZStep) (without OriginZ).
//
// Records: op 10 draws a line to the point at height maxZ - b (its own Z unused); op 11
// and 27 start a line at the point (height maxZ - Z for Z >= 0, else 0); op 12 draws a line
// to the point at height maxZ - Z; op 156 sets the base b to its Y; other ops are skipped.
// The first line starts from cell (0, 0) at height 0.
//
// ReliefStatus (core/QuietFiles.h) after the call:
//   0    the relief was saved
//   1    Escape during the reading: the file keeps the new header and its old cells
//   2    a relief of fewer than 2 rows or columns, a float relief, or extents without
//        width in X or Y: nothing is written
//   1001, 1011  the vector file could not be opened or read; 1080 no memory for the
//        rows: nothing more is written
//   any other code of the quiet header access or of the save
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

// The relief file's header is not usable for these extents (see above).
inline constexpr int16_t kReliefStatusBadRaster = 2;

// Plot modes: a cell keeps the higher value, or the lower one (an empty cell takes the new
// value). Any other mode keeps the higher one.
inline constexpr uint8_t kPlotKeepHigher = 1;
inline constexpr uint8_t kPlotKeepLower = 2;

// Fills the cells of reliefFile from the records of vectorFile (see above). The cells
// start at initialValue as a raw value (-32767: empty). Gaps: with rowGap or columnGap
// above 2 empty runs along rows of up to rowGap cells and then along columns of up to
// columnGap cells are filled, otherwise only single empty cells along rows. Then every
// cell still empty becomes round((minZ - OriginZ) / ZStep), MinRaw and MaxRaw are
// computed and the relief is saved (whole or not at all). The title, cut to 63
// characters, goes into the header, which is written back before the records are read.
// The progress bar counts records; Escape is tested after every 16th record.
void RasterizeVectorFileToRelief(const std::string& vectorFile, const TExtentsPair& extents,
                                 const std::string& reliefFile, uint8_t plotMode, int32_t columnGap, int32_t rowGap,
                                 float initialValue, const std::string& title);

}  // namespace zevo

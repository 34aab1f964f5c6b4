// The import of Windows metafiles: the polygon, polyline and poly-polygon records of a
// ".WMF" file (with or without the 22-byte placeable header) become contours of the
// current layer; every other record is skipped. No mapping mode, window or viewport is
// applied: a metafile unit is 25.4/600 mm, X and Y as they are, Z 0.
//
// A record is its size in 16-bit words (32-bit), its function (16-bit) and its body.
// Reading ends at function 0, at the end of the file, at a record whose size is below 3
// words (a record cannot be shorter than its own size and function) and on a confirmed
// Escape. A record's body is read whole, whatever its size, as far as the file holds
// it; a point or polygon count is cut to the points the body holds.
//
// A file without a metafile header (type 1 or 2, 9 words) or that gives no point is refused
// with its name (core/DamagedFiles.h); one that ends before its end record is kept only
// when the user says so (the import command takes it back otherwise).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The metafile unit in millimetres.
inline constexpr double kWmfUnit = 25.4 / 600.0;

// Appends the contours of the metafile to targetFile (a vector file) and draws them in
// the current layer's pen colour; then recounts the layer records and zooms to the
// extents. Nothing happens when the target cannot be opened. The number of records
// appended.
int32_t ReadWmfFile(const std::string& name, const std::string& targetFile);

// 3018: asks for the metafile and reads it into targetFile.
void ImportWmf(const std::string& targetFile);

}  // namespace zevo

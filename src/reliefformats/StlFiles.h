// STL meshes (ASCII or binary) become a vector file of triangles: three op-12 records
// (X, Y, Z) per facet in the order of the facets, no header; normals and attribute
// bytes are dropped. Also the scaling of every coordinate of a vector file.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

// The title of a binary mesh: "STL - Bin", the code-page byte of a-umlaut, "r ", the
// facet count of its header, " Faces " and the header text up to its first zero byte.
inline constexpr const char* kStlAsciiTitle = "STL - ASCII ";
inline constexpr const char* kStlBinaryTitle = "STL - Bin\x84r ";

// The file is ASCII when its first line (leading blanks dropped) begins "SOLID" and its
// second "FACET NORMAL", in any case; every other file is binary.
bool IsAsciiStl(const std::string& stlFile);

// How much of a mesh a reading took: the whole file; a file cut short (a binary mesh with
// fewer facets than its header counts, an ASCII mesh ending inside a facet or without
// "ENDSOLID"), whose facets read so far are kept; or a damaged file (a vertex that is not
// a finite number, or a span too wide for a float, or one that ended before its first
// facet), of which nothing is kept.
enum class StlRead : uint8_t { Whole, Cut, Damaged };

// Reads the mesh into the vector file; the extents start at (100000, 100000, 1000000)
// .. (-100000, -100000, -1000000) and are widened by every vertex; the title is cut to
// titleLength. ReliefStatus: 0, 1 when Escape ended the reading (the triangles read so
// far are written), or the quiet file codes (1001 open, 1008 create, 1011 write).
// ASCII vertex numbers that cannot be read give 0 for that coordinate and the rest. A
// damaged file leaves the vector file empty and the extents at their start.
StlRead ReadStlFile(const std::string& stlFile, const std::string& vectorFile, TExtentsPair& extents,
                 std::string& title, uint8_t titleLength);

// Multiplies X, Y and Z of every record of a vector file, whatever its op.
void ScaleVectorFileXYZ(const std::string& vectorFile, float factor);

}  // namespace zevo

// Readers that bring a 3D object into the triangle work file "VekAR2.TMP" (kScratchFile),
// from which the triangle reliefs (reliefformats/TriangleReliefs.h) are rendered.
//
// Face layout (DXF 3DFACE entities), five TVectorRecords per face: corner 1 (op 11),
// corners 2, 3 and 4 (op 12), then corner 1 again (op 12); a triangle face repeats its
// third corner as its fourth. X, Y, Z in mm as read.
// Triangle layout (STL meshes): three records per triangle, written by ReadStlFile.
//
// Both selections remember their folder in parameter-store section 50.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

struct TObjectImport;

// Faces are written when this many records wait in RecordBuffer before a new face.
inline constexpr int32_t kFaceFlushRecords = 4995;
inline constexpr int32_t kFaceRecords = 5;
// Z of the empty extents pair of the face reader (minimum; the maximum is its negative).
inline constexpr float kEmptyFaceZ = 1000000.0f;
// Colours of the status lines the readers write.
inline constexpr uint16_t kTriangleStatusBackground = 261;
inline constexpr uint16_t kTriangleStatusText = 274;

// Reads the 3DFACE entities of a DXF text file (wherever they stand, blocks included)
// into a new face-layout target through a 13-byte channel; the extents start empty (X
// and Y as InitBounds3D, Z at +-1,000,000) and widen by corners 1 to 4 of every stored
// face. A source of fewer than 2 bytes is not read: the target is left empty and the
// extents empty. Group "999" comments show in status row 1. An entity whose corner value is
// missing or not a number is dropped; the Z of corner 4 (group 33) ends and stores the
// face. Escape ends the reading; the faces read so far stay in the target. Open and read
// failures set CalcErrorCode through the channel and file routines. True when the reading
// came to the drawing's end ("0" "EOF"); false for a file cut short, ended by Escape or
// refused.
bool ReadDxf3DFaceFile(const std::string& sourceFile, const std::string& targetFile, TExtentsPair& extents);

// With the object's mode 0 and no file name: the file selection for ".STL" (open, folder
// of section 50, written back) names the file. An empty name stays when cancelled.
void ChooseStlFile(TObjectImport& object);

// ReadStlFile into the target (title up to 255 characters); CalcErrorCode := the reader's
// ReliefStatus (read and cleared); when that is 0 the solid's title goes into status
// row 0. A damaged mesh gives the error box 4966 with the file's name (nothing read, the
// extents empty), a mesh cut short the question 4967 with the name, whether its facets are
// taken (no: CalcErrorCode 1).
void ReadStlIntoTriangleFile(const std::string& sourceFile, const std::string& targetFile, TExtentsPair& extents);

// The number in a DXF value line: its first run of number characters (digits, "+", "-",
// ".", "E", "e"); false when there is none, the run is not one number, or the number lies
// beyond the 32-bit float range.
bool ParseDxfNumber(const std::string& line, double& value);

}  // namespace zevo

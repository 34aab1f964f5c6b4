// The relief as a surface of flat facets for other CAD/CAM systems and 3D printers:
// binary STL (plain, connected, closed) and DXF 3DFACE entities by an adaptive tiling,
// and DXF 3DFACE entities of every cell square.
//
// The adaptive writers cover the raster with rectangles as large as the surface allows
// within a tolerance: the raster is cut into tiles (the smaller of Columns / 6 and
// Rows / 6, rounded up, on each side), and a tile that is not flat is halved again and
// again. A rectangle is flat when the bilinear surface through its four corners is
// nowhere farther than the tolerance from a cell. Rectangles without width or height
// (the last tile band of a raster whose Rows - 1 or Columns - 1 is a multiple of the
// tile size) add no area and are skipped.
//
// Grid point (col, row): x = col x CellSizeX + OriginX, y = (Rows - 1 - row) x
// CellSizeY + OriginY, z = raw x ZStep + OriginZ; row 0 is the top row of the file.
// Empty cells count as MinRaw in every export.
//
// Binary STL: 80 header bytes ("ZVS: " and the relief title, at most 79 characters,
// zero bytes after), the facet count (u32, written last), 50 bytes per facet (normal,
// three vertices as f32 mm, attribute 0). Facets are counter-clockwise seen from above;
// the normal of every facet is its upward unit normal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ReliefMemory.h"

namespace zevo {

// Export kinds.
inline constexpr uint8_t kSurfaceStl = 0;
inline constexpr uint8_t kSurfaceDxf = 1;
inline constexpr uint8_t kSurfaceVda = 2;
inline constexpr uint8_t kSurfaceStlConnected = 10;
inline constexpr uint8_t kSurfaceStlClosed = 11;

// The rectangle list of kinds 10 and 11 in WorkFolder, 32-byte records; it exists only
// during one export. Kind 10: col1, row1, col2, row2 and the raw heights of A, B, D, C
// (i32); kind 11: x1, y1, x2, y2 (of A and C) and z of A, B, D, C (f32 mm).
inline constexpr const char* kSurfaceRectFile = "STLRecSi.TMP";
inline constexpr int32_t kSurfaceBlockCount = 6;
// The tolerance in mm: an f32 at bytes 4 to 7 of parameter-store section 55 (8 bytes).
inline constexpr int16_t kSurfaceToleranceSection = 55;
inline constexpr uint16_t kSurfaceToleranceSectionSize = 8;
// Caption of the tolerance dialog (12 characters).
inline constexpr int16_t kMsgSurfaceTolerance = 3101;
// Points collected on one edge of a rectangle in the connected pass.
inline constexpr int32_t kMaxEdgePoints = 5461;
inline constexpr size_t kStlHeaderSize = 80;
inline constexpr size_t kStlFacetSize = 50;

// Called with the number of facets (faces, patches) written so far.
using SurfaceProgress = std::function<void(int32_t faces)>;

// The face-count display of the exports: the number and " Faces" at text cell (1, 2).
void ShowSurfaceFaceCount(int32_t faces);

// The tolerance of section 55 and its write-back.
float ReadSurfaceTolerance();
void WriteSurfaceTolerance(float tolerance);

// The tolerance dialog over the relief raster panel: false when it was cancelled;
// otherwise the value (0.001 .. 100 mm) is stored in section 55.
bool AskSurfaceTolerance(float& tolerance);

// The export front end of the relief export menus: the file selection (".STL" for
// kinds 0, 10, 11, ".DXF" for 1, ".VDA" for 2; folder of section 11), the tolerance, and
// the writer of the kind. False when nothing was written or the writing failed.
bool RunReliefSurfaceExport(uint8_t kind);

// Kinds 0, 1, 10, 11 of the relief file: message 42 without relief data; the relief is
// loaded and written. A write error shows message 8; false then (a file of that name stays
// as it was), and false without relief data.
bool ExportReliefTiledSurface(const std::string& reliefFile, const std::string& outputFile, int32_t blockCount,
                              uint8_t kind, float tolerance);

// The adaptive writer on a loaded 16-bit relief. False when the output or the rectangle
// list could not be written (ReliefStatus holds the quiet file code). Esc ends the
// tiling or the post pass with a shorter, well-formed file.
bool WriteReliefTiledSurface(const TMemoryRelief& relief, const std::string& outputFile, int32_t blockCount,
                             const SurfaceProgress& progress, uint8_t kind, float tolerance);

// The DXF grid export of the working relief: file selection (".DXF", section 11), then
// WriteDxf3DFaceGrid. Relief code 3314.
void ExportDxf3DFace();
inline constexpr int16_t kExportDxf3DFaceCommand = 3314;
// One 3DFACE per cell square: (Rows - 1) x (Columns - 1) faces. A relief file shorter
// than its header writes only the end groups. A write error shows message 8; false.
bool WriteDxf3DFaceGrid(const std::string& reliefFile, const std::string& dxfFile);

// ---- Shared by the VDA-FS writer ----------------------------------------------------------

// The raw cells of a 16-bit relief with empty cells as MinRaw.
std::vector<int16_t> SurfaceCells(const TMemoryRelief& relief);

// An output file of bytes written through the quiet routines in blocks; Failed() after
// any failed step (ReliefStatus holds its code). A user's file (CreateUserFile) is written
// as its save temporary beside it, which Close puts in place with one rename only when
// every step went well; otherwise the temporary is deleted and the file stays as it was.
class SurfaceOutput {
public:
    SurfaceOutput() = default;
    ~SurfaceOutput();
    SurfaceOutput(const SurfaceOutput&) = delete;
    SurfaceOutput& operator=(const SurfaceOutput&) = delete;

    bool Create(const std::string& name);
    bool CreateUserFile(const std::string& name);
    void Put(const void* bytes, size_t count);
    void PutText(const std::string& text) { Put(text.data(), text.size()); }
    // The text and CR LF.
    void PutLine(const std::string& text);
    // Writes the bytes at a position already written (after flushing).
    void PutAt(int64_t position, const void* bytes, size_t count);
    void Close();
    [[nodiscard]] bool Failed() const { return failed_; }
    [[nodiscard]] int64_t Position() const { return written_ + static_cast<int64_t>(buffer_.size()); }

private:
    void Flush();
    TFileVar file_;
    std::string target_;  // the user's file a temporary is written for; empty for a work file
    std::string buffer_;
    int64_t written_ = 0;
    bool failed_ = false;
};

}  // namespace zevo

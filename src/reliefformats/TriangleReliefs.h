// Triangle objects into reliefs: an STL mesh or the 3DFACE entities of a DXF file, read
// into the triangle work file "VekAR2.TMP" (kScratchFile, reliefformats/TriangleReaders.h),
// become heights of the relief working file ReliefFileName.
//
// A relief is created over the object, every facet is scan-filled into a 16-bit work
// raster (relief/TriangleRaster.h: the highest facet wins in each cell), small gaps are
// closed, isolated outliers smoothed by a 3 x 3 median, and the raster is merged into the
// relief in mode 0 (copy), so cells the object does not reach keep the relief's fill.
//
// Orientation angles are degrees, applied about the object centre in the order XY plane,
// YZ plane, XZ plane (RotatePoint3Angles takes them in radians).
//
// Errors: CalcErrorCode 1 when the new-relief dialog is cancelled or the relief asked for
// is refused (nothing rasterised, the old relief stays); the readers' file codes (1001,
// 1008, 1011 ...) end an import before the relief changes. Import3DObject and
// ImportDxf3DFace make the relief in the save temporary beside the working relief
// (TakeNewWorkingRelief), which it replaces only when whole: an import that fails (no
// relief made, Escape, no memory, a write error) or is killed on the way leaves the working
// relief, its undo copy and the snapshots as they were, and a failed one puts the plate
// back and gives false; one that succeeds leaves the relief before as the undo copy
// "RELAR0.BAK" and deletes the snapshots.
//
// Also here: the preview service behind TriangleRenderHook (ui/FilePreviews.h), which
// renders the scratch file into ReliefFileName at 186 x 186 cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "core/ShortString.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"

namespace zevo {

// ReliefFileName pointed at another file while the object lives (a relief made beside the
// working one, a preview), and back when it ends, also when an exception leaves early.
class ScopedReliefFile {
public:
    explicit ScopedReliefFile(const std::string& file);
    ~ScopedReliefFile();
    ScopedReliefFile(const ScopedReliefFile&) = delete;
    ScopedReliefFile& operator=(const ScopedReliefFile&) = delete;

private:
    std::string saved_;
};

// One triangle of the preview list.
struct TPreviewTriangle {
    TVectorRecord Corner[3];
};
static_assert(sizeof(TPreviewTriangle) == 39);

// The state of one STL import, shared with the orientation dialog.
struct TObjectImport {
    ShortString<255> FileName;
    uint8_t Mode = 0;              // 0 interactive, otherwise quiet
    TExtentsPair Extents{};        // the object as read
    TExtentsPair PreviewCube{};    // centre +- 1.04 x the half diagonal
    TVectorRecord Centre{};        // the centre of every turn
    float Angle1 = 0, Angle2 = 0, Angle3 = 0;  // degrees: XY, YZ, XZ plane
    float CellSizeX = 0, CellSizeY = 0;        // the quiet mode's cells (mm)
    std::vector<TPreviewTriangle> PreviewList;
    int32_t PreviewCount = 0;      // -1: too large for a list, drawn from the file
    TWorldRect SavedPlate{};
    uint8_t ExitCode = 0;          // 3 cancelled, 2 accepted
    uint8_t RedrawRequested = 0;
};

inline constexpr float kOversizeSpan = 9999.0f;
inline constexpr float kOversizeTarget = 1000.0f;
inline constexpr int16_t kMsgOversizeTail = 5440;
inline constexpr int16_t kMsgOversize1 = 27;
inline constexpr int16_t kMsgOversize2 = 1119;
inline constexpr uint16_t kFilePreviewCells = 186;
inline constexpr const char* kTriangleReliefTitle = "STL";
inline constexpr const char* kZeroTopTitle = "STL #ZKORR ";
inline constexpr int16_t kMsgZeroTopQuestion = 5441;
inline constexpr uint16_t kFaceOutlineColour = 274;

// Writes a new relief working file over the box: Rows = rows, Columns = columns,
// ZStep = PickZStep(SZ), h = SZ / 2 / ZStep truncated, MinRaw -h - 1, MaxRaw h,
// CellSizeX = SX / rows, CellSizeY = SY / columns, origin (min X, min Y, min Z + SZ / 2),
// title "STL", every cell MinRaw.
void CreateReliefForTriangles(const TExtentsPair& box, uint16_t rows, uint16_t columns);
// CalcErrorCode := 0; CreateReliefForTriangles; then the triangle-layout file rendered
// with the angles (degrees) about the centre and merged in mode 0, without gap filling,
// smoothing or a relief-tool snapshot. Stops after a failed relief with CalcErrorCode 1.
void RenderTriangleFile(const std::string& triangleFile, const TExtentsPair& box, const TVectorRecord& centre,
                        uint16_t rows, uint16_t columns, float angle1, float angle2, float angle3);
// The file-preview service: the scratch file rendered into a square box of 1.08 x the
// larger half span of X and Y around the middle of the extents (Z as the extents), at
// 186 x 186 cells. Extents without any span (an empty or unread mesh) render nothing.
void RenderTrianglesIntoRelief(const TExtentsPair& extents);

// The whole STL import (see the module comment); true when the relief was made. A caller
// that names no file in mode 0 gets the file selection.
bool Import3DObject(uint8_t mode, const std::string& fileName, float cellSizeY = 0, float cellSizeX = 0);
// Renders the scratch file turned by the object's angles into a new relief written into
// `target` (the working relief stays as it is): the turned extents widened by 5 % of the
// larger half span in X and Y become PlateRect; mode 0 asks for the relief by the
// new-relief dialog (quarter cells proposed), other modes take the object's cell sizes
// (none above 0: CalcErrorCode 1). A relief too large for the disk or beyond
// kMaxReliefCells is refused by a box naming the object's file, CalcErrorCode 1. Gaps
// filled, median smoothed, title "STL #ZKORR 0.0".
void RenderObjectIntoRelief(TObjectImport& object, const std::string& target);
// The turned extents of the scratch file (each vertex turned by the object's angles),
// widened as RenderObjectIntoRelief says.
void GetRotatedTriangleBox(const TObjectImport& object, TExtentsPair& box);
// Multiplies the scratch file and the extents by 1000 / the largest span when a span
// exceeds 9999 mm, after a warning naming the three spans.
// The warning names the file when one is given.
void ScaleOversizeObject(TExtentsPair& extents, const std::string& file = "");
// The preview cube: centre C of the extents, r = 1.04 x the half diagonal, C +- r on
// every axis; C becomes the object's centre.
void SetObjectPreviewCube(TObjectImport& object);

// The warning of a DXF file without usable faces.
inline constexpr int16_t kMsgNoDxfFaces = 3876;
// The DXF face import: faces read into the scratch file; with keepView 0 the view shows
// them first. False without a file name, or when the faces span no width or no depth (the
// warning 3876 with the file's name; the relief stays).
bool ImportDxf3DFace(uint8_t keepView, const std::string& fileName, float cellSizeY = 0, float cellSizeX = 0);
// The faces of the face-layout file rendered into a new relief over their extents, written
// into `target` as RenderObjectIntoRelief does; a refused size names `source`.
void RenderFaceFileIntoRelief(uint8_t keepView, const std::string& faceFile, const TExtentsPair& extents,
                              float cellSizeY, float cellSizeX, const std::string& target, const std::string& source);
// Every face (outline of its five records) drawn in the view, draw mode 13, colour 274.
void DrawFaceFile(const std::string& faceFile);
// The scan-line rasteriser of face-layout files (five records from an op-11 record on);
// a line through a corner or with an odd number of crossings moves down by
// CellSizeY / 20, up to ten times; the first and second crossing (and the third and
// fourth, when there are four) bound the spans.
void RasterizeFaceFile(TReliefWork& raster, const std::string& faceFile);
// The rendered raster of an object or of faces made whole: row gaps of up to 3 cells and
// single empty cells filled (relief/ReliefGapFill.h), then MedianFilterWorkRaster. The
// imports call it through the seam, between the rendering and the merge into the relief
// made for them: a test puts a kill there.
void SmoothImportedRaster(TReliefWork& raster);
extern TestSeam<void(TReliefWork& raster)> SmoothImportedRasterTestSeam;
// The 3 x 3 median smoothing (horizontal median of each row, then the median of the row
// below as already smoothed, that value and the row above unsmoothed); the first and last
// row only horizontally; the outer columns and rasters of fewer than three columns stay.
// Nothing while CalcErrorCode is above 0.
void MedianFilterWorkRaster(TReliefWork& raster);
int16_t MedianOfThree(int16_t a, int16_t b, int16_t c);

// The Z = 0 question after an STL import: yes moves the relief's top to Z = 0 and keeps
// the former top height in the title; no only sets the title.
void AskShiftReliefToZeroTop();

}  // namespace zevo

// The path routines of the engraving and special-cutting cycles. The contour-clearing
// workspace cuts the contours of a drawing in several passes, one tool per pass, and
// collects each pass in a work-layer file "WLayer<n>.TMP" (n = 0 .. 15, WLayerFileName).
// The routines here prepare those files with tool headers, turn the offset contours of a
// V-shaped tool into a path whose depth follows the width of the engraving and which is
// cut off where it would leave the material, add the corner extensions that make
// V-engraved corners sharp, remove stray three-record stubs from the work layers, choose
// where each closed contour starts, and compute the view frame of a job.
//
// All files hold 13-byte TVectorRecords; in them Z is a depth below the surface, positive
// downwards. A name without a folder is taken in WorkFolder.
//
// Error numbers in CalcErrorCode:
//   50  CutPathAtSurface: the target took fewer records than its buffer held
//   54  ExtendSharpCorners: a pass whose depth or offset radius is below 0.01 mm or
//       whose flank angle is below 1 degree; OffsetAndCutAtSurface: a pass whose tip
//       (with the allowance) is as wide as its offset radius at full depth
//   1001 ... 1011  the checked file operations (core/CheckedFiles.h); the routines go on
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"

namespace zevo {

inline constexpr int32_t kErrSurfaceCutWrite = 50;  // a short write of the surface cut
inline constexpr int32_t kErrEngravingPass = 54;    // a pass unfit for the corner extension

// The function code of the tool headers in the work layers.
inline constexpr float kWorkLayerFunctionCode = 10.0f;
inline constexpr int kWorkLayerFiles = 16;

#pragma pack(push, 1)
// One pass of an engraving cycle, filled by the workspace from a tool.
struct TEngravingPass {
    int16_t ToolIndex;   // negative ends a list of passes
    int16_t Pen;         // colour number of the pass
    float Depth;         // cutting depth, mm
    float Clearance;
    float TipRadius;     // radius of the tip at the surface
    float FlankAngle;    // degrees from the tool axis
    float CornerRadius;
    float OffsetRadius;  // offset radius at full depth
    uint8_t Kind;        // 'A': the path is clamped at full depth (CutPathAtSurface)
};
#pragma pack(pop)
static_assert(sizeof(TEngravingPass) == 29);
static_assert(offsetof(TEngravingPass, Pen) == 2 && offsetof(TEngravingPass, Depth) == 4);
static_assert(offsetof(TEngravingPass, OffsetRadius) == 24 && offsetof(TEngravingPass, Kind) == 28);

// ---- Work-layer headers ---------------------------------------------------------------------

// "WLayer<n>.TMP" becomes the first 12 records of the tool header of `tool` for layer n
// (function code 10).
void WriteToolHeaderToLayer(int n, const TToolRecord& tool);
// Empties the 16 work-layer files and writes the header of tool `toolIndex` of the tool
// table into "WLayer0.TMP".
void PrepareLayerForTool(int16_t toolIndex);
// Empties the 16 work-layer files, then writes the header of the tool of pass i into
// "WLayer<i>.TMP" for i = 0 .. 9, up to the first pass with a negative tool index; when
// pass `extra` has a tool, its header goes into "WLayer10.TMP". A tool index beyond the
// table counts as none.
void PrepareLayersForTools(std::span<const TEngravingPass> passes, int extra);

// ---- The V-tool path ----------------------------------------------------------------------

// Appends to target (which must exist) the parts of the source path below the surface.
// Each point's Z becomes z' = (Z - 1) B + 1 and the stored depth z' A; a line crossing
// z' = 0 is cut at the crossing, and a section starts with a move (op 11, Z 0) and a
// plunge (op 12). With clamp, the parts deeper than A - 0.02 are left out (the tool
// lifts over them). Records are drawn in `colour` as they are stored.
void CutPathAtSurface(const std::string& source, const std::string& target, bool clamp, float factorB,
                      float depthScaleA, uint16_t colour);
// The V-tool path of one pass from the offset contours the offset engine left in its work
// files: the offset at r = offset radius + allowance into kScratchFile (every point with
// its relative distance), then cut at the surface into target with B = r / (r - (tip
// radius + allowance)) and A = the pass's depth, clamped for kind 'A'.
void OffsetAndCutAtSurface(const std::string& target, uint8_t side, const TEngravingPass& pass, float allowance,
                           float distance);

// ---- Sharp corners ---------------------------------------------------------------------------

// Appends to target (which must exist) a copy of source in which every corner turning
// in the given sense (0 counter-clockwise, 1 clockwise) by more than 36 degrees gets an
// extension up to the surface: an op-12 record at the meeting point of the two groove
// edges (Z 0) and one back at the corner. Points (op 10) take the pass's depth.
void ExtendSharpCorners(const std::string& source, const std::string& target, uint8_t turnSense,
                        const TEngravingPass& pass);

// ---- Stubs -----------------------------------------------------------------------------------

// Cleans "WLayer0.TMP" ... "WLayer9.TMP" of stray stubs (a contour of exactly a start, an
// op-12 and an op-10 record) and stores the marks of the removed ones in the mark list.
void RemoveStubsInWorkLayers();

// ---- Contour starts ----------------------------------------------------------------------------

// Rewrites each closed contour of the file (more than three records, its last point on its
// first) to start at a chosen point: kind 2 the sharpest corner turning in the given
// sense (0 clockwise, 1 counter-clockwise), kind 3 the middle of the longest segment;
// every other kind leaves the file as it is. Open and shorter contours and records before
// the first contour stay as they are. pen >= 0 draws the rewritten contours in that colour.
void ChooseContourStartPoints(const std::string& file, uint8_t turnSense, uint8_t kind, int16_t pen);

// The extents widened by margin on all four sides, then enlarged to contain PlateRect.
void WidenExtentsToPlate(const TWorldRect& extents, TWorldRect& frame, float margin);

}  // namespace zevo

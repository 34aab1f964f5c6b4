// The spline surface tool (property "SURFAS", op -980, relief command 1726): closed
// contours filled with a free-form surface through a grid of support points (countY
// support lines of countX points each, every point with its height). Linear interpolation
// runs between the support lines crossed by a cell's vertical line (a cell without a line
// on both sides stays empty); spline interpolation builds a table of heights over the
// area's box from splines along and across the lines and reads it bilinearly.
//
// Support grid file "VekAR2.TMP": per line an op-11 record at its first point (Z 0), then
// countX op-12 records (Z the height). Counts are kept within 3 to 50, so the table holds
// at most 245 x 245 heights. Cells are set (not combined); raw heights saturate.
// Errors: CalcErrorCode 1 on Esc (nothing merged).
#pragma once

#include <cstdint>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"

namespace zevo {

inline constexpr int16_t kSplineSurfaceOp = -980;
inline constexpr int16_t kSplineSurfaceCommand = 1726;
inline constexpr const char* kSupportGridFile = "VekAR2.TMP";
inline constexpr int32_t kSupportMinCount = 3;
inline constexpr int32_t kSupportMaxCount = 50;

// A stored count within 3 .. 50.
int32_t ClampSupportCount(int32_t count);
// The counts of the grid set-up: round(W / spacing), at least 3, at most the entered count.
void SupportGridCounts(float width, float height, float spacingX, float enteredX, float spacingY, float enteredY,
                       int32_t& countX, int32_t& countY);
// The grid records over the area box (margins of 5 %, width and height 110 %): heights 0
// (mode 0), from the relief (1) or random in [0, amplitude) (2, seeded once).
std::vector<TVectorRecord> BuildSupportGrid(const TWorldRect& box, int32_t countX, int32_t countY, int32_t mode,
                                            float amplitude);
// The surface into the open raster over the area records; false on Esc.
bool FillSplineSurfaceRaster(const std::vector<TVectorRecord>& area, const std::vector<TVectorRecord>& grid,
                             int32_t countX, int32_t countY, int32_t interpolation, float base, bool draw,
                             TReliefWork& raster);
// The kernel on "VekAR1.TMP" and "VekAR2.TMP".
void ComputeSplineSurface(int32_t countX, int32_t countY, int32_t interpolation, bool draw, uint8_t mode, float base);
// The grid set-up of a new application into "VekAR2.TMP"; the counts it made.
void CreateSupportGrid(int32_t& countX, int32_t& countY);
// As WriteBackCrestObject: the object of the file's tag replaced by the file's records.
void WriteBackSupportGrid(const std::string& file);

void RunSplineSurfaceTool(uint16_t runFlag);
void RecomputeSplineSurface(int32_t n);
void RegisterSplineSurfaceHooks();

}  // namespace zevo

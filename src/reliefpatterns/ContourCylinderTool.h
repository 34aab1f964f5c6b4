// The contour cylinder tool (property "KOZYLI", op -987, relief command 1729): fills closed
// contours with a surface that depends only on the distance d of a cell from an axis
// segment: the profile gives the height p(d) (the table value at round(d / step), the end
// height from the profile's length on). Cells with p(d) > 0.0005 take p(d) + lower as a
// maximum; 16-bit and float kernels.
//
// The profile is read from "SPVERL.TMP", into which the profile file is copied before every
// computation. Errors: CalcErrorCode 1 (16-bit) or ReliefStatus 1 (float) on Esc, nothing
// merged; objects that are not all closed contours give message 1289.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ReliefFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

inline constexpr int16_t kContourCylinderOp = -987;
inline constexpr int16_t kContourCylinderCommand = 1729;
inline constexpr int16_t kMsgCylinderTitle = 698;
inline constexpr int16_t kMsgCylinderAxis = 699;
inline constexpr int16_t kMsgCylinderAxisEdge = 701;

struct TCylinderAxis {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The distance of (x, y) from the axis segment (to the nearer end when the foot lies
// outside it).
double AxisDistance(const TCylinderAxis& axis, double x, double y);
// The height rule without the lower limit; false when the cell is not written.
bool CylinderHeight(const TProfileTable& table, double d, float& height);
// The scan of the contours into an open 16-bit raster (cells raw = round(h / ZStep) as a
// maximum) or float raster (mm). False when Esc ended it.
bool ComputeContourCylinder(TReliefWork& raster, const std::vector<TVectorRecord>& records, int32_t count,
                            const TWorldRect& box, const TCylinderAxis& axis, const TProfileTable& table, float lower,
                            bool draw);
bool ComputeContourCylinderFloat(TFloatRelief& raster, const std::vector<TVectorRecord>& records, int32_t count,
                                 const TWorldRect& box, const TCylinderAxis& axis, const TProfileTable& table,
                                 float lower);
// The active objects and the profile of "SPVERL.TMP" computed into the relief of the
// kind in use and merged by mode.
void ApplyContourCylinder(const TCylinderAxis& axis, uint8_t mode, bool draw, float lower);

void RunContourCylinderTool(uint16_t runFlag);
void RecomputeContourCylinder(int32_t n);
void RegisterContourCylinderHooks();

}  // namespace zevo

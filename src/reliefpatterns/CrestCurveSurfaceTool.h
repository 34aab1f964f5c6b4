// The crest curve surface tool (property "SURFA3", op -982, relief command 1770): a surface
// inside closed contours (the area) rising from the boundary to a crest curve drawn inside
// them. A cell gets the profile height at its relative position r = d1 / d2 between the
// boundary (r 0) and the crest (r 1), times the height factor of its nearest crest point.
//
// Methods: 1 the boundary point Q on the line from the crest point C through the cell,
// d1 = |P - Q|, d2 = |C - Q|; 2 the nearest boundary point Q, d1 = |P - Q|,
// d2 = |P - C| + |P - Q|; 3 the better of 1 and of the crest crossing on the line towards
// method 2's Q. A boundary candidate whose connection to the cell crosses the crest is
// left out. Nearest points are found through a grid of segment boxes that gives exactly
// the minimum of a scan over all records (the first record on equal distances).
//
// Object: the area's contours, then the crest behind a separator record (op 10, Z -10001)
// with op-12 points whose Z is the crest's height factor. Work files: "VekAR1.TMP" the area,
// "VekAR2.TMP" the generated profile, "VekAR3.TMP" the crest.
// Errors: CalcErrorCode 1 on Esc (nothing merged).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

inline constexpr int16_t kCrestCurveSurfaceOp = -982;
inline constexpr int16_t kCrestCurveSurfaceCommand = 1770;
inline constexpr const char* kCrestCurveFile = "VekAR3.TMP";
inline constexpr float kNoCrossingX = -10000.0f;

// The area and the crest of one computation, with their search grids.
class TCrestSurface {
public:
    TCrestSurface(const std::vector<TVectorRecord>& area, const std::vector<TVectorRecord>& crest);
    ~TCrestSurface();
    // The height of the profile at the cell centre (x, y) (method 1, 2 or 3).
    float CrestCellHeight(double x, double y, int32_t method, const TProfileTable& profile) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};

// The cells of the area's spans (every step-th column of a span and its first two and last
// two) raised to the crest heights plus base; false on Esc. No gap fill.
bool FillCrestSurfaceRaster(const std::vector<TVectorRecord>& area, const std::vector<TVectorRecord>& crest,
                            int32_t method, const TProfileTable& profile, float base, int32_t step, bool draw,
                            TReliefWork& raster);
// The kernel on "VekAR1.TMP" and "VekAR3.TMP".
void ComputeCrestCurveSurface(uint8_t mode, int32_t kind, int32_t method, float a, float b, float d, int32_t step,
                              bool draw);
// The crest file from a picked line: op-12 points with Z 1 where the line had none.
void MakeCrestCurveFile(const std::string& source, const std::string& target);
// The object of the file's tag in the relief object file replaced by the file's records
// (appended when the tag is 0 or not found); records after it keep their order.
void WriteBackCrestObject(const std::string& file);
// The records of a 13-byte vector file; empty when it cannot be read.
std::vector<TVectorRecord> ReadVectorRecordFile(const std::string& name);
// The second pick of a new application: the crest line into "VekAR3.TMP"; false when none.
bool PickCrestCurve();

void RunCrestCurveSurfaceTool(uint16_t runFlag);
void RecomputeCrestCurveSurface(int32_t n);
void RegisterCrestCurveSurfaceHooks();

}  // namespace zevo

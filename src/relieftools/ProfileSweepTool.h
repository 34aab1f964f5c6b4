// The profile sweep tool (property "SPIEGF", op -994, relief command 1722): fills the area
// of closed contours with a height field whose cross-section is a profile curve; a cell
// at distance d from the contours gets the profile's height at d, so the profile starts
// at the contour line and runs inwards.
//
// Methods (SupportPointMode): 1 mirror, the nearest distance (to the segments, or with
// more than 50 records to points sampled every cell width within a moving band of rows);
// 2 + 16 x k ball, a weighted mean of the distances to all sampled points with weighting
// k, rescaled so that the highest cell is the base plus the profile's end height; 3 the
// direct mean over the records' points, weights d^-4.
//
// The 16-bit computation fills a work raster (ComputeProfileSweepRaster; the level band
// tool uses it for its ramps), interpolates the columns between every LineKind-th, smooths
// PathSmoothing times and merges with the combination mode; in FloatReliefMode the float
// contour distance relief does the same.
//
// Settings: parameter-store section 63 keeps the last confirmed values. Work files:
// kActiveObjectsFile the objects, "SPVERL.TMP" the profile of a computation.
//
// Errors: CalcErrorCode 1 on Esc (nothing merged). A profile that is missing, not a
// regular file or of implausible size is not read: the recompute shows messages 1704 and
// 1809 with its name and computes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ShapeToolProperties.h"

namespace zevo {

struct TReliefWork;

inline constexpr int16_t kProfileSweepOp = -994;
inline constexpr int16_t kProfileSweepCommand = 1722;
inline constexpr int16_t kProfileSweepSection = 63;
// Messages of the dialog.
inline constexpr int16_t kMsgProfileSweepTitle = 1371;
inline constexpr int16_t kMsgSweepColumnStep = 1974;
inline constexpr int16_t kMsgSweepSmoothing = 2163;
inline constexpr int16_t kMsgSweepMethod = 1030;
inline constexpr int16_t kMsgSweepScale = 712;
inline constexpr int16_t kMsgSweepAroundContour = 2752;
inline constexpr int16_t kMsgMethodMirror = 1440;
inline constexpr int16_t kMsgMethodDirect = 2640;
// Method codes.
inline constexpr int32_t kSweepMirror = 1;
inline constexpr int32_t kSweepDirectMean = 3;
inline constexpr int32_t SweepBallCode(int32_t k) { return 2 + 16 * k; }

// The values of section 63 (17 bytes) and back.
void ReadProfileSweepSettings(TProfileSweepProperty& p);
void WriteProfileSweepSettings(const TProfileSweepProperty& p);
// The method text of a code: 1 message 1440 (10 characters), 3 message 2640, 2 + 16 k a
// blank and the digit k, any other message 1440.
std::string SweepMethodText(int32_t code);

// Command 1722 (1) and the re-edit of the function list (0).
void RunProfileSweepTool(uint16_t newApplication);
// Property n recomputed; kActiveObjectsFile holds its object.
void RecomputeProfileSweep(int32_t n);
// The computation on kActiveObjectsFile with the profile in "SPVERL.TMP".
void ComputeProfileSweep(uint8_t mode, int32_t columnStep, int32_t smoothingPasses, bool draw, float scaleX,
                         float scaleZ, float lowerLimit, uint8_t aroundContour, int32_t supportPointMode);
// The distance-field kernel on kActiveObjectsFile into an open 16-bit raster.
void ComputeProfileSweepRaster(bool draw, int32_t columnStep, int32_t methodCode, const TProfileTable& table,
                               TReliefWork& raster, uint8_t aroundContour, float lowerLimit);
// The same on records already loaded (count records, box their box; the frame contour is
// appended to records when aroundContour is 1).
void ComputeProfileSweepRaster(std::vector<TVectorRecord>& records, int32_t count, TWorldRect box, bool draw,
                               int32_t columnStep, int32_t methodCode, const TProfileTable& table,
                               TReliefWork& raster, uint8_t aroundContour, float lowerLimit);

// Enters the tool's entries into the function list and command 1722.
void RegisterProfileSweepHooks();

}  // namespace zevo

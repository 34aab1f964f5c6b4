// The guide-curve surface tool (property "LEITKU", op -959, relief command 1820): sweeps a
// cross-section profile between two guide curves. At every step along the curves the
// profile is stretched across the straight line joining them, and the strip of quads so
// formed is scan-filled into a work raster (a cell keeps the highest height). The guides
// may be 3D; an optional third curve, the Z profile, splits the profile at its apex and
// carries the apex along its course.
//
// Steps: the step count S comes from the resolution level (-3 .. 4: 25, 50, 100, 200, 400,
// 800, 1200, 1600; a level above 4 is a step count, below -3 counts as 400; every count
// held within 1 .. kMaxGuideSteps); guides shorter than S times two cells take fewer. Both
// guides are resampled to S steps, so that points of equal index face each other.
//
// Relief object: guide 1, then guide 2 and the Z profile, each behind a separator (op 10,
// Z -10001). Profile files: ".LG1"/".TMP" of 13-byte records and ".H2R"/".PLI" of 9-byte
// records (at most 5000 points, header ops 135 .. 139 left out, points that are not finite
// numbers dropped); X across the strip, Y the height, op 16 the apex.
//
// Raster: the 16-bit work raster, or in float relief mode the f32 work raster (heights in
// mm), merged by the mode. A missing or unreadable profile leaves the file layer's code in
// CalcErrorCode and nothing is merged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmodel/PatternToolProperties.h"

namespace zevo {

inline constexpr int16_t kGuideCurveSurfaceOp = -959;
inline constexpr int16_t kGuideCurveSurfaceCommand = 1820;
inline constexpr int32_t kMaxGuideSteps = 1600;
inline constexpr int32_t kMaxGuideProfilePoints = 5000;
inline constexpr float kGuideSeparatorZ = -10001.0f;
inline constexpr int16_t kMsgGuideSurfaceTitle = 5100;
inline constexpr int16_t kMsgGuideResolution = 5101;
inline constexpr int16_t kMsgGuideVariableHeight = 5102;
inline constexpr int16_t kMsgGuideTargetHeight = 5103;
inline constexpr int16_t kMsgGuideBetter = 5405;
inline constexpr int16_t kMsgGuideRidgePrompt = 5406;

// The step count of a resolution level.
int32_t GuideStepCount(int32_t level);
// The caption of a level after "Rasterauflös.:".
std::string GuideResolutionCaption(int32_t level);
// The dialog's next level: 0 -> 1 -> 2 -> 4 -> -2 -> -1 -> 0, any other -> 0.
int32_t NextGuideResolution(int32_t level);

// The profile of a file's bytes; nineByte for ".H2R"/".PLI" (op, X, Y) else 13-byte records.
std::vector<TVectorRecord> ParseGuideProfile(const uint8_t* bytes, size_t size, bool nineByte);
// The profile of a file by its extension (another extension: empty); an open or read that
// fails sets CalcErrorCode through the checked file layer.
std::vector<TVectorRecord> LoadGuideProfile(const std::string& file);

// A curve as picked: the first record a start; a copy of it (op 12, Z 0) as the second when
// the second lies more than 0.001 away.
void NormaliseGuideCurve(std::vector<TVectorRecord>& curve);
// The curve resampled every `spacing` mm along its X-Y length from its second record on.
std::vector<TVectorRecord> ResampleGuideCurve(const std::vector<TVectorRecord>& curve, double spacing);
// The X-Y length of a curve.
double GuideCurveLength(const std::vector<TVectorRecord>& curve);
// The steps of two guides: S from the level, fewer for short guides (cell the smaller cell
// size).
int32_t GuideSweepSteps(double length1, double length2, int32_t level, double cell);

// The object of the curves (separators before guide 2 and the Z profile) and back.
std::vector<TVectorRecord> JoinGuideCurves(const std::vector<TVectorRecord>& guide1,
                                           const std::vector<TVectorRecord>& guide2,
                                           const std::vector<TVectorRecord>& zProfile);
void ReadGuideCurveObject(const std::string& file, std::vector<TVectorRecord>& guide1,
                          std::vector<TVectorRecord>& zProfile, std::vector<TVectorRecord>& guide2);

// The surface into the working relief.
void ApplyGuideCurveSurface(const std::vector<TVectorRecord>& guide1, const std::vector<TVectorRecord>& guide2,
                            const std::string& profileFile, const std::vector<TVectorRecord>& zProfile,
                            int32_t level, bool variableHeight, float targetHeight, float base, bool draw,
                            uint8_t mode);

// One pick of a curve from "VekArZw.TMP"; false when nothing was picked.
bool PickGuideCurve(const std::string& prompt, std::vector<TVectorRecord>& curve);

void RunGuideCurveSurfaceTool(uint16_t runFlag);
void RecomputeGuideCurveSurface(int32_t n);
void RegisterGuideCurveSurfaceHooks();

}  // namespace zevo

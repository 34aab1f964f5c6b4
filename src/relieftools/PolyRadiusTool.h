// The PolyRadius tool (property "POLYRA", op -972, relief command 1807): turns a profile
// curve about a straight axis and puts the upper half of the solid of revolution into the
// working relief, the way a turned part lies on a table.
//
// The axis is the one segment of kActiveObjectsFile, from its contour start P1 (axial
// distance 0) to its end point P2 (distance L). The profile file's op-10 and op-12 points
// give (axial distance, radius); a negative radius counts as 0. A cell at distance d from
// the axis, whose foot lies at axial distance s, gets sqrt(R(s)² - d²) (at most the largest
// radius) plus BaseHeight; nothing is written beyond the ends of the axis, and a cell at or
// beyond the radius gets height 0. Raw heights saturate at the 16-bit range.
//
// Settings: parameter-store section 53 keeps the last accepted BaseHeight, profile name and
// combination mode.
//
// Errors: a selection that is not one segment of two distinct points: message 1289; an
// axis that is not valid when the kernel starts: warning 58, "RelVTR " and 2395; a missing
// profile computes nothing (the recompute's name resolution reports it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/SurfaceToolProperties.h"

namespace zevo {

struct TReliefWork;

inline constexpr int16_t kPolyRadiusOp = -972;
inline constexpr int16_t kPolyRadiusCommand = 1807;
inline constexpr int16_t kMsgPolyRadiusTitle = 2395;
inline constexpr int16_t kMsgPolyRadiusAxis = 58;

// The profile's radius at axial distance s (0 beyond its last point; before its first
// point practically its first radius).
float RadiusAtDistance(const std::vector<TProfilePoint>& profile, float s);
// The op-10 and op-12 points of a profile file (at most 2000 records), radii below 0 as 0.
std::vector<TProfilePoint> ReadRadiusProfile(const std::string& name);
// The axis of kActiveObjectsFile: exactly two records whose points differ.
bool ReadPolyRadiusAxis(TVectorRecord& p1, TVectorRecord& p2);
// The kernels on an open work raster (16-bit raw heights / float heights in mm).
void RevolveProfileRaw(const std::vector<TProfilePoint>& profile, const TVectorRecord& p1, const TVectorRecord& p2,
                       bool draw, float baseHeight, TReliefWork& raster);
// The whole computation: axis, profile, kernel on the current relief kind, merge by mode.
void ApplyPolyRadius(const std::string& profileFile, uint8_t mode, bool draw, float baseHeight);

void LoadPolyRadiusSettings(TPolyRadiusProperty& p);
void SavePolyRadiusSettings(const TPolyRadiusProperty& p);

// Command 1807 (1) and the re-edit of the function list (0).
void RunPolyRadiusTool(uint16_t runFlag);
void RecomputePolyRadius(int32_t n);
void RegisterPolyRadiusHooks();

}  // namespace zevo

// The brick wall tool (property "RMAUER", op -981): covers the inside of closed contours
// with the joints of a running-bond brick wall. The joint lines (horizontal course lines
// every courseHeight from the top of the objects' box down, vertical joints every
// brickLength, staggered by half a brick on every other course) are generated into
// "VekAR2.TMP", turned by the angle about the box centre, the profile curve is stamped
// along them and every cell outside the contours is emptied before the merge (SUB by
// default for a new application).
//
// Errors: a missing profile file sets CalcErrorCode 1 and computes nothing; Esc sets
// CalcErrorCode 1 (16-bit) or ReliefStatus 1 (float), nothing merged; objects that are not
// all closed contours give message 1289.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kBrickWallOp = -981;
inline constexpr int16_t kMsgBrickWallTitle = 137;
inline constexpr int16_t kMsgBrickDimensions = 2326;
inline constexpr const char* kBrickLinesFile = "VekAR2.TMP";
inline constexpr const char* kBrickDefaultProfile = "#Rad004.000";

// The brick lines of the bounds into file (rewritten): course lines op 11 / op 10 from
// Xmin to Xmax at y = Ymax, Ymax - h, ... while y >= Ymin, and joints op 11 (x, y) /
// op 10 (x, y - h) for x = Xmin (+ b / 2 on every other course), + b, ... while x <= Xmax;
// sizes below 0.1 count as 0.1; with an angle the lines are made over the bounds turned
// by -angle and turned by the angle about the centre.
void GenerateBrickLines(const std::string& file, const TExtentsPair2D& bounds, float angle, float courseHeight,
                        float brickLength);

void ApplyBrickWall(const std::string& profile, uint8_t edge, uint8_t mode, bool draw, float lower, float angle,
                    float courseHeight, float brickLength);

void RunBrickWallTool(uint16_t runFlag);
void RecomputeBrickWall(int32_t n);
void RegisterBrickWallHooks();

}  // namespace zevo

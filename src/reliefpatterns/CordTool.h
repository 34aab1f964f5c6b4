// The cord tool (property "KORDEL", op -969): a twisted-rope bead along every contour of
// the active objects. A cross profile swept along the paths gives the round bead; short
// slanted strands of round cross-section laid across it at a regular pitch give the twist,
// and the bead survives only under the strands, which stand on it.
//
// Sizes from W, the length of the resampled cross profile (the bead half-width), in mm:
// strand half-length A = W - StrokeSize W / 100 (at least 0.01); extra pitch
// B = StrokeGap / 100 x StrokeSize W / 50 (at least 0.01); pitch C = StrokeSize W / 50 + B
// (at least W / 10); strand radius D = StrokeSize W / 100 (at least 0.01).
// Strands sit at the ends of the dashes of a dash-gap pattern of C/2 and C/2 fitted to every
// contour (n = round(T / C) periods when n is at least 2), slanted by StrokeAngle against
// the perpendicular of the path; one more at the end of the last contour when it lies at
// least 0.9 C from the last strand (always when no strand was placed before).
//
// Errors: an empty profile name computes nothing; Esc during the bead sweep sets
// CalcErrorCode 1 and nothing is merged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmodel/SurfaceToolProperties.h"

namespace zevo {

inline constexpr int16_t kCordOp = -969;
inline constexpr int16_t kMsgCordTitle = 2573;

struct TCordSizes {
    double A, B, C, D;
};
TCordSizes CordSizes(double w, double strokeSize, double strokeGap);
// The centres (X, Y) of the strands of the paths (records of ops 10, 11, 12).
std::vector<TVectorRecord> CordStrandCentres(const std::vector<TVectorRecord>& records, double pitch);

void ComputeCord(const TCordProperty& p, bool draw);

// A new application (any run flag with a low byte not 0) or the re-edit (0).
void RunCordTool(uint16_t runFlag);
void RecomputeCord(int32_t n);
void RegisterCordHooks();

}  // namespace zevo

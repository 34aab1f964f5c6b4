// The line gradient tool (property "LINVER", op -986, relief command 1717): raises a band
// along a straight two-point line whose cross-section changes from profile 0 at the
// line's start A to profile 1 at its end B. Each profile's length is the half-width of the
// band at its end; between the ends both profiles are read at the same relative distance
// u from the line and their heights interpolated along it.
//
// The band is the quadrilateral A + NA, B + NB, B - NB, A - NA (NA, NB the normals of
// lengths L0 and L1); a cell whose foot on A-B lies outside the segment is never written.
// Cells take their height as a maximum: raw = round(h / ZStep) in the 16-bit relief, mm in
// the float one (the raster opened is of the relief kind in use). A profile of length 0
// computes nothing. The last used values are kept in parameter section 52.
//
// Errors: ReliefStatus 1 (and CalcErrorCode 1) on Esc, nothing merged; anything but one
// open two-point line gives message 1289.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

inline constexpr int16_t kLineGradientOp = -986;
inline constexpr int16_t kLineGradientCommand = 1717;
inline constexpr int16_t kMsgLineGradientTitle = 700;

// Section 52: the last used values.
struct TLineGradientDefaults {
    float Lower = 0;
    std::string Profile0;
    std::string Profile1;
    uint8_t Mode = 4;
};
void ReadLineGradientDefaults(TLineGradientDefaults& d);
void WriteLineGradientDefaults(const TLineGradientDefaults& d);

// The cells of the band over a grid: put(row, column, height in mm) for every cell whose
// foot lies on A-B. False when Esc stopped the scan (ReliefStatus 1).
bool ComputeLineGradient(const TReliefHeader& header, TVectorRecord2D a, TVectorRecord2D b, const TProfileTable& t0,
                         const TProfileTable& t1, float lower,
                         const std::function<void(int32_t row, int32_t column, float height)>& put);
// Both profile tables, the work raster of the relief kind in use, the line of "VekAR1.TMP",
// the kernel and the merge by mode.
void ApplyLineGradient(const std::string& profile0, const std::string& profile1, uint8_t mode, bool draw,
                       float lower);
// The base file name, at most 20 characters; "-" when empty.
std::string ProfileShortName(const std::string& name);

void RunLineGradientTool(uint16_t runFlag);
void RecomputeLineGradient(int32_t n);
void RegisterLineGradientHooks();

}  // namespace zevo

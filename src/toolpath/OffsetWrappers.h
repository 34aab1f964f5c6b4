// What the toolpath features put around the contour offset engine (OffsetEngine.h) and
// its result routines (OffsetResult.h): a retry that raises the radius until the pieces
// of an offset close, the offset of a whole contour file with up to three attempts under
// looser settings, the rings of a clearing, each one step further inside, and the
// boundary those rings need.
//
// Work files (WorkFolder, core/WorkFiles.h): kThinnedContoursFile the thinned contours
// before the engine, kFirstRingFile and kSecondRingFile the rings of a clearing, alternately,
// kReversedBoundaryFile the reversed boundary of a clearing, kScratchFile the stretches of
// each connection (OffsetAndConnect); the engine's own files as OffsetEngine.h lists them.
//
// Error codes in CalcErrorCode:
//   100  the thinned contours hold fewer than 4 records (nothing left to offset); for
//        the rings the normal end, which AppendOffsetRings clears
//   103  the pieces of an offset would not close after the retries; also rings that go
//        on past the extents of their contours and boundary
//   2 ... 14  the engine's errors (OffsetEngine.h)
//   1 ... , 1001 ... 1100  a boundary copy that failed (CalcErrorForReliefStatus)
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/MachiningSections.h"
#include "core/ScreenLayout.h"

namespace zevo {

// The fields of the special cutting parameters (section 7) the offset wrappers read.
inline float& RoundingAngleDegrees(TSpecialCuttingParams& p) { return p.Values0[0]; }  // bytes 0-3
inline uint8_t& OffsetSide(TSpecialCuttingParams& p) { return p.Bytes20[0]; }           // byte 20
inline uint8_t& ThinningScaleMode(TSpecialCuttingParams& p) { return p.Bytes20[1]; }    // byte 21
inline uint8_t& LinkRingsAlways(TSpecialCuttingParams& p) { return p.Bytes20[6]; }      // byte 26

// Flags of AppendOffsetRings.
inline constexpr uint8_t kRingsOffsetSourceFirst = 1;  // the source's engine result is connected first
inline constexpr uint8_t kRingsOnRightSide = 2;        // side 1; the boundary follows the first ring

// The offset engine as the wrappers call it; tests put their own engine in.
extern TestSeam<void(const std::string& fileName, uint8_t side, float distance, float roundAngle, float maxAngle)>
    OffsetContoursTestSeam;
// OffsetContoursWithRetry as OffsetContourFile calls it; tests put their own in.
extern TestSeam<void(const std::string& resultStem, const std::string& destination, uint8_t side, float to,
                     float from, uint16_t pen)>
    OffsetContoursWithRetryTestSeam;
// The connection of the engine's result as OffsetContoursWithRetry calls it.
extern TestSeam<void(const std::string& name1, const std::string& target, uint8_t side, float to, float from,
                     uint8_t flag, uint16_t pen)>
    OffsetAndConnectTestSeam;

// The engine's last result connected at the radius `from` into destination, tried again
// with a radius growing by half the gap to `to` (at most 0.01, up to 0.999 x to) while a
// piece stays open (102); CalcErrorCode 103 after the sixth failed try, else 0 or the
// connection's error. The preview is drawn in pen (bit 0x8000: none). resultStem names
// the engine run whose result is connected (the engine leaves it in its work files).
void OffsetContoursWithRetry(const std::string& resultStem, const std::string& destination, uint8_t side, float to,
                             float from, uint16_t pen);

// Offsets the closed contours of source by distance into destination on the side of
// byte 20 of params: thinned into kThinnedContoursFile (pen as ReduceContourPoints takes it,
// below 1 no drawing), offset at OffsetToleranceNoExtents(distance), connected at the
// distance. When the pieces will not close (103) it tries again, at most three attempts
// in all: the engine distance 1.1 x larger, then 1.001 x the distance; the rounding angle
// of params 45 degrees when above, else 1 degree less (params keeps the last one used);
// the thinning tolerance doubled while below 0.01, else 1.1 x. Errors: see above.
void OffsetContourFile(const std::string& source, const std::string& destination, int16_t pen, float distance,
                       TSpecialCuttingParams& params);

// Appends a boundary to destination: with a boundary file, its records (keepDirection)
// or its contours reversed through the temporary file; without one, the rectangle as a
// closed contour from (X1, Y1): clockwise with keepDirection, else counter-clockwise, Z 0.
// A pen of 0 or more draws the rectangle. File failures set ReliefStatus.
void AppendBoundaryContour(const std::string& destination, const std::string& temporary,
                           const std::string& boundaryFile, const TWorldRect& rectangle, bool keepDirection,
                           int16_t pen);

// Appends to destination the rings of a clearing of source, each `step` further inside
// the area between the contours and their boundary (boundary file, or the rectangle),
// until they vanish. Flags kRings...; params' side byte is set to 1 with
// kRingsOnRightSide. to and from are the engine and connection distances of the first
// offset (kRingsOffsetSourceFirst). Errors: see above (100 is cleared).
void AppendOffsetRings(const std::string& source, const std::string& destination, const std::string& boundaryFile,
                       TSpecialCuttingParams& params, float to, float from, float step, uint8_t flags,
                       const TWorldRect& rectangle, int16_t pen);

// True when the contours of the file turn counter-clockwise at their leftmost vertex;
// also for a file of fewer than 4 records (or one that cannot be read) and for one
// without a point record to judge.
bool RunsCounterClockwise(const std::string& file);

}  // namespace zevo

// Clean-up of line drawings whose contours run along a pixel grid (outlines traced from a
// scanned picture): the stair steps of the grid are removed, real corners stay sharp and
// the runs between corners are smoothed by a B-spline.
//
// Everything is measured in the grid step h = 25.4 / resolution (mm):
//
//   level   corner leg L   neighbour reach x
//     0         4 h            h / 2
//    1, 2       2 h            3 h
//     3          h             3 h
//
// A corner is a point where the direction turns by more than 50 degrees (ChordFactor(50)).
//
// TraceLineDrawing works contour by contour (an op-11 record and the op-10 records after
// it; other records inside a contour are dropped). A contour that cannot be cleaned (an
// op-12 point in it, op-10 points ahead of the first contour start, more than
// kMaxTracePoints points) is copied into the target record for record, and the contours
// after it are cleaned as usual. While a contour is cleaned the Z of each point holds its
// state: the distance to the previous point (not yet processed), kKeptPoint, kKeptCorner
// or kDeletedPoint.
//
// Section 23 of the parameter store keeps the form values of SmoothLineDrawing: byte 0 the
// resolution (f32, dots per inch), byte 25 the level, byte 27 the extra passes ('J'/'N').
// The other bytes belong to the vector optimisation and the copy commands.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int32_t kMaxTracePoints = 100000;
inline constexpr float kKeptPoint = 9999.0f;
inline constexpr float kKeptCorner = 10000.0f;
inline constexpr float kDeletedPoint = 20000.0f;

// Messages of the clean-up: form title and captions, and the arithmetic failures.
inline constexpr int16_t kMsgCleanupTitle = 328;
inline constexpr int16_t kMsgCleanupResolution = 292;
inline constexpr int16_t kMsgCleanupLevel = 327;
inline constexpr int16_t kMsgCleanupExtraPasses = 2069;
inline constexpr int16_t kMsgDivisionByZero = 76;
inline constexpr int16_t kMsgArithmeticOverflow = 58;

// Cleans every contour of source into target (written anew through its temporary). Level
// 0 .. 3 (higher counts as 3), h the grid step (mm, positive), minPoints the fewest points
// a contour needs to be written. Points are drawn in colour 10 while they are written.
// Returns true when the whole source was worked through. False when source or target
// could not be opened (CalcErrorCode from the checked file operations), when Esc stopped
// the work (CalcErrorCode 1; the target holds the contours written so far) or after an
// arithmetic failure: a division by zero shows message 76, an overflow message 58 and an
// underflow message 58 followed by " 3" (the target holds the contours before it).
bool TraceLineDrawing(const std::string& source, const std::string& target, uint8_t level, float h,
                      int32_t minPoints);

// Command 642: cleans the active objects, or the current layer when there are none, after
// the form of section 23 and an undo snapshot. The source is replaced only when every step
// went through; Esc, a failed step or an arithmetic failure leave it as it was.
void SmoothLineDrawing();

}  // namespace zevo

// The contour relief tool (property "KONTUR", op -975): raises the relief inside closed
// contours along a profile curve, a cell at distance d from the contours taking the
// profile's height at d.
//
// Principle: the offset engine runs once per application, at a distance a little beyond
// the profile's length L; then for d = step / 4, d + step, ... up to L (step = half the
// smaller cell size) the offset contours at d are extracted into kContourReliefOffsetFile and
// stamped into a 16-bit work raster with the raw height of d. A cell keeps the highest
// height stamped into it, so the order of the stamps does not matter. Gaps of one or two
// cells along a row are interpolated; the raster is merged by the combination mode and
// kept as "ROSICH.TMR".
//
// Raw height of d: round((H(d) + lower limit) / ZStep), saturated to -32767..32767,
// H(d) = the end height for d >= L, else the height at index trunc(d / (L / 9999)).
//
// Work files: kActiveObjectsFile the objects, kThinnedContoursFile the thinned contours of the
// preparation, kContourReliefOffsetFile the offset contours of one distance.
//
// Errors: the offset engine's numbers (2 .. 14) are shown at once (ReportCalcError) and
// nothing is merged; the property is stored all the same. A profile that is missing, not
// a regular file, of implausible size or with values that are not finite is not read:
// the recompute shows messages 1704 and 1809 with its name and leaves the relief as it
// was.
#pragma once

#include <cstdint>
#include <string>

#include "reliefmodel/ShapeToolProperties.h"

namespace zevo {

struct TReliefWork;

inline constexpr int16_t kContourReliefOp = -975;
inline constexpr int16_t kContourReliefCommand = 1803;
// Messages and pictures of the dialog.
inline constexpr int16_t kMsgContourReliefTitle = 2264;
inline constexpr int16_t kMsgProfileItem = 1951;
inline constexpr int16_t kMsgSharpCorners = 1728;
inline constexpr int16_t kMsgRoundCorners = 1727;
inline constexpr int16_t kMsgContours2D = 1725;
inline constexpr int16_t kMsgContoursInner = 1726;
inline constexpr int16_t kMsgLowerLimit = 1969;
inline constexpr uint16_t kMsgFileMissing1 = 1704;
inline constexpr uint16_t kMsgFileMissing2 = 1809;
// Dialog flags: combination items from item 5, no INVERS, SKAL or AND (Clr).
inline constexpr int16_t kContourReliefCombineFlags = 5;
// The largest profile file that is read.
inline constexpr int64_t kMaxProfileFileBytes = 16 * 1024 * 1024;

// Command 1803 (run flag 1) and the re-edit of the function list (run flag 0).
void RunContourReliefTool(uint16_t runFlag);
// Re-applies property n to the relief; kActiveObjectsFile holds its object.
void RecomputeContourRelief(int32_t n);
// Thins kActiveObjectsFile (through kThinnedContoursFile), orients its contours by their
// nesting and, in contour mode 0, reverses them.
void PrepareContourReliefContours(uint8_t contourMode);
// The kernel on kActiveObjectsFile: merges into the working relief and writes "ROSICH.TMR".
void ComputeContourRelief(const std::string& profileFile, uint8_t sharpCorners, bool draw, float lowerLimit,
                          uint8_t mode);

// The raw height of a profile height plus the lower limit, saturated.
int16_t ContourReliefRawHeight(float height, float lowerLimit, float zStep);
// Stamps the segments of a file of offset contours into the raster at raw height h.
void StampOffsetContours(TReliefWork& raster, const std::string& fileName, int16_t h, bool draw);

// Message 1704, the name and message 1809, separated by blanks.
void ShowFileNotFoundMessage(const std::string& name);
// True when the profile is a regular file of 2 bytes up to kMaxProfileFileBytes whose
// points are finite numbers.
bool ProfileFileUsable(const std::string& name);

// Enters the tool's entries into the function list and command 1803.
void RegisterContourReliefHooks();

}  // namespace zevo

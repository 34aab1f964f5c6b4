// The grid pattern tool (property "GITTER", op -984): covers the inside of closed
// contours with a lattice of two families of parallel lines, along X and along Y, turned
// by an angle about the centre of the objects' box. Along each line the height alternates
// from crossing to crossing between 0 and the over height A, so that the bars seem to pass
// over and under each other; a profile is stamped along every line as its cross-section
// and every cell outside the contours is emptied before the merge.
//
// Lines (GenerateGridLines): over the objects' box widened by the bar width W (and, for a
// turned lattice, by RotateBoxBounds), every S mm. Each crossing is a flat band of width W
// (W at most S) at its own height, joined to the next by a straight ramp or, with the
// smooth flag, by Bezier curves through the ramp midpoints. Neighbouring lines start in
// opposite phase and the two families are in opposite phase to each other. With W = 0 a
// crossing is one point and the lines zig-zag.
//
// Work files: kActiveObjectsFile the objects, "VekAR2.TMP" the lattice lines (op 11 starts,
// op 12 points with their Z), "SPVERL.TMP" the profile of the 16-bit stamping.
//
// Errors: CalcErrorCode 1 when the profile file does not exist at compute time or Esc
// stops the stamping or the outside fill (16-bit); ReliefStatus 1 for Esc on the float
// relief. Nothing is merged then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "reliefmodel/ShapeToolProperties.h"

namespace zevo {

inline constexpr int16_t kGridPatternOp = -984;
// Messages of the dialog and the parameter form.
inline constexpr int16_t kMsgGridTitle = 710;
inline constexpr int16_t kMsgGridParameters = 711;
inline constexpr int16_t kMsgGridSpacing = 705;
inline constexpr int16_t kMsgGridAngle = 706;
inline constexpr int16_t kMsgGridOverHeight = 707;
inline constexpr int16_t kMsgGridBarWidth = 708;
inline constexpr int16_t kMsgGridSmooth = 709;
inline constexpr int16_t kMsgGridEnds = 1959;
inline constexpr int16_t kMsgProfileItemGrid = 1951;
inline constexpr int16_t kMsgLowerLimitGrid = 1969;
// The standard profile of the tool and the name a stored standard profile carries.
inline constexpr const char* kGridStandardProfile = "#Rad003.000";
inline constexpr const char* kStoredStandardProfile = "Standard.LG1";
// The word a stored line holds for no profile.
inline constexpr const char* kNoProfileWord = "leer";
// The smallest spacing the generator uses.
inline constexpr float kGridMinSpacing = 0.1f;

// The lattice lines over box into a list of records (op 11 starts, op 12 points).
std::vector<TVectorRecord> BuildGridLines(TWorldRect box, uint8_t smooth, float w, float a, float angle, float s);
// The same written over file.
void GenerateGridLines(const std::string& file, const TWorldRect& box, uint8_t smooth, float w, float a, float angle,
                       float s);
// The parameter form (messages 705 .. 709); false when cancelled (exit code 3), the values
// then unchanged.
bool EditGridParameters(float& s, float& angle, float& a, float& w, uint8_t& smooth);
// Loads the objects and runs the kernel of the relief kind; CalcErrorCode 1 (nothing else)
// when the profile file does not exist.
void ApplyGridPattern(uint8_t smooth, const std::string& profile, uint8_t edge, bool draw, uint8_t mode,
                      float lowerLimit, float w, float a, float angle, float s);
// The kernels on the loaded objects.
void ComputeGridPatternRaw(std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box,
                           const TGridPatternProperty& p, const std::string& profile, bool draw);
void ComputeGridPatternFloat(std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box,
                             const TGridPatternProperty& p, const std::string& profile, bool draw);

// The profile name of a stored line as the tool uses it: "Standard.LG1" becomes the
// standard profile, "leer" no profile, any other name is resolved into the project folder.
std::string GridProfileOfStoredName(const std::string& stored);

void RunGridPatternTool(uint16_t runFlag);
void RecomputeGridPattern(int32_t n);

// Enters the tool's entries into the function list.
void RegisterGridPatternHooks();

}  // namespace zevo

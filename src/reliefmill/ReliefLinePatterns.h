// Relief code 1785: line patterns of the relief for a laser or engraving tool. The
// relief is cut into horizontal Z levels, each level's area is traced into outlines and
// filled with parallel lines in 1 to 6 directions (k x 180 / n degrees), and each level's
// lines go in their own pen colour into "PLayer0.TMP" behind the tool records of a tool
// named "Laser" whose width is spacing / (1 - overlap / 100); optionally the outlines too.
//
// Settings: section 60 (TSingleLayerMillingSettings): Flag0 the outlines (J/N), Value1
// the line spacing, Byte5 1 to exclude the outlines (Flag0 J sets it to 0, Byte5 1 sets
// Flag0 to N), Flag6 the hatch option, Byte7 the directions, Value8 the overlap in
// percent, Value12 the Z step, Value16 the order (0 from the bottom up, 1 from the top down).
//
// Work files: "RELAR0.BAK" holds the relief while the working file is the relief with a
// margin of two cells (so that the slices close at its border); it comes back in every
// case. "Scan0.TMP" the slice, "VekAR2.TMP" the outlines, "VekH2R0.H2R" and "VekH2R1.H2R"
// the hatching, "VekAR3.TMP" and "VekAR4.TMP" the clipped lines.
//
// Errors: message 3178 without a relief; a Z step of 0.001 or less does nothing; a Z
// step that would give more than 1000 levels is refused with message kMsgTooManyLevels
// before anything is written or deleted; a hatch error e ends the levels with
// CalcErrorCode 20 + e, reported at the end.
#pragma once

#include <cstdint>
#include <vector>

namespace zevo {

struct TSingleLayerMillingSettings;

inline constexpr int16_t kReliefLinePatternsCommand = 1785;
inline constexpr int16_t kMsgLinePatternTitle = 2864;
inline constexpr int16_t kMsgLinePatternOutlines = 1929;
inline constexpr int16_t kMsgLinePatternSpacing = 139;
inline constexpr int16_t kMsgLinePatternExclude = 2222;
inline constexpr int16_t kMsgLinePatternOption = 2091;
inline constexpr int16_t kMsgLinePatternDirections = 2394;
inline constexpr int16_t kMsgLinePatternZStep = 2865;
inline constexpr int16_t kMsgLinePatternOrder = 2866;
inline constexpr int16_t kMsgLinePatternOrderUp = 2867;
inline constexpr int16_t kMsgLinePatternSpotForm = 2860;
inline constexpr int16_t kMsgLinePatternSpot = 2859;
inline constexpr int16_t kMsgLinePatternOverlap = 518;
inline constexpr int16_t kMsgTooManyLevels = 4187;
// The most levels of one run.
inline constexpr int32_t kMaxLinePatternLevels = 1000;

// The angles (degrees) of n directions (1..6): k x 180 / n for k = 0 .. n - 1.
std::vector<float> LinePatternAngles(int32_t directions);
// The line spacing of a spot width and an overlap in percent (0..99): (1 - o / 100) x spot.
float LinePatternSpacing(float spot, float overlap);
// The laser width of a spacing and an overlap: spacing / (1 - o / 100).
float LinePatternSpotWidth(float spacing, float overlap);
// The levels (depths below the top) of a relief of the height for the Z step: order 1
// from height - step down while >= 0, order 0 from step up while <= height. None for a
// step of 0.001 or less.
std::vector<float> LinePatternLevels(float height, float zStep, int16_t order);
// Keeps the outline answer and the exclusion apart: J in Flag0 clears Byte5 (flag0Set),
// Byte5 1 sets Flag0 to N.
void SettleOutlineAnswers(TSingleLayerMillingSettings& s, bool flag0Set);

// Relief code 1785.
void RunReliefLinePatterns();
// The dialog on section 60; true when accepted (section 60 written).
bool RunLinePatternDialog(TSingleLayerMillingSettings& s);
// Clears the dialog-state pointer (the unit's initialisation does the same).
void ResetLinePatterns();
void InitLinePatternUnit();
void FinalizeLinePatternUnit();

}  // namespace zevo

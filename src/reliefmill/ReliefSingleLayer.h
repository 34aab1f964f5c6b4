// Relief code 1761: the outlines of horizontal Z levels of the relief as ramped contour
// paths in "PLayer0.TMP", and the level loop (SliceAndTraceLevels) behind it. Also the
// start, the tool check and the resolution choice that relief code 1760
// (reliefmill/ReliefLayerPicture.h) shares.
//
// The command works on a reduced copy of the relief ("RELAR1.TMR", first backed up as
// "RELAR1.BAK") offset by the tool shape, so that paths on it keep the tool clear of the
// relief. Settings: the first pass record of section 25 (tool, stepover, level count,
// clearing angle; the correction mode is set to 2) and, in section 0, the entry angle
// (byte 67) and the resolution choice (byte 79, 1..6).
//
// Level loop: levels are depths below the top of the relief; level i lies at i x s + zmin
// with s = (zmax - zmin - allowance) / n; the last level is sliced halfway between it and
// zmax (at most zmax - ZStep) so that the bottom stays clear. Each level's slice of
// "RELAR1.TMR" goes to "Scan0.TMP", its ink is grown, its outlines traced into
// "VekAR2.TMP", put in travel order and appended to the target at the level's depth, with
// ramped starts when the ramp length s / tan(entry angle) exceeds 0.01 mm.
//
// Errors: message 3178 without a relief, the warning of CheckReliefBelowZero, message 508
// for a tool that cannot cut, 28 or 58 when the offset fails (no paths, "PLayer0.TMP" is
// gone); a pending CalcErrorCode of the level loop is reported once after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

struct TReliefPassRecord;

inline constexpr int16_t kReliefSingleLayerCommand = 1761;
inline constexpr uint16_t kMsgLevelToolInvalid = 508;
inline constexpr int16_t kMsgSingleLayerTitle = 1802;
inline constexpr int16_t kMsgLevelTool = 1793;
inline constexpr int16_t kMsgLevelCount = 1794;
inline constexpr int16_t kMsgLevelResolution = 3094;
inline constexpr int16_t kMsgLevelResolutionFirst = 3095;  // 3095 .. 3100: choices 1 .. 6
inline constexpr int16_t kMsgLevelDepth = 1799;
inline constexpr int16_t kMsgLevelDepthPercent = 1800;
// The pen of the level paths and the most levels of one run.
inline constexpr int16_t kLevelPen = 13;
inline constexpr int32_t kMaxReliefLevels = 1000;
// The shortest ramp (mm) written as a ramp.
inline constexpr float kShortestRamp = 0.01f;

// Start steps 1 and 2 of the level commands: false (after message 3178 or the warning of
// CheckReliefBelowZero) when there is nothing to do; box gets the relief's extents with
// Z as depths (absolute: -max .. -min; otherwise 0 .. max - min).
bool TakeReliefLevelBox(TExtentsPair& box);
// The check of an accepted dialog's tool: FrS > 0 or FrK > 0, VXY > 0, EVZ > 0, WSt set.
bool IsLevelToolUsable(const TToolRecord& tool);
// The reduction cell size of 1761: (FrS + FrK) x stepover / 100 times 1/64, 1/32, 1/16,
// 1/8 for the choices 2 .. 5, 1/4 for any other; 0 for choice 1.
float SingleLayerCellSize(int16_t choice, float frs, float frk, float stepover);
// The six texts of the resolution choice.
std::vector<std::string> LevelResolutionTexts();

// One level of the loop: the depth of its paths and the depth it is sliced at.
struct TSliceLevel {
    float pathZ;
    float sliceZ;
};
// The levels of the loop for a Z range, allowance, level count (at most 1000) and Z step;
// none unless the level step is above 0.
std::vector<TSliceLevel> PlanSliceLevels(float zmin, float zmax, float allowance, int32_t levelCount, float zStep);

// The level loop (see the header comment). reserved is not used. strategy 'S' writes the
// outlines; runLength is the tracer's run length, growCount the ink growth (1..10).
void SliceAndTraceLevels(const std::string& reliefFile, const std::string& target, bool reverse, int16_t pen,
                         float entryAngle, const TReliefHeader& header, const TExtentsPair& box, int32_t reserved,
                         int32_t levelCount, int32_t runLength, int32_t growCount, char strategy, float allowance,
                         float clearingAngle, float stepover);

// Relief code 1761.
void RunReliefSingleLayer();
// The dialog of 1761 on the pass record; true when accepted with a usable tool. The
// resolution choice is written to section 0 on OK.
bool RunSingleLayerDialog(TReliefPassRecord& pass, const TReliefHeader& header);
// Clears the dialog-state pointer (the unit's initialisation does the same).
void ResetSingleLayer();
void InitSingleLayerUnit();
void FinalizeSingleLayerUnit();

}  // namespace zevo

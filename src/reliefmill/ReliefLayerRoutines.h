// The routines the relief machining commands (Z-layer picture, single Z layer, line patterns
// over the relief, relief passes) share for their path layers "PLayer<n>.TMP": clearing
// paths of a relief sliced into Z layers, contour files rewritten as 3D line records at a
// fixed depth, vector files clamped to a box, 2D lines draped over the relief, the tool
// header of a path layer, and a few small computations and dialogs.
//
// Work files (WorkFolder): "RELAR1.TMR" the reduced relief that is sliced, "Scan0.TMP" the
// slice, "VekAR1.TMP" ... "VekAR12.TMP", "VekH2R0.H2R" and "VekH2R1.H2R" the stages of
// one layer. The projection Z of the path layers is SetProjectionZ (core/ProjectionSections.h).
//
// Errors: BuildReliefLayerClearing leaves CalcErrorCode set by the stage that failed (a
// hatch error e as e + 20) and reports it once after the layer loop; a layer without
// contours (CalcErrorCode 1) is skipped silently. DrapeLinesOverRelief gives status 4 on
// Escape and passes the file failures on in ReliefStatus.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ReliefHeader.h"
#include "core/VectorRecords.h"

namespace zevo {

// Messages and pictures of the cutter-correction choice.
inline constexpr int16_t kMsgCutterCorrectionTitle = 2340;
inline constexpr int16_t kMsgCutterCorrectionExact = 1741;
inline constexpr int16_t kMsgCutterCorrectionTip = 5195;
// Cutter-correction modes: the exact tool shape, the tool tip.
inline constexpr int16_t kCutterCorrectionExact = 2;
inline constexpr int16_t kCutterCorrectionTip = 3;
// The status text of the layer loop.
inline constexpr int16_t kMsgLayerProgress = 851;
// The most Z layers of one clearing.
inline constexpr int32_t kMaxClearingLayers = 1000;
// The smallest ramp angle (degrees) a layer entry is computed with.
inline constexpr float kMinRampAngle = 0.1f;
// DrapeLinesOverRelief: Escape.
inline constexpr int16_t kDrapeEscape = 4;

// The header of "RELAR1.TMR", repaired by ValidateReliefHeader; all zero without the file.
void ReadRelief1Header(TReliefHeader& header);

// Choice menu at (column x 8, 0): item 1 the exact tool shape (mode 2), item 2 the tool tip
// (mode 3); a cancel leaves the mode as it was.
void ChooseCutterCorrectionMode(int16_t column, int16_t& mode);

// PercentOfSum (reliefmill/ReliefPasses.h) under the second name its other callers use.
float PercentOfSumB(float x, float y, float p);

// a and b each grow by k x max(c, d): k = 2 when mode < 2, else 1.
void WidenByToolSize(float& a, float& b, int16_t mode, float c, float d);

// Creates "PLayer<layer>.TMP" holding the 12 header records of tool `tool` of the tool table
// (index `layer`, function code 40).
void WriteLayerToolHeader(int16_t layer, int16_t tool);

// Limits X and Y of every op-10, 11 and 12 record of the file to the box, in place, in blocks
// of 5000 records. A file that cannot be opened stays as it was (ReliefStatus).
void ClampVectorFileToBox(const std::string& fileName, const TExtentsPair& box);

// Rewrites the paths of source as 3D lines at depth z into target (created anew with
// replace, else appended): a contour start is held back until its first point, then written
// as op 11 at the start (Z 0) and op 12 at the start; each point follows as op 12. Every
// op-12 record carries z; other ops are dropped. Each written record is drawn in colour.
void ConvertPathToLines(const std::string& source, const std::string& target, bool replace, uint16_t colour,
                        float z);

// Slices "RELAR1.TMR" into up to 1000 Z layers between the box's lowest Z (0 when that is
// above 0) and its highest Z and appends the clearing paths of every layer to target, each
// at its level with ramped entries: strategy 'N' hatch lines at the angle (degrees), 'J'
// offset rings, 'S' the slice contours only; contourFlag adds the contours to the hatch.
// step is the hatch spacing or ring step (mm), allowance is added to each slice level.
void BuildReliefLayerClearing(const std::string& target, bool contourFlag, char strategy, float step,
                              float hatchAngle, float allowance, int32_t layerCount, const TExtentsPair& box,
                              const TReliefHeader& header, int16_t pen);

// Writes the lines of source into target (created anew) as op-12 points lying on the
// relief reliefName: depth below the highest point, or the negated height when
// ReliefZAbsolute is set, minus zOffset. Empty cells count as outside the relief (depth 0).
// deepest receives the greatest depth met; status 0, or kDrapeEscape after Escape, or the
// ReliefStatus of a file failure. A negative zOffset counts as 0 and draws nothing.
void DrapeLinesOverRelief(const std::string& source, const std::string& target, const std::string& reliefName,
                          float& deepest, int16_t& status, float toolSize, float zOffset,
                          const TReliefHeader& header);

// Slicing one layer: marks the cells of "RELAR1.TMR" at or above level in "Scan0.TMP", grows
// the marks by one cell and traces them into closed contours in target, with the origin
// given. A slice with no marks leaves target as it is; false when the relief cannot be read.
bool SliceReliefLayer(float level, const std::string& target, float originX, float originY);
// The slicing a layer loop uses (SliceReliefLayer; tests put in their own slices).
extern TestSeam<bool(float level, const std::string& target, float originX, float originY)> SliceReliefLayerTestSeam;

}  // namespace zevo

// Relief pass path generation: the first, second and finishing pass of relief machining.
//
// A pass turns the relief into its tool-shape offset (relief/ToolShapeOffset.h), writes the
// tool header into its path layer file, lays the two-dimensional pattern of its strategy
// letter into kReliefPatternFile (reliefmill/MachiningPatterns.h, HatchPatterns.h,
// ContourGuidedPatterns.h), drops it onto the offset relief into kDroppedPatternFile
// (reliefmill/ReliefDrop.h) and appends it in depth levels with ramped entries behind the
// header (reliefmill/DepthLevels.h).
//
//   pass       routine                  path layer file  tool-header number
//   first      BuildFirstPassPaths      "PLayer2.TMP"    2
//   second     BuildSecondPassPaths     "PLayer1.TMP"    1
//   finishing  BuildFinishingPassPaths  "PLayer0.TMP"    0
//
// Strategy letters and their generators:
//   A D Z a z      GenerateClearingPattern (box corners)
//   B Y b          GenerateHatchPattern
//   C T            GenerateSpiralPattern (inset box)
//   E F            GenerateContourClearingPattern
//   H I J K L M N O P R V W X h v   GenerateLinePattern (inset box); the finishing pass
//                  takes R as S
//   k t            GenerateConcentricPattern (inset box)
//   r s            GenerateSlantedLines falling / rising; machined without ramps
//   G Q q U u      finishing pass only: GenerateContourGuidedPattern
// The inset box is the relief box less 0.8 cells on every side. kReliefPatternFile is emptied
// before every generator: a letter without a pattern, or a generator that fails, leaves
// no pattern at all (never the one of an earlier pass). The first and second pass make
// paths only for A B C D E F H I K L M N O P R T V W Y Z a r s z; other letters leave the
// path layer file with its tool header.
//
// Work files (WorkFolder): "SRELAR1.BAK" (the relief copied or reduced for the first and
// second pass) and "SRELAR1.TMR" (the offset relief), both deleted by the pass;
// kReliefPatternFile and kDroppedPatternFile (core/WorkFiles.h) stay.
//
// ReliefStatus after a pass: 0 done; otherwise the failure, which the caller shows
// (TakeReliefOpResult, ShowReliefOpError). A failed tool-shape offset keeps its status (it
// is not cleared) and writes no path layer file. Every step returns at once while the
// status is above 0; the work files are still deleted. 2: the contour-guided patterns
// found no boundary contours. Hatch errors of the clearing patterns are in CalcErrorCode.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/MachiningSections.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr const char* kPassReliefCopyFile = "SRELAR1.BAK";
inline constexpr const char* kPassOffsetReliefFile = "SRELAR1.TMR";
// The refinement factor of the finishing relief.
inline constexpr int32_t kRefineFactor = 5;

// The reduction of a relief to cells of about cellSize mm into target; a cell size of -1
// copies it. Empty until the relief core fills it: the relief is then copied.
extern Hook<void(const std::string& source, const std::string& target, float cellSize)> ReduceReliefFileHook;
// The refinement of a relief (double resolution, filtered) into target (may be source).
// Empty until the relief core fills it: the relief is then copied.
extern Hook<void(const std::string& source, const std::string& target, int32_t factor)> RefineReliefFileHook;

// The depth-level writer as the passes call it; tests put their own in.
extern TestSeam<void(const std::string& source, const std::string& target, TExtentsPair box, int32_t levelCount,
                     float rampAngle, uint8_t useTolerance, float tolerance)>
    WritePathInDepthLevelsTestSeam;

// ---- The passes --------------------------------------------------------------------------------

void BuildFirstPassPaths(const std::string& reliefFile, const std::string& contourFile, const TToolRecord& tool,
                         float stepoverPercent, uint8_t reduce, uint8_t absoluteZ, int16_t offsetMode, char strategy,
                         char direction, int32_t outlinePercent, float zOffset, float rampAngle, int32_t levelCount,
                         float spiralAngleStep, float cornerRadius, float angle, TSpecialCuttingParams& cuttingJob,
                         float tolerance);
void BuildSecondPassPaths(const std::string& reliefFile, const std::string& contourFile, const TToolRecord& tool,
                          float stepoverPercent, uint8_t reduce, uint8_t absoluteZ, int16_t offsetMode,
                          char strategy, char direction, float zOffset, float rampAngle, int32_t levelCount,
                          float spiralAngleStep, float cornerRadius, float angle, TSpecialCuttingParams& cuttingJob,
                          float tolerance);
void BuildFinishingPassPaths(const std::string& reliefFile, const std::string& contourFile, const TToolRecord& tool,
                             float stepoverPercent, uint8_t refine, uint8_t useTolerance, uint8_t absoluteZ,
                             int16_t offsetMode, uint8_t outlineFirst, char strategy, char direction,
                             int32_t outlinePercent, float zOffset, float rampAngle, int32_t levelCount,
                             float spiralAngleStep, float cornerRadius, float angle,
                             TSpecialCuttingParams& cuttingJob, float tolerance);

// One pass from an offset relief, appended to target behind its tool header.
void GenerateReliefPassPaths(const std::string& reliefFile, const std::string& target, const std::string& contourFile,
                             char direction, char strategy, float tipRadius, float ballRadius, float stepoverPercent,
                             float zOffset, float rampAngle, int32_t levelCount, float spiralAngleStep,
                             float cornerRadius, float angle, TSpecialCuttingParams& cuttingJob, float tolerance);
// The finishing variant: R as S, G Q q U u contour-guided, the drop at the cell size with
// Z offset 0, the depth levels with useTolerance.
void GenerateFinishingPassPaths(const std::string& reliefFile, const std::string& target,
                                const std::string& contourFile, char direction, char strategy, float tipRadius,
                                float ballRadius, float stepoverPercent, float rampAngle, int32_t levelCount,
                                float spiralAngleStep, float cornerRadius, float angle, uint8_t useTolerance,
                                TSpecialCuttingParams& cuttingJob, float tolerance);

// The outline pass: only for direction 'A' with 10 <= outlinePercent <= 998; the outline
// of the inset box (a rectangle, the inscribed ellipse for K M N, nothing for S) cut in
// trunc(D / ((FrS + FrK) x outlinePercent / 100)) + 1 levels, D the deepest dropped point.
void WriteOutlinePass(const std::string& reliefFile, const std::string& target, int32_t outlinePercent,
                      char direction, char strategy, float tipRadius, float ballRadius, float stepoverPercent,
                      float zOffset, float rampAngle, float tolerance);
// The closed outline of the letter over the rectangle into target (created anew).
void GenerateOutlinePattern(char letter, char direction, const std::string& target, float minX, float minY,
                            float maxX, float maxY, float step);

// Adds the larger cell size to the cutting and the tip radius: once, twice when
// (mode and 7) is below 2.
void EnlargeToolByCell(float& cuttingRadius, float& tipRadius, int16_t mode, float cellX, float cellY);

// The offset of source into target as the first pass makes it (reduced to a quarter of the
// tool radius and the tool enlarged by the cell when reduce is set), for other relief
// commands. Work file "SRELAR1.TMR", deleted afterwards.
void OffsetReliefForTool(const std::string& source, const std::string& target, float tipRadius, float flankAngle,
                         float ballRadius, float cuttingRadius, int16_t mode, uint8_t reduce);

// The box's Z range as depths under MillingZAbsolute (see NormaliseReliefBoxZ).
void NormaliseBoxZ(TExtentsPair& box);

// How finely the finishing pass reads the relief between its cells (OffsetReliefByTool's
// subCells): kFinishingSubCells for a tool with a corner radius, whose curvature the cell
// centres alone follow too coarsely on steep slopes; 1 (the cell centres) for flat and
// pointed tools, which touch the relief with their rim or tip.
inline constexpr int32_t kFinishingSubCells = 3;
int32_t FinishingSubCells(const TToolRecord& tool);

// (a + b) x percent / 100 in single precision: the step of a pass.
float PercentOfSum(float a, float b, float percent);

}  // namespace zevo

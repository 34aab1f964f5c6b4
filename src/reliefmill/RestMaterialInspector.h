// Relief code 1784: how much material a tool leaves at a spot of the relief. After a small
// dialog for the tool and a stepover percentage, a panel with four boxes opens beside the
// view; the user moves a window marker over the relief and each left click shows, for
// the window of cells under the cursor: the relief (box 1), the surface the tool tip can
// follow (the tool-shape offset, box 2), the surface the tool leaves (box 3: the tool
// rolled everywhere for a percentage of 0, else lines milled at the stepover) and the rest
// material, box 1 less box 3 (box 4). The right button ends it.
//
// Work files: "RELAR1.TMR", "RELAR2.TMR" (the window and its offset), "RELAR1.BAK" and
// "RELAR2.BAK" (shading and the mirrors' backups), "VekAR2.TMP" (the milling lines) and
// "VekAR3.TMP" (the lines laid on the offset surface).
//
// Settings: the first pass record of section 25 keeps the tool and the percentage.
// Failures of the offset are not shown: a box then shows what its file holds.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ReliefMemory.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"

namespace zevo {

inline constexpr int16_t kRestMaterialCommand = 1784;
inline constexpr int16_t kMsgRestMaterialTitle = 2810;
inline constexpr int16_t kMsgRestMaterialTool = 682;
inline constexpr int16_t kMsgRestMaterialPercent = 2811;
inline constexpr int16_t kMsgRestMaterialStep = 2809;
inline constexpr int16_t kMsgRestMaterialBoxFirst = 2812;  // 2812 .. 2815: the four boxes
inline constexpr int16_t kMsgRestMaterialPrompt = 2816;
// The largest step in cells of the relief's Y size.
inline constexpr float kInspectStepCells = 20.0f;

// The path cutter of the milling simulation (filled by the image subsystem).
extern Hook<void(TReliefWork& raster, TToolRecord& tool, const std::string& pathFile, uint8_t& cancel,
                 uint8_t cutMoves, float zOffset, const TExtentsPair2D& box, int32_t& snapshot)>
    CutToolpathIntoReliefHook;

// The four rasters of one window (rows top first, as in a file).
struct TRestMaterialBoxes {
    TMemoryRelief Box[4];
};

// The effective step (FrS + FrK) x percent / 100, at most 20 x CellSizeY (the percentage
// is lowered to match); a step of 0.001 or less sets the percentage to 0.
float LimitInspectStep(const TReliefHeader& header, const TToolRecord& tool, float& percent);
// The cell under the cursor moved so that the window of 2K x 2L cells around it stays
// inside the relief: column K .. Columns - K - 1, row L .. Rows - L - 1.
void ClampInspectCell(const TReliefHeader& header, int32_t K, int32_t L, int32_t& column, int32_t& row);
// The four rasters of the window of 2K x 2L cells around the cell (row counted from the
// top) of the 16-bit relief file.
bool ComputeRestMaterialWindow(const std::string& reliefFile, int32_t column, int32_t row, int32_t K, int32_t L,
                               const TToolRecord& tool, float percent, float step, TRestMaterialBoxes& out);

// The dialog: tool 0..199 and percentage 0..100; true when accepted with a tool that has a
// radius and a number (section 25 then holds both).
bool AskRestMaterialTool(int16_t& tool, float& percent, uint8_t& exitCode);
// The panel and the loop over the relief file.
void InspectRestMaterial(const std::string& reliefFile, int16_t tool, float percent);
// Relief code 1784.
void RunRestMaterialInspector();

}  // namespace zevo

// The engraving path (edit command 798) and the milling path (edit command 700): the
// active objects go into the layer of the job (section 32, TCamJobRecord) behind a tool
// header of function code 50.0, either unchanged (engraving, milling type 1) or as one
// of the generated milling paths:
//   1 the contours themselves            5 radius-corrected, kept after a question
//   2 tool path around them with rings   6 one-sided parallel offset of polylines
//   3 rings inside over a width          7 two-step offset (OffsetActiveContoursTwiceHook)
//   4 radius-corrected contour           8 rounded contours (CollectMillingPathStartsHook)
// Types 7 and 8 are not offered by the panel; a stored record may hold them. Any other
// type writes the header alone.
//
// Work files left in place: kScratchFile, kTurnedPathFile (type 6), kCentredPathFile and
// kPathBuildFile (type 3).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ToolRecord.h"
#include "machining/RadiusCorrectedPath.h"

namespace zevo {

// The path types of the milling-path panel.
inline constexpr int16_t kMillingContours = 1;
inline constexpr int16_t kMillingAround = 2;
inline constexpr int16_t kMillingInside = 3;
inline constexpr int16_t kMillingOffset = 4;
inline constexpr int16_t kMillingOffsetConfirmed = 5;
inline constexpr int16_t kMillingOneSided = 6;
inline constexpr int16_t kMillingTwice = 7;
inline constexpr int16_t kMillingRounded = 8;

// The warning of an inside path whose step is not within 0.001 ... width.
inline constexpr int16_t kMsgInsideStepOutOfRange = 2330;

// ---- Editing routines called through cells -------------------------------------------------

// The active objects offset by the distance and back by twice it, into the current layer.
extern Hook<void(float distance)> OffsetActiveContoursTwiceHook;
// Every closed contour of the file rounded by three offsets (out by d, in by 2d, out by
// d) with the rounding angle, into the current layer.
extern Hook<void(const std::string& file, float distance, float roundingAngle)> CollectMillingPathStartsHook;

// ---- Forms ---------------------------------------------------------------------------------

// The engraving form (tool, layer, delete source, save with tool) on section 32 until
// accepted (8) or cancelled (3); a layer above MaxLayer is warned about and the form shown
// again. On 8 the record is stored and the tool loaded; a tool failing ValidateToolRecord
// 31 turns the exit into 3.
void AskEngravingPathParams(TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode);
// The milling-path panel: tool, layer, path type, value, width (type 3 only), delete
// source, save with tool. exitCode 3 cancelled, 8 accepted (section 32 then stored);
// without "save with tool" job.ToolIndex becomes -1 in this copy, with it a missing or
// incomplete tool turns the exit into 3.
void AskMillingPathParams(TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode);

// ---- Commands ------------------------------------------------------------------------------

// Command 798. A buffer with nothing to machine leaves CalcErrorCode 1 for the main loop.
void RunEngravingPath();
// Command 700. Nothing happens without at least two active records.
void RunMillingPathCommand();

// The generation of one path type into the current layer (the record's Offset is the
// value); true when the view is to be redrawn. Used by the command after its header.
bool GenerateMillingPath(const TCamJobRecord& job);

}  // namespace zevo

// The picture of a tool: its cutting profile drawn into a box with its main values, as
// the tool table, the tool templates, the multi-pass table and the machining dialogs show
// it.
//
// The profile is built in millimetres, x to the side of the axis and y upwards from the
// tip: the tip radius FrS at the bottom, the corner arc of FrK, the flank at the angle
// FWi up to the drawn height, then the shank. A plain cylinder (FWi 0, FrK 0) is drawn
// with the radius it cuts with at its depth (GetToolCutWidth), not with SnR. The work is
// a grey block from the surface (FEt above the tip) down to the bottom of the box.
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"

namespace zevo {

// Modes of DrawToolProfile.
inline constexpr uint8_t kProfileStandard = 0;   // name, FrS, FWi, FrK, FEt, Off, Res
inline constexpr uint8_t kProfilePasses = 2;     // also STi, BrZ, Sof and the depth-pass lines
inline constexpr uint8_t kProfileGeometry = 3;   // name, FrS, FWi, FrK, FEt only (template boxes)
inline constexpr uint8_t kProfileWithFeed = 4;   // also VXY

// Frames the box (x1, y1)-(x2, y2) as a white entry field and draws the tool into it:
// the work, in mode 2 the depth-pass lines, the profile filled in colour 11 with its
// outline in colour 1, the dash-dot axis in colour 12 and the labelled values. A tool
// with SnR 0 or less leaves the empty frame. The caller's record is not changed.
void DrawToolProfile(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TToolRecord& tool, uint8_t mode);

// DrawToolProfile on a copy of the record.
void DrawToolPicture(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TToolRecord& tool, uint8_t mode);

// The picture of a tool of the table in a rectangle. With bit 15 of the number set the
// rectangle is filled grey and tool becomes the default record of colour 0; otherwise
// tool is tool `number` of the table (GetToolRecord) and drawn in mode 0.
void DrawToolSlot(uint16_t number, const TScreenRect& rect, TToolRecord& tool);

}  // namespace zevo

// The level dialogs of the relief commands: a panel at the right edge of the screen with
// value boxes (minus button, value, plus button) for a level and, in the outline dialog,
// a width; every change of the level redraws the relief as a preview.
#pragma once

#include <cstdint>

#include "core/ReliefHeader.h"

namespace zevo {

// The level dialog's exit codes.
inline constexpr uint8_t kLevelDialogOk = 2;
inline constexpr uint8_t kLevelDialogCancel = 3;

// One value box (caption message 1736) in a panel captioned message 1736; preview mode
// below 0 draws the relief in two colours split at the level. Exit code 2 OK (level
// handed back), 3 cancelled.
void RunReliefLevelDialog(float& level, int32_t previewMode, const TReliefHeader& header, float maximum,
                          float minimum, uint8_t& exitCode);
// The level box and the width box (caption message 1735, 0 .. 10 cells in steps of one
// cell) in a panel captioned message 851.
void RunReliefOutlineLevelDialog(float& level, float& width, const TReliefHeader& header, float maximum,
                                 float minimum, uint8_t& exitCode);

}  // namespace zevo

// The volume and surface report of the relief workspace (code 1709): the volume of the
// relief above its floor (the lowest raw height MinRaw) and the area of its surface above
// that floor, shown in a box.
//
// Volume: every cell adds (raw - MinRaw) x CellSizeX x CellSizeY x ZStep; empty cells add
// nothing. Area: neighbouring cells of two rows form quads a b / c d; a quad with all four
// corners above the floor adds its two triangles (ab x ac + cd x bd) / 2, a quad with three
// adds the one triangle at the corner opposite the low one, fewer add nothing. The file is
// read one row at a time; rows that are not there in full are left out.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefHeader.h"

namespace zevo {

inline constexpr int16_t kReliefVolumeCommand = 1709;
inline constexpr int16_t kMsgReliefVolume = 2348;
inline constexpr int16_t kMsgReliefArea = 2349;

// The area the quad of the corners a, b (upper row), c, d (lower row) adds above the level
// (header MinRaw), with the header's cell sizes and Z step.
double QuadAreaAboveFloor(const TReliefHeader& header, int16_t a, int16_t b, int16_t c, int16_t d);

// Volume (mm^3) and area (mm^2) of a 16-bit relief file; both 0 when it cannot be read.
void ComputeReliefVolume(const std::string& file, double& volume, double& area);

// The text of the report box (Windows code page): message 2348, " = ", the volume with 3
// decimals in 10 characters, " mm\xB3", a line break, message 2349, " = ", the area, " mm\xB2".
std::string ReliefVolumeText(double volume, double area);

// Computes the working relief's figures and shows them (code 1709).
void ShowReliefVolume();

}  // namespace zevo

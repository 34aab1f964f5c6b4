// The difference of the working relief against the background relief "Hintergr.TMH"
// (relief command 1780): the working relief is combined cell by cell, in place, with the
// background relief, or the background relief is made as a copy of the working relief
// moved by two cells in X and in Y.
//
// The combination works in mm: h = A x ZStep(A) + OriginZ(A), l = B x ZStep(B) +
// OriginZ(B); the result h - l, h + l or 2h - l is stored as round((m - OriginZ(A)) /
// ZStep(A)), clamped to -32766..32767 so that a result never reads as an empty cell. An
// empty cell in either relief gives an empty cell.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int16_t kReliefDifferenceCommand = 1780;
// The background relief's name.
inline constexpr const char* kBackgroundReliefFile = "Hintergr.TMH";

// Combines the working relief in place with the background relief: mode 0 working -
// background, 1 working + background, 2 2 x working - background. Nothing happens unless
// the two headers agree in Format, HeightKind, Rows, Columns, OriginX and OriginY. MinRaw
// and MaxRaw of the working header are tracked from 0 over the filled results. The loop
// ends at the first short read or write, or on Escape. True when every row was written.
bool CombineWithBackgroundRelief(const std::string& background, int32_t mode);

// Writes a copy of a 16-bit relief moved by a columns and b rows (towards +X for a > 0, and
// towards +Y, i.e. the rows move down the file, for b > 0); the cells moved in are raw 0.
// Nothing happens when a and b are both 0, a file cannot be opened, or |a|, |b| do not lie
// within the relief.
void ShiftReliefFile(const std::string& source, const std::string& target, int32_t a, int32_t b);

// The "Relief Differenz" menu.
void RunReliefDifference();

}  // namespace zevo

// The view after the doubled-path removal (core/DoublePaths.h): the file drawn again with
// its vertices standing out, and the number of paths removed.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Clears the graphics area, draws the file in colour 11 and inverts, in XOR mode with
// colour 4, the screen pixel under every point record (ops 10, 11, 12) inside the
// graphics area; then, when removed is above 0, an error box with the count (width 8, no
// decimals) and the first 29 characters of message 278. Fills ShowDoublePathsResultHook.
void ShowDoublePathsResult(const std::string& name, int32_t removed);

}  // namespace zevo

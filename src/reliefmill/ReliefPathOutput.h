// The output of the relief machining paths (relief command 9926, the relief navigator and the
// result menu of the layer milling): the path layer files "PLayer<n>.TMP" are collected into
// the active-object file kActiveObjectsFile and handed to the export by the output mode of
// section 69 (0 or 1 the quick export menu, 2 the export of command 3113).
//
// Messages: 42 no path layer file holds records; 1254 the path layer files were made by a
// projection, not by relief machining.
#pragma once

#include <cstdint>

namespace zevo {

inline constexpr int16_t kOutputReliefPathsCommand = 9926;
inline constexpr uint16_t kMsgNoPathLayers = 42;
inline constexpr uint16_t kMsgPathLayersFromProjection = 1254;

// True when an export was started. The view layout, the menu bar and the side-menu block
// are put back as they were afterwards.
bool OutputReliefPaths();

}  // namespace zevo

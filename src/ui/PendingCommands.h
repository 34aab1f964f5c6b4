// Commands of the view and dialog kit that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// 1106
void ZoomOutCommand(uint8_t mode);
// 1107
void ZoomByRectangleCommand(uint8_t mode);
// 1111 (kind 13 for the alternative click, else 2)
void ZoomToExtentsCommand(uint8_t kind);
// 1114
void ChooseZoomFactor(const std::string& activeFile, uint8_t mode, uint8_t kind);
// 1109 (kind 12) and 7925 (kind 2) over the layer visibility; true when changed
bool PickLayers(uint8_t kind);
// 7926
void SelectActiveLayer(bool fromList);
// 7927
void SetActiveLayerByClick();
// 7937
void DeleteChosenLayers();
// 7903 ... 7906
void ShowHelpTopic(uint16_t code);
// 3098
void OpenNamedTextFile(uint8_t kind);

}  // namespace zevo

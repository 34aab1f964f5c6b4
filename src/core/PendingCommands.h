// Commands of the core services and vector store that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// 43 and Ctrl+A: the whole current layer into the active objects
void TakeWholeLayer();
// 44: select again from the active objects
void ReselectFromActiveObjects();
// 411: select objects of the layer file
void SelectFromCurrentLayer(const std::string& layerFile, uint8_t mode);
// 414 and Ctrl+X
void CutActiveObjectsToCopyClipboard();
// 415 and Ctrl+C
void CopyActiveObjectsToCopyClipboard();
// 416 and Ctrl+V
void PasteCopyClipboard();
// 8802
void ShowContourAreas();

}  // namespace zevo

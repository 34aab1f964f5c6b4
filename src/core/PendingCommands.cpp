#include "core/PendingCommands.h"

#include "shell/Dispatcher.h"

namespace zevo {

void TakeWholeLayer() { ShowCommandNotAvailable("TakeWholeLayer"); }

void ReselectFromActiveObjects() { ShowCommandNotAvailable("ReselectFromActiveObjects"); }

void SelectFromCurrentLayer(const std::string&, uint8_t) { ShowCommandNotAvailable("SelectFromCurrentLayer"); }

void CutActiveObjectsToCopyClipboard() { ShowCommandNotAvailable("CutActiveObjectsToCopyClipboard"); }

void CopyActiveObjectsToCopyClipboard() { ShowCommandNotAvailable("CopyActiveObjectsToCopyClipboard"); }

void PasteCopyClipboard() { ShowCommandNotAvailable("PasteCopyClipboard"); }

void ShowContourAreas() { ShowCommandNotAvailable("ShowContourAreas"); }

}  // namespace zevo

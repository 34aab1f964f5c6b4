#include "ui/PendingCommands.h"

#include "shell/Dispatcher.h"

namespace zevo {

void ZoomOutCommand(uint8_t) { ShowCommandNotAvailable("ZoomOutCommand"); }

void ZoomByRectangleCommand(uint8_t) { ShowCommandNotAvailable("ZoomByRectangleCommand"); }

void ZoomToExtentsCommand(uint8_t) { ShowCommandNotAvailable("ZoomToExtentsCommand"); }

void ChooseZoomFactor(const std::string&, uint8_t, uint8_t) { ShowCommandNotAvailable("ChooseZoomFactor"); }

bool PickLayers(uint8_t) {
    ShowCommandNotAvailable("PickLayers");
    return false;
}

void SelectActiveLayer(bool) { ShowCommandNotAvailable("SelectActiveLayer"); }

void SetActiveLayerByClick() { ShowCommandNotAvailable("SetActiveLayerByClick"); }

void DeleteChosenLayers() { ShowCommandNotAvailable("DeleteChosenLayers"); }

void ShowHelpTopic(uint16_t) { ShowCommandNotAvailable("ShowHelpTopic"); }

void OpenNamedTextFile(uint8_t) { ShowCommandNotAvailable("OpenNamedTextFile"); }

}  // namespace zevo

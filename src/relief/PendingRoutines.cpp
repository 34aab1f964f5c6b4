#include "relief/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

void ShowCurrentReliefRasterPanel(bool) {}

void CloseReliefRasterPanel() {}

bool LoadPictureAsRelief(const std::string&) {
    ShowCommandNotAvailable("LoadPictureAsRelief");
    return false;
}

void ImportRlfRelief(const std::string&) { ShowCommandNotAvailable("ImportRlfRelief"); }

void RenderReliefView(int16_t, float, float, float, float, float) {}

void RunWorkFrameMenu() { ShowCommandNotAvailable("RunWorkFrameMenu"); }

}  // namespace zevo

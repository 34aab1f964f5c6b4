#include "relief/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

bool LoadPictureAsRelief(const std::string&) {
    ShowCommandNotAvailable("LoadPictureAsRelief");
    return false;
}

void RenderReliefView(int16_t, float, float, float, float, float) {}

void RunWorkFrameMenu() { ShowCommandNotAvailable("RunWorkFrameMenu"); }

}  // namespace zevo

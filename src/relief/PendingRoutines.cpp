#include "relief/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

bool ChooseAndSaveRelief() {
    ShowCommandNotAvailable("ChooseAndSaveRelief");
    return false;
}

void ShowCurrentReliefRasterPanel(bool) {}

void CloseReliefRasterPanel() {}

bool LoadPictureAsRelief(const std::string&) {
    ShowCommandNotAvailable("LoadPictureAsRelief");
    return false;
}

bool Import3DObject(const std::string&) {
    ShowCommandNotAvailable("Import3DObject");
    return false;
}

bool ImportDxf3DFace(const std::string&) {
    ShowCommandNotAvailable("ImportDxf3DFace");
    return false;
}

void ImportRlfRelief(const std::string&) { ShowCommandNotAvailable("ImportRlfRelief"); }

void RenderReliefView(int16_t, float, float, float, float, float) {}

void RunWorkFrameMenu() { ShowCommandNotAvailable("RunWorkFrameMenu"); }

}  // namespace zevo

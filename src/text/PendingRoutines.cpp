#include "text/PendingRoutines.h"

namespace zevo {

void DropSignSetStore() {}

void NewSignSetStore() {}

bool SignFrameIsSet() { return false; }

void SetSignMatrixKind(uint16_t) {}

void NumberTextLinesOnScreen() {}

void FitSignTexts(uint8_t) {}

void CloseSignSetSettingsForm() {}

}  // namespace zevo

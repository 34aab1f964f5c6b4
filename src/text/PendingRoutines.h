// Routines of text, fonts and signs that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

#include "text/SignText.h"

namespace zevo {

// The sign-set store freed: nothing.
void DropSignSetStore();
// The sign-set store created when there is none: nothing.
void NewSignSetStore();
// Whether the sign frame of the sign-set store was ever set: false.
bool SignFrameIsSet();
// The matrix kind of the sign-set store (0 row signs, 1 column signs): nothing.
void SetSignMatrixKind(uint16_t kind);
// The numbers of the text lines shown on the screen: nothing.
void NumberTextLinesOnScreen();
// The width fitting of the sign texts (1 after a new row set): nothing.
void FitSignTexts(uint8_t mode);
// The closing step of the sign-set settings form: nothing.
void CloseSignSetSettingsForm();

}  // namespace zevo

// Routines of relief machining and projection that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"

namespace zevo {

// The relief machining settings form: nothing changes.
void EditReliefMachiningSettings(uint8_t& reset, uint8_t& option1, uint8_t& option2, uint8_t& option3);
// The tool picture of a pass column: draws nothing; storedNumber takes the number.
void DrawPassToolPicture(const TScreenRect& field, int16_t toolNumber, int16_t& storedNumber);
// The stepped inputs of the pass angle and the corner radius: the value stays; fieldExit 0.
void InputPassAngle(float& value, int16_t x, int16_t y, uint8_t& fieldExit);
void InputPassValue(float& value, int16_t x, int16_t y, uint8_t& fieldExit);

}  // namespace zevo

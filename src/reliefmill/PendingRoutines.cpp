#include "reliefmill/PendingRoutines.h"

namespace zevo {

void EditReliefMachiningSettings(uint8_t&, uint8_t&, uint8_t&, uint8_t&) {}

void DrawPassToolPicture(const TScreenRect&, int16_t toolNumber, int16_t& storedNumber) { storedNumber = toolNumber; }

void InputPassAngle(float&, int16_t, int16_t, uint8_t& fieldExit) { fieldExit = 0; }

void InputPassValue(float&, int16_t, int16_t, uint8_t& fieldExit) { fieldExit = 0; }

}  // namespace zevo

// The PC-NC controller (machine type 6): short text commands over the serial link, each
// ended by CR: "@", "#" and "$" mode commands, "G0," / "G9," speeds and "V0," (rapid) /
// "V9," (feed) moves in micrometres, each axis absolute in upper case or relative in
// lower case, whichever text is shorter. A serial failure becomes MachineError kind 3;
// after that nothing is sent.
#pragma once

#include <cstdint>
#include <string>

#include "core/MachineSections.h"
#include "machine/MachineDispatcher.h"

namespace zevo {

struct PcncState : TMachineDriverState {
    PcncState() : TMachineDriverState(kMachinePcNc) {}
    float LastX = 0, LastY = 0, LastZ = 0;
    uint8_t NeedAbsolute = 1;
    uint8_t ModeChanged = 1;
};

PcncState* CurrentPcncState();

void OpenPcnc(const TMachineRecord& machine);
void ClosePcnc();
void MovePcnc(bool rapid, float x, float y, float z);
void SetPcncFeed(float feed);
// Any other command: the next relative feed move starts with "V9,"; purge when asked.
void MarkPcncModeChanged(bool purge);

}  // namespace zevo

// The Mimaki engraver (machine type 0): short text commands over the serial link, each
// ended by a carriage return. No state of its own and no status panel.
//
//   open              "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;" once the port is open
//   move              "ZM" X "," Y "," Z ";" in motor steps (position / step, rounded to
//                     a whole number, halves to even), cut to 40 characters; rapid and
//                     feed moves alike
//   spindle on, resume outputs    "!MC1;"   spindle off, suspend outputs   "!MC0;"
//   feed XY (mm/s)    "VS" feed rounded ";"     feed Z (mm/s)   "!VZ" feed with 2 decimals ";"
//   close             the port closed, nothing sent
//
// After every command a SerialStatus other than 0 becomes MachineError kind 3. The
// commands do not test MachineError first: after a failure of the port the link itself
// writes nothing.
#pragma once

#include <string>

#include "core/MachineSections.h"

namespace zevo {

// SerialStatus := 0, the port of the machine record opened; a failing open becomes
// MachineError and nothing is sent.
void OpenMimaki(const TMachineRecord& machine);
void CloseMimaki(const TMachineRecord& machine);
void MoveMimaki(const TMachineRecord& machine, bool rapid, float x, float y, float z);
void SwitchMimakiSpindleOn(const TMachineRecord& machine);
void SwitchMimakiSpindleOff(const TMachineRecord& machine);
void SetMimakiFeedXY(const TMachineRecord& machine, float feed);
void SetMimakiFeedZ(const TMachineRecord& machine, float feed);

// The texts of the move and feed commands (without the carriage return).
std::string MimakiMoveCommand(const TMachineRecord& machine, float x, float y, float z);
std::string MimakiFeedXYCommand(float feed);
std::string MimakiFeedZCommand(float feed);

}  // namespace zevo

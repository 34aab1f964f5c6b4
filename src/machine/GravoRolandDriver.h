// The Gravograph engravers (machine type 8), the Roland milling machines (type 9, "3D")
// and the Roland engravers driven like a plotter (type 10, "2D"): text commands over the
// serial link with positions in motor steps, "Z x y z" moves (3D members, Z sent as -z)
// or "^PU" / "^PD" x "," y ";" (2D). With PortNumber 0 every command is appended as a
// line to the member's command log in the work folder ("MKontr_Gravo.DAT",
// "MKontr_Roland.DAT"), and the close offers to show the log in the program's text viewer.
// A serial failure becomes MachineError kind 3; after that nothing is sent.
#pragma once

#include <cstdint>
#include <string>

#include "core/MachineSections.h"
#include "machine/MachineDispatcher.h"

namespace zevo {

struct GravoRolandState : TMachineDriverState {
    explicit GravoRolandState(uint8_t type) : TMachineDriverState(type) {}
    float SpeedSent = 0;
    float SpeedWanted = 0;
    // The feed asked for by the feed operations: a rapid move sends its own speed without
    // forgetting it.
    float FeedWanted = 0;
    uint8_t LastMoveKind = 0;
    float LastX = -10000.0f, LastY = -10000.0f, LastZ = -10000.0f;
    uint8_t FileMode = 0;
    uint8_t FirstToolDone = 0;
    uint8_t SpindleIsOn = 0;
};

inline bool IsGravoRoland(uint8_t type) {
    return type == kMachineGravograph || type == kMachineRoland3D || type == kMachineRoland2D;
}
GravoRolandState* CurrentGravoRolandState();
// The command log of a member.
std::string GravoRolandLogName(uint8_t type);

void OpenGravoRoland(const TMachineRecord& machine);
void CloseGravoRoland(const TMachineRecord& machine);
void MoveGravoRoland(const TMachineRecord& machine, bool rapid, float x, float y, float z);
void SetGravoRolandFeed(const TMachineRecord& machine, float feed, bool alongZ);
void SetGravoRolandSpindleSpeed(const TMachineRecord& machine, float rpm);
void SwitchGravoRolandSpindle(const TMachineRecord& machine, bool on);
void ChangeGravoRolandTool(const TMachineRecord& machine);

}  // namespace zevo

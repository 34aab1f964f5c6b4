// The vhf controller (machine type 4): short text commands over the serial link, each
// ended by ";": "A3" / "PA" / "XA" / "YA" / "ZA" absolute moves in motor steps, "VS"
// speeds in micrometres per second ("VS-" the rapid speed), "AA" arcs about a centre by
// an angle, "!O" outputs, "RM" spindle on / off, "RV" spindle speed, "SP" and "!H0" the
// tool change. The init file "VHF.DEV" of the work folder is sent at the first open and
// whenever it is asked for again. With PortNumber 0 every command is appended to the
// command log "MKontr_vhf.DAT" in the work folder instead of being sent. With an arc
// tolerance in the general settings, feed moves at one Z go through the arc recognition
// (ArcHold.h); every close sends what is held before anything else.
//
// A serial failure becomes MachineError kind 3; after that the driver sends nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/MachineSections.h"
#include "machine/ArcHold.h"
#include "machine/MachineDispatcher.h"

namespace zevo {

inline constexpr const char* kVhfInitFile = "VHF.DEV";
inline constexpr const char* kVhfCommandLog = "MKontr_vhf.DAT";
inline constexpr float kVhfNoPosition = -10000.0f;
// The warning of a missing VHF.DEV: message 5517, the file's name, message 1809.
inline constexpr int16_t kMsgVhfInitFile = 5517;
inline constexpr int16_t kMsgVhfInitMissing = 1809;
inline constexpr int16_t kMsgVhfNoticeFirst = 3159;

struct VhfState : TMachineDriverState {
    VhfState() : TMachineDriverState(kMachineVhf) {}
    int32_t SpeedSent = 16667;
    int32_t RpmSent = 0;
    int32_t SpeedWanted = 16666;
    // The feed speed asked for by the feed operations: a rapid move sends its own speed
    // without forgetting it.
    int32_t FeedSpeedWanted = 16666;
    TArcHold Hold;
    bool HasBuffer = false;
    uint8_t LastMoveKind = 0;  // 0 none yet, 11 rapid, 12 feed
    float LastX = kVhfNoPosition, LastY = kVhfNoPosition, LastZ = kVhfNoPosition;
    uint8_t LastWasStraight = 1;
    uint8_t FileMode = 0;  // 1: commands go to the command log
    TMachineRecord Machine{};
};

// 1: VHF.DEV is sent at the next open (1 at program start).
extern uint8_t VhfInitFilePending;

VhfState* CurrentVhfState();
void RequestVhfInit();
// As at program start: VHF.DEV is sent at the next open.
void ResetVhfDriver();
// The warning box that explains the controller's setup (message texts 3159 to 3176).
void ShowVhfSetupNotice();
// The angle text of an arc command: degrees with at most four decimals, no trailing zeros.
std::string VhfAngleText(double degrees);

void OpenVhf(const TMachineRecord& machine);
void CloseVhf(const TMachineRecord& machine);
void MoveVhf(const TMachineRecord& machine, bool rapid, float x, float y, float z);
void SetVhfSpindleSpeed(float rpm);
void ChangeVhfTool(int16_t tool);
void SwitchVhfSpindle(bool on);
void SetVhfFeed(float feed);
// Held moves sent (unless MachineError is set).
void FlushVhfHeld();

}  // namespace zevo

// The LANG MCG controller (machine type 2, the default machine): a byte-coded protocol
// on the serial link. One command byte, then fixed-size parameters, most significant byte
// first:
//   'U' start, 'T' end (both with the handshake wait and its notice), 'A' '0' reset,
//   'a' n, 'b' n parameters, '`' c speed code (1..127), 'f' 0x30+s speed source (0..3),
//   'g' / 'h' 0x30|n output off / on, '{' n output mode 3, 't' n dwell (1..255 ms),
//   128 hi lo spindle speed in 100 rpm, '0' X Y Z absolute move (24-bit steps),
//   0x10|d dx dy dz short and 0x20|d dx dy dz (16-bit) long relative moves, where
//   d = 8 + 4 (X falls) + 2 (Y falls) + 1 (Z falls), 'l' status poll (answer ' ', '$'
//   or 'E' when ready), 142 read inputs (E7..E0; E5 the probe contact), '5' read the
//   position (9 bytes), '7' measuring move (answer: 16-bit step count, then '3'),
//   'D' / 'E' hand-held teaching on / off.
// Every command but start and end waits for the handshake with Escape; after each one a
// SerialStatus other than 0 becomes MachineError kind 3, and while MachineError is set no
// command sends anything. The driver shows a status panel with one lamp per state.
#pragma once

#include <cstdint>

#include "core/MachineSections.h"
#include "machine/MachineDispatcher.h"
#include "ui/Panels.h"

namespace zevo {

// Bits of McgState::Flags.
inline constexpr uint16_t kMcgSourceMask = 3;
inline constexpr uint16_t kMcgTransfer = 4;
inline constexpr uint16_t kMcgSpindle = 8;
inline constexpr uint16_t kMcgClampOpen = 16;
inline constexpr uint16_t kMcgFlapOpen = 32;
inline constexpr uint16_t kMcgTeaching = 64;
inline constexpr uint16_t kMcgSpray = 128;
inline constexpr uint16_t kMcgExtraction = 256;
inline constexpr uint16_t kMcgMeasuring = 512;
inline constexpr uint16_t kMcgWaiting = 1024;

// The driver state: made by the first open, kept across closes until program exit.
struct McgState : TMachineDriverState {
    McgState() : TMachineDriverState(kMachineLangMcg) {}
    int32_t LastX = 0, LastY = 0, LastZ = 0;  // last commanded position in steps
    uint8_t SpeedSource = 255;                // last sent with 'f'; 255 none
    uint8_t SpeedCode = 255;                  // last sent with '`'; 255 none
    uint8_t FirstOpen = 1;                    // 1 until the first controller reset
    TPopupPanel StatusPanel;
    uint16_t Flags = 0;
    uint16_t ShownFlags = 65535;  // as last drawn; 65535 forces a full redraw
    uint16_t SavedFlags = 0;      // by the suspend operation
};

// The state when the open driver is the LANG MCG's, else nullptr.
McgState* CurrentMcgState();

// The speed code of a feed (mm/s) for an axis of `step` mm: feed / (28000 step), at most
// 1, times 127, at least 1, rounded (halves to even). 127 is 28,000 steps a second.
uint8_t McgSpeedCode(float feed, float step);

// ---- Dispatcher operations ---------------------------------------------------------------

void OpenMcg(const TMachineRecord& machine, bool extraction, bool spray);
void CloseMcg(const TMachineRecord& machine);
void MoveMcg(const TMachineRecord& machine, bool rapid, float x, float y, float z);
void SetMcgFeedXY(const TMachineRecord& machine, float feed);
void SetMcgFeedZ(const TMachineRecord& machine, float feed);
void SetMcgSpindleSpeed(const TMachineRecord& machine, float rpm);
void SwitchMcgSpindleOn(const TMachineRecord& machine);
void SwitchMcgSpindleOff(const TMachineRecord& machine);
void ReleaseMcgTool(const TMachineRecord& machine);
void ClampMcgTool(const TMachineRecord& machine);
void SetMcgOutput(const TMachineRecord& machine, float mode, float output);
void ResumeMcgOutputs(const TMachineRecord& machine);
// The tool length in mm measured at the measuring place; 0 after a link failure.
float MeasureMcgToolLength(const TMachineRecord& machine);
// The measuring move from (x, y, z): the steps travelled times StepZ; -1 after a failure.
float ProbeMcgZ(const TMachineRecord& machine, float x, float y, float z);
void BeginMcgTeachIn(const TMachineRecord& machine);
bool ReadMcgTeachInPosition(const TMachineRecord& machine, float& x, float& y, int16_t& failures);
void EndMcgTeachIn(const TMachineRecord& machine);
void CloseMcgStatusPanel();

// ---- Further operations ------------------------------------------------------------------

// Spindle and spray off, the tool-change flap opened when asked, extraction off; the flags
// before kept for the resume. Error message 58 when the clamp was open or teaching on.
void McgSuspendOutputs(const TMachineRecord& machine, bool openFlap);
// Polls with 'l' until the controller answers ready or an error is set; true when the
// link is fine.
bool McgWaitReady();
// The position in steps; false (and 0, 0, 0) after any failure of the link.
bool McgReadPosition(int32_t& x, int32_t& y, int32_t& z);
// The inputs E7..E0 (E5 the probe contact).
uint8_t McgReadInputs();
// A feed move to (x, y, z) mm, then the inputs: true when E5 shows contact.
bool McgProbeStep(const TMachineRecord& machine, float x, float y, float z);
// Probing with the switch input in steps of 1, 0.2, 0.04, 0.008 and 0.001 mm, along Z or
// in the XY direction `angle` (degrees), at most `maximum` mm from the start. liftMode 0:
// lift to Z 0 before and after, 1 only after, 2 only before, 3 neither. The touched point
// in x, y, z (the start when nothing was touched).
void McgProbeAlong(bool alongZ, uint8_t liftMode, const TMachineRecord& machine, float& x, float& y, float& z,
                   float startX, float startY, float startZ, float angle, float maximum);
// Shows the inputs as eight digits until Escape.
void TestMcgInputs(const TMachineRecord& machine);
// The panel closed, the state freed: MachineDriverState := nullptr.
void FreeMcgState();
// At program exit: FreeMcgState when the driver state present is the LANG MCG's.
void FreeMcgDriverState();

}  // namespace zevo

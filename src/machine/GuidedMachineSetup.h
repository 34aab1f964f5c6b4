// The guided set-up of a directly driven engraver (command 3214 of the machine-control
// window, machine types 0 and 2): seven pages, each a message panel with next, back and
// cancel, that ask for the reference tool and its length, the way tool lengths are found,
// the tool-length measuring point, the reference Z and zero point 1, driving the machine
// through the jog panel where a position is needed.
//
// Page numbers run from 1 to 7; 0 ends the set-up. Next runs the page's action and
// normally goes on to the next page, back goes to the page before, cancel (or a panel
// closed otherwise) ends. The Z-travel answer (0 or kEndAroundSuspend) is asked once, on
// a machine with less than 150 mm of Z travel, and makes the entries of pages 4 and 5 go
// to the end position at Z 0 before and after.
#pragma once

#include <cstdint>

#include "core/MachineSections.h"

namespace zevo {

inline constexpr int16_t kCmdGuidedMachineSetup = 3214;

// Message numbers of the pages.
inline constexpr int16_t kMsgSetupIntroTitle = 1559;
inline constexpr int16_t kMsgSetupNext = 1566, kMsgSetupBack = 1567, kMsgSetupCancel = 609;
inline constexpr int16_t kMsgSetupReferenceToolTitle = 1568;
inline constexpr int16_t kMsgSetupReferenceTooShort1 = 1238, kMsgSetupReferenceTooShort2 = 1573;
inline constexpr int16_t kMsgSetupLengthModeTitle = 1574;
inline constexpr int16_t kMsgSetupMeasuringTitle = 1582;
inline constexpr int16_t kMsgSetupReferenceZTitle = 1592;
inline constexpr int16_t kMsgSetupZeroPointTitle = 1597;
inline constexpr int16_t kMsgSetupFinished1 = 1601;
inline constexpr int16_t kMsgSetupWrongType1 = 1604, kMsgSetupWrongType2 = 1605;
inline constexpr int16_t kMsgSetupMachineError = 38;
inline constexpr int16_t kMsgShortZTravelTitle = 1926, kMsgShortZTravel1 = 1927, kMsgShortZTravel2 = 1928;
inline constexpr int16_t kMsgReferenceZResult1 = 2152, kMsgReferenceZResult2 = 2153, kMsgReferenceZResult3 = 2154;

// The set-up on the window's record. Other types than 0 and 2: the warning of messages
// 1604 and 1605 and nothing is stored. Otherwise the pages run until one ends the set-up
// or a position entry leaves MachineError set; then the record is written to section 22
// (also after a cancel: what the pages changed stays), the LANG MCG status panel is
// closed and a machine error is reported with message 38.
void RunGuidedMachineSetup(TMachineRecord& machine);

// The pages; page is the current page number, zTravel the Z-travel answer.
void SetupPageIntro(int16_t& page, TMachineRecord& machine);
// ReferenceTool and SpindleTool := the tool entered, its station length := the length
// entered; a length of 0.001 or less warns (1238, 1573) and keeps the page.
void SetupPageReferenceTool(int16_t& page, TMachineRecord& machine);
void SetupPageToolLengthMode(int16_t& page, TMachineRecord& machine);
// Skipped for ToolLengthMode 3; else MeasureX and MeasureY driven to on the machine
// (MeasureZ := 0).
void SetupPageMeasuringPosition(int16_t& page, TMachineRecord& machine, int16_t& zTravel);
// ToolLengthMode 3: MeasureReferenceZ typed in. Modes 1 and 2: Z touched or measured at
// the measuring point; a Z above 0 gives MeasureReferenceZ := Z + the reference tool's
// length, then a panel shows the result (back repeats the page).
void SetupPageReferenceZ(int16_t& page, TMachineRecord& machine, int16_t& zTravel);
// X and Y of zero point 1 driven to; a Z above 0 gives its Z := Z + the reference length.
void SetupPageZeroPoint(int16_t& page, TMachineRecord& machine);
void SetupPageFinish(int16_t& page, TMachineRecord& machine);
// Asked only while zTravel is 0 and TravelZ is below 150 mm: yes sets zTravel to
// kEndAroundSuspend, no leaves it 0, cancel ends the set-up (page := 0).
void AskShortZTravel(int16_t& page, const TMachineRecord& machine, int16_t& zTravel);

}  // namespace zevo

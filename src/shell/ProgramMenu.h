// The program menu (command 7901, in every loop): the start-screen switch, the reset of
// all settings, help, the event log, the language and the menu variants; and the help
// page of the multi-axis projection, opened by the desktop's program for it.
#pragma once

#include <cstdint>

namespace zevo {

// Bit of section 0 byte 106: the start screen is shown at start.
inline constexpr uint8_t kStartScreenBit = 0x02;

// The start-screen switch as stored; the flip writes section 0 and saves the store.
bool StartScreenOn();
void FlipStartScreen();

// Command 7901: RunProgramMenu and, when it reports a change, the menu bar (block 0) and
// the main side menu (block 2) are loaded again.
void RunProgramMenuCommand();
// The menu, run again after every choice until it is left; true when the language was
// chosen or the settings were reset.
bool RunProgramMenu();
// After the question 2635 / 1019: "ZEVO.PAR", its save copies and "HS07.TMP" emptied, the
// store rebuilt from its factory defaults, the view redrawn. True when it was done.
bool ResetSettings();
// The event log in the text viewer, after the line "Edit: " with date and time.
void ShowEventLog();
// Hands ProgramFolder + "help\MAchsen\MehrachsenProj.htm" to the desktop ("open"); a
// failure shows nothing.
void OpenMultiAxisHelpPage();

}  // namespace zevo

// The settings of the hand-over of written NC programs to the controller software: which
// target is active (AutoExportMode of the NC parameter block, section 14), the program
// file of each target, the data file handed over (LastNcFile; Mach3DataFile for Mach3)
// and the rapid speed of the isel dialects (RapidFeed). The hand-over itself
// (exchange/ControllerHandOver.h) reads what is stored here.
//
// Every routine reads the block, changes it and writes it back at once, so a menu
// cancelled later keeps what was chosen before. A cancelled file dialog keeps the stored
// name, and a program file that does not exist is never stored.
//
// The target menus share one form: item 1 the program file, item 2 the data file, and
// for isel Editask item 3 the rapid speed, for WinPC-NC item 3 that clears both names. An
// existing file (a data file: its folder) is shown as the character 0x88 and its path in
// style 17; otherwise "Program: " or "Data: " and the path in style 19. The menu comes
// again after every choice, built from the current values, until it is cancelled.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/NcParamBlock.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// Hand-over targets (AutoExportMode).
inline constexpr int16_t kHandOverNone = 0;
inline constexpr int16_t kHandOverIselEditask = 1;
inline constexpr int16_t kHandOverGPilote = 2;
inline constexpr int16_t kHandOverIselRemote = 3;
inline constexpr int16_t kHandOverWinPcNcIso = 4;
inline constexpr int16_t kHandOverWinPcNcHpgl = 5;
inline constexpr int16_t kHandOverBeamicon = 6;
inline constexpr int16_t kHandOverMach3 = 7;

// Texts of the menus.
inline constexpr int16_t kMsgAutoExportTitle = 3116;
inline constexpr int16_t kMsgRapidFeed = 3005;
inline constexpr int16_t kMsgControllerParameters = 1864;

// Item styles of the menus: the current target, an existing file, a missing one.
inline constexpr uint8_t kItemMarked = 2;
inline constexpr uint8_t kItemFileFound = 17;
inline constexpr uint8_t kItemFileMissing = 19;

// The data file WinPC-NC reads, in its program's folder.
inline constexpr const char* kWinPcNcDataFile = "WINPCNC.TMP";

// The NC parameter block as stored, and written back whole.
TNcParamBlock ReadNcParamBlock();
void WriteNcParamBlock(const TNcParamBlock& block);

// Command 3190: the "Auto - Export" menu of the eight targets (the current one marked).
// Item k stores AutoExportMode k - 1; items 2 to 8 then open that target's settings
// (items 5 and 6 both the WinPC-NC settings). Cancelled: nothing changes.
void RunAutoExportMenu();
// Command 3191: the short menu at the cursor: "WinPC-NC + DIN/ISO", "WinPC-NC + HPGL",
// "Mach3" (the current one marked) store their mode and open the target's settings;
// message 1864 opens the parameter form of the current target's dialect.
void RunShortAutoExportMenu();

// The settings menus of the targets.
void EditIselEditaskExport();
void EditGPiloteExport();
void EditIselRemoteExport();
// On opening: an existing program file makes the data file its folder + "WINPCNC.TMP"
// without a question; otherwise, after the question "WinPC-NC - Pfad suchen J/N?" is
// answered yes, the path recorded by WinPC-NC (ReadWinPcNcPath) is taken when it names an
// existing file. The block is written when the menu closes.
void EditWinPcNcExport();
void EditBeamiconExport();
void EditMach3Export();

// True when no hand-over target is set (AutoExportMode 0): the NC output command then
// repeats the last export instead of handing the program over.
bool IsAutoExportOff();

// The dialect NC programs of the target are written in (isel 9, GPilote 50, WinPC-NC 58,
// BEAMICON 76, Mach3 86); -1 for no target and for the HP-GL target.
int16_t HandOverDialect(int16_t target);

// Every menu of this module runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> RunHandOverMenuTestSeam;

}  // namespace zevo

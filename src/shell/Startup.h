// The frame of the process: the program block that runs first, the start sequence up to
// the first command of the main loop, and the exit procedure that runs on every way out.
//
// Folders: ProgramFolder is the folder of the program file (message and menu text files);
// WorkFolder is the same folder when it can be written to, else the user's data folder
// "$XDG_DATA_HOME/zevo" (created on the first start and given copies of the program
// folder's data files). All work files, the settings, the event log, the write test and
// the "PROJECT" sub-folder live in WorkFolder, which is the current folder while the
// program runs.
//
// The process ends in three ways, all through ExitApplication: the quit question answered
// with yes (CommandCode 9999 ends the main loop, and the program block runs the exit
// procedure); a close request of the desktop, which the command wait turns into the quit
// question; a failed write test, which calls ExitApplication at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/MainWindow.h"

namespace zevo {

// Test seams of the start: the font list made anew (RebuildFontList) and the text window
// of the installation report (OpenTextFileIfExists).
extern TestSeam<void(int16_t flag)> RebuildFontListTestSeam;
extern TestSeam<void(const std::string& name)> OpenTextFileIfExistsTestSeam;

// Test seams of the start: the font list made anew (RebuildFontList) and the text window
// of the installation report (OpenTextFileIfExists).
extern TestSeam<void(int16_t flag)> RebuildFontListTestSeam;
extern TestSeam<void(const std::string& name)> OpenTextFileIfExistsTestSeam;

// Start flags of InitApplication.
inline constexpr uint8_t kStartNoPause = 0x01;       // no closing pause
inline constexpr uint8_t kStartNoMenus = 0x02;       // menu bar and side menu not loaded
inline constexpr uint8_t kStartNoWorkFiles = 0x08;   // no layer and work files, fonts, signs,
                                                     // scan settings, "PROJECT", start message
inline constexpr uint8_t kStartToolbarMode2 = 0x10;  // graphics toolbar mode 2

inline constexpr const char* kWriteTestFileName = "ZV-TestNam.bak";
inline constexpr const char* kProjectFolderName = "PROJECT";

// ---- Module state --------------------------------------------------------------------

// The exit procedure run when the program block ends (nullptr: the platform's, which does
// nothing), and the one that was installed before ExitApplication was chained in.
extern Handler ExitProc;
extern Handler SavedExitProc;
// The line pattern of the drawn cross-hair cursor: 0xFFFF solid, 0x3333 dotted, 0x7070
// dashed.
extern uint16_t CursorLinePattern;
// Set by no operation yet: the shut-down then skips putting back and saving the data.
extern uint8_t DataErrorFlag;

// ---- The program block ------------------------------------------------------------------

// The whole run: module start, random seed, SetProgramFolder, the menu text file assigned,
// StartProgram, and the exit procedure. Ends the process (exit code 0).
void Zevo7(const std::string& executableFolder, const std::vector<std::string>& arguments);

// Makes the executable's folder the current folder and sets ProgramFolder to it; WorkFolder
// := the same folder when it can be written to, else PrepareUserWorkFolder().
void SetProgramFolder(const std::string& executableFolder);
// True when a file can be created in the folder (a probe file is made and deleted).
bool FolderIsWritable(const std::string& folder);
// "$XDG_DATA_HOME/zevo" ("$HOME/.local/share/zevo" without it) in the program's notation
// with a trailing backslash; created when missing, and given a copy of every data file of
// ProgramFolder (and its "HMedia" sounds) that it lacks or holds in an older state.
std::string PrepareUserWorkFolder();

// InitApplication (0, 0), the file named on the command line, RunMainLoop.
void StartProgram(const std::vector<std::string>& arguments);
// The start sequence (see the module comment of Startup.cpp).
void InitApplication(uint8_t flags, int16_t showMode);
// The exit procedure: sounds, relief files, the active objects back, the plate and the run
// time into the store, the save question, the store saved, "Ende:" logged, the channels,
// menu and message files closed, the window destroyed; the process ends with exit code 0.
[[noreturn]] void ExitApplication();

// The quit question (message 10): yes sets CommandCode 9999, no 0.
void RequestQuit();

// ---- Steps of the start ------------------------------------------------------------------------

// Section 3: the relief colour scheme of bytes 50..51 and the cursor line style of byte 62.
void ApplyScreenSettings();
// Bits 0..1 of the style: 0 solid, 1 dotted, 2 dashed, 3 unchanged.
void SetCursorLineStyle(uint8_t style);
// The data folder must be writable: the 35-byte test text written to, and read back from,
// "ZV-TestNam.bak". On failure messages 4021 and 4022, CommandCode 9999 and ExitApplication,
// which ends the process with exit code kExitStartFailed.
void RunWriteTest();
// The test itself; true when it passed. The test file is deleted afterwards.
bool TryWriteTestFile();
// Every file of the folder (not hidden, system or sub-folder) whose attributes are other
// than the archive attribute alone gets the archive attribute alone.
void ClearReadOnlyAttributes(const std::string& folder);
// The eight vector-file channels free, the RAM files emptied.
void ResetChannels();
// Toolbar buttons cleared and laid out, the side menu emptied; unless flags hold 0x02 the
// menu bar of block 0 and the side menu of block 2.
void ResetMenus(uint8_t flags);
// Creates the missing work files empty (kActiveObjectsFile, kScratchFile, "RELAR0.TMR",
// "EIGENSCH.TMP", "RAHMEN.TMP", "HS01.TMP", "HS07.TMP", "VekArZw.TMP" and the layer files
// 0 ... MaxLayer); existing files keep their contents.
void EnsureWorkFiles();
// WorkFolder + "PROJECT" created with its parents; "Create " and the path in status row 1.
void CreateProjectFolder();
// Message 2877 in the status line; the repairs of layer files and sign parameters shown
// (messages 1234 and 278); a pause of 200 ms.
void ShowStartMessage();
// Messages 760 to 763 when the screen has fewer than 16 bits per pixel.
void WarnLowColourDepth();
// Up to 101 rounds of 20 ms, ended by a key or a mouse button (the key is taken).
void StartPause();
// The pre-paint handler of the window.
void PrePaintView();

// ---- Installation check ------------------------------------------------------------------------

// One line per required file; when one is missing: the error signal, a warning, the lines in
// "FehlerDatei.TXT" and that file shown. Called once by the main loop before the first
// command.
void CheckInstallation();
// The report line of a file (at most 80 characters): the quoted name padded and cut to 20,
// a blank, the group, all padded and cut to 40, " : " and " 1 = vorhanden" or " 0 = fehlt".
std::string InstallationReportLine(const std::string& file, const std::string& group, bool present);
// A required file counts as present when its first match is larger than 10 bytes. On this
// platform the icon library is the folder "Resourc1" (present when the system layer found
// it) and the archiver is part of the program.
bool InstallationFilePresent(const std::string& file);

void ResetStartup();

}  // namespace zevo

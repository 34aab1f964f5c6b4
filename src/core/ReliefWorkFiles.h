// The relief working file and the relief files beside it in the data folder (the current
// folder): the working file ReliefFileName ("RELAR0.TMR"), its undo copy "RELAR0.BAK",
// the parking place "RELAR00.BAK", the second relief "RELAR1.TMR" with "RELAR1.BAK" and
// the background relief "Hintergr.TMH". A relief file holds data when it is longer than
// its 128-byte header.
//
// The moves between them use the checked file operations of the core: a failed rename
// sets CalcErrorCode 1006 and writes the event log, and the command goes on (it then
// finds no backup, or an empty relief, and says so itself).
//
// Also here: the whole-file copy, the plausibility test of the working file, the Z step
// for a height span, and the two passes that bring the stored range of a 16-bit relief
// in order (UpdateReliefFileRange, NormalizeReliefRange). The undo command, the new
// relief of a box and the fill of its rows run the view and the progress bar and live in
// relief/ReliefCommands.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ReliefHeader.h"

namespace zevo {

// The parking place of the working relief while a command needs it out of the way.
inline constexpr const char* kReliefParkFile = "RELAR00.BAK";

// The warning that the relief the user had is now the undo copy "RELAR0.BAK", and that the
// relief undo brings it back.
inline constexpr int16_t kMsgReliefPutAside = 5121;
inline constexpr int16_t kMsgReliefPutAsideUndo = 5122;

// The event-log line of a working file that CheckReliefFileSane threw away.
inline constexpr uint16_t kLogBadReliefFile = 9944;
inline constexpr const char* kLogBadReliefFileText = "Fehler Reliefdatei!";
// The warning of a relief tool started without a relief (39 characters).
inline constexpr int16_t kMsgNoRelief = 3178;

// ---- Names and moves ---------------------------------------------------------------------------

std::string GetCurrentReliefName();     // ReliefFileName
std::string GetCurrentReliefBakName();  // "RELAR0.BAK"
// Renames the working file to "RELAR0.BAK", replacing an older one.
void MoveReliefToBak();
// Deletes "RELAR0.BAK" when it exists, then renames the working file to it when that
// exists. The caller then writes a new working file, usually from the backup.
void BackupRelief();
// The same for "RELAR1.TMR" and "RELAR1.BAK".
void BackupRelief1();
// When "RELAR0.BAK" holds data: deletes the working file and renames the backup to it.
void RestoreRelief();
// The warning of messages 5121 and 5122.
void ShowReliefPutAside();
// The working file to "RELAR00.BAK" and back (each replacing the target).
void SaveReliefToBak2();
void RestoreReliefFromBak2();
// CopyWholeFile of the working file to "Hintergr.TMH"; true when the copy failed.
bool SaveBackgroundRelief();

// Copies a file byte for byte in steps of 100,000 bytes into the save temporary beside the
// target ("~" behind its name), then puts it in place of the target with one rename
// (ReplaceUserFileWith for a user's file: on the disk before the rename; ReplaceFileWith
// for a work file). True when the copy failed: the source could not be opened, fewer bytes
// were read than it held, the temporary could not be created, written or closed (error
// message 8), or the rename failed; the failures of the file operations set CalcErrorCode
// and are logged. A failed copy leaves the target as it was and no temporary behind. An
// empty source gives an empty target and false.
bool CopyWholeFile(const std::string& source, const std::string& target, bool userFile = false);

// ---- Presence and plausibility ---------------------------------------------------------------------

bool ReliefFilePresent(const std::string& name);  // longer than its header; missing: false
// The file holds every cell its header names: Rows and Columns above 0 and at least
// 128 + Rows x Columns x cell size bytes (4 for a float relief, else 2).
bool ReliefFileWhole(const std::string& name);
// A new working relief from a load or an import: `make` writes the relief into the file it
// is given, the save temporary beside ReliefFileName (a stale one removed first), and that
// file becomes the working relief when it is whole: the working relief becomes
// "RELAR0.BAK" first, from where the undo step brings it back. A relief that is not whole,
// or a failed rename, leaves the working relief as it was and deletes the made file. True
// when the new relief was taken.
bool TakeNewWorkingRelief(const std::function<void(const std::string& made)>& make);
bool CurrentReliefPresent();
// CurrentReliefPresent, or else the warning with message 3178 and false.
bool CheckReliefPresent();
// Empties the working file (and logs line 9944) when it is missing or implausible:
// an origin beyond 10000 mm in X or Y or 1000 mm in Z, a cell size or Z step that is not
// positive, or a box wider than 10000 mm or higher than 1000 mm. No box is shown.
void CheckReliefFileSane();

// ---- Heights ------------------------------------------------------------------------------------------

// The Z step for a height span in mm: the first step of the table whose threshold
// (30,000 steps) is not below the span; above 3000 mm span / 30000; 0.0001 for a span
// that is not a number.
float PickZStep(float span);
// Recomputes MinRaw and MaxRaw of a 16-bit relief file from its cells (empty cells count
// as -32767); MinHeight and MaxHeight stay. Nothing happens to a file that holds no data.
void UpdateReliefFileRange(const std::string& name);
// Rescales a 16-bit relief whose raw span exceeds 32,767 steps to 0 .. 32767 with a
// larger Z step and an OriginZ that keep the heights; also sets MinHeight and MaxHeight
// of a repaired header from the raw range. The header is rewritten in any case.
void NormalizeReliefRange(const std::string& name);

}  // namespace zevo

// Relief backup files: byte copies of the relief working file (ReliefFileName) taken on
// disk before a relief command changes it wholesale, since the relief is too large for
// the in-memory undo stores.
//
// Undo backup n is "RelSichU<n>.TMP" (n = 0 to 4, 0 the newest), redo backup n is
// "RelSichR<n>.TMP" (n = 0 and 1). The names are bare: the backups live in the current
// (data) folder. This module never writes a redo backup and never reads an undo backup
// back; the redo backups exist only when other code has written them.
//
// Renames, copies and deletes use the checked file operations: a failure sets
// CalcErrorCode and is logged, and the sequence goes on.
#pragma once
#include "core/Hook.h"

#include <cstdint>
#include <string>

namespace zevo {

// ---- Module state ------------------------------------------------------------------

// Free bytes of a drive (0 = the work folder's): GetDiskFree; tests put their own routine
// here.
extern TestSeam<int64_t(int16_t drive)> ReliefBackupDiskFreeTestSeam;

// The warning when the drive has no room for the backup ("Laufwerk voll - keine Datensicherung!").
inline constexpr int16_t kMsgNoSpaceForBackup = 5330;
// Error message shown when there is no redo backup to restore.
inline constexpr uint16_t kNoRedoBackupMessage = 42;

// ---- Names -----------------------------------------------------------------------------

// The prefix, the number limited to 0 to maximum in decimal, and ".TMP"; no folder.
std::string BuildNumberedTempName(const std::string& prefix, int16_t maximum, int16_t number);
// "RelSichU" + n (0 to 4) + ".TMP" and "RelSichR" + n (0 to 1) + ".TMP"; a number out of
// range is taken as the nearest end.
std::string ReliefUndoFileName(int16_t n);
std::string ReliefRedoFileName(int16_t n);

// ---- Operations ----------------------------------------------------------------------------

// Deletes redo backups 0 and 1 where they exist.
void DeleteReliefRedoFiles();
// Deletes the five undo backups, then the redo backups, where they exist. Run when the
// undo module starts, so that a program start never sees old backups.
void DeleteReliefBackups();
// Free bytes of the work folder's file system: 2147483647 when WorkFolder is empty or
// the space is larger, -1 when it cannot be read.
int32_t GetWorkDriveFree();
// Renames undo backup 3 to 4, 2 to 3, 1 to 2, 0 to 1, each only when it exists and
// replacing the target: the old number 4 is lost and number 0 is free afterwards.
void ShiftReliefUndoFiles();
// Renames redo backup 1 to redo backup 0 when it exists (replacing it).
void ShiftReliefRedoFiles();
// Creates the target anew and copies the source into it in reads of 100,000 bytes.
// A source that cannot be opened leaves the target untouched (1001). A write that
// fails (full disk) ends the copy and deletes the partial target, so that a cut copy is
// never taken for a backup (1011). True when the whole source was copied.
bool CopyFileInBlocks(const std::string& source, const std::string& target);
// True when the file's size is below GetWorkDriveFree; otherwise the warning
// "Laufwerk voll - keine Datensicherung!" and false.
bool HasSpaceForBackup(const std::string& name);
// Takes an undo backup of the working file before a relief command changes it: deletes
// both redo backups, then, when there is room, shifts the undo backups and copies the
// working file to undo backup 0 (otherwise only the warning).
void SaveReliefUndo();
// Brings the relief back from redo backup 0: without it error message 42 and nothing
// else; otherwise shifts the undo backups, copies the working file to undo backup 0,
// renames redo backup 0 to the working file (replacing it) and moves redo backup 1 to 0.
void RestoreReliefRedo();

}  // namespace zevo

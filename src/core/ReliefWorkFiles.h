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

#include "core/Hook.h"
#include "core/ReliefHeader.h"

namespace zevo {

// The parking place of the working relief while a command needs it out of the way.
inline constexpr const char* kReliefParkFile = "RELAR00.BAK";

// The warning that the relief the user had is now the undo copy "RELAR0.BAK", and that the
// relief undo brings it back.
inline constexpr int16_t kMsgReliefPutAside = 5121;
inline constexpr int16_t kMsgReliefPutAsideUndo = 5122;

// Where CheckReliefFileSane puts a damaged working relief, so that nothing the user had is
// thrown away; the working relief is then empty.
inline constexpr const char* kReliefDamagedFile = "RELAR0.DEF";
// "Reliefdatei defekt, beiseitegelegt als:" with the name of kReliefDamagedFile below.
inline constexpr int16_t kMsgReliefPutAsideDamaged = 5684;
// A relief a reader would make that is too large: "Relief zu gross, nicht eingelesen:" and
// "Zu wenig Platz auf der Festplatte fuer:", each with the file and the size below.
inline constexpr int16_t kMsgReliefTooLarge = 5681;
inline constexpr int16_t kMsgReliefNoDiskSpace = 5682;
// The question after a file that ended early: "Den gelesenen Teil uebernehmen?".
inline constexpr int16_t kMsgKeepPartRead = 5683;

// The largest relief a reader makes: 2^27 cells (256 MB as 16-bit cells, 512 MB as float
// cells; 11585 x 11585 cells, or 32767 x 4096). The relief commands hold the whole relief in
// memory, most of them a work raster beside it and the undo copy on the disk, so a relief
// needs about three times its bytes; larger ones cannot be worked on, and the headers of
// damaged files name up to 65535 x 65535 cells (8 GB), which must be refused before anything
// is written.
inline constexpr int64_t kMaxReliefCells = int64_t{1} << 27;
// Free bytes of the work folder's drive (GetDiskFree(0)); tests fake a full disk.
extern TestSeam<int64_t(int16_t drive)> ReliefDiskFreeTestSeam;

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
// is given, the save temporary beside ReliefFileName (a stale one removed first), and
// answers whether it made the relief (false: refused, cancelled or cut, the reader has said
// so). That file becomes the working relief when it is whole: the working relief is copied
// to "RELAR0.BAK" first (from where the undo step brings it back), then the new file takes
// its place with one rename, so that a kill at any moment leaves the old or the new relief
// whole under ReliefFileName. A relief not made or not whole, a failed undo copy or a failed
// rename leave the working relief and its undo copy as they were and delete the made file.
// True when the new relief was taken.
bool TakeNewWorkingRelief(const std::function<bool(const std::string& made)>& make);
// The bytes a relief of rows x columns cells takes (header and cells).
int64_t ReliefBytesFor(int64_t rows, int64_t columns, int32_t cellBytes);
// Whether a reader may make a relief of rows x columns cells of cellBytes each from `file`:
// false, after an error box naming the file and the size asked for, when it has more than
// kMaxReliefCells cells or when the work folder's drive lacks room for it and for the undo
// copy of the working relief. Called before anything is written or allocated.
bool ReliefSizeAccepted(const std::string& file, int64_t rows, int64_t columns, int32_t cellBytes = 2);
// The same test without a box (the previews).
bool ReliefSizeFits(int64_t rows, int64_t columns, int32_t cellBytes = 2);
// The widest side of a new relief, in mm: the limit of the new-relief form's size fields.
inline constexpr float kMaxReliefSideMm = 9999.999f;
// Whether points or faces spanning width x depth mm can become a relief: false, after the
// box "Relief zu gross, nicht eingelesen:" naming the file and "<width> x <depth> mm", when a
// side is beyond kMaxReliefSideMm or not a number (a relief over part of them would drop the
// rest without a word).
bool ReliefSpanAccepted(const std::string& file, float width, float depth);
bool CurrentReliefPresent();
// CurrentReliefPresent, or else the warning with message 3178 and false.
bool CheckReliefPresent();
// The test of the working file when the relief workspace or navigator is entered. Limits:
// an origin beyond 10000 mm in X or Y or 1000 mm in Z, a cell size or Z step that is not a
// positive number, an origin that is not a number, a box wider than 10000 mm or higher than
// 1000 mm. A file without cells (missing, empty, a header alone) beyond them is emptied,
// with line 9944 in the event log. A relief file holding cells is damaged when its header
// describes no relief (cell sizes, Z step, origin) or cells are missing from it: it is
// renamed to kReliefDamagedFile (replacing an older one), an empty working file takes its
// place, line 9944 goes to the event log and message 5684 names the file it was put aside
// as. A whole relief is never changed: one beyond the other limits (a wide plate, a deep
// range) only gets the log line.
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

// Quiet file operations: the vector-file utilities of the relief, point-import and
// contour-table code. They report failures only through ReliefStatus: no box, no error
// number on the screen, no event-log line, and CalcErrorCode is never touched.
//
// Every routine runs all of its steps even after one has failed; each failed step
// sets ReliefStatus to its code and the last failure's code remains:
//   1001 open an existing file   1004 close   1008 create   1011 block read or write
//   1    unknown record format (CopyVectorFileConverting)
// Callers clear ReliefStatus before their work and test it afterwards.
//
// Record formats: 13-byte TVectorRecord files (".LG1", ".TMP") and 9-byte
// TVectorRecord2D files (".H2R", ".PLI").
#pragma once

#include <cstdint>
#include <string>

#include "core/CheckedFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"

namespace zevo {

// ---- Module state ------------------------------------------------------------------

// Status word of the relief, point-import and contour-table code: 0 ok, else the code of
// the last failure (see above). The contour code adds 1 cancelled, 1101 too many
// contours or points and 1103 fewer than 4 records.
extern int16_t ReliefStatus;
// Folder prefix of the float relief file (set by the relief core; empty at start).
extern std::string FloatReliefFolder;
// Name of the relief working file, a bare name in the data folder ("RELAR0.TMR").
extern std::string ReliefFileName;
// 1 while the working relief is the float relief FloatReliefFolder + "SRELAR0.TMR"; the
// relief tools then compute in floats. 0 at start.
extern uint8_t FloatReliefMode;

// ReliefStatus := 0, FloatReliefFolder := "", ReliefFileName := "RELAR0.TMR",
// FloatReliefMode := 0.
void ResetQuietFiles();

inline constexpr int16_t kReliefStatusUnknownFormat = 1;
inline constexpr int16_t kReliefStatusOpen = 1001;
inline constexpr int16_t kReliefStatusClose = 1004;
inline constexpr int16_t kReliefStatusCreate = 1008;
inline constexpr int16_t kReliefStatusRename = 1006;
inline constexpr int16_t kReliefStatusReadLine = 1007;
inline constexpr int16_t kReliefStatusBlock = 1011;
// The contour code: fewer than 4 records in a file (an empty one too).
inline constexpr int16_t kReliefStatusTooFewRecords = 1103;

// ---- Status-setting file operations --------------------------------------------------
// Each clears a pending I/O error, runs one plain operation of CheckedFiles and on a
// failure sets ReliefStatus; nothing else is reported.

// Opens the existing file with the record size; file mode 0 read only, 2 read and write
// (FileMode is 2 again afterwards). 1001 on failure.
void ResetWithStatus(TFileVar& f, uint32_t recordSize, uint8_t fileMode);
// Creates or empties the file (read and write). 1008 on failure.
void RewriteWithStatus(TFileVar& f, uint32_t recordSize);
// 1004 on failure, also for a file that is not open.
void CloseWithStatus(TFileVar& f);
// Reads up to count records; read is what was read, 0 on failure (1011). A short read
// at the end of the file is no failure.
void BlockReadWithStatus(TFileVar& f, void* buffer, int32_t count, int32_t& read);
// Writes count records; written is 0 on failure (1011), a short write included.
void BlockWriteWithStatus(TFileVar& f, const void* buffer, int32_t count, int32_t& written);
// Opens a text file read only (FileMode is 2 again afterwards); false and 1001 on failure.
bool ResetTextWithStatus(TFileVar& f);
// One line of an open text file: characters up to a line feed (not stored), the end of
// the file, or until the line holds 255 characters; carriage returns are skipped. Each
// character is stored while the line is shorter than maxLength; the rest of the line is
// read and dropped. A character that cannot be read sets 1007; reading goes on.
std::string ReadLineWithStatus(TFileVar& f, uint8_t maxLength);
// Whether the file exists.
bool ShortFileExists(const std::string& name);
// Erases the file when it exists; 1001 when that fails.
void DeleteFileWithStatus(const std::string& name);
// DeleteFileWithStatus(target); then, unless ReliefStatus is above 0 (also from an
// earlier failure), renames source to target; 1006 when the rename fails.
void RenameFileWithStatus(const std::string& source, const std::string& target);

// ---- Vector arrays (13-byte records) ----------------------------------------------------

// Allocates Count records (an earlier allocation is freed); Capacity := Count, or 0
// when the memory could not be had.
void AllocVectorArrayQuiet(TVectorArray& array);
// Records, Count, Capacity := none, 0, 0.
void FreeVectorArrayQuiet(TVectorArray& array);
// The whole file in memory (opened read only). The array is empty when the file could
// not be opened (ReliefStatus ends at 1004: the close of the unopened file fails last),
// when fewer records were read than the file holds (1011), or when the memory could
// not be had (1011).
void LoadVectorArrayQuiet(const std::string& name, TVectorArray& array);
// Creates the file and writes the array's records; written is the number written.
void SaveVectorArrayQuiet(const std::string& name, const TVectorArray& array, int32_t& written);
// Writes the array's records at the end of an existing file and cuts the file after
// them; a missing file is not created (1001, 1011, 1004).
void AppendVectorArrayQuiet(const std::string& name, const TVectorArray& array, int32_t& written);

// ---- Bounds ---------------------------------------------------------------------------

// Empty pairs: op 1 (100000, 100000[, 0]) and op 5 (-100000, -100000[, 0]).
void InitBounds2DQuiet(TExtentsPair2D& bounds);
void InitBounds3DQuiet(TExtentsPair& bounds);
// Op 0, x, y, z 0.
void ClearVectorRecordQuiet(TVectorRecord& record);
// The x and y bounds of the records with op 10, 11 or 12 of a 13-byte file; empty
// when there is none (or the file cannot be read).
void GetFileBounds2DQuiet(const std::string& name, TExtentsPair2D& bounds);
// True when a record with op 10, 11 or 12 lies outside the bounds (a point on the
// border is inside).
bool IsFileOutsideBounds(const std::string& name, const TExtentsPair2D& bounds);
// Minimum - margin, maximum + margin in x and y.
void GrowBounds2D(TExtentsPair2D& bounds, float margin);
// The smaller minima and larger maxima of a and b; the op bytes are a's. c may be a or b.
void UnionBounds2D(const TExtentsPair2D& a, const TExtentsPair2D& b, TExtentsPair2D& c);

// ---- Copies and conversions -----------------------------------------------------------
// The target is created anew, or with append opened (read and write) and written from
// its end; a missing target is then not created. A source that cannot be opened gives
// an empty (or unchanged) target. A source copied onto itself: with append its bytes
// are added once, without append the file is left as it is.

// Byte copy in blocks of 65535 bytes.
void CopyFileBytes(const std::string& source, const std::string& target, bool append);
// 9-byte records to 13-byte records with z 0, in blocks of 2000 records.
void ConvertFile9To13(const std::string& source, const std::string& target, bool append);
// 13-byte records to 9-byte records (z dropped), in blocks of 2000 records.
void ConvertFile13To9(const std::string& source, const std::string& target, bool append);
// By the upper-cased name: 0 when it contains ".LG1" or ".TMP" (13-byte records), else
// 1 when it contains ".H2R" or ".PLI" (9-byte records), else 2 (unknown).
int GetRecordFormatOfName(const std::string& name);
// Copies (overwrite) or appends the records of source to target, converting between
// the formats of their names; an unknown format sets ReliefStatus 1 and copies nothing.
void CopyVectorFileConverting(const std::string& source, const std::string& target, bool overwrite);

// ---- Small file operations -------------------------------------------------------------

// Whole 13-byte records in the file; -1 when it cannot be opened (ReliefStatus 1001).
int32_t GetRecordCountQuiet(const std::string& name);
// Creates the file, or empties it.
void CreateEmptyFileQuiet(const std::string& name);
// With the base name "*" or the extension ".*": whether a directory search finds any
// entry; otherwise whether the file exists. A pending I/O error is cleared first.
bool FileOrMatchExistsQuiet(const std::string& name);
// Size in bytes of the first entry a search for the name finds; 0 for an empty name or
// when nothing is found.
int32_t GetFileSizeQuiet(const std::string& name);
// Erases the file when it exists; errors are cleared and ignored. A name with a
// wildcard deletes nothing.
void DeleteFileQuiet(const std::string& name);
// "WLayer" + n (at most two characters of its decimal text) + ".TMP", without folder.
std::string WLayerFileNameBare(int n);

// ---- Name parts, numbers, free space -------------------------------------------------------
// '\\' and '/' both end a folder.

// Letter 'D': the folder with its trailing separator; 'E': the extension with its dot
// (from the last dot of the file name); 'N': the file name before its first dot, empty
// when it has no dot; any other letter leaves part unchanged.
void GetFileNamePart2(const std::string& name, char letter, std::string& part);
// The parts 'D', 'N' and 'E', each cut to its maximum length.
void SplitFileName2(const std::string& name, std::string& folder, size_t folderMax, std::string& base,
                    size_t baseMax, std::string& extension, size_t extensionMax);
// Folder + base name + ".BAK".
void MakeBakFileName(const std::string& name, std::string& bakName);
// A decimal number (point as the decimal sign, an exponent allowed, blanks around it
// ignored); errorPos 0 when the whole text was the number, else the 1-based position of
// the first character that is not part of it (the result is then 0).
double ParseRealQuiet(const std::string& text, int& errorPos);
// Free bytes of a drive (0 the current one), at most 2,147,483,647; -1 for a drive that
// does not exist.
int32_t GetDiskFreeClamped(int16_t drive);
// Available physical memory in bytes, at most 2,147,483,647.
int32_t GetFreePhysicalMemory2();

}  // namespace zevo

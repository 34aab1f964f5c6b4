// The job database: for each machining path a CAM command made, the parameters it was
// made with, so that the job list can show them again.
//
// "RIVIrDB.TMP" (kJobDatabaseFile, in WorkFolder) is a file of bytes without a head:
// entries one after another, each appended at the end and addressed by the byte offset
// of its first byte, its job number (0 for the first). Entries are never changed one by
// one; ClearJobDatabase empties the whole file. An entry (TJobEntryHead) is the 49-byte
// fixed part followed by DataSize bytes of data, by key:
//   100  depth-of-cut job, 23 bytes (TDepthJobData)
//   101  contour-milling job, 71 bytes: the job record of the radius-corrected milling
//        (the report reads the 16-bit fields at 0 tool, 6 path mode, 8 correction side,
//        10 milling direction)
//   0    read as no entry
//
// A path in a layer file carries its job number in the Y of the first op-151 record at
// or after its first record, as job number + 100 (Y = 0: no job). The queue-file names
// "RIVIrQDat<nnn>.TMP" are given to entries; the program writes nothing under them, and
// clearing the database deletes them.
//
// File failures are those of the checked file operations: CalcErrorCode 1001 (open),
// 1004 (close), 1011 (block read or write) and a line in the event log; the routines go
// on and give what they read, so a missing database reads as no entry. Stored sizes
// and name lengths are cut to the reader's buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ShortString.h"

namespace zevo {

inline constexpr int32_t kJobKeyNone = 0;
inline constexpr int32_t kJobKeyDepthOfCut = 100;
inline constexpr int32_t kJobKeyContourMilling = 101;
// The job number is stored in a path's op-151 record as number + this.
inline constexpr int32_t kJobNumberBias = 100;
inline constexpr size_t kJobNameLength = 40;
inline constexpr size_t kDepthJobDataSize = 23;
inline constexpr size_t kContourJobDataSize = 71;
inline constexpr const char* kJobQueueFilePrefix = "RIVIrQDat";

#pragma pack(push, 1)
// The fixed part of an entry, as stored.
struct TJobEntryHead {
    uint32_t DataSize;                  // data bytes that follow
    int32_t Key;                        // kJobKey...
    ShortString<kJobNameLength> Name;   // the queue-file name of the job
};
// The data of a depth-of-cut job (key 100).
struct TDepthJobData {
    float MirrorDepth;     // extra depth below the deepest level, mm
    float PassDepth;       // depth per pass, mm
    int16_t SplitRule;     // 1 equal passes, 2 full passes and a remainder
    float PlungeAngle;     // degrees
    uint8_t Orientation;   // 'N' by layer, any other by path
    float MillingDepth;    // depth of the path's deepest portion, mm
    int32_t PassCount;     // passes for that depth (1..999)
};
#pragma pack(pop)
static_assert(sizeof(TJobEntryHead) == 49);
static_assert(offsetof(TJobEntryHead, Key) == 4 && offsetof(TJobEntryHead, Name) == 8);
static_assert(sizeof(TDepthJobData) == kDepthJobDataSize);
static_assert(offsetof(TDepthJobData, SplitRule) == 8 && offsetof(TDepthJobData, PlungeAngle) == 10 &&
              offsetof(TDepthJobData, Orientation) == 14 && offsetof(TDepthJobData, MillingDepth) == 15 &&
              offsetof(TDepthJobData, PassCount) == 19);

// Creates the database empty when it does not exist (at program start).
void EnsureJobDatabase();
// DeleteJobQueueFiles, then the database created or cut to zero length.
void ClearJobDatabase();
// Deletes every "*.TMP" of WorkFolder whose name contains "RIVIrQDat".
void DeleteJobQueueFiles();

// "RIVIrQDat" + n with at least three digits + ".TMP".
std::string MakeJobQueueFileName(int32_t n);
// The first name for n = 1 ... 999 for which no file exists; name unchanged when all do.
void FindFreeJobQueueFileName(std::string& name);

// Writes an entry at position, or at the end of the file when append is set; position
// receives where it went (the job number). The database must exist (else 1001).
void WriteJobEntry(int32_t& position, int32_t key, const std::string& name, const void* data, uint32_t size,
                   bool append);
// Reads the entry at position. A negative position, or one where no whole fixed part
// lies, gives key 0, an empty name and size 0. At most dataCapacity data bytes are
// read (size is cut to them) and the name is cut to maxNameLength (at most 40).
void ReadJobEntry(int32_t position, int32_t& key, std::string& name, uint32_t& size, void* data,
                  uint32_t dataCapacity, uint8_t maxNameLength);

// Stores job + 100 in the Y of the first op-151 record at or after startRecord of the
// path file; nothing for job < 0 or without such a record.
void SetPathJobNumber(const std::string& pathFile, int32_t startRecord, int32_t job);
// The job number of the path starting at startRecord; -1 without one.
void GetPathJobNumber(const std::string& pathFile, int32_t startRecord, int32_t& job);

// The report of the entry at position in the Windows code page: a title line and one
// line per field, lines joined by CR LF, none after the last; empty for no entry or an
// unknown key.
std::string JobReportText(int32_t position);
// Shows the report in a warning box; "Keine Daten!" for a negative position or key 0.
void ShowJobReport(int32_t position);

// The captions of stored codes in the report.
std::string JobSplitCaption(int16_t code);
std::string JobOrientationCaption(uint8_t code);
std::string JobSideCaption(int16_t code);
std::string JobPathModeCaption(int16_t code);
std::string JobDirectionCaption(int16_t code);

}  // namespace zevo

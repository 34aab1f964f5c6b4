// Path-object files (".LG1") and the utilities that prepare a path file for export. A
// vector file of TVectorRecord whose path blocks begin with a tool header (ToolHeader.h)
// is prepared in place - records the receiver does not need removed or converted, every
// extents record given the plate rectangle and every block its record count, job numbers
// and creating-function codes cleared - and then copied to the target, which may span
// several floppy disks.
//
// Settings: section 11 the folder last used for path files (a length-prefixed string);
// section 71 the path-export options (byte 0 convert flag, bytes 1-4 depth offset in mm,
// byte 5 ask for the options before each save); section 21 byte 283 the last answer to
// the pen-record question (1 = remove).
//
// Errors are those of the file routines (CalcErrorCode, ReliefStatus); the preparation
// steps then work on what could be read, and a failed rewrite leaves the file as it was.
#pragma once

#include <cstdint>
#include <string>

#include "core/GeneralSettings.h"
#include "core/Hook.h"

namespace zevo {

// The fields of section 71 as the path export reads them.
inline uint8_t& PathExportConvert(TMenuStyleSettings& s) { return s.Value0; }     // byte 0
inline float PathExportDepthOffset(const TMenuStyleSettings& s) { return s.Value1; }  // bytes 1-4
inline void SetPathExportDepthOffset(TMenuStyleSettings& s, float value) { s.Value1 = value; }
inline uint8_t& PathExportAskOptions(TMenuStyleSettings& s) { return s.Value5; }  // byte 5

inline constexpr int32_t kPathRecordBytes = 13;        // the size a record takes on the target
inline constexpr int64_t kNextDiskMinimumFree = 102400;  // a new disk must have more room than this

// The free bytes of the folder a target is written to; tests put their own in.
extern TestSeam<int64_t(const std::string& folder)> PathTargetDiskFreeTestSeam;

// The ".LG1" save of a vector file of at least 2 records: the target name is asked
// (starting in the folder of section 11, which then keeps the chosen folder); with byte 5
// of section 71 the options are asked and the file prepared; then the extents and counts
// are patched and the file copied to the target.
void SavePathObjectFile(const std::string& vectorFile);

// The options form of section 71 (convert flag, depth offset 0 ... 100); false when it
// was cancelled, otherwise both values are stored.
bool AskPathExportOptions();

// Prepares a path file by its content: without 3D and tool records only the pen-record
// question (StripPenRecords); with tool records but no 3D records nothing; otherwise the
// file is rewritten with op 128 and 158 left out, op-156 records kept only directly after
// an op-155 record, the job number of op-151 records cleared, op-10 points after a depth
// given by an op-156 record turned into 3D points at that depth, and with convert the
// contour starts and rapid moves made op-13 records at the lowest Z less depthOffset.
void PreparePathFileForExport(const std::string& fileName, bool convert, float depthOffset);

// Writes the plate rectangle into every op-1 (minimum) and op-5 (maximum) record, into the
// Z of an op-1 record followed by an op-9 record the block's record count (as a 32-bit
// integer), clears op-151 Y and op-155 X and Y (and Z with clearPlungeFeed).
void PatchPathExtents(const std::string& fileName, bool clearPlungeFeed);

// After a yes/no question (preset from section 21 byte 283) rewrites the file without its
// op-128 records; Cancel or No leaves it untouched.
void StripPenRecords(const std::string& fileName);

// Copies a vector file to targetName, 13 bytes a record. On drive "A:" or "B:" a target
// larger than the free room is asked about first (No leaves an empty target). When the
// disk fills, as many whole records as fit are written and the next disk is asked for
// (Escape, confirmed, ends the copy); the copy goes on into a new target there.
void CopyFileWithSpaceCheck(const std::string& sourceFile, const std::string& targetName);

}  // namespace zevo

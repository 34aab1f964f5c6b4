// The object property store "EIGENSCH.TMP": one numbered record per relief-tool
// application or machining feature, linked to its objects through the Z of their
// contour-start records.
//
// The file is text, lines ending in CR LF. Each property is two lines:
//   "#000012"            the header: "#" and the number in 6 digits with leading zeros
//   "KONTUR 2.5 3 ..."   the data line: a 6-character key, a blank and the values
// Properties stand in the order in which they were first written; a replacement keeps
// its place. Lines before the first header survive every rewrite. Readers look at the
// first 255 characters of a line only.
//
// Every replacement renames "EIGENSCH.TMP" to "EIGENSCH.BAK" and writes the store anew
// from it, so the backup always holds the state before the last change. The routines
// open and close the file within each call. File failures go through the checked file
// operations (CalcErrorCode 1002, 1003, 1006, 1007 and an event-log line); the store
// routines carry on.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"

namespace zevo {

// The property block of a loaded project, copied out before it is merged.

// Only numbers 1 to 31999 can be linked to an object.
inline constexpr int32_t kMaxLinkedProperty = 31999;

// One record in memory: the data line (key, blank, values); empty = no record.
using TPropertyRecord = ShortString<255>;

// WorkFolder + the names above.
std::string PropertyFilePath();
std::string PropertyBackupPath();
std::string PropertyBlockPath();

void ClearPropertyRecord(TPropertyRecord& record);

// "000012" for 12: at least 6 digits with leading zeros.
std::string FormatPropertyNumber(int32_t n);
// "#" and FormatPropertyNumber, cut to maxLength characters.
std::string FormatPropertyHeader(int32_t n, size_t maxLength = 255);
// True when the line is a header: its first character is "#" and characters 2 to 7
// parse as an integer without error; n is that number.
bool ParsePropertyHeader(const std::string& line, int32_t& n);

// The data line of property n, or an empty record (also when the store is missing).
void ReadPropertyRecord(int32_t n, TPropertyRecord& record);
// Replaces the data line of property n in place, or appends the property at the end.
// An empty record leaves the header of n alone.
void WritePropertyRecord(int32_t n, const TPropertyRecord& record);
// Creates "EIGENSCH.TMP" empty (or truncates it).
void ResetPropertyFile();
// The highest number in the store plus 1 (1 for an empty store). A missing store is
// created empty first; a store that cannot be opened gives 1.
int32_t NextPropertyNumber();

// The property number of a contour-start tag: a = -(z + 1000) in single precision,
// rounded (halves to even) when 0 < a < 32000, else -1. Tags 0, -1, -2, -4 give -1.
int32_t DecodePropertyNumber(float z);
// z := -(1000 + n) for n > 0; z stays otherwise.
void EncodePropertyNumber(float& z, int32_t n);

}  // namespace zevo

// What a vector file holds, before 2D geometry is edited in a file that holds more than
// 2D geometry.
//
// Editing a file that holds generated toolpaths (tool-header records) or 3D points
// would silently damage them, so before an edit the user is asked whether to cancel,
// go on, or delete the special data first (ui/SpecialDataQuestions.h). This module holds
// the tests (which change nothing), the in-place clean-ups they can lead to, and the
// choice of the file an edit works on.
//
// Record kinds (ops of TVectorRecord):
//   tool records     150 ... 157 (HasToolRecords counts 150, 151, 155, 156, 157 only)
//   header records   1, 5, 6, 7, 9 (extents pair, path start and end)
//   3D points        12 (GetFileContentKinds also 27)
//   pen-up point     op 10 with z <= -10000
//   filled contour   op 11 with z < -1000
//   start mark       op 11 with z < 0; -11, -10, -5 and -3 are temporary marks
//
// Files are opened with the checked file operations (record size 13); a file that
// cannot be opened has set CalcErrorCode and the event log, and reads as empty.
// WarnOnToolRecords and WarnOn3DPoints (core/GeneralSettings.h) switch the questions.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorChannels.h"

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgNoObjects = 42;
inline constexpr int16_t kMsgUnknownStartMarks = 1018;
inline constexpr int16_t kMsgClearStartMarks = 1019;
// ---- Tests (change nothing) ----------------------------------------------------------

// True when every contour (an op-11 start and the op-10 and op-12 records after it;
// records of other ops are passed over) has more than two such records counting the
// start and its last one lies at its start (SamePoint2D). Points before the first start
// form a contour of their own. An empty array is true.
bool AreAllContoursClosed(const TVectorArray& array);
bool AreAllContoursClosedInFile(const std::string& name);
// True when each of the first 1000 records is an op-11 record, or an op-10 record right
// behind an op-11 record at the same place. An empty file is true.
bool IsPointFile(const std::string& name);
// One of the first 500 records has op 150, 151, 155, 156 or 157.
bool HasToolRecords(const std::string& name);
// One of the first 500 records is a filled contour start.
bool HasFilledContours(const std::string& name);
// wanted: 1 tool records, 2 3D points, 8 header records; 1 and 8 count only while
// WarnOnToolRecords is on, 2 only while WarnOn3DPoints is on. The first record of a
// wanted and enabled kind in the whole file decides: 1 (ops 150 ... 157), 2 (op 12) or
// 8 (ops 1, 5, 6, 7, 9); 0 when none. Nothing is opened when no wanted kind is enabled.
int FindSpecialRecords(const std::string& name, int wanted);
// FindSpecialRecords (name, 2) == 2: false while WarnOn3DPoints is off.
bool Has3DPoints(const std::string& name);
// One of the first 5000 records has op 131.
bool HasOp131Records(const std::string& name);
// Bit 1: an op-12 or op-27 record; bit 2: a record of op 150 ... 157.
int GetFileContentKinds(const std::string& name);
// z := the smallest z of the op-12 records (at most 9999.999; 0 when there is none)
// less the offset.
void GetLowestZ(const std::string& name, float& z, float offset);
// depth := the largest of 0, the z of every op-12 record and, at every op-10 record, the
// level (y) of the last op-156 record before it. Returns the number of op-157 records.
int32_t GetDeepestLevel(const std::string& name, float& depth);
// The number of op-155 records whose y is above 0.
int32_t CountToolLevels(const std::string& name);

// ---- Changes in place --------------------------------------------------------------------

// mode is the file mode of the open (0 read only, 2 read and write). With mode 2 every
// pen-up point becomes an op-11 record with z 0; with any other mode the scan stops at
// the first one. True when one was found.
bool FixPenUpPoints(const std::string& name, uint8_t mode);
// Removes every record of op 1, 5, 6, 7, 9 and 150 ... 157, compacting the file in place
// (it is truncated behind the records kept). The current layer file gets an undo
// snapshot of part 1 first.
void StripHeaderRecords(const std::string& name);
// Every op-12 record becomes op 10 and every op-10 record gets z 0, except pen-up points,
// which stay moves. The current layer file gets an undo snapshot of part 1 first.
void FlattenToPlane(const std::string& name);
// Clears the negative z of op-11 records: the temporary marks (-11, -10, -5, -3 after
// rounding) without asking; any other mark after a yes to messages 1018 and 1019 (asked
// once). A no stops at once (what was cleared before stays cleared). After a yes the
// file is drawn again in the pen colour (DrawFileHook). False when the user said no.
bool ResetContourStartMarks(const std::string& name, uint16_t penColour);

// ---- Edit source ---------------------------------------------------------------------------

// kActiveObjectsFile (in WorkFolder) while objects are active and it holds records; otherwise
// the current layer file when it holds at least 2 records; otherwise error message 42
// and an empty name.
void GetEditSourceName(std::string& name);

}  // namespace zevo

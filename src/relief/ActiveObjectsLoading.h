// Loading the active objects kActiveObjectsFile into a record buffer for the relief tools, with
// the box of the records.
//
// A buffer holds at most kActiveObjectsBufferRecords records; a file of more is cut there
// and the warning with message 1097 is shown (once the loader has read that many). A
// pen-up point (op 10 at Z -10000 or below) of a loaded buffer becomes a contour start
// (op 11) when the box is taken.
//
// Errors: the checked file wrappers report a file that cannot be opened or read
// (CalcErrorCode and the event log); the buffer then holds what was read.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ReliefHeader.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int32_t kActiveObjectsBufferRecords = 100000;
// The warning of a buffer filled to its limit.
inline constexpr int16_t kMsgTooManyRecords = 1097;

// Reads up to 100,000 records of kActiveObjectsFile into records (resized to what was read);
// count is that number. When 100,000 were read message 1097 is shown.
void LoadActiveObjects(std::vector<TVectorRecord>& records, int32_t& count);
// The box of the first n records: empty (X1 = Y1 = 100000, X2 = Y2 = -100000) when n is
// 1 or less, else every record widens it by its X and Y, and every op-10 record at Z
// -10000 or below becomes op 11. More than 99,999 records show message 1097 and count
// as 100,000.
void GetVectorBufferBoxMsg(std::vector<TVectorRecord>& records, int32_t n, TWorldRect& box);
// LoadActiveObjects, then the box as GetVectorBufferBoxMsg takes it (the warning shown
// once only).
void LoadActiveObjectsBox(std::vector<TVectorRecord>& records, TWorldRect& box, int32_t& count);
// GetVectorBufferBoxMsg without a message: more than 99,999 records set ReliefStatus to
// 1101 (kErrTableOverflow) and leave the box empty and the records untouched.
void GetVectorBufferBox(std::vector<TVectorRecord>& records, int32_t n, TWorldRect& box);
// Every op-12 record of the first n becomes op 10.
void LinesToPoints(std::vector<TVectorRecord>& records, int32_t n);
// The frame that turns "inside" into "outside": box widened by 0.01 mm on every side and
// united with PlateRect whose top is raised by the header's CellSizeY; the closed
// rectangle of that box (op 11 and four op 10 from its lower left, counter-clockwise, Z 0)
// written at records[count ...] (the buffer grows when it has no room); newCount :=
// count + 5.
void AppendFrameContour(std::vector<TVectorRecord>& records, TWorldRect& box, const TReliefHeader& header,
                        int32_t& newCount, int32_t count);

}  // namespace zevo

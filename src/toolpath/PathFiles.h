// Record helpers shared by the path library (vector optimisation, grid snap, offsets of
// polylines, path checks, joining, splitting and dashes): whole files in growing record
// lists, and the write of a rewritten file that replaces the original only when it is
// complete.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorChannels.h"
#include "core/VectorRecords.h"

namespace zevo {

using RecordList = std::vector<TVectorRecord>;

inline TVectorRecord MakeRecord(uint8_t o, double x, double y, double z) {
    return TVectorRecord{o, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// The whole-number cell of a coordinate divided by a cell size, kept within +-2^50 (a
// coordinate read from a file may be huge, infinite or not a number: that gives cell 0).
inline int64_t CellIndex(double scaled) {
    if (!(scaled == scaled)) return 0;
    constexpr double kLimit = 1125899906842624.0;
    if (scaled > kLimit) return static_cast<int64_t>(kLimit);
    if (scaled < -kLimit) return -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(std::floor(scaled));
}

// The whole file as records (ReadWholeFile); false (and an empty list) when it cannot be
// read. Quiet: no error box, CalcErrorCode and ReliefStatus unchanged.
bool LoadRecordList(const std::string& fileName, RecordList& records);

// Writes the records into the file's own temporary (its name with "~" behind it) and puts
// that in place of the file with one rename. A short write shows error message 8 and a
// failed rename reports 1006; both leave the file as it was and give false.
bool ReplaceFileWithRecords(const std::string& fileName, const TVectorRecord* records, size_t count);
inline bool ReplaceFileWithRecords(const std::string& fileName, const RecordList& records) {
    return ReplaceFileWithRecords(fileName, records.data(), records.size());
}

// Creates or empties the file and writes the records; false after a short write (no box).
bool WriteRecordList(const std::string& fileName, const TVectorRecord* records, size_t count);
inline bool WriteRecordList(const std::string& fileName, const RecordList& records) {
    return WriteRecordList(fileName, records.data(), records.size());
}

// The array's records (Count of them) as a list, and a list into an array (allocated to
// the list's size; an empty list leaves the array empty).
RecordList ToRecordList(const TVectorArray& array);
void AssignVectorArray(TVectorArray& array, const RecordList& records);

}  // namespace zevo

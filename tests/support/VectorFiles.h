// Vector files as records in tests: bytes to records and back, a file written from
// records and read back as records, and small contours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "support/TestSupport.h"

namespace zevo::test {

inline std::vector<uint8_t> RecordBytes(const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord));
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

inline std::vector<TVectorRecord> BytesToRecords(const std::vector<uint8_t>& bytes) {
    std::vector<TVectorRecord> records(bytes.size() / sizeof(TVectorRecord));
    if (!records.empty())
        std::memcpy(static_cast<void*>(records.data()), bytes.data(), records.size() * sizeof(TVectorRecord));
    return records;
}

inline std::vector<uint8_t> Record2DBytes(const std::vector<TVectorRecord2D>& records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord2D));
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

inline std::vector<TVectorRecord2D> BytesToRecords2D(const std::vector<uint8_t>& bytes) {
    std::vector<TVectorRecord2D> records(bytes.size() / sizeof(TVectorRecord2D));
    if (!records.empty())
        std::memcpy(static_cast<void*>(records.data()), bytes.data(), records.size() * sizeof(TVectorRecord2D));
    return records;
}

inline void WriteRecord2DFile(const std::string& path, const std::vector<TVectorRecord2D>& records) {
    WriteFileBytes(path, Record2DBytes(records));
}

inline std::vector<TVectorRecord2D> ReadRecord2DFile(const std::string& path) {
    return BytesToRecords2D(ReadFileBytes(path));
}

inline std::vector<uint8_t> OpsOf(const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> ops;
    for (const auto& r : records) ops.push_back(r.Op);
    return ops;
}

// The number of line starts (op 11) among the records.
inline size_t CountContourStarts(const std::vector<TVectorRecord>& records) {
    size_t n = 0;
    for (const auto& r : records) n += r.Op == op::ContourStart;
    return n;
}

// Record for record the same op and X, Y and Z equal as floats (within 4 ULPs).
inline void ExpectRecordsFloatEq(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].Op, want[i].Op) << i;
        EXPECT_FLOAT_EQ(float{got[i].X}, float{want[i].X}) << i;
        EXPECT_FLOAT_EQ(float{got[i].Y}, float{want[i].Y}) << i;
        EXPECT_FLOAT_EQ(float{got[i].Z}, float{want[i].Z}) << i;
    }
}

// Record for record the same op and X, Y and Z within the tolerance.
inline void ExpectRecordsNear(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want,
                              double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].Op, want[i].Op) << i;
        EXPECT_NEAR(got[i].X, want[i].X, tolerance) << i;
        EXPECT_NEAR(got[i].Y, want[i].Y, tolerance) << i;
        EXPECT_NEAR(got[i].Z, want[i].Z, tolerance) << i;
    }
}

inline void WriteRecordFile(const std::string& path, const std::vector<TVectorRecord>& records) {
    WriteFileBytes(path, RecordBytes(records));
}

inline std::vector<TVectorRecord> ReadRecordFile(const std::string& path) {
    return BytesToRecords(ReadFileBytes(path));
}

// A closed square contour with its lower-left corner at (x, y): the start and four points.
inline std::vector<TVectorRecord> SquareContour(float x, float y, float side, float z = 0.0f) {
    return {TVectorRecord{op::ContourStart, x, y, z}, TVectorRecord{op::Point, x + side, y, z},
            TVectorRecord{op::Point, x + side, y + side, z}, TVectorRecord{op::Point, x, y + side, z},
            TVectorRecord{op::Point, x, y, z}};
}

// A closed rectangle contour from (x1, y1) to (x2, y2): the start at (x1, y1), then
// (x2, y1), (x2, y2), (x1, y2) and back to the start.
inline std::vector<TVectorRecord> RectangleContour(float x1, float y1, float x2, float y2) {
    return {TVectorRecord{op::ContourStart, x1, y1, 0}, TVectorRecord{op::Point, x2, y1, 0},
            TVectorRecord{op::Point, x2, y2, 0}, TVectorRecord{op::Point, x1, y2, 0},
            TVectorRecord{op::Point, x1, y1, 0}};
}

// The records of several pieces one after the other.
inline std::vector<TVectorRecord> Joined(std::initializer_list<std::vector<TVectorRecord>> pieces) {
    std::vector<TVectorRecord> all;
    for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

}  // namespace zevo::test

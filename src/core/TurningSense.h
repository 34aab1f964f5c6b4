// Turning sense of closed contours, and the record walks the contour sweeps share.
//
// A contour is an op-11 start and the op-10 and op-12 points after it. Positive turning
// sense is counter-clockwise in the y-up world, negative clockwise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/RamFile.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kMsgPathNotClosed = 672;

// The x of a scanline that misses a segment.
inline constexpr double kNoCrossing = 10000.0;

// Points (op 10, 12) and contour records (points and op-11 starts).
inline bool IsPointOp(uint8_t o) { return o == op::Point || o == op::Point3D; }
inline bool IsContourOp(uint8_t o) { return IsPointOp(o) || o == op::ContourStart; }

// The x where the horizontal y crosses a-b strictly between its ends, else kNoCrossing.
double CrossingXAt(const TVectorRecord& a, const TVectorRecord& b, double y);

// Calls f(index, record) for the records of the RAM file read in windows; f returns
// false to stop.
template <class F>
void ForEachRamRecord(TRamFile& ram, int32_t window, F f) {
    std::vector<TVectorRecord> buffer(static_cast<size_t>(window));
    const int32_t count = ram.HighWater;
    RamFileSeek(ram, 0);
    int32_t index = 0;
    while (index < count) {
        uint16_t read = 0;
        RamFileRead(ram, buffer.data(), static_cast<uint16_t>(std::min(window, count - index)), read);
        if (read == 0) return;
        for (uint16_t k = 0; k < read; ++k)
            if (!f(index + k, buffer[k])) return;
        index += read;
    }
}

inline bool RamRecordAt(TRamFile& ram, int32_t index, TVectorRecord& record) {
    if (index < 0 || index >= ram.HighWater) return false;
    RamFileSeek(ram, index);
    uint16_t read = 0;
    RamFileRead(ram, &record, 1, read);
    return read == 1;
}

// Calls f(record) for every record of the file, read through a channel in blocks of
// 5000; f returns false to stop. False when the file could not be opened.
template <class F>
bool ForEachFileRecord(const std::string& name, F f) {
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(name, 1, channel, 0);
    if (channel == 0) return false;
    bool going = true;
    while (going) {
        uint16_t read = 0;
        ReadChannel(channel, kBlockRecords, read);
        if (read == 0) break;
        for (uint16_t k = 0; k < read && going; ++k) going = f(RecordBuffer[k]);
    }
    CloseChannel(channel);
    return true;
}

// ---- Turning sense ---------------------------------------------------------------------

// True when the closed contour in records[0 .. n-1] (records[0] its start, repeated by
// its last point) turns counter-clockwise; false for n <= 3 or when the left-most point
// (the first op-10/12 record of smallest x below 10000) is record 0 or missing. Judged
// at the left-most vertex: its neighbours, skipping points that coincide with it.
bool IsContourOrientedPositive(const TVectorRecord* records, int32_t n);
// The same test on a RAM file holding one contour, taking the neighbours of the
// left-most point as they stand (no skipping); false for 3 records or fewer.
bool IsRamContourOrientedPositive(TRamFile& ram);
// True when every turn of every contour of the file bends the same way: each contour
// convex and all with one sense. A straight turn counts as clockwise. A file that
// cannot be opened, or holds no full turn, gives false.
bool GetContoursTurnSense(const std::string& name);
// True when the file has at least 2 records and its first and last record coincide.
// Otherwise, with report set, error message 672.
bool IsClosedPath(const std::string& name, bool report);

}  // namespace zevo

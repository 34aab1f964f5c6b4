// What the relief pictures share: a 16-bit relief file opened for its header and rows,
// the 8-bit raster line the pictures draw, and the height colour table of a header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "platform/Files.h"

namespace zevo {

// A relief file opened read-only; its header is read and repaired (ValidateReliefHeader)
// when the file is longer than the header. No message on an open or read failure.
class ReliefRows {
public:
    explicit ReliefRows(const std::string& name);
    ~ReliefRows();
    ReliefRows(const ReliefRows&) = delete;
    ReliefRows& operator=(const ReliefRows&) = delete;
    bool Ok() const { return ok_; }
    const TReliefHeader& Header() const { return header_; }
    // Bytes the file holds.
    int64_t Size() const { return size_; }
    // count cells of the row (0 the top row) from the column; false on a short read.
    bool Read(int32_t row, int32_t column, int32_t count, int16_t* cells);

private:
    platform::FileHandle handle_ = platform::kNoHandle;
    TReliefHeader header_{};
    int64_t size_ = 0;
    bool ok_ = false;
};

// A raster line of width pixels for DrawRaster8: the raster header, then the pixels
// (zero) filled up to a multiple of 4.
std::vector<uint8_t> ReliefRasterLine(int32_t width);
// The 65,536 palette indices of BuildHeightColourTableScaled for the header's raw range.
std::vector<uint8_t> ReliefColourTable(const TReliefHeader& header, float factor = 1.0f);

}  // namespace zevo

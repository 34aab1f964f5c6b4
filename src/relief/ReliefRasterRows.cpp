/*
 * Reads rows of a 16-bit relief by byte offset and builds the buffers a picture needs beside them.
 * The constructor does all opening and header work and reports only through Ok(), so callers test
 * that before using Header() or Read. The handle stays open until the destructor closes it.
 */
#include "relief/ReliefRasterRows.h"

#include <cstring>

#include "core/ReliefFiles.h"
#include "core/ScreenPixels.h"
#include "ui/Palettes.h"

namespace zevo {

ReliefRows::ReliefRows(const std::string& name) {
    if (platform::OpenFile(name, platform::Access::ReadOnly, handle_) != 0) return;
    platform::FileSize(handle_, size_);
    size_t done = 0;
    if (size_ > static_cast<int64_t>(sizeof header_) &&
        platform::ReadFile(handle_, &header_, sizeof header_, done) == 0 && done == sizeof header_) {
        ValidateReliefHeader(header_);
        ok_ = true;
    }
}

ReliefRows::~ReliefRows() {
    if (handle_ != platform::kNoHandle) platform::CloseFile(handle_);
}

bool ReliefRows::Read(int32_t row, int32_t column, int32_t count, int16_t* cells) {
    if (row < 0 || column < 0 || count <= 0) return false;
    // Cells take 2 bytes: with 1000 columns, row 2 and column 5 lie 4010 bytes behind the header.
    // The 64-bit product keeps large files from overflowing.
    const int64_t at =
        static_cast<int64_t>(sizeof header_) + (static_cast<int64_t>(row) * header_.Columns + column) * 2;
    size_t done = 0;
    if (platform::SeekFile(handle_, at) != 0) return false;
    if (platform::ReadFile(handle_, cells, static_cast<size_t>(count) * 2, done) != 0) return false;
    return done == static_cast<size_t>(count) * 2;
}

std::vector<uint8_t> ReliefRasterLine(int32_t width) {
    // Adding 3 and clearing the low two bits rounds up: width 5 gets 8 pixel bytes, width 8 stays
    // 8.
    std::vector<uint8_t> line(sizeof(TRasterHeader) + ((static_cast<size_t>(width) + 3) & ~size_t{3}), 0);
    TRasterHeader rh;
    rh.width = static_cast<uint16_t>(width);
    rh.height = 1;
    std::memcpy(line.data(), &rh, sizeof rh);
    return line;
}

std::vector<uint8_t> ReliefColourTable(const TReliefHeader& header, float factor) {
    std::vector<uint8_t> table(65536);
    BuildHeightColourTableScaled(header.MaxRaw, header.MinRaw, table.data(), factor);
    return table;
}

}  // namespace zevo

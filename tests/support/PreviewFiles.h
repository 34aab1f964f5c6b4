// Small files of the kinds the file previews draw, built in tests: reliefs of 16-bit and
// float cells, LANG reliefs, projects with their 379-byte head, project archives; and a
// context to draw a preview into and read its pixels back.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "core/VectorRecords.h"
#include "platform/Dc.h"
#include "support/TestSupport.h"

namespace zevo::test {

template <typename T>
void PutAt(std::vector<uint8_t>& bytes, size_t at, T value) {
    if (bytes.size() < at + sizeof value) bytes.resize(at + sizeof value);
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A relief of 16-bit cells (rows given top row first).
inline std::vector<uint8_t> ReliefBytes(const std::vector<std::vector<int16_t>>& rows, int16_t minRaw,
                                        int16_t maxRaw) {
    TReliefHeader h{};
    h.Format = kReliefFormat16;
    h.Rows = static_cast<uint16_t>(rows.size());
    h.Columns = static_cast<uint16_t>(rows.empty() ? 0 : rows[0].size());
    h.MinRaw = minRaw;
    h.MaxRaw = maxRaw;
    h.CellSizeX = h.CellSizeY = h.ZStep = 1.0f;
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (const auto& row : rows)
        for (int16_t cell : row) PutAt(bytes, bytes.size(), cell);
    return bytes;
}

// A relief of the given size whose every cell holds the value.
inline std::vector<uint8_t> FlatReliefBytes(int rows, int columns, int16_t value, int16_t minRaw, int16_t maxRaw) {
    return ReliefBytes(std::vector<std::vector<int16_t>>(static_cast<size_t>(rows),
                                                         std::vector<int16_t>(static_cast<size_t>(columns), value)),
                       minRaw, maxRaw);
}

// A relief of float cells with its height range.
inline std::vector<uint8_t> FloatReliefBytes(const std::vector<std::vector<float>>& rows, float minHeight,
                                             float maxHeight) {
    TReliefHeader h{};
    h.Format = kReliefFormatFloat;
    h.HeightKind = 10;
    h.Rows = static_cast<uint16_t>(rows.size());
    h.Columns = static_cast<uint16_t>(rows.empty() ? 0 : rows[0].size());
    h.MinHeight = minHeight;
    h.MaxHeight = maxHeight;
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (const auto& row : rows)
        for (float cell : row) PutAt(bytes, bytes.size(), cell);
    return bytes;
}

// A LANG relief: 128-byte head with rows (byte 9), columns (byte 11), minimum and maximum
// (bytes 29 and 31); rows padded to a multiple of 8 cells.
inline std::vector<uint8_t> RlfBytes(const std::vector<std::vector<int16_t>>& rows, int16_t minimum,
                                     int16_t maximum) {
    std::vector<uint8_t> bytes(128, 0);
    const auto columns = static_cast<uint16_t>(rows.empty() ? 0 : rows[0].size());
    PutAt(bytes, 9, static_cast<uint16_t>(rows.size()));
    PutAt(bytes, 11, columns);
    PutAt(bytes, 29, minimum);
    PutAt(bytes, 31, maximum);
    const size_t padded = (columns + 7u) / 8u * 8u;
    for (const auto& row : rows) {
        std::vector<int16_t> cells = row;
        cells.resize(padded, 0);
        for (int16_t cell : cells) PutAt(bytes, bytes.size(), cell);
    }
    return bytes;
}

// A project: the 379-byte head (frame, line count 0, the drawing data right behind the
// head, version 8) and the records.
inline std::vector<uint8_t> ProjectBytes(float x1, float y1, float x2, float y2,
                                         const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> bytes(379, 0);
    PutAt(bytes, 1, x1);
    PutAt(bytes, 5, y1);
    PutAt(bytes, 10, x2);
    PutAt(bytes, 14, y2);
    PutAt(bytes, 35, int16_t{0});
    PutAt(bytes, 77, int32_t{379});
    PutAt(bytes, 81, static_cast<int32_t>(379 + 13 * records.size()));
    bytes[174] = 8;
    for (const TVectorRecord& r : records) {
        const size_t at = bytes.size();
        bytes.resize(at + sizeof r);
        std::memcpy(bytes.data() + at, &r, sizeof r);
    }
    return bytes;
}

// A project archive: version byte, 78 bytes of title line, 200 bytes of description.
inline std::vector<uint8_t> ArchiveBytes(uint8_t version, const std::string& description) {
    std::vector<uint8_t> bytes(2 + 78 + 200, 0);
    bytes[0] = version;
    for (size_t i = 0; i < description.size() && i < 200; ++i) bytes[80 + i] = static_cast<uint8_t>(description[i]);
    return bytes;
}

// ---- A context to draw into ---------------------------------------------------------------------

constexpr uint32_t kUntouched = platform::MakeColour(255, 0, 0);

// A memory context of the size, filled with kUntouched, freed at the end of the scope.
class PreviewCanvas {
public:
    PreviewCanvas(int width, int height) : dc_(platform::CreateMemoryDc(width, height)) {
        platform::ClearDc(dc_, kUntouched);
    }
    ~PreviewCanvas() { platform::DestroyDc(dc_); }
    PreviewCanvas(const PreviewCanvas&) = delete;
    PreviewCanvas& operator=(const PreviewCanvas&) = delete;
    platform::Dc* Dc() const { return dc_; }
    uint32_t At(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    // Pixels that are no longer kUntouched.
    int Touched() const {
        int n = 0;
        for (int y = 0; y < platform::DcHeight(dc_); ++y)
            for (int x = 0; x < platform::DcWidth(dc_); ++x) n += At(x, y) != kUntouched;
        return n;
    }

private:
    platform::Dc* dc_;
};

inline uint32_t Grey(int level) {
    return platform::MakeColour(static_cast<uint8_t>(level), static_cast<uint8_t>(level), static_cast<uint8_t>(level));
}

}  // namespace zevo::test

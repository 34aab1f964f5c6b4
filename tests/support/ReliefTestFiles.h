// Relief files built and read back in tests: a 16-bit or float relief with a given header
// and cells (rows top first, as in the file), its cells and header read back byte for byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/ReliefFiles.h"
#include "core/ReliefHeader.h"
#include "support/TestSupport.h"

namespace zevo::test {

// A 16-bit relief header of rows x columns with cell size 1, Z step 0.01 and the range.
inline TReliefHeader Relief16Header(uint16_t rows, uint16_t columns, int16_t minRaw = 0, int16_t maxRaw = 100) {
    TReliefHeader h{};
    h.Format = kReliefFormat16;
    h.Rows = rows;
    h.Columns = columns;
    h.MinRaw = minRaw;
    h.MaxRaw = maxRaw;
    h.CellSizeX = h.CellSizeY = 1.0f;
    h.ZStep = 0.01f;
    h.MinHeight = minRaw * 0.01f;
    h.MaxHeight = maxRaw * 0.01f;
    h.Title = "T";
    return h;
}

// A float relief header of rows x columns with cell size 1, Z step 1 and the height range.
inline TReliefHeader FloatReliefHeader(uint16_t rows, uint16_t columns, float minHeight, float maxHeight) {
    TReliefHeader h{};
    h.Format = kReliefFormatFloat;
    h.HeightKind = kHeightKindFloat;
    h.Rows = rows;
    h.Columns = columns;
    h.CellSizeX = h.CellSizeY = h.ZStep = 1.0f;
    h.MinHeight = minHeight;
    h.MaxHeight = maxHeight;
    return h;
}

inline void WriteReliefFile(const std::string& path, const TReliefHeader& h, const std::vector<int16_t>& cells) {
    std::vector<uint8_t> bytes(sizeof h + cells.size() * 2);
    std::memcpy(bytes.data(), &h, sizeof h);
    if (!cells.empty()) std::memcpy(bytes.data() + sizeof h, cells.data(), cells.size() * 2);
    WriteFileBytes(path, bytes);
}

inline void WriteFloatReliefFile(const std::string& path, const TReliefHeader& h, const std::vector<float>& cells) {
    std::vector<uint8_t> bytes(sizeof h + cells.size() * 4);
    std::memcpy(bytes.data(), &h, sizeof h);
    if (!cells.empty()) std::memcpy(bytes.data() + sizeof h, cells.data(), cells.size() * 4);
    WriteFileBytes(path, bytes);
}

// The header bytes of a file (zero when it is shorter).
inline TReliefHeader ReadHeaderBytes(const std::string& path) {
    TReliefHeader h{};
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    if (!bytes.empty()) std::memcpy(static_cast<void*>(&h), bytes.data(), std::min(bytes.size(), sizeof h));
    return h;
}

// The 16-bit cells after the header.
inline std::vector<int16_t> ReadReliefCells(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::vector<int16_t> cells(bytes.size() > sizeof(TReliefHeader) ? (bytes.size() - sizeof(TReliefHeader)) / 2 : 0);
    if (!cells.empty()) std::memcpy(cells.data(), bytes.data() + sizeof(TReliefHeader), cells.size() * 2);
    return cells;
}

// The float cells after the header.
inline std::vector<float> ReadFloatReliefCells(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::vector<float> cells(bytes.size() > sizeof(TReliefHeader) ? (bytes.size() - sizeof(TReliefHeader)) / 4 : 0);
    if (!cells.empty()) std::memcpy(cells.data(), bytes.data() + sizeof(TReliefHeader), cells.size() * 4);
    return cells;
}

}  // namespace zevo::test

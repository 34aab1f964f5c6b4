// Builders of ".BIN" fonts and ".LZ1" font archives for the converter tests and the fuzz
// fixtures.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo::test {

// ---- ".BIN" ---------------------------------------------------------------------------

// The two bytes of a point coordinate of v units (sign-magnitude, 14 bits).
inline std::vector<uint8_t> BinCoordinate(int v) {
    const int m = (v < 0 ? 0x2000 : 0) | (std::abs(v) & 0x1FFF);
    return {static_cast<uint8_t>(m >> 7), static_cast<uint8_t>(m & 0x7F)};
}
// The nearest point units of a millimetre value.
inline int BinUnits(double mm) { return static_cast<int>(std::lround(mm / 0.0016658065)); }
// A command with a point given in millimetres.
inline std::vector<uint8_t> BinPoint(char command, double x, double y) {
    std::vector<uint8_t> out{static_cast<uint8_t>(command)};
    for (const double v : {x, y}) {
        const auto b = BinCoordinate(BinUnits(v));
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}
// The three bytes of an arc number (signed for angles).
inline std::vector<uint8_t> BinArcNumber(long n, bool isSigned) {
    const long m = std::labs(n);
    uint8_t b1 = static_cast<uint8_t>((m >> 14) & (isSigned ? 0x3F : 0x7F));
    if (isSigned && n < 0) b1 |= 0x40;
    return {b1, static_cast<uint8_t>((m >> 7) & 0x7F), static_cast<uint8_t>(m & 0x7F)};
}
// "W" with start and sweep in radians and the radius in millimetres.
inline std::vector<uint8_t> BinArc(double start, double sweep, double radius) {
    std::vector<uint8_t> out{'W'};
    for (const auto& b : {BinArcNumber(std::lround(start / 0.0000060178952608764485), true),
                          BinArcNumber(std::lround(sweep / 0.0000060178952608764485), true),
                          BinArcNumber(std::lround(radius / 0.00083287578), false)})
        out.insert(out.end(), b.begin(), b.end());
    return out;
}
inline std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// A ".BIN" file: the head with the offsets of the programs (index -> bytes) placed one after
// the other from byte 2561 (offset 1, since offset 0 means none); extraOffsets set
// further table entries as they are (to point past the file).
inline std::vector<uint8_t> BinFontBytes(const std::map<int, std::vector<uint8_t>>& programs,
                                         const std::map<int, int32_t>& extraOffsets = {}) {
    std::vector<uint8_t> out(2561, 0);
    for (const auto& [index, bytes] : programs) {
        const int32_t offset = static_cast<int32_t>(out.size()) - 2560;
        std::memcpy(&out[1024 + 4 * index], &offset, 4);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    for (const auto& [index, offset] : extraOffsets) std::memcpy(&out[1024 + 4 * index], &offset, 4);
    return out;
}

// ---- ".LZ1" ---------------------------------------------------------------------------

struct TLz1Character {
    uint16_t code;
    std::vector<TVectorRecord> records;
};
// An archive with one directory entry per character, records in the given order; count
// overrides the stored entry count.
inline std::vector<uint8_t> Lz1ArchiveBytes(const std::vector<TLz1Character>& characters,
                                            std::optional<int32_t> count = std::nullopt) {
    const int32_t n = static_cast<int32_t>(characters.size());
    const int32_t stored = count.value_or(n);
    std::vector<uint8_t> out(4 + 20 * size_t(n), 0);
    std::memcpy(out.data(), &stored, 4);
    int32_t first = 1;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t records = static_cast<int32_t>(characters[k].records.size());
        std::memcpy(&out[4 + 20 * k], &characters[k].code, 2);
        std::memcpy(&out[4 + 20 * k + 4], &first, 4);
        std::memcpy(&out[4 + 20 * k + 12], &records, 4);
        first += records;
    }
    for (const auto& c : characters)
        for (const auto& r : c.records) {
            const auto* b = reinterpret_cast<const uint8_t*>(&r);
            out.insert(out.end(), b, b + sizeof r);
        }
    return out;
}
// Sets the record range of directory entry k.
inline void SetLz1Range(std::vector<uint8_t>& archive, int k, int32_t first, int32_t count) {
    std::memcpy(&archive[4 + 20 * size_t(k) + 4], &first, 4);
    std::memcpy(&archive[4 + 20 * size_t(k) + 12], &count, 4);
}

}  // namespace zevo::test

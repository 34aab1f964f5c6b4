// Small ZEI font files for the tests: header, table and the records of a few characters.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zevo::test {

// A ZEI file: the header text, the table and the records of each character (code, bytes).
inline std::vector<uint8_t> ZeiFileBytes(const std::vector<std::pair<int, std::vector<uint8_t>>>& chars) {
    std::vector<uint8_t> b(627, 0);
    const std::string header = "ubu 86            20";
    b[0] = 20;
    std::copy(header.begin(), header.end(), b.begin() + 1);
    std::vector<std::vector<uint8_t>> records(100);
    for (const auto& [c, r] : chars) records[c] = r;
    uint16_t offset = 0;
    for (int c = 0; c <= 100; ++c) {
        b[21 + 6 * c + 4] = offset & 0xFF;
        b[21 + 6 * c + 5] = offset >> 8;
        if (c < 100) {
            b.insert(b.end(), records[c].begin(), records[c].end());
            offset = static_cast<uint16_t>(offset + records[c].size());
        }
    }
    b.push_back(0);
    return b;
}

inline void SetOffsetIn(std::vector<uint8_t>& b, int c, uint16_t v) {
    b[21 + 6 * c + 4] = v & 0xFF;
    b[21 + 6 * c + 5] = v >> 8;
}

// An op-2 record to (x, y) with the letter.
inline std::vector<uint8_t> LineRecord(uint16_t x, uint16_t y, char letter = 'E') {
    return {10, 2, static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(x >> 8), 0, static_cast<uint8_t>(letter),
            static_cast<uint8_t>(y & 0xFF), static_cast<uint8_t>(y >> 8), 0, 10};
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

}  // namespace zevo::test

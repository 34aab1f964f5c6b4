// Decimal digits of small unsigned integers for the numbers of NC output, made without a
// loop or a branch per digit: all eight digits of a value below 10^8 are made as the
// bytes of one word, from a table of the four digits of each value below 10^4, and a
// writer stores the whole word and keeps as many of its last digits as it needs (the
// bytes beyond them are overwritten by what follows or left beyond the text's length).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace zevo {

// The largest value EightDigits takes, plus one.
inline constexpr uint32_t kEightDigitsLimit = 100000000;

// The four digits of each value below 10^4, leading zeros included, as the bytes of a
// word, the first digit in the low byte (40 KB).
inline constexpr auto kFourDigits = [] {
    struct Table {
        uint32_t words[10000];
    } table{};
    for (uint32_t v = 0; v < 10000; ++v) {
        table.words[v] = (uint32_t{'0'} + v / 1000) | (uint32_t{'0'} + v / 100 % 10) << 8 |
                         (uint32_t{'0'} + v / 10 % 10) << 16 | (uint32_t{'0'} + v % 10) << 24;
    }
    return table;
}();

// The eight digits of value (below kEightDigitsLimit), leading zeros included, as the
// bytes of a word in memory order: stored, the first digit comes first.
inline uint64_t EightDigits(uint32_t value) {
    static_assert(std::endian::native == std::endian::little);
    const uint32_t high = value / 10000;
    return kFourDigits.words[high] | uint64_t{kFourDigits.words[value - high * 10000]} << 32;
}

// The number of digits of value (below kEightDigitsLimit) without leading zeros; 1 for 0:
// from the number of its bits (log10 2 is about 1233 / 4096), one less below the power of
// ten that this count starts at.
inline uint32_t DigitCount(uint32_t value) {
    static constexpr uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    const uint32_t one = value | 1u;  // as many digits, 1 for 0
    const auto guess = static_cast<uint32_t>((std::bit_width(one) * 1233) >> 12);
    return guess + (one >= kPowers[guess]);
}

// Stores the last count (1 to 8) of the eight digits of value at out, in eight bytes
// written (out needs room for eight); gives the end of the digits.
inline char* WriteLastDigits(char* out, uint32_t value, uint32_t count) {
    const uint64_t word = EightDigits(value) >> (8 * (8 - count));
    std::memcpy(out, &word, sizeof word);
    return out + count;
}

}  // namespace zevo

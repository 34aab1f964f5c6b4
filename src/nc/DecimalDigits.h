// Decimal digits of small unsigned integers for the numbers of NC output, made without a
// loop or a branch per digit: all eight digits of a value below 10^8 are made as the
// bytes of one word, and a writer stores the whole word and keeps as many of its last
// digits as it needs (the bytes beyond them are overwritten by what follows or left
// beyond the text's length).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace zevo {

// The largest value EightDigits takes, plus one.
inline constexpr uint32_t kEightDigitsLimit = 100000000;

// The eight digits of value (below kEightDigitsLimit), leading zeros included, as the
// bytes of a word in memory order: stored, the first digit comes first. The halves of four
// digits, their pairs and the digits of each pair are split side by side in the lanes of
// the word: a quotient by 100 of a half below 10^4 is its product by 10486 shifted by 20,
// a quotient by 10 of a pair below 100 its product by 103 shifted by 10 (both exact over
// these ranges); no product reaches into the next lane, and the masks drop the bits that
// the shifts bring down from it.
inline uint64_t EightDigits(uint32_t value) {
    static_assert(std::endian::native == std::endian::little);
    const uint64_t halves = (value / 10000) | (uint64_t{value % 10000} << 32);
    const uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
    const uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
    const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
    const uint64_t digits = tens | ((pairs - tens * 10) << 8);
    return digits | 0x3030303030303030ull;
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

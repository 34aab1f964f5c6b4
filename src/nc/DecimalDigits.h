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
// bytes of a word in memory order: stored, the first digit comes first.
inline uint64_t EightDigits(uint32_t value) {
    static_assert(std::endian::native == std::endian::little);
    static constexpr char kPairs[] =
        "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
        "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
    const uint32_t high = value / 10000;
    const uint32_t low = value % 10000;
    const uint32_t pairs[4] = {high / 100, high % 100, low / 100, low % 100};
    uint64_t word = 0;
    for (int i = 0; i < 4; ++i) {
        uint16_t pair;
        std::memcpy(&pair, kPairs + 2 * pairs[i], sizeof pair);
        word |= uint64_t{pair} << (16 * i);
    }
    return word;
}

// The number of digits of value (below kEightDigitsLimit) without leading zeros; 1 for 0.
inline uint32_t DigitCount(uint32_t value) {
    return 1u + (value >= 10) + (value >= 100) + (value >= 1000) + (value >= 10000) + (value >= 100000) +
           (value >= 1000000) + (value >= 10000000);
}

// Stores the last count (1 to 8) of the eight digits of value at out, in eight bytes
// written (out needs room for eight); gives the end of the digits.
inline char* WriteLastDigits(char* out, uint32_t value, uint32_t count) {
    const uint64_t word = EightDigits(value) >> (8 * (8 - count));
    std::memcpy(out, &word, sizeof word);
    return out + count;
}

}  // namespace zevo

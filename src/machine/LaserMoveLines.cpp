#include "machine/LaserMoveLines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine/HandOver.h"

namespace zevo {

namespace {

// The integer RoundHpglValue gives for the same value: 0 when not finite, else held within
// 9e15.
int64_t WrittenSteps(float rounded) {
    if (!std::isfinite(rounded)) return 0;
    const double r = static_cast<double>(rounded);
    return static_cast<int64_t>(std::clamp(r, -9.0e15, 9.0e15));
}

// "00" to "99", the digits of each number below 100.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Below this a rounded step count is made in the short way (PutSmallPair).
constexpr float kSmallLimit = 1.0e8f;

// The decimal digits of v at at, two at a time from the last; returns the end.
char* PutInteger(char* at, int64_t v) {
    static constexpr uint64_t kPowers[] = {1,
                                           10,
                                           100,
                                           1000,
                                           10000,
                                           100000,
                                           1000000,
                                           10000000,
                                           100000000,
                                           1000000000,
                                           10000000000,
                                           100000000000,
                                           1000000000000,
                                           10000000000000,
                                           100000000000000,
                                           1000000000000000,
                                           10000000000000000,
                                           100000000000000000,
                                           1000000000000000000,
                                           10000000000000000000u};
    uint64_t u = static_cast<uint64_t>(v);
    if (v < 0) {
        *at++ = '-';
        u = 0 - u;
    }
    if (u < 10) {
        *at = static_cast<char>('0' + u);
        return at + 1;
    }
    // log10 from the bit width (1233 / 4096 is just above log10 2), corrected by one power.
    const auto guess = static_cast<size_t>((std::bit_width(u) * 1233) >> 12);
    char* const end = at + guess + (u >= kPowers[guess] ? 1 : 0);
    char* p = end;
    while (u >= 100) {
        const auto pair = static_cast<size_t>(u % 100) * 2;
        u /= 100;
        p -= 2;
        std::memcpy(p, kPairs + pair, 2);
    }
    if (u >= 10) {
        std::memcpy(p - 2, kPairs + u * 2, 2);
    } else {
        p[-1] = static_cast<char>('0' + u);
    }
    return end;
}

bool SmallMove(float x, float y) { return std::fabs(x) < kSmallLimit && std::fabs(y) < kSmallLimit; }

#if defined(__SSE2__)
// Eight digits of value at at (a sign first when negative), their leading zeros dropped (a
// zero keeps its last one); lead zero bits mark the zero digits. Stores eight bytes behind
// the sign.
char* PutDigitWord(char* at, bool negative, uint64_t text, unsigned zeros) {
    *at = '-';
    at += negative ? 1 : 0;
    const int lead = std::min(std::countr_one(zeros), 7);
    text >>= 8 * lead;
    std::memcpy(at, &text, 8);
    return at + 8 - lead;
}

// x sep y of two integers below 10^8 either way, as PutSmallInteger writes them: the digits
// of both made at once in the 16-bit lanes of one register (the halves of four digits, their
// pairs, the digits of the pairs).
char* PutSmallPair(char* at, int32_t x, int32_t y, char separator) {
    const uint32_t ux = x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
    const uint32_t uy = y < 0 ? 0u - static_cast<uint32_t>(y) : static_cast<uint32_t>(y);
    const __m128i halves = _mm_setr_epi16(static_cast<int16_t>(ux / 10000), static_cast<int16_t>(ux % 10000),
                                          static_cast<int16_t>(uy / 10000), static_cast<int16_t>(uy % 10000), 0, 0,
                                          0, 0);
    // v * 5243 >> 19 is v / 100 below 10^4; v * 6554 >> 16 is v / 10 below 100.
    const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(halves, _mm_set1_epi16(5243)), 3);
    const __m128i below100 = _mm_sub_epi16(halves, _mm_mullo_epi16(hundreds, _mm_set1_epi16(100)));
    const __m128i pairs = _mm_unpacklo_epi16(hundreds, below100);
    const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
    const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
    const __m128i digits = _mm_or_si128(tens, _mm_slli_epi16(ones, 8));
    const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(digits, _mm_setzero_si128())));
    const __m128i text = _mm_add_epi8(digits, _mm_set1_epi8('0'));
    at = PutDigitWord(at, x < 0, static_cast<uint64_t>(_mm_cvtsi128_si64(text)), zeros & 0xFF);
    *at++ = separator;
    return PutDigitWord(at, y < 0, static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(text, text))),
                        zeros >> 8);
}
#else
// The eight digit values (0..9) of u (below 10^8) with leading zeros, the first digit in the
// lowest byte: the two halves of four digits, each split in pairs, each pair in two digits,
// all lanes of one word at once (x * 5243 >> 19 is x / 100 below 10^4, x * 103 >> 10 is
// x / 10 below 100).
uint64_t EightDigits(uint32_t u) {
    const uint64_t halves = (u / 10000) | (static_cast<uint64_t>(u % 10000) << 32);
    const uint64_t hundreds = ((halves * 5243) >> 19) & 0x0000007F0000007Fu;
    const uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
    const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;
    return tens | ((pairs - tens * 10) << 8);
}

// v (of less than 10^8 either way) at at; returns the end. Stores eight bytes behind the
// sign whatever the length: the caller leaves room for them.
char* PutSmallInteger(char* at, int32_t v) {
    *at = '-';
    at += v < 0 ? 1 : 0;
    const uint64_t values = EightDigits(v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
    // The leading zeros are the low bytes of value 0; a zero keeps its last one.
    const int lead = values == 0 ? 7 : std::countr_zero(values) / 8;
    const uint64_t text = (values + 0x3030303030303030u) >> (8 * lead);
    std::memcpy(at, &text, 8);
    return at + 8 - lead;
}

char* PutSmallPair(char* at, int32_t x, int32_t y, char separator) {
    at = PutSmallInteger(at, x);
    *at++ = separator;
    return PutSmallInteger(at, y);
}
#endif

// The move line of SmallMove coordinates; returns the end.
char* PutSmallMoveLine(char* at, float x, float y, char separator) {
    at[0] = 'P';
    at[1] = 'A';
    at = PutSmallPair(at + 2, static_cast<int32_t>(x), static_cast<int32_t>(y), separator);
    at[0] = '\r';
    at[1] = '\n';
    return at + 2;
}

// The lines of records first to last - 1 of a block.
void PrepareMoves(const TVectorRecord* records, int32_t first, int32_t last, float step, char separator,
                  TPreparedMoves& out) {
    for (int32_t i = first; i < last; ++i) {
        const uint8_t op = records[i].Op;
        if (op != 10 && op != 11 && op != 12) continue;
        const float x = RoundToSteps(records[i].X / step);
        const float y = RoundToSteps(records[i].Y / step);
        out.X[i] = x;
        out.Y[i] = y;
        out.Length[i] = SmallMove(x, y)
                            ? static_cast<uint8_t>(PutSmallMoveLine(out.Text[i], x, y, separator) - out.Text[i])
                            : 0;
    }
}

}  // namespace

char* PutMoveLine(char* at, float x, float y, char separator) {
    if (SmallMove(x, y)) return PutSmallMoveLine(at, x, y, separator);
    at[0] = 'P';
    at[1] = 'A';
    at = PutInteger(at + 2, WrittenSteps(x));
    *at++ = separator;
    at = PutInteger(at, WrittenSteps(y));
    at[0] = '\r';
    at[1] = '\n';
    return at + 2;
}

TMovePreparer::TMovePreparer(float step, char separator, bool threaded) : step_(step), separator_(separator) {
    if (!threaded) return;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Without a thread the blocks are made in turn.
    }
}

TMovePreparer::~TMovePreparer() {
    if (!thread_.joinable()) return;
    Wait();
    quit_ = true;
    RaiseHandOver(work_);
    thread_.join();
}

void TMovePreparer::Start(const TVectorRecord* records, int32_t first, int32_t last, TPreparedMoves& out) {
    records_ = records;
    first_ = first;
    last_ = last;
    out_ = &out;
    pending_ = true;
    if (thread_.joinable()) RaiseHandOver(work_);
}

void TMovePreparer::Wait() {
    if (!pending_) return;
    pending_ = false;
    if (thread_.joinable()) {
        doneSeen_ = WaitPastHandOver(done_, doneSeen_);
    } else {
        PrepareMoves(records_, first_, last_, step_, separator_, *out_);
    }
}

void TMovePreparer::Run() {
    uint32_t seen = 0;
    for (;;) {
        seen = WaitPastHandOver(work_, seen);
        if (quit_) return;
        PrepareMoves(records_, first_, last_, step_, separator_, *out_);
        RaiseHandOver(done_);
    }
}

}  // namespace zevo

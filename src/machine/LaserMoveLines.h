// The move lines of a laser job ("PA" x sep y CR LF, LaserJob.h): a coordinate divided by
// the step once and rounded once, halves to the even neighbour, the rounded value giving
// both the integer written and the position the job keeps. Integers far out are held within
// 9e15 and coordinates that are not numbers are written as 0, as RoundHpglValue does.
//
// A job makes the lines of a block of records ahead (TMovePreparer: a thread that makes the
// lines of part of a block while the job writes the block before): a line depends on its
// record, the step and the separator alone. Which lines are written, and every file and port
// operation, stay on the job's thread.
#pragma once

#include <cstdint>
#include <atomic>
#include <cmath>
#include <thread>

#include "core/VectorChannels.h"
#include "core/VectorRecords.h"

namespace zevo {

// The longest move line: "PA", two integers of at most 17 characters each, the separator,
// CR LF.
inline constexpr int32_t kLongestMoveLine = 2 + 17 + 1 + 17 + 2;
// The room a line made ahead takes: "PA", a sign and eight digit bytes twice (the digits are
// stored eight at a time), the separator, CR LF.
inline constexpr int32_t kSmallMoveLine = 24;

// q rounded to a whole number, halves to the even neighbour, as nearbyint in the default
// rounding mode; NaN and the infinities stay, the sign of a zero is kept. Below 2^23 the
// addition of 2^23 leaves no fraction (and rounds as nearbyint does); from 2^23 on a float
// is whole already.
inline float RoundToSteps(float q) {
    constexpr float kWhole = 8388608.0f;  // 2^23
    const float a = std::fabs(q);
    if (!(a < kWhole)) return q;
    return std::copysign((a + kWhole) - kWhole, q);
}
// The move line of the rounded step counts x and y at at; returns its end. Needs
// kLongestMoveLine bytes of room.
char* PutMoveLine(char* at, float x, float y, char separator);

// The rounded step counts and the lines of the moves (ops 10, 11 and 12) of a block.
// Length 0: the line is too long to be made ahead (a count of 10^8 steps or more) and is
// made with PutMoveLine when it is written.
struct TPreparedMoves {
    float X[kBlockRecords];
    float Y[kBlockRecords];
    uint8_t Length[kBlockRecords];
    char Text[kBlockRecords][kSmallMoveLine];
};

// Makes the lines of records first to last - 1 of a block on a thread of its own; without
// one (not wanted, or none could be started) they are made by Wait.
class TMovePreparer {
public:
    TMovePreparer(float step, char separator, bool threaded);
    // Waits for a block still being made, then ends the thread.
    ~TMovePreparer();
    TMovePreparer(const TMovePreparer&) = delete;
    TMovePreparer& operator=(const TMovePreparer&) = delete;

    // The records and out stay untouched by the caller until Wait returns.
    void Start(const TVectorRecord* records, int32_t first, int32_t last, TPreparedMoves& out);
    void Wait();

private:
    void Run();

    const float step_;
    const char separator_;
    const TVectorRecord* records_ = nullptr;
    int32_t first_ = 0, last_ = 0;
    TPreparedMoves* out_ = nullptr;
    bool pending_ = false;
    bool quit_ = false;
    // Raised by the job for each block (work) and by the thread when it is made (done). A
    // block takes some tens of microseconds: the waiting side looks for a while before it
    // sleeps, so that most hand-overs need no system call.
    std::atomic<uint32_t> work_{0};
    std::atomic<uint32_t> done_{0};
    uint32_t doneSeen_ = 0;
    std::thread thread_;
};

}  // namespace zevo

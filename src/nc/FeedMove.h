// Straight cutting moves of NC output: the axis words of the move (WriteFeedMove) and the
// feed block of the dialect (WriteFeedBlock), which on the way writes or attaches what
// changed since the last feed block: the spindle speed, the feed and the coolant word a
// tool change left pending.
//
// Feed block, with P the axis text ([ ] one block for EmitNcBlock; P := P X appends X):
//   1. dialect 31: ["SCI"] once the spindle is started (SpindleStateFlag).
//   2. speed, when CurrentSpeed differs from NextSpeed (then CurrentSpeed := NextSpeed),
//      S = WriteSpindleSpeed:
//        2, 9, 31, 36, 51, 52, 78, 84 [S]     20, 39, 55, 56, 57, 108, 109 [S " M03"]
//        61-67, 72, 85, 86, 88 [S " M3"]      59, 91 ["G0 " S " M3"]   25, 81 ["G97 " S]
//        83 ["M3 " S]   101 ["G1" S]   21 P := P " " S " M3"   38 nothing
//        22, 47, 54, 69, 70, 71, 73, 93, 105 the kept speed word SW := S
//        68, 99 [S]: their block has no room for it (the kept word would be lost)
//        all others P := P " " S
//   3. feed, when it differs from LastFeed (then LastFeed := feed), F = WriteFeed:
//        9, 31 [F]   101 ["G1" F]   38 nothing
//        12 " G27" in front of the first changed feed after the pass start and after each
//           tool call (G27Pending), then P := P F
//        22, 47, 54, 69, 70, 71, 73, 93, 105 the kept feed word FW := F
//        all others P := P F
//      An unchanged feed keeps FW " F" for 22, 47, 54.
//   4. coolant, while CoolantPending, K = WriteCoolantBlock (clears the flag):
//        2, 9, 78 [K]   24, 43, 56 [K] only with CoolantOn (else the flag stays)
//        12 ["G0 " K] when K is not empty, then ["G1" P] and P is used up
//        22, 47, 54, 69, 70, 71, 73, 105 the kept coolant word CW := " " K
//        25, 27, 29, 30, 31, 44, 45, 81, 82, 104 nothing, the flag cleared
//        21, 23, 38, 48-50, 74-76, 80, 92-96, 102, 103, 106 nothing, the flag stays
//        all others P := P " " K
//      No coolant pending keeps CW " M" for 22, 47, 54.
//   5. the block: 22, 47, 54 ["L" P " R" FW CW SW]; 69, 70, 71, 73, 93, 105 ["L" P FW CW
//      SW]; 68, 99 ["L" P]; 9 ["MOVEABS" P]; 106 coolant on, ["MOVEABS" P]; 31 ["LIN" P];
//      44 ["LIN {" P "}"]; 1, 30, 33, 36, 42, 45, 51, 52, 72, 81, 87, 102, 103 ["G01" P];
//      25 the drill-head call of a tool above 1000 not yet taken, then ["G01" P]; 101
//      ["M14"] unless it is in force, then ["G1" P]; all others ["G1" P]. Blocks of an
//      empty P are not written.
// Kept words hold at most 19 characters, the axis text at most 80.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/VectorRecords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcGeneratorState.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcText.h"

namespace zevo {

// Longest axis text of a feed move and longest kept word of the plain-language blocks.
inline constexpr size_t kMaxFeedAxisText = 80;
inline constexpr size_t kMaxKeptWord = 19;

// The axis words of the move to the target (a copy is used; the target is not changed),
// then WriteFeedBlock with them and the feed (m/min):
//   - dialect 32 on the rotary axis: the increments against LastPosition, each rounded to
//     the dialect's resolution; each one that is not 0 advances LastPosition and is
//     written, in this order, as " W" dX, " H" -RotaryFactor x dY, " U" -dZ;
//   - otherwise WritePositioningBlock of the target (dialect 100 keeps the last Z), with
//     the rotary words of the rotary record behind it in dialects 39 and 108.
void WriteFeedMove(const TVectorRecord& target, const TVectorRecord& rotary, float feed, TNcGeneratorState& state);

// The feed block of the axis text (table above). An empty axis text writes nothing and
// leaves a pending speed, feed or coolant change for the next move that has words.
void WriteFeedBlock(std::string_view axisText, float feed, TNcGeneratorState& state);

// The feed moves of a run of line points, written with what they share worked out once
// (Prepare): the same bytes and the same state as WriteFeedMove gives them. It holds
// while the state it was prepared from stands; the caller prepares again after anything
// else has written a block or changed the pass.
class PlainFeedMoves {
public:
    // Whether the pass's moves can be plain feed moves at all: the plain axis words of the
    // common notation (WritesPlainAxisWords) without the rotary words of dialects 39 and
    // 108. It stands for the whole main loop (the dialect and the rotary axis do not change
    // there).
    static bool TakesPass(const TNcGeneratorState& state);
    // Whether a move at the feed (m/min) to a point at the depth is a plain feed move
    // now: a pass it takes (TakesPass), no speed, feed, coolant or tool change due, and a
    // feed block of nothing but the words between a head and a tail.
    bool Prepare(const TNcGeneratorState& state, float feed, float depth);
    // The coordinate rounded to the dialect's resolution (RoundedToDialectResolution).
    float Rounded(float value) const { return RoundedHalfEven(value * resolution_) / resolution_; }
    // WriteFeedMove of the move to (x, y), rounded already (Rounded), at the prepared depth
    // and feed; WriteFeedMove rounds them again, which leaves every rounded float of the
    // plain dialects' resolution (1000 steps per mm) as it is. False, with nothing
    // changed, when a number needs the field: WriteFeedMove then.
    bool Write(float x, float y, TNcGeneratorState& state);

private:
    WholeNumberSuffix suffix_;
    float resolution_ = 1000.0f;
    float depth_ = 0.0f;  // rounded
    char head_[8] = {}, tail_[8] = {}, end_[8] = {};
    uint8_t headLength_ = 0, tailLength_ = 0, endLength_ = 0;
    RunBlockNumbers numbers_;
};

}  // namespace zevo

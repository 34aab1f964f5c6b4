#include "nc/FeedMove.h"

#include <algorithm>
#include <cstring>

#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcCoolant.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcPositioning.h"
#include "nc/NcSpindleFeed.h"
#include "nc/NcToolCall.h"

namespace zevo {

namespace {

// The plain-language dialects whose block carries kept feed, coolant and speed words.
bool KeepsWordsWithR(int dialect) { return dialect == 22 || dialect == 47 || dialect == 54; }

NcText Kept(const NcText& word) {
    NcText kept = word;
    kept.CutTo(kMaxKeptWord);
    return kept;
}

// Dialect 32 on the rotary axis: one increment word when the rounded change is not 0.
void AppendIncrement(NcText& text, float& last, float target, const char* letter, float factor,
                     const TNcGeneratorState& state) {
    const float d = RoundedToDialectResolution(target - last, state);
    if (d == 0.0f) return;
    last = last + d;
    text += letter;
    AppendNcNumber(text, factor * d, state.Dialect);
}

// The block of step 5 for a move that changes nothing else (no speed, feed or coolant
// word due): head, the axis text, tail. False for the dialects whose block also does
// something else (25, 101, 106) or whose step 1 is still due (31).
bool PlainMoveBlock(int dialect, const TNcGeneratorState& state, std::string_view& head, std::string_view& tail) {
    tail = {};
    switch (dialect) {
    case 22: case 47: case 54:
        head = "L";
        tail = " R F M";  // the kept words of an unchanged feed and no coolant
        return true;
    case 68: case 69: case 70: case 71: case 73: case 93: case 99: case 105:
        head = "L";
        return true;
    case 9:
        head = "MOVEABS";
        return true;
    case 31:
        head = "LIN";
        return state.SpindleStateFlag != 0;
    case 44:
        head = "LIN {";
        tail = "}";
        return true;
    case 1: case 30: case 33: case 36: case 42: case 45: case 51: case 52: case 72: case 81: case 87: case 102:
    case 103:
        head = "G01";
        return true;
    case 25: case 101: case 106:
        return false;
    default:
        head = "G1";
        return true;
    }
}

// Whether a feed block at the feed carries nothing but its axis words between the head and
// the tail of PlainMoveBlock: no speed, feed or coolant word due.
bool OnlyAxisWordsDue(float feed, const TNcGeneratorState& state, std::string_view& head, std::string_view& tail) {
    return state.CurrentSpeed == state.NextSpeed && feed == state.LastFeed && !state.CoolantPending &&
           PlainMoveBlock(state.Dialect, state, head, tail);
}

// Dialects 39 and 108 write the rotary words behind the axis words of a move.
bool WritesRotaryWords(int dialect) { return dialect == 39 || dialect == 108; }

// The increments of dialect 32 on the rotary axis.
NcText RotaryIncrementText(const TVectorRecord& target, TNcGeneratorState& state) {
    NcText text;
    TVectorRecord& last = state.LastPosition;
    float x = last.X, y = last.Y, z = last.Z;
    AppendIncrement(text, x, target.X, " W", 1.0f, state);
    AppendIncrement(text, y, target.Y, " H", -state.RotaryFactor, state);
    AppendIncrement(text, z, target.Z, " U", -1.0f, state);
    last.X = x;
    last.Y = y;
    last.Z = z;
    return text;
}

// The axis text of WriteFeedMove, built in the text the caller holds (every return hands
// over the text it was built in, never a copy).
NcText FeedMoveAxisText(const TVectorRecord& target, const TVectorRecord& rotary, TNcGeneratorState& state) {
    if (state.Dialect32Rotary) return RotaryIncrementText(target, state);
    TVectorRecord moved = target;
    if (state.Dialect == 100) moved.Z = state.LastPosition.Z;
    if (!WritesRotaryWords(state.Dialect)) return WritePositioningBlock(moved, state);
    NcText text = WritePositioningBlock(moved, state);
    text += FormatRotaryWord(rotary, state);
    return text;
}

// The steps of WriteFeedBlock for a block that is more than the plain move. Kept out of
// the plain move's way: its texts need a large frame that the plain move should not set up.
[[gnu::noinline]] void WriteFeedBlockSteps(std::string_view axisText, float feed, TNcGeneratorState& state) {
    const int dialect = state.Dialect;
    const auto block = [&state](const NcText& text) { EmitNcBlock(text, state); };
    NcText p(axisText);
    NcText fw, cw, sw;

    // Step 1: the spindle of dialect 31 starts with the first cut.
    if (dialect == 31 && state.SpindleStateFlag == 0) {
        block("SCI");
        state.SpindleStateFlag = 1;
    }

    // Step 2: a new spindle speed.
    if (state.CurrentSpeed != state.NextSpeed) {
        state.CurrentSpeed = state.NextSpeed;
        const NcText s = WriteSpindleSpeed(state);
        switch (dialect) {
        case 2: case 9: case 31: case 36: case 51: case 52: case 78: case 84:
        // 68 and 99 write no kept words: the speed gets a block of its own rather than
        // being dropped.
        case 68: case 99:
            block(s);
            break;
        case 20: case 39: case 55: case 56: case 57: case 108: case 109:
            block(s + " M03");
            break;
        case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 72: case 85: case 86: case 88:
            block(s + " M3");
            break;
        case 59: case 91:
            block(NcText("G0 ") + s + " M3");
            break;
        case 25: case 81:
            block(NcText("G97 ") + s);
            break;
        case 83:
            block(NcText("M3 ") + s);
            break;
        case 101:
            block(NcText("G1") + s);
            break;
        case 21:
            p += " ";
            p += s;
            p += " M3";
            break;
        case 22: case 47: case 54: case 69: case 70: case 71: case 73: case 93: case 105:
            sw = Kept(s);
            break;
        case 38:
            break;
        default:
            p += " ";
            p += s;
            break;
        }
    }

    // Step 3: a new feed.
    if (feed != state.LastFeed) {
        state.LastFeed = feed;
        const NcText f = WriteFeed(state);
        switch (dialect) {
        case 9: case 31:
            block(f);
            break;
        case 101:
            block(NcText("G1") + f);
            break;
        case 12:
            if (state.G27Pending) p += " G27";
            state.G27Pending = 0;
            p += f;
            break;
        case 22: case 47: case 54: case 69: case 70: case 71: case 73: case 93: case 105:
            fw = Kept(f);
            break;
        case 38:
            break;
        default:
            p += f;
            break;
        }
    } else if (KeepsWordsWithR(dialect)) {
        fw = " F";
    }

    // Step 4: the coolant word a tool change left pending.
    if (state.CoolantPending) {
        switch (dialect) {
        case 2: case 9: case 78:
            block(WriteCoolantBlock(state));
            break;
        case 24: case 43: case 56:
            if (state.ParamBlock.CoolantOn) block(WriteCoolantBlock(state));
            break;
        case 12: {
            const NcText k = WriteCoolantBlock(state);
            if (!k.empty()) block(NcText("G0 ") + k);
            block(NcText("G1") + p);
            p.clear();
            break;
        }
        case 22: case 47: case 54: case 69: case 70: case 71: case 73: case 105:
            cw = Kept(NcText(" ") + WriteCoolantBlock(state));
            break;
        case 25: case 27: case 29: case 30: case 31: case 44: case 45: case 81: case 82: case 104:
            state.CoolantPending = 0;
            break;
        case 21: case 23: case 38: case 48: case 49: case 50: case 74: case 75: case 76: case 80: case 92:
        case 93: case 94: case 95: case 96: case 102: case 103: case 106:
            break;
        default:
            p += " ";
            p += WriteCoolantBlock(state);
            break;
        }
    } else if (KeepsWordsWithR(dialect)) {
        cw = " M";
    }

    // Step 5: the block.
    const bool any = !p.empty();
    switch (dialect) {
    case 22: case 47: case 54:
        block(NcText("L") + p + " R" + fw + cw + sw);
        break;
    case 69: case 70: case 71: case 73: case 93: case 105:
        block(NcText("L") + p + fw + cw + sw);
        break;
    case 68: case 99:
        block(NcText("L") + p);
        break;
    case 9:
        block(NcText("MOVEABS") + p);
        break;
    case 106:
        WriteCoolantOn(state);
        block(NcText("MOVEABS") + p);
        break;
    case 31:
        if (any) block(NcText("LIN") + p);
        break;
    case 44:
        if (any) block(NcText("LIN {") + p + "}");
        break;
    case 1: case 30: case 33: case 36: case 42: case 45: case 51: case 52: case 72: case 81: case 87: case 102:
    case 103:
        if (any) block(NcText("G01") + p);
        break;
    case 25:
        if (state.CurrentToolNumber != state.NextToolNumber && state.NextToolNumber > 1000) {
            state.CurrentToolNumber = state.NextToolNumber;
            block(WriteToolCall(state));
        }
        if (any) block(NcText("G01") + p);
        break;
    case 101:
        if (state.M15State != 1) block("M14");
        state.M15State = 1;
        if (any) block(NcText("G1") + p);
        break;
    default:
        if (any) block(NcText("G1") + p);
        break;
    }
}

}  // namespace

void WriteFeedMove(const TVectorRecord& target, const TVectorRecord& rotary, float feed, TNcGeneratorState& state) {
    // Most moves of a pass: nothing but the plain axis words is due, so the words are
    // written without a text of their own and the block is put together in the output
    // buffer (the same bytes as the general way below).
    std::string_view head, tail;
    if (!WritesRotaryWords(state.Dialect) && OnlyAxisWordsDue(feed, state, head, tail)) {
        char words[kPlainPositionRoom];
        const int n = WritePlainPositioningWords(target, state, words);
        if (n >= 0) {
            if (n > 0) EmitNcBlockParts(head, std::string_view(words, static_cast<size_t>(n)), tail, state);
            return;
        }
    }
    const NcText text = FeedMoveAxisText(target, rotary, state);
    WriteFeedBlock(text.view().substr(0, kMaxFeedAxisText), feed, state);
}

void WriteFeedBlock(std::string_view axisText, float feed, TNcGeneratorState& state) {
    if (axisText.empty()) return;
    // Most moves of a pass: nothing but the axis words is due, so the block is put together
    // in the output buffer directly (the same bytes as the steps).
    std::string_view head, tail;
    if (OnlyAxisWordsDue(feed, state, head, tail)) {
        EmitNcBlockParts(head, axisText.substr(0, NcText::kCapacity), tail, state);
        return;
    }
    WriteFeedBlockSteps(axisText, feed, state);
}

bool PlainFeedMoves::TakesPass(const TNcGeneratorState& state) {
    return WritesPlainAxisWords(state) && !WritesRotaryWords(state.Dialect);
}

bool PlainFeedMoves::Prepare(const TNcGeneratorState& state, float feed, float depth) {
    const int dialect = state.Dialect;
    std::string_view head, tail;
    if (!TakesPass(state) || state.CurrentToolNumber != state.NextToolNumber ||
        !OnlyAxisWordsDue(feed, state, head, tail))
        return false;
    const NcText end = GetEndOfBlock(state);
    // The block's text starts with the head: no blank of it is dropped.
    if (head.empty() || head.front() == ' ' || head.size() > sizeof head_ || tail.size() > sizeof tail_ ||
        end.size() > sizeof end_)
        return false;
    suffix_ = WholeNumberSuffixOf(dialect);
    resolution_ = DialectResolution(dialect);
    depth_ = RoundedToDialectResolution(depth, dialect);
    std::copy(head.begin(), head.end(), head_);
    headLength_ = static_cast<uint8_t>(head.size());
    std::copy(tail.begin(), tail.end(), tail_);
    tailLength_ = static_cast<uint8_t>(tail.size());
    std::copy(end.view().begin(), end.view().end(), end_);
    endLength_ = static_cast<uint8_t>(end.size());
    numbers_.Prepare(state);
    return true;
}

bool PlainFeedMoves::Write(float x, float y, TNcGeneratorState& state) {
    PlainAxisWords words;
    if (!words.Make(x, y, depth_, false, suffix_, state.LastPosition)) return false;
    if (!words.Any()) return true;
    // The line is stored straight into the buffer, never read back while it is made. Near
    // the end of the buffer it goes the general way, which empties the buffer first.
    constexpr size_t kLineRoom = kBlockNumberRoom + sizeof head_ + kPlainPositionRoom + sizeof tail_ + sizeof end_;
    const size_t fill = state.BufferFill;
    if (fill + kLineRoom >= static_cast<size_t>(kNcOutputBufferSize)) {
        char text[kPlainPositionRoom];
        const auto n = static_cast<size_t>(words.Store(text) - text);
        EmitNcBlockParts(std::string_view(head_, headLength_), std::string_view(text, n),
                         std::string_view(tail_, tailLength_), state);
        return true;
    }
    char* const start = state.OutputBuffer.data() + fill;
    char* p = start + numbers_.Write(start, state);
    std::memcpy(p, head_, sizeof head_);
    p = words.Store(p + headLength_);
    std::memcpy(p, tail_, sizeof tail_);
    p += tailLength_;
    std::memcpy(p, end_, sizeof end_);
    p += endLength_;
    const auto length = static_cast<uint16_t>(p - start);
    state.BufferFill = static_cast<uint16_t>(state.BufferFill + length);
    state.BytesWritten += length;
    return true;
}

}  // namespace zevo

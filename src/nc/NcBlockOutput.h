// Block output of the NC generator: every line of an NC program leaves through here.
//
// A step builds the text of one block (its words, without number and line end) and hands
// it to EmitNcBlock, which puts the block number in front as the numbering mode and the
// dialect want, the dialect's end of block behind, and appends the line to the pass's
// 5000-byte output buffer. The buffer goes to the NC file (through the checked file
// layer) whenever the next line would not fit, so a line is never split between two
// writes. Lines without a block number (comment headers, "%" lines, include files) go
// through AppendToNcBuffer and GetEndOfBlock directly. NC text is 8-bit bytes; every line
// ends in CR LF.
//
// Numbering modes (ParamBlock.NumberingMode): 1 every block, 2 the first block after a
// tool change (NumberAfterToolChange), 3 every block with the counter times 10, 4 the first
// block after a tool call (NumberAfterToolCall); 0 and any other value none. The counter
// advances by one for every number written and starts again at 1 above MaxBlockNumber.
//
// A whole pass sets GatherWrites: a full buffer then joins the pass's gathered output,
// which goes to the file in writes of kNcGatheredWriteSize bytes (whole pages), and
// FlushNcOutput writes the rest at the end. The file gets the same bytes either way. With
// a WriteBehind the pieces are handed to it and written on its thread while the pass goes
// on; every kNcSyncBehindBytes written ask for a sync (through the WriteBehind when there
// is one, else of the SyncBehind when there is one).
//
// Write failures: a short or failed write sets WriteError, which then stays set for the
// rest of the pass (a later good write does not hide the lost bytes); the checked layer
// has set CalcErrorCode 1011 and logged the write. The buffer is emptied either way. A
// write behind the pass that failed is taken the same way at the next piece handed over,
// or by TakeWriteBehindError once the writes have ended.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "nc/DecimalDigits.h"
#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// The dialects of the plain-language controls: their blocks are numbered without "N", and
// their arcs are written as a centre block ("CC") and a "C" block.
inline bool IsPlainLanguageDialect(int dialect) {
    switch (dialect) {
    case 22: case 47: case 54: case 68: case 69: case 70: case 71: case 73: case 93: case 99: case 105:
        return true;
    default:
        return false;
    }
}
// Writes the buffered bytes to NcFile and empties the buffer; a write of fewer bytes
// than buffered sets WriteError. With GatherWrites the bytes join the gathered output,
// and its first kNcGatheredWriteSize bytes are written once it holds that many.
void FlushNcBuffer(TNcGeneratorState& state);
// The end of the output: the buffer and all gathered bytes written to NcFile (with a
// WriteBehind: handed to it).
void FlushNcOutput(TNcGeneratorState& state);
// When a write behind the pass (WriteBehind) has failed: WriteError set, and the failure
// reported as the checked block write it was, unless WriteError was set already; true.
bool TakeWriteBehindError(TNcGeneratorState& state);
// Appends a text (its first 255 characters), flushing first when BufferFill + its length would reach 5000, so the
// buffer never holds more than 4999 bytes. BytesWritten counts the bytes appended.
void AppendToNcBuffer(std::string_view text, TNcGeneratorState& state);
// " *" CR LF for dialect 1, ";" CR LF for dialect 24, CR LF for every other dialect.
NcText GetEndOfBlock(const TNcGeneratorState& state);
// The block-number word with its separator, or an empty text; advances the counter for
// every number it gives. Called once per emitted block.
NcText GetBlockNumber(TNcGeneratorState& state);
// Room for the longest block number word: a sign, 20 digits and its separators.
inline constexpr size_t kBlockNumberRoom = 24;
// GetBlockNumber written at out (room for kBlockNumberRoom characters); its length.
size_t WriteBlockNumber(char* out, TNcGeneratorState& state);
// The form of a block number word of the dialect in a numbering mode that numbers it:
// the prefix ("N", ":" for dialects 74 and 75, none for the plain-language dialects), the
// number in at least Width digits with leading zeros (4 for dialect 87, 6 for dialects 9
// and 106 in mode 1), the suffix (" ", "0 " for dialects 74 and 75 but in mode 3).
struct BlockNumberForm {
    char Prefix[2] = {};
    uint8_t PrefixLength = 0;
    char Suffix[2] = {};
    uint8_t SuffixLength = 0;
    uint8_t Width = 0;
};
BlockNumberForm BlockNumberFormOf(int dialect, int16_t mode);
// The block numbers of a run of blocks, with the form worked out once (Prepare): Write
// gives what WriteBlockNumber gives, the numbers of the modes that number every block
// (1 and 3) and of those that number none made in place, those of the modes that number
// flagged blocks by WriteBlockNumber. It holds while the dialect and the mode stand.
//
// A number one step above the last one written (the counter went on by one) is made from
// the digits of that one, counted on by one at the last digit (at the tens in mode 3)
// with its carries, instead of afresh.
class RunBlockNumbers {
public:
    void Prepare(const TNcGeneratorState& state);
    size_t Write(char* out, TNcGeneratorState& state) {
        if (kind_ == Kind::Every) {
            const int64_t number = static_cast<int64_t>(state.BlockCounter) * factor_;
            if (number < 0 || number >= kEightDigitsLimit) return WriteBlockNumber(out, state);
            const auto value = static_cast<uint32_t>(number);
            if (value == next_) {
                CountOn();
            } else {
                digits_ = EightDigits(value);
                digitCount_ = DigitCount(value);
            }
            next_ = value + factor_;
            std::memcpy(out, form_.Prefix, sizeof form_.Prefix);
            char* p = out + form_.PrefixLength;
            const uint32_t count = std::max<uint32_t>(digitCount_, form_.Width);
            const uint64_t last = digits_ >> (8 * (8 - count));
            std::memcpy(p, &last, sizeof last);
            p += count;
            std::memcpy(p, form_.Suffix, sizeof form_.Suffix);
            p += form_.SuffixLength;
            if (++state.BlockCounter > state.MaxBlockNumber) state.BlockCounter = 1;
            return static_cast<size_t>(p - out);
        }
        if (kind_ == Kind::None) {
            if (state.BlockCounter > state.MaxBlockNumber) state.BlockCounter = 1;
            return 0;
        }
        return WriteBlockNumber(out, state);
    }

private:
    enum class Kind { None, Every, General };
    // digits_ one step on: the digit of the step and every 9 before it that carries.
    void CountOn() {
        int shift = factor_ == 10 ? 48 : 56;
        while (((digits_ >> shift) & 0xFF) == '9') {
            digits_ -= uint64_t{9} << shift;
            shift -= 8;
        }
        digits_ += uint64_t{1} << shift;
        const auto used = static_cast<uint32_t>(8 - shift / 8);
        if (used > digitCount_) digitCount_ = used;
    }
    Kind kind_ = Kind::General;
    uint32_t factor_ = 1;
    BlockNumberForm form_;
    uint64_t digits_ = 0;         // the eight digits of the last number written
    uint32_t digitCount_ = 1;     // its digits without leading zeros
    uint32_t next_ = UINT32_MAX;  // the number one step above it
};
// The counter as four digits with leading zeros (12 gives "0012"); then the counter is
// advanced. Dialect 87's block number.
NcText FormatZeroPaddedBlockNumber(TNcGeneratorState& state);
// Writes one block: one leading blank of the text dropped; nothing at all (the counter
// does not move) when the text is then empty; otherwise number + text + end of block,
// with the text cut so that the line stays within 255 characters and keeps its end.
void EmitNcBlock(std::string_view text, TNcGeneratorState& state);
// EmitNcBlock of the text head + words + tail, put together in the output buffer without
// a text of its own.
void EmitNcBlockParts(std::string_view head, std::string_view words, std::string_view tail, TNcGeneratorState& state);
// The value right-aligned in width characters, at most 10 kept, every blank among the
// first width characters turned into "0": 7 in 4 gives "0007", -5 in 4 gives "00-5".
NcText FormatZeroPaddedNumber(int16_t value, int16_t width);

}  // namespace zevo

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

#include <cstdint>
#include <string_view>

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

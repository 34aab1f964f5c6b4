#include "nc/NcBlockOutput.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/NumberFormat.h"
#include "nc/DecimalDigits.h"
#include "nc/NcNumberFormat.h"

namespace zevo {

namespace {

void AppendZeroPadded(NcText& text, int64_t value, int width) { text += FormatNcIntegerPadded(value, width); }

// A block number word built in place at chars, which has room for kBlockNumberRoom
// characters.
struct BlockNumberChars {
    char* chars;
    size_t length = 0;

    void Add(std::string_view s) {
        std::memcpy(chars + length, s.data(), s.size());
        length += s.size();
    }
    // The value in at least width (at most 6) digits with leading zeros; at most 20 digits
    // with a sign, written in place (the usual numbers as eight digits in one piece).
    void AddPadded(int64_t value, int width) {
        char* const start = chars + length;
        if (value >= 0 && value < kEightDigitsLimit && width <= 8) {
            const auto v = static_cast<uint32_t>(value);
            const uint32_t count = std::max(DigitCount(v), static_cast<uint32_t>(width));
            length = static_cast<size_t>(WriteLastDigits(start, v, count) - chars);
            return;
        }
        const auto n = static_cast<int>(std::to_chars(start, chars + kBlockNumberRoom, value).ptr - start);
        if (n < width) {
            std::memmove(start + (width - n), start, static_cast<size_t>(n));
            std::memset(start, '0', static_cast<size_t>(width - n));
        }
        length += static_cast<size_t>(std::max(n, width));
    }
    std::string_view View() const { return {chars, length}; }
};

// Copies a part of a line (mostly a few characters) without a library call for the
// lengths up to 32: two copies of a fixed size, overlapping in the middle, cover every
// length from that size to twice it and read nothing outside the part.
inline void CopyPart(char* out, const char* in, size_t n) {
    if (n < 4) {
        if (n == 0) return;
        out[0] = in[0];
        out[n / 2] = in[n / 2];
        out[n - 1] = in[n - 1];
    } else if (n < 8) {
        std::memcpy(out, in, 4);
        std::memcpy(out + n - 4, in + n - 4, 4);
    } else if (n < 16) {
        std::memcpy(out, in, 8);
        std::memcpy(out + n - 8, in + n - 8, 8);
    } else if (n <= 32) {
        std::memcpy(out, in, 16);
        std::memcpy(out + n - 16, in + n - 16, 16);
    } else {
        std::memcpy(out, in, n);
    }
}

// One write of the pass (at most 65535 bytes); fewer bytes written than given set WriteError.
void WriteToNcFile(const char* bytes, uint16_t count, TNcGeneratorState& state) {
    uint16_t written = 0;
    BlockWriteChecked(state.NcFile, bytes, count, written);
    if (written != count) state.WriteError = 1;
}

std::string_view EndOfBlock(int dialect) {
    switch (dialect) {
    case 1: return " *\r\n";
    case 24: return ";\r\n";
    default: return "\r\n";
    }
}

// GetBlockNumber into word (empty when the block has no number), built in place.
void MakeBlockNumber(TNcGeneratorState& state, BlockNumberChars& word) {
    const int dialect = state.Dialect;
    const int16_t mode = state.ParamBlock.NumberingMode;
    int64_t number = 0;
    bool numbered = false;
    switch (mode) {
    case 1:
        if (dialect == 48) break;
        numbered = true;
        number = state.BlockCounter;
        ++state.BlockCounter;
        break;
    case 2:
    case 4: {
        uint8_t& flag = mode == 2 ? state.NumberAfterToolChange : state.NumberAfterToolCall;
        if (!flag) break;
        numbered = true;
        number = state.BlockCounter;
        ++state.BlockCounter;
        flag = 0;
        break;
    }
    case 3:
        numbered = true;
        number = static_cast<int64_t>(state.BlockCounter) * 10;
        ++state.BlockCounter;
        break;
    default:
        break;
    }

    if (numbered && dialect != 48) {
        const BlockNumberForm form = BlockNumberFormOf(dialect, mode);
        word.Add(std::string_view(form.Prefix, form.PrefixLength));
        word.AddPadded(number, form.Width);
        word.Add(std::string_view(form.Suffix, form.SuffixLength));
    }
    if (state.BlockCounter > state.MaxBlockNumber) state.BlockCounter = 1;
}

// The gathered output to the file: handed to the pass's writer behind it when there is
// one (a write of it that failed before is taken as the pass's write error), else written
// here; emptied either way, with room for a whole piece so that gathering the next one
// never grows it.
void HandOverGathered(TNcGeneratorState& state) {
    std::vector<char>& gathered = state.GatheredOutput;
    if (state.WriteBehind) {
        state.WriteBehind->Write(gathered);
        TakeWriteBehindError(state);
    } else {
        WriteToNcFile(gathered.data(), static_cast<uint16_t>(gathered.size()), state);
    }
    gathered.clear();
    gathered.reserve(kNcGatheredWriteSize);
}

// A whole piece of gathered output to the file (HandOverGathered). Every
// kNcSyncBehindBytes the file is synced behind the pass.
void WriteGatheredPiece(TNcGeneratorState& state) {
    HandOverGathered(state);
    state.UnsyncedBytes += kNcGatheredWriteSize;
    if (state.UnsyncedBytes < kNcSyncBehindBytes || !state.WriteBehind) return;
    state.UnsyncedBytes = 0;
    state.WriteBehind->RequestSync();
}

}  // namespace

void FlushNcBuffer(TNcGeneratorState& state) {
    if (state.GatherWrites) {
        // The filled buffer joins the gathered output, which leaves in whole pieces as
        // soon as it holds one.
        std::vector<char>& gathered = state.GatheredOutput;
        const char* bytes = state.OutputBuffer.data();
        size_t left = state.BufferFill;
        state.BufferFill = 0;
        while (left > 0) {
            const size_t take = std::min(left, kNcGatheredWriteSize - gathered.size());
            gathered.insert(gathered.end(), bytes, bytes + take);
            bytes += take;
            left -= take;
            if (gathered.size() == kNcGatheredWriteSize) WriteGatheredPiece(state);
        }
        return;
    }
    WriteToNcFile(state.OutputBuffer.data(), state.BufferFill, state);
    state.BufferFill = 0;
}

void FlushNcOutput(TNcGeneratorState& state) {
    if (state.BufferFill > 0) FlushNcBuffer(state);
    if (!state.GatheredOutput.empty()) HandOverGathered(state);
}

bool TakeWriteBehindError(TNcGeneratorState& state) {
    const int error = state.WriteBehind ? state.WriteBehind->Error() : 0;
    if (error == 0) return false;
    if (!state.WriteError) {
        // Reported as BlockWriteChecked reports a failed write.
        PendingIOError = static_cast<uint16_t>(error);
        CheckIOResult();
        CalcErrorCode = kErrBlock;
        WriteEventLog(0, "\" -> BlockWrite()");
    }
    state.WriteError = 1;
    return true;
}

void AppendToNcBuffer(std::string_view text, TNcGeneratorState& state) {
    const size_t n = std::min(text.size(), NcText::kCapacity);
    if (state.BufferFill + n >= static_cast<size_t>(kNcOutputBufferSize)) FlushNcBuffer(state);
    std::memcpy(state.OutputBuffer.data() + state.BufferFill, text.data(), n);
    state.BufferFill = static_cast<uint16_t>(state.BufferFill + n);
    state.BytesWritten += static_cast<int32_t>(n);
}

NcText GetEndOfBlock(const TNcGeneratorState& state) { return EndOfBlock(state.Dialect); }

NcText FormatZeroPaddedBlockNumber(TNcGeneratorState& state) {
    NcText text;
    AppendZeroPadded(text, state.BlockCounter, 4);
    ++state.BlockCounter;
    return text;
}

BlockNumberForm BlockNumberFormOf(int dialect, int16_t mode) {
    BlockNumberForm form;
    // Dialect 87 writes four digits; dialects 9 and 106 six in mode 1.
    form.Width = dialect == 87 ? 4 : mode == 1 && (dialect == 9 || dialect == 106) ? 6 : 0;
    form.Suffix[0] = ' ';
    form.SuffixLength = 1;
    if (IsPlainLanguageDialect(dialect)) {
        form.PrefixLength = 0;
    } else if (dialect == 74 || dialect == 75) {
        form.Prefix[0] = ':';
        form.PrefixLength = 1;
        if (mode != 3) {
            form.Suffix[0] = '0';
            form.Suffix[1] = ' ';
            form.SuffixLength = 2;
        }
    } else {
        form.Prefix[0] = 'N';
        form.PrefixLength = 1;
    }
    return form;
}

void RunBlockNumbers::Prepare(const TNcGeneratorState& state) {
    const int16_t mode = state.ParamBlock.NumberingMode;
    const int dialect = state.Dialect;
    if ((mode == 1 || mode == 3) && dialect != 48) {
        kind_ = Kind::Every;
        factor_ = mode == 3 ? 10 : 1;
        next_ = UINT32_MAX;
        form_ = BlockNumberFormOf(dialect, mode);
    } else if (mode == 2 || mode == 4 || dialect == 48) {
        kind_ = Kind::General;
    } else {
        kind_ = Kind::None;
    }
}

NcText GetBlockNumber(TNcGeneratorState& state) {
    char chars[kBlockNumberRoom];
    return std::string_view(chars, WriteBlockNumber(chars, state));
}

size_t WriteBlockNumber(char* out, TNcGeneratorState& state) {
    BlockNumberChars word{out};
    MakeBlockNumber(state, word);
    return word.length;
}

void EmitNcBlock(std::string_view text, TNcGeneratorState& state) { EmitNcBlockParts(text, {}, {}, state); }

void EmitNcBlockParts(std::string_view head, std::string_view words, std::string_view tail, TNcGeneratorState& state) {
    std::string_view parts[3] = {head, words, tail};
    for (std::string_view& part : parts) {
        if (part.empty()) continue;
        if (part.front() == ' ') part.remove_prefix(1);
        break;
    }
    const size_t length = parts[0].size() + parts[1].size() + parts[2].size();
    if (length == 0) return;
    // The number is written where the line will start (beside it when the buffer has no
    // room for the longest number there), so that it is not copied from a word of its own.
    char spare[kBlockNumberRoom];
    const size_t fill = state.BufferFill;
    BlockNumberChars number{fill + kBlockNumberRoom <= static_cast<size_t>(kNcOutputBufferSize)
                                ? state.OutputBuffer.data() + fill
                                : spare};
    MakeBlockNumber(state, number);
    const std::string_view end = EndOfBlock(state.Dialect);
    // A text too long for the line is cut, not the line: the end of block always stays,
    // so the next block never runs on in the same line.
    size_t room = std::min(length, NcText::kCapacity - number.length - end.size());
    const size_t n = number.length + room + end.size();
    // The line goes into the buffer in place, as AppendToNcBuffer would put it there.
    if (state.BufferFill + n >= static_cast<size_t>(kNcOutputBufferSize)) FlushNcBuffer(state);
    char* out = state.OutputBuffer.data() + state.BufferFill;
    // After a flush the line starts at the front: the number moves there.
    if (number.chars != out) std::memmove(out, number.chars, number.length);
    out += number.length;
    for (const std::string_view part : parts) {
        const size_t take = std::min(part.size(), room);
        CopyPart(out, part.data(), take);  // an empty part may have no characters at all: nothing read
        out += take;
        room -= take;
    }
    CopyPart(out, end.data(), end.size());
    state.BufferFill = static_cast<uint16_t>(state.BufferFill + n);
    state.BytesWritten += static_cast<int32_t>(n);
}

NcText FormatZeroPaddedNumber(int16_t value, int16_t width) {
    NcText text(FormatSmallInt(value, width));
    text.CutTo(10);
    NcText padded;
    for (size_t i = 0; i < text.size(); ++i)
        padded += static_cast<int>(i) < width && text[i] == ' ' ? '0' : text[i];
    return padded;
}

}  // namespace zevo

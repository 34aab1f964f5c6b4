#include "nc/NcBlockOutput.h"

#include <algorithm>
#include <cstring>

#include "nc/NcNumberFormat.h"
#include "core/NumberFormat.h"

namespace zevo {

namespace {

void AppendZeroPadded(NcText& text, int64_t value, int width) { text += FormatNcIntegerPadded(value, width); }


}  // namespace

bool IsPlainLanguageDialect(int dialect) {
    switch (dialect) {
    case 22: case 47: case 54: case 68: case 69: case 70: case 71: case 73: case 93: case 99: case 105:
        return true;
    default:
        return false;
    }
}

void FlushNcBuffer(TNcGeneratorState& state) {
    uint16_t written = 0;
    BlockWriteChecked(state.NcFile, state.OutputBuffer.data(), state.BufferFill, written);
    if (written != state.BufferFill) state.WriteError = 1;
    state.BufferFill = 0;
}

void AppendToNcBuffer(std::string_view text, TNcGeneratorState& state) {
    const size_t n = std::min(text.size(), NcText::kCapacity);
    if (state.BufferFill + n >= static_cast<size_t>(kNcOutputBufferSize)) FlushNcBuffer(state);
    std::memcpy(state.OutputBuffer.data() + state.BufferFill, text.data(), n);
    state.BufferFill = static_cast<uint16_t>(state.BufferFill + n);
    state.BytesWritten += static_cast<int32_t>(n);
}

NcText GetEndOfBlock(const TNcGeneratorState& state) {
    switch (state.Dialect) {
    case 1: return " *\r\n";
    case 24: return ";\r\n";
    default: return "\r\n";
    }
}

NcText FormatZeroPaddedBlockNumber(TNcGeneratorState& state) {
    NcText text;
    AppendZeroPadded(text, state.BlockCounter, 4);
    ++state.BlockCounter;
    return text;
}

NcText GetBlockNumber(TNcGeneratorState& state) {
    const int dialect = state.Dialect;
    const int16_t mode = state.ParamBlock.NumberingMode;
    NcText number;
    bool numbered = false;
    switch (mode) {
    case 1:
        if (dialect == 48) break;
        numbered = true;
        if (dialect == 87) {
            // Advances the counter itself: the block takes one number, as in every mode.
            number = FormatZeroPaddedBlockNumber(state);
            break;
        }
        AppendZeroPadded(number, state.BlockCounter, dialect == 9 || dialect == 106 ? 6 : 0);
        ++state.BlockCounter;
        break;
    case 2:
    case 4: {
        uint8_t& flag = mode == 2 ? state.NumberAfterToolChange : state.NumberAfterToolCall;
        if (!flag) break;
        numbered = true;
        AppendZeroPadded(number, state.BlockCounter, dialect == 87 ? 4 : 0);
        ++state.BlockCounter;
        flag = 0;
        break;
    }
    case 3:
        numbered = true;
        AppendZeroPadded(number, static_cast<int64_t>(state.BlockCounter) * 10, dialect == 87 ? 4 : 0);
        ++state.BlockCounter;
        break;
    default:
        break;
    }

    NcText result;
    if (numbered && dialect != 48) {
        if (IsPlainLanguageDialect(dialect)) {
            result = number + " ";
        } else if (dialect == 74 || dialect == 75) {
            result = NcText(":") + number + (mode == 3 ? " " : "0 ");
        } else {
            result = NcText("N") + number + " ";
        }
    }
    if (state.BlockCounter > state.MaxBlockNumber) state.BlockCounter = 1;
    return result;
}

void EmitNcBlock(std::string_view text, TNcGeneratorState& state) {
    std::string_view words = text;
    if (!words.empty() && words.front() == ' ') words.remove_prefix(1);
    if (words.empty()) return;
    const NcText number = GetBlockNumber(state);
    const NcText end = GetEndOfBlock(state);
    // A text too long for the line is cut, not the line: the end of block always stays,
    // so the next block never runs on in the same line.
    const size_t room = NcText::kCapacity - number.size() - end.size();
    if (words.size() > room) words = words.substr(0, room);
    NcText line = number;
    line += words;
    line += end;
    AppendToNcBuffer(line, state);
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

/*
 * Gives access to single text lines of a sign text file, sends one line's outlines to a vector
 * channel, fills serial-number fields and starts the conversion of layers into a record file.
 * Lines are found by number at a computed file offset. The functions share SignParams,
 * CurrentTextLine and CurrentTextLineFrame: ReadTextLineLayers loads SignParams as a side effect,
 * whereas OutputTextLineIntoFile and FillSerialNumberField work with what it already holds.
 */
#include "text/TextToPaths.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/ErrorNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "text/SignTextDrawing.h"
#include "ui/StatusLine.h"

namespace zevo {

Hook<void(const std::string& textFile, const std::string& target, const TLayerList& layers, bool toolMode,
          bool penRecords)>
    WriteTextObjectsAsPathsHook;

namespace {

constexpr int16_t kMsgKeepingActive = 3738;
constexpr int16_t kMsgConvertingLayer = 3737;

int64_t LineOffset(int n) { return kSignParamsSize + int64_t{n - 1} * kTextLineRecordSize; }

// The header of the text file into SignParams; false when the file holds none.
bool ReadHeader(const std::string& textFile) {
    if (textFile == SignTextFileName()) {
        ReadSignParams(SignParams);
        return true;
    }
    // Read into a local first, so that a file too short for a header leaves SignParams as it was.
    TSignParams header{};
    if (!ReadFileStart(textFile, &header, kSignParamsSize)) return false;
    SignParams = header;
    return true;
}

}  // namespace

// ---- Text lines ---------------------------------------------------------------------------------

bool ReadTextLine(const std::string& textFile, int n, TTextLine& line) {
    // Cleared before anything can fail, so the caller does not keep the text of a line read
    // earlier.
    line = TTextLine{};
    if (n < 1) return false;
    TFileVar file;
    AssignFileChecked(file, textFile);
    ResetFileChecked(file, 1, 0);
    if (!file.IsOpen()) return false;
    // Stays 0 when the seek fails, so the byte count alone decides the result at the end.
    uint32_t got = 0;
    SeekFile(file, LineOffset(n));
    if (TakeIOResult() == 0) BlockRead(file, &line, kTextLineSize, got);
    TakeIOResult();
    CloseFileChecked(file);
    return got == static_cast<uint32_t>(kTextLineSize);
}

bool WriteTextLine(const std::string& textFile, int n, const TTextLine& line) {
    if (n < 1) return false;
    TFileVar file;
    AssignFileChecked(file, textFile);
    ResetFileChecked(file, 1, 2);
    if (!file.IsOpen()) return false;
    uint32_t put = 0;
    // Only kTextLineSize bytes are written at a step of kTextLineRecordSize; the neighbouring
    // lines are not touched.
    SeekFile(file, LineOffset(n));
    if (TakeIOResult() == 0) BlockWrite(file, &line, kTextLineSize, put);
    TakeIOResult();
    CloseFileChecked(file);
    return put == static_cast<uint32_t>(kTextLineSize);
}

std::vector<int16_t> ReadTextLineLayers(const std::string& textFile) {
    std::vector<int16_t> layers;
    if (!ReadHeader(textFile)) return layers;
    const int count = std::min<int>(SignParams.LineCount, kMaxTextLines);
    for (int n = 1; n <= count; ++n) {
        TTextLine line{};
        // Ends the loop instead of skipping the line, so entry i of the result is always line i +
        // 1.
        if (!ReadTextLine(textFile, n, line) || IsInvalidTextLine(line)) break;
        layers.push_back(IsTextLineActive(line) ? static_cast<int16_t>(line.Layer) : int16_t{-1});
    }
    return layers;
}

void OutputTextLineIntoFile(const std::string& textFile, int n, uint8_t channel, uint16_t colour,
                            TWorldRect& extents) {
    // A line that cannot be read leaves the extents unchanged, but CurrentTextLine has been
    // cleared by then.
    if (!ReadTextLine(textFile, n, CurrentTextLine)) return;
    ClearTextLineFrame(CurrentTextLineFrame);
    SetDrawMode(platform::R2_COPYPEN, colour);
    LayoutTextLine(SignParams, CurrentTextLine, CurrentTextLineFrame, platform::R2_COPYPEN, colour, false);
    OutputTextLineTestSeam(SignParams, CurrentTextLine, CurrentTextLineFrame, channel);
    for (int k = 0; k < 4; ++k) {
        const float x = CurrentTextLineFrame.Corners[2 * k];
        const float y = CurrentTextLineFrame.Corners[2 * k + 1];
        // std::min and std::max take references, which cannot bind to packed fields, hence the
        // copies. The extents only grow, so one rectangle can be passed through several calls.
        const float x1 = extents.X1, y1 = extents.Y1, x2 = extents.X2, y2 = extents.Y2;  // packed fields
        extents.X1 = std::min(x1, x);
        extents.Y1 = std::min(y1, y);
        extents.X2 = std::max(x2, x);
        extents.Y2 = std::max(y2, y);
    }
}

// ---- Serial numbers ------------------------------------------------------------------------------

std::string FillSerialNumberText(const std::string& text, int32_t nr) {
    // Only the first mark is handled. With nr 7 the field "+005" has width 3 and value 5, so 12 is
    // written as "012".
    const size_t mark = text.find(kSerialFieldMark);
    if (mark == std::string::npos) return text;
    size_t end = mark + 1;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '+' ||
                                 text[end] == '-'))
        ++end;
    const std::string field = text.substr(mark + 1, end - mark - 1);
    size_t width = field.size();
    if (!field.empty() && (field[0] == '+' || field[0] == '-')) --width;
    // 64 bits wide, so that adding two 32-bit values cannot overflow.
    int64_t number = nr;
    int errorPos = 0;
    if (!field.empty()) {
        const int32_t value = ParseInteger(field, errorPos);
        if (errorPos == 0) number += value;
    }
    std::string digits = std::to_string(number < 0 ? -number : number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    // The sign goes in after the padding and does not count towards the width: nr 1 with the field
    // "-006" gives "-005".
    if (number < 0) digits.insert(0, 1, '-');
    std::string result = text.substr(0, mark) + digits + text.substr(end);
    if (result.size() > kMaxTextLength) result.resize(kMaxTextLength);
    return result;
}

void FillSerialNumberField(const std::string& textFile, TTextLine& line, int lineIndex) {
    const std::string text = line.Text.str();
    // Lines without a field return before SignParams or the file is touched.
    if (text.find(kSerialFieldMark) == std::string::npos) return;
    FixSignSerialNumber(SignParams);
    line.Text = FillSerialNumberText(text, SignParams.Nr);
    WriteTextLine(textFile, lineIndex, line);
}

// ---- The conversions ---------------------------------------------------------------------------

void ConvertTextLayersToPaths(const std::string& target, int16_t layer, bool penRecords) {
    TLayerList list{};
    list.fill(kLayerListEnd);
    if (layer < 0) {
        // Stops one short of the list's length, so the last byte stays kLayerListEnd even when
        // MaxLayer is larger.
        for (int n = 0; n <= MaxLayer && n < kLayerListLength - 1; ++n) list[static_cast<size_t>(n)] = static_cast<uint8_t>(n);
    } else {
        list[0] = static_cast<uint8_t>(layer);
    }
    WriteTextObjectsAsPathsHook(SignTextFileName(), target, list, false, penRecords);
}

void ConvertActiveTextToPaths() {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    // One record alone counts as an empty buffer, here as well as in the check after the
    // conversion.
    if (ActiveBufferInUse && GetRecordCount(active) > 1) {
        WriteStatusLine(0, GetMessageText(kMsgKeepingActive, -39), kColourWhite, kColourBlack);
        return;
    }
    ActiveBufferInUse = 0;
    WriteStatusLine(0, GetMessageText(kMsgConvertingLayer, -39), kColourWhite, kColourBlack);
    ConvertTextLayersToPaths(active, static_cast<int16_t>(CurrentLayer), false);
    // The conversion returns no result, so its success is judged by the records now in the file.
    if (GetRecordCount(active) <= 1) {
        CalcErrorCode = kErrCancelled;
        ShowWarning(GetMessageText(kMsgNoObjects, -39));
    }
}

}  // namespace zevo

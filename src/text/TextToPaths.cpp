#include "text/TextToPaths.h"

#include <algorithm>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Drawing.h"
#include "core/Colours.h"
#include "core/ErrorNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr uint8_t kOpDeleted = 255;
constexpr float kPenUpZ = -10000.0f;
constexpr int16_t kMsgKeepingActive = 3738;
constexpr int16_t kMsgConvertingLayer = 3737;
constexpr int16_t kMsgNoObjects = 42;

// The layer's records by the copy rules, written through the channel.
void CopyLayerRecords(int layer, uint8_t channel) {
    TVectorArray records{};
    LoadVectorArray(LayerFileName(layer), records);
    int32_t i = 0;
    while (i < records.Count) {
        uint16_t n = 0;
        for (; i < records.Count && n < kBlockRecords; ++i) {
            TVectorRecord r = records.Records[i];
            if (r.Op == kOpDeleted) continue;
            if (r.Op == op::Point && r.Z <= kPenUpZ) {
                r.Op = op::ContourStart;
                r.Z = 0;
            }
            if (r.Op == op::ColourRecord) r.Y = 0;
            RecordBuffer[n++] = r;
        }
        uint16_t written = 0;
        if (n > 0) WriteChannel(channel, n, written);
        if (written < n) break;
    }
    FreeVectorArray(records);
}

// The outlines of the layer's text lines, through the font engine into the channel.
void OutputLayerTextLines(int layer, uint8_t channel) {
    ReadSignParams(SignParams);
    const int count = std::min<int>(SignParams.LineCount, kMaxTextLines);
    if (count <= 0) return;
    TFileVar file;
    AssignFileChecked(file, SignTextFileName());
    ResetFileChecked(file, 1, 0);
    if (!file.IsOpen()) return;
    std::vector<TTextLine> lines;
    for (int n = 1; n <= count; ++n) {
        TTextLine line{};
        uint32_t got = 0;
        SeekFile(file, kSignParamsSize + int64_t{n - 1} * kTextLineRecordSize);
        if (TakeIOResult() == 0) BlockRead(file, &line, kTextLineSize, got);
        TakeIOResult();
        if (got < static_cast<uint32_t>(kTextLineSize) || IsInvalidTextLine(line)) break;
        if (line.Layer == layer && IsTextLineActive(line)) lines.push_back(line);
    }
    CloseFileChecked(file);
    SetDrawMode(platform::R2_COPYPEN, GetPenColour(static_cast<int16_t>(layer)));
    for (TTextLine& line : lines) {
        TTextLineFrame frame;
        ClearTextLineFrame(frame);
        LayoutTextLine(SignParams, line, frame, platform::R2_COPYPEN, GetPenColour(static_cast<int16_t>(layer)),
                       false);
        OutputTextLineTestSeam(SignParams, line, frame, channel);
    }
}

}  // namespace

void ConvertTextLayersToPaths(const std::string& target, int16_t layer) {
    CalcErrorCode = 0;
    // The channel's buffer, for the layers and for the font engine's outlines.
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(target, 2, channel, 2);
    if (channel == 0) return;
    const int first = layer < 0 ? 0 : layer;
    const int last = layer < 0 ? MaxLayer : layer;
    for (int n = first; n <= last && CalcErrorCode <= 0; ++n) {
        CopyLayerRecords(n, channel);
        OutputLayerTextLines(n, channel);
    }
    CloseChannel(channel);
    if (GetRecordCount(target) == 0 && CalcErrorCode <= 0) CalcErrorCode = kErrContourNoData;
}

void ConvertActiveTextToPaths() {
    const std::string active = WorkFolder + kActiveObjectsFile;
    if (ActiveBufferInUse && GetRecordCount(active) > 1) {
        WriteStatusLine(0, GetMessageText(kMsgKeepingActive, -39), kColourWhite, kColourBlack);
        return;
    }
    ActiveBufferInUse = 0;
    WriteStatusLine(0, GetMessageText(kMsgConvertingLayer, -39), kColourWhite, kColourBlack);
    ConvertTextLayersToPaths(active, static_cast<int16_t>(CurrentLayer));
    if (GetRecordCount(active) <= 1) {
        CalcErrorCode = kErrCancelled;
        ShowWarning(GetMessageText(kMsgNoObjects, -39));
    }
}

}  // namespace zevo

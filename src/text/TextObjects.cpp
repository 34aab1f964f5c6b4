/*
 * Measures, moves and scales text lines that are still stored as records of the sign text file.
 * The bounds query and the change walk share one opening routine, which limits the line count to
 * what the file holds, and one test for which lines take part. The query gathers extents from
 * fresh layouts, while the walk reads, alters and rewrites each record in place. The prompt stands
 * apart: it is asked before a layout change.
 */
#include "text/TextObjects.h"

#include <algorithm>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

constexpr int16_t kMsgTextObjectsTitle = 2885;
constexpr int16_t kMsgTextsCannotFollow = 512;
constexpr int16_t kMsgTextsToOutlinesFirst = 348;
constexpr int16_t kMsgIntoGraphic = 2035;
constexpr int16_t kMsgGoOn = 1493;
constexpr int16_t kMsgCancel = 609;
constexpr int kEscapeEveryLines = 7;
constexpr const char* kCrLf = "\r\n";
constexpr int kLayoutRop = 3;
constexpr uint16_t kLayoutColour = 13;

// One 219-byte record of the file: the line and its frame.
struct LineRecord {
    TTextLine line;
    TTextLineFrame frame;
};
// The record is read and written as raw bytes, so padding or a changed member would shift every
// later line in the file; the build stops instead.
static_assert(sizeof(LineRecord) == kTextLineRecordSize);

// The lines the file really holds: the head's count, but no more than whole records
// behind the head and no more than 4000; 0 for a negative count or a file without head.
int32_t LinesHeld(const TSignParams& head, int64_t size) {
    if (size < kSignParamsSize) return 0;
    // Integer division drops a cut-off last record: with 500 bytes behind the head, 500 / 219
    // gives 2, so a head that claims 5 lines yields 2.
    const int64_t whole = (size - kSignParamsSize) / kTextLineRecordSize;
    return static_cast<int32_t>(std::clamp<int64_t>(head.LineCount, 0, std::min<int64_t>(whole, kMaxTextLines)));
}

bool TakesPart(const TTextLine& line, int16_t layer) {
    TTextLine copy = line;
    return IsTextLineActive(copy) && (layer < 0 || line.Layer == layer);
}

// Opens "HS01.TMP" (record size 1) and reads its head; gives the number of lines it holds.
int32_t OpenSignText(TFileVar& f, uint8_t fileMode, TSignParams& head) {
    AssignFileChecked(f, SignTextFileName());
    ResetFileChecked(f, 1, fileMode);
    // Here f is still closed, but the later failures return 0 with f open; callers therefore test
    // IsOpen before closing, whatever the count.
    if (!f.IsOpen()) return 0;
    const int32_t size = FileSizeChecked(f);
    if (size < kSignParamsSize) return 0;
    uint16_t read = 0;
    BlockReadChecked(f, &head, kSignParamsSize, read);
    if (read != kSignParamsSize) return 0;
    return LinesHeld(head, size);
}

}  // namespace

bool AskTextIntoGraphic() {
    const std::string question = GetMessageText(kMsgTextsCannotFollow, -39) + kCrLf + "(" +
                                 GetMessageText(kMsgTextsToOutlinesFirst, -39) + ")?";
    int16_t choice = 0;
    AskButtonChoice(GetMessageText(kMsgTextObjectsTitle, -19), question, GetMessageText(kMsgIntoGraphic, -20),
                    "TextInGrafik", GetMessageText(kMsgGoOn, -16), "OK", GetMessageText(kMsgCancel, -16), "Abbruch", 2,
                    3, choice);
    switch (choice) {
        case 1: OutputSignTexts(true); return true;
        case 2: return true;
        default: return false;
    }
}

// Straight lines are measured from the corners of their frames, lines on arcs by writing their
// outlines to the scratch file and measuring that; both results are joined at the end.
void GetTextObjectsBounds(int16_t layer, TExtentsPair2D& pair) {
    InitBounds2D(pair);
    TExtentsPair2D box;
    InitBounds2D(box);
    box.Min.Op = 0;  // no box seen yet
    if (FileOrMatchExists(SignTextFileName())) {
        TFileVar f;
        TSignParams head{};
        const int32_t count = OpenSignText(f, 0, head);
        if (count > 0) {
            RecordBufferHold buffer;
            uint8_t channel = 0;
            // Opened before the walk even if no arc line follows, because the scratch file is
            // measured afterwards in any case.
            OpenChannel(WorkFilePath(kScratchFile), 2, channel, 2);
            for (int32_t k = 1; k <= count; ++k) {
                LineRecord record{};
                uint16_t read = 0;
                BlockReadChecked(f, &record, kTextLineRecordSize, read);
                if (read != kTextLineRecordSize) break;
                if (TakesPart(record.line, layer)) {
                    // The layout goes into a local frame, so the result does not depend on the
                    // stored one, which TransformTextObjects leaves unchanged.
                    TTextLineFrame frame;
                    ClearTextLineFrame(frame);
                    LayoutTextLine(head, record.line, frame, kLayoutRop, kLayoutColour, false);
                    if (record.line.ArcRadius == 0) {
                        // Corners holds four x, y pairs, so corner 3 is at indices 6 and 7. In a
                        // turned frame each extreme can come from a different corner.
                        for (int c = 0; c < 4; ++c) {
                            const float x = frame.Corners[2 * c], y = frame.Corners[2 * c + 1];
                            if (x < box.Min.X) box.Min.X = x;
                            if (y < box.Min.Y) box.Min.Y = y;
                            if (x > box.Max.X) box.Max.X = x;
                            if (y > box.Max.Y) box.Max.Y = y;
                        }
                        box.Min.Op = 1;
                    } else if (channel != 0) {
                        SetDrawMode(platform::R2_COPYPEN, GetPenColour(static_cast<int16_t>(record.line.Layer)));
                        OutputTextLineTestSeam(head, record.line, frame, channel);
                    }
                }
                if (k % kEscapeEveryLines == 0 && EscapePressed()) break;
            }
            if (channel != 0) CloseChannel(channel);
            GetFileBoundsPair2D(WorkFilePath(kScratchFile), true, pair);
        }
        if (f.IsOpen()) CloseFileChecked(f);
    }
    if (box.Min.Op == 1) {
        // Op 0 marks a pair without extents. A union with its zero coordinates could stretch the
        // result to the origin, so the box is taken alone.
        if (pair.Min.Op != 0)
            UnionBounds2DPair(pair, box, pair);
        else
            pair = box;
    }
}

namespace {

// The walk of TransformTextObjects and MoveOrResizeLayerTexts: relayout lays the frame of
// every changed line out again (LayoutTextLine, nothing drawn).
void ChangeTextObjects(int16_t layer, const TVectorRecord2D& origin, const TVectorRecord2D& factors, uint8_t kind,
                       bool relayout) {
    if (!FileOrMatchExists(SignTextFileName())) return;
    TFileVar f;
    TSignParams head{};
    const int32_t count = OpenSignText(f, 2, head);
    const double ox = origin.X, oy = origin.Y, fx = factors.X, fy = factors.Y;
    for (int32_t k = 1; k <= count; ++k) {
        const int64_t position = kSignParamsSize + static_cast<int64_t>(k - 1) * kTextLineRecordSize;
        SeekFile(f, position);
        LineRecord record{};
        uint16_t read = 0;
        BlockReadChecked(f, &record, kTextLineRecordSize, read);
        if (read != kTextLineRecordSize) break;
        if (TakesPart(record.line, layer)) {
            TTextLine& line = record.line;
            if (kind == kTextMove) {
                line.X = static_cast<float>(line.X + fx);
                line.Y = static_cast<float>(line.Y + fy);
            } else if (kind == kTextScale) {
                // With origin 100 and factor 2, X = 130 becomes 100 + 2 * 30 = 160; a line at the
                // origin stays put.
                line.X = static_cast<float>(ox + fx * (line.X - ox));
                line.Y = static_cast<float>(oy + fy * (line.Y - oy));
                line.Height = static_cast<float>(line.Height * fx);
            }
            if (relayout && (kind == kTextMove || kind == kTextScale))
                LayoutTextLine(head, record.line, record.frame, kLayoutRop, kLayoutColour, false);
        }
        // The read moved the file position past the record, so it is set back before writing;
        // otherwise the next line would be overwritten.
        SeekFile(f, position);
        uint16_t written = 0;
        BlockWriteChecked(f, &record, kTextLineRecordSize, written);
        if (written != kTextLineRecordSize) break;
        if (k % kEscapeEveryLines == 0 && EscapePressed()) break;
    }
    if (f.IsOpen()) CloseFileChecked(f);
}

}  // namespace

void TransformTextObjects(int16_t layer, const TVectorRecord2D& origin, const TVectorRecord2D& factors,
                          uint8_t kind) {
    ChangeTextObjects(layer, origin, factors, kind, false);
}

void MoveOrResizeLayerTexts(int16_t layer, const TVectorRecord2D& amount, const TVectorRecord2D& centre,
                            uint8_t mode) {
    // The pairs arrive in the other order here: centre takes the place of origin, amount that of
    // factors.
    ChangeTextObjects(layer, centre, amount, mode, true);
}

}  // namespace zevo

/*
 * Repeats the drawing as a row or as tiles by appending shifted copies to the files it already
 * stands in. The menu leads to the parameter form, and the form to the routine that makes the
 * copies, which can also be called directly with known counts and steps. Layer by layer the
 * records go into the active-objects file and are read back from there once per cell. Sign texts
 * take another path: their file is built anew, original lines included, and replaces the old one
 * at the end. Both paths take their positions from the same cell list.
 */
#include "editing/DrawingArrays.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/ChoiceMenus.h"
#include "ui/CurrentLayer.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr int16_t kMsgArrayTitle = 579;
constexpr int16_t kMsgRowArray = 1722;
constexpr int16_t kMsgTileArray = 574;
constexpr uint16_t kMsgNothingToRepeat = 42;
constexpr int16_t kMsgTextLinesCut = 1920;
constexpr uint8_t kFormCancelled = 3;
constexpr int64_t kRecordBytes = static_cast<int64_t>(sizeof(TVectorRecord));
constexpr int64_t kKeepFree = 409600;
constexpr size_t kBlock = 5000;
constexpr int kToolHeadRecords = 12;
constexpr int kWorkLayers = 16;
constexpr uint16_t kTextFrameColour = 13;
constexpr double kMinLinePixels = 6.0;
constexpr const char* kActiveTextsFile = "HS03.TMP";

// The default branch also catches kArrayNoFiles, so callers test for that kind before they ask for
// a name.
std::string LayerFileOfKind(uint8_t fileKind, int n) {
    switch (fileKind) {
        case kArrayLayerFiles: return LayerFileName(n);
        case kArrayWLayerFiles: return WLayerFileName(n);
        default: return PLayerFileName(n);
    }
}

// The number returned is itself a valid layer, so loops run up to and including it.
int LastLayerOfKind(uint8_t fileKind) { return fileKind == kArrayLayerFiles ? MaxLayer : kWorkLayers - 1; }

// X and Y are positions in these records. An arc record holds its radius and start angle there,
// and adding the step would change its shape.
bool Shifted(uint8_t o) {
    return o == op::ExtentsMin || o == op::ExtentsMax || o == op::Point || o == op::ContourStart ||
           o == op::Point3D || o == op::RapidMove;
}

// The records of one layer file behind its tool head into the active-objects file; false
// when there is nothing to copy.
bool TakeLayerRecords(const std::string& layerFile, uint8_t fileKind) {
    // The layer is staged in a second file because the copies are appended to the layer itself;
    // reading from it directly would meet records just written.
    std::vector<TVectorRecord> records;
    if (!platform::FileExists(layerFile) || !ReadWholeFile(layerFile, records)) return false;
    const size_t skip = fileKind == kArrayLayerFiles ? 0 : kToolHeadRecords;
    // A work file with nothing behind its tool head counts as empty, and the caller goes on to the
    // next layer.
    if (records.size() <= skip) return false;
    RecordWriter out(sizeof(TVectorRecord), kBlock);
    if (!out.Create(WorkFilePath(kActiveObjectsFile))) return false;
    out.PutMany(records.data() + skip, records.size() - skip);
    return out.Flush();
}

// Appends the cells' copies of the active-objects file to the layer file, drawn in the
// layer's pen. False when Esc stopped the array.
bool AppendLayerCopies(const std::string& layerFile, int layer, const std::vector<TArrayCell>& cells, float dx,
                       float dy) {
    RecordWriter out(sizeof(TVectorRecord), kBlock);
    // True means "not stopped by Esc", so a layer file that cannot be opened is passed over and
    // the array continues.
    if (!out.OpenAppend(layerFile)) return true;
    SetDrawMode(platform::R2_COPYPEN, GetPenColour(static_cast<int16_t>(layer)));
    for (const TArrayCell& cell : cells) {
        // The offset is worked out from the cell number and not summed up from copy to copy, so
        // rounding does not build up: column 3 with a step of 50 gives 150.
        const float ox = static_cast<float>(cell.Column) * dx, oy = static_cast<float>(cell.Row) * dy;
        RecordReader in(sizeof(TVectorRecord), kBlock);
        if (!in.Open(WorkFilePath(kActiveObjectsFile))) break;
        TVectorRecord r{};
        while (in.Next(&r)) {
            if (Shifted(r.Op)) {
                r.X += ox;
                r.Y += oy;
                DrawRecordSimple(r);
            }
            out.Put(&r);
        }
        // Esc is asked for after a whole cell, so a stop does not cut a copy in the middle.
        if (EscapePressed()) return false;
    }
    return true;
}

// The sign text lines written anew at every position; false when Esc stopped them.
void RepeatSignTexts(uint8_t kind, float dx, float dy, int16_t columns, int16_t rows) {
    const std::string signFile = WorkFilePath(kSignTextFile);
    if (!platform::FileExists(signFile)) return;
    const std::string activeFile = WorkFilePath(kActiveTextsFile);
    const std::string newFile = WorkFilePath(kSignTextCopyFile);
    // The lines are read from the active texts file and written to a new file; the sign file stays
    // as it was until the replacement near the end, so the early returns change nothing in it.
    CopyActiveTextLines(signFile, activeFile);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(activeFile, bytes) || bytes.size() < static_cast<size_t>(kSignParamsSize)) return;
    TSignParams header{};
    std::memcpy(&header, bytes.data(), kSignParamsSize);
    struct Line {
        TTextLine text{};
        TTextLineFrame frame{};
        int32_t number = 0;
    };
    std::vector<Line> lines;
    // Rounded up so that a last record without its full length is still looked at. It also keeps
    // the start of record k below the file size, so the subtraction in the loop cannot wrap round.
    const size_t count = (bytes.size() - kSignParamsSize + kTextLineRecordSize - 1) / kTextLineRecordSize;
    for (size_t k = 0; k < count; ++k) {
        const size_t at = kSignParamsSize + k * kTextLineRecordSize;
        if (bytes.size() - at < static_cast<size_t>(kTextLineSize)) break;
        Line l;
        std::memcpy(&l.text, bytes.data() + at, kTextLineSize);
        // Empty lines are dropped, but the number below is the position in the file, so the lines
        // after them keep theirs.
        if (l.text.Text.empty()) continue;
        l.number = static_cast<int32_t>(k + 1);
        lines.push_back(l);
    }

    RecordWriter out(1, kBlock * kTextLineRecordSize);
    if (!out.Create(newFile)) return;
    out.PutMany(&header, kSignParamsSize);
    int32_t written = 0;
    const TSignParams saved = SignParams;
    SignParams.Nr = header.Nr;
    // The origin is included here, unlike for the layers, because the new file starts without any
    // lines.
    for (const TArrayCell& cell : DrawingArrayCells(kind, columns, rows, true)) {
        for (Line& l : lines) {
            // The step is added to a copy; the line itself keeps its first position for the next
            // cell and carries just the advanced number onward.
            TTextLine copy = l.text;
            TTextLineFrame frame{};
            copy.X += static_cast<float>(cell.Column) * dx;
            copy.Y += static_cast<float>(cell.Row) * dy;
            LayoutTextLine(header, copy, frame, platform::R2_COPYPEN, kTextFrameColour, true);
            // While a text is being edited, lines lower than 6 pixels or outside the view are not
            // drawn, though they are still written.
            const bool readable = static_cast<double>(copy.Height) * ViewScaleX >= kMinLinePixels &&
                                  !IsTextLineFrameOutside(frame);
            if (TextEditActive == 0 || readable) {
                SetDrawMode(platform::R2_COPYPEN, GetPenColour(static_cast<int16_t>(copy.Layer)));
                OutputTextLineOrFrame(header, copy, frame);
            }
            out.PutMany(&copy, kTextLineSize);
            out.PutMany(&frame, kTextLineFrameSize);
            ++written;
            // The next copy of this line carries the next number.
            ParseLdrToolField(activeFile, l.text, l.number);
        }
        // Tested after a complete cell, so the count can pass the limit: with 1500 lines the third
        // cell brings 4500, the loop ends, 4000 is stored and the warning appears. Esc keeps the
        // cells written so far.
        if (EscapePressed() || written > kMaxTextLines) break;
    }
    SignParams = saved;
    if (!out.Flush()) return;
    // The number of lines is known only now, so the header written first is overwritten at the
    // start of the new file.
    header.LineCount = static_cast<int16_t>(std::min<int32_t>(written, kMaxTextLines));
    {
        TFileVar f;
        AssignFile(f, newFile);
        ResetFile(f, 1);
        if (TakeIOResult() != 0) return;
        uint32_t done = 0;
        BlockWrite(f, &header, kSignParamsSize, done);
        CloseFile(f);
        if (TakeIOResult() != 0 || done != static_cast<uint32_t>(kSignParamsSize)) return;
    }
    if (!ReplaceFileWith(newFile, signFile)) return;
    SignParams = header;
    CurrentTextLineNumber = 1;
    if (written > kMaxTextLines) ShowWarning(GetMessageText(kMsgTextLinesCut, -79));
}

}  // namespace

std::vector<TArrayCell> DrawingArrayCells(uint8_t kind, int16_t columns, int16_t rows, bool withOrigin) {
    std::vector<TArrayCell> cells;
    if (kind == kArrayRow) {
        // Column and row are both i, so a row advances by dx and dy together and can run at a
        // slant: 4 columns without the origin give (1,1), (2,2), (3,3).
        for (int16_t i = withOrigin ? 0 : 1; i < columns; ++i) cells.push_back({i, i});
        return cells;
    }
    // Odd rows run backwards, so neighbouring cells follow one another: 3 columns and 2 rows
    // without the origin give (1,0), (2,0), (2,1), (1,1), (0,1).
    for (int16_t r = 0; r < rows; ++r) {
        if (r == 0) {
            for (int16_t c = withOrigin ? 0 : 1; c < columns; ++c) cells.push_back({c, r});
        } else if (r % 2 == 1) {
            for (int16_t c = static_cast<int16_t>(columns - 1); c >= 0; --c) cells.push_back({c, r});
        } else {
            for (int16_t c = 0; c < columns; ++c) cells.push_back({c, r});
        }
    }
    return cells;
}

void ShowDrawingArrayMenu(uint8_t mode) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgArrayTitle, -19);
    menu.Items[0] = GetMessageText(kMsgRowArray, -39);
    menu.ItemPictures[0] = "REIHE";
    menu.Items[1] = GetMessageText(kMsgTileArray, -39);
    menu.ItemPictures[1] = "SCHMulti";
    RunChoiceMenu(menu);
    if (menu.Choice == 1) MakeDrawingArray(kArrayRow, mode);
    if (menu.Choice == 2) MakeDrawingArray(kArrayTiles, mode);
}

void MakeDrawingArray(uint8_t kind, uint8_t mode) {
    const uint8_t fileKind = mode & 3;
    // The copies pass through the active-objects file: objects picked in the layers go
    // back first, also for the work files, where they would otherwise be overwritten.
    PutActiveObjectsBack();
    const bool texts = (mode & kArraySignTexts) != 0;
    // Refused when neither part has anything to repeat; either the layer records or the text lines
    // are enough to go on.
    if (!(fileKind != kArrayNoFiles && AnyLayerFileUsed(fileKind)) && !(texts && CountLayerTextLines(-1) > 0)) {
        ShowErrorMessage(kMsgNothingToRepeat);
        return;
    }
    TWorldRect box{};
    ComputeVisibleExtents(mode, box);
    // The rectangles are packed: their corners are taken as values.
    const float x1 = std::min(+box.X1, +PlateRect.X1), y1 = std::min(+box.Y1, +PlateRect.Y1);
    const float x2 = std::max(+box.X2, +PlateRect.X2), y2 = std::max(+box.Y2, +PlateRect.Y2);
    // The steps offered place the copies edge to edge: a drawing from 0 to 120 on a plate from 0
    // to 100 gives dx = 120.
    float dx = x2 - x1, dy = y2 - y1;
    int16_t rows = 1, columns = 1;
    uint8_t exitCode = 0;
    AskArrayParameters(kind, dx, dy, exitCode, rows, columns);
    if (exitCode == kFormCancelled) return;
    MakeDrawingArrayCopies(kind, mode, dx, dy, columns, rows);
}

// Callers must have put the active objects back already, since their file serves as the
// intermediate store.
void MakeDrawingArrayCopies(uint8_t kind, uint8_t mode, float dx, float dy, int16_t columns, int16_t rows) {
    const uint8_t fileKind = mode & 3;
    const bool texts = (mode & kArraySignTexts) != 0;
    // A row uses the column count alone; a row count left in place would multiply the disk space
    // asked for.
    if (kind == kArrayRow) rows = 1;
    // 13 bytes for every record of every copy, with 400 KB left over.
    const int64_t needed = kRecordBytes * CountLayerRecords(fileKind) * columns * rows;
    // The estimate includes the cell at the origin, which takes no new space, so it lies a little
    // high: 10000 records in 3 by 2 cells count as 780000 bytes.
    if (needed >= ArrayDiskFreeTestSeam(0) - kKeepFree) {
        ShowErrorMessage(kMsgNoDiskRoom);
        return;
    }
    if (fileKind == kArrayLayerFiles) TakeUndoSnapshot(texts ? kUndoAllLayers | kUndoSignTexts : kUndoAllLayers);
    bool cancelled = false;
    if (fileKind != kArrayNoFiles) {
        // Without the origin, because the layer files already hold the drawing there.
        const std::vector<TArrayCell> cells = DrawingArrayCells(kind, columns, rows, false);
        for (int n = 0; n <= LastLayerOfKind(fileKind) && !cancelled; ++n) {
            const std::string file = LayerFileOfKind(fileKind, n);
            if (!TakeLayerRecords(file, fileKind)) continue;
            // A stop ends the remaining layers and also skips the sign texts, but the record
            // counts are still brought up to date for the copies already appended.
            cancelled = !AppendLayerCopies(file, n, cells, dx, dy);
        }
        if (fileKind == kArrayLayerFiles) UpdateLayerRecordCounts();
    }
    if (texts && !cancelled) RepeatSignTexts(kind, dx, dy, columns, rows);
}

}  // namespace zevo

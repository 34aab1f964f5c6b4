/*
 * Fills a sheet with copies of one sign: it works out how many fit, walks their positions and, at
 * each, rewrites that sign's lines in the sign text file and adds its border to a layer file.
 * Preview and placing walk the same SignSetPositions list, so the screen shows the cells in the
 * order in which they are placed. The panel repeats preview, menu and edit on its own copy of the
 * settings; OK takes the undo snapshot, saves the settings and lays the set. Tables and kind come
 * from the shared SignSetStore, which must exist before placing; the preview replaces the global
 * PlateRect and view.
 */
#include "signs/SignSetSheet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Dc.h"
#include "signs/SerialSignGenerator.h"
#include "signs/SerialSignSettings.h"
#include "signs/SignSetLayouts.h"
#include "text/LayerChoicePanel.h"
#include "text/SignText.h"
#include "ui/ChoiceMenus.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> RunSignSetSheetMenuTestSeam{RunChoiceMenu};
TestSeam<void(TChoiceMenu& menu)> RunSignSetBorderMenuTestSeam{RunChoiceMenu};

namespace {

constexpr int16_t kMsgNoLayout = 42;
constexpr int16_t kMsgTooManyLines = 3849;
constexpr int16_t kMsgSignsCut[4] = {3850, 3851, 3852, 3853};
constexpr int16_t kMsgMenuTitle = 3854;
// Separate bits, so their sum asks for both: 1 + 8 = 9 when a border layer is rewritten along with
// the sign text.
constexpr uint16_t kUndoLayer = 1, kUndoSignText = 8;
constexpr uint8_t kOpLine = op::Point, kOpMove = op::ContourStart;
// Start value for the smallest and largest coordinate searched in SharedCutLines; a corner
// coordinate at or above it gets no cut line of its own.
constexpr float kNoLimit = 10000.0f;
// Corner coordinates closer than this are one edge (sums of floats).
constexpr float kSameEdge = 0.001f;
constexpr int kLayerLimit = 50;
constexpr uint16_t kCellOutline = 3;
constexpr uint16_t kPreviewBorder = 11;
constexpr uint32_t kSheetFill = platform::MakeColour(210, 255, 210);
constexpr uint32_t kCellFill = platform::MakeColour(230, 230, 255);

int16_t Short(int v) { return static_cast<int16_t>(v); }

// A kind other than kSignSetRows is judged by the column table; without a store neither kind
// exists.
bool KindTableExists(uint16_t kind) {
    if (SignSetStore == nullptr) return false;
    return kind == kSignSetRows ? SignSetStore->Rows != nullptr : SignSetStore->Columns != nullptr;
}

// A rows sign has one text line per row; the clamp keeps the row index inside the table of
// kSignRowItems items, whatever RowCount the settings carry.
int32_t LinesPerSign(uint16_t kind, const TSignSetParams& p) {
    return kind == kSignSetRows ? std::clamp<int32_t>(+p.RowCount, 0, kSignRowItems) : CountMatrixLines(p);
}

// ColumnLinePosition is given the sign's corner, while MatrixLinePosition is not, so for a column
// set the corner is added to the spot afterwards.
TSignLineSpot SpotOf(uint16_t kind, const TSignColumnItem* columns, const TSignRowItem* rows,
                     const TSignSetParams& p, int i, float x, float y) {
    if (kind == kSignSetRows) return ColumnLinePosition(p, rows, i, x, y);
    const float g = SignSetStore != nullptr ? SignSetStore->SignGap : 0.0f;
    const float h = SignSetStore != nullptr ? SignSetStore->SignHeight : 0.0f;
    TSignLineSpot s = MatrixLinePosition(p, columns, i, g, h);
    s.X += x;
    s.Y += y;
    return s;
}

// World y grows upwards, so the upper left corner is (X1, Y2) and the lower right one (X2, Y1).
void FillWorldRectRgb(const TWorldRect& r, uint32_t value) {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen(r.X1, r.Y2, x1, y1);
    WorldToScreen(r.X2, r.Y1, x2, y2);
    FillRectangleRgb(x1, y1, x2, y2, value);
}

// Appends records to a vector file (created when missing).
void AppendRecords(const std::string& fileName, const std::vector<TVectorRecord>& records) {
    if (fileName.empty() || records.empty()) return;
    TFileVar f;
    AssignFileChecked(f, fileName);
    if (FileOrMatchExists(fileName))
        ResetFileChecked(f, 1, 2);
    else
        RewriteFileChecked(f, 1);
    if (!f.IsOpen()) return;
    // The records already in the file are kept: writing starts at its end, counted in bytes
    // because the file is opened with a record size of 1.
    SeekFile(f, FileSizeOf(f));
    uint32_t done = 0;
    BlockWrite(f, records.data(), static_cast<uint32_t>(records.size() * sizeof(TVectorRecord)), done);
    TakeIOResult();
    CloseFile(f);
}

// A record that is not a move is drawn as a line from the last point, so a list has to begin with
// a move.
void DrawRecords(const std::vector<TVectorRecord>& records, uint16_t colour) {
    SetDrawMode(platform::R2_COPYPEN, colour);
    for (const TVectorRecord& r : records) {
        if (r.Op == kOpMove)
            MoveToWorld(r.X, r.Y);
        else
            LineToWorld(r.X, r.Y);
    }
}

// The distinct values, largest first; values within kSameEdge count as one.
std::vector<float> DistinctDescending(std::vector<float> values) {
    std::sort(values.begin(), values.end(), std::greater<float>());
    std::vector<float> distinct;
    // Compared with the last value kept, not with the neighbour, so small steps cannot chain: of
    // 10, 9.9994 and 9.9988 the second is dropped (0.0006 below 10) and the third kept (0.0012
    // below 10).
    for (float v : values)
        if (distinct.empty() || distinct.back() - v > kSameEdge) distinct.push_back(v);
    return distinct;
}

// The number is the one asked for, the columns and rows are those that fit; it serves both a
// reduced count and a sheet on which no sign fits.
std::string SignsCutText(int32_t number, const TSheetFit& fit) {
    return GetMessageText(kMsgSignsCut[0], -39) + "\r\n" + std::to_string(number) + " " +
           GetMessageText(kMsgSignsCut[1], -39) + "\r\n" + GetMessageText(kMsgSignsCut[2], -39) + " = " +
           std::to_string(fit.Columns) + "\r\n" + GetMessageText(kMsgSignsCut[3], -39) + " = " +
           std::to_string(fit.Rows);
}

// The state of one placing run over "HS01.TMP".
struct TPlacing {
    TFileVar File;
    TSignParams Header{};
    TTextLine Model{};
    int32_t LineIndex = 0;
    int32_t LineCount = 0;
    bool Stopped = false;
};

// Without a frame the bytes behind the line stay as they are in the file, which keeps the frame of
// a moved line; a new line gets a cleared frame directly behind it.
bool WriteLineAt(TPlacing& s, const TTextLine& line, bool withFrame) {
    // The line records start behind the sign parameters; the 64-bit index keeps the product from
    // overflowing.
    SeekFile(s.File, kSignParamsSize + int64_t{s.LineIndex} * kTextLineRecordSize);
    uint32_t done = 0;
    BlockWrite(s.File, &line, sizeof line, done);
    bool whole = done == sizeof line;
    if (withFrame) {
        TTextLineFrame frame{};
        ClearTextLineFrame(frame);
        BlockWrite(s.File, &frame, sizeof frame, done);
        // The second write overwrites the byte count, so the result of the first is carried along
        // in this flag.
        whole = whole && done == sizeof frame;
    }
    // TakeIOResult stands first so that a pending I/O error is taken even after a short write.
    return TakeIOResult() == 0 && whole;
}

// The lines of one sign at (x, y): existing lines moved to it, missing slots made new.
void PositionSignLines(TPlacing& s, uint16_t kind, const TSignColumnItem* columns, const TSignRowItem* rows,
                       const TSignSetParams& p, float x, float y) {
    const int32_t slots = LinesPerSign(kind, p);
    for (int32_t i = 0; i < slots; ++i) {
        // Checked per line, not per sign, so the last sign can stay partial: with a limit of 4000
        // and 3 lines per sign, 1333 signs use 3999 lines and the next gets one line before the
        // run stops.
        if (s.LineIndex >= kMaxTextLines) {
            ShowWarning(GetMessageText(kMsgTooManyLines, -39));
            s.Stopped = true;
            return;
        }
        const TSignLineSpot spot = SpotOf(kind, columns, rows, p, i, x, y);
        if (s.LineIndex < s.LineCount) {
            TTextLine line{};
            uint32_t done = 0;
            SeekFile(s.File, kSignParamsSize + int64_t{s.LineIndex} * kTextLineRecordSize);
            BlockRead(s.File, &line, sizeof line, done);
            TakeIOResult();
            // An old line is reused when it was read whole, passes the validity test and names a
            // layer from 0 to 50.
            if (done == sizeof line && !IsInvalidTextLine(line) && line.Layer <= kLayerLimit) {
                ApplySignLineSpot(line, spot, p);
                WriteLineAt(s, line, false);
                ++s.LineIndex;
                continue;
            }
            // The first unusable line ends the old text: it and all behind it go.
            s.LineCount = s.LineIndex;
            // The cut makes the next write an append. With 5 old lines and the third unusable,
            // LineCount becomes 2, two records remain and the slots from index 2 on are made new.
            SeekFile(s.File, kSignParamsSize + int64_t{s.LineIndex} * kTextLineRecordSize);
            TruncateFile(s.File);
            TakeIOResult();
        }
        WriteLineAt(s, NewSignSetLine(s.Model, spot, p), true);
        ++s.LineIndex;
        // Keeps the two counters equal, so the next slot is also treated as missing instead of
        // being read back.
        s.LineCount = s.LineIndex;
    }
}

// The border of the sign at (x, y): drawn and written (kinds 1 to 3) or its corners
// collected (kind 4).
void AddSignFrame(const TSignSetParams& p, float x, float y, const std::string& fileName, uint16_t colour,
                  std::vector<TSheetPoint>& corners) {
    const TWorldRect cell = SignCell(p, x, y);
    // An empty file name, as the preview passes it, is handed on for a border that is shown but
    // not stored.
    if (p.BorderKind >= 1 && p.BorderKind <= 3) AppendSignBorder(p.BorderKind, fileName, colour, cell);
    // A sign's four corners go in together or not at all. The 16000 places are just enough for
    // 4000 signs with 4 corners each.
    if (p.BorderKind == 4 && corners.size() + 4 <= static_cast<size_t>(kMaxSheetCorners)) {
        corners.push_back({cell.X1, cell.Y1});
        corners.push_back({cell.X2, cell.Y1});
        corners.push_back({cell.X2, cell.Y2});
        corners.push_back({cell.X1, cell.Y2});
    }
}

// The layer number comes from the stored settings, so it is brought into 0 to 50 before it selects
// a file; BorderLayerColour does the same before it selects a pen.
std::string BorderLayerFile(const TSignSetParams& p) {
    return LayerFileName(std::clamp<int>(+p.BorderLayer, 0, kLayerLimit));
}

uint16_t BorderLayerColour(const TSignSetParams& p) {
    return GetPenColour(Short(std::clamp<int>(+p.BorderLayer, 0, kLayerLimit)));
}

}  // namespace

TSheetFit CountSignsOnSheet(const TSignSetParams& p) {
    TSheetFit fit;
    // n signs need n widths but only n - 1 distances, so one distance is added to the room before
    // dividing. Sheet 1000, borders 10 and 10, sign 100, distance 5: 985 / 105 = 9.38, so 9
    // columns, which take 940 of the 980 available; ten would take 1045.
    const float across = (p.SheetWidth - p.BorderLeft - p.BorderRight + p.DistanceX) / (p.DistanceX + p.PlateWidth);
    const float down = (p.SheetHeight - p.BorderBottom - p.BorderTop + p.DistanceY) / (p.DistanceY + p.PlateHeight);
    // A sign width and distance adding up to 0 give an infinite or undefined quotient, which
    // counts as no column. The cap of one million comes before the cast because a float too large
    // for the integer type has no defined conversion.
    const int32_t columns = std::isfinite(across) && across > 0 ? static_cast<int32_t>(std::min(across, 1e6f)) : 0;
    const int32_t rowsFit = std::isfinite(down) && down > 0 ? static_cast<int32_t>(std::min(down, 1e6f)) : 0;
    // A matrix frame read from a layout file brings its number of signs unchecked: no more
    // than the number input allows are placed, drawn or counted.
    const int32_t signs = std::clamp<int32_t>(+p.SignCount, 0, kMaxSignCount);
    fit.Columns = std::min(columns, signs);
    // Leaves before the division by the columns below; a sign count of 0 ends here too.
    if (fit.Columns < 1) return TSheetFit{fit.Columns, 0};
    // Rounds up, so a partly filled last row counts as a row: 20 signs in 9 columns give 28 / 9 =
    // 3 rows, unless fewer fit.
    fit.Rows = std::min((signs + fit.Columns - 1) / fit.Columns, rowsFit);
    return fit;
}

std::vector<TSheetPoint> SignSetPositions(const TSignSetParams& p) {
    std::vector<TSheetPoint> at;
    const TSheetFit fit = CountSignsOnSheet(p);
    if (fit.Columns < 1 || fit.Rows < 1) return at;
    const float w = p.PlateWidth, h = p.PlateHeight;
    const float stepX = w + p.DistanceX, stepY = h + p.DistanceY;
    const float left = p.BorderLeft;
    // The lower edge of the top row; later rows go down from here by one sign height and one
    // distance.
    const float top = p.SheetHeight - p.BorderTop - h;
    // The grid can hold more than was asked for (9 x 3 = 27 places for 20 signs) or less, so the
    // smaller number ends the loops.
    const size_t count = static_cast<size_t>(std::clamp<int32_t>(+p.SignCount, 0, fit.Columns * fit.Rows));
    // Column order fills each column from the top before the next: 20 signs on a grid of 9 x 3 use
    // six full columns and two places of the seventh.
    if (p.Arrangement == 3) {
        for (int32_t c = 0; c < fit.Columns && at.size() < count; ++c)
            for (int32_t r = 0; r < fit.Rows && at.size() < count; ++r)
                at.push_back({left + static_cast<float>(c) * stepX, top - static_cast<float>(r) * stepY});
        return at;
    }
    const float cols = static_cast<float>(fit.Columns);
    // Left edge of the last column in use, not of the sheet's right border, so that backward rows
    // stand under the forward ones. With 9 columns of 100, distance 5 and left border 10: 950 -
    // 100 = 850, the same as 10 + 8 x 105.
    const float rightStart = std::min(p.SheetWidth - p.BorderRight, left + cols * w + (cols - 1.0f) * p.DistanceX) - w;
    for (int32_t r = 0; r < fit.Rows && at.size() < count; ++r) {
        // Every second row runs from the right, so a short one leaves its free places on the left:
        // of 12 signs in 9 columns the last three stand at 850, 745 and 640.
        const bool backwards = p.Arrangement != 2 && r % 2 == 1;
        const float y = top - static_cast<float>(r) * stepY;
        for (int32_t c = 0; c < fit.Columns && at.size() < count; ++c) {
            const float x = backwards ? rightStart - static_cast<float>(c) * stepX : left + static_cast<float>(c) * stepX;
            at.push_back({x, y});
        }
    }
    return at;
}

// With width 100 and distance 5, a sign at x = 10 has the cell 7.5 to 112.5 and its neighbour at
// 115 starts at 112.5. The outermost cells reach half a distance into the work border.
TWorldRect SignCell(const TSignSetParams& p, float x, float y) {
    TWorldRect r;
    r.X1 = x - p.DistanceX / 2.0f;
    r.Y1 = y - p.DistanceY / 2.0f;
    r.X2 = x + p.PlateWidth + p.DistanceX / 2.0f;
    r.Y2 = y + p.PlateHeight + p.DistanceY / 2.0f;
    return r;
}

// Two cells side by side have eight edges but give five lines: two heights and three x positions.
// A line spans from its outermost corners without a break, whatever lies between them. No corners
// give no lines.
std::vector<TCutLine> SharedCutLines(const std::vector<TSheetPoint>& corners) {
    std::vector<TCutLine> lines;
    std::vector<float> ys, xs;
    for (const TSheetPoint& c : corners) {
        if (c.Y < kNoLimit) ys.push_back(c.Y);
        if (c.X < kNoLimit) xs.push_back(c.X);
    }
    for (float y : DistinctDescending(ys)) {
        float lo = kNoLimit, hi = -kNoLimit;
        // A value that DistinctDescending merged away lies within the same tolerance of the one
        // kept, so its corners still lengthen this line.
        for (const TSheetPoint& c : corners)
            if (std::fabs(c.Y - y) <= kSameEdge) {
                lo = std::min(lo, c.X);
                hi = std::max(hi, c.X);
            }
        lines.push_back({lo, y, hi, y});
    }
    for (float x : DistinctDescending(xs)) {
        float lo = kNoLimit, hi = -kNoLimit;
        for (const TSheetPoint& c : corners)
            if (std::fabs(c.X - x) <= kSameEdge) {
                lo = std::min(lo, c.Y);
                hi = std::max(hi, c.Y);
            }
        lines.push_back({x, lo, x, hi});
    }
    return lines;
}

// Each line is a move to its start and a line to its end. The preview passes an empty name and so
// only draws.
void WriteSharedCutLines(const std::vector<TSheetPoint>& corners, const std::string& fileName, uint16_t colour) {
    std::vector<TVectorRecord> records;
    for (const TCutLine& l : SharedCutLines(corners)) {
        records.push_back({kOpMove, l.X1, l.Y1, 0});
        records.push_back({kOpLine, l.X2, l.Y2, 0});
    }
    if (!fileName.empty()) {
        // Empties the file first because AppendRecords adds to what is there; without corners the
        // file stays empty.
        CreateEmptyFile(fileName);
        AppendRecords(fileName, records);
    }
    DrawRecords(records, colour);
    SetCopyMode();
}

void LaySignSetOnSheet(uint16_t kind, const TSignColumnItem* columns, const TSignRowItem* rows,
                       const TSignSetParams& p) {
    // Only the table of the chosen kind is needed; the other may be null.
    if (kind == kSignSetRows ? rows == nullptr : columns == nullptr) return;
    TPlacing s;
    ReadSignParams(s.Header);
    SetDefaultTextLine(s.Model);
    // The count is read from the file, so it is limited before it decides which slots are read as
    // old lines.
    s.LineCount = std::clamp<int32_t>(+s.Header.LineCount, 0, kMaxTextLines);
    const TSheetFit fit = CountSignsOnSheet(p);
    if (s.LineCount > 0 && (fit.Columns < 1 || fit.Rows < 1)) {
        // Nothing fits: the sign text is left as it was rather than cut to no lines.
        ShowWarning(SignsCutText(p.SignCount, fit));
        return;
    }
    // Placing spreads an existing sign text; without a single line neither the text nor a border
    // is written here.
    if (s.LineCount == 0) return;
    if (!OpenSignTextFile(s.File)) return;
    const std::string borderFile = BorderLayerFile(p);
    const uint16_t colour = BorderLayerColour(p);
    std::vector<TSheetPoint> corners;
    for (const TSheetPoint& at : SignSetPositions(p)) {
        PositionSignLines(s, kind, columns, rows, p, at.X, at.Y);
        // A sign cut short by the line limit gets no border, while the signs before it keep
        // theirs, including their part of the shared cut lines.
        if (s.Stopped) break;
        AddSignFrame(p, at.X, at.Y, borderFile, colour, corners);
    }
    if (p.BorderKind == 4) WriteSharedCutLines(corners, borderFile, colour);
    // Drops old lines behind the last slot used: when 30 lines stood in the file and the set needs
    // 20, the file ends after the twentieth record.
    SeekFile(s.File, kSignParamsSize + int64_t{s.LineIndex} * kTextLineRecordSize);
    TruncateFile(s.File);
    TakeIOResult();
    CloseFile(s.File);
    // The count is known only after the last sign, so the header follows the lines; LoadSignParams
    // then brings the parameters in use up to date.
    s.Header.LineCount = static_cast<int16_t>(s.LineIndex);
    PutSignParams(s.Header, static_cast<int16_t>(s.LineIndex));
    LoadSignParams();
}

// The view window is set before anything is drawn because the conversion to screen positions
// depends on it. PlateRect remains the sheet afterwards.
void PreviewSignSet(const TSignSetParams& p) {
    PlateRect = TWorldRect{};
    PlateRect.X2 = p.SheetWidth;
    PlateRect.Y2 = p.SheetHeight;
    SetViewWindow(PlateRect);
    ClearGraphicArea();
    FillWorldRectRgb(PlateRect, kSheetFill);
    DrawPlateFrame(false);
    std::vector<TSheetPoint> corners;
    int number = 0;
    for (const TSheetPoint& at : SignSetPositions(p)) {
        TWorldRect sign;
        sign.X1 = at.X;
        sign.Y1 = at.Y;
        sign.X2 = at.X + p.PlateWidth;
        sign.Y2 = at.Y + p.PlateHeight;
        FillWorldRectRgb(sign, kCellFill);
        SetDrawMode(platform::R2_COPYPEN, kCellOutline);
        DrawWorldRect(sign);
        // Numbers start at 1 and follow the placing order, so the chosen arrangement can be read
        // off the sheet.
        DrawLineBoxLabel(++number, sign, 0);
        AddSignFrame(p, at.X, at.Y, "", kPreviewBorder, corners);
    }
    if (p.BorderKind == 4) WriteSharedCutLines(corners, "", BorderLayerColour(p));
    SetCopyMode();
}

// Example: 60 signs asked, 9 columns and 5 rows fit, so the number becomes 45. When no sign fits
// it becomes 1, which keeps the setting inside the range of its input.
bool LimitSignCount(TSignSetParams& p) {
    const TSheetFit fit = CountSignsOnSheet(p);
    if (fit.Columns * fit.Rows >= p.SignCount) return false;
    // Kept because the warning names the number asked for, which the next statement replaces.
    const int32_t asked = p.SignCount;
    p.SignCount = std::max<int32_t>(1, fit.Columns * fit.Rows);
    ShowWarning(SignsCutText(asked, fit));
    return true;
}

// Two steps are enough to try both kinds; when neither has a table, a kind of 0 or 1 is back at
// its start value.
void SelectSignSetKind() {
    if (SignSetStore == nullptr) return;
    for (int step = 0; step < 2 && !KindTableExists(SignSetStore->MatrixKind); ++step)
        SignSetStore->MatrixKind = SignSetStore->MatrixKind == kSignSetRows ? kSignSetColumns : kSignSetRows;
}

namespace {

constexpr int16_t kMsgSharedCutLines = 3436;
// Indexed by BorderKind, 0 to 4; the tables for the menu items below are indexed by the item
// number less 1.
constexpr int16_t kMsgBorderKinds[5] = {3318, 1858, 3346, 3347, 3436};
constexpr int16_t kMsgItems[13] = {3855, 3857, 3858, 3859, 3860, 3861, 3862, 3863, 3864, 3865, 3866, 3867, 2040};
constexpr int16_t kMsgColumnsKind = 3856;
constexpr const char* kItemPictures[13] = {"_SCHILDKOLONNEN", "_DATENRAHMENX", "_DATENRAHMENY", "_ARBEITSRANDX",
                                           "_ARBEITSRANDY",   "_ARBRANDX1",    "_ARBRANDY1",    "_SCHILDABSX",
                                           "_SCHILDABSY",     "RandRahmen",    "LayerNummer",   "_RANDOMNR",
                                           "OK"};
// Captions for choices 2 to 9, in the same order as kSheetValueOffsets.
constexpr int16_t kMsgValueCaptions[8] = {3334, 3335, 3328, 3329, 3330, 3331, 577, 578};
constexpr int16_t kMsgCountCaption = 1129;
constexpr int16_t kMenuOk = 13;
constexpr uint8_t kViewMode = 2;

std::string BorderKindText(int16_t kind) {
    return GetMessageText(kMsgBorderKinds[std::clamp<int>(kind, 0, 4)], -39);
}

// The sheet values of menu items 2 to 9 (the record is packed: values are copied).
constexpr size_t kSheetValueOffsets[8] = {
    offsetof(TSignSetParams, SheetWidth), offsetof(TSignSetParams, SheetHeight), offsetof(TSignSetParams, BorderLeft),
    offsetof(TSignSetParams, BorderBottom), offsetof(TSignSetParams, BorderRight), offsetof(TSignSetParams, BorderTop),
    offsetof(TSignSetParams, DistanceX), offsetof(TSignSetParams, DistanceY)};

// The item has to be 2 to 9, since item - 2 indexes the offset table unchecked; the same holds for
// SetSheetValue.
float SheetValue(const TSignSetParams& p, int item) {
    float v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&p) + kSheetValueOffsets[item - 2], sizeof v);
    return v;
}

void SetSheetValue(TSignSetParams& p, int item, float v) {
    std::memcpy(reinterpret_cast<uint8_t*>(&p) + kSheetValueOffsets[item - 2], &v, sizeof v);
}

// The border kinds of a sign and the shared cut lines of a set.
void SignSetBorderKindMenu(TSignSetParams& p) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = Short(CursorY - 16);
    FillBorderKindMenu(menu, -30);
    menu.Items[4] = GetMessageText(kMsgSharedCutLines, -30);
    menu.ItemPictures[4] = "RandRahmen";
    RunSignSetBorderMenuTestSeam(menu);
    // Menu choices count from 1 and border kinds from 0, so choice 5 is kind 4, the shared cut
    // lines. Another choice leaves the kind as it was.
    if (menu.Choice >= 1 && menu.Choice <= 5) p.BorderKind = Short(menu.Choice - 1);
}

// The signs placed with the settings (menu item OK).
void PlaceSignSet(TSignSetParams& p) {
    const uint8_t kept = CurrentLayer;
    const int border = std::clamp<int>(+p.BorderLayer, 0, kLayerLimit);
    if (p.BorderKind == 0) {
        TakeUndoSnapshot(kUndoSignText);
    } else {
        CurrentLayer = static_cast<uint8_t>(border);
        // Taken before the layer file is emptied, as its old content would otherwise be missing
        // from the snapshot, and with the border layer current. The user's own layer is put back
        // afterwards.
        TakeUndoSnapshot(kUndoLayer + kUndoSignText);
        CreateEmptyFile(LayerFileName(border));
        CurrentLayer = kept;
    }
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    LaySignSetOnSheet(SignSetStore->MatrixKind, SignSetStore->Columns, SignSetStore->Rows, p);
    // The layer file was rewritten, so the record count held in memory is read again before the
    // view is redrawn.
    if (p.BorderKind != 0) LayerRecordCount[border] = GetRecordCount(LayerFileName(border));
    RefreshView(kViewMode);
}

}  // namespace

int RunSignSetSheetPanel() {
    if (SignSetStore == nullptr || (SignSetStore->Rows == nullptr && SignSetStore->Columns == nullptr)) {
        ShowWarning(GetMessageText(kMsgNoLayout, -39));
        return 0;
    }
    TSignSetParams p{};
    // Edits stay in this copy until OK saves them, so leaving the menu drops them; the kind is
    // held in the store and changes at once.
    ReadParamSection(kSignLayoutSection, &p, sizeof p);
    SelectSignSetKind();
    const int16_t inputRow = Short(GraphicArea.Y1 / 16 + 2);
    for (;;) {
        PreviewSignSet(p);
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = Short(GraphicArea.Y1 + 16);
        menu.Title = GetMessageText(kMsgMenuTitle, -30);
        const bool columnsKind = SignSetStore->MatrixKind == kSignSetColumns;
        for (int k = 0; k < 13; ++k) {
            std::string text = GetMessageText(k == 0 && columnsKind ? kMsgColumnsKind : kMsgItems[k], -39);
            const auto value = [&text](const std::string& shown) { (text += ' ') += shown; };
            if (k >= 1 && k <= 8) value(FixedPointText(SheetValue(p, k + 1), 0, 3));
            if (k == 9) value(BorderKindText(p.BorderKind));
            if (k == 10) value(std::to_string(p.BorderLayer));
            if (k == 11) value(std::to_string(p.SignCount));
            // At most 49 characters of an item's text are kept.
            menu.Items[k] = text.substr(0, 49);
            menu.ItemPictures[k] = k == 0 && columnsKind ? "Schild" : kItemPictures[k];
        }
        RunSignSetSheetMenuTestSeam(menu);
        const int choice = menu.Choice;
        if (choice <= 0) return 0;
        uint8_t exitCode = 0;
        if (choice == 1) {
            SignSetStore->MatrixKind = columnsKind ? kSignSetRows : kSignSetColumns;
            // Steps back when the other kind has no table: with only the column table, 1 becomes 0
            // and then 1 again.
            SelectSignSetKind();
        } else if (choice >= 2 && choice <= 9) {
            const bool sheet = choice <= 3;
            float value = SheetValue(p, choice);
            // The sheet sizes run from 1 to 10000 in steps of 1, the borders and distances from 0
            // to 1000 in steps of 0.2.
            InputValueStepped(GetMessageText(kMsgValueCaptions[choice - 2], -30), inputRow, value, sheet ? 1.0f : 0.0f,
                              sheet ? 10000.0f : 1000.0f, sheet ? 1.0f : 0.2f, exitCode);
            SetSheetValue(p, choice, value);
        } else if (choice == 10) {
            SignSetBorderKindMenu(p);
        } else if (choice == 11) {
            uint16_t layer = static_cast<uint16_t>(std::clamp<int>(+p.BorderLayer, 0, kLayerLimit));
            if (ChooseLayer(layer)) p.BorderLayer = Short(layer);
        } else if (choice == 12) {
            int32_t count = p.SignCount;
            InputIntegerStepped(GetMessageText(kMsgCountCaption, -30), inputRow, count, 1.0f,
                                static_cast<float>(kMaxSignCount), 1.0f, exitCode);
            p.SignCount = count;
            // The count is reduced only after it was typed. A later change of the sheet leaves it
            // alone, and SignSetPositions then returns no more signs than fit.
            LimitSignCount(p);
        } else if (choice == kMenuOk) {
            PlaceSignSet(p);
            return 1;
        }
    }
}

}  // namespace zevo

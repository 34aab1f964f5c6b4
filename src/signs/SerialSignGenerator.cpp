#include "signs/SerialSignGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "signs/SerialSignSettings.h"
#include "signs/SerialSignText.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

TSerialSignRun SerialSignRun;

namespace {

// The sign text file while a build writes it.
TFileVar SignTextOut;
bool SignTextOutOpen = false;

constexpr uint16_t kCellOutlineColour = 12;
constexpr uint16_t kPlateFillColour = 7;
constexpr uint16_t kPlateOutlineColour = 13;
constexpr uint16_t kDataFramePattern = 0x7070;
constexpr float kCornerMarkLimit = 5.0f;

bool InRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// The settings a layout needs to be computed at all: the sizes, counts and margins within
// their limits.
bool UsableParams(const TSerialSignParams& p) {
    const TWorldRect& m = p.Margins;
    return InRange(p.Width, 0.1f, 1000.0f) && InRange(p.Height, 0.1f, 1000.0f) && p.Count >= 1 &&
           p.Count <= 900 && InRange(p.GapX, 0.0f, 1000.0f) && InRange(p.GapY, 0.0f, 1000.0f) &&
           p.LinesPerSign >= 1 && p.LinesPerSign <= 20 && InRange(m.X1, 0.0f, 49.99f) &&
           InRange(m.Y1, 0.0f, 49.99f) && InRange(m.X2, 0.0f, 49.99f) && InRange(m.Y2, 0.0f, 49.99f);
}

// Fills the world rectangle in the colour (copy mode) through the screen.
void FillWorldRect(const TWorldRect& r, uint16_t colour) {
    int16_t sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    WorldToScreen(r.X1, r.Y2, sx1, sy1);
    WorldToScreen(r.X2, r.Y1, sx2, sy2);
    SetDrawMode(platform::R2_COPYPEN, colour);
    SetFillStyle(0, colour);
    DrawRectangle(sx1, sy1, sx2, sy2);
}

void OutlineWorldRect(const TWorldRect& r, uint16_t colour) {
    SetDrawMode(platform::R2_COPYPEN, colour);
    DrawWorldRect(r);
}

TWorldRect Rect(float x1, float y1, float x2, float y2) {
    TWorldRect r;
    r.X1 = x1;
    r.Y1 = y1;
    r.X2 = x2;
    r.Y2 = y2;
    return r;
}

// Writes the 160-byte line and its 59-byte frame behind the last line of the open sign
// text. False when the sign text is full (4000 lines) or the write fell short.
bool AppendTextLineRecord(const TTextLine& line, const TTextLineFrame& frame) {
    if (!SignTextOutOpen || SignParams.LineCount >= kMaxTextLines) return false;
    uint8_t record[kTextLineRecordSize];
    std::memcpy(record, &line, kTextLineSize);
    std::memcpy(record + kTextLineSize, &frame, kTextLineFrameSize);
    SeekFile(SignTextOut, kSignParamsSize + int64_t{SignParams.LineCount} * kTextLineRecordSize);
    uint16_t done = 0;
    BlockWriteChecked(SignTextOut, record, kTextLineRecordSize, done);
    if (done != kTextLineRecordSize) return false;
    ++SignParams.LineCount;
    return true;
}

void DrawSignBorder(const TSerialSignParams& params, const TWorldRect& cell) {
    if (params.BorderKind <= kBorderNone) return;
    const int16_t layer = params.BorderLayer;
    AppendSignBorder(params.BorderKind, LayerFileName(layer), GetPenColour(layer), cell);
}

// Mode 1: every sign its own group of table lines.
void BuildSignsFromGroups(const TSerialSignParams& params, const TSignGrid& grid, const TWorldRect& plate) {
    for (int32_t b = 0; b < grid.Rows; ++b) {
        for (int32_t e = 0; e < grid.Columns; ++e) {
            const TWorldRect cell = SerialSignCell(params, plate, b, e);
            ++SerialSignRun.Counter;
            DrawSignCell(cell, params.Margins);
            ReadSignLines(params.LinesPerSign);
            NumberSignLines(false);
            PutSignTextLines(params, cell, false);
            DrawSignBorder(params, cell);
            if (SerialSignRun.Counter >= params.Count || SerialTextEnded()) return;
        }
    }
}

// Mode 2: the first group is the template of every sign.
void BuildSignsFromTemplate(const TSerialSignParams& params, const TSignGrid& grid, const TWorldRect& plate) {
    ReadSignLines(params.LinesPerSign);
    for (int32_t b = 0; b < grid.Rows; ++b) {
        for (int32_t e = 0; e < grid.Columns; ++e) {
            const TWorldRect cell = SerialSignCell(params, plate, b, e);
            ++SerialSignRun.Counter;
            DrawSignCell(cell, params.Margins);
            NumberSignLines(SerialSignRun.Counter > 1);
            PutSignTextLines(params, cell, true);
            DrawSignBorder(params, cell);
            if (SerialSignRun.Counter >= params.Count) return;
        }
    }
}

}  // namespace

void ResetSerialSignGenerator() {
    if (SignTextOutOpen) CloseFile(SignTextOut);
    SignTextOutOpen = false;
    SerialSignRun = TSerialSignRun{};
}

// ---- Settings --------------------------------------------------------------------------------

void ReadSerialSignParams(TSerialSignParams& params) {
    ReadParamSection(kSerialSignSection, &params, sizeof params);
    if (!UsableParams(params)) {
        DefaultSection33();
        ReadParamSection(kSerialSignSection, &params, sizeof params);
    }
    // The template's spacing may be negative: a gap in mm between its lines.
    RepairTextLineButSpacing(params.Template);
    if (!(std::fabs(params.Template.LineSpacing) <= 10000.0f)) params.Template.LineSpacing = 15.0f;
}

void WriteSerialSignParams(const TSerialSignParams& params) {
    WriteParamSection(kSerialSignSection, &params, sizeof params);
}

// ---- Geometry ----------------------------------------------------------------------------------

TSignGrid SerialSignGrid(const TSerialSignParams& params, const TWorldRect& plate) {
    const double px = double{params.Width} + params.GapX;
    const double py = double{params.Height} + params.GapY;
    TSignGrid grid;
    if (!(px > 0) || !(py > 0)) return grid;
    grid.Columns = static_cast<int32_t>(std::clamp(std::trunc((plate.X2 - plate.X1) / px), 0.0, 100000.0));
    grid.Rows = static_cast<int32_t>(std::clamp(std::trunc((plate.Y2 - plate.Y1) / py), 0.0, 100000.0));
    return grid;
}

TWorldRect SerialSignCell(const TSerialSignParams& params, const TWorldRect& plate, int32_t row, int32_t column) {
    const float px = params.Width + params.GapX;
    const float py = params.Height + params.GapY;
    const float x1 = plate.X1 + static_cast<float>(column) * px;
    const float y2 = params.FillOrder != 0 ? plate.Y1 + py * static_cast<float>(row + 1)
                                           : plate.Y2 - py * static_cast<float>(row);
    return Rect(x1, y2 - params.Height, x1 + params.Width, y2);
}

TWorldRect SignDataFrame(const TSerialSignParams& params, const TWorldRect& cell) {
    const float w = params.Width, h = params.Height;
    const TWorldRect& m = params.Margins;
    return Rect(cell.X1 + w * m.X1 / 100.0f, cell.Y1 + h * m.Y1 / 100.0f, cell.X2 - w * m.X2 / 100.0f,
                cell.Y2 - h * m.Y2 / 100.0f);
}

float TextBlockHeight(int32_t n, const TTextLine& line) {
    const float h = line.Height, s = line.LineSpacing;
    const float pitch = s >= 0 ? h * s / 10.0f : h - s;
    return h + static_cast<float>(n - 1) * pitch;
}

bool TextBlockFits(const TSerialSignParams& params) {
    const float h = params.Height;
    return h - h * (params.Margins.Y1 + params.Margins.Y2) / 100.0f >=
           TextBlockHeight(params.LinesPerSign, params.Template);
}

// ---- Drawing and writing -----------------------------------------------------------------------

void AppendSignBorder(int16_t kind, const std::string& layerFile, uint16_t colour, const TWorldRect& rect) {
    const float x1 = rect.X1, y1 = rect.Y1, x2 = rect.X2, y2 = rect.Y2;
    std::vector<TVectorRecord> records;
    auto move = [&](float x, float y) { records.push_back({op::ContourStart, x, y, 0.0f}); };
    auto line = [&](float x, float y) { records.push_back({op::Point, x, y, 0.0f}); };
    switch (kind) {
        case kBorderFrame:
            move(x1, y1);
            line(x2, y1);
            line(x2, y2);
            line(x1, y2);
            line(x1, y1);
            break;
        case kBorderCorners: {
            // A move and two lines at each corner: along the edge to the corner, then up or down.
            const float c = std::min(0.45f * std::min(x2 - x1, y2 - y1), kCornerMarkLimit);
            const float marks[4][6] = {{x1 + c, y1, x1, y1, x1, y1 + c},
                                       {x2 - c, y1, x2, y1, x2, y1 + c},
                                       {x2 - c, y2, x2, y2, x2, y2 - c},
                                       {x1 + c, y2, x1, y2, x1, y2 - c}};
            for (const auto& m : marks) {
                move(m[0], m[1]);
                line(m[2], m[3]);
                line(m[4], m[5]);
            }
            break;
        }
        case kBorderPoints: {
            const float corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
            for (const auto& p : corners) {
                move(p[0], p[1]);
                line(p[0], p[1]);
            }
            break;
        }
        default:
            return;
    }
    if (!layerFile.empty()) {
        TVectorArray array;
        array.Records = records.data();
        array.Count = static_cast<int32_t>(records.size());
        array.Capacity = array.Count;
        int32_t written = 0;
        AppendVectorArray(layerFile, array, written);
    }
    SetDrawMode(platform::R2_COPYPEN, colour);
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) MoveToWorld(r.X, r.Y);
        else LineToWorld(r.X, r.Y);
    }
}

void DrawSignCell(const TWorldRect& cell, const TWorldRect& margins) {
    const float w = cell.X2 - cell.X1, h = cell.Y2 - cell.Y1;
    FillWorldRect(cell, PlateColour);
    OutlineWorldRect(cell, kCellOutlineColour);
    SetLineStyle(4, kDataFramePattern, 1);
    DrawWorldRect(Rect(cell.X1 + w * margins.X1 / 100.0f, cell.Y1 + h * margins.Y1 / 100.0f,
                       cell.X2 - w * margins.X2 / 100.0f, cell.Y2 - h * margins.Y2 / 100.0f));
    SetLineStyle(0, 0xFFFF, 1);
}

void PreviewSerialSignLayout(const TSerialSignParams& params) {
    const TWorldRect plate = PlateRect;
    const TSignGrid grid = SerialSignGrid(params, plate);
    int32_t drawn = 0;
    for (int32_t b = 0; b < grid.Rows && drawn < params.Count; ++b) {
        for (int32_t e = 0; e < grid.Columns && drawn < params.Count; ++e, ++drawn) {
            DrawSignCell(SerialSignCell(params, plate, b, e), params.Margins);
        }
    }
    if (int64_t{grid.Columns} * grid.Rows < params.Count) ShowErrorMessage(kMsgGridTooSmall);
}

// The lines of one sign:
// 1. The template is the start of every line; n = the non-empty slots (none: nothing).
// 2. The reference u by the vertical alignment (bits 6, 7): baseline frame bottom + block,
//    middle (bottom + top + block + h) / 2, top (and no vertical part) frame top + h.
// 3. Each non-empty slot j: y = u - h for j = 1, else u - pitch; y becomes u. Empty slots
//    move nothing but count for j. X by the horizontal alignment: 12 frame left, 18 frame
//    right, 26 frame middle, otherwise the template's X.
// 4. Laid out, drawn in its layer's colour, counted as an overflow when wider than the
//    data frame, and written unless its text is a single blank.
void PutSignTextLines(const TSerialSignParams& params, const TWorldRect& cell, bool usePlaceholders) {
    CurrentTextLine = params.Template;
    const TWorldRect frame = SignDataFrame(params, cell);
    const int lines = std::clamp<int>(params.LinesPerSign, 1, kSignLineSlots);
    int n = 0;
    for (int j = 0; j < lines; ++j) n += SerialText.Slots[j].empty() ? 0 : 1;
    if (n == 0) return;
    const float h = params.Template.Height, s = params.Template.LineSpacing;
    const float block = TextBlockHeight(n, params.Template);
    float u = 0;
    switch (params.Template.Alignment >> 6) {
        case 1: u = frame.Y1 + block; break;
        case 2: u = (frame.Y1 + frame.Y2 + block + h) / 2.0f; break;
        default: u = frame.Y2 + h; break;  // top; a template without a vertical part as well
    }
    float x = params.Template.X;
    switch (params.Template.Alignment & 63) {
        case 12: x = frame.X1; break;
        case 18: x = frame.X2; break;
        case 26: x = (frame.X1 + frame.X2) / 2.0f; break;
        default: break;
    }
    const float frameWidth = frame.X2 - frame.X1;
    for (int j = 0; j < lines; ++j) {
        if (SerialText.Slots[j].empty()) continue;
        std::string text = SerialText.Slots[j];
        if (usePlaceholders) FillPlaceholders(text);
        RemoveMarkerChars(text);
        const float y = j == 0 ? u - h : (s >= 0 ? u - s * h / 10.0f : u - h + s);
        u = y;
        TTextLine line = params.Template;
        line.X = x;
        line.Y = y;
        line.Text = text;
        TTextLineFrame lineFrame;
        ClearTextLineFrame(lineFrame);
        if (!text.empty()) {
            LayoutTextLine(SignParams, line, lineFrame, platform::R2_COPYPEN, 13, true);
            SetDrawMode(platform::R2_COPYPEN, GetPenColour(static_cast<int16_t>(line.Layer)));
            OutputTextLineOrFrame(SignParams, line, lineFrame);
            const float width = std::fabs(lineFrame.Corners[2] - lineFrame.Corners[0]);
            if (frameWidth < width) {
                ++SerialSignRun.Overflows;
                const float ratio = (width + 0.001f) / frameWidth;
                if (ratio > SerialSignRun.LargestRatio) SerialSignRun.LargestRatio = ratio;
            }
        }
        CurrentTextLine = line;
        if (text != " ") AppendTextLineRecord(line, lineFrame);
    }
}

// A build:
// 1. No table: created empty, message 78. 2. Block higher than the data frame: message 334.
// 3. With a border: undo snapshot of the border layer and the sign text, the layer emptied.
// 4. Numbering, overflow count and ratio reset; a new sign text.
// 5. The table opened, the view set to the plate, the plate drawn.
// 6. "HS01.TMP" opened behind its header, the scratch file emptied.
// 7. Mode 1 or 2. 8. The status: signs made / signs wanted and message 2101.
// 9. The header (with its line count) written, the border layer's record count renewed.
void BuildSerialSigns(const TSerialSignParams& params, uint8_t mode) {
    SerialSignRun = TSerialSignRun{};
    const std::string table = SerialTextFileName();
    if (!FileExistsPlain(table)) {
        CreateEmptyFile(table);
        ShowErrorMessage(kMsgNoSerialText);
        return;
    }
    if (!UsableParams(params)) return;
    if (!TextBlockFits(params)) {
        ShowErrorMessage(kMsgTextBlockTooHigh);
        return;
    }
    const bool borderLayerValid = params.BorderLayer >= 0 && params.BorderLayer <= MaxLayer;
    if (params.BorderKind > kBorderNone && borderLayerValid) {
        const uint8_t kept = CurrentLayer;
        CurrentLayer = static_cast<uint8_t>(params.BorderLayer);
        TakeUndoSnapshot(kUndoCurrentLayer | kUndoSignTexts);
        CreateEmptyFile(LayerFileName(params.BorderLayer));
        CurrentLayer = kept;
    }
    SerialText.Number = 0;
    SerialText.Width = 1;
    SerialText.LinesPerSign = params.LinesPerSign;
    SerialText.NumberingChar = params.NumberingChar;
    SerialText.PlaceholderChar = params.PlaceholderChar;
    ResetSignText();
    FixSignSerialNumber(SignParams);
    SerialText.Step = SignParams.Nr;

    if (!OpenSerialText()) return;
    const TWorldRect plate = PlateRect;
    SetViewWindow(plate);
    FillWorldRect(plate, kPlateFillColour);
    OutlineWorldRect(plate, kPlateOutlineColour);

    AssignFileChecked(SignTextOut, SignTextFileName());
    ResetFileChecked(SignTextOut, 1, 2);
    SignTextOutOpen = SignTextOut.IsOpen();
    uint8_t channel = 0;
    OpenChannel(WorkFolder + kScratchFile, 2, channel, 2);
    TSerialSignParams run = params;
    run.BorderKind = borderLayerValid ? params.BorderKind : kBorderNone;
    {
        RecordBufferHold buffer;
        const TSignGrid grid = SerialSignGrid(params, plate);
        if (mode == 2) BuildSignsFromTemplate(run, grid, plate);
        else BuildSignsFromGroups(run, grid, plate);

        ClearHeaderArea();
        WriteStatusLine(1,
                        std::to_string(SerialSignRun.Counter) + "/" + std::to_string(params.Count) + " " +
                            GetMessageText(kMsgSignsMade, -40),
                        kColourFace, kColourBlack);
    }
    if (channel != 0) CloseChannel(channel);
    CloseSerialText();
    if (SignTextOutOpen) {
        SeekFile(SignTextOut, 0);
        uint16_t done = 0;
        BlockWriteChecked(SignTextOut, &SignParams, kSignParamsSize, done);
        CloseFileChecked(SignTextOut);
        SignTextOutOpen = false;
    }
    if (run.BorderKind > kBorderNone && FileOrMatchExists(LayerFileName(params.BorderLayer))) {
        LayerRecordCount[params.BorderLayer] = GetRecordCount(LayerFileName(params.BorderLayer));
    }
}

bool GenerateSerialSigns(TSerialSignParams& params, uint8_t mode, bool& settingsChanged) {
    for (;;) {
        BuildSerialSigns(params, mode);
        WriteSerialSignParams(params);
        if (SerialSignRun.Overflows == 0) return true;
        std::string message = std::to_string(SerialSignRun.Overflows) + " " + GetMessageText(kMsgOverflowLines, -40);
        for (int16_t k = 0; k < 4; ++k) {
            message += '\r';
            message += GetMessageText(static_cast<int16_t>(kMsgOverflowText1 + k), -40);
        }
        int16_t choice = 0;
        AskButtonChoice(GetMessageText(kMsgOverflowTitle, -40), message, GetMessageText(kMsgOverflowNarrow, -40), "OK",
                        GetMessageText(kMsgOverflowSettings, -40), "OK", GetMessageText(kMsgOverflowClose, -40),
                        "Abbruch", 2, 3, choice);
        switch (choice) {
            case 1: params.Template.WidthFactor /= SerialSignRun.LargestRatio; break;
            case 2:
                EditSerialSignSettings(params);
                settingsChanged = true;
                break;
            case 3: return true;
            default: return false;
        }
    }
}

}  // namespace zevo

/*
 * Shows what a chosen tool leaves standing in a small window of the current relief. A form
 * supplies tool and stepover, a mouse loop supplies the cell, and each left press computes and
 * draws four rasters of the window: relief, tool offset, machined surface and rest material. The
 * first three are built in sequence, partly through work files that each run overwrites, and the
 * fourth is the difference of the first and third. A stepover of 0 selects a tool rolled
 * everywhere instead of separate milling lines, so the step limit has to be applied before the
 * window is computed. Memory rasters keep the top row first while work rasters keep the lowest
 * first, and the conversions between them depend on that.
 */
#include "reliefmill/RestMaterialInspector.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefShading.h"
#include "relief/ReliefTransforms.h"
#include "relief/ReliefView.h"
#include "relief/ToolShapeOffset.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefmill/ReliefLayerRoutines.h"
#include "tooltable/ToolTable.h"
#include "ui/DialogLayout.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

// Called when lines are milled at a step. It gets a raster with the lowest row first, prefilled
// with kEmptyCell, and its results are read back as negated heights.
Hook<void(TReliefWork&, TToolRecord&, const std::string&, uint8_t&, uint8_t, float, const TExtentsPair2D&, int32_t&)>
    CutToolpathIntoReliefHook;

namespace {

constexpr uint8_t kFormCancelled = 3;
constexpr uint8_t kExitCancel = 3;
constexpr uint8_t kExitOk = 8;
constexpr uint8_t kToolCheckRadiusAndNumber = 18;
// Marks a cell that the cutting pass left untouched. Computed heights are clamped to -32766 and
// above, so none of them takes this value.
constexpr int16_t kEmptyCell = -32767;
constexpr uint16_t kRangeBackground = 260;
// The panel beside the view: its width and the margin of its boxes.
constexpr int16_t kPanelWidth = 256;
constexpr int16_t kBoxMargin = 8;

std::string Caption(int16_t message) { return GetMessageText(message, -39); }

// Must run after the cells change, because the range limits and the printed height range read the
// header and not the cells.
void SetRange(TMemoryRelief& r) {
    int16_t lo = 32767, hi = -32767;
    for (int16_t v : r.Raw) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    r.Header.MinRaw = lo;
    r.Header.MaxRaw = hi;
}

// The MinRaw of r lowered, when needed, so that its raw range is not smaller than that of ref.
void KeepRangeOf(TMemoryRelief& r, const TMemoryRelief& ref) {
    // With ref at 0..1000 and r at 200..700 the range 500 is below 1000, so MinRaw becomes 700 -
    // 1000 = -300. The cells stay as they are; ShowBox then prints the widened range.
    const int32_t want = ref.Header.MaxRaw - ref.Header.MinRaw;
    if (r.Header.MaxRaw - r.Header.MinRaw < want)
        r.Header.MinRaw = static_cast<int16_t>(std::max(-32766, r.Header.MaxRaw - want));
}

// The raster is emptied first and ReliefStatus cleared afterwards, so callers recognise a failed
// load by HasRows and not by the status.
void Load(const std::string& name, TMemoryRelief& r) {
    r = TMemoryRelief{};
    LoadReliefRaw(name, r);
    ReliefStatus = 0;
}

// The milling lines across the window at the step: X inset by step / 4 at both ends,
// from Y = top - step / 4 downwards every step while above the bottom.
std::vector<TVectorRecord> MillingLines(const TReliefHeader& h, float step) {
    // For a window of 0..10 in both axes and step 1, the lines run from X 0.25 to 9.75 at Y 9.75,
    // 8.75 and so on down to 0.75, ten in all. The step must be positive, otherwise the loop would
    // not end.
    const float x1 = h.OriginX + step / 4, x2 = h.OriginX + (h.Columns - 1) * h.CellSizeX - step / 4;
    const float bottom = h.OriginY, top = h.OriginY + (h.Rows - 1) * h.CellSizeY;
    std::vector<TVectorRecord> lines;
    for (float y = top - step / 4; y > bottom; y -= step) {
        lines.push_back({op::ContourStart, x1, y, 0});
        lines.push_back({op::Point, x2, y, 0});
    }
    return lines;
}

// A memory raster (rows top first) as a work raster (row 0 the lowest).
TReliefWork AsWork(const TMemoryRelief& r) {
    TReliefWork w;
    w.Header = r.Header;
    const int32_t rows = r.Header.Rows, columns = r.Header.Columns;
    w.Cells.resize(static_cast<size_t>(rows) * columns);
    for (int32_t k = 0; k < rows; ++k)
        std::copy_n(r.Raw.data() + static_cast<size_t>(rows - 1 - k) * columns, columns,
                    w.Cells.data() + static_cast<size_t>(k) * columns);
    // The row table points into Cells, so it is built after the cells have their final size;
    // resizing them later would leave the pointers invalid.
    for (int32_t k = 0; k < rows; ++k) w.RowTable.push_back(w.Cells.data() + static_cast<size_t>(k) * columns);
    return w;
}

// The box of a raster: shaded, drawn grey, its height range in the lower right corner.
void ShowBox(const TMemoryRelief& r, const TScreenRect& rect) {
    if (!r.HasRows()) return;
    TReliefWork w = AsWork(r);
    // The work raster's rows run from the bottom; the drawing wants the top row first.
    std::reverse(w.RowTable.begin(), w.RowTable.end());
    ShadeReliefRows(w, kReliefLight);
    DrawReliefRowsGrey(w, rect);
    const std::string range = FormatNumber(0, 3, (r.Header.MaxRaw - r.Header.MinRaw) * r.Header.ZStep) + "mm";
    // Text columns are 8 pixels wide and text rows 16 high. With X2 = 1000 and seven characters
    // the text starts at column (1000 - 56) / 8 = 118 and so ends at the box edge.
    const int16_t column = static_cast<int16_t>((rect.X2 - 8 * static_cast<int>(range.size())) / 8);
    WriteTextAt(column, static_cast<int16_t>(rect.Y2 / 16 - 1), range, kRangeBackground, kColourBlack, false);
}

}  // namespace

// Percent goes in and comes back matched to the returned step. With a size of 6 and 50 percent the
// step is 3; if the limit is 2, the step becomes 2 and percent 33.333. The size test also guards
// the division.
float LimitInspectStep(const TReliefHeader& header, const TToolRecord& tool, float& percent) {
    const float size = tool.FrS + tool.FrK;
    float step = size * percent / 100.0f;
    const float limit = kInspectStepCells * header.CellSizeY;
    if (step > limit && size > 0.0f) {
        step = limit;
        percent = step * 100.0f / size;
    }
    // A percent of 0 tells ComputeRestMaterialWindow to roll the tool everywhere, so MillingLines
    // is never given a vanishing step. The negated comparison also catches a step that is not a
    // number.
    if (!(step > 0.001f)) percent = 0.0f;
    return step;
}

// The window covers column - K up to column + K - 1, and rows likewise. With 100 columns and K =
// 20 the centre stays within 20..79, so the cells taken lie within 0..98.
void ClampInspectCell(const TReliefHeader& header, int32_t K, int32_t L, int32_t& column, int32_t& row) {
    column = std::max(K, std::min(column, header.Columns - K - 1));
    row = std::max(L, std::min(row, header.Rows - L - 1));
}

// Boxes 0 to 3 receive the relief window, the tool offset, the machined surface and the rest. Rows
// count from the top. On false some boxes may already be filled, so the caller must not draw them.
bool ComputeRestMaterialWindow(const std::string& reliefFile, int32_t column, int32_t row, int32_t K, int32_t L,
                               const TToolRecord& tool, float percent, float step, TRestMaterialBoxes& out) {
    TMemoryRelief whole;
    LoadReliefRaw(reliefFile, whole);
    if (!whole.HasRows() || whole.IsFloat()) {
        ReliefStatus = 0;
        return false;
    }
    const TReliefHeader& h = whole.Header;
    ClampInspectCell(h, K, L, column, row);
    if (column - K < 0 || row - L < 0) return false;
    // a. The window's rows.
    TMemoryRelief& r1 = out.Box[0];
    r1 = TMemoryRelief{};
    // The copied header keeps the cell sizes and ZStep of the whole relief; size, origin and range
    // are then replaced by those of the window.
    r1.Header = h;
    r1.Header.Columns = static_cast<uint16_t>(2 * K);
    r1.Header.Rows = static_cast<uint16_t>(2 * L);
    r1.Header.OriginX = h.OriginX + static_cast<float>(column - K) * h.CellSizeX;
    // OriginY belongs to the lowest row although rows count from the top. With 100 rows, row 40
    // and L = 10, the window holds rows 30..49, and 50 rows lie below it.
    r1.Header.OriginY = h.OriginY + static_cast<float>(h.Rows - (row + L)) * h.CellSizeY;
    for (int32_t k = row - L; k < row + L; ++k) {
        const int16_t* cells = whole.RawRow(k);
        r1.Raw.insert(r1.Raw.end(), cells + column - K, cells + column + K);
    }
    // The copied header still holds the range of the whole relief, so the window's own range is
    // set before the file is written.
    SetRange(r1);
    // b. The tool-shape offset.
    const std::string one = WorkFilePath(kRelief1File), two = WorkFilePath("RELAR2.TMR");
    SaveReliefRaw(r1, one, false);
    OffsetReliefByTool(one, two, 2, tool.FrS, tool.FWi, tool.FrK, tool.SnR);
    TakeReliefOpResult();
    // The offset is loaded for its box now, because the mirroring below changes the same file.
    Load(two, out.Box[1]);
    TMemoryRelief& r3 = out.Box[2];
    if (percent <= 0.001f) {
        // c. The tool rolled everywhere: the offset of the mirrored offset, mirrored back.
        // Each mirror turns about its own file's range (Min + Max); the range of the second
        // is not that of the first, so the surface comes back shifted by their difference,
        // which is taken off again.
        TReliefHeader before{}, after{};
        // Each header is read before its file is mirrored, so that both sums belong to the ranges
        // the mirrors turn about.
        ReadReliefHeaderQuiet(two, before);
        RunReliefTransform(two, 3);
        OffsetReliefByTool(two, one, 2, tool.FrS, tool.FWi, tool.FrK, tool.SnR);
        TakeReliefOpResult();
        ReadReliefHeaderQuiet(one, after);
        RunReliefTransform(one, 3);
        Load(one, r3);
        // If the sums are 1000 before and 1200 after, a mirrored offset cell of 500 comes back as
        // 700; taking off the shift of 200 gives 500, the same as 1000 - 500 about the first
        // range.
        const int32_t shift = (after.MinRaw + after.MaxRaw) - (before.MinRaw + before.MaxRaw);
        for (int16_t& v : r3.Raw)
            v = static_cast<int16_t>(std::clamp<int32_t>(v - shift, -32766, 32767));
    } else {
        // d. Lines milled at the step over the offset surface.
        WriteVectorRecords(WorkFilePath("VekAR2.TMP"), MillingLines(r1.Header, step), false);
        float deepest = 0.0f;
        int16_t status = 0;
        TReliefHeader offsetHeader{};
        ReadReliefHeaderQuiet(two, offsetHeader);
        DrapeLinesOverRelief(WorkFilePath("VekAR2.TMP"), WorkFilePath("VekAR3.TMP"), two, deepest, status, step / 2,
                             0.0f, offsetHeader);
        TReliefWork cut;
        cut.Header = r1.Header;
        cut.Cells.assign(static_cast<size_t>(r1.Header.Rows) * r1.Header.Columns, kEmptyCell);
        for (int32_t k = 0; k < r1.Header.Rows; ++k)
            cut.RowTable.push_back(cut.Cells.data() + static_cast<size_t>(k) * r1.Header.Columns);
        // The hook takes a tool it may change, so it gets a copy and the caller's record stays the
        // same for the next press.
        TToolRecord t = tool;
        uint8_t cancel = 0;
        int32_t snapshot = -1;
        const TExtentsPair2D box{};
        CutToolpathIntoReliefHook(cut, t, WorkFilePath("VekAR3.TMP"), cancel, 1, 0.0f, box, snapshot);
        r3 = TMemoryRelief{};
        r3.Header = r1.Header;
        r3.Raw.resize(cut.Cells.size());
        const int32_t columns = r1.Header.Columns, rows = r1.Header.Rows;
        for (int32_t k = 0; k < rows; ++k) {
            // Turns the lowest-first rows back to top first. A cell of -250 becomes height 250,
            // and an untouched cell becomes 0. Testing for the empty value before negating also
            // keeps -32768 out, whose negation does not fit 16 bits.
            const int16_t* src = cut.RowTable[static_cast<size_t>(rows - 1 - k)];
            for (int32_t c = 0; c < columns; ++c)
                r3.Raw[static_cast<size_t>(k) * columns + c] =
                    static_cast<int16_t>(src[c] <= kEmptyCell ? 0 : -src[c]);
        }
    }
    if (!r3.HasRows()) return false;
    SetRange(r3);
    KeepRangeOf(r3, r1);
    // e. The rest material.
    TMemoryRelief& r4 = out.Box[3];
    r4 = TMemoryRelief{};
    r4.Header = r1.Header;
    r4.Raw.resize(r1.Raw.size());
    // The machined surface may come from a file of its own size, so only the common cells are
    // compared; the others stay 0.
    const size_t n = std::min(r1.Raw.size(), r3.Raw.size());
    for (size_t k = 0; k < n; ++k) {
        // The two rasters may have different Z steps, so the difference is taken in real heights.
        // Raw 500 at 0.01 minus raw 200 at 0.02 is 5.00 - 4.00 = 1.00, stored as 100 at step 0.01.
        const double v = (double{r1.Header.ZStep} * r1.Raw[k] - double{r3.Header.ZStep} * r3.Raw[k]) / r4.Header.ZStep;
        r4.Raw[k] = static_cast<int16_t>(std::clamp(std::nearbyint(v), -32766.0, 32767.0));
    }
    SetRange(r4);
    KeepRangeOf(r4, r1);
    return true;
}

// Defaults come from the first pass of the stored relief passes and go back there after a valid
// answer. On cancel, tool and percent may already hold changed values, so the caller must look at
// the result first.
bool AskRestMaterialTool(int16_t& tool, float& percent, uint8_t& exitCode) {
    TReliefPasses section{};
    ReadParamSection(kReliefPassSection, &section, sizeof section);
    TReliefPassRecord& pass = section.Passes[0];
    tool = pass.Tool < 0 ? 0 : pass.Tool;
    percent = pass.StepoverPercent;
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    ShowCurrentReliefRasterPanel(false);
    TToolRecord record{};
    GetToolRecord(record, tool);
    // The limit works on a copy, so the form offers the stored percent and not the reduced one.
    // The step field is for display and is not read back.
    float shown = percent;
    const float step = LimitInspectStep(header, record, shown);
    TParamForm form{};
    form[0] = MakeParamField(Caption(kMsgRestMaterialTool), 'W', 4, tool, 0, 199);
    form[0].ToolMarker = 1;
    form[1] = MakeParamField(Caption(kMsgRestMaterialPercent), 'S', 8, std::clamp(percent, 0.0f, 100.0f), 0, 100, 3);
    form[2] = MakeTextField(Caption(kMsgRestMaterialStep), 8, FormatNumber(8, 3, step));
    form[2].Kind = 'F';
    RunParameterFormPlain(Caption(kMsgRestMaterialTitle), form, 3);
    CloseReliefRasterPanel();
    exitCode = ExitCode(form) == kFormCancelled ? kExitCancel : kExitOk;
    if (exitCode == kExitCancel) return false;
    tool = static_cast<int16_t>(std::nearbyint(float{form[0].Value}));
    percent = form[1].Value;
    // The user may have chosen another tool, so its record is fetched again before the check. A
    // refused tool counts as a cancel and nothing is stored.
    GetToolRecord(record, tool);
    if (!ValidateToolRecord(record, kToolCheckRadiusAndNumber)) {
        exitCode = kExitCancel;
        return false;
    }
    pass.Tool = tool;
    // The stored stepover is a whole number while the caller keeps the decimals: 33.4 is used for
    // this run and offered as 33 next time.
    pass.StepoverPercent = static_cast<int16_t>(std::nearbyint(percent));
    // The whole section is written back as it was read, so the other passes keep their values.
    WriteParamSection(kReliefPassSection, &section, sizeof section);
    return true;
}

void InspectRestMaterial(const std::string& reliefFile, int16_t toolIndex, float percent) {
    TReliefHeader h{};
    ReadReliefHeaderQuiet(reliefFile, h);
    if (ReliefStatus != 0 || h.Rows == 0 || h.Columns == 0 || !(h.CellSizeX > 0) || !(h.CellSizeY > 0)) {
        ReliefStatus = 0;
        return;
    }
    TToolRecord tool{};
    GetToolRecord(tool, toolIndex);
    // Step and percent are limited once here and serve every press of the loop.
    const float step = LimitInspectStep(h, tool, percent);
    TPopupPanel panel;
    panel.X2 = GraphicArea.X2;
    panel.X1 = static_cast<int16_t>(std::max<int>(GraphicArea.X1, GraphicArea.X2 - kPanelWidth));
    panel.Y1 = static_cast<int16_t>(GraphicArea.Y1 + 16);
    panel.Y2 = GraphicArea.Y2;
    panel.Rows = static_cast<int16_t>((panel.Y2 - panel.Y1) / 16 + 1);
    OpenPanel(panel);
    DrawPanelFrame(panel, Caption(kMsgRestMaterialTitle));
    const int16_t top = static_cast<int16_t>(panel.Y1 + 24);
    // The height below the title is divided into four equal strips, each box ending 2 pixels
    // before the next begins.
    const int16_t t = static_cast<int16_t>((panel.Y2 - top) / 4);
    TScreenRect boxes[4];
    for (int k = 0; k < 4; ++k) {
        boxes[k] = {1, static_cast<int16_t>(panel.X1 + kBoxMargin), static_cast<int16_t>(top + k * t),
                    static_cast<int16_t>(panel.X2 - kBoxMargin), static_cast<int16_t>(top + (k + 1) * t - 2)};
        const auto column = static_cast<int16_t>(boxes[k].X1 / 8 + 1);
        const auto row = static_cast<int16_t>(boxes[k].Y2 / 16 - 1);
        WriteTextAt(column, row,
                    MessageInCells(static_cast<int16_t>(kMsgRestMaterialBoxFirst + k), column, row,
                                   (boxes[k].X2 - 8 * column) / 8),
                    kColourWhite, kColourBlack, false);
    }
    // Half the box size in pixels is used as half the window size in cells, about one cell per
    // pixel. A box 240 pixels wide gives K = 120 and a window of 240 columns; the minimum of 1
    // keeps the window from being empty.
    const int32_t K = std::max(1, (boxes[0].X2 - boxes[0].X1) / 2);
    const int32_t L = std::max(1, (boxes[0].Y2 - boxes[0].Y1) / 2);
    int32_t column = -1, row = -1, shownColumn = -1, shownRow = -1;
    uint8_t buttons = 0;
    for (;;) {
        WriteStatusLine(1, GetMessageText(kMsgRestMaterialPrompt, -39), kColourWhite, kColourBlack);
        PickReliefCell(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellSizeX, h.CellSizeY, row);
        const uint8_t now = GetMouseButtons();
        // Tested before the cell, so the right button ends the loop even when the pointer is
        // outside the relief.
        if ((now & kMouseRight) != 0) break;
        if (column < 0 || row < 0) continue;
        ClampInspectCell(h, K, L, column, row);
        if (column != shownColumn || row != shownRow || now != buttons) {
            // Drawing the marker a second time at its old cell takes it away, so the shown cell
            // must be remembered exactly. The same call after the loop removes the last one.
            if (shownColumn >= 0) DrawReliefCellMarker(h, shownColumn, shownRow, K, L, K - 1, L - 1);
            DrawReliefCellMarker(h, column, row, K, L, K - 1, L - 1);
            shownColumn = column;
            shownRow = row;
        }
        // Computes on the press itself; a button held down does not start the work again on each
        // pass.
        if ((now & kMouseLeft) != 0 && (buttons & kMouseLeft) == 0) {
            TRestMaterialBoxes result;
            if (ComputeRestMaterialWindow(reliefFile, column, row, K, L, tool, percent, step, result)) {
                for (int k = 0; k < 4; ++k) ShowBox(result.Box[k], boxes[k]);
            }
        }
        buttons = now;
    }
    if (shownColumn >= 0) DrawReliefCellMarker(h, shownColumn, shownRow, K, L, K - 1, L - 1);
    ClosePanel(panel);
    ClearStatusLine();
}

void RunRestMaterialInspector() {
    int16_t tool = 0;
    float percent = 0.0f;
    uint8_t exitCode = 0;
    if (!AskRestMaterialTool(tool, percent, exitCode)) return;
    if (tool >= 0 && tool <= 199) InspectRestMaterial(GetCurrentReliefName(), tool, percent);
}

}  // namespace zevo

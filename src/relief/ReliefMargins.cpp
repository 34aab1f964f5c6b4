/*
 * Adds a border of cells to a relief, raises its low cells to a floor, shifts its raw heights into
 * a new range and mirrors it, working on the whole raster in memory. The file operations share one
 * path: clear ReliefStatus, load, change cells and header together, save; a failed load ends them
 * before the target is written. Both file margins first test the size on the header alone and then
 * build the new raster with AddMarginToRaster. The level command turns a typed value into a height
 * and floors the working relief with it.
 */
#include "relief/ReliefMargins.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "ui/Questions.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefShading.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/EntryFields.h"
#include "core/NumberFormat.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

// With the default rounding mode a half goes to the even neighbour: 2.5 becomes 2, 3.5 becomes 4.
int32_t RoundToInt(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
constexpr int32_t kMaxCells = 32768;

}  // namespace

// The target must be another object than the source, because it is cleared before the source rows
// are copied. The origin moves out by the added cells so that the old cells keep their place: with
// 100 columns of 0.1 mm from X 0 and c = 5, the result has 110 columns from X -0.5.
int16_t AddMarginToRaster(const TMemoryRelief& source, int32_t c, int32_t n, char mode, float fill,
                          TMemoryRelief& out) {
    const TReliefHeader& s = source.Header;
    // Tested in 32 bits before the sums are narrowed to the 16-bit header fields; exactly 32768
    // still passes.
    if (s.Columns + 2 * c > kMaxCells || s.Rows + 2 * n > kMaxCells) return kReliefStatusTooWide;
    out = TMemoryRelief{};
    out.Header = s;
    out.Header.OriginX = s.OriginX - static_cast<float>(c) * s.CellSizeX;
    out.Header.OriginY = s.OriginY - static_cast<float>(n) * s.CellSizeY;
    out.Header.Rows = static_cast<uint16_t>(s.Rows + 2 * n);
    out.Header.Columns = static_cast<uint16_t>(s.Columns + 2 * c);
    if (!AllocReliefRows(out)) return kReliefStatusRowMemory;
    const bool repeat = mode == kMarginRepeatEdges;
    const int32_t columns = s.Columns, outColumns = out.Header.Columns;
    // Writes one widened row: c cells on the left, the source row, c cells on the right. When
    // repeating, each side takes the outermost cell of that row.
    const auto extend = [&](int32_t sourceRow, int32_t outRow) {
        if (source.IsFloat()) {
            const float* in = source.FloatRow(sourceRow);
            float* o = out.FloatRow(outRow);
            std::fill(o, o + c, repeat ? in[0] : fill);
            std::copy(in, in + columns, o + c);
            std::fill(o + c + columns, o + outColumns, repeat ? in[columns - 1] : fill);
        } else {
            const int16_t* in = source.RawRow(sourceRow);
            int16_t* o = out.RawRow(outRow);
            // The fraction is cut off here, so a caller with a 16-bit relief passes a whole raw
            // value within the 16-bit range.
            const auto d = static_cast<int16_t>(fill);
            std::fill(o, o + c, repeat ? in[0] : d);
            std::copy(in, in + columns, o + c);
            std::fill(o + c + columns, o + outColumns, repeat ? in[columns - 1] : d);
        }
    };
    const auto flat = [&](int32_t outRow) {
        if (source.IsFloat())
            std::fill(out.FloatRow(outRow), out.FloatRow(outRow) + outColumns, fill);
        else
            std::fill(out.RawRow(outRow), out.RawRow(outRow) + outColumns, static_cast<int16_t>(fill));
    };
    // Without a source cell there is no edge to repeat, and in[columns - 1] would lie before the
    // row; both modes therefore give a level raster.
    if (columns == 0 || s.Rows == 0) {
        for (int32_t r = 0; r < out.Header.Rows; ++r) flat(r);
        return 0;
    }
    // When repeating, the added rows are widened copies of the first and last source row, so each
    // corner block takes the value of the nearest corner cell.
    for (int32_t r = 0; r < n; ++r) repeat ? extend(0, r) : flat(r);
    for (int32_t r = 0; r < s.Rows; ++r) extend(r, n + r);
    for (int32_t r = 0; r < n; ++r) repeat ? extend(s.Rows - 1, n + s.Rows + r) : flat(n + s.Rows + r);
    return 0;
}

namespace {

// The header alone, to refuse a margin before the rows are read.
bool MarginFits(const std::string& source, int32_t& c, int32_t& n, float margin, bool oneCount) {
    TReliefHeader h{};
    ReadReliefHeaderQuiet(source, h);
    if (ReliefStatus != 0) return false;
    // At least one cell is added however narrow the margin: 0.04 mm on 0.1 mm cells rounds to 0
    // and becomes 1.
    c = std::max(1, RoundToInt(margin / h.CellSizeX));
    n = oneCount ? c : std::max(1, RoundToInt(margin / h.CellSizeY));
    if (h.Columns + 2 * c > kMaxCells || h.Rows + 2 * n > kMaxCells) {
        ReliefStatus = kReliefStatusTooWide;
        return false;
    }
    return true;
}

}  // namespace

void AddReliefMargin(const std::string& source, const std::string& target, char mode, float margin, float fillHeight) {
    ReliefStatus = 0;
    int32_t c = 0, n = 0;
    if (!MarginFits(source, c, n, margin, false)) return;
    TMemoryRelief in;
    LoadReliefRaw(source, in);
    if (ReliefStatus != 0) return;
    // The fill is held inside the raw range of the source because the header's MinRaw and MaxRaw
    // are carried over unchanged. With ZStep 0.01 and MaxRaw 400, a height of 5 mm gives 500 and
    // is cut to 400. The inner max keeps the clamp limits in order.
    const float d = std::clamp<float>(static_cast<float>(RoundToInt(fillHeight / in.Header.ZStep)), in.Header.MinRaw,
                                      std::max(in.Header.MinRaw, in.Header.MaxRaw));
    TMemoryRelief out;
    ReliefStatus = AddMarginToRaster(in, c, n, mode, d, out);
    if (ReliefStatus == 0) SaveReliefRaw(out, target, false);
}

// Works like AddReliefMargin, but takes the fill in mm without limiting it and uses the column
// count for the rows too.
void AddFloatReliefMargin(const std::string& source, const std::string& target, float margin, float fillHeight,
                          char mode) {
    ReliefStatus = 0;
    int32_t c = 0, n = 0;
    if (!MarginFits(source, c, n, margin, true)) return;
    TMemoryRelief in;
    LoadReliefFloatRows(source, in);
    if (ReliefStatus != 0) return;
    TMemoryRelief out;
    ReliefStatus = AddMarginToRaster(in, c, n, mode, fillHeight, out);
    // The one count moves both origins by whole cells of CellSizeX.
    out.Header.OriginY = in.Header.OriginY - static_cast<float>(c) * in.Header.CellSizeX;
    if (ReliefStatus == 0) SaveReliefFloat(out, target, false);
}

// ---- Floor -----------------------------------------------------------------------------------------

void FloorReliefAtLevel(const std::string& name, float level) {
    ReliefStatus = 0;
    TMemoryRelief relief;
    LoadReliefRaw(name, relief);
    if (ReliefStatus != 0 || !relief.HasRows() || relief.IsFloat()) return;
    TReliefHeader& h = relief.Header;
    // The level is limited to the relief's own raw range, so a level above the top flattens the
    // relief at MaxRaw and MaxRaw itself stays valid.
    const auto a = static_cast<int16_t>(
        std::clamp<int32_t>(RoundToInt(level / h.ZStep), h.MinRaw, std::max(h.MinRaw, h.MaxRaw)));
    for (int16_t& v : relief.Raw)
        if (v <= a) v = a;
    h.MinRaw = a;
    h.MinHeight = static_cast<float>(a) * h.ZStep;
    // With MaxRaw 1000 and ZStep 0.01 OriginZ becomes -10, which puts the highest cell at Z 0.
    h.OriginZ = -static_cast<float>(h.MaxRaw) * h.ZStep;
    SaveReliefRaw(relief, name, false);
}

void RunReliefLevelMenu() {
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgFloorTitle, -39);
    const std::string item = GetMessageText(kMsgFloorItem, -30);
    menu.Items[0] = item + " mm";
    menu.Items[1] = item + " %";
    RunChoiceMenu(menu);
    if (menu.Choice != 1 && menu.Choice != 2) return;
    TExtentsPair box{};
    GetCurrentReliefExtents(box, false);
    // Both entries count from the lowest height: with a minimum of 2 mm and a span of 10 mm, 25 %
    // gives 4.5 mm, as does an entry of 2.5 mm.
    const float span = box.Max.Z - box.Min.Z;
    const bool percent = menu.Choice == 2;
    const std::string label = percent ? "Max.: 100%" : "Max.: " + FormatNumber(0, 3, span) + "mm";
    float value = 0.0f;
    uint8_t exitCode = 0;
    // The upper limit in mm is at least 0.1, so that it does not fall below the lower one on a
    // flat relief.
    InputValueWithPanel(GetMessageText(kMsgFloorCaption, -39), label, GetMessageText(kMsgFloorPrompt, -39), 3, value,
                        percent ? 5.0f : 0.1f, percent ? 100.0f : std::max(span, 0.1f), AutoStepForValue(value),
                        exitCode);
    if (exitCode == kExitCancel) return;
    const float level = percent ? box.Min.Z + value / 100.0f * span : box.Min.Z + value;
    FloorReliefAtLevel(ReliefFileName, level);
    DrawCurrentRelief();
    ClearHeader();
}

// ---- Range rewrite ---------------------------------------------------------------------------------

void RebaseReliefRange(const std::string& source, const std::string& target, int32_t low, int32_t high, bool floor) {
    // Escape leaves ReliefStatus at 0, so a caller has to look at CalcErrorCode as well to know
    // whether the target was written.
    ReliefStatus = 0;
    TMemoryRelief relief;
    LoadReliefRaw(source, relief);
    if (ReliefStatus != 0 || !relief.HasRows() || relief.IsFloat()) return;
    TReliefHeader& h = relief.Header;
    int32_t span = high - low;
    // A span of 32768 does not fit a 16-bit cell. Halving the raw values and doubling ZStep keeps
    // the height differences, at half the resolution: from -20000 to 20000 the span becomes 20000,
    // and raw 20000 becomes 10000 and then 10000 + 10000 = 20000.
    const bool halve = span >= 32768;
    if (halve) {
        span /= 2;
        low /= 2;
        h.ZStep *= 2.0f;
    }
    h.MinRaw = floor ? -1 : 0;
    h.MaxRaw = static_cast<int16_t>(std::clamp(span, -32767, 32767));
    ReliefProgressStart(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        int16_t* row = relief.RawRow(r);
        for (int32_t c = 0; c < h.Columns; ++c) {
            // Cell and low are halved with the same rounding toward zero, so a cell at low still
            // lands on 0.
            int32_t v = halve ? row[c] / 2 : row[c];
            v = std::clamp(v - low, 0, std::max(span, 0));
            // The floor flag marks cells at or below the low end with -1, apart from the heights,
            // which then start at 1.
            if (floor && v <= 0) v = -1;
            row[c] = static_cast<int16_t>(v);
        }
        ReliefProgressStep(r);
        // The changed rows exist only in memory until the save after the loop, so stopping here
        // leaves the target as it was.
        if (EscapePressed()) {
            CalcErrorCode = 1;
            return;
        }
    }
    SaveReliefRaw(relief, target, false);
}

// ---- Mirrors ---------------------------------------------------------------------------------------

void MirrorReliefColumns(TMemoryRelief& relief) {
    // The header is not touched: the relief keeps its origin and extent, and only the cells change
    // places within it.
    const int32_t columns = relief.Header.Columns;
    for (int32_t r = 0; r < relief.Header.Rows; ++r) {
        if (relief.IsFloat())
            std::reverse(relief.FloatRow(r), relief.FloatRow(r) + columns);
        else
            std::reverse(relief.RawRow(r), relief.RawRow(r) + columns);
    }
}

void MirrorReliefRows(TMemoryRelief& relief) {
    const int32_t rows = relief.Header.Rows;
    // Half the rows are enough, since each swap settles two; going on would swap them back. Of 5
    // rows, 0 and 4 and then 1 and 3 change places, and row 2 stays.
    for (int32_t r = 0; r < rows / 2; ++r) {
        if (relief.IsFloat())
            std::swap_ranges(relief.FloatRow(r), relief.FloatRow(r) + relief.Header.Columns,
                             relief.FloatRow(rows - 1 - r));
        else
            std::swap_ranges(relief.RawRow(r), relief.RawRow(r) + relief.Header.Columns, relief.RawRow(rows - 1 - r));
    }
}

}  // namespace zevo

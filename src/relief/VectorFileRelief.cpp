#include "relief/VectorFileRelief.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "relief/ReliefGapFill.h"
#include "relief/ReliefWork.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr int32_t kRecordBlock = 5000;
// Escape is tested after records 0, 16, 32 ... of a block.
constexpr int32_t kEscapeEvery = 16;
constexpr double kHeightLimit = 32767.0;

constexpr uint8_t kOpLineTo = 10;
constexpr uint8_t kOpLineStart = 11;
constexpr uint8_t kOpPoint3D = 12;
constexpr uint8_t kOpContourStart = 27;
constexpr uint8_t kOpBase = 156;

// round(v) held within +-2^30, so that far-off points clamp to the raster's edge; a value
// that is not a number gives 0.
int32_t RoundedCell(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1073741824.0, 1073741824.0)));
}

// The raster being drawn and the state of the line being drawn into it.
struct PlotState {
    TReliefWork& work;
    uint8_t mode;
    int32_t column = 0;  // the previous point
    int32_t row = 0;
    double height = 0.0;
    int32_t selectedRow = 0;

    void SelectRow(int32_t r) {
        if (r == selectedRow) return;
        SelectWorkRow(work, r);
        selectedRow = r;
    }

    // The cell of the selected row by the plot mode.
    void SetCell(double h, int32_t c) {
        const float zStep = work.Header.ZStep;
        if (mode == kPlotKeepLower)
            LowerCellTo(static_cast<float>(h), c, zStep);
        else
            RaiseCellTo(static_cast<float>(h), c, zStep);
    }

    // Draws from the previous point to (c, r) at height h, every cell of the longer axis
    // in between taking its share of the way, and makes the end the previous point.
    void LineTo(int32_t c, int32_t r, double h) {
        c = std::clamp<int32_t>(c, 0, work.Header.Columns - 1);
        r = std::clamp<int32_t>(r, 0, work.Header.Rows - 1);
        h = std::isnan(h) ? 0.0 : std::clamp(h, -kHeightLimit, kHeightLimit);
        const int32_t dc = c - column, dr = r - row;
        const int32_t g = std::abs(dc) > std::abs(dr) ? dc : dr;
        if (std::abs(g) > 1) {
            const int32_t s = g > 0 ? 1 : -1;
            for (int32_t k = s; k != g; k += s) {
                const double share = static_cast<double>(k) / g;
                SelectRow(RoundedCell(row + share * dr));
                SetCell(height + share * (h - height), RoundedCell(column + share * dc));
            }
        }
        SelectRow(r);
        SetCell(h, c);
        column = c;
        row = r;
        height = h;
    }

    // A new line: the point alone.
    void StartAt(int32_t c, int32_t r, double h) {
        column = std::clamp<int32_t>(c, 0, work.Header.Columns - 1);
        row = std::clamp<int32_t>(r, 0, work.Header.Rows - 1);
        height = std::isnan(h) ? 0.0 : std::clamp(h, -kHeightLimit, kHeightLimit);
        LineTo(c, r, h);
    }
};

// Reads the records into the raster; ReliefStatus 1 on Escape, the quiet codes on errors.
void PlotRecords(const std::string& vectorFile, const TExtentsPair& extents, TReliefWork& work, uint8_t plotMode) {
    TFileVar f;
    AssignFile(f, vectorFile);
    ResetWithStatus(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return;
    const int64_t total = FileSizeOf(f);
    ReliefProgressStart(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));

    const double minX = extents.Min.X, minY = extents.Min.Y, maxZ = extents.Max.Z;
    const double dx = (extents.Max.X - minX) / (work.Header.Columns - 1);
    const double dy = (extents.Max.Y - minY) / (work.Header.Rows - 1);
    PlotState plot{work, plotMode};
    SelectWorkRow(work, 0);
    double base = 0.0;
    std::vector<TVectorRecord> block(kRecordBlock);
    int32_t done = 0;
    while (ReliefStatus == 0) {
        int32_t read = 0;
        BlockReadWithStatus(f, block.data(), kRecordBlock, read);
        for (int32_t i = 0; i < read; ++i) {
            const TVectorRecord v = block[static_cast<size_t>(i)];
            const double x = v.X, y = v.Y, z = v.Z;
            const int32_t column = RoundedCell((x - minX) / dx);
            const int32_t row = RoundedCell((y - minY) / dy);
            switch (v.Op) {
                case kOpLineTo: plot.LineTo(column, row, maxZ - base); break;
                case kOpLineStart:
                case kOpContourStart: plot.StartAt(column, row, z >= 0.0 ? maxZ - z : 0.0); break;
                case kOpPoint3D: plot.LineTo(column, row, maxZ - z); break;
                case kOpBase: base = y; break;
                default: break;
            }
            if (i % kEscapeEvery == 0 && ReliefEscPressed()) {
                ReliefStatus = kReliefStatusStopped;
                break;
            }
        }
        done += read;
        ReliefProgressStep(done);
        if (read < kRecordBlock) break;
    }
    CloseWithStatus(f);
}

}  // namespace

void RasterizeVectorFileToRelief(const std::string& vectorFile, const TExtentsPair& extents,
                                 const std::string& reliefFile, uint8_t plotMode, int32_t columnGap, int32_t rowGap,
                                 float initialValue, const std::string& title) {
    ReliefStatus = 0;
    TMemoryRelief relief;
    ReadReliefHeaderQuiet(reliefFile, relief.Header);
    if (ReliefStatus != 0) return;
    TReliefHeader& h = relief.Header;
    // dx and dy divide by Columns - 1 and Rows - 1 and by the extents' width.
    const float minX = extents.Min.X, maxX = extents.Max.X, minY = extents.Min.Y, maxY = extents.Max.Y;
    if (h.Rows < 2 || h.Columns < 2 || relief.IsFloat() || !(maxX > minX) || !(maxY > minY) ||
        !std::isfinite(maxX - minX) || !std::isfinite(maxY - minY)) {
        ReliefStatus = kReliefStatusBadRaster;
        return;
    }
    if (!AllocReliefRows(relief)) return;
    FillReliefRows(relief, initialValue);
    h.Title = title;
    WriteReliefHeaderQuiet(reliefFile, h);
    if (ReliefStatus != 0) return;

    // The relief's rows are lent to a work raster for the drawing and the gap fills.
    TReliefWork work;
    work.Header = h;
    work.Cells = std::move(relief.Raw);
    work.RowTable.resize(h.Rows);
    for (size_t r = 0; r < h.Rows; ++r) work.RowTable[r] = work.Cells.data() + r * h.Columns;
    PlotRecords(vectorFile, extents, work, plotMode);
    if (ReliefStatus == 0) {
        if (rowGap > 2 || columnGap > 2) {
            FillCellGaps(work, rowGap);
            FillCellGapsColumns(work, columnGap);
        } else {
            FillCellGaps(work, 2);
        }
    }
    relief.Raw = std::move(work.Cells);
    work.RowTable.clear();
    SelectWorkRow(work, 0);  // the current row no longer points into the cells
    if (ReliefStatus != 0) return;

    FillEmptyCells(relief, extents.Min.Z - h.OriginZ);
    UpdateReliefMinMax(relief);
    SaveRelief(relief, reliefFile, true);
    FreeReliefRows(relief);
}

}  // namespace zevo

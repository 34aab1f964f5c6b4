#include "relief/ReliefShading.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "core/HelperThreads.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "relief/ReliefRasterRows.h"
#include "relief/ReliefView.h"
#include "ui/Palettes.h"
#include "ui/Questions.h"
#include "platform/SystemInfo.h"

namespace zevo {

int16_t ReliefGreyContrast = 8;
int32_t ReliefShadingThreads = 0;

namespace {

// The relief the view's light shading loads, kept between pictures so that a redraw
// reuses its memory.
TReliefWork ViewShading;

void Release(TReliefWork& relief) {
    std::vector<int16_t>().swap(relief.Cells);
    std::vector<int16_t*>().swap(relief.RowTable);
}

}  // namespace

void ResetReliefShading() {
    ReliefGreyContrast = 8;
    ReliefShadingThreads = 0;
    Release(ViewShading);
}

namespace {

// A file needs more than this many bytes (128 two-byte records) to be drawn shaded.
constexpr int64_t kShadedFileMinimum = 256;
// Brightness 1 is this raw value.
constexpr double kBrightnessScale = 16000.0;

TReliefDisplaySettings ReadDisplaySettings() {
    TReliefDisplaySettings s{};
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    return s;
}

uint8_t DisplayMode() { return ReadDisplaySettings().Bytes6[0]; }

// Row r counted from the top of a relief held with row 0 the lowest.
int16_t* TopRow(std::vector<int16_t*>& rows, int32_t r) { return rows[rows.size() - 1 - static_cast<size_t>(r)]; }

}  // namespace

int32_t SlopeFactorOfIndex(uint8_t index) {
    switch (index) {
        case 2: return 8;
        case 3: return 16;
        case 4: return 32;
        case 5: return 64;
        default: return 4;
    }
}

int32_t ReliefSlopeFactor() { return SlopeFactorOfIndex(ReadDisplaySettings().Bytes6[1]); }

// ---- Light shading ----------------------------------------------------------------------------

namespace {

// Rows of at least this many cells in all make one piece of the shading's work.
constexpr int32_t kShadePieceCells = 16384;

// The light and the cells' spacing in the coordinates of the cells: x to the right, y
// downwards from the top row.
struct ShadeTerms {
    double cx, cy, zStep, lx, ly, lz, nz;
};

// std::nearbyint (ties to even) inline for 0 <= v < 2^52, the values a brightness takes;
// any other value through the library.
double RoundHalfEven(double v) {
    constexpr double kTwo52 = 4503599627370496.0;
    return v >= 0.0 && v < kTwo52 ? (v + kTwo52) - kTwo52 : std::nearbyint(v);
}

// Shades row r (counted from the top) in place: `here` holds its heights, `below` those of
// the row under it. Gives the largest value of the row, at least 0.
int32_t ShadeRow(int16_t* here, const int16_t* below, int32_t columns, int32_t r, const ShadeTerms& t) {
    int32_t largest = 0;
    const double y = r * t.cy;
    for (int32_t c = 0; c <= columns - 2; ++c) {
        const double x = c * t.cx, z = here[c] * t.zStep;
        const double dx = t.lx - x, dy = t.ly - y, dz = t.lz - z;
        const double d2 = dx * dx + dy * dy + dz * dz;
        const double nx = z - here[c + 1] * t.zStep, ny = z - below[c] * t.zStep;
        const double q = std::max(nx * nx + ny * ny + t.nz * t.nz, 0.0001);
        double brightness = std::sqrt(2.0);
        if (d2 > 0.0) {
            // Q is P moved the light's distance along the normal.
            const double s = std::sqrt(d2 / q);
            const double qx = x + s * nx - t.lx, qy = y + s * ny - t.ly, qz = z + s * t.nz - t.lz;
            brightness -= std::sqrt((qx * qx + qy * qy + qz * qz) / d2);
        }
        const auto value = static_cast<int32_t>(RoundHalfEven(std::max(brightness, 0.0) * kBrightnessScale));
        here[c] = static_cast<int16_t>(value);
        largest = std::max(largest, value);
    }
    here[columns - 1] = columns >= 2 ? here[columns - 2] : int16_t{0};
    return largest;
}

int32_t ShadingThreads(int32_t pieces) {
    const int32_t n =
        ReliefShadingThreads > 0 ? ReliefShadingThreads : static_cast<int32_t>(platform::UsableCpuCount());
    return std::clamp(n, 1, std::max(pieces, 1));
}

}  // namespace

// The rows are shaded in pieces of whole rows on ReliefShadingThreads threads, each in
// place: a row's heights are needed only by the row above it, which is shaded first or,
// at the top of a piece, reads a copy taken before the work starts. The calling thread
// polls Esc after each row in the rows' order as they are done, so that the rows kept are
// those a shading one row at a time keeps.
void ShadeReliefRows(TReliefWork& relief, const TReliefLight& light) {
    TReliefHeader& h = relief.Header;
    const int32_t rows = h.Rows, columns = h.Columns;
    if (rows == 0 || columns == 0 || relief.RowTable.size() != static_cast<size_t>(rows)) return;
    std::vector<int16_t*>& table = relief.RowTable;
    const double cx = h.CellSizeX, cy = h.CellSizeY;
    const ShadeTerms t{cx, cy, h.ZStep, light.X - h.OriginX, rows * cy + h.OriginY - light.Y, light.Z - h.OriginZ, cx + cy};

    const int32_t shadable = rows - 1;  // the rows with a row below them
    const int32_t pieceRows = std::max(kShadePieceCells / columns, 1);
    const int32_t pieces = (shadable + pieceRows - 1) / pieceRows;
    // below[k]: the heights of the first row of piece k + 1, the row under piece k's last.
    std::vector<int16_t> below(static_cast<size_t>(std::max(pieces - 1, 0)) * columns);
    for (int32_t k = 0; k + 1 < pieces; ++k)
        std::copy_n(TopRow(table, (k + 1) * pieceRows), columns, below.begin() + static_cast<ptrdiff_t>(k) * columns);
    std::vector<int32_t> rowLargest(static_cast<size_t>(shadable));
    std::vector<std::atomic<bool>> done(static_cast<size_t>(pieces));
    std::atomic<int32_t> next{0};
    std::atomic<bool> stop{false};
    auto takePiece = [&] {
        const int32_t k = next.fetch_add(1);
        if (k >= pieces) return false;
        const int32_t first = k * pieceRows, end = std::min(first + pieceRows, shadable);
        for (int32_t r = first; r < end; ++r) {
            const int16_t* under =
                r + 1 == end && end < shadable ? below.data() + static_cast<ptrdiff_t>(k) * columns : TopRow(table, r + 1);
            rowLargest[static_cast<size_t>(r)] = ShadeRow(TopRow(table, r), under, columns, r, t);
        }
        done[static_cast<size_t>(k)].store(true, std::memory_order_release);
        return true;
    };
    // Rows shaded and followed by their Esc poll, in order.
    int32_t kept = 0;
    bool cancelled = CalcErrorCode >= 1;
    auto poll = [&] {
        while (!cancelled && kept < shadable && done[static_cast<size_t>(kept / pieceRows)].load(std::memory_order_acquire)) {
            EscapePressed();  // a confirmed Esc sets CalcErrorCode 1
            ++kept;
            cancelled = CalcErrorCode >= 1;
        }
        if (cancelled) stop = true;
    };
    if (!cancelled) {
        const int32_t threads = ShadingThreads(pieces);
        HelperThreads pool = StartHelperThreads(threads, [&](long long) {
            while (!stop.load(std::memory_order_relaxed) && takePiece()) {
            }
        });
        while (!cancelled && takePiece()) poll();
        JoinHelperThreads(pool);
        poll();
    }

    // Rows past a cancel are 0, whether shaded by then or not; the last row copies the
    // one above it.
    for (int32_t r = kept; r < shadable; ++r) std::fill_n(TopRow(table, r), columns, int16_t{0});
    if (rows >= 2)
        std::copy_n(TopRow(table, rows - 2), columns, TopRow(table, rows - 1));
    else
        std::fill_n(TopRow(table, 0), columns, int16_t{0});
    int32_t largest = 0;
    for (int32_t r = 0; r < kept; ++r) largest = std::max(largest, rowLargest[static_cast<size_t>(r)]);
    h.MinRaw = 0;
    h.MaxRaw = static_cast<int16_t>(largest);
}

bool LoadReliefForShading(const std::string& name, TReliefWork& relief) {
    relief.Cells.clear();
    relief.RowTable.clear();
    ReliefRows file(name);
    if (!file.Ok() || file.Size() <= kShadedFileMinimum) {
        Release(relief);
        return false;
    }
    const TReliefHeader& h = file.Header();
    const int64_t cells = static_cast<int64_t>(h.Rows) * h.Columns;
    // The header sizes the memory: the file must hold its rows, and the relief must fit
    // twice into the free memory.
    if (cells == 0 || ReliefFileBytes(h, 2) > file.Size() || cells * 2 * 2 > GetFreeMemory()) {
        Release(relief);
        return false;
    }
    try {
        relief.Cells.resize(static_cast<size_t>(cells));
        relief.RowTable.resize(h.Rows);
    } catch (const std::bad_alloc&) {
        Release(relief);
        return false;
    }
    relief.Header = h;
    for (int32_t i = 0; i < h.Rows; ++i)
        relief.RowTable[static_cast<size_t>(i)] = relief.Cells.data() + static_cast<size_t>(i) * h.Columns;
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!file.Read(r, 0, h.Columns, TopRow(relief.RowTable, r))) {
            Release(relief);
            return false;
        }
    }
    return true;
}

void DrawReliefLightShaded(const std::string& name) {
    if (!LoadReliefForShading(name, ViewShading)) return;
    ShadeReliefRows(ViewShading, kReliefLight);
    DrawReliefMemoryGrey(ViewShading);
}

// ---- The other pictures -----------------------------------------------------------------------

void DrawReliefSlopeShaded() {
    ReliefRows file(ReliefFileName);
    if (!file.Ok() || file.Size() <= kShadedFileMinimum) return;
    const TReliefHeader& h = file.Header();
    TReliefCellWindow window;
    int32_t columnsToRead = 0, startX = 0, pixelCount = 0;
    GetReliefViewWindow(h, window, columnsToRead, startX, pixelCount);
    if (!ReliefWindowDrawable(window, pixelCount) || h.MaxRaw <= h.MinRaw) return;
    const double t = ReliefSlopeFactor() * 512.0 / (static_cast<double>(h.MaxRaw) - h.MinRaw);
    std::vector<int32_t> table;
    BuildColumnIndexTable(pixelCount, columnsToRead, table,
                          static_cast<float>(pixelCount) / static_cast<float>(columnsToRead - 1));
    const auto columns = static_cast<size_t>(columnsToRead);
    std::vector<int16_t> above(columns, static_cast<int16_t>(HeightColourBase)), current(above);
    std::vector<int32_t> result(columns, HeightColourBase);
    std::vector<uint8_t> line = ReliefRasterLine(pixelCount);
    uint8_t* pixels = line.data() + sizeof(TRasterHeader);
    int32_t rowRead = -1;
    for (int32_t py = GraphicArea.Y1 + 1; py <= GraphicArea.Y2; ++py) {
        const int32_t row = ReliefRowUnderPixel(h, py);
        if (row < 0) continue;
        if (row != rowRead) {
            bool read = true;
            if (rowRead >= 0 && row > rowRead + 1) read = file.Read(row - 1, window.X1, columnsToRead, above.data());
            read = read && file.Read(row, window.X1, columnsToRead, current.data());
            if (!read) {
                if (rowRead >= 0) DrawRaster8(startX, py, line);
                break;
            }
            if (rowRead < 0) above = current;
            rowRead = row;
            for (size_t j = 0; j < columns; ++j) {
                // The last column has no right neighbour in the row read: it counts as flat across.
                const double across = std::abs(above[j] - above[std::min(j + 1, columns - 1)]);
                const double down = std::abs(current[j] - above[j]);
                const double slope = std::nearbyint(std::sqrt(across * across + down * down));
                const double value = NumPaletteColours - std::nearbyint(slope * t);
                result[j] = value < HeightColourBase ? HeightColourBase : static_cast<int32_t>(value);
            }
            for (int32_t k = 0; k < pixelCount; ++k)
                pixels[k] = static_cast<uint8_t>(result[static_cast<size_t>(table[static_cast<size_t>(k)])] & 0xFF);
            above = current;
        }
        DrawRaster8(startX, py, line);
        if (EscapePressed()) break;
    }
}

void DrawReliefGreyScaled(const std::string& name) {
    ReliefRows file(name);
    if (!file.Ok()) return;
    const TReliefHeader& h = file.Header();
    TReliefCellWindow window;
    int32_t columnsToRead = 0, startX = 0, pixelCount = 0;
    GetReliefViewWindow(h, window, columnsToRead, startX, pixelCount);
    if (!ReliefWindowDrawable(window, pixelCount)) return;
    const std::vector<uint8_t> colours =
        ReliefColourTable(h, static_cast<float>(std::abs(static_cast<int32_t>(ReliefGreyContrast))) / 10.0f);
    std::vector<int32_t> table;
    BuildViewColumnTable(pixelCount, columnsToRead, table, h.CellSizeX);
    DrawReliefRowsColoured(file, window.X1, columnsToRead, table, colours, startX, pixelCount, true);
}

void DrawCurrentRelief() {
    const uint8_t mode = DisplayMode();
    if (mode < kReliefShowSlope) DrawReliefGrey();
    else if (mode == kReliefShowSlope) DrawReliefSlopeShaded();
    else if (mode == kReliefShowLight) DrawReliefLightShaded(ReliefFileName);
    RedrawEditOverlays();
}

void DrawReliefFileShaded(const std::string& name) {
    if (DisplayMode() == kReliefShowLight && (DisplayFlags & 0x02) != 0) DrawReliefLightShaded(name);
    else DrawReliefGreyScaled(name);
}

}  // namespace zevo

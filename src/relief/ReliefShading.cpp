#include "relief/ReliefShading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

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

namespace zevo {

int16_t ReliefGreyContrast = 8;

void ResetReliefShading() { ReliefGreyContrast = 8; }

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

void ShadeReliefRows(TReliefWork& relief, const TReliefLight& light) {
    TReliefHeader& h = relief.Header;
    const int32_t rows = h.Rows, columns = h.Columns;
    if (rows == 0 || columns == 0 || relief.RowTable.size() != static_cast<size_t>(rows)) return;
    std::vector<int16_t> cells(static_cast<size_t>(rows) * columns, 0);
    std::vector<int16_t*> table(static_cast<size_t>(rows));
    for (int32_t i = 0; i < rows; ++i) table[static_cast<size_t>(i)] = cells.data() + static_cast<size_t>(i) * columns;

    // The light in the coordinates of the cells: x to the right, y downwards from the top row.
    const double cx = h.CellSizeX, cy = h.CellSizeY, zStep = h.ZStep;
    const double lx = light.X - h.OriginX, ly = rows * cy + h.OriginY - light.Y, lz = light.Z - h.OriginZ;
    const double nz = cx + cy;
    int32_t largest = 0;
    for (int32_t r = 0; r <= rows - 2 && CalcErrorCode < 1; ++r) {
        const int16_t* here = TopRow(relief.RowTable, r);
        const int16_t* below = TopRow(relief.RowTable, r + 1);
        int16_t* out = TopRow(table, r);
        const double y = r * cy;
        for (int32_t c = 0; c <= columns - 2; ++c) {
            const double x = c * cx, z = here[c] * zStep;
            const double dx = lx - x, dy = ly - y, dz = lz - z;
            const double d2 = dx * dx + dy * dy + dz * dz;
            const double nx = z - here[c + 1] * zStep, ny = z - below[c] * zStep;
            const double q = std::max(nx * nx + ny * ny + nz * nz, 0.0001);
            double brightness = std::sqrt(2.0);
            if (d2 > 0.0) {
                // Q is P moved the light's distance along the normal.
                const double s = std::sqrt(d2 / q);
                const double qx = x + s * nx - lx, qy = y + s * ny - ly, qz = z + s * nz - lz;
                brightness -= std::sqrt((qx * qx + qy * qy + qz * qz) / d2);
            }
            const auto value = static_cast<int32_t>(std::nearbyint(std::max(brightness, 0.0) * kBrightnessScale));
            out[c] = static_cast<int16_t>(value);
            largest = std::max(largest, value);
        }
        if (columns >= 2) out[columns - 1] = out[columns - 2];
        EscapePressed();  // a confirmed Esc sets CalcErrorCode 1
    }
    if (rows >= 2) std::copy_n(TopRow(table, rows - 2), columns, TopRow(table, rows - 1));

    relief.Cells.swap(cells);
    relief.RowTable.swap(table);
    h.MinRaw = 0;
    h.MaxRaw = static_cast<int16_t>(largest);
}

bool LoadReliefForShading(const std::string& name, TReliefWork& relief) {
    relief.Cells.clear();
    relief.RowTable.clear();
    ReliefRows file(name);
    if (!file.Ok() || file.Size() <= kShadedFileMinimum) return false;
    const TReliefHeader& h = file.Header();
    const int64_t cells = static_cast<int64_t>(h.Rows) * h.Columns;
    // The header sizes the memory: the file must hold its rows, and the heights and the
    // brightness values must both fit.
    if (cells == 0 || ReliefFileBytes(h, 2) > file.Size() || cells * 2 * 2 > GetFreeMemory()) return false;
    try {
        relief.Cells.resize(static_cast<size_t>(cells));
        relief.RowTable.resize(h.Rows);
    } catch (const std::bad_alloc&) {
        std::vector<int16_t>().swap(relief.Cells);
        std::vector<int16_t*>().swap(relief.RowTable);
        return false;
    }
    relief.Header = h;
    for (int32_t i = 0; i < h.Rows; ++i)
        relief.RowTable[static_cast<size_t>(i)] = relief.Cells.data() + static_cast<size_t>(i) * h.Columns;
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!file.Read(r, 0, h.Columns, TopRow(relief.RowTable, r))) {
            relief.Cells.clear();
            relief.RowTable.clear();
            return false;
        }
    }
    return true;
}

void DrawReliefLightShaded(const std::string& name) {
    TReliefWork relief;
    if (!LoadReliefForShading(name, relief)) return;
    ShadeReliefRows(relief, kReliefLight);
    DrawReliefMemoryGrey(relief);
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

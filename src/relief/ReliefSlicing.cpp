/*
 * Reads a relief file row by row and writes either a one-bit raster of the cells at or above a
 * level, or a second relief whose cells are slope angles. SliceReliefToScan takes its threshold
 * from SliceLevelRaw, which needs just the header, and hands the raster's size on through the
 * globals ScanWidth and ScanHeight. BuildSlopeRelief compares each row with the one before it and
 * writes the header twice, because the range of the angles is known only after the last row.
 */
#include "relief/ReliefSlicing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ReliefFiles.h"
#include "core/SystemServices.h"
#include "platform/Files.h"
#include "platform/WholeFileIo.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

Hook<void(int32_t, float, float, float, float, const std::string&)> TraceScanRasterHook;
Hook<void(int16_t, int16_t)> LoadScanSettingsHook;
Hook<void()> GrowScanInkHook;
Hook<void()> StoreScanSettingsHook;

namespace {

// Cells of the row buffer of the slicing.
inline constexpr int32_t kSliceRowCells = 65535;

}  // namespace

int32_t SliceLevelRaw(const TReliefHeader& header, bool absolute, float level) {
    // With MaxRaw 1000 and ZStep 0.01 a depth of 3 gives 1000 - 300 = 700.
    const double l = absolute ? std::nearbyint((-static_cast<double>(header.OriginZ) - level) / header.ZStep)
                              : header.MaxRaw - std::nearbyint(static_cast<double>(level) / header.ZStep);
    // The raise to MinRaw + 2 has to come last so that it wins when the limits conflict: with
    // MinRaw = MaxRaw = 50 the level is first held to 50 and then becomes 52.
    double raw = std::min(l, static_cast<double>(header.MaxRaw));
    raw = std::max(raw, static_cast<double>(header.MinRaw) + 2.0);
    return static_cast<int32_t>(raw);
}

int32_t SliceReliefToScan(const std::string& reliefFile, const std::string& rasterFile, bool absolute,
                          float level) {
    platform::HandleHold in, out;
    TReliefHeader h{};
    if (platform::OpenFile(reliefFile, platform::Access::ReadOnly, in.h) != 0 || !platform::ReadWhole(in.h, &h, sizeof h))
        return -1;
    ValidateReliefHeader(h);
    const int32_t columns = std::min<int32_t>(h.Columns, kSliceRowCells);
    const int32_t level_raw = SliceLevelRaw(h, absolute, level);
    // Rounded up to whole bytes: 10 columns and 2 border pixels give (12 + 7) / 8 = 2 bytes, a
    // ScanWidth of 16.
    const int32_t rowBytes = (columns + 2 + 7) / 8;
    ScanWidth = rowBytes * 8;
    ScanHeight = h.Rows + 2;
    if (platform::CreateFile(rasterFile, platform::Access::ReadWrite, out.h) != 0) return -1;
    std::vector<int16_t> cells(static_cast<size_t>(std::max(columns, 1)));
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    if (!platform::WriteWhole(out.h, row.data(), row.size())) return -1;
    for (int32_t r = 0; r < h.Rows; ++r) {
        // A relief row that cannot be read whole is left out.
        if (!platform::ReadWhole(in.h, cells.data(), static_cast<size_t>(h.Columns) * 2)) break;
        // The loop below can set bits but not clear them, so the previous row's ink must go first.
        std::fill(row.begin(), row.end(), uint8_t{0});
        for (int32_t c = 0; c < columns; ++c) {
            if (cells[static_cast<size_t>(c)] < level_raw) continue;
            // Cell 0 sets 0x40 in byte 0; cell 7 is pixel 8 and sets 0x80 in byte 1.
            const int32_t k = c + 1;
            row[static_cast<size_t>(k / 8)] |= static_cast<uint8_t>(0x80u >> (k % 8));
        }
        if (!platform::WriteWhole(out.h, row.data(), row.size())) return -1;
        if (EscapePressed()) break;
    }
    std::fill(row.begin(), row.end(), uint8_t{0});
    if (!platform::WriteWhole(out.h, row.data(), row.size())) return -1;
    return 1;
}

bool BuildSlopeRelief(const std::string& source, const std::string& destination, int32_t mode) {
    platform::HandleHold in, out;
    TReliefHeader h{};
    if (platform::OpenFile(source, platform::Access::ReadOnly, in.h) != 0 || !platform::ReadWhole(in.h, &h, sizeof h))
        return false;
    ValidateReliefHeader(h);
    if (platform::CreateFile(destination, platform::Access::ReadWrite, out.h) != 0 ||
        !platform::WriteWhole(out.h, &h, sizeof h))
        return false;
    const int32_t columns = h.Columns;
    const size_t bytes = static_cast<size_t>(columns) * 2;
    std::vector<int16_t> prev(static_cast<size_t>(columns)), row(static_cast<size_t>(columns)),
        slope(static_cast<size_t>(columns));
    // Radians to hundredths of a degree: a rise equal to the cell size gives pi / 4, stored as
    // 4500.
    const double toDegrees = 18000.0 / std::numbers::pi;
    int16_t least = 9000, greatest = 0;
    bool written = false;
    InitProgressBar(h.Rows);
    bool ok = true;
    for (int32_t i = 0; i < h.Rows && ok; ++i) {
        if (!platform::ReadWhole(in.h, row.data(), bytes)) {
            ok = false;
            break;
        }
        if (i == 0) prev = row;
        for (int32_t j = 0; j + 1 < columns; ++j) {
            const size_t s = static_cast<size_t>(j);
            // The step along the row is taken in the previous row, so both angles start from the
            // same cell, prev[s].
            const double horizontal = std::atan(std::abs(prev[s] - prev[s + 1]) * static_cast<double>(h.ZStep) /
                                            h.CellSizeX);
            const double vertical = std::atan(std::abs(row[s] - prev[s]) * static_cast<double>(h.ZStep) / h.CellSizeY);
            const double angle = mode == 0 ? horizontal : mode == 1 ? vertical : std::max(horizontal, vertical);
            const auto v = static_cast<int16_t>(std::min(9000.0, std::nearbyint(angle * toDegrees)));
            slope[s] = v;
            least = std::min(least, v);
            greatest = std::max(greatest, v);
            written = true;
        }
        if (columns > 0) slope[static_cast<size_t>(columns - 1)] = 0;
        if (!platform::WriteWhole(out.h, slope.data(), bytes)) ok = false;
        prev = row;
        StepProgressBar(i + 1);
    }
    ClearProgressBar();
    // Without any angle the starting values 9000 and 0 would leave the range reversed.
    if (!written) least = greatest = 0;
    h.MinRaw = least;
    h.MaxRaw = greatest;
    // Changed only now, since the loop needs the source's ZStep to turn raw differences into
    // heights.
    h.ZStep = 0.01f;
    if (platform::SeekFile(out.h, 0) != 0 || !platform::WriteWhole(out.h, &h, sizeof h)) return false;
    return ok;
}

}  // namespace zevo

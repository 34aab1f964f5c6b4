// A hemisphere as a 16-bit relief for the relief machining tests and benchmarks: a square
// raster of cell size c whose cells hold the height sqrt(R^2 - d^2) of the sphere of radius
// R round the raster's centre (0 outside it), in raw steps of zStep.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "support/ReliefTestFiles.h"

namespace zevo::test {

struct THemisphere {
    float Radius = 0;
    float Cell = 0;
    float ZStep = 0;
    float CentreX = 0, CentreY = 0;
};

// Writes the relief (columns = rows = 2 R / c + 1, origin at (0, 0)) and gives its
// geometry; the margin adds cells of height 0 round the sphere.
inline THemisphere WriteHemisphereRelief(const std::string& path, float radius, float cell, float zStep,
                                         int margin = 0) {
    const int n = static_cast<int>(std::lround(2.0f * radius / cell)) + 1 + 2 * margin;
    THemisphere h{radius, cell, zStep, (n - 1) * cell / 2, (n - 1) * cell / 2};
    std::vector<int16_t> cells(static_cast<size_t>(n) * n);
    int16_t maxRaw = 0;
    for (int r = 0; r < n; ++r) {
        const double y = (n - 1 - r) * static_cast<double>(cell) - h.CentreY;  // the top row first
        for (int c = 0; c < n; ++c) {
            const double x = c * static_cast<double>(cell) - h.CentreX;
            const double d2 = static_cast<double>(radius) * radius - x * x - y * y;
            const int16_t raw = d2 > 0 ? static_cast<int16_t>(std::lround(std::sqrt(d2) / zStep)) : 0;
            cells[static_cast<size_t>(r) * n + c] = raw;
            maxRaw = std::max(maxRaw, raw);
        }
    }
    TReliefHeader header = Relief16Header(static_cast<uint16_t>(n), static_cast<uint16_t>(n), 0, maxRaw);
    header.CellSizeX = header.CellSizeY = cell;
    header.ZStep = zStep;
    header.MinHeight = 0.0f;
    header.MaxHeight = maxRaw * zStep;
    WriteReliefFile(path, header, cells);
    return h;
}

}  // namespace zevo::test

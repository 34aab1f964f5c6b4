// Reliefs the relief benchmarks work on, written to a file of their own.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"

namespace zevo {

// Rolling hills of up to 12 mm as a 16-bit relief of side x side cells, Z steps of
// 0.001 mm; gives its header.
inline TReliefHeader WriteHillRelief(const std::string& name, int side, float cell) {
    TReliefHeader h{};
    std::vector<int16_t> cells(static_cast<size_t>(side) * side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            cells[static_cast<size_t>(r) * side + c] =
                static_cast<int16_t>(6000 + 6000 * std::sin(r * 0.004) * std::cos(c * 0.006));
    BuildReliefHeader(h, side, side, 0, 12000, cell, cell, 0.001f, 0, 0, 0, "Bench");
    RecordWriter out(1, 1 << 20);
    out.Create(name);
    out.PutMany(&h, sizeof h);
    out.PutMany(cells.data(), cells.size() * 2);
    out.Close();
    return h;
}

// The header followed by Rows x Columns cells of cellBytes bytes, all 0.
inline void WriteZeroRelief(const std::string& name, const TReliefHeader& h, size_t cellBytes) {
    const std::vector<char> cells(static_cast<size_t>(h.Rows) * h.Columns * cellBytes, 0);
    RecordWriter out(1, 1 << 20);
    out.Create(name);
    out.PutMany(&h, sizeof h);
    out.PutMany(cells.data(), cells.size());
    out.Close();
}

}  // namespace zevo

// Reliefs the relief benchmarks work on, written to a file of their own.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchWorkFolder.h"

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

// A work folder made current for the run, holding "SOURCE.TMR": a 16-bit relief of side x
// side cells of the cell size with random raw heights 0 .. maxRaw (seed 5) at Z steps of
// 0.001 mm. PutBack copies it over the working relief "RELAR0.TMR".
struct RandomReliefFolder {
    WorkFolderGuard guard;
    std::string previous;
    std::string source;
    RandomReliefFolder(int32_t side, int16_t maxRaw, float cell) {
        char cwd[4096];
        previous = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        if (chdir(guard.folder.c_str()) != 0) std::abort();
        source = guard.folder + "SOURCE.TMR";
        TReliefHeader h{};
        h.Format = kReliefFormat16;
        h.Rows = h.Columns = static_cast<uint16_t>(side);
        h.MinRaw = 0;
        h.MaxRaw = maxRaw;
        h.CellSizeX = h.CellSizeY = cell;
        h.ZStep = 0.001f;
        h.MaxHeight = static_cast<float>(maxRaw) * 0.001f;
        std::vector<int16_t> cells(static_cast<size_t>(side) * side);
        std::mt19937 random(5);
        std::uniform_int_distribution<int> height(0, maxRaw);
        for (int16_t& v : cells) v = static_cast<int16_t>(height(random));
        std::FILE* f = std::fopen(source.c_str(), "wb");
        if (!f) std::abort();
        std::fwrite(&h, sizeof h, 1, f);
        std::fwrite(cells.data(), 2, cells.size(), f);
        std::fclose(f);
    }
    RandomReliefFolder(const RandomReliefFolder&) = delete;
    RandomReliefFolder& operator=(const RandomReliefFolder&) = delete;
    ~RandomReliefFolder() {
        if (chdir(previous.c_str()) != 0) std::abort();
    }
    void PutBack() const {
        std::filesystem::copy_file(source, guard.folder + "RELAR0.TMR",
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

}  // namespace zevo

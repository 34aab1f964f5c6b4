// Reliefs packed and unpacked (".HRP") and written and read as 16-bit TIFF pictures,
// beside libtiff writing and reading the same 16-bit raster in the same run:
//   BM_WritePackedRelief        relief file to packed file
//   BM_ReadPackedRelief         packed file to relief file
//   BM_WriteReliefAsTiff        relief file to picture (own writer)
//   BM_ReadTiffAsRelief         picture to relief file (own reader)
//   BM_LibtiffWriteUncompressed / BM_LibtiffReadUncompressed   the peers of the TIFF rows
//   BM_LibtiffWritePackBits / BM_LibtiffReadPackBits            the peers of the packed rows
// The argument is the side of the square relief (500 and 4000 cells). Reports megabytes
// of cells per second.
//
//   bench_ReliefFormatsBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "core/ReliefFiles.h"
#include "core/ReliefHeader.h"
#include "platform/TiffFiles.h"
#include "reliefformats/PackedRelief.h"
#include "reliefformats/ReliefImages.h"

namespace {

using namespace zevo;

// The folder is made at the first call and kept until the process ends, so all rows share one
// folder and files written by one row are still there for the next.
WorkFolderGuard& Folder() {
    static WorkFolderGuard folder;
    return folder;
}

// A relief of side x side cells: a smooth dome with ripples and flat margins, as reliefs
// made from pictures and shapes look; written once per side.
std::string Relief(int side) {
    // The library may call a benchmark function several times while it settles the number of
    // iterations; this map keeps those calls, and the other rows of the same side, from writing
    // the relief again.
    static std::map<int, std::string> made;
    auto it = made.find(side);
    if (it != made.end()) return it->second;
    const std::string name = Folder().folder + "r" + std::to_string(side) + ".HRL";
    TReliefHeader h{};
    BuildReliefHeader(h, side, side, 0, 20000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "bench");
    std::vector<int16_t> row(static_cast<size_t>(side));
    std::FILE* f = std::fopen(name.c_str(), "wb");
    // The header goes first and the rows follow without gaps; Grey relies on this when it skips
    // sizeof(TReliefHeader) bytes to reach the cells.
    std::fwrite(&h, sizeof h, 1, f);
    const double c = side / 2.0;
    for (int r = 0; r < side; ++r) {
        for (int k = 0; k < side; ++k) {
            // d is the distance from the centre in half sides: 0 in the middle, about 1.41 in the
            // corners. For side 500, c is 250, so the cell at row 250, column 350 has d = 0.4 and
            // a dome height of 6000 before the ripple, while column 450 has d = 0.8 and belongs to
            // the flat margin.
            const double d = std::hypot(r - c, k - c) / c;
            const double z = d >= 0.8 ? 0.0 : 15000.0 * (0.8 - d) + 2000.0 * std::sin(k * 0.05) * std::cos(r * 0.03);
            // Near the rim the ripple can outweigh the dome (at d = 0.75 the dome gives 750, the
            // ripple down to -2000), so negative heights are cut to 0. The sum stays below 14000
            // and fits 16 bits.
            row[static_cast<size_t>(k)] = static_cast<int16_t>(std::lround(std::max(0.0, z)));
        }
        std::fwrite(row.data(), 2, row.size(), f);
    }
    std::fclose(f);
    return made[side] = name;
}

// Reads the relief file back and turns its cells into grey values, so that libtiff gets a raster
// made from the same relief as the other rows.
std::vector<uint16_t> Grey(int side) {
    const std::string relief = Relief(side);
    std::vector<uint16_t> grey(static_cast<size_t>(side) * side);
    std::FILE* f = std::fopen(relief.c_str(), "rb");
    std::fseek(f, sizeof(TReliefHeader), SEEK_SET);
    std::vector<int16_t> cells(grey.size());
    // A short read gives a raster of zeros throughout, not one filled in part.
    if (std::fread(cells.data(), 2, cells.size(), f) != cells.size()) cells.assign(cells.size(), 0);
    std::fclose(f);
    // The limits 0 and 20000 are the ones Relief passes to BuildReliefHeader; change them
    // together.
    for (size_t k = 0; k < cells.size(); ++k) grey[k] = ReliefCellToGrey(cells[k], 0, 20000);
    return grey;
}

// Counts two bytes per cell, 32,000,000 a round for side 4000. The packed rows count the same
// unpacked bytes, so all rows compare directly. The cast comes first so that the product is formed
// in 64 bits.
void Report(benchmark::State& state, int side) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * side * side * 2);
}

void BM_WritePackedRelief(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string relief = Relief(side), packed = Folder().folder + "p.HRP";
    for (auto _ : state) {
        StartWithNoInput();
        WritePackedRelief(relief, packed);
    }
    state.counters["packed_MB"] = static_cast<double>(ReliefFileSizeOnDisk(packed)) / 1e6;
    Report(state, side);
}

// The packed file is made before the loop, so only the unpacking is timed. The side in its name
// keeps the inputs of the two sizes apart.
void BM_ReadPackedRelief(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string packed = Folder().folder + "p" + std::to_string(side) + ".HRP";
    const std::string out = Folder().folder + "u.HRL";
    WritePackedRelief(Relief(side), packed);
    for (auto _ : state) {
        StartWithNoInput();
        ReadPackedRelief(packed, out);
    }
    // Compares file lengths only, once, on what the last round left.
    if (ReliefFileSizeOnDisk(out) != ReliefFileSizeOnDisk(Relief(side))) state.SkipWithError("the relief is not whole");
    Report(state, side);
}

void BM_WriteReliefAsTiff(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string relief = Relief(side), picture = Folder().folder + "own.tif";
    for (auto _ : state) {
        StartWithNoInput();
        WriteReliefAsTiff(relief, picture);
    }
    Report(state, side);
}

void BM_ReadTiffAsRelief(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string picture = Folder().folder + "own" + std::to_string(side) + ".tif";
    const std::string out = Folder().folder + "t.HRL";
    WriteReliefAsTiff(Relief(side), picture);
    for (auto _ : state) {
        StartWithNoInput();
        // Reset in each round, so a refusal seen below belongs to this round's picture.
        int16_t status = 0;
        ReadTiffAsRelief(picture, out, "bench", status);
        if (status != 0) state.SkipWithError("the picture was refused");
    }
    Report(state, side);
}

void LibtiffWrite(benchmark::State& state, bool packBits) {
    const int side = static_cast<int>(state.range(0));
    // The pixels are ready in memory before the loop; WriteReliefAsTiff, by contrast, is given the
    // relief's file name inside its timed loop.
    const std::vector<uint16_t> grey = Grey(side);
    const std::string picture = Folder().folder + "lib.tif";
    for (auto _ : state)
        if (!platform::WriteGrey16TiffLib(picture, grey, side, side, packBits)) state.SkipWithError("libtiff failed");
    Report(state, side);
}

void LibtiffRead(benchmark::State& state, bool packBits) {
    const int side = static_cast<int>(state.range(0));
    // The letter keeps both inputs of one side apart, as lib500p.tif and lib500u.tif.
    const std::string picture = Folder().folder + "lib" + std::to_string(side) + (packBits ? "p" : "u") + ".tif";
    platform::WriteGrey16TiffLib(picture, Grey(side), side, side, packBits);
    std::vector<uint16_t> pixels;
    for (auto _ : state) {
        uint32_t w = 0, h = 0;
        if (!platform::ReadGrey16TiffLib(picture, pixels, w, h)) state.SkipWithError("libtiff failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    Report(state, side);
}

void BM_LibtiffWriteUncompressed(benchmark::State& state) { LibtiffWrite(state, false); }
void BM_LibtiffReadUncompressed(benchmark::State& state) { LibtiffRead(state, false); }
void BM_LibtiffWritePackBits(benchmark::State& state) { LibtiffWrite(state, true); }
void BM_LibtiffReadPackBits(benchmark::State& state) { LibtiffRead(state, true); }

// Each row is followed by its libtiff peer. Without UseRealTime the rates go by the main thread's
// CPU time, so waiting for the disk shows only in the wall time.
BENCHMARK(BM_WritePackedRelief)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibtiffWritePackBits)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackedRelief)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibtiffReadPackBits)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteReliefAsTiff)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibtiffWriteUncompressed)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTiffAsRelief)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibtiffReadUncompressed)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv, true); }

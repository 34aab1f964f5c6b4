// Curve flattening of a file of 1,000,000 arcs (each the only curve of a contour: a
// start, a point and an op-13 arc of a quarter to a whole turn, radii 0.5 to 20 mm), in
// 2D and with contour starts kept for closing; reports arcs and written records per
// second.
//
//   bench_FlattenBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CurveFlattening.h"
#include "core/GeneralSettings.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"

namespace {

using namespace zevo;

constexpr int kArcs = 1000000;

// Creates the input file on construction and removes its folder on destruction, so the object has
// to live as long as the measuring loop.
struct FlattenSetup {
    std::string folder;

    FlattenSetup() {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zevo-bench-flatten-XXXXXX";
        folder = mkdtemp(tmpl) ? std::string(tmpl) + "/" : "/tmp/";
        // The input is written through folder but opened through WorkFolder in Flatten(), so both
        // must name the same place.
        SetProgramAndWorkFolder(folder);
        MaxLayer = 31;
        std::vector<TVectorRecord> r;
        r.reserve(3 * static_cast<size_t>(kArcs));
        // The fixed seed yields the same arcs in each run, which keeps the two variants
        // comparable.
        uint32_t seed = 7;
        auto next = [&seed](float lo, float hi) {
            // Unsigned overflow wraps, as the generator needs. The lowest eight bits are dropped
            // because they repeat after short periods. The first call gives seed 3429651764, then
            // 27733 / 65535, so next(0, 1000) returns about 423.18.
            seed = seed * 1103515245u + 12345u;
            return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
        };
        for (int k = 0; k < kArcs; ++k) {
            // Declarators are evaluated from left to right, so reordering them would change the
            // generated file.
            const float x = next(0, 1000), y = next(0, 600), radius = next(0.5f, 20.0f);
            r.push_back(TVectorRecord{op::ContourStart, x, y, 0});
            r.push_back(TVectorRecord{op::Point, x + radius, y, 0});
            r.push_back(TVectorRecord{op::Arc, radius, 0, next(1.5707964f, 6.2831855f)});
        }
        if (FILE* f = std::fopen((folder + "Bogen.TMP").c_str(), "wb")) {
            std::fwrite(r.data(), sizeof(TVectorRecord), r.size(), f);
            std::fclose(f);
        }
    }
    ~FlattenSetup() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void Flatten(benchmark::State& state, uint8_t flags) {
    // Built before the loop and therefore not timed, though it is repeated whenever the library
    // calls the function again to settle the iteration count.
    FlattenSetup setup;
    int64_t written = 0;
    for (auto _ : state) {
        // The code is global, so it is cleared to make the check below speak for this pass only.
        CalcErrorCode = 0;
        FlattenCurvesFile(WorkFolder + "Bogen.TMP", WorkFolder + "Flach.TMP", 7, flags);
        if (CalcErrorCode != 0) state.SkipWithError("the file could not be flattened");
        // Records have a fixed size, so the file length gives their number; the value of the last
        // pass is reported.
        written = std::filesystem::file_size(setup.folder + "Flach.TMP") / sizeof(TVectorRecord);
    }
    state.counters["arcs/s"] = benchmark::Counter(kArcs, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["written"] = static_cast<double>(written);
    state.counters["written/s"] =
        benchmark::Counter(static_cast<double>(written), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FlattenMillionArcs(benchmark::State& state) { Flatten(state, 0); }
void BM_FlattenMillionArcsClosing(benchmark::State& state) { Flatten(state, kFlattenCloseArcs); }

BENCHMARK(BM_FlattenMillionArcs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlattenMillionArcsClosing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

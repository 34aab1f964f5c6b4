// The removal of doubled paths from a file of 65,000 paths of which half are copies of
// the other half (closed polygons of 6 to 40 points, the copies scattered through the
// file), and from a file of 65,000 paths without copies whose bounds all coincide;
// reports paths per second. The file is written anew before each run.
//
//   bench_DoublePathsBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/DoublePaths.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"

namespace {

using namespace zevo;

constexpr int kPaths = 65000;

using Path = std::vector<TVectorRecord>;

Path Polygon(int n, float cx, float cy, float radius) {
    Path p = {TVectorRecord{op::ContourStart, cx + radius, cy, 0}};
    for (int i = 1; i <= n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        p.push_back(TVectorRecord{op::Point, cx + radius * std::cos(a), cy + radius * std::sin(a), 0});
    }
    return p;
}

struct DoublesSetup {
    std::string folder;
    std::vector<TVectorRecord> records;

    explicit DoublesSetup(bool doubled) {
        char tmpl[] = "/tmp/zevo-bench-doubles-XXXXXX";
        folder = mkdtemp(tmpl) ? std::string(tmpl) + "/" : "/tmp/";
        SetProgramAndWorkFolder(folder);
        std::mt19937 random(65000);
        std::uniform_real_distribution<float> place(0.0f, 1000.0f);
        std::vector<Path> paths;
        if (doubled) {
            for (int i = 0; i < kPaths / 2; ++i) {
                const int n = 6 + static_cast<int>(random() % 35);
                paths.push_back(Polygon(n, place(random), place(random), 3.0f));
            }
            const std::vector<Path> copies = paths;
            paths.insert(paths.end(), copies.begin(), copies.end());
            std::shuffle(paths.begin(), paths.end(), random);
        } else {
            // One circle in many versions: equal rounded bounds, no doubles (each has another
            // point count or its first point moved towards the centre).
            for (int i = 0; i < kPaths; ++i) {
                Path p = Polygon(6 + i % 35, 500, 500, 10.0f);
                const float pull = 1.0f - 1e-4f * static_cast<float>(i / 35);
                p[1].X = 500 + (p[1].X - 500) * pull;
                p[1].Y = 500 + (p[1].Y - 500) * pull;
                paths.push_back(p);
            }
        }
        for (const Path& p : paths) records.insert(records.end(), p.begin(), p.end());
    }
    ~DoublesSetup() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void WriteFile() const {
        if (FILE* f = std::fopen((folder + "Bahn.TMP").c_str(), "wb")) {
            std::fwrite(records.data(), sizeof(TVectorRecord), records.size(), f);
            std::fclose(f);
        }
    }
};

void Remove(benchmark::State& state, bool doubled) {
    DoublesSetup setup(doubled);
    int32_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.WriteFile();
        CalcErrorCode = 0;
        state.ResumeTiming();
        removed = RemoveDoublePaths(WorkFolder + "Bahn.TMP");
        if (removed != (doubled ? kPaths / 2 : 0)) state.SkipWithError("unexpected number of doubles");
    }
    state.counters["paths"] = kPaths;
    state.counters["removed"] = removed;
    state.counters["paths/s"] = benchmark::Counter(kPaths, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RemoveDoublesHalfDoubled(benchmark::State& state) { Remove(state, true); }
void BM_RemoveDoublesSameBoundsNoDoubles(benchmark::State& state) { Remove(state, false); }

BENCHMARK(BM_RemoveDoublesHalfDoubled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDoublesSameBoundsNoDoubles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

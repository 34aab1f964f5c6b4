// Profile-depth hatching (ContourToH2R) of letter outlines: rings like the letter "O" (an
// outer outline of 300 points and an inner one of 200), 20 or 200 of them (200 letters:
// 100,000 contour points), hatched at 0.1 mm and sampled at 0.101 mm (about 870,000 samples
// for 200 letters) with a profile 1 mm long. The distance search goes through the grid; the
// peer row searches every contour point for each sample (20 letters only: the plain search
// on 200 letters takes minutes). Reports contour points, samples and samples per second.
//
//   bench_ContourDepthHatchBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "BenchWorkFolder.h"
#include "core/RecordFiles.h"
#include "reliefmodel/ProfileDepthHatching.h"

namespace {

using namespace zevo;

constexpr float kPi = 3.14159265f;

void AddRing(std::vector<TVectorRecord>& r, float cx, float cy, float radius, int points, bool clockwise) {
    for (int k = 0; k <= points; ++k) {
        const float a = (clockwise ? -2.0f : 2.0f) * kPi * static_cast<float>(k % points) / static_cast<float>(points);
        r.push_back(TVectorRecord{static_cast<uint8_t>(k == 0 ? 11 : 10), cx + radius * std::cos(a), cy + radius * std::sin(a), 0});
    }
}

std::vector<TVectorRecord> Letters(int count) {
    std::vector<TVectorRecord> r;
    for (int k = 0; k < count; ++k) {
        const float cx = 10.0f * static_cast<float>(k % 20), cy = 12.0f * static_cast<float>(k / 20);
        AddRing(r, cx, cy, 4.5f, 299, false);
        AddRing(r, cx, cy, 2.5f, 199, true);
    }
    return r;
}

int64_t CountSamples(const std::string& path) {
    std::vector<TVectorRecord> out;
    ReadWholeFile(path, out);
    return static_cast<int64_t>(out.size());
}

void BM_ContourToH2R(benchmark::State& state) {
    WorkFolderGuard guard;
    const std::vector<TVectorRecord> letters = Letters(static_cast<int>(state.range(0)));
    const std::string contours = guard.folder + "LETTERS.TMP", target = guard.folder + "PATH.TMP";
    if (!WriteWorkFile(contours, letters) ||
        !WriteWorkFile(guard.folder + kProfilePathFile,
                       std::vector<TVectorRecord>{{11, 0, 0, 0}, {10, 0.5f, 0.4f, 0}, {10, 1.0f, 0.5f, 0}})) {
        state.SkipWithError("work files not written");
        return;
    }
    int64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteWorkFile(target, std::vector<TVectorRecord>{});
        state.ResumeTiming();
        ContourToH2R(contours, "", target, 0.1f, 1.0f);
        state.PauseTiming();
        if (CalcErrorCode != 0) state.SkipWithError("ContourToH2R set CalcErrorCode");
        written = CountSamples(target);
        state.ResumeTiming();
    }
    // The samples: every hatch line's length over the sampling step.
    std::vector<TVectorRecord2D> lines;
    ReadWholeFile(guard.folder + kH2RHatchFile, lines);
    double samples = 0;
    for (size_t k = 1; k < lines.size(); ++k)
        if (lines[k].Op != 11) samples += std::floor(std::fabs(lines[k].X - lines[k - 1].X) / 0.101f) + 1;
    const double runs = static_cast<double>(state.iterations());
    state.counters["points"] = benchmark::Counter(static_cast<double>(letters.size()));
    state.counters["samples"] = benchmark::Counter(samples);
    state.counters["written"] = benchmark::Counter(static_cast<double>(written));
    state.counters["samples/s"] = benchmark::Counter(runs * samples, benchmark::Counter::kIsRate);
    if (state.range(0) == 20) {
        // The peer: the same samples measured by the plain search.
        std::vector<TVectorRecord2D> stored;
        for (const auto& r : letters) stored.push_back(TVectorRecord2D{r.Op, r.X, r.Y});
        const ContourDistanceIndex index(stored, 1.0f);
        const auto t0 = std::chrono::steady_clock::now();
        volatile float sink = 0;
        for (size_t k = 1; k < lines.size(); ++k) {
            if (lines[k].Op == 11) continue;
            const float x0 = lines[k - 1].X, x1 = lines[k].X, y = lines[k].Y;
            const int n = static_cast<int>(std::fabs(x1 - x0) / 0.101f) + 1;
            for (int i = 1; i <= n; ++i) sink = sink + index.DistanceLinear(x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(n), y);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["peer linear samples/s"] = benchmark::Counter(seconds > 0 ? samples / seconds : 0);
    }
}
BENCHMARK(BM_ContourToH2R)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

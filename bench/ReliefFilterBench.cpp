// The relief filter kernels on a float relief of n x n cells (smooth hills with noise),
// beside scipy doing the same work in the same run:
//   BM_Kind7Smoothing   SmoothReliefRaster with the 7 x 7 table, rows over all cores (second
//                       argument 0) or on the calling thread alone (1)
//   BM_ScipyCorrelate   scipy.ndimage.correlate with the kind-7 table divided by 12.96
//   BM_OpenCvFilter2D   OpenCV's filter2D with the same kernel (its own threads)
//   BM_MedianFilter     MedianFilterRaster (the medians of 3 along the row and the column)
//   BM_ScipyMedian      scipy.ndimage.median_filter of size 3 by rows and by columns
// The scipy rows time only the filtering inside the Python process (not its start nor the
// reading of the cells). The argument is n. Reports cells per second.
//
//   bench_ReliefFilterBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "BenchMain.h"
#include "PythonPeer.h"
#include "BenchWorkFolder.h"
#include "core/ReliefHeader.h"
#include "core/QuietFiles.h"
#include "core/ReliefMemory.h"
#include "platform/Process.h"
#include "relief/ReliefFilters.h"

namespace {

using namespace zevo;

struct TBenchRelief {
    TMemoryRelief relief;
    std::string cellsFile;  // the cells as raw little-endian floats for numpy
};

TBenchRelief& Relief(int n) {
    static std::map<int, std::unique_ptr<TBenchRelief>> made;
    static WorkFolderGuard folder;
    std::unique_ptr<TBenchRelief>& r = made[n];
    if (r) return *r;
    r = std::make_unique<TBenchRelief>();
    TReliefHeader& h = r->relief.Header;
    h.Format = kReliefFormatFloat;
    h.HeightKind = 10;
    h.Rows = h.Columns = static_cast<uint16_t>(n);
    h.CellSizeX = h.CellSizeY = h.ZStep = 0.1f;
    std::mt19937 g(17);
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    r->relief.Heights.resize(static_cast<size_t>(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            r->relief.Heights[static_cast<size_t>(y) * n + x] =
                static_cast<float>(5 + 3 * std::sin(x * 0.01) * std::cos(y * 0.013)) + noise(g);
    r->cellsFile = folder.folder + "cells" + std::to_string(n) + ".f32";
    std::ofstream(r->cellsFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(r->relief.Heights.data()),
               static_cast<std::streamsize>(r->relief.Heights.size() * 4));
    return *r;
}

void Report(benchmark::State& state, int n) {
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(n) * n * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_Kind7Smoothing(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ReliefFilterThreads = static_cast<int32_t>(state.range(1));
    const TBenchRelief& r = Relief(n);
    for (auto _ : state) {
        state.PauseTiming();
        TMemoryRelief work = r.relief;
        state.ResumeTiming();
        SmoothReliefRaster(work, kSmoothKind7);
        if (ReliefStatus != 0) state.SkipWithError("the smoothing stopped");
    }
    Report(state, n);
    ReliefFilterThreads = 0;
}

void BM_MedianFilter(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TBenchRelief& r = Relief(n);
    int32_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TMemoryRelief work = r.relief;
        state.ResumeTiming();
        MedianFilterRaster(work, count, false);
    }
    state.counters["changed"] = static_cast<double>(count);
    Report(state, n);
}

// Runs the filter script on the cells; the time it reports is the iteration's.
void RunScipy(benchmark::State& state, const std::string& filter, const char* failure = "python3-scipy could not filter the cells") {
    const int n = static_cast<int>(state.range(0));
    const TBenchRelief& r = Relief(n);
    const std::string timeFile = r.cellsFile + ".time";
    const std::string script =
        "import sys, time, numpy as np\nfrom scipy import ndimage\n"
        "n = int(sys.argv[2])\n"
        "a = np.fromfile(sys.argv[1], dtype='<f4').reshape(n, n)\n"
        "w = [1, 0.815, 0.443, 0.123], [0.815, 0.668, 0.282, 0.088], [0.443, 0.282, 0.167, 0.017], "
        "[0.123, 0.088, 0.017, 0]\n"
        "k = (np.array([[w[abs(y)][abs(x)] for x in range(-3, 4)] for y in range(-3, 4)]) / 12.96)"
        ".astype(np.float32)\n"
        "t = time.perf_counter()\n" +
        filter +
        "\nopen(sys.argv[3], 'w').write(repr(time.perf_counter() - t))\n";
    TimePythonPeer(state, script, {r.cellsFile, std::to_string(n), timeFile}, timeFile, failure);
    Report(state, n);
}

void BM_ScipyCorrelate(benchmark::State& state) { RunScipy(state, "b = ndimage.correlate(a, k)"); }

void BM_OpenCvFilter2D(benchmark::State& state) {
    RunScipy(state, "import cv2\nt = time.perf_counter()\nb = cv2.filter2D(a, -1, k, borderType=cv2.BORDER_REFLECT)",
             "python3-opencv could not filter the cells");
}

void BM_ScipyMedian(benchmark::State& state) {
    RunScipy(state, "h = ndimage.median_filter(a, size=(1, 3))\nv = ndimage.median_filter(a, size=(3, 1))");
}

BENCHMARK(BM_Kind7Smoothing)
    ->Args({200, 0})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScipyCorrelate)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OpenCvFilter2D)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_MedianFilter)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScipyMedian)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }

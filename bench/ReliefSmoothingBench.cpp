// The fixed smoothing of a float relief and the distance field of the profile sweep:
//   BM_SmoothFloatRaster   SmoothFloatRaster (kind 1, radius 2 mm) of an n x n relief of
//                          0.1 mm cells (a smooth surface, one cell in eleven empty), on
//                          one thread and on every core (second argument 1 or 0)
//   BM_ScipyCorrelate      python3-scipy on the same relief and the same weights:
//                          ndimage.correlate of the values (empty as 0) and of the non-empty
//                          mask, divided (timed in the Python process; its start and the
//                          reading of the files not)
//   BM_SweepMirror         ComputeProfileSweepRaster, mirror method, and
//   BM_SweepBall           the ball method with k 3, on the strokes of the first lines of
//                          a sign text (the shipped engraving font) in a 16-bit raster of
//                          n x n cells over 40 x 40 mm, profile (0,0)-(1,1)
// The first argument is n (500 for the quick run, 2000 for the figures). Reports cells per
// second.
//
//   bench_ReliefSmoothingBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "BenchMain.h"
#include "PythonPeer.h"
#include "BenchWorkFolder.h"
#include "core/ReliefFiles.h"
#include "core/TextSections.h"
#include "core/WorkFiles.h"
#include "platform/Process.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/MaskSmoothing.h"
#include "relieftools/ProfileSweepTool.h"
#include "support/TextOutlines.h"
#include "platform/SystemInfo.h"

namespace {

using namespace zevo;

constexpr float kCell = 0.1f;
constexpr float kRadius = 2.0f;
constexpr float kEmpty = -9999.999f;

WorkFolderGuard& Folder() {
    static WorkFolderGuard folder;
    return folder;
}

struct TSurface {
    std::vector<float> cells;  // rows lowest first
    std::string values, weights;  // the same for Python
};

const TSurface& Surface(int n) {
    static std::map<int, TSurface> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second;
    TSurface& s = made[n];
    s.cells.resize(size_t(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            s.cells[size_t(r) * n + c] =
                (r * 7 + c * 3) % 11 == 0 ? kEmpty : static_cast<float>(std::sin(r * 0.01) * std::cos(c * 0.013) * 5);
    s.values = Folder().folder + "values" + std::to_string(n) + ".f32";
    std::ofstream(s.values, std::ios::binary)
        .write(reinterpret_cast<const char*>(s.cells.data()), static_cast<std::streamsize>(s.cells.size() * 4));
    int32_t k = 0;
    const std::vector<float> w = FixedSmoothingWeights(1, kRadius, kCell, k);
    // The full (2k - 1) x (2k - 1) kernel.
    std::vector<float> full(size_t(2 * k - 1) * (2 * k - 1));
    for (int i = -(k - 1); i <= k - 1; ++i)
        for (int j = -(k - 1); j <= k - 1; ++j)
            full[size_t(i + k - 1) * (2 * k - 1) + (j + k - 1)] = w[size_t(std::abs(i)) * k + std::abs(j)];
    s.weights = Folder().folder + "weights" + std::to_string(n) + ".f32";
    std::ofstream(s.weights, std::ios::binary)
        .write(reinterpret_cast<const char*>(full.data()), static_cast<std::streamsize>(full.size() * 4));
    return s;
}

TFloatReliefWork RasterOf(const TSurface& s, int n) {
    TFloatReliefWork r;
    r.Header.Format = kReliefFormatFloat;
    r.Header.HeightKind = kHeightKindFloat;
    r.Header.Rows = r.Header.Columns = static_cast<uint16_t>(n);
    r.Header.CellSizeX = r.Header.CellSizeY = kCell;
    r.Header.ZStep = 1;
    r.Cells = s.cells;
    for (int i = 0; i < n; ++i) r.RowTable.push_back(r.Cells.data() + size_t(i) * n);
    return r;
}

void Rates(benchmark::State& state, int n) {
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n * n, benchmark::Counter::kIsRate);
}

void BM_SmoothFloatRaster(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TSurface& s = Surface(n);
    SmoothThreadCount = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        TFloatReliefWork r = RasterOf(s, n);
        state.ResumeTiming();
        SmoothFloatRaster(r, 1, kRadius, 1.0f);
    }
    state.counters["threads"] = SmoothThreadCount > 0 ? SmoothThreadCount : platform::UsableCpuCount();
    SmoothThreadCount = 0;
    Rates(state, n);
}

void BM_ScipyCorrelate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TSurface& s = Surface(n);
    const std::string timeFile = Folder().folder + "scipy.txt";
    const std::string script =
        "import sys, time, numpy as np\n"
        "from scipy import ndimage\n"
        "n = int(sys.argv[3])\n"
        "v = np.fromfile(sys.argv[1], dtype=np.float32).reshape(n, n)\n"
        "w = np.fromfile(sys.argv[2], dtype=np.float32)\n"
        "k = int(round(len(w) ** 0.5)); w = w.reshape(k, k)\n"
        "t = time.perf_counter()\n"
        "m = (v > -9999.0).astype(np.float32)\n"
        "vals = np.where(m > 0, v, 0).astype(np.float32)\n"
        "s = ndimage.correlate(vals, w, mode='constant')\n"
        "c = ndimage.correlate(m, w, mode='constant')\n"
        "out = np.where(m > 0, s / np.maximum(c, 1e-30), -9999.999)\n"
        "open(sys.argv[4], 'w').write(repr(time.perf_counter() - t))\n";
    TimePythonPeer(state, script, {s.values, s.weights, std::to_string(n), timeFile}, timeFile,
                   "python3-scipy could not correlate the relief");
    Rates(state, n);
}

// The strokes of the text within 40 x 40 mm from its first line.
const std::vector<TVectorRecord>& Strokes() {
    static std::vector<TVectorRecord> strokes;
    if (!strokes.empty()) return strokes;
    std::error_code ignored;
    std::filesystem::copy_file(ZEVO_SHIPPED_FONT, Folder().folder + kDefaultFontFile, ignored);
    if (chdir(Folder().folder.c_str()) != 0) return strokes;
    for (const TVectorRecord& r : test::TextOutlineRecords(Folder().folder + "TEXT.TMP")) {
        const float x = r.X, y = r.Y;
        if (x < 40 && y < 40) strokes.push_back(r);
    }
    return strokes;
}

void RunSweep(benchmark::State& state, int32_t method) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<TVectorRecord>& text = Strokes();
    if (text.empty()) {
        state.SkipWithError("no text strokes");
        return;
    }
    auto table = std::make_unique<TProfileTable>();
    const TProfilePoint points[] = {{11, 0, 0}, {10, 1, 1}};
    ResampleProfile(points, 2, *table, 1, 1);
    for (auto _ : state) {
        state.PauseTiming();
        TReliefWork raster;
        raster.Header.Rows = raster.Header.Columns = static_cast<uint16_t>(n);
        raster.Header.CellSizeX = raster.Header.CellSizeY = 40.0f / static_cast<float>(n);
        raster.Header.ZStep = 0.001f;
        raster.Cells.assign(size_t(n) * n, -32767);
        for (int i = 0; i < n; ++i) raster.RowTable.push_back(raster.Cells.data() + size_t(i) * n);
        std::vector<TVectorRecord> records = text;
        const TWorldRect box{0, 0, 0, 0, 40, 40};
        state.ResumeTiming();
        ComputeProfileSweepRaster(records, static_cast<int32_t>(records.size()), box, false, 1, method, *table, raster,
                                  0, 0);
    }
    state.counters["records"] = static_cast<double>(text.size());
    Rates(state, n);
}

void BM_SweepMirror(benchmark::State& state) { RunSweep(state, kSweepMirror); }
void BM_SweepBall(benchmark::State& state) { RunSweep(state, SweepBallCode(3)); }

BENCHMARK(BM_SmoothFloatRaster)->Args({500, 0})->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ScipyCorrelate)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SweepMirror)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SweepBall)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }

// The ball surface and the hammer blows over a relief of n x n cells (0.05 mm at n = 2000)
// inside one contour of m segments (a wavy ring around the middle of the relief):
//   BM_BallSurface        ComputeBallSurface: the cap and its edge distances, from the
//                         working file to the merged result (every core, no drawing)
//   BM_ScipyBallSurface   python3-scipy's distance_transform_edt of the contour's inside
//                         plus numpy's ellipsoid and edge factor on the same cells (timed in
//                         the Python process; its start, the files and the mask not)
//   BM_HammerBlows        ComputeHammerBlows with the default blows (seed 7) inside the
//                         same contour
// Arguments: n and m (500 and 2000 for the quick run, 2000 and 10,000 for the figures).
// Reports cells per second.
//
//   bench_BallSurfaceBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "PythonPeer.h"
#include "BenchReliefs.h"
#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "platform/Process.h"
#include "relief/ReliefWork.h"
#include "reliefpatterns/BallSurfaceTool.h"
#include "reliefpatterns/HammerBlowsTool.h"

namespace {

using namespace zevo;

constexpr float kSide = 100.0f;  // mm

WorkFolderGuard& Folder() {
    static WorkFolderGuard folder;
    return folder;
}

// The wavy ring: radius 40 + 3 sin(12 a) around (50, 50), m segments.
std::vector<TVectorRecord> Ring(int m) {
    std::vector<TVectorRecord> records;
    for (int k = 0; k <= m; ++k) {
        const double a = 2 * std::numbers::pi * (k % m) / m;
        const double r = 40 + 3 * std::sin(12 * a);
        records.push_back(TVectorRecord{static_cast<uint8_t>(k == 0 ? op::ContourStart : op::Point),
                                        static_cast<float>(50 + r * std::cos(a)), static_cast<float>(50 + r * std::sin(a)),
                                        0});
    }
    return records;
}

TBallSurfaceProperty Cap() {
    TBallSurfaceProperty p;
    p.ProfileHeight = 10;
    p.ProfileKind = 2;
    p.MirrorFactor = 3;
    p.LowerLimit = 0.5f;
    p.CentreX = p.CentreY = 50;
    p.RadiusX = 55;
    p.RadiusY = 50;
    p.CombineMode = kCombineAdd;
    return p;
}

// The flat working relief and the ring as the active objects, in the work folder made current.
bool Prepare(int n, int m) {
    if (chdir(Folder().folder.c_str()) != 0) return false;
    TReliefHeader h{};
    h.Format = kReliefFormat16;
    h.Rows = h.Columns = static_cast<uint16_t>(n);
    h.CellSizeX = h.CellSizeY = kSide / static_cast<float>(n - 1);
    h.ZStep = 0.001f;
    h.MaxRaw = 1000;
    h.MaxHeight = 1.0f;
    WriteZeroRelief(Folder().folder + kReliefWorkFile, h, 2);
    return WriteWorkFile(Folder().folder + kActiveObjectsFile, Ring(m));
}

void Rates(benchmark::State& state, int n) {
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n * n, benchmark::Counter::kIsRate);
}

void BM_BallSurface(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
    Folder();
    for (auto _ : state) {
        state.PauseTiming();
        if (!Prepare(n, m)) {
            state.SkipWithError("no work folder");
            break;
        }
        state.ResumeTiming();
        ComputeBallSurface(Cap(), false);
    }
    if (CalcErrorCode != 0 || !std::filesystem::exists(Folder().folder + kReliefRunSnapshotFile))
        state.SkipWithError("the ball surface stopped");
    Rates(state, n);
}

void BM_ScipyBallSurface(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
    const std::string ring = Folder().folder + "ring.f4", timeFile = Folder().folder + "scipy.txt";
    {
        std::vector<float> xy;
        for (const TVectorRecord& r : Ring(m)) xy.insert(xy.end(), {float{r.X}, float{r.Y}});
        std::ofstream(ring, std::ios::binary)
            .write(reinterpret_cast<const char*>(xy.data()), static_cast<std::streamsize>(xy.size() * 4));
    }
    const std::string script =
        "import sys, time, numpy as np\n"
        "from scipy import ndimage\n"
        "n = int(sys.argv[2]); cell = 100.0 / (n - 1)\n"
        "ring = np.fromfile(sys.argv[1], dtype=np.float32).reshape(-1, 2).astype(np.float64)\n"
        "c = np.arange(n) * cell\n"
        "X, Y = np.meshgrid(c, c)\n"
        "a = np.arctan2(Y - 50, X - 50)\n"
        "inside = np.hypot(X - 50, Y - 50) < 40 + 3 * np.sin(12 * a)\n"
        "t = time.perf_counter()\n"
        "d = ndimage.distance_transform_edt(inside) * cell\n"
        "f = np.sqrt(1 - (1 - np.clip(d / 3.0, 0, 1)) ** 2)\n"
        "s = 50.0 ** 2 - ((X - 50) * 50 / 55) ** 2 - (Y - 50) ** 2\n"
        "z = np.maximum(np.sqrt(np.maximum(s, 0)) - 40, 0)\n"
        "out = np.where(inside, np.rint((f * z + 0.5) / 0.001), -32767).astype(np.int16)\n"
        "open(sys.argv[3], 'w').write(repr(time.perf_counter() - t))\n";
    TimePythonPeer(state, script, {ring, std::to_string(n), timeFile}, timeFile,
                   "python3-scipy could not compute the ball surface");
    Rates(state, n);
}

void BM_HammerBlows(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
    Folder();
    THammerBlowsProperty p;
    p.RandomNumber = 7;
    for (auto _ : state) {
        state.PauseTiming();
        if (!Prepare(n, m)) {
            state.SkipWithError("no work folder");
            break;
        }
        state.ResumeTiming();
        ComputeHammerBlows(p, false);
    }
    if (CalcErrorCode != 0 || !std::filesystem::exists(Folder().folder + kReliefRunSnapshotFile))
        state.SkipWithError("the hammer blows stopped");
    Rates(state, n);
}

BENCHMARK(BM_BallSurface)->Args({500, 2000})->Args({2000, 10000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ScipyBallSurface)->Args({500, 2000})->Args({2000, 10000})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_HammerBlows)->Args({500, 2000})->Args({2000, 10000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }

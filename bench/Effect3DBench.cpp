// The Effect3D tool's relief body (body kind 2): a relief cut-out of n x n cells turned
// (10 degrees) and tilted (35 degrees) as a whole, one quad per four neighbouring cells,
// each quad scan-filled into a 16-bit work raster where the highest surface wins:
//   BM_Effect3D      RenderReliefQuads of the cut-out (n^2 quads, cells 0.1 mm, a smooth
//                    surface up to 5 mm) into a raster of the same geometry
//   BM_NumpyMaximum  python3-numpy on the same cells: every cell turned and tilted the same
//                    way, its target cell rounded, the highest kept per target cell with
//                    np.maximum.at (timed in the Python process; its start and the reading
//                    of the file not)
// The argument is n (500 for the quick run, 2000 for the figures: 4 million quads).
// Reports quads (cells) per second.
//
//   bench_Effect3DBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "PythonPeer.h"
#include "BenchWorkFolder.h"
#include "core/CheckedFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "platform/Process.h"
#include "relief/ReliefWork.h"
#include "reliefpatterns/Effect3DTool.h"

namespace {

using namespace zevo;

constexpr float kCell = 0.1f;
constexpr float kZStep = 0.001f;
constexpr float kTurn = 10.0f, kTilt = 35.0f;

WorkFolderGuard& Folder() {
    static WorkFolderGuard folder;
    return folder;
}

TReliefHeader HeaderOf(int n) {
    TReliefHeader h{};
    h.Format = kReliefFormat16;
    h.Rows = h.Columns = static_cast<uint16_t>(n);
    h.CellSizeX = h.CellSizeY = kCell;
    h.ZStep = kZStep;
    return h;
}

struct TSource {
    TMemoryRelief relief;
    std::string file;  // the raw cells for Python, rows top first
};

const TSource& Source(int n) {
    static std::map<int, TSource> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second;
    TSource& s = made[n];
    s.relief.Header = HeaderOf(n);
    s.relief.Raw.resize(size_t(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            s.relief.Raw[size_t(r) * n + c] =
                static_cast<int16_t>(2500 + 2500 * std::sin(r * 0.004) * std::cos(c * 0.005));
    s.file = Folder().folder + "cells" + std::to_string(n) + ".i16";
    std::ofstream(s.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(s.relief.Raw.data()), static_cast<std::streamsize>(s.relief.Raw.size() * 2));
    return s;
}

void Rates(benchmark::State& state, int n) {
    state.counters["quads/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n * n, benchmark::Counter::kIsRate);
}

void BM_Effect3D(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TSource& s = Source(n);
    for (auto _ : state) {
        state.PauseTiming();
        TReliefWork raster;
        raster.Header = HeaderOf(n);
        raster.Cells.assign(size_t(n) * n, -32767);
        for (int r = 0; r < n; ++r) raster.RowTable.push_back(raster.Cells.data() + size_t(r) * n);
        CalcErrorCode = 0;
        state.ResumeTiming();
        RenderReliefQuads(s.relief, 1.0f, kTurn, kTilt, 0.0f, false, false, raster);
        benchmark::DoNotOptimize(raster.Cells.data());
        if (CalcErrorCode != 0) state.SkipWithError("the fill stopped");
    }
    Rates(state, n);
}

void BM_NumpyMaximum(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TSource& s = Source(n);
    const std::string timeFile = Folder().folder + "numpy.txt";
    const std::string script =
        "import math, sys, time, numpy as np\n"
        "n = int(sys.argv[2]); cell = float(sys.argv[3]); zstep = float(sys.argv[4])\n"
        "turn = math.radians(float(sys.argv[5])); tilt = math.radians(float(sys.argv[6]))\n"
        "raw = np.fromfile(sys.argv[1], dtype='<i2').reshape(n, n)\n"
        "t = time.perf_counter()\n"
        "r, c = np.indices((n, n))\n"
        "x = c * cell; y = (n - 1 - r) * cell; z = np.maximum(raw, 0) * zstep\n"
        "cx, cy, cz = x.mean(), y.mean(), (z.min() + z.max()) / 2\n"
        "dx, dy, dz = x - cx, y - cy, z - cz\n"
        "x1 = dx * math.cos(turn) - dy * math.sin(turn); y1 = dx * math.sin(turn) + dy * math.cos(turn)\n"
        "y2 = y1 * math.cos(tilt) - dz * math.sin(tilt); z2 = y1 * math.sin(tilt) + dz * math.cos(tilt)\n"
        "col = np.rint((x1 + cx) / cell).astype(np.int64); row = np.rint(n - 1 - (y2 + cy) / cell).astype(np.int64)\n"
        "keep = (col >= 0) & (col < n) & (row >= 0) & (row < n)\n"
        "out = np.full((n, n), -32767, dtype=np.int32)\n"
        "np.maximum.at(out, (row[keep], col[keep]), np.rint((z2[keep] + cz) / zstep).astype(np.int32))\n"
        "open(sys.argv[7], 'w').write(repr(time.perf_counter() - t))\n";
    TimePythonPeer(state, script,
                   {s.file, std::to_string(n), std::to_string(kCell), std::to_string(kZStep), std::to_string(kTurn),
                    std::to_string(kTilt), timeFile},
                   timeFile, "python3-numpy could not turn the cells");
    Rates(state, n);
}

}  // namespace

BENCHMARK(BM_Effect3D)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_NumpyMaximum)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }

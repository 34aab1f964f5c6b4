// The crest curve surface and the weave's crossing search:
//   BM_CrestSurface       FillCrestSurfaceRaster, method 2, step 1, over an n x n relief of
//                         0.05 mm cells: an area of a 2000-segment boundary (a wavy ring
//                         filling the relief) and a 500-segment crest (a wavy line inside)
//   BM_ScipyCKDTree       python3-scipy on the same geometry: cKDTree nearest queries of
//                         every cell centre against the boundary and the crest sampled every
//                         0.01 mm (timed in the Python process: tree building and queries)
//   BM_WeaveCrossings     FindWeaveCrossings on n strand records (random strands of ten
//                         segments in a 200 x 200 mm square)
// The first argument is n (500 and 10,000 for the quick run; 2000 and 100,000 for the
// figures). Reports cells or records per second.
//
//   bench_CrestSurfaceBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "PythonPeer.h"
#include "BenchWorkFolder.h"
#include "core/RandomGenerator.h"
#include "core/ReliefFiles.h"
#include "platform/Process.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefpatterns/CrestCurveSurfaceTool.h"
#include "reliefpatterns/WeavePath.h"

namespace {

using namespace zevo;

constexpr float kCell = 0.05f;

WorkFolderGuard& Folder() {
    static WorkFolderGuard folder;
    return folder;
}

struct TGeometry {
    std::vector<TVectorRecord> area, crest;
    std::string file;  // the points for Python: boundary, then crest
};

// A wavy ring of 2000 segments around the middle of the relief and a wavy crest line of 500
// segments across it.
const TGeometry& Geometry(int n) {
    static std::map<int, TGeometry> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second;
    TGeometry& g = made[n];
    const double size = n * kCell, c = size / 2;
    for (int i = 0; i <= 2000; ++i) {
        const double a = 2 * std::numbers::pi * (i % 2000) / 2000.0;
        const double r = size * (0.45 + 0.03 * std::sin(7 * a));
        g.area.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(c + r * std::cos(a)),
                          static_cast<float>(c + r * std::sin(a)), 0});
    }
    for (int i = 0; i <= 500; ++i) {
        const double x = size * (0.2 + 0.6 * i / 500.0);
        g.crest.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(x),
                           static_cast<float>(c + size * 0.05 * std::sin(x / size * 12)), 0});
    }
    g.file = Folder().folder + "crest" + std::to_string(n) + ".txt";
    std::ofstream out(g.file);
    out.precision(9);
    for (const TVectorRecord& r : g.area) out << +r.X << ' ' << +r.Y << '\n';
    for (const TVectorRecord& r : g.crest) out << +r.X << ' ' << +r.Y << '\n';
    return g;
}

TReliefWork Raster(int n) {
    TReliefWork r;
    r.Header.Format = kReliefFormat16;
    r.Header.Rows = r.Header.Columns = static_cast<uint16_t>(n);
    r.Header.CellSizeX = r.Header.CellSizeY = kCell;
    r.Header.ZStep = 0.001f;
    r.Cells.assign(size_t(n) * n, -32767);
    for (int i = 0; i < n; ++i) r.RowTable.push_back(r.Cells.data() + size_t(i) * n);
    return r;
}

void BM_CrestSurface(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TGeometry& g = Geometry(n);
    auto profile = std::make_unique<TProfileTable>();
    const TProfilePoint points[] = {{11, 0, 0}, {10, 1, 1}};
    ResampleProfile(points, 2, *profile, 1, 1);
    for (auto _ : state) {
        state.PauseTiming();
        TReliefWork r = Raster(n);
        StartWithNoInput();
        state.ResumeTiming();
        if (!FillCrestSurfaceRaster(g.area, g.crest, 2, *profile, 0.0f, 1, false, r)) state.SkipWithError("Esc");
    }
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n * n, benchmark::Counter::kIsRate);
}

void BM_ScipyCKDTree(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TGeometry& g = Geometry(n);
    const std::string timeFile = Folder().folder + "ckdtree.txt";
    const std::string script =
        "import sys, time, numpy as np\n"
        "from scipy.spatial import cKDTree\n"
        "pts = np.loadtxt(sys.argv[1])\n"
        "na = int(sys.argv[5])\n"
        "def dense(p):\n"
        "    out = []\n"
        "    for a, b in zip(p[:-1], p[1:]):\n"
        "        k = max(1, int(np.hypot(*(b - a)) / 0.01))\n"
        "        t = np.arange(k)[:, None] / k\n"
        "        out.append(a + t * (b - a))\n"
        "    return np.vstack(out)\n"
        "bd, cr = dense(pts[:na]), dense(pts[na:])\n"
        "n = int(sys.argv[2]); cell = float(sys.argv[3])\n"
        "xs = np.arange(n) * cell\n"
        "cells = np.stack(np.meshgrid(xs, xs), -1).reshape(-1, 2)\n"
        "t = time.perf_counter()\n"
        "d1, _ = cKDTree(bd).query(cells)\n"
        "d2, _ = cKDTree(cr).query(cells)\n"
        "open(sys.argv[4], 'w').write(repr(time.perf_counter() - t))\n";
    TimePythonPeer(state, script,
                   {g.file, std::to_string(n), std::to_string(kCell), timeFile, std::to_string(g.area.size())},
                   timeFile, "python3-scipy could not query the cells");
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n * n, benchmark::Counter::kIsRate);
}

void BM_WeaveCrossings(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SetRandomSeed(11);
    std::vector<TVectorRecord> strands;
    double x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        if (i % 11 == 0)
            x = Random() * 200, y = Random() * 200;
        else
            x += Random() * 4 - 2, y += Random() * 4 - 2;
        strands.push_back(
            {static_cast<uint8_t>(i % 11 == 0 ? 11 : 10), static_cast<float>(x), static_cast<float>(y), 0});
    }
    bool several = false;
    SetWeavePathLengths(strands, several);
    size_t found = 0;
    for (auto _ : state) {
        StartWithNoInput();
        std::vector<TWeaveEntry> entries;
        FindWeaveCrossings(strands, 2, entries);
        found = entries.size();
    }
    state.counters["entries"] = static_cast<double>(found);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_CrestSurface)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ScipyCKDTree)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_WeaveCrossings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv, true); }

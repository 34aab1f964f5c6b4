// The pattern fill with domes: a 16-bit relief of 2000 x 2000 cells of 0.05 mm, a circle of
// 90 mm filled with pattern 44 (half ellipsoids of radius 1 mm) on a 1 mm grid, about 6,400
// domes; beside it, in the same run, numpy stamping the same domes by array maximum:
//   BM_PatternFill        ComputePatternFill from the contour file into the working relief
//                         (grid, domes, clearing outside the circle, merge and snapshot)
//   BM_NumpyDomeStamping  the same domes put into a 2000 x 2000 array by np.maximum of a
//                         dome template per grid point, then the cells outside the circle
//                         emptied (timed in the Python process, its start not)
// Reports cells per second (cells of the relief).
//
//   bench_PatternFillBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchReliefs.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Process.h"
#include "reliefpatterns/PatternFillTool.h"

namespace {

using namespace zevo;

constexpr int kSide = 2000;
constexpr float kCell = 0.05f;
constexpr float kRadius = 45.0f;
constexpr float kCentre = 50.0f;
constexpr float kSpacing = 1.0f;

struct TFillSetUp {
    std::string folder;
};

TFillSetUp& SetUp() {
    static TFillSetUp s;
    if (!s.folder.empty()) return s;
    static WorkFolderGuard folder;
    s.folder = folder.folder;
    // The working relief is opened by its bare name, in the current folder.
    if (chdir(s.folder.c_str()) != 0) return s;
    TReliefHeader h{};
    BuildReliefHeader(h, kSide, kSide, 0, 0, kCell, kCell, 0.001f, 0, 0, 0, "Bench");
    WriteZeroRelief(WorkFilePath(kReliefWorkFile), h, 2);
    std::vector<TVectorRecord> circle;
    for (int i = 0; i <= 720; ++i) {
        const double a = 2 * 3.14159265358979 * (i % 720) / 720;
        circle.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(kCentre + kRadius * std::cos(a)),
                          static_cast<float>(kCentre + kRadius * std::sin(a)), 0.0f});
    }
    WriteWorkFile(WorkFilePath(kActiveObjectsFile), circle);
    PlateRect = TWorldRect{0, 0, 0, 0, kSide * kCell, kSide * kCell};
    return s;
}

void Report(benchmark::State& state) {
    const double cells = static_cast<double>(kSide) * kSide;
    state.counters["cells"] = cells;
    state.counters["cells/s"] =
        benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PatternFill(benchmark::State& state) {
    OffScreenGuard screen(1024, 768);
    SetUp();
    FloatReliefMode = 0;
    TPatternFillParams p;
    p.Pattern = 44;
    p.SpacingX = p.SpacingY = kSpacing;
    for (auto _ : state) {
        ComputePatternFill("", p, 0, false);
        if (CalcErrorCode != 0) state.SkipWithError("the pattern fill stopped");
    }
    Report(state);
}

void BM_NumpyDomeStamping(benchmark::State& state) {
    TFillSetUp& s = SetUp();
    const std::string timeFile = s.folder + "numpy.txt";
    const std::string script =
        "import sys, time, numpy as np\n"
        "side, cell, radius, centre, spacing = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), "
        "float(sys.argv[4]), float(sys.argv[5])\n"
        "t = time.perf_counter()\n"
        "z = np.full((side, side), -32767, dtype=np.int16)\n"
        "k = int(round(1.0 / cell))\n"
        "d = np.arange(-k, k + 1) * cell\n"
        "q = d[None, :] ** 2 + d[:, None] ** 2\n"
        "dome = np.where(q < 1, np.rint((np.sqrt(np.maximum(1 - q, 0)) - 0.001) / 0.001), -32767).astype(np.int16)\n"
        "x1, x2, y1, y2 = centre - radius, centre + radius, centre - radius, centre + radius\n"
        "y = y2 - spacing / 2\n"
        "while y >= y1 - spacing:\n"
        "    x = spacing / 2 + x1\n"
        "    r = int(round(y / cell))\n"
        "    while x <= x2 + spacing:\n"
        "        c = int(round(x / cell))\n"
        "        r0, r1, c0, c1 = max(r - k, 0), min(r + k + 1, side), max(c - k, 0), min(c + k + 1, side)\n"
        "        if r0 < r1 and c0 < c1:\n"
        "            sub = dome[r0 - r + k:r1 - r + k, c0 - c + k:c1 - c + k]\n"
        "            np.maximum(z[r0:r1, c0:c1], sub, out=z[r0:r1, c0:c1])\n"
        "        x += spacing\n"
        "    y -= spacing\n"
        "g = np.arange(side) * cell - centre\n"
        "z[(g[None, :] ** 2 + g[:, None] ** 2) >= radius * radius] = -32767\n"
        "elapsed = time.perf_counter() - t\n"
        "open(sys.argv[6], 'w').write(repr(elapsed) + ' ' + str(int((z > 0).sum())))\n";
    for (auto _ : state) {
        const platform::ProcessResult r = platform::RunProgramToEnd(
            {"/usr/bin/python3", "-c", script, std::to_string(kSide), std::to_string(kCell), std::to_string(kRadius),
             std::to_string(kCentre), std::to_string(kSpacing), timeFile});
        double seconds = 0;
        int64_t raised = 0;
        std::ifstream(timeFile) >> seconds >> raised;
        if (!r.Succeeded() || !(seconds > 0) || raised == 0) {
            state.SkipWithError("python3-numpy could not stamp the domes");
            break;
        }
        state.SetIterationTime(seconds);
    }
    Report(state);
}

BENCHMARK(BM_PatternFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NumpyDomeStamping)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }

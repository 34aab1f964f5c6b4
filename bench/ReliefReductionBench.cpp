// The block reduction and the cutter-correction filter of the relief core on a relief of
// 2000 x 2000 cells of 0.05 mm (and 200 x 200 for the quick run), file to file, each
// beside its outside peer in the same run:
//
//   BM_ReduceBy4          ReduceReliefFile16 with rx = ry = 4 (the block maximum)
//   BM_NumpyBlockMax      numpy reads the file, reshapes it into 4 x 4 blocks, takes their
//                         maximum and writes the reduced file; timed inside Python
//   BM_CutterCorrection   RunCutterCorrection with a ball of 0.5 mm (border, two offset
//                         passes, two mirrors, crop)
//   BM_ScipyClosing       scipy.ndimage.grey_closing with the ball as structure, file to
//                         file, timed inside Python
//
//   bench_ReliefReductionBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchReliefs.h"
#include "BenchWorkFolder.h"
#include "core/QuietFiles.h"
#include "core/ReliefHeader.h"
#include "platform/Process.h"
#include "relief/ReliefFilterMenu.h"
#include "relief/ReliefReduction.h"

namespace {

using namespace zevo;

constexpr float kCell = 0.05f;
constexpr float kBall = 0.5f;

void Report(benchmark::State& state) {
    const double cells = static_cast<double>(state.range(0)) * static_cast<double>(state.range(0));
    state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReduceBy4(benchmark::State& state) {
    RandomReliefFolder folder(static_cast<int32_t>(state.range(0)), 4000, kCell);
    for (auto _ : state) {
        ReliefStatus = 0;
        ReduceReliefFile16(folder.source, folder.guard.folder + "REDUCED.TMR", 4, 4);
        if (ReliefStatus != 0) state.SkipWithError("the reduction failed");
    }
    Report(state);
}

void BM_CutterCorrection(benchmark::State& state) {
    RandomReliefFolder folder(static_cast<int32_t>(state.range(0)), 4000, kCell);
    TCutterFilterSettings s{};
    s.Size = kBall;
    s.Shape = 1;
    s.Mode = 2;
    for (auto _ : state) {
        state.PauseTiming();
        folder.PutBack();
        state.ResumeTiming();
        if (!RunCutterCorrection(s)) state.SkipWithError("the cutter correction failed");
    }
    Report(state);
}

constexpr const char* kPythonScript =
    "import sys, time, numpy\n"
    "src, dst, result, kind = sys.argv[1:5]\n"
    "if kind == 'closing':\n"
    "    from scipy import ndimage\n"
    "t0 = time.perf_counter()\n"
    "raw = open(src, 'rb').read()\n"
    "head = bytearray(raw[:128])\n"
    "rows, cols = (int(v) for v in numpy.frombuffer(raw[2:6], '<u2'))\n"
    "c = numpy.frombuffer(raw[128:], '<i2').reshape(rows, cols)\n"
    "if kind == 'blockmax':\n"
    "    out = c.reshape(rows // 4, 4, cols // 4, 4).max(axis=(1, 3)).astype('<i2')\n"
    "else:\n"
    "    r = int(round(float(sys.argv[5]) / float(sys.argv[6])))\n"
    "    y, x = numpy.mgrid[-r:r + 1, -r:r + 1]\n"
    "    d2 = (x * x + y * y).astype(float)\n"
    "    inside = d2 <= r * r\n"
    "    ball = numpy.where(inside, numpy.sqrt(numpy.maximum(r * r - d2, 0)) * float(sys.argv[6]) / 0.001, 0)\n"
    "    out = numpy.rint(ndimage.grey_closing(c.astype(float), structure=ball, footprint=inside,\n"
    "                                          mode='nearest')).astype('<i2')\n"
    "with open(dst, 'wb') as f:\n"
    "    f.write(head)\n"
    "    f.write(out.tobytes())\n"
    "t1 = time.perf_counter()\n"
    "open(result, 'w').write('%.6f' % (t1 - t0))\n";

void RunPython(benchmark::State& state, const std::vector<std::string>& arguments) {
    RandomReliefFolder folder(static_cast<int32_t>(state.range(0)), 4000, kCell);
    const std::string result = folder.guard.folder + "python.txt";
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", kPythonScript, folder.source,
                                     folder.guard.folder + "PEER.TMR", result};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    for (auto _ : state) {
        std::filesystem::remove(result);
        const platform::ProcessResult r = platform::RunProgramToEnd(argv);
        double seconds = 0;
        std::FILE* f = std::fopen(result.c_str(), "r");
        const int fields = f ? std::fscanf(f, "%lf", &seconds) : 0;
        if (f) std::fclose(f);
        if (!r.Succeeded() || fields != 1) {
            state.SkipWithError("python3-numpy or python3-scipy could not run the script");
            break;
        }
        state.SetIterationTime(seconds);
    }
    Report(state);
}

void BM_NumpyBlockMax(benchmark::State& state) { RunPython(state, {"blockmax"}); }
void BM_ScipyClosing(benchmark::State& state) {
    RunPython(state, {"closing", std::to_string(kBall), std::to_string(kCell)});
}

BENCHMARK(BM_ReduceBy4)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NumpyBlockMax)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CutterCorrection)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ScipyClosing)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv, true); }

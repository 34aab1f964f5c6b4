// Tilting and levelling the relief working file at 500 x 500 and 4000 x 4000 cells (32 MB
// per 16-bit copy), file to file, each beside numpy doing the same in the same run:
//
//   BM_TiltRelief   TiltReliefByRises (a 1000, b -500): the range pass over every cell,
//                   the undo copy and the rewritten file shifted to 0
//   BM_NumpyTilt    numpy reads the file, tilts it (float32 quotients, halves to even),
//                   shifts it to 0 and writes the new file; timed inside the Python
//                   process (its start and the import of numpy are not counted)
//   BM_LevelRange   LevelReliefRange of the raw range 2000 .. 6000 to 4000
//   BM_NumpyLevel   numpy.where of the same range, file to file, timed the same way
//
// The working file is put back before each round, outside the timing.
//
//   bench_ReliefCorrectionBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchReliefs.h"
#include "BenchWorkFolder.h"
#include "core/ReliefHeader.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "relief/ReliefLevelling.h"
#include "relief/ReliefTilt.h"

namespace {

using namespace zevo;

constexpr int32_t kRiseA = 1000, kRiseB = -500;
constexpr int16_t kLevelFrom = 2000, kLevelTo = 6000, kLevel = 4000;

void Report(benchmark::State& state) {
    const double cells = static_cast<double>(state.range(0)) * static_cast<double>(state.range(0));
    state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TiltRelief(benchmark::State& state) {
    RandomReliefFolder folder(static_cast<int32_t>(state.range(0)), 10000, 0.1f);
    for (auto _ : state) {
        state.PauseTiming();
        folder.PutBack();
        state.ResumeTiming();
        if (!TiltReliefByRises(kRiseA, kRiseB)) state.SkipWithError("the tilt was refused");
    }
    Report(state);
}

void BM_LevelRange(benchmark::State& state) {
    RandomReliefFolder folder(static_cast<int32_t>(state.range(0)), 10000, 0.1f);
    for (auto _ : state) {
        state.PauseTiming();
        folder.PutBack();
        state.ResumeTiming();
        if (!LevelReliefRange(kLevelFrom, kLevelTo, kLevel)) state.SkipWithError("the levelling did not finish");
    }
    Report(state);
}

constexpr const char* kNumpyScript =
    "import sys, time, numpy\n"
    "src, dst, result, kind = sys.argv[1:5]\n"
    "t0 = time.perf_counter()\n"
    "raw = open(src, 'rb').read()\n"
    "head = bytearray(raw[:128])\n"
    "rows, cols = (int(v) for v in numpy.frombuffer(raw[2:6], '<u2'))\n"
    "c = numpy.frombuffer(raw[128:], '<i2').reshape(rows, cols)\n"
    "if kind == 'tilt':\n"
    "    a, b = int(sys.argv[5]), int(sys.argv[6])\n"
    "    qa = numpy.float32(a) / numpy.float32(cols - 1)\n"
    "    qb = numpy.float32(b) / numpy.float32(rows - 1)\n"
    "    gc = numpy.rint(numpy.arange(cols) * numpy.float64(qa)).astype(numpy.int32)\n"
    "    gr = numpy.rint(numpy.arange(rows) * numpy.float64(qb)).astype(numpy.int32)\n"
    "    t = c.astype(numpy.int32) + gc[None, :] + gr[:, None]\n"
    "    t -= t.min()\n"
    "    out = t.astype('<i2')\n"
    "else:\n"
    "    lo, hi, level = (int(v) for v in sys.argv[5:8])\n"
    "    out = numpy.where((c >= lo) & (c <= hi), numpy.int16(level), c).astype('<i2')\n"
    "head[6:10] = numpy.array([out.min(), out.max()], '<i2').tobytes()\n"
    "with open(dst, 'wb') as f:\n"
    "    f.write(head)\n"
    "    f.write(out.tobytes())\n"
    "t1 = time.perf_counter()\n"
    "open(result, 'w').write('%.6f' % (t1 - t0))\n";

void RunNumpy(benchmark::State& state, const std::vector<std::string>& arguments) {
    RandomReliefFolder folder(static_cast<int32_t>(state.range(0)), 10000, 0.1f);
    const std::string result = folder.guard.folder + "numpy.txt";
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", kNumpyScript, folder.source,
                                     folder.guard.folder + "NUMPY.TMR", result};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    for (auto _ : state) {
        std::filesystem::remove(result);
        const platform::ProcessResult r = platform::RunProgramToEnd(argv);
        double seconds = 0;
        std::FILE* f = std::fopen(result.c_str(), "r");
        const int fields = f ? std::fscanf(f, "%lf", &seconds) : 0;
        if (f) std::fclose(f);
        if (!r.Succeeded() || fields != 1) {
            state.SkipWithError("python3-numpy could not run the script");
            break;
        }
        state.SetIterationTime(seconds);
    }
    Report(state);
}

void BM_NumpyTilt(benchmark::State& state) {
    RunNumpy(state, {"tilt", std::to_string(kRiseA), std::to_string(kRiseB)});
}

void BM_NumpyLevel(benchmark::State& state) {
    RunNumpy(state, {"level", std::to_string(kLevelFrom), std::to_string(kLevelTo), std::to_string(kLevel)});
}

BENCHMARK(BM_TiltRelief)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NumpyTilt)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_LevelRange)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NumpyLevel)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv, true); }

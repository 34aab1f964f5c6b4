// The sand texture against numpy:
//   BM_SandTexture     ComputeSandTexture (density 3, ADD, scatter 0.2 mm) of an n x n
//                      16-bit relief of cells 100 / n mm, inside a circle of 90 mm: the
//                      scan, the grains, the merge into the working file and the snapshot
//   BM_SandAfterNumpy  numpy drawing the same per-cell choice over the same mask: a third
//                      of the cells inside the circle get lower + random x scatter, as
//                      raw heights added to the relief (timed in the Python process; its
//                      start and the reading of the file not)
// The argument is n (500 for the quick run, 2000 for the figures). Reports cells per second.
//
//   bench_SandTextureBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "PythonPeer.h"
#include "BenchWorkFolder.h"
#include "core/ReliefFiles.h"
#include "core/ReliefHeader.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "platform/Process.h"
#include "relief/ReliefWork.h"
#include "reliefpatterns/SandTextureTool.h"

namespace {

using namespace zevo;

constexpr float kSide = 100.0f;
constexpr float kRadius = 45.0f;

WorkFolderGuard& Folder() {
    static WorkFolderGuard folder;
    return folder;
}

// The working relief of n x n cells, every cell 0, as the file the tool reads.
std::vector<uint8_t> ReliefBytes(int n) {
    TReliefHeader h{};
    h.Format = kReliefFormat16;
    h.Rows = h.Columns = static_cast<uint16_t>(n);
    h.CellSizeX = h.CellSizeY = kSide / static_cast<float>(n - 1);
    h.ZStep = 0.001f;
    h.MaxRaw = 1;
    h.MaxHeight = 0.001f;
    h.Title = "SAND";
    std::vector<uint8_t> bytes(sizeof h + size_t(n) * n * 2, 0);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

void WriteInputs(int n) {
    const std::vector<uint8_t> relief = ReliefBytes(n);
    std::ofstream(Folder().folder + kReliefWorkFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(relief.data()), static_cast<std::streamsize>(relief.size()));
    std::vector<TVectorRecord> circle;
    for (int i = 0; i <= 720; ++i) {
        const double a = i * M_PI / 360.0;
        circle.push_back(TVectorRecord{static_cast<uint8_t>(i == 0 ? 11 : 10),
                                       static_cast<float>(kSide / 2 + kRadius * std::cos(a)),
                                       static_cast<float>(kSide / 2 + kRadius * std::sin(a)), 0.0f});
    }
    WriteWorkFile(WorkFilePath(kActiveObjectsFile), circle);
    ReliefFileName = WorkFilePath(kReliefWorkFile);
}

void Rates(benchmark::State& state, int n) {
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n * n, benchmark::Counter::kIsRate);
}

void BM_SandTexture(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        WriteInputs(n);
        state.ResumeTiming();
        ComputeSandTexture(3, kCombineAdd, false, 0.0f, 0.2f);
        if (CalcErrorCode != 0) {
            state.SkipWithError("the sand texture stopped");
            break;
        }
    }
    // The share of the cells that got a grain (about a third of the circle's 63.6 %).
    std::ifstream file(Folder().folder + kReliefWorkFile, std::ios::binary);
    std::vector<int16_t> cells(size_t(n) * n);
    file.seekg(128);
    file.read(reinterpret_cast<char*>(cells.data()), static_cast<std::streamsize>(cells.size() * 2));
    size_t grains = 0;
    for (int16_t c : cells) grains += c > 0 ? 1 : 0;
    state.counters["grains"] = static_cast<double>(grains) / static_cast<double>(cells.size());
    Rates(state, n);
}

void BM_SandAfterNumpy(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    WriteInputs(n);
    const std::string timeFile = Folder().folder + "numpy.txt";
    const std::string script =
        "import sys, time, numpy as np\n"
        "n = int(sys.argv[2])\n"
        "relief = np.fromfile(sys.argv[1], dtype=np.int16, offset=128).reshape(n, n)\n"
        "cell = 100.0 / (n - 1)\n"
        "rng = np.random.default_rng()\n"
        "t = time.perf_counter()\n"
        "yy, xx = np.mgrid[0:n, 0:n] * cell\n"
        "mask = (xx - 50.0) ** 2 + (yy - 50.0) ** 2 < 45.0 ** 2\n"
        "chosen = mask & (rng.integers(0, 3, size=(n, n)) == 0)\n"
        "grains = np.rint((rng.random((n, n)) * 0.2) / 0.001).astype(np.int32)\n"
        "out = np.clip(relief + np.where(chosen, grains, 0), -32766, 32767).astype(np.int16)\n"
        "open(sys.argv[3], 'w').write(repr(time.perf_counter() - t))\n";
    TimePythonPeer(state, script, {Folder().folder + kReliefWorkFile, std::to_string(n), timeFile}, timeFile,
                   "python3-numpy could not texture the relief");
    Rates(state, n);
}

BENCHMARK(BM_SandTexture)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SandAfterNumpy)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }

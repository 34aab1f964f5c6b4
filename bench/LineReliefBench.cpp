// The line relief (ComputeLineReliefRaster, linear rise, step 1) of an n x n relief of 1 mm
// cells inside one contour of 10,000 segments (a wavy ring around the middle), the ridge a
// line through the middle; beside scipy's exact Euclidean distance transform
// (ndimage.distance_transform_edt) of the same contour's inside raster in the same run
// (timed in the Python process; its start and the reading of the raster not).
//   BM_LineRelief                the tool's scan with the quadtree-indexed contour distance,
//                                on every core (threads 0) and on the calling thread alone (1)
//   BM_ScipyDistanceTransformEdt scipy on the inside mask (1 inside, 0 outside)
//   BM_OpenCvDistanceTransform   OpenCV's distanceTransform (L2, precise mask) on the same
//                                mask, with OpenCV's own threads
// The first argument is n (500 for the quick run, 2000 for the figures). Reports cells per
// second and the threads used.
//
//   bench_LineReliefBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchMain.h"
#include "PythonPeer.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "platform/Process.h"
#include "relief/ContourFill.h"
#include "relief/ReliefWork.h"
#include "relieftools/ContourSpans.h"
#include "relieftools/LineReliefTool.h"
#include "platform/SystemInfo.h"

namespace {

using namespace zevo;

constexpr int kSegments = 10000;
constexpr double kPi = 3.141592653589793;

struct TInput {
    std::vector<TVectorRecord> contour;
    TWorldRect box{};
    std::string maskFile;
    int64_t inside = 0;
};

TReliefWork Raster(int n) {
    TReliefWork r;
    r.Header.Format = kReliefFormat16;
    r.Header.Rows = r.Header.Columns = static_cast<uint16_t>(n);
    r.Header.CellSizeX = r.Header.CellSizeY = 1.0f;
    r.Header.ZStep = 0.01f;
    r.Cells.assign(static_cast<size_t>(n) * n, -32767);
    for (int i = 0; i < n; ++i) r.RowTable.push_back(r.Cells.data() + static_cast<size_t>(i) * n);
    return r;
}

TInput& Input(int n) {
    static std::map<int, std::unique_ptr<TInput>> made;
    std::unique_ptr<TInput>& in = made[n];
    if (in) return *in;
    static WorkFolderGuard folder;
    in = std::make_unique<TInput>();
    const double c = n / 2.0, radius = n * 0.42, wave = n * 0.04;
    for (int k = 0; k <= kSegments; ++k) {
        const double a = 2 * kPi * (k % kSegments) / kSegments, r = radius + wave * std::sin(a * 37);
        in->contour.push_back({static_cast<uint8_t>(k == 0 ? 11 : 10), static_cast<float>(c + r * std::cos(a)),
                               static_cast<float>(c + r * std::sin(a)), 0});
    }
    in->box = RecordsBox(in->contour.data(), in->contour.size());
    TReliefWork mask = Raster(n);
    int32_t row = 0;
    FillContourInReliefWork(mask, row, in->contour, static_cast<int32_t>(in->contour.size()), in->box, 1, true, false);
    std::vector<uint8_t> bytes(mask.Cells.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = mask.Cells[i] == 1 ? 1 : 0;
        in->inside += bytes[i];
    }
    in->maskFile = folder.folder + "mask" + std::to_string(n) + ".u8";
    std::ofstream(in->maskFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return *in;
}

void Report(benchmark::State& state, int n) {
    state.counters["cells"] = static_cast<double>(n) * n;
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(n) * n * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_LineRelief(benchmark::State& state) {
    OffScreenGuard screen(1024, 768);
    const int n = static_cast<int>(state.range(0));
    LineReliefThreads = static_cast<int32_t>(state.range(1));
    TInput& in = Input(n);
    const TRidgeLine ridge{TVectorRecord2D{10, n * 0.3f, n * 0.5f}, TVectorRecord2D{10, n * 0.7f, n * 0.5f}};
    for (auto _ : state) {
        state.PauseTiming();
        TReliefWork raster = Raster(n);
        std::vector<TVectorRecord> records = in.contour;
        state.ResumeTiming();
        ComputeLineReliefRaster(raster, records, static_cast<int32_t>(records.size()), in.box, ridge, 5.0f, 0, 1, false);
        benchmark::DoNotOptimize(raster.Cells.data());
        if (raster.RowTable[static_cast<size_t>(n / 2)][n / 2] <= 0) state.SkipWithError("the ridge was not raised");
    }
    Report(state, n);
    state.counters["threads"] = LineReliefThreads > 0 ? LineReliefThreads : platform::UsableCpuCount();
    LineReliefThreads = 0;
}

// Runs a Python peer on the inside mask; transform is the statement that makes `d` from the
// mask `m` (n x n bytes), timed alone.
void RunMaskPeer(benchmark::State& state, const std::string& imports, const std::string& transform,
                 const std::string& tag, const char* failure) {
    const int n = static_cast<int>(state.range(0));
    TInput& in = Input(n);
    const std::string timeFile = in.maskFile + "." + tag;
    const std::string script = "import sys, time, numpy as np\n" + imports +
                               "n = int(sys.argv[2])\n"
                               "m = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(n, n)\n"
                               "t = time.perf_counter()\n" +
                               transform +
                               "\nopen(sys.argv[3], 'w').write(repr(time.perf_counter() - t))\n";
    TimePythonPeer(state, script, {in.maskFile, std::to_string(n), timeFile}, timeFile, failure);
    Report(state, n);
}

void BM_ScipyDistanceTransformEdt(benchmark::State& state) {
    RunMaskPeer(state, "from scipy import ndimage\n", "d = ndimage.distance_transform_edt(m)", "scipytime",
                "python3-scipy could not transform the raster");
}

void BM_OpenCvDistanceTransform(benchmark::State& state) {
    RunMaskPeer(state, "import cv2\n", "d = cv2.distanceTransform(m, cv2.DIST_L2, cv2.DIST_MASK_PRECISE)", "cvtime",
                "python3-opencv could not transform the raster");
}

// A run of the small size takes milliseconds, so that one time slice lost to another
// program on a busy machine changes it by half: each repetition is the mean of several
// runs, the same number for the tool and its peers.
constexpr int kRunsSmall = 5, kRunsLarge = 3;

// Each size with its runs: the line relief on every core and on one thread, and its peers.
[[maybe_unused]] const bool kRegistered = [] {
    for (const auto& [n, runs] : {std::pair{500, kRunsSmall}, std::pair{2000, kRunsLarge}}) {
        benchmark::RegisterBenchmark("BM_LineRelief", BM_LineRelief)
            ->Args({n, 0})
            ->Args({n, 1})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(runs);
        using Peer = std::pair<const char*, void (*)(benchmark::State&)>;
        for (const auto& [name, peer] : {Peer{"BM_ScipyDistanceTransformEdt", BM_ScipyDistanceTransformEdt},
                                         Peer{"BM_OpenCvDistanceTransform", BM_OpenCvDistanceTransform}})
            benchmark::RegisterBenchmark(name, peer)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(runs);
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv, true); }

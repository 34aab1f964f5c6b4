// The projection onto the relief working file: 1,000,000 path points spread over a
// 4000 x 4000 relief (1000 paths of 1000 points, each step shorter than the projection
// step so that every point is one sample), beside scipy sampling the same points from the
// same raster in the same run:
//   BM_ReliefProjection          ProjectFileOntoRelief from the source file into the target
//                                file (loading the relief, reading, depth, drawing, writing)
//   BM_ScipyMapCoordinates       scipy.ndimage.map_coordinates (order 1) at the same points,
//                                with the cell coordinates computed by numpy (timed in the
//                                Python process; its start and the file reading not)
// Reports points per second.
//
//   bench_ReliefProjectionBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Process.h"
#include "projection/ReliefProjection.h"

namespace {

using namespace zevo;

constexpr int kSize = 4000;      // rows and columns of the relief, cell size 0.1 mm
constexpr int kPaths = 1000;
constexpr int kPathPoints = 1000;

struct TBenchRelief {
    std::string folder;
    std::string source;
    int64_t points = 0;
};

TBenchRelief& Relief() {
    static TBenchRelief t;
    if (!t.source.empty()) return t;
    static WorkFolderGuard folder;
    t.folder = folder.folder;
    TReliefHeader h{};
    BuildReliefHeader(h, kSize, kSize, -10000, 10000, 0.1f, 0.1f, 0.001f, 0.0f, 0.0f, 0.0f, "Bench");
    std::vector<int16_t> cells(static_cast<size_t>(kSize) * kSize);
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            cells[static_cast<size_t>(r) * kSize + c] =
                static_cast<int16_t>(10000.0 * std::sin(r * 0.003) * std::cos(c * 0.002));
    {
        std::ofstream out(t.folder + "RELAR0.TMR", std::ios::binary);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(cells.data()), static_cast<std::streamsize>(cells.size() * 2));
    }
    ReliefFileName = WorkFolder + "RELAR0.TMR";
    // Paths across the relief in both directions, 0.3 mm between points.
    std::vector<TVectorRecord> paths;
    std::vector<float> xy;
    for (int i = 0; i < kPaths; ++i) {
        const float y0 = 1.0f + 0.39f * static_cast<float>(i);
        paths.push_back({op::ContourStart, 1.0f, y0, 0.0f});
        for (int k = 0; k < kPathPoints; ++k) {
            const float x = 1.0f + 0.3f * static_cast<float>(k);
            const float y = y0 + 0.05f * static_cast<float>(k % 7);
            paths.push_back({op::Point3D, x, y, 0.0f});
            xy.insert(xy.end(), {x, y});
        }
    }
    t.source = WorkFolder + "SOURCE.TMP";
    WriteWorkFile(t.source, paths);
    std::ofstream(t.folder + "points.f4", std::ios::binary)
        .write(reinterpret_cast<const char*>(xy.data()), static_cast<std::streamsize>(xy.size() * 4));
    t.points = static_cast<int64_t>(kPaths) * kPathPoints;
    return t;
}

void Report(benchmark::State& state, int64_t points) {
    state.counters["points"] = static_cast<double>(points);
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(points) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReliefProjection(benchmark::State& state) {
    OffScreenGuard screen(1024, 768);
    TBenchRelief& t = Relief();
    TProjectionRecord record{};
    record.StepX = record.StepY = 1.0f;
    record.SourceMode = 'H';
    const std::string target = WorkFolder + "PLAYER.TMP";
    for (auto _ : state) {
        state.PauseTiming();
        CreateEmptyFile(target);
        state.ResumeTiming();
        bool abort = false;
        ProjectFileOntoRelief(record, t.source, target, abort, 0.0f);
        const int32_t written = GetFileSizeBytes(target) / static_cast<int32_t>(sizeof(TVectorRecord));
        if (CalcErrorCode != 0 || written < kPaths * 2) state.SkipWithError("the projection was not written");
    }
    Report(state, t.points);
}

void BM_ScipyMapCoordinates(benchmark::State& state) {
    TBenchRelief& t = Relief();
    const std::string timeFile = t.folder + "scipy.txt";
    const std::string script =
        "import sys, time, numpy as np\n"
        "from scipy.ndimage import map_coordinates\n"
        "folder, size = sys.argv[1], int(sys.argv[2])\n"
        "raw = np.fromfile(folder + 'RELAR0.TMR', '<i2')[64:].reshape(size, size).astype(np.float32)\n"
        "p = np.fromfile(folder + 'points.f4', '<f4').reshape(-1, 2)\n"
        "t = time.perf_counter()\n"
        "c = p[:, 0] / np.float32(0.1)\n"
        "r = (size - 1) - p[:, 1] / np.float32(0.1)\n"
        "depth = (np.float32(10000) - map_coordinates(raw, [r, c], order=1)) * np.float32(0.001)\n"
        "elapsed = time.perf_counter() - t\n"
        "open(sys.argv[3], 'w').write(repr(elapsed) + ' ' + str(depth.size))\n";
    int64_t points = 0;
    for (auto _ : state) {
        const platform::ProcessResult r =
            platform::RunProgramToEnd({"/usr/bin/python3", "-c", script, t.folder, std::to_string(kSize), timeFile});
        double seconds = 0;
        std::ifstream(timeFile) >> seconds >> points;
        if (!r.Succeeded() || !(seconds > 0)) {
            state.SkipWithError("python3-scipy could not sample the relief");
            break;
        }
        state.SetIterationTime(seconds);
    }
    Report(state, points);
}

BENCHMARK(BM_ReliefProjection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ScipyMapCoordinates)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }

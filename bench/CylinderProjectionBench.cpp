// The curved-surface projector onto the cylinder: 500 paths of 100 mm across the axis of
// a half-cylinder trough (axis along X at Y 50, radius 50, 50 deep), 50 m of path cut at
// the step 0.05 mm into about 1,000,000 projected records, beside numpy computing the
// trough's depth at the same subdivided points in the same run:
//   BM_CylinderProjection    ProjectOntoCurvedSurface from the source file into the target
//                            file (reading, cutting, depth, merging, drawing, writing)
//   BM_NumpyCylinderDepth    the parts' coordinates made and the depth formula evaluated
//                            by numpy (timed in the Python process, its start not)
//   BM_NumpyCylinderRecordsToFile the same depths made into the same 13-byte records (pen
//                            op, X, Y, Z) and written to a file with numpy's tofile
// Reports records per second.
//
//   bench_CylinderProjectionBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Process.h"
#include "projection/CurvedProjection.h"
#include "projection/CylinderProjection.h"

namespace {

using namespace zevo;

constexpr int kPaths = 500;
constexpr float kPathLength = 100.0f;
constexpr float kStep = 0.05f;

struct TTrough {
    std::string folder;
    std::string source;
    int64_t parts = 0;  // projected parts of all paths
};

TTrough& Trough() {
    static TTrough t;
    if (!t.source.empty()) return t;
    static WorkFolderGuard folder;
    t.folder = folder.folder;
    std::vector<TVectorRecord> paths;
    for (int i = 0; i < kPaths; ++i) {
        const float x = 0.1f * static_cast<float>(i);
        paths.push_back({op::ContourStart, x, 0.0f, 0.0f});
        paths.push_back({op::Point3D, x, kPathLength, 0.0f});
    }
    t.source = WorkFolder + "TROUGH.TMP";
    WriteWorkFile(t.source, paths);
    t.parts = static_cast<int64_t>(kPaths) * CurvedPartCount(kPathLength, kStep);
    return t;
}

TProjectionRecord TroughRecord() {
    TProjectionRecord r{};
    r.AxisIsX = 1;
    r.AxisPosition = 50.0f;
    r.CylinderRadius = 50.0f;
    r.CylinderHeight = 50.0f;
    r.StepX = r.StepY = kStep;
    r.SourceMode = 'H';
    return r;
}

void Report(benchmark::State& state, int64_t records) {
    state.counters["records"] = static_cast<double>(records);
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(records) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CylinderProjection(benchmark::State& state) {
    OffScreenGuard screen(1024, 768);
    TTrough& t = Trough();
    TProjectionRecord record = TroughRecord();
    TCylinderSurface surface;
    const TCurvedKind kind = CylinderKind(record, surface);
    kind.SetUp(false);
    const std::string target = WorkFolder + "PLAYER.TMP";
    int64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CreateEmptyFile(target);
        state.ResumeTiming();
        TCurvedRun run;
        ProjectOntoCurvedSurface(t.source, target, 0.0f, kind, record, run);
        written = GetFileSizeBytes(target) / static_cast<int32_t>(sizeof(TVectorRecord));
        if (CalcErrorCode != 0 || written < t.parts) state.SkipWithError("the projection was not written");
    }
    Report(state, written);
}

void RunNumpy(benchmark::State& state, const std::string& tail) {
    TTrough& t = Trough();
    const std::string timeFile = t.folder + "numpy.txt";
    const std::string script =
        "import sys, time, numpy as np\n"
        "paths, length, step = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])\n"
        "t = time.perf_counter()\n"
        "n = int(np.float32(length) / np.float32(step)) + 1\n"
        "f = np.arange(1, n + 1, dtype=np.float64) / n\n"
        "x = np.repeat(np.arange(paths, dtype=np.float32) * np.float32(0.1), n)\n"
        "y = np.tile((f * length).astype(np.float32), paths)\n"
        "u = y - np.float32(50)\n"
        "r2 = np.float32(2500)\n"
        "s = np.where(u * u > r2, np.float32(-9999.999), np.sqrt(np.maximum(r2 - u * u, 0)))\n"
        "depth = np.where(s > 0, s, np.float32(0))\n" +
        tail +
        "elapsed = time.perf_counter() - t\n"
        "open(sys.argv[4], 'w').write(repr(elapsed) + ' ' + str(depth.size + 0 * x.size))\n";
    int64_t points = 0;
    for (auto _ : state) {
        const platform::ProcessResult r = platform::RunProgramToEnd(
            {"/usr/bin/python3", "-c", script, std::to_string(kPaths), std::to_string(kPathLength),
             std::to_string(kStep), timeFile, t.folder + "numpy.rec"});
        double seconds = 0;
        std::ifstream(timeFile) >> seconds >> points;
        if (!r.Succeeded() || !(seconds > 0)) {
            state.SkipWithError("python3-numpy could not compute the depths");
            break;
        }
        state.SetIterationTime(seconds);
    }
    Report(state, points);
}

void BM_NumpyCylinderDepth(benchmark::State& state) { RunNumpy(state, ""); }

void BM_NumpyCylinderRecordsToFile(benchmark::State& state) {
    RunNumpy(state,
             "rec = np.empty(depth.size, dtype=np.dtype([('op', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')]))\n"
             "rec['op'] = 10\n"
             "rec['op'][::n] = 11\n"
             "rec['x'] = x\n"
             "rec['y'] = y\n"
             "rec['z'] = -depth\n"
             "rec.tofile(sys.argv[5])\n");
}

BENCHMARK(BM_CylinderProjection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NumpyCylinderDepth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_NumpyCylinderRecordsToFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }

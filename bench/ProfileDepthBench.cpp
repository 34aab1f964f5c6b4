// The profile-depth path of a 600 x 400 mm sign (a plate with 260 round letters, about
// 100,000 boundary samples at 0.2 mm), a 3 mm chamfer profile, lines 0.2 mm apart cut
// every 0.2 mm, beside scipy answering the same distance questions in the same run:
//   BM_ProfileDepthPath   the samples bucketed and every line point's depth found and the
//                         path written (the hatch lines made beforehand, outside the timing)
//   BM_ScipyCKDTree       scipy.spatial.cKDTree over the same samples, query of the same
//                         points with distance_upper_bound = L (tree and query timed in
//                         the Python process, its start and file reading not)
// The argument is the sign's size in percent (10: 60 x 40 mm). Reports points per second.
//
//   bench_ProfileDepthBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "PythonPeer.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "machining/ProfileDepthPath.h"
#include "platform/Process.h"
#include "reliefmodel/ProfileTables.h"

namespace {

using namespace zevo;

constexpr float kSpacing = 0.2f;
constexpr float kProfileWidth = 3.0f;
constexpr double kPi = 3.141592653589793;

struct TSign {
    std::string folder;  // POSIX form, for the files the C++ library and Python read
    std::vector<TVectorRecord> lines;
    std::vector<float> heights = std::vector<float>(kProfileHeights);
    float step = kProfileWidth / 9999;
    int64_t points = 0;  // line points whose depth is asked
    std::string samplesFile, pointsFile;
};

// The plate and its letters (260 circles) as contours.
std::vector<TVectorRecord> SignContours(double scale) {
    std::vector<TVectorRecord> r;
    const float w = static_cast<float>(600 * scale), h = static_cast<float>(400 * scale);
    const float plate[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
    for (int i = 0; i < 5; ++i) r.push_back({i == 0 ? op::ContourStart : op::Point, plate[i][0], plate[i][1], 0});
    const int columns = 20, rows = 13;
    const double radius = 0.8 * std::min(w / columns, h / rows) / 2;
    const int segments = 720;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const double cx = (i + 0.5) * w / columns, cy = (j + 0.5) * h / rows;
            for (int k = 0; k <= segments; ++k) {
                const double a = -2 * kPi * k / segments;  // clockwise: a hole in the plate
                r.push_back({k == 0 ? op::ContourStart : op::Point, static_cast<float>(cx + radius * std::cos(a)),
                             static_cast<float>(cy + radius * std::sin(a)), 0});
            }
        }
    return r;
}

TSign& Sign(int percent) {
    static std::vector<std::unique_ptr<TSign>> made(101);
    std::unique_ptr<TSign>& s = made[static_cast<size_t>(percent)];
    if (s) return *s;
    s = std::make_unique<TSign>();
    static WorkFolderGuard folder;
    s->folder = folder.folder;
    const std::string contours = WorkFolder + "SIGN" + std::to_string(percent) + ".TMP";
    WriteVectorRecords(contours, SignContours(percent / 100.0), false);
    HatchForProfile(contours, kSpacing);
    std::vector<TVectorRecord2D> flat;
    ReadWholeFile(WorkFolder + kHatchLinesFile, flat);
    for (const TVectorRecord2D& r : flat) s->lines.push_back({r.Op, r.X, r.Y, 0});
    for (int i = 0; i < kProfileHeights; ++i) s->heights[static_cast<size_t>(i)] = s->step * static_cast<float>(i);

    // The samples and the line points as scipy reads them.
    TPathPointChunks chunks;
    SamplePathFilePoints(contours, chunks, kSpacing, 1.0f);
    std::vector<float> samples;
    for (int32_t i = 0; i < chunks.Total; ++i) {
        const TPathPoint& p = PathPointAt(chunks, i);
        samples.push_back(p.X);
        samples.push_back(p.Y);
    }
    FreePathPointChunks(chunks.ChunkNumber, chunks);
    std::vector<float> points;
    float px = 0, py = 0;
    for (const TVectorRecord& r : s->lines) {
        if (r.Op == op::ContourStart) {
            px = r.X;
            py = r.Y;
            points.push_back(px);
            points.push_back(py);
            continue;
        }
        if (r.Op != op::Point) continue;
        const float dx = r.X - px, dy = r.Y - py;
        const double parts = std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / kSpacing) + 1;
        for (int64_t k = 1; k <= static_cast<int64_t>(parts); ++k) {
            const auto t = static_cast<float>(static_cast<double>(k) / parts);
            points.push_back(px + dx * t);
            points.push_back(py + dy * t);
        }
        px = r.X;
        py = r.Y;
    }
    s->points = static_cast<int64_t>(points.size() / 2);
    s->samplesFile = s->folder + "samples" + std::to_string(percent) + ".f32";
    s->pointsFile = s->folder + "points" + std::to_string(percent) + ".f32";
    std::ofstream(s->samplesFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
    std::ofstream(s->pointsFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(points.data()), static_cast<std::streamsize>(points.size() * 4));
    return *s;
}

void Report(benchmark::State& state, const TSign& s, int64_t samples) {
    state.counters["points"] = static_cast<double>(s.points);
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(s.points) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_ProfileDepthPath(benchmark::State& state) {
    OffScreenGuard screen(1024, 768);
    TSign& s = Sign(static_cast<int>(state.range(0)));
    const std::string contours = WorkFolder + "SIGN" + std::to_string(state.range(0)) + ".TMP";
    const std::string target = WorkFolder + "PATH.TMP";
    int64_t samples = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove((s.folder + "PATH.TMP").c_str());
        state.ResumeTiming();
        TProfileSampleField field;
        TPathPointChunks chunks;
        SamplePathFilePoints(contours, chunks, kSpacing, 1.0f);
        field.AddChunks(chunks);
        FreePathPointChunks(chunks.ChunkNumber, chunks);
        field.SetProfile(s.heights.data(), kProfileWidth, s.step, kProfileWidth);
        field.Build();
        WriteProfileLines(s.lines, field, kSpacing, TProfileWriteRules{false, 0.0005f}, target);
        samples = static_cast<int64_t>(field.Count());
        if (CalcErrorCode != 0) state.SkipWithError("the path was not written");
    }
    Report(state, s, samples);
}

void BM_ScipyCKDTree(benchmark::State& state) {
    TSign& s = Sign(static_cast<int>(state.range(0)));
    const std::string timeFile = s.folder + "scipy.txt";
    const std::string script =
        "import sys, time, numpy as np\n"
        "from scipy.spatial import cKDTree\n"
        "s = np.fromfile(sys.argv[1], dtype=np.float32).reshape(-1, 2)\n"
        "q = np.fromfile(sys.argv[2], dtype=np.float32).reshape(-1, 2)\n"
        "t = time.perf_counter()\n"
        "d, i = cKDTree(s).query(q, distance_upper_bound=float(sys.argv[3]))\n"
        "open(sys.argv[4], 'w').write(repr(time.perf_counter() - t))\n";
    TimePythonPeer(state, script, {s.samplesFile, s.pointsFile, std::to_string(kProfileWidth), timeFile}, timeFile,
                   "python3-scipy could not answer the queries");
    std::ifstream in(s.samplesFile, std::ios::binary | std::ios::ate);
    Report(state, s, static_cast<int64_t>(in.tellg()) / 8);
}

BENCHMARK(BM_ProfileDepthPath)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ScipyCKDTree)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }

// The zone walk of the offset contour clearing on a sheet of letters with islands (letters
// like "O" with one island, "B" with two and "L" with none, 16-sided contours on a 10 mm
// grid), the clearing itself replaced by a counting routine, beside Shapely grouping the
// same contours in the same run:
//   BM_ZoneWalk          RunZoneClearing over the contour file: indexing, the walk over
//                        the zone raster, the contours inside each seed, each group
//                        written to its group file and handed to the counting routine
//   BM_ShapelySTRtree    Shapely's STRtree over the same contours as polygons: each
//                        contour's candidates from the tree, kept when the contour
//                        contains them, every contour no other contains opening a group
//                        (polygons, tree and grouping timed in the Python process, its
//                        start and file reading not)
// Both rows check that they found one group per letter holding every contour. The argument
// is the number of contours. Reports contours per second.
//
//   bench_ZoneWalkBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "machining/OffsetContourClearing.h"
#include "platform/Process.h"

namespace {

using namespace zevo;

constexpr int kSides = 16;
constexpr int kRecordsPerContour = kSides + 1;  // the start, the points, the closing point
constexpr double kPi = 3.141592653589793;

struct TSheet {
    std::string folder;     // POSIX form, for the file Python reads
    std::string contours;   // the program's path form
    std::string pointsFile;
    int64_t count = 0;      // contours
    int64_t letters = 0;    // groups expected
};

void AddRing(std::vector<TVectorRecord>& r, std::vector<float>& xy, double cx, double cy, double radius,
             bool clockwise) {
    for (int k = 0; k <= kSides; ++k) {
        const double a = (clockwise ? -2 : 2) * kPi * (k % kSides) / kSides;
        const auto x = static_cast<float>(cx + radius * std::cos(a)), y = static_cast<float>(cy + radius * std::sin(a));
        r.push_back({k == 0 ? op::ContourStart : op::Point, x, y, 0});
        xy.push_back(x);
        xy.push_back(y);
    }
}

TSheet& Sheet(int64_t count) {
    static std::map<int64_t, std::unique_ptr<TSheet>> made;
    std::unique_ptr<TSheet>& s = made[count];
    if (s) return *s;
    s = std::make_unique<TSheet>();
    static WorkFolderGuard folder;
    s->folder = folder.folder;
    // Letters of 2, 3 and 1 contours in turn, the last one cut short to the count asked.
    const int64_t estimate = count / 2 + 1;
    const auto columns = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(estimate))));
    std::vector<TVectorRecord> records;
    std::vector<float> xy;
    records.reserve(static_cast<size_t>(count * kRecordsPerContour));
    for (int64_t letter = 0; s->count < count; ++letter) {
        const double cx = 10.0 * static_cast<double>(letter % columns) + 5;
        const double cy = 10.0 * static_cast<double>(letter / columns) + 5;
        AddRing(records, xy, cx, cy, 4.0, false);
        ++s->count;
        ++s->letters;
        const int kind = static_cast<int>(letter % 3);
        if (kind == 0 && s->count < count) {
            AddRing(records, xy, cx, cy, 2.0, true);
            ++s->count;
        } else if (kind == 1) {
            for (int i = 0; i < 2 && s->count < count; ++i) {
                AddRing(records, xy, cx, cy + (i == 0 ? 1.6 : -1.6), 1.2, true);
                ++s->count;
            }
        }
    }
    s->contours = WorkFolder + "LETTERS" + std::to_string(count) + ".TMP";
    WriteVectorRecords(s->contours, records, false);
    s->pointsFile = s->folder + "letters" + std::to_string(count) + ".f32";
    std::ofstream(s->pointsFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(xy.data()), static_cast<std::streamsize>(xy.size() * 4));
    return *s;
}

void Report(benchmark::State& state, const TSheet& s, int64_t groups) {
    state.counters["contours"] = static_cast<double>(s.count);
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["contours/s"] =
        benchmark::Counter(static_cast<double>(s.count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// The counting routine in place of the clearing: groups and the contours they hold.
int64_t g_groups = 0;
int64_t g_contours = 0;
void CountGroup(const std::string& file) {
    ++g_groups;
    g_contours += GetRecordCount(file) / kRecordsPerContour;
}

void BM_ZoneWalk(benchmark::State& state) {
    TSheet& s = Sheet(state.range(0));
    ClearingStrategySeam = CountGroup;
    for (auto _ : state) {
        g_groups = 0;
        g_contours = 0;
        CalcErrorCode = 0;
        RunZoneClearing(s.contours);
    }
    ClearingStrategySeam = nullptr;
    if (g_groups != s.letters || g_contours != s.count)
        state.SkipWithError("the zone walk did not give one group per letter with all its contours");
    Report(state, s, g_groups);
}

void BM_ShapelySTRtree(benchmark::State& state) {
    TSheet& s = Sheet(state.range(0));
    const std::string resultFile = s.folder + "shapely.txt";
    const std::string script =
        "import sys, time, warnings, numpy as np\n"
        "warnings.simplefilter('ignore')\n"
        "from shapely.geometry import Polygon\n"
        "from shapely.prepared import prep\n"
        "from shapely.strtree import STRtree\n"
        "rings = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64).reshape(-1, int(sys.argv[2]), 2)\n"
        "t = time.perf_counter()\n"
        "polys = [Polygon(r) for r in rings]\n"
        "tree = STRtree(polys)\n"
        "inside = [[] for _ in polys]\n"
        "contained = [False] * len(polys)\n"
        "for i, p in enumerate(polys):\n"
        "    pp = prep(p)\n"
        "    for j in tree.query_items(p):\n"
        "        if j != i and pp.contains(polys[j]):\n"
        "            inside[i].append(j)\n"
        "            contained[j] = True\n"
        "groups = [[i] + sorted(inside[i]) for i in range(len(polys)) if not contained[i]]\n"
        "seconds = time.perf_counter() - t\n"
        "open(sys.argv[3], 'w').write('%r %d %d' % (seconds, len(groups), sum(len(g) for g in groups)))\n";
    int64_t groups = 0, contours = 0;
    bool ran = true;
    for (auto _ : state) {
        const platform::ProcessResult r = platform::RunProgramToEnd(
            {"/usr/bin/python3", "-c", script, s.pointsFile, std::to_string(kRecordsPerContour), resultFile});
        double seconds = 0;
        std::ifstream(resultFile) >> seconds >> groups >> contours;
        if (!r.Succeeded() || !(seconds > 0)) {
            state.SkipWithError("python3-shapely could not group the contours");
            ran = false;
            break;
        }
        state.SetIterationTime(seconds);
    }
    if (ran && (groups != s.letters || contours != s.count))
        state.SkipWithError("Shapely did not give one group per letter with all its contours");
    Report(state, s, groups);
}

BENCHMARK(BM_ZoneWalk)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ShapelySTRtree)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }

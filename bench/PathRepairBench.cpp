// The path checks of the path library on a million records of crossing polylines (100 wavy
// lines across and 100 down a field of 1000 mm, 5000 points each: 10,000 crossings), beside
// GEOS's noding of the same lines (GEOSNode_r, libgeos-dev); and the joining of 60,000 open
// pieces (15,000 squares in four pieces each, a quarter of them reversed, in shuffled order)
// with their orientation. Reports records (or pieces) per second.
//
//   bench_PathRepairBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <geos_c.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "shell/HookRegistry.h"
#include "shell/ModuleReset.h"
#include "toolpath/ContourJoining.h"
#include "toolpath/CrossingSplit.h"
#include "toolpath/PathChecks.h"

namespace {

using namespace zevo;
namespace script = platform::script;

constexpr int kLinesEachWay = 100;
// Every line must take up exactly this many consecutive records in Setup::crossing, because
// BM_GeosNode cuts the lines out again by stepping through the array with this number.
constexpr int kPointsPerLine = 5000;
constexpr int kSquares = 15000;

using Records = std::vector<TVectorRecord>;

// The records go out as raw structs with no header, so a file holds exactly records.size() times
// sizeof(TVectorRecord) bytes.
void WriteRecords(const std::string& path, const Records& records) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(records.data(), sizeof(TVectorRecord), records.size(), f);
        std::fclose(f);
    }
}

struct Setup {
    std::string folder;
    Records crossing;  // the wavy lines
    Records pieces;    // the pieces of the squares

    Setup() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zevo-bench-pathrepair-XXXXXX";
        folder = mkdtemp(tmpl) ? std::string(tmpl) + "/" : "/tmp/";
        if (chdir(folder.c_str()) != 0) std::abort();
        ResetAllModules();
        RegisterAllHooks();
        SetProgramAndWorkFolder(folder);
        LoadParamStore();
        script::SetScripted(true);
        // Line k of each direction swings by 1 mm around 5 + 10k, so parallel neighbours stay at
        // least 8 mm apart and never meet. The slope is at most 0.7, so a line across and a line
        // down meet exactly once, which gives 100 x 100 crossings.
        for (int k = 0; k < kLinesEachWay; ++k)
            for (int across = 0; across < 2; ++across) {
                const double base = 5.0 + 10.0 * k;
                for (int i = 0; i < kPointsPerLine; ++i) {
                    // Dividing by the count less one puts the last point at exactly 1000, so each
                    // line spans the whole field at a step of about 0.2 mm.
                    const double along = 1000.0 * i / (kPointsPerLine - 1);
                    const double side = base + std::sin(along * 0.7 + k);
                    const double x = across ? side : along, y = across ? along : side;
                    crossing.push_back({static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point),
                                        static_cast<float>(x), static_cast<float>(y), 0});
                }
            }
        // The fixed seed makes the same pieces come out reversed in every run, so timings can be
        // compared.
        std::mt19937 random(60000);
        std::vector<Records> parts;
        for (int s = 0; s < kSquares; ++s) {
            // There are 150 squares to a row at a pitch of 20 mm; square 151 lies at (20, 20).
            // With sides of 10 mm this leaves 10 mm between squares, far more than the gaps within
            // one.
            const float x = 20.0f * static_cast<float>(s % 150), y = 20.0f * static_cast<float>(s / 150);
            // Each piece starts this fraction of its side beyond the corner, 0.002 x 10 mm = 0.02
            // mm, and ends exactly on the next corner. In square 0 the last side ends at (0, 0)
            // and the first starts at (0.02, 0), so neighbouring pieces share no end point.
            const float g = 0.002f;
            const std::vector<std::pair<float, float>> corners{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}};
            for (int side = 0; side < 4; ++side) {
                const auto [ax, ay] = corners[side];
                const auto [bx, by] = corners[(side + 1) % 4];
                Records part{{op::ContourStart, ax + (bx - ax) * g, ay + (by - ay) * g, 0},
                             {op::Point, (ax + bx) / 2, (ay + by) / 2, 0},
                             {op::Point, bx, by, 0}};
                // Reversing the records also moves the ContourStart to the end, so both end codes
                // are set again; the middle record is a Point either way.
                if (random() % 4 == 0) {
                    std::reverse(part.begin(), part.end());
                    part.front().Op = op::ContourStart;
                    part.back().Op = op::Point;
                }
                parts.push_back(part);
            }
        }
        // Whole pieces are shuffled before they are flattened, so the three records of a piece
        // stay together and in order.
        std::shuffle(parts.begin(), parts.end(), random);
        for (const Records& p : parts) pieces.insert(pieces.end(), p.begin(), p.end());
    }
    ~Setup() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// The data is built once, on the first call, and shared by all benchmarks here. Each calls this
// ahead of its timed loop, so the building is not measured.
Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void BM_PathCheck(benchmark::State& state) {
    Setup& s = TheSetup();
    WriteRecords(s.folder + "Check.TMP", s.crossing);
    for (auto _ : state) {
        // The script state is reset and the two box answers are queued afresh in every pass, so no
        // pass depends on what the one before it used up.
        script::Reset();
        script::SetScripted(true);
        script::PushBoxAnswer(1);
        script::PushBoxAnswer(1);
        CheckPathIntersections(s.folder + "Check.TMP", false, false);
    }
    state.counters["crossings"] = benchmark::Counter(LastPathCheck.Crossings);
    // A rate counter is divided by the measured time of all passes together, so the amount has to
    // be the total over all iterations.
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(s.crossing.size()) * state.iterations(),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PathCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SplitAtCrossings(benchmark::State& state) {
    Setup& s = TheSetup();
    WriteRecords(s.folder + "Split.TMP", s.crossing);
    uint8_t status = 0;
    for (auto _ : state) SplitAtCrossings(s.folder + "Split.TMP", s.folder + "Pieces.TMP", status);
    // Only the status of the last pass is reported, as each call is handed the same variable.
    state.counters["status"] = benchmark::Counter(status);
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(s.crossing.size()) * state.iterations(),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitAtCrossings)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GeosNode(benchmark::State& state) {
    Setup& s = TheSetup();
    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> lines;
    // Line n is records n x 5000 to n x 5000 + 4999, in the order the Setup constructor appended
    // them.
    for (size_t start = 0; start < s.crossing.size(); start += kPointsPerLine) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(context, kPointsPerLine, 2);
        for (unsigned i = 0; i < kPointsPerLine; ++i)
            GEOSCoordSeq_setXY_r(context, seq, i, s.crossing[start + i].X, s.crossing[start + i].Y);
        // The line string takes over the coordinate sequence, and the collection below takes over
        // the line strings. Destroying the collection therefore frees them all, and freeing any of
        // them separately would be a double free.
        lines.push_back(GEOSGeom_createLineString_r(context, seq));
    }
    GEOSGeometry* all =
        GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
    int pieces = 0;
    for (auto _ : state) {
        GEOSGeometry* noded = GEOSNode_r(context, all);
        // GEOSNode_r returns null on failure, which shows as -1 in the pieces counter. A result
        // belongs to the caller and is freed within the timed pass, so that cost counts too.
        pieces = noded ? GEOSGetNumGeometries_r(context, noded) : -1;
        if (noded) GEOSGeom_destroy_r(context, noded);
    }
    GEOSGeom_destroy_r(context, all);
    GEOS_finish_r(context);
    state.counters["pieces"] = benchmark::Counter(pieces);
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(s.crossing.size()) * state.iterations(),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GeosNode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JoinOpenContours(benchmark::State& state) {
    Setup& s = TheSetup();
    for (auto _ : state) {
        state.PauseTiming();
        // The loose pieces are written anew before every pass, with the clock stopped, so each
        // pass starts from the same 60,000 open pieces whatever the last call left in the file.
        WriteRecords(s.folder + "Join.TMP", s.pieces);
        state.ResumeTiming();
        JoinOpenContours(s.folder + "Join.TMP", kJoinNoOpenMessage, false, 0.01f);
    }
    // This counts pieces, four to a square, and not records, of which each piece has three.
    state.counters["pieces/s"] =
        benchmark::Counter(4.0 * kSquares * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JoinOpenContours)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

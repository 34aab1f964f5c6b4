// The DXF reader on a generated drawing of about 50 MB (R12: 16 layers, a nested block,
// lines, polylines with bulges, arcs, circles, texts and inserts), beside python3-ezdxf
// reading the same file in the same run:
//   BM_ReadDxfFile      ReadDxfFile into the three work files
//   BM_ImportDxfFile    the whole import: read, flatten, distribute into the 16 layers
//   BM_EzdxfReadfile    ezdxf.readfile on the same file (a Python process, wall time)
// Reports megabytes and entities per second.
//
//   bench_DxfReadBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "core/ArcPoints.h"
#include "core/GeneralSettings.h"
#include "core/VectorChannels.h"
#include "formats/DxfImport.h"
#include "formats/DxfReader.h"
#include "platform/Process.h"
#include "platform/Script.h"

namespace {

using namespace zevo;

// The size is checked before each entity, so the finished file runs over this by at most one
// entity plus the closing pairs.
constexpr size_t kTargetBytes = 50u * 1024 * 1024;

// Filled once by Drawing() and read by each benchmark. An empty name means that the drawing has
// not been written yet.
struct Generated {
    std::string name;
    int64_t entities = 0;
    double megabytes = 0;
};

// A name of a letter and a number ("L3", "T17").
std::string Numbered(char prefix, int64_t n) {
    std::string s(1, prefix);
    s += std::to_string(n);
    return s;
}

// Writes DXF group pairs: the code right-aligned in three columns on one line, the value on the
// next. The stream is only borrowed, so it must stay open until the last pair and be closed by the
// caller.
class Writer {
public:
    explicit Writer(std::FILE* f) : f_(f) {}
    void Pair(int code, const std::string& value) { std::fprintf(f_, "%3d\n%s\n", code, value.c_str()); }
    void Number(int code, double v) {
        char buffer[32];
        // to_chars ignores the locale, so the decimal sign stays a point, and 2.5 becomes
        // "2.5000". It writes no terminator, which is why one is set at r.ptr before the buffer is
        // printed as a string.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 4);
        *r.ptr = '\0';
        std::fprintf(f_, "%3d\n%s\n", code, buffer);
    }

private:
    std::FILE* f_;
};

// The drawing, written once per run into the work folder.
Generated& Drawing() {
    static Generated g;
    if (!g.name.empty()) return g;
    // Static like g, because the benchmarks that run later use the same file; a local guard would
    // end with the first call.
    static WorkFolderGuard folder;
    g.name = folder.folder + "big.dxf";
    std::FILE* f = std::fopen(g.name.c_str(), "wb");
    Writer w(f);
    w.Pair(0, "SECTION");
    w.Pair(2, "HEADER");
    w.Pair(9, "$ACADVER");
    w.Pair(1, "AC1009");
    w.Pair(0, "ENDSEC");
    w.Pair(0, "SECTION");
    w.Pair(2, "TABLES");
    w.Pair(0, "TABLE");
    w.Pair(2, "LAYER");
    for (int i = 0; i < 16; ++i) {
        w.Pair(0, "LAYER");
        // Gives the names "0" and "L1" to "L15". Entities refer to layers by these names, so this
        // loop and the layer choice in the entity loop have to agree.
        w.Pair(2, i == 0 ? std::string("0") : Numbered('L', i));
        w.Pair(70, "0");
        w.Pair(62, "7");
        w.Pair(6, "CONTINUOUS");
    }
    w.Pair(0, "ENDTAB");
    w.Pair(0, "ENDSEC");
    w.Pair(0, "SECTION");
    w.Pair(2, "BLOCKS");
    // The block that the INSERT entities refer to by name. Its base point is the origin, so its
    // line and circle are placed relative to the insertion point.
    w.Pair(0, "BLOCK");
    w.Pair(8, "0");
    w.Pair(2, "PART");
    w.Number(10, 0);
    w.Number(20, 0);
    w.Pair(70, "0");
    w.Pair(0, "LINE");
    w.Pair(8, "L1");
    w.Number(10, 0);
    w.Number(20, 0);
    w.Number(11, 5);
    w.Number(21, 2);
    w.Pair(0, "CIRCLE");
    w.Pair(8, "L2");
    w.Number(10, 2);
    w.Number(20, 2);
    w.Number(40, 1.5);
    w.Pair(0, "ENDBLK");
    w.Pair(0, "ENDSEC");
    w.Pair(0, "SECTION");
    w.Pair(2, "ENTITIES");
    int64_t n = 0;
    // ftell also counts bytes still in the stream's buffer, so no flush is needed. As the test
    // stands between entities, none is cut off in the middle.
    for (int64_t i = 0; std::ftell(f) < static_cast<long>(kTargetBytes); ++i) {
        // Places the entities on a grid of 1000 per row, 3 units apart: i = 2345 gives x = 345 * 3
        // = 1035 and y = 2 * 3 = 6.
        const double x = static_cast<double>(i % 1000) * 3.0, y = static_cast<double>(i / 1000) * 3.0;
        // Runs through L1 to L15 and leaves layer "0" without direct entities. As 6 and 15 share
        // the factor 3, each kind of entity meets only five layers; the lines, for example, fall
        // on L1, L4, L7, L10 and L13.
        const std::string layer = Numbered('L', 1 + i % 15);
        switch (i % 6) {
            case 0:
                w.Pair(0, "LINE");
                w.Pair(8, layer);
                w.Number(10, x);
                w.Number(20, y);
                w.Number(11, x + 2.5);
                w.Number(21, y + 1.25);
                break;
            case 1:
                w.Pair(0, "ARC");
                w.Pair(8, layer);
                w.Number(10, x);
                w.Number(20, y);
                w.Number(40, 1.2);
                w.Number(50, 15);
                w.Number(51, 160);
                break;
            case 2:
                w.Pair(0, "CIRCLE");
                w.Pair(8, layer);
                w.Number(10, x);
                w.Number(20, y);
                w.Number(40, 0.8);
                break;
            case 3:
                w.Pair(0, "POLYLINE");
                w.Pair(8, layer);
                w.Pair(66, "1");
                w.Pair(70, "1");
                // The corners run (0,0), (2,0), (2,2), (0,2) from x, y, and flag 70 = 1 closes the
                // square. A bulge is the tangent of a quarter of the arc's angle and belongs to
                // the segment that starts at its vertex, so 0.4 at v = 1 turns the right side into
                // an arc of about 87 degrees.
                for (int v = 0; v < 4; ++v) {
                    w.Pair(0, "VERTEX");
                    w.Pair(8, layer);
                    w.Number(10, x + (v == 1 || v == 2 ? 2 : 0));
                    w.Number(20, y + (v >= 2 ? 2 : 0));
                    w.Number(42, v == 1 ? 0.4 : 0.0);
                }
                w.Pair(0, "SEQEND");
                break;
            case 4:
                w.Pair(0, "TEXT");
                w.Pair(8, layer);
                w.Number(10, x);
                w.Number(20, y);
                w.Number(40, 1.0);
                w.Pair(1, Numbered('T', i));
                break;
            default:
                w.Pair(0, "INSERT");
                w.Pair(8, layer);
                w.Pair(2, "PART");
                w.Number(10, x);
                w.Number(20, y);
                w.Number(41, 0.5);
                w.Number(42, 0.5);
                w.Number(50, 30);
                break;
        }
        // A polyline counts as one entity with its vertices and SEQEND, and an insert counts as
        // one whatever its block holds.
        ++n;
    }
    w.Pair(0, "ENDSEC");
    w.Pair(0, "EOF");
    // Has to be taken before fclose, as the position comes from the open stream. The unit is 1024
    // * 1024 bytes.
    g.megabytes = static_cast<double>(std::ftell(f)) / (1024.0 * 1024.0);
    std::fclose(f);
    g.entities = n;
    return g;
}

void Report(benchmark::State& state, const Generated& g) {
    state.counters["MB"] = g.megabytes;
    // The value is that of a single iteration; the library multiplies it by the iteration count
    // and divides by the time. 50 MB read three times in 1.5 s shows as 100 MB/s.
    state.counters["MB/s"] = benchmark::Counter(g.megabytes, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(g.entities), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadDxfFile(benchmark::State& state) {
    // Called ahead of the loop, so that writing the drawing on first use stays out of the measured
    // time.
    const Generated& g = Drawing();
    for (auto _ : state) {
        uint8_t status = 0, flags = 0;
        ReadDxfFile(g.name, WorkFolder + "VekAR3.TMP", WorkFolder + "VekAR2.TMP", WorkFolder + "Linetype.TMP", status,
                    flags);
        if (status != kDxfOk) state.SkipWithError("the drawing was not read");
    }
    Report(state, g);
}

void BM_ImportDxfFile(benchmark::State& state) {
    const Generated& g = Drawing();
    // The highest layer index, not a count: 0 to 15 matches the 16 layers of the drawing.
    MaxLayer = 15;
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the layer files of an earlier pass, so that each import starts from the same
        // state. Removing a file that does not exist is no error here.
        for (int i = 0; i <= MaxLayer; ++i) std::filesystem::remove(LayerFileName(i));
        std::filesystem::remove(WorkFolder + "HS01.TMP");
        platform::script::PushBoxAnswer(7);  // keep the tool names
        platform::script::PushBoxAnswer(1);  // the sign text takes its first 4000 texts
        state.ResumeTiming();
        ImportDxfFile(g.name, false);
    }
    Report(state, g);
}

void BM_EzdxfReadfile(benchmark::State& state) {
    const Generated& g = Drawing();
    for (auto _ : state) {
        // With -c, the argument after the script arrives as sys.argv[1], so the path needs no
        // quoting inside the Python text. The time includes starting the interpreter and importing
        // ezdxf.
        const platform::ProcessResult r =
            platform::RunProgramToEnd({"/usr/bin/python3", "-c", "import sys, ezdxf; ezdxf.readfile(sys.argv[1])", g.name});
        if (!r.Succeeded()) state.SkipWithError("python3-ezdxf could not read the drawing");
    }
    Report(state, g);
}

BENCHMARK(BM_ReadDxfFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportDxfFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// Real time is essential here: the work is done in a child process, which this process's own CPU
// time would not show.
BENCHMARK(BM_EzdxfReadfile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv, true); }

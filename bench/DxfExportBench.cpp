// The DXF export of line records (form 1, 3 decimals, no arc fitting) beside python3-ezdxf
// writing the same LINE entities as an R12 file in the same run:
//   BM_WriteDxfFile/<lines>      WriteDxfFile of a vector file of <lines> op-10 records
//   BM_EzdxfWriteR12/<lines>     ezdxf: a new R12 drawing, add_line per line, saveas (a
//                                Python process, wall time, reading the same coordinates)
// Reports lines per second. The smallest size runs in `make test`.
//
//   bench_DxfExportBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "formats/DxfExport.h"
#include "platform/Process.h"

namespace {

using namespace zevo;

// The source of n lines: one contour start and n points on a zigzag (x, y in mm), and the
// same coordinates as text ("x1 y1 x2 y2" a line) for the ezdxf peer.
struct Source {
    int64_t lines = 0;
    std::string vectorFile;
    std::string textFile;
};

WorkFolderGuard& Folder() {
    static WorkFolderGuard folder;
    return folder;
}

const Source& SourceOf(int64_t n) {
    static Source s;
    if (s.lines == n) return s;
    const std::string posix = Folder().folder;  // for the C library and the Python peer
    LoadParamStore();
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    general.ArcFitTolerance = 0;
    WriteParamSection(kGeneralSection, &general, sizeof general);
    std::vector<TVectorRecord> records;
    records.reserve(static_cast<size_t>(n) + 1);
    records.push_back({op::ContourStart, 0, 0, 0});
    s.textFile = posix + "lines.txt";
    std::FILE* text = std::fopen(s.textFile.c_str(), "w");
    float px = 0, py = 0;
    for (int64_t i = 1; i <= n; ++i) {
        const float x = static_cast<float>(i % 1000) * 0.5f, y = static_cast<float>(i / 1000) * 0.25f + (i % 2) * 0.1f;
        records.push_back({op::Point, x, y, 0});
        std::fprintf(text, "%.3f %.3f %.3f %.3f\n", px, py, x, y);
        px = x;
        py = y;
    }
    std::fclose(text);
    s.vectorFile = WorkFolder + "LINES.TMP";
    if (!WriteWorkFile(s.vectorFile, records)) s.vectorFile.clear();
    s.lines = n;
    return s;
}

void Report(benchmark::State& state, int64_t lines) {
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WriteDxfFile(benchmark::State& state) {
    const Source& s = SourceOf(state.range(0));
    if (s.vectorFile.empty()) {
        state.SkipWithError("the source could not be written");
        return;
    }
    for (auto _ : state) WriteDxfFile(s.vectorFile, WorkFolder + "OUT.DXF", 3, 1.0f, 1);
    if (std::FILE* f = std::fopen((Folder().folder + "OUT.DXF").c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        if (std::ftell(f) < s.lines * 40) state.SkipWithError("the DXF file is short");
        std::fclose(f);
    } else {
        state.SkipWithError("no DXF file written");
    }
    Report(state, s.lines);
}

constexpr const char* kEzdxfWriter =
    "import sys, ezdxf\n"
    "doc = ezdxf.new('R12')\n"
    "msp = doc.modelspace()\n"
    "for row in open(sys.argv[1]):\n"
    "    x1, y1, x2, y2 = map(float, row.split())\n"
    "    msp.add_line((x1, y1), (x2, y2), dxfattribs={'layer': '0'})\n"
    "doc.saveas(sys.argv[2])\n";

void BM_EzdxfWriteR12(benchmark::State& state) {
    const Source& s = SourceOf(state.range(0));
    for (auto _ : state) {
        const platform::ProcessResult r =
            platform::RunProgramToEnd({"/usr/bin/python3", "-c", kEzdxfWriter, s.textFile, Folder().folder + "EZ.DXF"});
        if (!r.Succeeded()) state.SkipWithError("python3-ezdxf could not write the drawing");
    }
    Report(state, s.lines);
}

BENCHMARK(BM_WriteDxfFile)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EzdxfWriteR12)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv, true); }

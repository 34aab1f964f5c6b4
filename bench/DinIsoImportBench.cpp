// The DIN/ISO import against LinuxCNC's interpreter on the same generated program: lines
// and counter-clockwise half circles (I/J relative to the start) along a meander, with a
// feed and comments, of the given number of lines.
//   BM_DinIsoImport  ImportDinIsoFile with the fixed options (automatic centres, 3D) into a
//                    target file: reading, records, flattening of the arcs.
//   BM_Rs274         "rs274 -g" on the same file, its canonical calls written to a file
//                    (the interpreter's own reading and arc handling), wall time of the run.
// Both report lines/s. Run:
//   bench_DinIsoImportBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "formats/DinIsoImport.h"
#include "platform/Process.h"

namespace zevo {
namespace {

struct TProgram {
    std::unique_ptr<WorkFolderGuard> folder;
    std::string file;  // POSIX name for the outside program
    std::string name;  // the program's own form
};

// The generated program of about `lines` lines, made once per size.
TProgram& Program(int64_t lines) {
    static std::map<int64_t, TProgram> programs;
    TProgram& p = programs[lines];
    if (p.folder) return p;
    p.folder = std::make_unique<WorkFolderGuard>();
    p.file = p.folder->folder + "bench.ngc";
    p.name = WorkFilePath("bench.ngc");
    std::FILE* out = std::fopen(p.file.c_str(), "w");
    std::fprintf(out, "(generated meander)\nG21 G90 G17\nG0 X0 Y0 Z5\nG1 Z-1 F600\n");
    double x = 0, y = 0;
    int64_t written = 4;
    for (int64_t i = 0; written < lines - 2; ++i) {
        if (i % 10 == 9) {
            std::fprintf(out, "G3 X%.3f Y%.3f I1.5 J0\n", x + 3, y);
            x += 3;
        } else {
            y = (i % 2 == 0) ? 40.125 : 0.25 + static_cast<double>(i % 7) * 0.001;
            x += 0.5;
            std::fprintf(out, "G1 X%.3f Y%.3f\n", x, y);
        }
        if (x > 900) {
            x = 0;
            y = 0;
            std::fprintf(out, "G0 Z5\nG0 X0 Y0\nG1 Z-1\n");
            written += 3;
        }
        ++written;
    }
    std::fprintf(out, "G0 Z5\nM2\n");
    std::fclose(out);
    return p;
}

void Report(benchmark::State& state, int64_t lines) {
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_DinIsoImport(benchmark::State& state) {
    TProgram& p = Program(state.range(0));
    SetProgramAndWorkFolder(p.folder->folder);
    const std::string target = WorkFilePath("TARGET.TMP");
    for (auto _ : state) {
        CreateEmptyFile(target);
        CalcErrorCode = 0;
        ImportDinIsoFile(p.name, target, kDinIsoFixedOptions | kDinIsoNoZShift);
        if (CalcErrorCode != 0 || GetRecordCount(target) < state.range(0) / 2) {
            state.SkipWithError("the import did not give the program's records");
            break;
        }
    }
    Report(state, state.range(0));
}

void BM_Rs274(benchmark::State& state) {
    TProgram& p = Program(state.range(0));
    const std::string canon = p.folder->folder + "canon.txt";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const platform::ProcessResult r = platform::RunProgramToEnd({"/usr/bin/rs274", "-g", p.file, canon});
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        if (!r.Succeeded() || std::filesystem::file_size(canon) == 0) {
            state.SkipWithError("rs274 did not run (linuxcnc-uspace, the Makefile's package list)");
            break;
        }
        state.SetIterationTime(seconds.count());
    }
    Report(state, state.range(0));
}

BENCHMARK(BM_DinIsoImport)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Rs274)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace zevo

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv, true); }

// The NC main loop over a path file of 1,000,000 records: 2,000 contours of lines with arcs
// between them, under four tool headers of two tools (so tool changes are written too), in
// the notation of a dialect, into an NC file. Reports records per second and the
// allocations made per record (none are expected beyond the file buffers of the pass).
//
//   bench_NcMainLoopBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/NcParamBlock.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcGeneratorState.h"
#include "nc/NcMainLoop.h"

#include "AllocationCounter.h"


namespace {

using namespace zevo;

constexpr int kContours = 2000;
constexpr int kPointsEach = 499;  // with the start and the arc marker: 500 records a contour

void ToolHeader(std::vector<TVectorRecord>& r, int number, float speed, float feed) {
    r.push_back({op::ToolFunction, 0.0f, 0.0f, 0.4f});
    r.push_back({op::ToolFeed, feed, 1.5f, 5.0f});
    r.push_back({op::ToolSpeed, speed, 0.0f, static_cast<float>(number)});
}

std::vector<TVectorRecord> Path() {
    std::vector<TVectorRecord> r;
    r.reserve(static_cast<size_t>(kContours) * 500 + 16);
    for (int c = 0; c < kContours; ++c) {
        if (c % (kContours / 4) == 0) ToolHeader(r, 1 + (c / (kContours / 4)) % 2, 12000.0f + 1000.0f * (c % 3), 1.2f);
        const float x0 = 20.0f * (c % 50), y0 = 20.0f * (c / 50);
        r.push_back({op::ContourStart, x0, y0, 0.0f});
        for (int i = 1; i < kPointsEach; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kPointsEach;
            r.push_back({op::Point, x0 + 8.0f * (1.0f - std::cos(a)), y0 + 6.0f * std::sin(a), 0.0f});
        }
        r.push_back({op::CentreArc, x0 + 0.5f, y0, 1.0f});
        r.push_back({op::Point, x0, y0, 0.0f});
    }
    return r;
}

struct BenchFolder {
    std::string folder;
    BenchFolder() {
        char tmpl[] = "/tmp/zevo-bench-XXXXXX";
        folder = mkdtemp(tmpl) ? std::string(tmpl) + "/" : "/tmp/";
        SetProgramAndWorkFolder(folder);
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_MainLoop(benchmark::State& run) {
    const int dialect = static_cast<int>(run.range(0));
    BenchFolder folder;
    const std::vector<TVectorRecord> records = Path();
    const std::string pathFile = folder.folder + "PATH.TMP";
    {
        std::FILE* f = std::fopen(pathFile.c_str(), "wb");
        std::fwrite(records.data(), sizeof(TVectorRecord), records.size(), f);
        std::fclose(f);
    }
    auto block = std::make_unique<TNcParamBlock>();
    block->NumberingMode = 1;
    block->SafeZ = 10.0f;
    block->CoolantOn = 1;
    for (int i = 0; i < kNcDialectSlots; ++i) block->DialectRecords[i] = FactoryDialectRecord(i);

    long handled = 0;
    long allocations = 0;
    for (auto _ : run) {
        auto state = std::make_unique<TNcGeneratorState>();
        SetUpNcGeneratorState(*state, dialect, 1, pathFile, "", "BENCH", *block);
        state->CurrentToolNumber = state->NextToolNumber = 1;
        state->ApproachSafeZ = block->SafeZ;
        AssignFileChecked(state->NcFile, folder.folder + "OUT.NC");
        RewriteFileChecked(state->NcFile, 1);
        const long before = g_allocations.load();
        RunNcMainLoop(*state);
        allocations += g_allocations.load() - before;
        FlushNcBuffer(*state);
        CloseFileChecked(state->NcFile);
        handled += static_cast<long>(records.size());
    }
    run.counters["records/s"] = benchmark::Counter(static_cast<double>(handled), benchmark::Counter::kIsRate);
    run.counters["allocs/record"] = static_cast<double>(allocations) / static_cast<double>(handled);
}
BENCHMARK(BM_MainLoop)->Arg(0)->Arg(9)->Arg(22)->Arg(33)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// NC block output: positioning words of a moving point in the notation of a dialect,
// emitted as numbered blocks through the 5000-byte buffer into an NC file. Reports blocks
// per second and the allocations made per block (none are expected: numbers and blocks
// are formatted in fixed buffers).
//
//   bench_NcBlockBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "core/CheckedFiles.h"
#include "core/NcParamBlock.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcGeneratorState.h"
#include "nc/NcPositioning.h"

#include "AllocationCounter.h"


namespace {

using namespace zevo;

void BM_PositioningBlocks(benchmark::State& run) {
    const int dialect = static_cast<int>(run.range(0));
    auto block = std::make_unique<TNcParamBlock>();
    block->NumberingMode = 1;
    for (int i = 0; i < kNcDialectSlots; ++i) block->DialectRecords[i] = FactoryDialectRecord(i);
    auto state = std::make_unique<TNcGeneratorState>();
    SetUpNcGeneratorState(*state, dialect, 1, "PATH.TMP", "", "BENCH", *block);
    const std::string file = (std::filesystem::temp_directory_path() / "zevo-nc-bench.nc").string();
    AssignFileChecked(state->NcFile, file);
    RewriteFileChecked(state->NcFile, 1);

    long blocks = 0;
    long allocations = 0;
    float t = 0.0f;
    for (auto _ : run) {
        const long before = g_allocations.load();
        for (int i = 0; i < 10000; ++i) {
            t += 0.01f;
            const TVectorRecord target{op::Point, 100.0f + 80.0f * (t - static_cast<int>(t)), 50.0f + 0.37f * i * 0.01f,
                                       (i % 7) * 0.25f};
            EmitNcBlock(NcText("G1") + WritePositioningBlock(target, *state), *state);
        }
        allocations += g_allocations.load() - before;
        blocks += 10000;
    }
    FlushNcBuffer(*state);
    CloseFileChecked(state->NcFile);
    std::filesystem::remove(file);
    run.counters["blocks/s"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate);
    run.counters["allocs/block"] = static_cast<double>(allocations) / static_cast<double>(blocks);
}
BENCHMARK(BM_PositioningBlocks)->Arg(0)->Arg(9)->Arg(25)->Arg(80)->Arg(87)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

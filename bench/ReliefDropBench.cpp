// Relief machining of a 4000 x 4000 relief (cells of 0.05 mm, 200 x 200 mm): an H meander
// of step 0.1 mm (2001 lines of 4000 samples, about 8 million samples) dropped onto it on
// one thread and on every core, and the dropped path written in 10 ramped depth levels.
// Reports samples per second of the drop and records per second of the levels.
//
//   bench_ReliefDropBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchReliefs.h"
#include "BenchWorkFolder.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "platform/Platform.h"
#include "reliefmill/DepthLevels.h"
#include "reliefmill/MachiningPatterns.h"
#include "reliefmill/ReliefDrop.h"

namespace {

using namespace zevo;

constexpr int kSide = 4000;
constexpr float kCell = 0.05f;
constexpr float kStep = 0.1f;

struct Setup {
    WorkFolderGuard guard;
    TReliefHeader header{};
    Setup() {
        header = WriteHillRelief(WorkFolder + "SRELAR1.TMR", kSide, kCell);
        // The pattern over the relief box inset by 0.8 cells.
        const float inset = 0.8f * kCell, side = (kSide - 1) * kCell;
        GenerateLinePattern('H', 'A', "VekAR1.TMP", inset, inset, side - inset, side - inset, kStep, 0.0174533f);
    }
};

int64_t Samples() {
    const double length = (kSide - 1) * kCell - 1.6 * kCell;
    return static_cast<int64_t>(std::floor(length / kStep) + 1) * static_cast<int64_t>(length / kCell + 1);
}

void BM_Drop(benchmark::State& state) {
    Setup setup;
    DropThreadCount = static_cast<int32_t>(state.range(0));
    float maxDepth = 0;
    for (auto _ : state) {
        ReliefStatus = 0;
        DropPathOntoRelief("VekAR1.TMP", "VekAR2.TMP", "SRELAR1.TMR", setup.header, 0.1f, kStep, maxDepth, 0.001f);
    }
    if (ReliefStatus != 0) state.SkipWithError("the drop failed");
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(Samples() * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["records"] = static_cast<double>(GetRecordCountQuiet(WorkFolder + "VekAR2.TMP"));
    DropThreadCount = 0;
}

void BM_Levels(benchmark::State& state) {
    Setup setup;
    float maxDepth = 0;
    DropPathOntoRelief("VekAR1.TMP", "VekAR2.TMP", "SRELAR1.TMR", setup.header, 0.1f, kStep, maxDepth, 0.001f);
    TExtentsPair box{};
    GetReliefHeaderBox(setup.header, box);
    box.Max.Z = box.Max.Z - box.Min.Z;
    box.Min.Z = 0;
    const int64_t records = GetRecordCountQuiet(WorkFolder + "VekAR2.TMP");
    for (auto _ : state) {
        ReliefStatus = 0;
        CreateEmptyFileQuiet(WorkFolder + "PLayer2.TMP");
        WritePathInDepthLevels("VekAR2.TMP", "PLayer2.TMP", box, 10, 30.0f, 0, 0.001f);
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records * 10 * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["out_records"] = static_cast<double>(GetRecordCountQuiet(WorkFolder + "PLayer2.TMP"));
}

BENCHMARK(BM_Drop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Levels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }

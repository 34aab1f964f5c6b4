// The finishing pass of relief machining on a 4000 x 4000 relief (cells of 0.05 mm,
// 200 x 200 mm of rolling hills): a ball of 3 mm diameter, strategy R (the converging
// lines S in the finishing pass), stepover 6.667 % (0.1 mm). Times the whole pass
// (BuildFinishingPassPaths) on one thread, on four and on every core, and its stages on
// every core: the tool-shape offset, the pattern, the drop and the depth levels.
//
//   bench_ReliefPassBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchReliefs.h"
#include "BenchWorkFolder.h"
#include "core/MachiningSections.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/ToolRecord.h"
#include "relief/ToolShapeOffset.h"
#include "reliefmill/DepthLevels.h"
#include "reliefmill/MachiningPatterns.h"
#include "reliefmill/ReliefDrop.h"
#include "reliefmill/ReliefPasses.h"

namespace {

using namespace zevo;

constexpr int kSide = 4000;
constexpr float kCell = 0.05f;
constexpr float kStepover = 6.667f;
constexpr float kBall = 1.5f;

TToolRecord Ball() {
    TToolRecord t{};
    DefaultToolRecord(t, 0);
    t.FrS = 0;
    t.FWi = 0;
    t.FrK = kBall;
    t.SnR = kBall;
    return t;
}

void SetThreads(int32_t n) {
    ToolOffsetThreads = n;
    DropThreadCount = n;
}

void BM_FinishingPass(benchmark::State& state) {
    WorkFolderGuard guard;
    WriteHillRelief(WorkFolder + "RELAR0.TMR", kSide, kCell);
    SetThreads(static_cast<int32_t>(state.range(0)));
    const TToolRecord tool = Ball();
    TSpecialCuttingParams job{};
    for (auto _ : state) {
        BuildFinishingPassPaths("RELAR0.TMR", "VekArZw.TMP", tool, kStepover, 0, 0, 0, 2, 0, 'R', 'I', 0, 0.1f,
                                30.0f, 1, 0.0174533f, 1.0f, 0.0f, job, 0.001f);
    }
    if (ReliefStatus != 0) state.SkipWithError("the pass failed");
    state.counters["records"] = static_cast<double>(GetRecordCountQuiet(WorkFolder + "PLayer0.TMP"));
    SetThreads(0);
}

// The stages of the same pass, each timed on its own (every core).
void BM_Stages(benchmark::State& state) {
    WorkFolderGuard guard;
    WriteHillRelief(WorkFolder + "RELAR0.TMR", kSide, kCell);
    SetThreads(0);
    const float step = PercentOfSum(0.0f, kBall, kStepover);
    const std::string stage[] = {"offset", "pattern", "drop", "levels"};
    const auto which = state.range(0);
    TReliefHeader header{};
    TExtentsPair box{};
    auto offset = [&] {
        OffsetReliefByTool(WorkFolder + "RELAR0.TMR", WorkFolder + "SRELAR1.TMR", 2, 0.0f, 0.0f, kBall, kBall,
                           FinishingSubCells(Ball()));
        ReadReliefHeaderQuiet(WorkFolder + "SRELAR1.TMR", header);
        GetReliefHeaderBox(header, box);
    };
    auto pattern = [&] {
        const float ix = 0.8f * kCell;
        GenerateLinePattern('S', 'I', "VekAR1.TMP", box.Min.X + ix, box.Min.Y + ix, box.Max.X - ix, box.Max.Y - ix,
                            step, 0.0174533f);
    };
    float depth = 0;
    auto drop = [&] {
        DropPathOntoRelief("VekAR1.TMP", "VekAR2.TMP", WorkFolder + "SRELAR1.TMR", header, 0.0f, header.CellSizeX,
                           depth, 0.001f);
    };
    auto levels = [&] {
        TExtentsPair b = box;
        NormaliseBoxZ(b);
        CreateEmptyFileQuiet(WorkFolder + "PLayer0.TMP");
        WritePathInDepthLevels("VekAR2.TMP", "PLayer0.TMP", b, 1, 30.0f, 0, 0.001f);
    };
    if (which > 0) offset();
    if (which > 1) pattern();
    if (which > 2) drop();
    for (auto _ : state) {
        ReliefStatus = 0;
        switch (which) {
            case 0: offset(); break;
            case 1: pattern(); break;
            case 2: drop(); break;
            default: levels(); break;
        }
    }
    if (ReliefStatus != 0) state.SkipWithError("the stage failed");
    state.SetLabel(stage[std::min<int64_t>(which, 3)]);
}

BENCHMARK(BM_FinishingPass)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Stages)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }

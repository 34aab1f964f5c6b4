// The run preview of a path file of 1,000,000 records: the run engine with the machine
// switched off (the record loop, depth passes, feeds and point conversion, the run-status
// panel), on an off-screen main window. Reports records per second and the allocations
// of one run.
//
//   bench_PathRunBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchMain.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "machine/PathRun.h"
#include "machine/PathRunContext.h"
#include "platform/Platform.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "shell/HookRegistry.h"
#include "shell/ModuleReset.h"
#include "tooltable/ToolHeader.h"
#include "ui/Palettes.h"

namespace {

using namespace zevo;

constexpr int kRecords = 1000000;

// Two tools: 2D contours (squares) and a 3D zig-zag, exactly kRecords records.
std::vector<TVectorRecord> BigPath() {
    std::vector<TVectorRecord> r;
    r.reserve(kRecords);
    // Appends the header records of one tool. InitToolRecord comes first so that the values set
    // after it are the ones that reach BuildToolHeader.
    auto header = [&](uint16_t index, uint16_t number, float depth) {
        TToolRecord t{};
        InitToolRecord(t, 1);
        t.WSt = number;
        t.FEt = depth;
        t.Off = 0.5f;
        t.VXY = 2;
        t.EVZ = 1;
        t.Spd = 12000;
        TToolHeader h{};
        BuildToolHeader(index, t, h, 10);
        r.insert(r.end(), h.Records, h.Records + kToolHeaderRecords);
    };
    header(0, 1, 1.0f);
    const int half = kRecords / 2;
    // Squares of 3 mm stand at a pitch of 5 mm, 100 to a row: square 250 starts at (250, 10).
    // After 10,000 squares the grid starts again at (0, 0), so later squares lie on top of earlier
    // ones.
    for (int i = 0; static_cast<int>(r.size()) < half - 1; ++i) {
        const float x = static_cast<float>(i % 100) * 5, y = static_cast<float>(i / 100 % 100) * 5;
        r.push_back({op::ContourStart, x, y, 0});
        r.push_back({op::Point, x + 3, y, 0});
        r.push_back({op::Point, x + 3, y + 3, 0});
        r.push_back({op::Point, x, y + 3, 0});
        r.push_back({op::Point, x, y, 0});
    }
    // The loop adds five records at a time and can overshoot by up to four. Cutting back to
    // 499,999 leaves room for the PathEnd, so the first tool fills exactly half; the last square
    // may lose its final points.
    r.resize(half - 1);
    r.push_back({op::PathEnd, 0, 0, 0});
    header(1, 2, 2.0f);
    r.push_back({op::ContourStart, 0, 0, 0});
    // One record is added at a time, so the loop stops exactly one short of kRecords and the
    // PathEnd completes the count. X runs from 0 to 499 and jumps back as Y goes up by one, so
    // point 1250 is at (250, 2); Z stays between 0 and 2.
    for (int i = 0; static_cast<int>(r.size()) < kRecords - 1; ++i)
        r.push_back({op::Point3D, static_cast<float>(i % 500), static_cast<float>(i / 500 % 500),
                     1.0f + std::sin(static_cast<float>(i) * 0.01f)});
    r.push_back({op::PathEnd, 0, 0, 0});
    return r;
}

struct RunSetup {
    WorkFolderGuard work;
    // This refers into the guard, so work must be declared before it.
    const std::string& folder = work.folder;
    TPathRunContext context;
    TMachineRecord machine{};

    RunSetup() {
        if (folder.empty() || chdir(folder.c_str()) != 0) std::abort();
        ResetAllModules();
        RegisterAllHooks();
        SetProgramAndWorkFolder(folder);
        LoadParamStore();
        // No scripted input: the run's few waits (the panel's closing pause) pass as they
        // do in the program; the fake clock keeps them out of the figure.
        platform::script::SetScripted(false);
        platform::UseTestClock(true, 100000);
        OpenBenchWindow();

        const std::vector<TVectorRecord> records = BigPath();
        const std::string path = folder + "BIG.NCV";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(records.data(), sizeof(TVectorRecord), records.size(), f);
            std::fclose(f);
        }
        // The path has to be in the context before the survey is called. The survey is done once
        // here, outside the measured time, and BM_RunPreview checks its status before running.
        context.PathFile = path;
        SurveyRunPathFile(context, false, 0);
        // The record was zeroed at its declaration, so every field not assigned below stays zero.
        machine.MachineType = kMachineMimaki;
        machine.RapidFeed = 5;
        machine.MaxFeed = 10;
        machine.AxisLetters[0] = 'X';
        machine.AxisLetters[1] = 'Y';
        machine.AxisLetters[2] = 'Z';
        machine.AxisLetters[3] = 'A';
        machine.CurrentZeroPoint = 1;
        machine.ToolLengthMode = 3;
        machine.CheckTravelLimits = 'N';
        machine.CopyGrid = 'N';
        machine.RunPreview = 'N';
        machine.KeepPortOpen = 'J';
    }
    ~RunSetup() { FreePathRunContext(context); }
};

void BM_RunPreview(benchmark::State& state) {
    // Being local, this is built when the benchmark first runs and not at program start, so after
    // main has entered RunBenchmarksOnPlatform. The one context and machine record then serve
    // every pass.
    static RunSetup setup;
    if (setup.context.SurveyStatus != kSurveyUsable) {
        state.SkipWithError("the survey failed");
        return;
    }
    long allocations = 0;
    for (auto _ : state) {
        // Only the difference across the call is added up, which keeps allocations of the setup
        // and of the benchmark loop out of the figure. A counter going from 500 to 620 adds 120.
        const long before = g_allocations.load();
        RunPathOnMachine(setup.context, false, setup.machine);
        allocations += g_allocations.load() - before;
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(kRecords) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // This is a plain average per pass, not a rate, so it does not depend on the time taken.
    state.counters["allocations/run"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RunPreview)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }

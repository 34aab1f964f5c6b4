// The relief function list on a relief of 4000 x 4000 cells of 0.05 mm (32 MB):
//
// - BM_RecomputeFromSnapshots: a full recompute (code 1731) of 100 contour reliefs that all
//   have their snapshot (each merged by ADD), beside BM_PlainCopyOfTheSameBytes, which reads
//   and writes the same 100 x 32 MB through the same file calls. Both report MB/s of
//   snapshot bytes. The snapshots are hard links of one file, so the disk holds 32 MB once.
// - BM_ContourRelief: one contour relief of a circle of 160 mm diameter with a profile of
//   5 mm (200 offset distances), merged into the relief.
//
//   bench_ReliefRecomputeBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefHeader.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "relieftools/ContourReliefTool.h"
#include "shell/HookRegistry.h"
#include "shell/ModuleReset.h"
#include "ui/Palettes.h"
#include "ui/ViewTransform.h"

namespace {

using namespace zevo;

// A side is 4000 x 0.05 = 200 mm. The circles of the applications and of BM_ContourRelief are laid
// out for this size, so a smaller raster would push them over the edge.
constexpr uint16_t kCells = 4000;
constexpr float kCell = 0.05f;
constexpr int kApplications = 100;

void WriteBytes(const std::string& path, const void* data, size_t size) {
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::CreateFile(path, platform::Access::WriteOnly, handle) != 0) std::abort();
    size_t done = 0;
    platform::WriteFile(handle, data, size, done);
    platform::CloseFile(handle);
}

// One raw unit is 0.001 mm, so MaxRaw 10000 stands for a height of 10 mm.
TReliefHeader Header() {
    TReliefHeader h{};
    h.Format = kReliefFormat16;
    h.Rows = h.Columns = kCells;
    h.CellSizeX = h.CellSizeY = kCell;
    h.ZStep = 0.001f;
    h.MaxRaw = 10000;
    h.Title = "BENCH";
    return h;
}

void WriteRelief(const std::string& path, int16_t value) {
    const TReliefHeader h = Header();
    // The first sizeof h / 2 elements only reserve room for the header, which the memcpy lays over
    // them. The 16,000,000 cells behind it keep the value.
    std::vector<int16_t> bytes(sizeof h / 2 + size_t{kCells} * kCells, value);
    std::memcpy(bytes.data(), &h, sizeof h);
    WriteBytes(path, bytes.data(), bytes.size() * 2);
}

// Builds a closed contour of 721 records at half-degree steps. Record 11 opens it and alone
// carries z; the 720 records 10 after it have z = 0.
std::vector<TVectorRecord> Circle(float cx, float cy, float r, float z) {
    std::vector<TVectorRecord> records;
    for (int i = 0; i <= 720; ++i) {
        // The modulo brings i = 720 back to angle 0, so the last point equals the first exactly,
        // without a rounding gap.
        const double a = (i % 720) * 2 * std::numbers::pi / 720;
        records.push_back(TVectorRecord{static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(cx + r * std::cos(a)),
                                        static_cast<float>(cy + r * std::sin(a)), i == 0 ? z : 0.0f});
    }
    return records;
}

// Builds the work folder the three benchmarks share: a zero relief, the ramp profile, and 100
// applications, each with a circle in the object file, a property record and a snapshot under the
// same number n.
struct Setup {
    std::string folder;
    Setup() {
        char tmpl[] = "/tmp/zevo-bench-recompute-XXXXXX";
        folder = mkdtemp(tmpl) ? std::string(tmpl) + "/" : "/tmp/";
        if (chdir(folder.c_str()) != 0) std::abort();
        ResetAllModules();
        RegisterAllHooks();
        SetProgramAndWorkFolder(folder);
        LoadParamStore();
        OpenBenchWindow();
        PlateRect = TWorldRect{0, 0, 0, 0, kCells * kCell, kCells * kCell};
        SetViewWindow(PlateRect);

        WriteRelief(folder + kReliefWorkFile, 0);
        WriteRelief(folder + "SNAPSHOT.TMR", 3);
        std::filesystem::create_directory(folder + "PROJECT");
        // Two points, (0, 0) and (5, 5), make a straight ramp 5 mm wide and 5 mm high.
        const TVectorRecord2D profile[] = {{11, 0, 0}, {10, 5, 5}};
        WriteBytes(folder + "PROJECT/RAMP5.PLI", profile, sizeof profile);

        // 100 applications, each a small circle with a snapshot.
        ResetPropertyFile();
        std::vector<TVectorRecord> objects;
        for (int n = 1; n <= kApplications; ++n) {
            // Centres lie 18 mm apart and the radius is 5 mm, so neighbours keep a gap of 8 mm. n
            // = 1 lands at (28, 10); n = 100 lands at (10, 190) and reaches y = 195, still on the
            // 200 mm plate. The z of the opening record carries the number as -1000 - n, here
            // -1001 and -1100.
            const std::vector<TVectorRecord> c =
                Circle(10.0f + (n % 10) * 18.0f, 10.0f + (n / 10) * 18.0f, 5.0f, -1000.0f - static_cast<float>(n));
            objects.insert(objects.end(), c.begin(), c.end());
            WritePropertyRecord(n, TPropertyRecord{"KONTUR \"RAMP5.PLI\" 1 1 4 0"});
            std::error_code ignored;
            // All links share one file's data, so writing in place through one snapshot name would
            // change all 100. MapPath is needed because std::filesystem bypasses the platform file
            // calls, which take the program's own path form.
            std::filesystem::create_hard_link(folder + "SNAPSHOT.TMR", platform::MapPath(GetReliefSnapshotName(n)), ignored);
        }
        WriteBytes(folder + "Layer3.TMP", objects.data(), objects.size() * sizeof(TVectorRecord));
        ReliefObjectFileName = folder + "Layer3.TMP";
    }
    ~Setup() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Built on the first call, so whichever benchmark runs first pays for it before its timed loop,
// and removed at program exit. Changes to the relief working file therefore carry over from one
// benchmark to the next.
Setup& TheSetup() {
    static Setup setup;
    return setup;
}

const double kSnapshotBytes = double(sizeof(TReliefHeader)) + 2.0 * kCells * kCells;

void BM_RecomputeFromSnapshots(benchmark::State& state) {
    TheSetup();
    // Reports 2^50 bytes free, so the result does not depend on the room left on the disk of the
    // machine.
    ReliefWorkDiskFreeTestSeam = [](int16_t) -> int64_t { return int64_t{1} << 50; };
    for (auto _ : state) RecomputeAllReliefFunctions(1);
    // The value is the amount for one iteration, about 3200 MB; the flag multiplies it by the
    // iteration count before dividing by the time.
    state.counters["MB/s"] = benchmark::Counter(kSnapshotBytes * kApplications / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainCopyOfTheSameBytes(benchmark::State& state) {
    Setup& setup = TheSetup();
    // Allocated once outside the loop, so the timing holds file calls and not the allocation.
    std::vector<char> buffer(static_cast<size_t>(kSnapshotBytes));
    for (auto _ : state) {
        for (int n = 1; n <= kApplications; ++n) {
            platform::FileHandle in = platform::kNoHandle;
            if (platform::OpenFile(GetReliefSnapshotName(n), platform::Access::ReadOnly, in) != 0) std::abort();
            size_t done = 0;
            platform::ReadFile(in, buffer.data(), buffer.size(), done);
            platform::CloseFile(in);
            // The same target is overwritten each time, so the copies never take more than one
            // snapshot's space.
            WriteBytes(setup.folder + "COPY.TMR", buffer.data(), done);
        }
    }
    state.counters["MB/s"] = benchmark::Counter(kSnapshotBytes * kApplications / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ContourRelief(benchmark::State& state) {
    Setup& setup = TheSetup();
    const std::vector<TVectorRecord> circle = Circle(100, 100, 80, 0);
    for (auto _ : state) {
        state.PauseTiming();
        // The contour is written anew before each run with the clock stopped, so every iteration
        // starts from the same input. The circle spans 20 to 180 mm on both axes, which leaves
        // room for the 5 mm profile on either side.
        WriteBytes(setup.folder + kActiveObjectsFile, circle.data(), circle.size() * sizeof(TVectorRecord));
        state.ResumeTiming();
        ComputeContourRelief(setup.folder + "PROJECT\\RAMP5.PLI", 1, false, 0.0f, 4);
    }
    // Counts the whole raster of 16,000,000 cells per iteration, not just those the profile
    // touches.
    state.counters["cells/s"] =
        benchmark::Counter(double(kCells) * kCells, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Wall time is used because waiting for the disk does not show in CPU time, and the MB/s rates
// would come out too high.
BENCHMARK(BM_RecomputeFromSnapshots)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainCopyOfTheSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ContourRelief)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }

// The relief milling run on a 2000 x 2000 relief (cells of 0.05 mm, 100 x 100 mm, a
// hemisphere of radius 45 mm) with scripted answers: the first pass with a 6 mm end mill
// at 50 % stepover (strategy 'B'), the finishing pass with a 3 mm ball at 0.1 mm stepover
// (6.667 %, strategy 'R'), each run alone, and both in one run with the collection of the
// path layer files into "VekAR1.TMP". Reports the seconds of each.
//
//   bench_ReliefMillingBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <algorithm>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefMilling.h"
#include "toolpath/LayerWorkFiles.h"
#include "ui/CurrentLayer.h"

namespace {

using namespace zevo;
namespace script = platform::script;

constexpr int kSide = 2000;
constexpr float kCell = 0.05f;
constexpr float kZStep = 0.002f;

// The hemisphere over the whole raster as a 16-bit relief (rows top first).
void WriteHemisphere(const std::string& name) {
    const double centre = (kSide - 1) * kCell / 2.0, radius = centre;
    std::vector<int16_t> cells(static_cast<size_t>(kSide) * kSide);
    int16_t maxRaw = 0;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const double x = c * kCell - centre, y = (kSide - 1 - r) * kCell - centre;
            const double d2 = radius * radius - x * x - y * y;
            const auto raw = static_cast<int16_t>(d2 > 0 ? std::lround(std::sqrt(d2) / kZStep) : 0);
            cells[static_cast<size_t>(r) * kSide + c] = raw;
            maxRaw = std::max(maxRaw, raw);
        }
    TReliefHeader h{};
    BuildReliefHeader(h, kSide, kSide, 0, maxRaw, kCell, kCell, kZStep, 0, 0, 0, "Bench");
    RecordWriter out(1, 1 << 20);
    out.Create(name);
    out.PutMany(&h, sizeof h);
    out.PutMany(cells.data(), cells.size() * 2);
    out.Close();
}

struct Setup {
    WorkFolderGuard guard;
    Setup() {
        script::SetScripted(true);
        script::SetDeliverOnWait(false);
        static bool window = false;
        if (!window) {
            CreateMainWindow(WS_MAXIMIZE, 1);
            OpenGraphicsContext();
            platform::ResizeClient(1024, 768);
            window = true;
        }
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        ReliefZAbsolute = 0;
        // 2000 cells a side: a sphere of radius 49.975 mm fills the raster.
        WriteHemisphere(WorkFolder + kReliefWorkFile);
        ReliefFileName = WorkFolder + kReliefWorkFile;
        std::vector<TToolRecord> table = ReadToolTable();
        const float flat[2] = {3.0f, 0.0f}, ball[2] = {0.0f, 1.5f};
        for (int i = 0; i < 2; ++i) {
            TToolRecord& t = table[static_cast<size_t>(30 + i)];
            InitToolRecord(t, 1);
            t.FrS = flat[i];
            t.FrK = ball[i];
            t.SnR = flat[i] + ball[i];
            t.FEt = 60.0f;
            t.VXY = 2.0f;
            t.EVZ = 1.0f;
            t.Spd = 12000;
            t.WSt = static_cast<int16_t>(1 + i);
        }
        WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
    }
    static void Passes(bool first, bool finishing) {
        TReliefPasses s{};
        ReadParamSection(kReliefPassSection, &s, sizeof s);
        s.Passes[0].Tool = first ? 30 : -1;
        s.Passes[0].StrategyLetter = 'B';
        s.Passes[0].StepoverPercent = 50;
        s.Passes[0].LevelCount = 1;
        s.Passes[1].Tool = -1;
        s.Passes[2].Tool = finishing ? 31 : -1;
        s.Passes[2].StrategyLetter = 'R';
        s.Passes[2].DirectionLetter = 'A';
        s.Passes[2].StepoverPercent = 7;  // the field takes whole percent: 0.105 mm with the 1.5 mm ball
        s.Passes[2].LevelCount = 1;
        WriteParamSection(kReliefPassSection, &s, sizeof s);
    }
};

void Run(benchmark::State& state, bool first, bool finishing, bool collect) {
    Setup setup;
    Setup::Passes(first, finishing);
    for (auto _ : state) {
        script::PressKey(platform::VK_F1);  // the dialog accepted as it stands
        if (first && finishing) RunReliefMilling();
        else if (first) RunReliefMillingFirstPass();
        else RunReliefMillingLastPass();
        if (collect) CollectLayerWorkFiles(WorkFolder + kActiveObjectsFile, kCollectPathFiles);
    }
    state.counters["records"] =
        static_cast<double>(CountLayerRecords(2));
}

void BM_FirstPass(benchmark::State& state) { Run(state, true, false, false); }
void BM_FinishingPass(benchmark::State& state) { Run(state, false, true, false); }
void BM_WholeRunAndCollection(benchmark::State& state) { Run(state, true, true, true); }

BENCHMARK(BM_FirstPass)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FinishingPass)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WholeRunAndCollection)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv, true); }

// The 3D view and the plane projection on big files, into an off-screen view of
// 1600 x 1000 pixels: the fixed 3D line view of a path file of 1,000,000 records, the
// plate of 1000 x 800 pixels coloured by the height of an inclined plane, and the
// projection of 1,000,000 records onto that plane. Each reports records (or pixels) per
// second.
//
//   bench_View3DBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Dc.h"
#include "platform/Platform.h"
#include "projection/LayerView3D.h"
#include "projection/PlaneProjection.h"
#include "projection/ProjectionCommands.h"
#include "ui/ViewTransform.h"

namespace {

using namespace zevo;

constexpr int kRecords = 1000000;
constexpr float kPlateWidth = 1000.0f, kPlateHeight = 600.0f;
constexpr int kDcWidth = 1600, kDcHeight = 1000;

// Paths of 3D points: rings of 50 points at varying depths, each started by op 11.
std::vector<TVectorRecord> Paths() {
    std::vector<TVectorRecord> r;
    r.reserve(kRecords);
    uint32_t seed = 7;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    while (r.size() < static_cast<size_t>(kRecords)) {
        const float cx = next(10, kPlateWidth - 10), cy = next(10, kPlateHeight - 10), radius = next(1, 8);
        r.push_back(TVectorRecord{op::ContourStart, cx + radius, cy, 0});
        for (int i = 1; i < 50 && r.size() < static_cast<size_t>(kRecords); ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 49.0f;
            r.push_back(TVectorRecord{i % 2 ? op::Point3D : op::Point, cx + radius * std::cos(a),
                                      cy + radius * std::sin(a), next(0, 3)});
        }
    }
    return r;
}

// A fresh work folder holding the path file, and an off-screen context with the
// program's drawing objects standing in for the window.
struct ViewSetup {
    WorkFolderGuard folder;
    OffScreenGuard screen{kDcWidth, kDcHeight};
    std::string paths;
    bool written = false;

    ViewSetup() {
        paths = WorkFolder + "PLayer0.TMP";
        written = WriteWorkFile(paths, Paths());
        LoadRampPalette();
        GraphicArea = TScreenRect{1, 120, 60, 1520, 960};
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, kPlateWidth, kPlateHeight};
        MaxLayer = 31;
        LoadParamStore();
        SetViewWindow(PlateRect);
    }

    // False, with the row marked, when the path file is not there to be read.
    bool Ready(benchmark::State& state) const {
        if (written && GetRecordCountQuiet(paths) == kRecords) return true;
        state.SkipWithError("the path file could not be written");
        return false;
    }
};

TProjectionRecord InclinedPlane() {
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.Plane.P1 = {0, 0.0f, 0.0f};
    r.Plane.P2 = {0, kPlateWidth, 0.0f};
    r.Plane.P3 = {0, kPlateWidth, kPlateHeight};
    r.Plane.Z1 = 0.0f;
    r.Plane.Z2 = 2.0f;
    r.Plane.Z3 = 5.0f;
    ComputePlane(r.Plane, PlateRect);
    return r;
}

// Marks the row when the last pass set an error; gives true when it did.
bool Failed(benchmark::State& state, const char* what) {
    if (CalcErrorCode == 0) return false;
    const std::string error = std::string(what) + " failed (error " + std::to_string(CalcErrorCode) + ")";
    state.SkipWithError(error.c_str());
    return true;
}

void BM_LineView3D(benchmark::State& state) {
    ViewSetup setup;
    if (!setup.Ready(state)) return;
    CalcErrorCode = 0;
    for (auto _ : state) {
        Show3DLayerView(kView3DFixedPreview | kView3DPLayerFiles);
        if (Failed(state, "the 3D view")) break;
    }
    state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ColourPlateByPlane(benchmark::State& state) {
    ViewSetup setup;
    if (!setup.Ready(state)) return;
    const TProjectionRecord r = InclinedPlane();
    const TPanelRect plate{200, 900, 1199, 101};  // 1000 x 800 pixels
    for (auto _ : state) ColourPlateByPlane(r.Plane, plate);
    state.counters["pixels/s"] = benchmark::Counter(1000.0 * 800.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ProjectOntoPlane(benchmark::State& state) {
    ViewSetup setup;
    if (!setup.Ready(state)) return;
    TProjectionRecord r = InclinedPlane();
    const std::string target = WorkFolder + "OUT.TMP";
    CalcErrorCode = 0;
    for (auto _ : state) {
        CreateEmptyFile(target);
        TProjectionRun run;
        ProjectFileFlat(setup.paths, target, 0.0f, kPlaneFunctionCode,
                        [&r](float x, float y) { return PlaneDepthAt(r.Plane, PlateRect, x, y); }, r, run);
        if (Failed(state, "the projection")) break;
    }
    if (CalcErrorCode == 0 && GetRecordCountQuiet(target) < kRecords)
        state.SkipWithError("the projection wrote fewer records than the path file holds");
    state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_LineView3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourPlateByPlane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectOntoPlane)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }

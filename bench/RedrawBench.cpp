// The redraw of a layer of 1,000,000 records into an off-screen view of 1400 x 900
// pixels: the whole plate (the fast path of the file drawing, and the clipped path at
// the same view), a view zoomed in to a quarter of the plate (still the fast path,
// most of the drawing clipped by the drawing window) and one zoomed in so far that the
// plate leaves the device range (the clipped path, most records outside the view).
// The whole plate is also drawn on one thread, as a layer is while a pen is wide or
// patterned, and with one thread writing every pixel, as on a busy machine. Each reports
// records per second and the allocations made by one whole redraw. The first row is
// their floor: the layer's 13 MB read once from memory.
//
// With ZEVO_REDRAW_IMAGES set to a folder, each redraw row also draws its view once
// more on a white context and writes it there as <row>.png with <row>.txt holding the
// area it reports as drawn, so that two builds can be compared byte for byte.
//
//   bench_RedrawBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Dc.h"
#include "platform/Platform.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

#include "AllocationCounter.h"


namespace {

using namespace zevo;

constexpr int kRecords = 1000000;
constexpr float kPlateWidth = 1000.0f, kPlateHeight = 600.0f;
constexpr int kDcWidth = 1600, kDcHeight = 1000;

// A drawing of the plate's size: wavy rings of 60 records (every tenth filled) on a
// lattice, and short hatch strokes (a move and a line each) between them, with a pen
// record every 400 objects; exactly kRecords records.
std::vector<TVectorRecord> Drawing() {
    std::vector<TVectorRecord> r;
    r.reserve(kRecords);
    r.push_back(TVectorRecord{op::ExtentsMin, 0, 0, 0});
    r.push_back(TVectorRecord{op::ExtentsMax, kPlateWidth, kPlateHeight, 0});
    uint32_t seed = 2024;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int k = 0; r.size() < static_cast<size_t>(kRecords); ++k) {
        const size_t left = kRecords - r.size();
        if (k % 400 == 0) {
            r.push_back(TVectorRecord{op::PenChange, static_cast<float>(k / 400 % 32), 0, 0});
            continue;
        }
        const float cx = next(5, kPlateWidth - 5), cy = next(5, kPlateHeight - 5);
        if (k % 2 == 0 && left >= 60) {
            const float radius = next(1.0f, 4.0f);
            r.push_back(TVectorRecord{op::ContourStart, cx + radius, cy, k % 20 == 0 ? -1.0f : 0.0f});
            for (int i = 1; i < 60; ++i) {
                const float a = 6.2831853f * static_cast<float>(i) / 59.0f;
                const float rr = radius * (1.0f + 0.1f * std::sin(5.0f * a));
                r.push_back(TVectorRecord{op::Point, cx + rr * std::cos(a), cy + rr * std::sin(a), 0});
            }
        } else if (left >= 2) {
            const float a = next(0, 3.1415927f), length = next(5, 30);
            r.push_back(TVectorRecord{op::ContourStart, cx, cy, 0});
            r.push_back(TVectorRecord{op::Point, cx + length * std::cos(a), cy + length * std::sin(a), 0});
        } else {
            r.push_back(TVectorRecord{op::Point, cx, cy, 0});
        }
    }
    return r;
}

// A fresh work folder holding the layer file, and an off-screen context with the
// program's drawing objects standing in for the window.
struct RedrawSetup {
    WorkFolderGuard folder;
    OffScreenGuard screen{kDcWidth, kDcHeight};
    std::string layer;
    bool written = false;

    RedrawSetup() {
        layer = WorkFolder + "Layer1.TMP";
        written = WriteWorkFile(layer, Drawing());
        LoadRampPalette();

        GraphicArea = TScreenRect{1, 120, 60, 1520, 960};
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, kPlateWidth, kPlateHeight};
        MaxLayer = 31;
        PointMarkLevel = 1;
        FilledContourCapacity = 8000;
        DeviceCoordinateLimit = 16000;
    }

    // Fits the world window into the area; the redraw then starts from a clean area.
    void View(float x1, float y1, float x2, float y2) { SetViewWindow(TWorldRect{0, x1, y1, 0, x2, y2}); }
};

// One redraw on a white context, written as an image and the drawn area as text.
void SaveRedraw(const std::string& folder, const std::string& row, const std::string& layer, uint8_t flags) {
    platform::ClearDc(DrawDC, 0xFFFFFF);
    platform::PixelRect drawn;
    platform::TakeDirtyRect(DrawDC, drawn);
    DrawVectorFile(layer, 13, 8, flags);
    const bool any = platform::TakeDirtyRect(DrawDC, drawn);
    platform::SaveDcImage(DrawDC, folder + "/" + row + ".png");
    std::ofstream(folder + "/" + row + ".txt") << any << ' ' << drawn.left << ' ' << drawn.top << ' ' << drawn.right
                                               << ' ' << drawn.bottom << '\n';
}

void Redraw(benchmark::State& state, const char* row, RedrawSetup& setup, uint8_t flags, bool expectFast) {
    if (!setup.written) {
        state.SkipWithError("the layer file could not be written");
        return;
    }
    if (PlateFitsDeviceRange() != expectFast && flags == 0) {
        state.SkipWithError("the view does not select the intended path");
        return;
    }
    long allocations = 0;
    for (auto _ : state) {
        CalcErrorCode = 0;
        const long before = g_allocations.load(std::memory_order_relaxed);
        DrawVectorFile(setup.layer, 13, 8, flags);
        allocations = g_allocations.load(std::memory_order_relaxed) - before;
        if (CalcErrorCode != 0) {
            const std::string error = "the layer could not be drawn (error " + std::to_string(CalcErrorCode) + ")";
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["records"] = kRecords;
    state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["allocs"] = static_cast<double>(allocations);
    if (const char* folder = std::getenv("ZEVO_REDRAW_IMAGES")) SaveRedraw(folder, row, setup.layer, flags);
}

// The floor of every redraw: the layer's records read once from memory, every byte.
void BM_ReadTheLayerFromMemory(benchmark::State& state) {
    const std::vector<TVectorRecord> records = Drawing();
    const auto* bytes = reinterpret_cast<const unsigned char*>(records.data());
    const size_t size = records.size() * sizeof(TVectorRecord);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (size_t i = 0; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            sum += word;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["records"] = kRecords;
    state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// The whole plate with a drawing setting at value for the row, put back to 0 after it.
void RedrawWholePlate(benchmark::State& state, const char* row, int32_t* setting = nullptr, int32_t value = 0) {
    RedrawSetup setup;
    setup.View(0, 0, kPlateWidth, kPlateHeight);
    if (setting != nullptr) *setting = value;
    Redraw(state, row, setup, 0, true);
    if (setting != nullptr) *setting = 0;
}

void BM_RedrawWholePlate(benchmark::State& state) { RedrawWholePlate(state, "WholePlate"); }

// The whole plate walked and drawn on this thread alone.
void BM_RedrawWholePlateOneThread(benchmark::State& state) {
    RedrawWholePlate(state, "WholePlateOneThread", &VectorDrawThreads, 1);
}

// The whole plate drawn as on a busy machine: the helpers walk the records and list the
// pixels, this thread writes them all.
void BM_RedrawWholePlateOneWriter(benchmark::State& state) {
    RedrawWholePlate(state, "WholePlateOneWriter", &VectorDrawSharedWrites, 2);
}

void BM_RedrawWholePlateClippedPath(benchmark::State& state) {
    RedrawSetup setup;
    setup.View(0, 0, kPlateWidth, kPlateHeight);
    Redraw(state, "WholePlateClippedPath", setup, 0x01, false);
}

void BM_RedrawQuarterOfThePlate(benchmark::State& state) {
    RedrawSetup setup;
    setup.View(375, 225, 625, 375);
    Redraw(state, "QuarterOfThePlate", setup, 0, true);
}

void BM_RedrawZoomedBeyondTheDeviceRange(benchmark::State& state) {
    RedrawSetup setup;
    setup.View(490, 292.5f, 510, 307.5f);
    Redraw(state, "ZoomedBeyondTheDeviceRange", setup, 0, false);
}

BENCHMARK(BM_ReadTheLayerFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawWholePlate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawWholePlateOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawWholePlateOneWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawWholePlateClippedPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawQuarterOfThePlate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawZoomedBeyondTheDeviceRange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }

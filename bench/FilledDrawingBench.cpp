// The filled drawing (print and picture kind 'J') of 200,000 records of closed lettering
// contours (letters "O" with their holes and "L" outlines in rows) into an off-screen
// bitmap of 10000 x 5000 pixels, and in the same run the same contours filled by
// QPainter's odd-even fill into an image of the same size (row "QPainter"). Both report
// records per second.
//
//   bench_FilledDrawingBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/MainWindow.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "exchange/FilledDrawing.h"
#include "exchange/Printing.h"
#include "platform/Dc.h"
#include "platform/ReferenceFill.h"
#include "ui/ViewTransform.h"

namespace {

using namespace zevo;

constexpr int kRecords = 200000;
constexpr int kWidth = 10000, kHeight = 5000;
constexpr float kPlateWidth = 2000.0f, kPlateHeight = 1000.0f;

void Ring(std::vector<TVectorRecord>& r, float cx, float cy, float radius, int points) {
    r.push_back(TVectorRecord{op::ContourStart, cx + radius, cy, 0});
    for (int i = 1; i <= points; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
        r.push_back(TVectorRecord{op::Point, cx + radius * std::cos(a), cy + radius * std::sin(a), 0});
    }
    r.back().X = cx + radius;
    r.back().Y = cy;
}

// Letters of 8 mm in rows over the plate: "O" (two rings of 40 points) and "L" (6 corners).
std::vector<TVectorRecord> Lettering() {
    std::vector<TVectorRecord> r;
    r.reserve(kRecords + 100);
    int k = 0;
    for (float y = 10; y < kPlateHeight - 10 && r.size() < kRecords; y += 12)
        for (float x = 10; x < kPlateWidth - 10 && r.size() < kRecords; x += 9, ++k) {
            if (k % 2 == 0) {
                Ring(r, x + 4, y + 4, 4, 40);
                Ring(r, x + 4, y + 4, 2.5f, 40);
            } else {
                const float p[7][2] = {{0, 0}, {6, 0}, {6, 1.5f}, {1.5f, 1.5f}, {1.5f, 8}, {0, 8}, {0, 0}};
                r.push_back(TVectorRecord{op::ContourStart, x + p[0][0], y + p[0][1], 0});
                for (int i = 1; i < 7; ++i) r.push_back(TVectorRecord{op::Point, x + p[i][0], y + p[i][1], 0});
            }
        }
    return r;
}

struct FillSetup {
    WorkFolderGuard work;
    OffScreenGuard screen{kWidth, kHeight};
    std::string file;
    std::vector<TVectorRecord> records;

    FillSetup() {
        records = Lettering();
        file = WorkFolder + "FILL.TMP";
        if (FILE* f = std::fopen((work.folder + "FILL.TMP").c_str(), "wb")) {
            std::fwrite(records.data(), sizeof(TVectorRecord), records.size(), f);
            std::fclose(f);
        }
        GraphicArea = TScreenRect{1, 0, 0, kWidth, kHeight};
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, kPlateWidth, kPlateHeight};
        SetPrintTransform(PlateRect);
    }
};

void BM_FilledDrawing(benchmark::State& state) {
    FillSetup setup;
    for (auto _ : state) DrawVectorFileFilled(setup.file, false);
    state.counters["records"] = static_cast<double>(setup.records.size());
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(setup.records.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The same contours through QPainter: one odd-even path of device points, filled black
// into a bitmap of the same size.
void BM_QPainter(benchmark::State& state) {
    FillSetup setup;
    platform::Dc* image = platform::CreateMemoryDc(kWidth, kHeight);
    const double scale = ViewScaleX;
    for (auto _ : state) {
        std::vector<platform::Point> points;
        std::vector<int> counts;
        points.reserve(setup.records.size());
        for (const TVectorRecord& r : setup.records) {
            if (r.Op == op::ContourStart) counts.push_back(0);
            if (counts.empty()) continue;
            points.push_back(platform::Point{static_cast<int32_t>(std::lround((r.X - ViewMinX) * scale)),
                                             static_cast<int32_t>(kHeight - std::lround((r.Y - ViewMinY) * scale))});
            ++counts.back();
        }
        platform::FillContoursEvenOdd(image, points, counts, 0);
    }
    platform::DestroyDc(image);
    state.counters["records"] = static_cast<double>(setup.records.size());
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(setup.records.size()), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_FilledDrawing)->Name("FilledDrawing")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter)->Name("QPainter")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv, true); }

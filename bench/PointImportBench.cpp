// Reliefs from 3D files: a binary STL mesh rendered into a relief of side x side cells
// (2 x (side / 2)^2 triangles of a rippled dome: 2,000,000 at side 2000), and a point text
// of side x side points (4,000,000 at side 2000) read into point lines and drawn into a
// relief of side x side cells. Both run the import as the program does, from the file on
// disk to the saved relief working file.
//
//   bench_PointImportBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "relief/NewRelief.h"
#include "relief/VectorFileRelief.h"
#include "reliefformats/PointTextImport.h"
#include "reliefformats/TriangleReliefs.h"

namespace {

using namespace zevo;

WorkFolderGuard& Folder() {
    static WorkFolderGuard folder;
    return folder;
}

constexpr double kSpan = 100.0;  // mm across the object

double Height(double x, double y) {
    const double d = std::hypot(x - kSpan / 2, y - kSpan / 2) / (kSpan / 2);
    return (d >= 1.0 ? 0.0 : 10.0 * std::sqrt(1.0 - d * d)) + 0.5 * std::sin(x * 0.7) * std::cos(y * 0.5);
}

// A binary STL of a grid of (side / 2) x (side / 2) squares, two facets each.
std::string StlFile(int side) {
    static std::map<int, std::string> made;
    if (auto it = made.find(side); it != made.end()) return it->second;
    const std::string name = Folder().folder + "dome" + std::to_string(side) + ".stl";
    const int n = side / 2;
    const double step = kSpan / n;
    std::FILE* f = std::fopen(name.c_str(), "wb");
    char head[80] = "bench dome";
    std::fwrite(head, 1, sizeof head, f);
    const uint32_t count = 2u * static_cast<uint32_t>(n) * static_cast<uint32_t>(n);
    std::fwrite(&count, 4, 1, f);
    std::vector<uint8_t> facet(50, 0);
    auto put = [&](const double (&p)[3][2]) {
        float v[12] = {0, 0, 1};
        for (int k = 0; k < 3; ++k) {
            v[3 + 3 * k] = static_cast<float>(p[k][0]);
            v[4 + 3 * k] = static_cast<float>(p[k][1]);
            v[5 + 3 * k] = static_cast<float>(Height(p[k][0], p[k][1]));
        }
        std::memcpy(facet.data(), v, sizeof v);
        std::fwrite(facet.data(), 1, facet.size(), f);
    };
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const double x0 = c * step, y0 = r * step, x1 = x0 + step, y1 = y0 + step;
            put({{x0, y0}, {x1, y0}, {x1, y1}});
            put({{x0, y0}, {x1, y1}, {x0, y1}});
        }
    std::fclose(f);
    return made[side] = name;
}

// A point text of side x side points, one row of X a line run, rows separated by NEWROW.
std::string PointText(int side) {
    static std::map<int, std::string> made;
    if (auto it = made.find(side); it != made.end()) return it->second;
    const std::string name = Folder().folder + "points" + std::to_string(side) + ".xyz";
    std::FILE* f = std::fopen(name.c_str(), "wb");
    const double step = kSpan / (side - 1);
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c)
            std::fprintf(f, "%.4f %.4f %.4f\r\n", c * step, r * step, Height(c * step, r * step));
        std::fputs("NEWROW\r\n", f);
    }
    std::fclose(f);
    return made[side] = name;
}

void BM_StlIntoRelief(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string stl = StlFile(side);
    // The relief box is the turned object and 2.5 % on each side: cells of 1.05 x span / (side - 1).
    const float cell = static_cast<float>(1.05 * kSpan / (side - 1));
    bool ok = true;
    for (auto _ : state) ok = Import3DObject(1, stl, cell, cell) && CalcErrorCode == 0;
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    if (!ok) state.SkipWithError("the STL import failed");
    state.counters["columns"] = h.Columns;
    state.counters["rows"] = h.Rows;
    state.counters["triangles"] = 2.0 * (side / 2) * (side / 2);
}

void BM_PointTextIntoRelief(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string text = PointText(side);
    const std::string vectors = Folder().folder + "points.TMP";
    TExtentsPair extents{};
    extents.Min = {1, 0, 0, -1};
    extents.Max = {5, static_cast<float>(kSpan), static_cast<float>(kSpan), 11};
    TReliefHeader header{};
    BuildReliefHeader(header, side, side, 0, 12000, static_cast<float>(kSpan / (side - 1)),
                      static_cast<float>(kSpan / (side - 1)), 0.001f, 0, 0, -1, "bench");
    int32_t records = 0;
    for (auto _ : state) {
        WriteFlatRelief(header, 0);
        ImportPointText(text, vectors, 1.0f, kBreakNever, records);
        RasterizeVectorFileToRelief(vectors, extents, ReliefFileName, 1, 4, 4, -32767.0f, "bench");
    }
    if (ReliefStatus != 0 || records <= 0) state.SkipWithError("the point import failed");
    state.counters["points"] = static_cast<double>(side) * side;
    state.counters["records"] = records;
}

}  // namespace

BENCHMARK(BM_StlIntoRelief)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PointTextIntoRelief)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }

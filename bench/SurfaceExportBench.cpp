// A relief of 2000 x 2000 cells (a dome with ripples and flat margins, as reliefs made
// from pictures and shapes look) written as a surface with the tolerance 0.01 mm:
//   BM_SurfaceExport/0    binary STL, two facets per rectangle of the tiling
//   BM_SurfaceExport/10   connected STL: the fans that take in the neighbours' corners
//   BM_SurfaceExport/11   closed STL: the corners moved onto the neighbours' edges
// The connected and closed passes find the neighbours through a hash of the rectangle
// edges. Reports the facets written (counter "facets").
//
//   bench_SurfaceExportBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "reliefformats/SurfaceExports.h"

namespace {

using namespace zevo;

WorkFolderGuard& Folder() {
    static WorkFolderGuard folder;
    return folder;
}

const TMemoryRelief& Relief() {
    static TMemoryRelief relief;
    if (relief.HasRows()) return relief;
    constexpr int kSide = 2000;
    BuildReliefHeader(relief.Header, kSide, kSide, 0, 20000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "bench");
    relief.Raw.resize(static_cast<size_t>(kSide) * kSide);
    const double c = kSide / 2.0;
    for (int r = 0; r < kSide; ++r)
        for (int k = 0; k < kSide; ++k) {
            const double d = std::hypot(r - c, k - c) / c;
            const double z = d >= 0.8 ? 0.0 : 15000.0 * (0.8 - d) + 2000.0 * std::sin(k * 0.05) * std::cos(r * 0.03);
            relief.Raw[static_cast<size_t>(r) * kSide + k] = static_cast<int16_t>(std::lround(std::max(0.0, z)));
        }
    return relief;
}

void BM_SurfaceExport(benchmark::State& state) {
    const auto kind = static_cast<uint8_t>(state.range(0));
    const TMemoryRelief& relief = Relief();
    int32_t facets = 0;
    for (auto _ : state) {
        WriteReliefTiledSurface(relief, Folder().folder + "out.stl", kSurfaceBlockCount,
                                [&](int32_t n) { facets = n; }, kind, 0.01f);
    }
    state.counters["facets"] = facets;
}

BENCHMARK(BM_SurfaceExport)->Arg(0)->Arg(10)->Arg(11)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }

// The scan raster filters on line art at 1200 dpi (the A4 page, 9920 x 14032 pixels, at 100
// percent), beside scipy eroding the same bitmap in the same run:
//   BM_ShrinkScanInk          one shrink of "Scan0.TMP" (read, filtered, written, renamed)
//   BM_GrowScanInk            one grow
//   BM_ThinScan               one thinning pass
//   BM_ScipyBinaryErosion     scipy.ndimage.binary_erosion with a 3 x 3 square on the same
//                             bitmap as a bool array (timed in the Python process; its start,
//                             reading and unpacking of the bits not)
// The argument is the page's size in percent. Reports the page's megapixels.
//
//   bench_ScanFiltersBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "PythonPeer.h"
#include "BenchWorkFolder.h"
#include "core/SystemServices.h"
#include "core/WorkFiles.h"
#include "image/ScanFilters.h"
#include "image/ScanRaster.h"
#include "platform/Process.h"

namespace {

using namespace zevo;

constexpr int32_t kPageWidth = 9920;
constexpr int32_t kPageHeight = 14032;

WorkFolderGuard& Folder() {
    static WorkFolderGuard folder;
    return folder;
}

struct TPage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bits;
    std::string file;  // the same bits for Python
};

// Line art: cells of 600 pixels, each with a ring, a diagonal stroke and a bar, pens of 7 to
// 16 pixels (0.15 to 0.35 mm at 1200 dpi); made once per size.
const TPage& Page(int percent) {
    static std::map<int, TPage> made;
    auto it = made.find(percent);
    if (it != made.end()) return it->second;
    TPage& p = made[percent];
    p.width = (kPageWidth * percent / 100 + 7) / 8 * 8;
    p.height = kPageHeight * percent / 100;
    const int32_t bytes = p.width / 8;
    p.bits.assign(static_cast<size_t>(bytes) * p.height, 0);
    constexpr int32_t cell = 600;
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            const int32_t u = x % cell, v = y % cell;
            const int32_t index = (x / cell) * 31 + (y / cell) * 17;
            const double radius = 120 + index * 37 % 150;
            const double pen = 7 + index % 10;
            const bool ring = std::fabs(std::hypot(u - 300.0, v - 300.0) - radius) < pen / 2;
            const bool stroke = std::abs(u - v) < pen / 2 && u > 40 && u < 560;
            const bool bar = v >= 500 && v < 500 + pen && u >= 60 && u < 540;
            if (ring || stroke || bar)
                p.bits[static_cast<size_t>(y) * bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    p.file = Folder().folder + "page" + std::to_string(percent) + ".bin";
    std::ofstream(p.file, std::ios::binary).write(reinterpret_cast<const char*>(p.bits.data()),
                                                  static_cast<std::streamsize>(p.bits.size()));
    return p;
}

void Report(benchmark::State& state, const TPage& p) {
    state.counters["Mpx"] = static_cast<double>(p.width) * p.height / 1e6;
}

// Puts the page into "Scan0.TMP" (outside the timing) and times one run of the filter.
void RunFilter(benchmark::State& state, void (*filter)()) {
    const TPage& p = Page(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(Folder().folder + kScanFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(p.bits.data()), static_cast<std::streamsize>(p.bits.size()));
        ScanWidth = p.width;
        ScanHeight = p.height;
        state.ResumeTiming();
        filter();
    }
    std::ifstream out(Folder().folder + kScanFile, std::ios::binary | std::ios::ate);
    if (static_cast<size_t>(out.tellg()) != p.bits.size()) state.SkipWithError("the filter did not write the raster");
    Report(state, p);
}

void BM_ShrinkScanInk(benchmark::State& state) { RunFilter(state, ShrinkScanInk); }
void BM_GrowScanInk(benchmark::State& state) { RunFilter(state, GrowScanInk); }
void BM_ThinScan(benchmark::State& state) { RunFilter(state, ThinScan); }

void BM_ScipyBinaryErosion(benchmark::State& state) {
    const TPage& p = Page(static_cast<int>(state.range(0)));
    const std::string timeFile = Folder().folder + "scipy.txt";
    const std::string script =
        "import sys, time, numpy as np\n"
        "from scipy import ndimage\n"
        "w, h = int(sys.argv[2]), int(sys.argv[3])\n"
        "img = np.unpackbits(np.fromfile(sys.argv[1], dtype=np.uint8)).reshape(h, w).astype(bool)\n"
        "t = time.perf_counter()\n"
        "ndimage.binary_erosion(img, structure=np.ones((3, 3), dtype=bool))\n"
        "open(sys.argv[4], 'w').write(repr(time.perf_counter() - t))\n";
    TimePythonPeer(state, script, {p.file, std::to_string(p.width), std::to_string(p.height), timeFile}, timeFile,
                   "python3-scipy could not erode the bitmap");
    Report(state, p);
}

BENCHMARK(BM_ShrinkScanInk)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GrowScanInk)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ThinScan)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ScipyBinaryErosion)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }

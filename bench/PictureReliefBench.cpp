// The picture import and the rendered relief: a grey JPEG photo of 6000 x 4000 pixels
// imported into the relief working file (decoding, grey values, cell size from the JFIF
// density, the rows written), and the render of a relief of 2000 x 2000 cells (a dome on
// waves) tilted by 30 degrees: the projected raster, the light shading and the working
// file written. Reports pixels and cells per second.
//   BM_ImportJpeg        the photo into the relief working file
//   BM_PillowJpegToGrey  Pillow (python3-pil) decoding the same photo and converting it to
//                        grey, timed in the Python process (its start not)
//   BM_PillowDraftGrey   Pillow asked for grey while decoding (draft('L'): libjpeg's own
//                        colour conversion), the floor for a grey import
//   BM_OpenCvGreyRead    OpenCV's imread with IMREAD_GRAYSCALE
//   BM_RenderTilted      the tilted render
//
//   bench_PictureReliefBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "PythonPeer.h"
#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "platform/Images.h"
#include "platform/Process.h"
#include "relief/ReliefRender.h"
#include "reliefformats/PictureReliefs.h"

namespace {

using namespace zevo;

constexpr int32_t kPhotoWidth = 6000, kPhotoHeight = 4000;
constexpr int32_t kReliefCells = 2000;

bool WritePhoto(const std::string& name) {
    platform::DecodedBitmap photo;
    photo.format = platform::PixelFormat::Bits24;
    photo.width = kPhotoWidth;
    photo.height = kPhotoHeight;
    photo.stride = static_cast<size_t>(kPhotoWidth) * 3;
    photo.bits.resize(photo.stride * kPhotoHeight);
    for (int32_t y = 0; y < kPhotoHeight; ++y)
        for (int32_t x = 0; x < kPhotoWidth; ++x) {
            const auto v = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013));
            uint8_t* p = photo.bits.data() + static_cast<size_t>(y) * photo.stride + 3 * static_cast<size_t>(x);
            p[0] = p[1] = p[2] = v;
        }
    return platform::SaveImageFile(name, photo, platform::ImageFileType::Jpeg, 90) == platform::ImageError::None;
}

void BM_ImportJpeg(benchmark::State& state) {
    WorkFolderGuard folder;
    const std::string photo = WorkFolder + "PHOTO.JPG";
    if (!WritePhoto(photo)) {
        state.SkipWithError("the photo could not be written");
        return;
    }
    for (auto _ : state) {
        ImportPictureByType(photo, kPictureJpeg, ReliefFileName);
        benchmark::DoNotOptimize(ReliefFileSizeOnDisk(ReliefFileName));
    }
    TReliefHeader h;
    ReadReliefHeaderQuiet(ReliefFileName, h);
    if (h.Columns != kPhotoWidth || h.Rows != kPhotoHeight) state.SkipWithError("the relief has the wrong size");
    state.counters["pixels/s"] = benchmark::Counter(
        static_cast<double>(kPhotoWidth) * kPhotoHeight * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

// Times a Python peer reading the same photo; read is the statement that decodes
// sys.argv[1] into `grey`.
void RunPhotoPeer(benchmark::State& state, const std::string& read, const char* failure) {
    WorkFolderGuard folder;
    const std::string photo = folder.folder + "PHOTO.JPG";
    if (!WritePhoto(photo)) {
        state.SkipWithError("the photo could not be written");
        return;
    }
    const std::string timeFile = folder.folder + "peer.time";
    const std::string script =
        "import sys, time\n"
        "from PIL import Image\n"
        "import numpy as np\n"
        "t = time.perf_counter()\n" +
        read +
        "\nseconds = time.perf_counter() - t\n"
        "assert tuple(np.asarray(grey).shape) == (int(sys.argv[3]), int(sys.argv[2]))\n"
        "open(sys.argv[4], 'w').write(repr(seconds))\n";
    TimePythonPeer(state, script, {photo, std::to_string(kPhotoWidth), std::to_string(kPhotoHeight), timeFile},
                   timeFile, failure);
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(kPhotoWidth) * kPhotoHeight * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_PillowJpegToGrey(benchmark::State& state) {
    RunPhotoPeer(state, "grey = Image.open(sys.argv[1]).convert('L')", "python3-pil could not read the photo");
}

void BM_PillowDraftGrey(benchmark::State& state) {
    RunPhotoPeer(state,
                 "im = Image.open(sys.argv[1])\n"
                 "im.draft('L', im.size)\n"
                 "grey = im.convert('L')",
                 "python3-pil could not read the photo");
}

void BM_OpenCvGreyRead(benchmark::State& state) {
    RunPhotoPeer(state,
                 "import cv2\n"
                 "t = time.perf_counter()\n"
                 "grey = cv2.imread(sys.argv[1], cv2.IMREAD_GRAYSCALE)",
                 "python3-opencv could not read the photo");
}

void BM_RenderTilted(benchmark::State& state) {
    WorkFolderGuard folder;
    TMemoryRelief relief;
    BuildReliefHeader(relief.Header, kReliefCells, kReliefCells, 0, 20000, 0.05f, 0.05f, 0.001f, 0, 0, 0, "Bench");
    relief.Raw.resize(static_cast<size_t>(kReliefCells) * kReliefCells);
    for (int32_t y = 0; y < kReliefCells; ++y)
        for (int32_t x = 0; x < kReliefCells; ++x) {
            const double dx = x - 1000.0, dy = y - 1000.0;
            const double dome = std::max(0.0, 1.0 - (dx * dx + dy * dy) / 1e6) * 15000;
            relief.Raw[static_cast<size_t>(y) * kReliefCells + x] =
                static_cast<int16_t>(dome + 2000 + 2000 * std::sin(x * 0.05) * std::sin(y * 0.07));
        }
    SaveReliefRaw(relief, kReliefWorkBackupFile, false);
    const TVectorRecord light = LightOfAngles(30, -30, 1000);
    const float tilt = static_cast<float>(std::numbers::pi / 6);
    for (auto _ : state) {
        RenderReliefView(2, 1, 3, -1, light, 0.0f, tilt);
        if (CalcErrorCode != 0) state.SkipWithError("the render failed");
    }
    state.counters["cells/s"] = benchmark::Counter(
        static_cast<double>(kReliefCells) * kReliefCells * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ImportJpeg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PillowJpegToGrey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PillowDraftGrey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OpenCvGreyRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_RenderTilted)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv, true); }

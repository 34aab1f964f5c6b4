// One page of the library browser: twelve preview tiles drawn from a folder that holds a
// JPEG photo of 6000 x 4000 pixels, a drawing of 1,000,000 records and ten small files
// (drawings, a project, reliefs, pictures), and, in the same run, Qt's own scaled decode
// of that JPEG (the decoder shrinks while it decodes) for comparison.
//
//   bench_PreviewBench --benchmark_counters_tabular=true
//
// The browser runs as the program runs it, on an off-screen main window with scripted
// input: it lists and sorts the folder, draws the page and ends on a click of its cancel
// button.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefHeader.h"
#include "core/VectorRecords.h"
#include "platform/Images.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/HookRegistry.h"
#include "shell/ModuleReset.h"
#include "ui/LibraryBrowser.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"

namespace {

using namespace zevo;

constexpr int kDrawingRecords = 1000000;
constexpr int kPhotoWidth = 6000, kPhotoHeight = 4000;

void WriteBytes(const std::string& path, const void* data, size_t size) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

void WriteRecords(const std::string& path, const std::vector<TVectorRecord>& records) {
    WriteBytes(path, records.data(), records.size() * sizeof(TVectorRecord));
}

// Rings on a plate of 1000 x 600 mm behind an extents head, exactly kDrawingRecords.
std::vector<TVectorRecord> BigDrawing() {
    std::vector<TVectorRecord> r;
    r.reserve(kDrawingRecords);
    r.push_back({op::ExtentsMin, 0, 0, 0});
    r.push_back({op::ExtentsMax, 1000, 600, 0});
    for (int k = 0; r.size() < static_cast<size_t>(kDrawingRecords); ++k) {
        const float cx = static_cast<float>(5 + (k * 37) % 990), cy = static_cast<float>(5 + (k * 53) % 590);
        r.push_back({op::ContourStart, cx + 3, cy, 0});
        for (int i = 1; i < 40 && r.size() < static_cast<size_t>(kDrawingRecords); ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 39.0f;
            r.push_back({op::Point, cx + 3 * std::cos(a), cy + 3 * std::sin(a), 0});
        }
    }
    return r;
}

// A relief of 300 x 200 cells rising to the right.
std::vector<uint8_t> Relief() {
    TReliefHeader h{};
    h.Format = kReliefFormat16;
    h.Rows = 200;
    h.Columns = 300;
    h.MinRaw = 0;
    h.MaxRaw = 299;
    std::vector<uint8_t> bytes(sizeof h + 2u * h.Rows * h.Columns);
    std::memcpy(bytes.data(), &h, sizeof h);
    auto* cells = reinterpret_cast<int16_t*>(bytes.data() + sizeof h);
    for (int y = 0; y < h.Rows; ++y)
        for (int x = 0; x < h.Columns; ++x) cells[y * h.Columns + x] = static_cast<int16_t>(x);
    return bytes;
}

// A 24-bit picture of the pixels (blue, green, red) written as the type.
template <typename Pixel>
void SavePicture(const std::string& path, int width, int height, platform::ImageFileType type, Pixel pixel) {
    platform::DecodedBitmap bitmap;
    bitmap.format = platform::PixelFormat::Bits24;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    bitmap.bits.resize(bitmap.stride * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<uint8_t, 3> bgr = pixel(x, y);
            std::memcpy(bitmap.bits.data() + bitmap.stride * static_cast<size_t>(y) + 3 * static_cast<size_t>(x),
                        bgr.data(), 3);
        }
    platform::SaveImageFile(platform::ToProgramNotation(path), bitmap, type, 90);
}

struct BrowserSetup {
    std::string folder;

    BrowserSetup() {
        folder = OpenProgramBenchFolder("preview");

        // The photo: a smooth colour field with a checker of 50 pixels, so that it does not
        // compress to nothing.
        SavePicture(folder + "a-photo.jpg", kPhotoWidth, kPhotoHeight, platform::ImageFileType::Jpeg, [](int x, int y) {
            return std::array<uint8_t, 3>{static_cast<uint8_t>(((x / 50 + y / 50) % 2) * 200),
                                          static_cast<uint8_t>((y * 255) / kPhotoHeight),
                                          static_cast<uint8_t>((x * 255) / kPhotoWidth)};
        });
        WriteRecords(folder + "b-drawing.LG1", BigDrawing());
        for (int i = 0; i < 5; ++i) {
            std::vector<TVectorRecord> square = {{op::ContourStart, 0, 0, 0}, {op::Point, 10.0f + i, 0, 0},
                                                 {op::Point, 10.0f + i, 10, 0}, {op::Point, 0, 10, 0}, {op::Point, 0, 0, 0}};
            WriteRecords(folder + "c-square" + std::to_string(i) + ".LG1", square);
        }
        const std::vector<uint8_t> relief = Relief();
        WriteBytes(folder + "d-relief1.HRL", relief.data(), relief.size());
        WriteBytes(folder + "d-relief2.HRL", relief.data(), relief.size());
        auto blue = [](int, int) { return std::array<uint8_t, 3>{200, 120, 40}; };
        SavePicture(folder + "e-small.bmp", 200, 150, platform::ImageFileType::Bmp, blue);
        SavePicture(folder + "e-small2.jpg", 200, 150, platform::ImageFileType::Jpeg, blue);
        SavePicture(folder + "e-small3.jpeg", 200, 150, platform::ImageFileType::Jpeg, blue);
    }
};

BrowserSetup& Setup() {
    static BrowserSetup setup;
    return setup;
}

void BM_BrowserPage(benchmark::State& state) {
    BrowserSetup& setup = Setup();
    namespace script = platform::script;
    for (auto _ : state) {
        script::Reset();
        script::SetScripted(true);
        script::SetDeliverOnWait(true);
        script::Click(script::Button::Left, kBrowserWidth - 124 + 46, HeaderHeight + 1 + 464 + 14);
        std::string name;
        RunLibraryBrowser(WorkFolder, "*.jpg;*.jpeg;*.lg1;*.hrl;*.bmp", name);
        benchmark::DoNotOptimize(name);
    }
    state.counters["tiles"] = benchmark::Counter(static_cast<double>(LibraryBrowser.Count - 1));
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    (void)setup;
}
BENCHMARK(BM_BrowserPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// Qt's decode of the same photo shrunk to the size of a tile while it is read.
void BM_QtScaledJpegDecode(benchmark::State& state) {
    BrowserSetup& setup = Setup();
    for (auto _ : state) {
        platform::DecodedBitmap bitmap;
        platform::DecodeImageFileScaled(platform::ToProgramNotation(setup.folder + "a-photo.jpg"), 178, 118, bitmap);
        benchmark::DoNotOptimize(bitmap.bits.data());
    }
    state.counters["decodes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QtScaledJpegDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }

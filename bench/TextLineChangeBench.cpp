// One wheel step on the height of line 1 of a block of 100 lines, in group mode, as the
// value panel of the text line editor applies it: the block is found in "HS01.TMP", its
// lines are erased, the changed line written, the other 99 placed again and written, and
// the block drawn again in the shipped engraving font. The time per iteration is the time
// of one step in milliseconds; a wheel step should stay well under 20 ms.
//
//   bench_TextLineChangeBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/TextSections.h"
#include "platform/Dc.h"
#include "text/SignText.h"
#include "text/TextLineBlocks.h"
#include "ui/ViewTransform.h"

#include "BenchWorkFolder.h"

namespace {

using namespace zevo;

constexpr int kLines = 100;
constexpr int kDcWidth = 1280, kDcHeight = 1024;

void WriteBlock(const std::string& folder) {
    TSignParams h{};
    h.Gr = h.Ve = 150;
    h.Kl = 75;
    h.Ho = h.Ti = 50;
    h.Ne = h.Sv = 10;
    h.Wa = 1;
    h.Nr = 1;
    h.LineCount = kLines;
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    TTextLine line;
    InitCharacterParams(line);
    line.Alignment = 76;
    line.X = 20;
    line.Height = 5;
    line.Text = "Schildtext 0123456789";
    for (int i = 0; i < kLines; ++i) {
        line.Y = 2000.0f - 7.5f * static_cast<float>(i);  // 150 % of 5 mm: one block
        const size_t at = bytes.size();
        bytes.resize(at + kTextLineRecordSize, 0);
        std::memcpy(bytes.data() + at, &line, sizeof line);
    }
    if (FILE* f = std::fopen((folder + "HS01.TMP").c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void BM_HeightStepOnABlockOf100Lines(benchmark::State& state) {
    WorkFolderGuard guard;
    std::error_code ignored;
    if (!std::filesystem::copy_file(ZEVO_SHIPPED_FONT, guard.folder + kDefaultFontFile, ignored)) {
        state.SkipWithError("the shipped font " ZEVO_SHIPPED_FONT " could not be copied");
        return;
    }
    if (chdir(guard.folder.c_str()) != 0) state.SkipWithError("no work folder");
    WriteBlock(guard.folder);

    platform::Dc* dc = platform::CreateMemoryDc(kDcWidth, kDcHeight);
    DrawDC = dc;
    GraphicsState = 2;
    ScreenWidth = kDcWidth - 1;
    ScreenHeight = kDcHeight - 1;
    LogPalette = new TLogPalette();
    LogPalette->count = static_cast<uint16_t>(NumPaletteColours + 1);
    SelectDrawingObjects();
    GraphicArea = TScreenRect{1, 100, 40, 1200, 1000};
    SetViewWindow(TWorldRect{0, 0.0f, 1200.0f, 0, 400.0f, 2020.0f});

    LoadSignParams();
    TextGroupMode = 1;
    CurrentTextLineNumber = 1;
    ReadTextLineFromFile(1, CurrentTextLine);
    int steps = 0;
    for (auto _ : state) {
        TTextLine changed = CurrentTextLine;
        changed.Height = (steps++ % 2 == 0) ? 5.1f : 5.0f;
        ApplyTextLineChange(1, changed, field::Height);
    }
    state.SetLabel("time = ms per step");

    ReleaseDrawingObjects();
    DrawDC = nullptr;
    GraphicsState = 0;
    platform::DestroyDc(dc);
    delete LogPalette;
    LogPalette = nullptr;
}
BENCHMARK(BM_HeightStepOnABlockOf100Lines)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();

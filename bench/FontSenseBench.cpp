// The contour direction pass over a whole font (CorrectFontSense) beside its peer, one
// ReplaceGlyph (the rewrite of the font that storing one character costs). The font has 224
// glyphs, each an outer ring running clockwise and a hole running counter-clockwise (48
// points each), so that every character is corrected. Goal: the pass, which rewrites the
// font once, costs less than 20 single rewrites; the FontSensePass row shows its time in
// ReplaceGlyph rewrites as "rewrites".
//
//   bench_FontSenseBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "text/CharacterSense.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "ui/ViewTransform.h"

#include "BenchScreen.h"
#include "BenchWorkFolder.h"

namespace {

using namespace zevo;

constexpr int kDcWidth = 1280, kDcHeight = 1024;
constexpr int kRingPoints = 48;

std::vector<uint8_t> FontBytes() {
    THzeFontHeader header{};
    header.Maker = "ZV-Soft";
    header.Name = "Bench";
    std::vector<uint8_t> data;
    auto ring = [&](double cx, double cy, double r, bool clockwise) {
        for (int i = 0; i <= kRingPoints; ++i) {
            const double a = 2 * std::numbers::pi * (i % kRingPoints) / kRingPoints * (clockwise ? -1 : 1);
            TVectorRecord rec{static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(cx + r * std::cos(a)),
                              static_cast<float>(cy + r * std::sin(a)), 0};
            uint8_t piece[kLongestGlyphCommand];
            const size_t n = EncodeGlyphRecord(rec, false, piece);
            data.insert(data.end(), piece, piece + n);
        }
    };
    for (int c = kFirstGlyphCode; c <= kLastGlyphCode; ++c) {
        header.Glyphs[c - kFirstGlyphCode].Offset = static_cast<int32_t>(data.size());
        header.Glyphs[c - kFirstGlyphCode].Width = 1000;
        ring(5, 5, 5, true);
        ring(5, 5, 2.5, false);
    }
    header.Glyphs[kGlyphEndMark - kFirstGlyphCode].Offset = static_cast<int32_t>(data.size());
    std::vector<uint8_t> bytes(sizeof header + data.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    if (!data.empty()) std::memcpy(bytes.data() + sizeof header, data.data(), data.size());
    return bytes;
}

void WriteFont(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Seconds of one ReplaceGlyph on the font (the glyph of 'O' stored back unchanged).
double OneReplaceGlyph(const std::string& folder, const std::vector<uint8_t>& font) {
    WriteFont(folder + "BENCH.HZE", font);
    ReleaseFont();
    LoadFont("BENCH.HZE");
    ExtractGlyph(kGlyphWorkFile, 'O');
    const auto start = std::chrono::steady_clock::now();
    ReplaceGlyph(kGlyphWorkFile, 'O');
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FontSensePass(benchmark::State& state) {
    WorkFolderGuard guard;
    if (chdir(guard.folder.c_str()) != 0) state.SkipWithError("no work folder");
    OffScreenGuard screen{kDcWidth, kDcHeight};
    GraphicArea = TScreenRect{1, 100, 40, 1200, 1000};
    const std::vector<uint8_t> font = FontBytes();
    double pass = 0;
    int passes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteFont(guard.folder + "BENCH.HZE", font);
        ReleaseFont();
        TFontEditorState editor;
        editor.FontFile = "BENCH.HZE";
        editor.Loaded = kFontLoaded;
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        CorrectFontSense(editor);
        pass += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++passes;
    }
    // The peer in the same run: single rewrites of the same font.
    double replace = 0;
    constexpr int kReplaces = 20;
    for (int i = 0; i < kReplaces; ++i) replace += OneReplaceGlyph(guard.folder, font);
    replace /= kReplaces;
    state.counters["glyphs"] = 224;
    state.counters["rewrites"] = replace > 0 && passes > 0 ? pass / passes / replace : 0;
    state.counters["ReplaceGlyph ms"] = replace * 1000;
    state.SetLabel("time = ms per pass over 224 glyphs");
    ReleaseFont();
}
BENCHMARK(BM_FontSensePass)->Name("FontSensePass")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceGlyph(benchmark::State& state) {
    WorkFolderGuard guard;
    if (chdir(guard.folder.c_str()) != 0) state.SkipWithError("no work folder");
    const std::vector<uint8_t> font = FontBytes();
    WriteFont(guard.folder + "BENCH.HZE", font);
    ReleaseFont();
    LoadFont("BENCH.HZE");
    ExtractGlyph(kGlyphWorkFile, 'O');
    for (auto _ : state) ReplaceGlyph(kGlyphWorkFile, 'O');
    state.SetLabel("time = ms per rewrite of the 224-glyph font");
    ReleaseFont();
}
BENCHMARK(BM_ReplaceGlyph)->Name("ReplaceGlyph")->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();

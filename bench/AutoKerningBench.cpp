// The automatic kerning of the font editor over every pair of the shipped engraving font,
// beside FontForge's automatic kerning (python3-fontforge) of DejaVu Sans for the same number
// of pairs. Reports pairs per second.
//   BM_AutoKerning   ComputeAutoKerning, pair table, Fr 0.3 mm
//   BM_FontForge     font.autoKern on a kerning subtable, timed inside the Python process
//                    (the start of Python and the loading of the font are not counted)
//
//   bench_AutoKerningBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Process.h"
#include "text/AutoKerning.h"
#include "text/FontEditorState.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"

#include "BenchMain.h"
#include "BenchWorkFolder.h"

namespace {

using namespace zevo;

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// FontForge kerns the first k glyphs of the font against the first n / k: about n pairs.
constexpr const char* kFontForgeScript = R"(
import sys, time, math, fontforge
f = fontforge.open(sys.argv[1])
pairs = int(sys.argv[2])
names = [g.glyphname for g in f.glyphs() if 33 <= g.unicode < 256 and g.isWorthOutputting()]
k = min(len(names), max(1, math.isqrt(pairs)))
left, right = names[:k], names[:min(len(names), max(1, -(-pairs // k)))]
f.addLookup("kern", "gpos_pair", (), (("kern", (("latn", ("dflt",)),)),))
f.addLookupSubtable("kern", "kern-1")
t = time.perf_counter()
f.autoKern("kern-1", 150, left, right)
open(sys.argv[3], "w").write("%d %.9f\n" % (len(left) * len(right), time.perf_counter() - t))
)";

// The pairs the kerning measures in the current font (the rules of ComputeAutoKerning).
int CountPairs() {
    int pairs = 0;
    for (uint16_t i = 33; i <= 255; ++i) {
        if (!HasGlyph(i) || !(std::nearbyint(GetGlyphWidth(i) * 10.0) > 0)) continue;
        for (uint16_t j = 33; j <= 255; ++j)
            if (GetKerningPairIndex(true, i, j) >= 0 && HasGlyph(j) && GetGlyphWidth(j) / 2 + 0.3f > 0) ++pairs;
    }
    return pairs;
}

int g_pairs = 0;

void BM_AutoKerning(benchmark::State& state) {
    WorkFolderGuard guard;
    std::error_code ignored;
    if (!std::filesystem::copy_file(ZEVO_SHIPPED_FONT, guard.folder + "KERN.HZE", ignored)) {
        state.SkipWithError("the shipped font " ZEVO_SHIPPED_FONT " could not be copied");
        return;
    }
    if (chdir(guard.folder.c_str()) != 0) state.SkipWithError("no work folder");
    FontEditorState.FontFile = "KERN.HZE";
    FontEditorState.Loaded = kFontLoaded;
    ReleaseFont();
    LoadFont("KERN.HZE");
    g_pairs = CountPairs();
    if (g_pairs == 0) state.SkipWithError("the shipped font has no pairs");
    for (auto _ : state) ComputeAutoKerning(FontEditorState, 1, 0.3f);
    ReleaseFont();
    state.counters["pairs"] = g_pairs;
    state.counters["pairs/s"] =
        benchmark::Counter(static_cast<double>(g_pairs), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FontForge(benchmark::State& state) {
    const int pairs = g_pairs > 0 ? g_pairs : 15000;
    WorkFolderGuard guard;
    const std::string result = guard.folder + "fontforge.txt", script = guard.folder + "autokern.py";
    if (std::FILE* f = std::fopen(script.c_str(), "w")) {
        std::fputs(kFontForgeScript, f);
        std::fclose(f);
    }
    int measured = 0;
    for (auto _ : state) {
        std::filesystem::remove(result);
        const platform::ProcessResult r = platform::RunProgramToEnd(
            {"/usr/bin/python3", script, kDejaVuSans, std::to_string(pairs), result});
        double seconds = 0;
        std::FILE* f = std::fopen(result.c_str(), "r");
        const int fields = f ? std::fscanf(f, "%d %lf", &measured, &seconds) : 0;
        if (f) std::fclose(f);
        if (!r.Succeeded() || fields != 2) {
            state.SkipWithError("python3-fontforge could not kern DejaVu Sans");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["pairs"] = measured;
    state.counters["pairs/s"] =
        benchmark::Counter(static_cast<double>(measured), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_AutoKerning)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FontForge)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv, true); }

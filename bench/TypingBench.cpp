// Typing in the text line editor and the tool-width preview, each beside its peer in the
// same run:
//   TypeKey           one typed key (a letter, then a Backspace, alternately) on line 50 of
//                     a block of 100 lines in group mode: the text changed, the line erased,
//                     drawn and written, its block frame and the caret mark shown
//   WheelStep         one step of a value panel on the same line: ApplyTextLineChange of
//                     its height, carried through the block
//   ToolWidthPreview  the preview of a drawing of 10,000 closed contours on 8 layers and
//                     200 text lines, every layer cut with a tool of 0.6 ... 2 mm
//   Redraw            the plain redraw of that drawing
// Goals: a key no dearer than a wheel step and under 20 ms; the preview within 3 times
// the redraw.
//
//   bench_TypingBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "core/CharacterSetFile.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/TextSections.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"
#include "signs/TextTyping.h"
#include "signs/ToolWidthPreview.h"
#include "text/HzeFont.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineBlocks.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"

namespace {

using namespace zevo;

constexpr int kBlockLines = 100;
constexpr int kPreviewLines = 200;
constexpr int kContours = 10000;
constexpr int kLayers = 8;
constexpr const char* kFont = "BENCH.HZE";

void WriteBytes(const std::string& path, const void* data, size_t size) {
    if (FILE* f = std::fopen(platform::MapPath(path).c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

void PutShort(std::vector<uint8_t>& b, uint8_t command, int16_t x, int16_t y) {
    b.push_back(command);
    b.push_back(static_cast<uint8_t>(x & 0xFF));
    b.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
    b.push_back(static_cast<uint8_t>(y & 0xFF));
    b.push_back(static_cast<uint8_t>((y >> 8) & 0xFF));
}

// An engraving font whose capitals and digits are an outlined box with a bar across (two
// contours, 16 points), advance 7 units; the space has no outline.
void WriteBenchFont(const std::string& folder) {
    THzeFontHeader header{};
    header.Maker = "ZV-Soft";
    header.Name = "Bench";
    std::vector<uint8_t> data;
    for (uint16_t c = kFirstGlyphCode; c <= kGlyphEndMark; ++c) {
        header.Glyphs[c - kFirstGlyphCode].Offset = static_cast<int32_t>(data.size());
        if (c == kGlyphEndMark) break;
        header.Glyphs[c - kFirstGlyphCode].Width = c == ' ' ? 500 : 700;
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            const int16_t box[][2] = {{50, 0}, {600, 0}, {600, 1000}, {50, 1000}, {50, 0}};
            for (int i = 0; i < 5; ++i) PutShort(data, i == 0 ? 11 : 10, box[i][0], box[i][1]);
            const int16_t bar[][2] = {{150, 450}, {500, 450}, {500, 550}, {150, 550}, {150, 450}};
            for (int i = 0; i < 5; ++i) PutShort(data, i == 0 ? 11 : 10, bar[i][0], bar[i][1]);
        }
    }
    std::vector<uint8_t> file(sizeof header);
    std::memcpy(file.data(), &header, sizeof header);
    file.insert(file.end(), data.begin(), data.end());
    WriteBytes(folder + kFont, file.data(), file.size());
}

TTextLine BenchLine(float x, float y, const std::string& text, uint16_t layer) {
    TTextLine line{};
    line.X = x;
    line.Y = y;
    line.FontFile = kFont;
    line.Case = 'K';
    line.Height = 5;
    line.Kind = 'V';
    line.WidthFactor = 1;
    line.Width = 50;
    line.Spacing = 2.5f;
    line.Alignment = 76;
    line.Direction = 'P';
    line.LineSpacing = 15;
    line.Text = text;
    line.Layer = layer;
    return line;
}

// "HS01.TMP": the header and the lines with cleared frames.
void WriteSignText(const std::vector<TTextLine>& lines) {
    TSignParams header{};
    header.Gr = header.Ve = header.Sp = 150;
    header.Kl = 75;
    header.Ho = header.Ti = 50;
    header.Ne = header.Sv = 10;
    header.Wa = 1;
    header.Nr = 1;
    header.SignFrame = TWorldRect{0, 0, 0, 0, 1000, 800};
    header.LineCount = static_cast<int16_t>(lines.size());
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (const TTextLine& line : lines) {
        const size_t at = bytes.size();
        bytes.resize(at + kTextLineRecordSize, 0);
        std::memcpy(bytes.data() + at, &line, sizeof line);
    }
    WriteBytes(SignTextFileName(), bytes.data(), bytes.size());
    LoadSignParams();
}

// A block of 100 lines (each where the block rule puts it below the one before).
void TypingSetUp(const std::string& folder) {
    WriteBenchFont(folder);
    std::vector<TTextLine> lines;
    TTextLine line = BenchLine(20, 780, "LINE 1 OF THE BLOCK", 0);
    for (int n = 1; n <= kBlockLines; ++n) {
        lines.push_back(line);
        TTextLine next = BenchLine(0, 0, "LINE " + std::to_string(n + 1) + " OF THE BLOCK", 0);
        NextLinePosition(line, next, next.X, next.Y);
        line = next;
    }
    WriteSignText(lines);
    GraphicArea = TScreenRect{1, 40, 52, 1023, 767};
    PlateRect = TWorldRect{0, 0, 0, 0, 1000, 800};
    ShowWorldRect(PlateRect, 2);
    TextGroupMode = 1;
    CurrentTextLineNumber = 50;
    ReadTextLineFromFile(50, CurrentTextLine);
    TypedText = CurrentTextLine.Text;
    TypingCaret = static_cast<int16_t>(TypedText.size() + 1);
    ShowTextBlock(CurrentTextLineNumber);
}

void TypeKey(benchmark::State& state) {
    const std::string folder = OpenProgramBenchFolder("typing");
    TypingSetUp(folder);
    bool insert = true;
    for (auto _ : state) {
        HandleTypingKey(insert ? 'X' : 8);
        AfterTypingKey();
        insert = !insert;
    }
    // Keys per second, inverted: seconds per key (shown as "2.1ms" and the like).
    state.counters["s_per_key"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(CurrentTextLine.Text.size());
}
BENCHMARK(TypeKey)->Unit(benchmark::kMillisecond)->Iterations(40);

void WheelStep(benchmark::State& state) {
    const std::string folder = OpenProgramBenchFolder("wheel");
    TypingSetUp(folder);
    bool up = true;
    for (auto _ : state) {
        TTextLine changed = CurrentTextLine;
        changed.Height += up ? 0.1f : -0.1f;
        ApplyTextLineChange(CurrentTextLineNumber, changed, field::Height);
        up = !up;
    }
    benchmark::DoNotOptimize(CurrentTextLine.Height);
}
BENCHMARK(WheelStep)->Unit(benchmark::kMillisecond)->Iterations(10);

// 10,000 closed contours of 9 records on 8 layers (every tenth tagged -1 for clearing), and
// 200 text lines on them.
void PreviewSetUp(const std::string& folder) {
    WriteBenchFont(folder);
    uint32_t seed = 94;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    std::vector<std::vector<TVectorRecord>> layers(kLayers);
    for (int k = 0; k < kContours; ++k) {
        std::vector<TVectorRecord>& r = layers[static_cast<size_t>(k % kLayers)];
        const float cx = next(10, 990), cy = next(10, 790), s = next(1, 4);
        const float tag = k % 10 == 0 ? -1.0f : 0.0f;
        r.push_back(TVectorRecord{op::ContourStart, cx - s, cy - s, tag});
        const float corners[][2] = {{0, -s}, {s, -s}, {s, 0}, {s, s}, {0, s}, {-s, s}, {-s, 0}, {-s, -s}};
        for (const auto& c : corners) r.push_back(TVectorRecord{op::Point, cx + c[0], cy + c[1], 0});
    }
    MaxLayer = kLayers - 1;
    for (int n = 0; n < kLayers; ++n) {
        const std::vector<TVectorRecord>& r = layers[static_cast<size_t>(n)];
        WriteBytes(LayerFileName(n), r.data(), r.size() * sizeof(TVectorRecord));
        TToolRecord tool{};
        GetToolRecord(tool, static_cast<int16_t>(n));
        tool.WSt = static_cast<uint16_t>(n + 1);
        tool.FrS = 0.6f + 0.2f * static_cast<float>(n);
        StoreToolRecord(tool, static_cast<int16_t>(n));
    }
    UpdateLayerRecordCounts();
    std::vector<TTextLine> lines;
    for (int n = 0; n < kPreviewLines; ++n)
        lines.push_back(BenchLine(next(10, 800), next(10, 780), "SIGN " + std::to_string(n), static_cast<uint16_t>(n % kLayers)));
    WriteSignText(lines);
    // The whole plate in a graphic area of 984 x 716 pixels (about 0.9 pixel per mm).
    GraphicArea = TScreenRect{1, 40, 52, 1023, 767};
    PlateRect = TWorldRect{0, 0, 0, 0, 1000, 800};
    ShowWorldRect(PlateRect, 2);
}

void ToolWidthPreview(benchmark::State& state) {
    const std::string folder = OpenProgramBenchFolder("preview");
    PreviewSetUp(folder);
    for (auto _ : state) {
        ShowToolWidthPreview();
        if (CalcErrorCode != 0) {
            state.SkipWithError("the preview stopped with an error");
            break;
        }
    }
    state.counters["contours/s"] = benchmark::Counter(
        static_cast<double>(kContours) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ToolWidthPreview)->Unit(benchmark::kMillisecond)->Iterations(1);

void Redraw(benchmark::State& state) {
    const std::string folder = OpenProgramBenchFolder("redraw");
    PreviewSetUp(folder);
    for (auto _ : state) RefreshView(2);
    state.counters["contours/s"] = benchmark::Counter(
        static_cast<double>(kContours) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Redraw)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv, true); }

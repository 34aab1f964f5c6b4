// A sign text of 4000 lines of 60 characters in the shipped engraving font, laid out and
// written line by line into one vector file, as the NC output and the conversion of texts
// to paths do: every tenth line is arc text and every tenth (another) mirrored. Reports
// lines and records per second.
//
//   bench_SignTextBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/TextSections.h"
#include "core/VectorChannels.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineRendering.h"

#include "BenchWorkFolder.h"

namespace {

using namespace zevo;

constexpr int kLines = 4000;
constexpr int kCharacters = 60;

TSignParams Header() {
    TSignParams h{};
    h.Gr = h.Ve = 150;
    h.Kl = 75;
    h.Ho = h.Ti = 50;
    h.Ne = h.Sv = 10;
    h.Wa = 1;
    h.Nr = 1;
    return h;
}

std::vector<TTextLine> SignLines() {
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789";
    std::vector<TTextLine> lines;
    for (int i = 0; i < kLines; ++i) {
        TTextLine line;
        InitCharacterParams(line);
        std::string text;
        for (int k = 0; k < kCharacters; ++k) text += letters[static_cast<size_t>(i + k) % letters.size()];
        line.Text = text;
        line.X = 500;
        line.Y = static_cast<float>(12 * (i % 400));
        line.Height = 8;
        // The remainders 3 and 7 never meet in one line: 400 lines are arc text (3, 13, ...), 400
        // others mirrored (7, 17, ...), and 3200 stay plain.
        if (i % 10 == 3) {
            line.ArcRadius = 300;
            line.Direction = 'N';
        }
        if (i % 10 == 7) line.WidthFactor = -1;
        lines.push_back(line);
    }
    return lines;
}

void BM_SignTextOutput(benchmark::State& state) {
    WorkFolderGuard guard;
    std::error_code ignored;
    // The overload with an error code returns false instead of throwing, so a missing font ends in
    // a skipped benchmark with a message. ZEVO_SHIPPED_FONT must be a string literal, since it is
    // joined to the message text.
    if (!std::filesystem::copy_file(ZEVO_SHIPPED_FONT, guard.folder + kDefaultFontFile, ignored)) {
        state.SkipWithError("the shipped font " ZEVO_SHIPPED_FONT " could not be copied");
        return;
    }
    if (chdir(guard.folder.c_str()) != 0) state.SkipWithError("no work folder");
    const TSignParams header = Header();
    const std::vector<TTextLine> lines = SignLines();
    const std::string target = guard.folder + "TEXT.TMP";
    int32_t records = 0;
    for (auto _ : state) {
        uint8_t channel = 0;
        OpenChannel(target, 2, channel, 2);
        for (const TTextLine& stored : lines) {
            // Layout and output work on a copy, so every iteration starts from the lines as
            // SignLines built them; the copying is part of the measured time.
            TTextLine line = stored;
            TTextLineFrame frame{};
            LayoutTextLine(header, line, frame, 0, 0, false);
            OutputTextLine(header, line, frame, channel);
        }
        CloseChannel(channel);
        // The size is taken after the channel is closed and divided by the record size; the last
        // iteration's count remains.
        records = static_cast<int32_t>(std::filesystem::file_size(target, ignored) / sizeof(TVectorRecord));
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["records"] = benchmark::Counter(records);
    state.counters["lines/s"] = benchmark::Counter(runs * kLines, benchmark::Counter::kIsRate);
    // Multiplying by the runs assumes that each iteration writes as many records as the last.
    // Without UseRealTime these rates are per second of CPU time.
    state.counters["records/s"] = benchmark::Counter(runs * records, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SignTextOutput)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// The page of the tracing benchmarks and their libpotrace row: libpotrace with its default
// settings on the page the row's peers trace, its rows bottom first.
#pragma once

#include <benchmark/benchmark.h>
#include <potracelib.h>

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "support/TraceFixtures.h"

namespace zevo::bench {

// An A4 page scanned at 600 dpi: generated text and line art with strokes of the given width.
inline constexpr int kA4Width = 4960;
inline constexpr int kA4Height = 7016;

inline const test::Bitmap& A4TestPage(int stroke) {
    static std::map<int, test::Bitmap> pages;
    auto it = pages.find(stroke);
    if (it == pages.end()) {
        test::Bitmap b(kA4Width, kA4Height);
        test::DrawTestText(b, stroke);
        it = pages.emplace(stroke, std::move(b)).first;
    }
    return it->second;
}

// Traces the page with libpotrace once per iteration; the counter "paths" holds the paths of
// the last trace, and a failed trace is the row's error.
inline void RunPotrace(benchmark::State& state, const test::Bitmap& page) {
    constexpr int kBits = 8 * sizeof(potrace_word);
    const int width = page.width, height = page.height;
    const int dy = (width + kBits - 1) / kBits;
    std::vector<potrace_word> words(static_cast<size_t>(dy) * height, 0);
    for (int r = 0; r < height; ++r) {
        potrace_word* line = words.data() + static_cast<size_t>(height - 1 - r) * static_cast<size_t>(dy);
        for (int i = 0; i < page.RowBytes(); ++i) {
            const potrace_word byte = page.bits[static_cast<size_t>(r) * static_cast<size_t>(page.RowBytes()) +
                                                static_cast<size_t>(i)];
            line[i / static_cast<int>(sizeof(potrace_word))] |=
                byte << (8 * (static_cast<int>(sizeof(potrace_word)) - 1 - i % static_cast<int>(sizeof(potrace_word))));
        }
    }
    potrace_bitmap_t bitmap{width, height, dy, words.data()};
    potrace_param_t* param = potrace_param_default();
    size_t paths = 0;
    for (auto _ : state) {
        potrace_state_t* st = potrace_trace(param, &bitmap);
        if (st == nullptr || st->status != POTRACE_STATUS_OK) state.SkipWithError("potrace failed");
        paths = 0;
        for (potrace_path_t* p = st ? st->plist : nullptr; p != nullptr; p = p->next) ++paths;
        potrace_state_free(st);
    }
    potrace_param_free(param);
    state.counters["paths"] = static_cast<double>(paths);
}

}  // namespace zevo::bench

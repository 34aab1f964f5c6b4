// Fuzz target for scale files (".SKA") and distance tables: every input is read both ways.
// As a scale file it is either refused (a size below 500, or one whose size less 500 is
// not a multiple of 160) or read with at most 400 labels and at most what the file holds,
// every label valid and its direction 'P'; a read file saves again to 500 + 160 n bytes.
// As a table it gives at most 101 rows, and both scales get 2 + 2 x (one mark, and a label
// and a second label for a row of kind 4) lines per row at most.
// Seeds: tests/fixtures/broken/scales.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "signs/DistanceScales.h"
#include "signs/ScaleWorkspace.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "scales");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.SKA", data, size);
    zevo::fuzz::StartFuzzInput(0);
    zevo::TScaleState state{};
    auto labels = std::make_unique<zevo::TScaleLabelBuffer>();
    zevo::FillDefaultScaleLabels(*labels);
    const auto result = zevo::ReadScaleFile(Folder + "in.SKA", state, *labels, true);
    const bool fits = size >= 500 && (size - 500) % 160 == 0;
    if ((result == zevo::ScaleFileResult::Read) != fits) std::abort();
    if (result == zevo::ScaleFileResult::Read) {
        const int n = labels->Header.LineCount;
        if (n < 0 || n > zevo::kMaxScaleLabels || static_cast<size_t>(n) > (size - 500) / 160) std::abort();
        for (int i = 0; i < n; ++i) {
            // Repaired as every text line read is (a repaired line may still count as unused,
            // e.g. a height below 0.01, and is then not drawn).
            if (labels->Labels[i].Direction != 'P' || labels->Labels[i].Text.len > zevo::kMaxTextLength) std::abort();
        }
        if (state.ArcsineDivisions < 1) std::abort();
        if (!zevo::WriteScaleFile(Folder + "out.SKA", state, *labels, 1)) std::abort();
        if (zevo::fuzz::ReadFuzzFile(Folder + "out.SKA").size() != 500u + 160u * static_cast<size_t>(n)) std::abort();
    }
    const std::vector<zevo::TDistanceRow> rows =
        zevo::ReadDistanceTable(std::string(reinterpret_cast<const char*>(data), size));
    if (rows.size() > static_cast<size_t>(zevo::kMaxDistanceRows)) std::abort();
    zevo::TSignParams header{};
    const auto lines = zevo::BuildDistanceScaleLines(rows, 3.25f, 2.0f, header);
    if (lines.size() > 2 + 2 * 3 * rows.size()) std::abort();
    return 0;
}

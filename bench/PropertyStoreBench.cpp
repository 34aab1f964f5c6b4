// Tagging 2,000 objects into a store that already holds 2,000 properties: every object
// gets a new property, so each of the 2,000 changes rewrites the whole store (read, new
// file, backup, rename), the store growing from 2,000 to 4,000 properties.
//
//   bench_PropertyStoreBench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/Script.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/PropertyStore.h"

namespace {

using namespace zevo;

constexpr int kProperties = 2000;
constexpr int kObjects = 2000;

// Truncating replaces the store left by the previous run, so numbering starts again at 1. Binary
// mode writes the CR LF pairs exactly as given.
void WriteStore(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int n = 1; n <= kProperties; ++n)
        out << FormatPropertyHeader(n) << "\r\nKONTUR \"profil.pro\" 1 1 4 0.5\r\n";
}

// Lays the objects out 50 to a row at a pitch of 3, each a triangle with legs of 1, so neighbours
// stay 2 apart. Object 51 starts at x = 3, y = 3.
void WriteObjects(const std::string& path) {
    std::vector<TVectorRecord> records;
    for (int i = 0; i < kObjects; ++i) {
        const float x = static_cast<float>(i % 50) * 3.0f, y = static_cast<float>(i / 50) * 3.0f;
        records.push_back({op::ContourStart, x, y, 0.0f});
        records.push_back({op::Point, x + 1, y, 0.0f});
        records.push_back({op::Point, x + 1, y + 1, 0.0f});
        // Repeats the start point, which closes the contour.
        records.push_back({op::Point, x, y, 0.0f});
    }
    // The file is the bare array of records in their memory layout, with no head before them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(records.data()),
              static_cast<std::streamsize>(records.size() * sizeof(TVectorRecord)));
}

void BM_TagObjectsIntoALargeStore(benchmark::State& state) {
    WorkFolderGuard work;
    const std::string objects = work.folder + "VekAR1.TMP";
    for (auto _ : state) {
        // Both files are rebuilt untimed before each pass, since tagging enlarges the store;
        // otherwise the second pass would start from 4,000 properties.
        state.PauseTiming();
        WriteStore(platform::MapPath(PropertyFilePath()));
        WriteObjects(objects);
        state.ResumeTiming();
        StorePropertyForObjects(objects, kKeyEllipseRelief, "0.1 10 10 4", false);
    }
    // Numbers 1 to 4,000 are then taken, so the next must be 4,001. This checks the last pass
    // only.
    if (NextPropertyNumber() != kProperties + kObjects + 1) state.SkipWithError("not every object was tagged");
    state.counters["objects"] = kObjects;
}

BENCHMARK(BM_TagObjectsIntoALargeStore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv, true); }

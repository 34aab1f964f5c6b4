// The whole NC generator pass (GenerateNcProgram) over a path file of 1,000,000 records:
// 2,000 contours of lines with an arc at the end of each, under tool headers of two
// tools, written in dialect 0. The row NcOutput reports records per second
// (items_per_second); the row DiskWrite writes as many bytes as the NC program had, in
// blocks of 64 KiB and synced as the pass syncs its program, into a file of the same
// folder, as the speed of the disk beside it.
//
// Both rows are timed by the clock on the wall (the pass waits for the disk too). NcOutput
// is the whole pass as the user waits for it: the survey and the main loop reading the
// path file, the blocks made and written into the temporary program (the writes on a
// thread of the file layer while the pass makes the next blocks, all of them done before
// the pass ends), its syncs while it is written and at the end, the rename over the
// program of the previous repetition and the sync of the folder (the previous program is
// let go on a thread of its own after that, which may still run when the next repetition
// starts). DiskWrite is the write of the bytes alone: open, write, flush, fsync and close
// of one file, no rename and no folder sync.
//
//   bench_NcOutputBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchWorkFolder.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/VectorRecords.h"
#include "nc/NcGenerator.h"

namespace {

using namespace zevo;

constexpr int kContours = 2000;
constexpr int kPointsEach = 497;  // with the start, the arc marker and its end: 500 records a contour

void ToolHeader(std::vector<TVectorRecord>& r, int number, float speed) {
    r.push_back({op::ToolFunction, 0.0f, 0.0f, 0.4f});
    r.push_back({op::ToolFeed, 1.2f, 1.5f, 5.0f});
    r.push_back({op::ToolSpeed, speed, 0.0f, static_cast<float>(number)});
}

std::vector<TVectorRecord> Path() {
    std::vector<TVectorRecord> r;
    r.reserve(1000000);
    for (int c = 0; c < kContours; ++c) {
        if (c % (kContours / 4) == 0) ToolHeader(r, 1 + (c / (kContours / 4)) % 2, 12000.0f);
        const float x0 = 20.0f * (c % 50), y0 = 20.0f * (c / 50);
        r.push_back({op::ContourStart, x0, y0, 0.0f});
        for (int i = 1; i <= kPointsEach; ++i) {
            const float a = 3.1415927f * static_cast<float>(i) / kPointsEach;
            r.push_back({op::Point, x0 + 8.0f * (1.0f - std::cos(a)), y0 + 6.0f * std::sin(a), 0.0f});
        }
        r.push_back({op::CentreArc, x0 + 8.0f, y0, 1.0f});
        r.push_back({op::Point, x0, y0, 0.0f});
    }
    while (r.size() < 1000000) r.push_back({op::Point, 0.0f, 0.0f, 0.0f});
    r.resize(1000000);
    return r;
}

struct Shared {
    WorkFolderGuard folder;
    std::string pathFile;
    size_t records = 0;
    long programBytes = 0;
    Shared() {
        LoadParamStore();
        auto block = std::make_unique<TNcParamBlock>();
        ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
        block->NumberingMode = 1;
        block->SafeZ = 10.0f;
        block->CoolantOn = 1;
        WriteParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
        const std::vector<TVectorRecord> path = Path();
        records = path.size();
        pathFile = folder.folder + "PATH.TMP";
        std::FILE* f = std::fopen(pathFile.c_str(), "wb");
        std::fwrite(path.data(), sizeof(TVectorRecord), path.size(), f);
        std::fclose(f);
    }
};

Shared& Data() {
    static Shared shared;
    return shared;
}

void NcOutput(benchmark::State& run) {
    Shared& d = Data();
    const std::string out = d.folder.folder + "OUT.NC";
    for (auto _ : run) {
        if (!GenerateNcProgram(d.pathFile, out, "OUT", 1, 0)) run.SkipWithError("the pass failed");
    }
    std::FILE* f = std::fopen(out.c_str(), "rb");
    if (f) {
        std::fseek(f, 0, SEEK_END);
        d.programBytes = std::ftell(f);
        std::fclose(f);
    }
    run.SetItemsProcessed(static_cast<int64_t>(run.iterations()) * static_cast<int64_t>(d.records));
    run.SetBytesProcessed(static_cast<int64_t>(run.iterations()) * d.programBytes);
}
BENCHMARK(NcOutput)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void DiskWrite(benchmark::State& run) {
    Shared& d = Data();
    const std::string out = d.folder.folder + "DISK.BIN";
    std::vector<char> block(65536, 'G');
    const long bytes = d.programBytes > 0 ? d.programBytes : 40L * 1000000;
    for (auto _ : run) {
        std::FILE* f = std::fopen(out.c_str(), "wb");
        for (long left = bytes; left > 0; left -= static_cast<long>(block.size()))
            std::fwrite(block.data(), 1, static_cast<size_t>(std::min<long>(left, static_cast<long>(block.size()))), f);
        // The pass puts its program on the disk before it takes the name: so does this.
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
    }
    run.SetItemsProcessed(static_cast<int64_t>(run.iterations()) * static_cast<int64_t>(d.records));
    run.SetBytesProcessed(static_cast<int64_t>(run.iterations()) * bytes);
}
BENCHMARK(DiskWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// The machine job index (BuildMachineJobIndex) and the laser job of type 1 to a file
// (WriteLaserJob) over a path file of 1,000,000 records: 250 tool blocks of 12 header
// records, 396 contours of 10 records and an end record, then lines up to the million. Each row times its routine and,
// in the same run, a plain read of the same file (the index), or the file I/O the job does
// without its work (the laser job reads the path file, writes all its records again as the
// frame file "VekAR3.TMP" and writes the job; its plain peer reads the path file, writes
// its bytes to a second file and writes the job's bytes), in blocks of 5000 records or
// 65,000 bytes; the counter "vs_plain" is the ratio of the two times. The goal is a ratio
// of at most 2. The laser row also gives "vs_rw", the ratio to the read and the job's write
// alone (without the second file). Arc fitting is off (tolerance 0): it is a geometric
// pre-pass, not output.
//
//   bench_MachineJobBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "machine/LaserJob.h"
#include "machine/MachineJobIndex.h"
#include "tooltable/ToolHeader.h"

#include "BenchWorkFolder.h"

namespace {

using namespace zevo;
using Clock = std::chrono::steady_clock;

constexpr int kTools = 250;
constexpr int kContours = 396;
constexpr int kContourRecords = 10;
constexpr int kRecords = 1000000;

std::vector<TVectorRecord> Job() {
    std::vector<TVectorRecord> r;
    r.reserve(kRecords);
    for (int t = 0; t < kTools; ++t) {
        TToolRecord tool{};
        InitToolRecord(tool, 12);
        tool.WSt = static_cast<uint16_t>(t % 16);
        TToolHeader header{};
        BuildToolHeader(0, tool, header, 80);
        r.insert(r.end(), header.Records, header.Records + 12);
        for (int c = 0; c < kContours; ++c) {
            const float x0 = 10.0f + 1.4f * static_cast<float>(c), y0 = 10.0f + static_cast<float>(t);
            r.push_back({op::ContourStart, x0, y0, 0});
            for (int i = 1; i < kContourRecords; ++i)
                r.push_back({op::Point, x0 + 0.1f * static_cast<float>(i), y0 + 0.05f * static_cast<float>(i % 3), 0});
        }
        r.push_back({9, 0, 0, 0});
    }
    // The rest: lines of the last contour.
    r.resize(kRecords, TVectorRecord{op::Point, 20, 20, 0});
    return r;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Setup {
    WorkFolderGuard work;
    const std::string& folder = work.folder;
    std::string jobFile;
    Setup() {
        LoadParamStore();
        TGeneralSettings general{};
        ReadParamSection(kGeneralSection, &general, sizeof general);
        general.ArcFitTolerance = 0;
        WriteParamSection(kGeneralSection, &general, sizeof general);
        TOutputSettings s = ReadOutputSettings();
        s.OutputDestination = 'J';
        s.LaserClampOffsetX = s.LaserClampOffsetY = 0;
        WriteOutputSettings(s);
        PlateRect.X1 = 0;
        PlateRect.Y1 = 0;
        PlateRect.X2 = 600;
        PlateRect.Y2 = 300;
        jobFile = folder + "JOB.TMP";
        WriteWorkFile(jobFile, Job());
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// The whole file read in blocks of 5000 records, as the index reads it.
double PlainRead(const std::string& name) {
    const auto start = Clock::now();
    std::vector<TVectorRecord> block(5000);
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        volatile uint8_t sink = 0;
        size_t n = 0;
        while ((n = std::fread(block.data(), sizeof(TVectorRecord), block.size(), f)) > 0) sink = sink + block[n - 1].Op;
        std::fclose(f);
    }
    return Seconds(start, Clock::now());
}

// PlainRead, each block also written to copy (as the laser job writes its frame file).
double PlainReadAndCopy(const std::string& name, const std::string& copy) {
    const auto start = Clock::now();
    std::vector<TVectorRecord> block(5000);
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        if (std::FILE* out = std::fopen(copy.c_str(), "wb")) {
            size_t n = 0;
            while ((n = std::fread(block.data(), sizeof(TVectorRecord), block.size(), f)) > 0)
                std::fwrite(block.data(), sizeof(TVectorRecord), n, out);
            std::fclose(out);
        }
        std::fclose(f);
    }
    return Seconds(start, Clock::now());
}

// The bytes written again in blocks of 65,000 bytes.
double PlainWrite(const std::string& name, const std::vector<char>& bytes) {
    const auto start = Clock::now();
    if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
        for (size_t at = 0; at < bytes.size(); at += 65000)
            std::fwrite(bytes.data() + at, 1, std::min<size_t>(65000, bytes.size() - at), f);
        std::fclose(f);
    }
    return Seconds(start, Clock::now());
}

void IndexJob(benchmark::State& state) {
    Setup& setup = TheSetup();
    double ours = 0, plain = 0;
    TMachineJobIndex index;
    // The first index of a process is timed apart ("first_ms"): it takes its memory and starts
    // its threads, which in a virtual machine costs more than the scan (about 13 us a new
    // 4 KB page here, and the index of this file holds 1.2 MB of objects). The rows time the
    // later indexes, built again into the same index by a process that has its memory.
    {
        const auto start = Clock::now();
        BuildMachineJobIndex(setup.jobFile, index);
        state.counters["first_ms"] = 1000.0 * Seconds(start, Clock::now());
        PlainRead(setup.jobFile);
    }
    for (auto _ : state) {
        plain += PlainRead(setup.jobFile);
        const auto start = Clock::now();
        BuildMachineJobIndex(setup.jobFile, index);
        const double t = Seconds(start, Clock::now());
        ours += t;
        state.SetIterationTime(t);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
    state.counters["objects"] = index.ObjectCount;
    state.counters["plain_ms"] = 1000.0 * plain / static_cast<double>(state.iterations());
    state.counters["vs_plain"] = plain > 0 ? ours / plain : 0;
    if (index.ObjectCount != kTools * kContours) state.SkipWithError("the index lost objects");
}
BENCHMARK(IndexJob)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

void LaserJobType1(benchmark::State& state) {
    Setup& setup = TheSetup();
    const std::string out = setup.folder + "LASER.PLT";
    const std::string copy = setup.folder + "PLAIN.PLT";
    const std::string frameCopy = setup.folder + "PLAIN.TMP";
    double ours = 0, plain = 0, readWrite = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        WriteLaserJob(setup.jobFile, out, 1);
        const double t = Seconds(start, Clock::now());
        ours += t;
        state.SetIterationTime(t);
        std::vector<char> bytes(std::filesystem::file_size(out));
        if (std::FILE* f = std::fopen(out.c_str(), "rb")) {
            if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) state.SkipWithError("short read");
            std::fclose(f);
        }
        plain += PlainReadAndCopy(setup.jobFile, frameCopy) + PlainWrite(copy, bytes);
        readWrite += PlainRead(setup.jobFile) + PlainWrite(copy, bytes);
    }
    if (CalcErrorCode != 0) state.SkipWithError("the laser job failed");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
    state.counters["plain_ms"] = 1000.0 * plain / static_cast<double>(state.iterations());
    state.counters["vs_plain"] = plain > 0 ? ours / plain : 0;
    // The earlier peer, without the frame file: the path file read and the job written.
    state.counters["rw_ms"] = 1000.0 * readWrite / static_cast<double>(state.iterations());
    state.counters["vs_rw"] = readWrite > 0 ? ours / readWrite : 0;
}
BENCHMARK(LaserJobType1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();

// The DIN/ISO program driver (machine type 3, dialect 0) writing a run of 1,000,000 moves
// through the dispatcher to a file: a zigzag of feed moves in X, Y and Z with a block
// counted every 500 moves and a rapid move between blocks. Its peer row writes the same
// bytes to a file in the driver's 5,120-byte blocks with the C library, in the same run,
// and makes them as durable as the driver does: written beside the target, synced,
// renamed over it and the folder synced.
// The rows report records per second; the goal is at least 1,000,000 a second.
//
//   bench_IsoDriverBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/MachineSections.h"
#include "machine/MachineDispatcher.h"

#include "BenchWorkFolder.h"

namespace {

using namespace zevo;

TMachineRecord IsoMachine(const std::string& out) {
    TMachineRecord m{};
    m.MachineType = kMachineDinIso;
    m.IsoDialect = 0;
    m.OutputFileName = out;
    m.SpindleControl = 'J';
    m.EndZ = 5.0f;
    m.CurrentZeroPoint = 1;
    return m;
}

void WriteRun(const TMachineRecord& m, int64_t records) {
    OpenMachine(m, nullptr);
    SetSpindleSpeed(m, 18000);
    SetFeedXY(m, 20.0f);
    for (int64_t i = 0; i < records; ++i) {
        if (i % 500 == 0) {
            CountMachineBlock(m);
            MoveMachine(m, true, static_cast<float>(i % 7000) * 0.05f, 0.0f, -5.0f);
            continue;
        }
        const float x = static_cast<float>(i % 7000) * 0.05f;
        const float y = static_cast<float>(i % 500) * 0.125f;
        MoveMachine(m, false, x, (i & 1) ? y : y + 0.5f, 1.0f + static_cast<float>(i % 3) * 0.25f);
    }
    CloseMachine(m, 0);
}

struct Setup {
    WorkFolderGuard work;
    std::string out = work.folder + "RUN.NC";
};

void IsoDriver(benchmark::State& state) {
    static Setup setup;
    const TMachineRecord m = IsoMachine(setup.out);
    for (auto _ : state) WriteRun(m, state.range(0));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(setup.out));
    if (MachineError != 0) state.SkipWithError("the driver set MachineError");
}
BENCHMARK(IsoDriver)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peer: the same program's bytes written in blocks of 5,120 with the C library, synced
// and renamed into place.
void PlainWrite(benchmark::State& state) {
    static Setup setup;
    WriteRun(IsoMachine(setup.out), state.range(0));
    std::ifstream in(setup.out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string plain = setup.work.folder + "PLAIN.NC";
    const std::string beside = plain + "~";
    for (auto _ : state) {
        std::FILE* f = std::fopen(beside.c_str(), "wb");
        if (f == nullptr) {
            state.SkipWithError("the file cannot be created");
            return;
        }
        for (size_t at = 0; at < bytes.size(); at += 5120)
            std::fwrite(bytes.data() + at, 1, std::min<size_t>(5120, bytes.size() - at), f);
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
        std::rename(beside.c_str(), plain.c_str());
        const int folder = open(setup.work.folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(PlainWrite)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

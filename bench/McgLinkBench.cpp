// Feed moves of the LANG MCG through the serial link to a pseudo-terminal reader: 100,000
// short relative moves (4 bytes each) at 115,200 baud with the XON/XOFF handshake, which
// the link tests before every byte. The figure is the byte rate the reader receives.
// Beside it the row prints its peer: the 11,520 bytes/s a real line of 115,200 baud
// carries (10 bits a byte), and the ratio of the two.
//
//   bench_McgLinkBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "BenchMain.h"
#include "core/MachineSections.h"
#include "machine/MachineDispatcher.h"
#include "machine/SerialLink.h"
#include "platform/SerialPort.h"
#include "support/McgController.h"

namespace {

using namespace zevo;

constexpr double kLineBytesPerSecond = 11520.0;  // 115,200 baud, 10 bits a byte

// The controller end: counts every byte and answers a status poll ('l') with "ready".
struct Reader {
    int master = -1, slave = -1;
    std::string slavePath;
    std::atomic<int64_t> bytes{0};
    std::atomic<bool> stop{false};
    std::thread thread;

    bool Open() {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return false;
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        slavePath = name;
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        thread = std::thread([this] { Loop(); });
        return true;
    }
    void Loop() {
        char buffer[65536];
        while (!stop.load()) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0) continue;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) continue;
            bytes += n;
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] == 'l') (void)!write(master, " ", 1);
        }
    }
    bool WaitFor(int64_t count) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (bytes.load() < count)
            if (std::chrono::steady_clock::now() > limit) return false;
            else std::this_thread::sleep_for(std::chrono::microseconds(200));
        return true;
    }
    ~Reader() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
};

// The tests' LANG MCG at 115,200 baud with the XON/XOFF handshake.
TMachineRecord Mcg() {
    TMachineRecord m = test::McgOnPeer();
    m.MachineBaud = 115200;
    m.MachineHandshake = kHandshakeXonXoff;
    return m;
}

void BM_McgFeedMoves(benchmark::State& state) {
    const int moves = static_cast<int>(state.range(0));
    Reader reader;
    if (!reader.Open()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    platform::SetSerialDevice(1, reader.slavePath);
    TMachineRecord m = Mcg();
    double seconds = 0;
    int64_t sent = 0;
    for (auto _ : state) {
        MachineError = 0;
        OpenMachine(m, nullptr);
        MoveMachine(m, true, 0, 0, 0);
        if (MachineError != 0 || !reader.WaitFor(1)) {
            state.SkipWithError("the driver did not open");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int64_t before = reader.bytes.load();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < moves; ++i) MoveMachine(m, false, (i % 2 == 0) ? 0.4f : 0.0f, 0.03f * (i % 2), 0);
        if (!reader.WaitFor(before + 4LL * moves)) {
            state.SkipWithError("the reader did not receive every byte");
            break;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        seconds += s;
        sent += reader.bytes.load() - before;
        if (MachineError != 0) {
            state.SkipWithError("a link error during the moves");
            break;
        }
        CloseMachine(m, 0);
        MachineError = 0;
    }
    const double rate = seconds > 0 ? static_cast<double>(sent) / seconds : 0;
    state.counters["bytes/s"] = rate;
    state.counters["peer_115200baud_bytes/s"] = kLineBytesPerSecond;
    state.counters["x_line"] = rate / kLineBytesPerSecond;
    state.counters["moves"] = moves;
}

}  // namespace

BENCHMARK(BM_McgFeedMoves)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv, true); }

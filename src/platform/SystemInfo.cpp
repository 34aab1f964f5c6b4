#include "platform/SystemInfo.h"

#include <QCoreApplication>

#include <time.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace zevo::platform {

namespace {

struct TestClock {
    bool on = false;
    uint32_t now = 0;
    struct Placed {
        uint32_t tick;
        uint64_t order;
        std::function<void()> action;
    };
    std::vector<Placed> placed;
    uint64_t nextOrder = 0;
};

TestClock& Clock() {
    static TestClock clock;
    return clock;
}

// Whether tick a comes before (or is) tick b, across the wrap of the 32-bit count.
bool Reached(uint32_t tick, uint32_t now) { return static_cast<int32_t>(now - tick) >= 0; }

}  // namespace

void UseTestClock(bool on, uint32_t startTick) {
    auto& c = Clock();
    c.on = on;
    c.now = startTick;
    c.placed.clear();
}

bool TestClockOn() { return Clock().on; }

void AdvanceTestClock(uint32_t ms) {
    auto& c = Clock();
    c.now += ms;
    // An action may place further actions or advance the clock itself: take one due
    // action at a time.
    for (;;) {
        auto due = c.placed.end();
        for (auto it = c.placed.begin(); it != c.placed.end(); ++it) {
            if (!Reached(it->tick, c.now)) continue;
            if (due == c.placed.end() || static_cast<int32_t>(it->tick - due->tick) < 0 ||
                (it->tick == due->tick && it->order < due->order))
                due = it;
        }
        if (due == c.placed.end()) return;
        std::function<void()> action = std::move(due->action);
        c.placed.erase(due);
        action();
    }
}

void AtTestTick(uint32_t tick, std::function<void()> action) {
    auto& c = Clock();
    c.placed.push_back({tick, c.nextOrder++, std::move(action)});
}

uint32_t TickCountMs() {
    if (Clock().on) return Clock().now;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

uint64_t AvailablePhysicalMemory() {
    // MemAvailable counts the caches the kernel gives back on demand; the free page
    // count is the fallback for kernels that do not report it.
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        size_t start = line.find_first_of("0123456789");
        if (start == std::string::npos) break;
        uint64_t kib = 0;
        if (std::from_chars(line.data() + start, line.data() + line.size(), kib).ec == std::errc()) return kib * 1024u;
        break;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

std::string ProgramFilePath() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath().toStdString();
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace zevo::platform

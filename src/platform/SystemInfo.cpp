/*
 * Answers questions about the running system: the tick count, available memory, how many CPUs the
 * process may use, how many threads are runnable, and the program's own path. Time comes from the
 * monotonic clock or, while switched on, from a test clock that moves only through
 * AdvanceTestClock, which also runs the actions placed with AtTestTick. The CPU count combines the
 * scheduling affinity with control group quotas, whose text is parsed by functions that take a
 * plain line and return 0 for "nothing usable".
 */
#include "platform/SystemInfo.h"

#include <QCoreApplication>

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zevo::platform {

namespace {

struct TestClock {
    bool on = false;
    uint32_t now = 0;
    struct Placed {
        uint32_t tick;
        // Breaks ties between equal ticks: the action placed first runs first.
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

// Switching in either direction drops the actions still waiting.
void UseTestClock(bool on, uint32_t startTick) {
    auto& c = Clock();
    c.on = on;
    c.now = startTick;
    c.placed.clear();
}

bool TestClockOn() { return Clock().on; }

void AdvanceTestClock(uint32_t ms) {
    auto& c = Clock();
    // The time jumps to its end value before any action runs, so an action reads the final tick,
    // not the one it was placed for.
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
        // The action is moved out and erased before the call, because it may place others and so
        // reallocate the vector, which would invalidate the iterator.
        std::function<void()> action = std::move(due->action);
        c.placed.erase(due);
        action();
    }
}

// Placing never runs the action, even for a tick already reached; the next AdvanceTestClock does,
// also with 0 ms.
void AtTestTick(uint32_t tick, std::function<void()> action) {
    auto& c = Clock();
    c.placed.push_back({tick, c.nextOrder++, std::move(action)});
}

uint32_t TickCountMs() {
    if (Clock().on) return Clock().now;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // The cut to 32 bits wraps about every 49.7 days, so compare ticks by their difference.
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
        // A value that does not parse leaves the loop for the page count below.
        break;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

unsigned CpuQuotaOfCpuMax(const std::string& line) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) return 0;
    uint64_t quota = 0, period = 0;
    const char* end = line.data() + line.size();
    if (std::from_chars(line.data(), line.data() + space, quota).ec != std::errc()) return 0;  // "max"
    const char* p = line.data() + space + 1;
    if (std::from_chars(p, end, period).ec != std::errc() || period == 0 || quota == 0) return 0;
    // Rounds up to whole CPUs, at most 65536: "150000 100000" gives 249999 / 100000 = 2, so a
    // quota below one CPU still counts as 1.
    return static_cast<unsigned>(std::min<uint64_t>((quota + period - 1) / period, 1u << 16));
}

unsigned RunnableOfLoadavg(const std::string& line) {
    // Three load averages, then "running/total".
    size_t field = 0;
    // Each round steps over one field: in "0.20 0.18 0.12 3/450 1234" field ends at the 3, and the
    // digits up to the slash give 3.
    for (int i = 0; i < 3; ++i) {
        field = line.find(' ', field);
        if (field == std::string::npos) return 0;
        field = line.find_first_not_of(' ', field);
        if (field == std::string::npos) return 0;
    }
    const size_t slash = line.find('/', field);
    if (slash == std::string::npos) return 0;
    unsigned running = 0;
    if (std::from_chars(line.data() + field, line.data() + slash, running).ec != std::errc()) return 0;
    return running;
}

namespace {

std::string FirstLineOf(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The quota of the process's control group and of every group above it (the smallest
// wins); 0 when none is set. Read once: a group's quota does not change under a
// running program often enough to read it for every computation.
unsigned ControlGroupCpuQuota() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    unsigned best = 0;
    auto take = [&best](unsigned q) {
        if (q != 0 && (best == 0 || q < best)) best = q;
    };
    while (std::getline(groups, line)) {
        // "0::/path" (v2) or "N:cpu,cpuacct:/path" (v1).
        const size_t c1 = line.find(':'), c2 = c1 == std::string::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string::npos) continue;
        const std::string controllers = line.substr(c1 + 1, c2 - c1 - 1);
        std::string path = line.substr(c2 + 1);
        for (;;) {
            if (controllers.empty()) {
                take(CpuQuotaOfCpuMax(FirstLineOf("/sys/fs/cgroup" + path + "/cpu.max")));
            } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
                for (const char* root : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu"}) {
                    const std::string q = FirstLineOf(root + path + "/cpu.cfs_quota_us");
                    const std::string t = FirstLineOf(root + path + "/cpu.cfs_period_us");
                    // A negative quota means no limit. The two values are joined in the order of a
                    // cpu.max line so that one parser serves both layouts; a file that cannot be
                    // read gives an empty text, which parses to 0 and is ignored by take.
                    if (!q.empty() && q[0] != '-') take(CpuQuotaOfCpuMax(q + " " + t));
                }
            }
            if (path.empty() || path == "/") break;
            const size_t slash = path.rfind('/');
            // Climbs one group at a time: "/a/b", "/a", then "/", which is read before the loop
            // ends.
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    }
    return best;
}

}  // namespace

unsigned RunnableThreadCount() { return RunnableOfLoadavg(FirstLineOf("/proc/loadavg")); }

unsigned UsableCpuCount() {
    // Only the quota is kept between calls; the affinity is asked anew each time, so a change to
    // it shows in the next call.
    static const unsigned quota = ControlGroupCpuQuota();
    unsigned cpus = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = static_cast<unsigned>(CPU_COUNT(&set));
    // Reached when the affinity call fails; hardware_concurrency may itself return 0, hence the
    // floor of 1.
    if (cpus == 0) cpus = std::max(1u, std::thread::hardware_concurrency());
    if (quota != 0) cpus = std::min(cpus, quota);
    return std::max(cpus, 1u);
}

std::string ProgramFilePath() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath().toStdString();
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    // readlink writes no terminating zero, so the length must come from its result.
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace zevo::platform

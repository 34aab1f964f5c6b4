#include "platform/SystemInfo.h"

#include <QCoreApplication>

#include <time.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <string>

namespace zevo::platform {

uint32_t TickCountMs() {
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

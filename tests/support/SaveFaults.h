// The faults a save of a file meets on its way to the disk, each set up through the
// platform's fault-injection seam (platform::InjectFault): a full disk, and a file that
// cannot be created, synced or renamed; and a save killed (kill -9) while it writes.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "support/TestSupport.h"

namespace zevo::test {

struct SaveFault {
    const char* what;
    platform::FileOp op;
    int error;
    int times;  // -1: every time
};

inline constexpr SaveFault kSaveFaults[] = {
    {"full disk", platform::FileOp::Write, platform::kErrDiskFull, -1},
    {"the file cannot be created", platform::FileOp::Create, platform::kErrAccessDenied, 1},
    {"the file cannot reach the disk", platform::FileOp::Sync, platform::kErrWriteFault, 1},
    {"the file cannot be renamed", platform::FileOp::Move, platform::kErrAccessDenied, 1},
};

// Kills (kill -9) a child process that runs save into target at several points: as soon as
// it writes, and when a quarter, half and three quarters of the file are written (beside it
// or in place). Every time the file left is the old one or the fresh one whole, never a part
// of either. save must not return into the test in the child (it runs to _exit there).
inline void ExpectKilledSavesLeaveAWholeFile(const std::string& target, const std::vector<uint8_t>& old,
                                             const std::vector<uint8_t>& fresh, const std::function<void()>& save) {
    const std::string temporary = target + "~";
    for (const size_t part : {size_t{0}, fresh.size() / 4, fresh.size() / 2, fresh.size() * 3 / 4}) {
        SCOPED_TRACE(target + " killed after " + std::to_string(part) + " bytes");
        WriteFileBytes(target, old);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                save();
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        const auto writing = [&] {
            std::error_code ec;
            const auto size = [&](const std::string& name) -> int64_t {
                const auto n = std::filesystem::file_size(name, ec);
                return ec ? -1 : static_cast<int64_t>(n);
            };
            const int64_t beside = size(temporary), inPlace = size(target);
            return beside > static_cast<int64_t>(part) ||
                   (inPlace != static_cast<int64_t>(old.size()) && inPlace > static_cast<int64_t>(part));
        };
        int status = 0;
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!writing() && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(child, &status, WNOHANG) == child) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        const std::vector<uint8_t> left = ReadFileBytes(target);
        EXPECT_TRUE(left == old || left == fresh) << left.size() << " bytes left of " << fresh.size();
    }
}

}  // namespace zevo::test

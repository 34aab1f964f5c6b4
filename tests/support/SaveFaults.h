// The faults a save of a file meets on its way to the disk, each set up through the
// platform's fault-injection seam (platform::InjectFault): a full disk, and a file that
// cannot be created, synced or renamed.
#pragma once

#include "platform/Files.h"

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

}  // namespace zevo::test

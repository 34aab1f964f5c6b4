// Whole-buffer reads and writes on a platform file handle, and a handle closed when it
// leaves its scope: for code that streams relief rows through raw handles.
#pragma once

#include <cstddef>

#include "platform/Files.h"

namespace zevo::platform {

// True when all bytes were read.
inline bool ReadWhole(FileHandle handle, void* buffer, size_t bytes) {
    size_t done = 0;
    return ReadFile(handle, buffer, bytes, done) == 0 && done == bytes;
}

// True when all bytes were written.
inline bool WriteWhole(FileHandle handle, const void* buffer, size_t bytes) {
    size_t done = 0;
    return WriteFile(handle, buffer, bytes, done) == 0 && done == bytes;
}

// Closes the handle when it leaves the scope.
struct HandleHold {
    FileHandle h = kNoHandle;
    HandleHold() = default;
    HandleHold(const HandleHold&) = delete;
    HandleHold& operator=(const HandleHold&) = delete;
    ~HandleHold() {
        if (h != kNoHandle) CloseFile(h);
    }
};

}  // namespace zevo::platform

// The parameter store block on pages of its own that stay read-only while the object
// lives: a write to the store then ends the process, so that a routine that writes back a
// section it did not change shows. Run the code under test in a death test
// (EXPECT_EXIT), whose child process the write ends.
#pragma once

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ParamStore.h"

namespace zevo::test {

class ReadOnlyStore {
public:
    // ParamStore points at a read-only copy of block until the object ends.
    explicit ReadOnlyStore(const std::vector<uint8_t>& block) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_ = (block.size() + page - 1) / page * page;
        void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) std::abort();
        memory_ = static_cast<uint8_t*>(memory);
        std::copy(block.begin(), block.end(), memory_);
        if (mprotect(memory_, size_, PROT_READ) != 0) std::abort();
        kept_ = ParamStore;
        ParamStore = memory_;
    }
    ~ReadOnlyStore() {
        ParamStore = kept_;
        munmap(memory_, size_);
    }
    ReadOnlyStore(const ReadOnlyStore&) = delete;
    ReadOnlyStore& operator=(const ReadOnlyStore&) = delete;

private:
    uint8_t* memory_ = nullptr;
    uint8_t* kept_ = nullptr;
    size_t size_ = 0;
};

// True for a child process that did not exit with 0 (a death test's predicate).
inline bool EndedAbnormally(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

}  // namespace zevo::test

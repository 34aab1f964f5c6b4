#include "platform/MemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace zevo::platform {

namespace {

// The whole pages inside [data, data + bytes) given to madvise; failures are ignored
// (the memory then works as before).
void AdviseWholePages(void* data, size_t bytes, int advice) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (data == nullptr || end <= begin) return;
    madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

}  // namespace

void UseLargePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    AdviseWholePages(data, bytes, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void ReadyPagesForWriting(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    AdviseWholePages(data, bytes, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace zevo::platform

// Memory pages made ready before large writes.
#pragma once

#include <cstddef>

namespace zevo::platform {

// Asks the system to back [data, data + bytes) with large pages (2 MB) where it has
// them: the first write into such a page then maps all of it at once instead of one
// 4 KB page per fault (on a virtual machine a fault can cost tens of microseconds). The
// contents stay as they are; where the system cannot, nothing changes.
void UseLargePages(void* data, size_t bytes);

// Maps the whole pages inside [data, data + bytes) for writing in one call, so that the
// writes that follow take no page fault each. The contents stay as they are; where the
// system cannot, the pages come one fault at a time as before.
void ReadyPagesForWriting(void* data, size_t bytes);

}  // namespace zevo::platform

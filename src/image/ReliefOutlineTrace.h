// The relief edge tracing (relief command 1778): the sharp edges of the working relief
// become vector lines in the clipboard file "VekArZw.TMP". The relief is backed up
// first and always put back afterwards, also after a cancel.
#pragma once

#include <cstdint>

namespace zevo {

inline constexpr int16_t kTraceReliefOutlineCommand = 1778;

void TraceReliefOutline();

}  // namespace zevo

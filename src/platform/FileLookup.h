// Looks at a file by its name without opening it.
#pragma once

#include <cstdint>
#include <string>

namespace zevo::platform {

// The size of what the name finds as opening it would (its own case first, then another
// case), 0 for a folder; false when nothing is found. One lookup, no folder search.
bool SizeByName(const std::string& name, int64_t& size);

}  // namespace zevo::platform

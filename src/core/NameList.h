// Name lists of the file searches: entries of 80 characters (counted strings of 81
// bytes), entry 1 first. The callers keep the next free index, so a list holds that
// index minus one names; at most 9,999 names.
#pragma once

#include <cstdint>

#include "core/ShortString.h"

namespace zevo {

using TNameEntry = ShortString<80>;
inline constexpr int kMaxNameListEntries = 9999;

// Sorts names 1 to nextIndex - 1 of the list (list[0] is entry 1) by their upper-cased
// form (UpperCaseGerman); equal keys keep their order,
// the names keep their own case. With fewer than two names nothing changes.
void SortNameList(TNameEntry* list, int16_t nextIndex);

}  // namespace zevo

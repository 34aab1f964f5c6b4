#include "core/NameList.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Messages.h"

namespace zevo {

namespace {

std::string SortKey(const TNameEntry& entry) {
    std::string key = entry.str();
    UpperCaseGerman(key);
    return key;
}

}  // namespace

void SortNameList(TNameEntry* list, int16_t nextIndex) {
    const int count = std::min<int>(nextIndex, kMaxNameListEntries + 1) - 1;
    if (!list || count < 2) return;
    struct Keyed {
        std::string key;
        TNameEntry name;
    };
    std::vector<Keyed> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) entries.push_back({SortKey(list[i]), list[i]});
    // Taking the smallest key not yet taken, the earlier of equal keys first, is a
    // stable sort by key.
    std::stable_sort(entries.begin(), entries.end(), [](const Keyed& a, const Keyed& b) {
        return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end(),
                                            [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
    });
    for (int i = 0; i < count; ++i) list[i] = entries[static_cast<size_t>(i)].name;
}

}  // namespace zevo

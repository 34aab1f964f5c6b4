// Every hook of the program, one row a declaration: the build writes the table from the
// headers of src/ (tools/list_hooks.py), so a new hook is in it without a hand-kept list.
#pragma once

#include <cstddef>
#include <vector>

namespace zevo::test {

struct THookEntry {
    const char* Name;
    const char* Header;  // below src/
    size_t Cells;        // 1, or the length of an array of hooks
    bool (*IsFilled)(size_t cell);
    void (*PutStandInBack)(size_t cell);
};

extern const std::vector<THookEntry> kHookTable;

}  // namespace zevo::test

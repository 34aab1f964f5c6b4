// Command codes handed to a command loop one at a time, as a scripted user picks them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ProgramState.h"

namespace zevo::test {

// Sets CommandCode to the first code of the list and removes it; when the list is empty,
// to end (a code that ends the loop).
inline void TakeNextCommandCode(std::vector<uint16_t>& codes, uint16_t end = 9998) {
    if (codes.empty()) {
        CommandCode = end;
        return;
    }
    CommandCode = codes.front();
    codes.erase(codes.begin());
}

}  // namespace zevo::test

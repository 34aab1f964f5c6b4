/*
 * Maps relief command codes to the routines that run them; registering a code again replaces its
 * routine, and an empty routine removes it.
 */
#include "relief/ReliefCommandEntry.h"

#include <map>

#include "ui/NotAvailable.h"

namespace zevo {

namespace {

// Wiring filled at start, never state.
std::map<int16_t, ReliefCommandRoutine>& Entries() {
    // Built on first use, so registration works even from another source file's static
    // initialisation.
    static std::map<int16_t, ReliefCommandRoutine> entries;
    return entries;
}

}  // namespace

void RegisterReliefCommand(int16_t code, ReliefCommandRoutine run) {
    if (!run) {
        Entries().erase(code);
        return;
    }
    Entries()[code] = run;
}

bool IsReliefCommandRegistered(int16_t code) { return Entries().count(code) != 0; }

bool RunReliefCommand(int16_t code) {
    const auto found = Entries().find(code);
    if (found == Entries().end()) {
        ShowCommandNotAvailable("RunReliefCommand");
        return false;
    }
    found->second();
    return true;
}

}  // namespace zevo

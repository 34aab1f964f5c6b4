#include "relief/ReliefCommandEntry.h"

#include <map>
#include <string>

#include "ui/NotAvailable.h"

namespace zevo {

namespace {

struct TReliefCommandEntry {
    std::string Routine;
    ReliefCommandRoutine Run = nullptr;
};

// Wiring filled at start, never state.
std::map<int16_t, TReliefCommandEntry>& Entries() {
    static std::map<int16_t, TReliefCommandEntry> entries;
    return entries;
}

}  // namespace

void RegisterReliefCommand(int16_t code, const char* routine, ReliefCommandRoutine run) {
    if (!run) {
        Entries().erase(code);
        return;
    }
    Entries()[code] = TReliefCommandEntry{routine ? routine : "RunReliefCommand", run};
}

bool IsReliefCommandRegistered(int16_t code) { return Entries().count(code) != 0; }

bool RunReliefCommand(int16_t code) {
    const auto found = Entries().find(code);
    if (found == Entries().end()) {
        ShowCommandNotAvailable("RunReliefCommand");
        return false;
    }
    found->second.Run();
    return true;
}

}  // namespace zevo

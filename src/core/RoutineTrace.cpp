/*
 * Records entered routines twice in shared globals: one bit per loop and code, which lasts until
 * the reset, and a ring that keeps order and repeats but overwrites its oldest entry when full.
 */
#include "core/RoutineTrace.h"

#include <bitset>

namespace zevo {

namespace {

// One bit for each uint16_t value, so no code is out of range.
constexpr size_t kCodes = 65536;

std::bitset<kCodes> g_entered[kCommandLoops];
TRoutineEntry g_ring[kRoutineTraceLength] = {};
int g_ringNext = 0;
int g_ringCount = 0;

}  // namespace

void NoteRoutineEntered(TCommandLoop loop, uint16_t code) {
    const auto index = static_cast<size_t>(loop);
    if (index >= kCommandLoops) return;
    g_entered[index].set(code);
    g_ring[g_ringNext] = {loop, code};
    g_ringNext = (g_ringNext + 1) % kRoutineTraceLength;
    if (g_ringCount < kRoutineTraceLength) ++g_ringCount;
}

bool WasRoutineEntered(TCommandLoop loop, uint16_t code) {
    const auto index = static_cast<size_t>(loop);
    return index < kCommandLoops && g_entered[index].test(code);
}

std::vector<TRoutineEntry> LastRoutinesEntered() {
    std::vector<TRoutineEntry> entries;
    // After 70 notes next is 6 and count 64, so first is (6 - 64 + 64) % 64 = 6, the oldest entry.
    const int first = (g_ringNext - g_ringCount + kRoutineTraceLength) % kRoutineTraceLength;
    for (int i = 0; i < g_ringCount; ++i) entries.push_back(g_ring[(first + i) % kRoutineTraceLength]);
    return entries;
}

void ResetRoutineTrace() {
    for (auto& loop : g_entered) loop.reset();
    g_ringNext = 0;
    g_ringCount = 0;
}

}  // namespace zevo

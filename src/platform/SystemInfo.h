// Facts about the machine and the running program: the millisecond tick count, the
// available memory and the program file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zevo::platform {

// Milliseconds since the system started, wrapping after about 49.7 days like the
// classic tick count. With the test clock on, the test clock's count.
uint32_t TickCountMs();

// ---- Test clock ---------------------------------------------------------------------
// Tests run the tick count on a clock of their own that moves only when the program
// sleeps (SleepMs advances it by the time asked for, without waiting in real time), so
// that waits of seconds or minutes take no real time and are the same on every run.
// Actions can be placed at a tick: they run inside the sleep that reaches it (a peer
// that answers, a key the user presses after some time).

// Switches the test clock on at the given tick, or off (real ticks again); either way
// the actions still placed are dropped.
void UseTestClock(bool on, uint32_t startTick = 100000);
bool TestClockOn();
// Moves the test clock on by ms, running every action whose tick is reached, in the
// order of their ticks (equal ticks in the order they were placed).
void AdvanceTestClock(uint32_t ms);
// Runs the action once the test clock reaches the tick (at the next advance when it
// has already passed it).
void AtTestTick(uint32_t tick, std::function<void()> action);
// Memory the system can still give without swapping, in bytes.
uint64_t AvailablePhysicalMemory();
// The full POSIX path of the running program file ("" when unknown).
std::string ProgramFilePath();

}  // namespace zevo::platform

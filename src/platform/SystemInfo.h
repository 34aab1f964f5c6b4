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
// The CPUs this process may run on: those of its affinity mask, lowered to the CPU quota
// of its control group (cgroup v2 "cpu.max", v1 "cpu.cfs_quota_us" over
// "cpu.cfs_period_us"), a part of a CPU counted as one; at least 1. The engines that work
// on every core start this many workers, so that a process pinned to two CPUs or a
// container with a quota of two runs two, not one per CPU of the machine.
unsigned UsableCpuCount();
// The whole CPUs a cgroup v2 "cpu.max" line allows ("200000 100000" gives 2, "150000
// 100000" gives 2, "max 100000" and anything unreadable 0 for no limit).
unsigned CpuQuotaOfCpuMax(const std::string& line);
// The threads of the system running or ready to run right now, the caller among them
// (the fourth field of /proc/loadavg, "running/total"); 0 when unknown. Work that its
// caller waits for on other threads is worth sharing out only while CPUs are idle.
unsigned RunnableThreadCount();
// The running count of a /proc/loadavg line ("0.52 0.58 0.59 3/467 12345" gives 3);
// 0 when the line has no such field.
unsigned RunnableOfLoadavg(const std::string& line);
// The full POSIX path of the running program file ("" when unknown).
std::string ProgramFilePath();

}  // namespace zevo::platform

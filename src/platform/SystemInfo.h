// Facts about the machine and the running program: the millisecond tick count, the
// available memory and the program file.
#pragma once

#include <cstdint>
#include <string>

namespace zevo::platform {

// Milliseconds since the system started, wrapping after about 49.7 days like the
// classic tick count.
uint32_t TickCountMs();
// Memory the system can still give without swapping, in bytes.
uint64_t AvailablePhysicalMemory();
// The full POSIX path of the running program file ("" when unknown).
std::string ProgramFilePath();

}  // namespace zevo::platform

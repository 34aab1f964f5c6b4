// The fault of the fault-injection seam (platform::InjectFault, platform/Files.h) that ends
// the process at the call it hits, before the operation runs (_exit with
// kFaultEndsProcessStatus), as a kill at that moment would. Tests inject it in a child
// process and look at what the files are left as.
#pragma once

namespace zevo::platform {

inline constexpr int kFaultEndsProcess = -9;
inline constexpr int kFaultEndsProcessStatus = 137;

}  // namespace zevo::platform

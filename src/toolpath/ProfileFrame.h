// Services on open profile curves (op 11 start, op 10 / 12 line points) that the profile-depth
// toolpath and the projection services share.
#pragma once

#include <string>

namespace zevo {

// True when a line point (op 10 or 12) of the profile file lies more than 0.002 above the
// first op-10, op-11 or op-12 record; false for a file that rises less, holds no such record
// or cannot be read.
bool AnyPointAboveFirstY(const std::string& file);

}  // namespace zevo

// The write error of a failed save of a user's file, with the file's name.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The second line of a failed save of a user's file: the file that was there stays, or
// there was none and none is made.
inline constexpr int16_t kMsgNotSavedOldKept = 4962;
inline constexpr int16_t kMsgNotSavedNothingMade = 5641;
// The write error of a save of the user's file `target` that failed (a full disk, a file
// that could not be made, synced or renamed): message 8, then what became of the file
// (message 4962 when a file of that name is there, which is then the old one, as every
// save writes beside the file first; 5641 when there is none) and the file's name, one
// line each. A box of the file gate (ShowFileErrorBox).
void ShowWriteErrorOf(const std::string& target);

}  // namespace zevo

/*
 * Builds the three-line box for a failed save; whether the target exists at the moment of the call
 * picks the second line.
 */
#include "core/SaveErrors.h"

#include "core/Messages.h"
#include "platform/Files.h"

namespace zevo {

void ShowWriteErrorOf(const std::string& target) {
    const int16_t second = platform::FileExists(target) ? kMsgNotSavedOldKept : kMsgNotSavedNothingMade;
    ShowFileErrorBox(GetMessageText(kMsgWriteError, -39) + "\r\n" + GetMessageText(second, -39) + "\r\n" + target);
}

}  // namespace zevo

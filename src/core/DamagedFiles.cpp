#include "core/DamagedFiles.h"

#include "core/Messages.h"

namespace zevo {

void ShowFileMessage(int16_t message, const std::string& file) {
    ShowError(GetMessageText(message, -39) + "\r\n" + file);
}

void ShowFileMessage(int16_t message, const std::string& file, int16_t reason) {
    if (reason == 0) {
        ShowFileMessage(message, file);
        return;
    }
    ShowError(GetMessageText(message, -39) + "\r\n" + file + "\r\n" + GetMessageText(reason, -39));
}

}  // namespace zevo

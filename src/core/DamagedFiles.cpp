#include "core/DamagedFiles.h"

#include "core/Messages.h"

namespace zevo {

void ShowFileMessage(int16_t message, const std::string& file) {
    ShowError(GetMessageText(message, -39) + "\r\n" + file);
}

}  // namespace zevo

#include "core/BoxButtonCaptions.h"

#include <cstdint>
#include <string>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "platform/MessageBox.h"

namespace zevo {

namespace {

constexpr int16_t kMsgButtonYes = 100;
constexpr int16_t kMsgButtonNo = 101;
constexpr int16_t kMsgButtonOk = 134;
constexpr int16_t kMsgButtonCancel = 1493;

// A button caption from the message file; empty (the platform's own caption) when the
// file has no text for it.
std::string ButtonCaption(int16_t number) {
    const std::string text = GetMessageText(number, -19);  // trailing blanks removed
    if (text.empty() || text == std::to_string(number)) return {};
    return DosTextToAnsi(text);
}

}  // namespace

void SetBoxButtonsFromMessages() {
    platform::SetBoxButtonTexts(platform::BoxButtonTexts{ButtonCaption(kMsgButtonOk), ButtonCaption(kMsgButtonCancel),
                                                         ButtonCaption(kMsgButtonYes), ButtonCaption(kMsgButtonNo)});
}

}  // namespace zevo

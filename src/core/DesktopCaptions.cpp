/*
 * Looks up the captions of the platform's dialogs and message box buttons by message number,
 * converts them with DosTextToAnsi and hands them over in two calls. Text passes on whatever the
 * lookup gives, while ButtonCaption turns an absent text into an empty string.
 */
#include "core/DesktopCaptions.h"

#include <cstdint>
#include <string>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "platform/DesktopTexts.h"
#include "platform/MessageBox.h"

namespace zevo {

namespace {

constexpr int16_t kMsgPathMissing = 5300;
constexpr int16_t kMsgFileMissing = 5301;
constexpr int16_t kMsgAlreadyExists = 5302;
constexpr int16_t kMsgAskReplace = 5303;
constexpr int16_t kMsgFind = 3376;
constexpr int16_t kMsgFindNext = 3377;
constexpr int16_t kMsgReplace = 3378;
constexpr int16_t kMsgFindWhat = 5304;
constexpr int16_t kMsgReplaceWith = 5305;
constexpr int16_t kMsgMatchCase = 5306;
constexpr int16_t kMsgReplaceAll = 5307;
constexpr int16_t kMsgCancel = 668;
constexpr int16_t kMsgButtonYes = 100;
constexpr int16_t kMsgButtonNo = 101;
constexpr int16_t kMsgButtonOk = 134;
// Separate from kMsgCancel, which goes to the dialogs; this one labels the message boxes.
constexpr int16_t kMsgButtonCancel = 1493;

std::string Text(int16_t number) { return DosTextToAnsi(GetMessageText(number, -39)); }

// A box button's caption; empty (the platform's own caption) when the file has no text for it.
std::string ButtonCaption(int16_t number) {
    const std::string text = GetMessageText(number, -19);
    // A lookup that gives back the number as digits counts as no text: "134" for message 134 must
    // not become the caption of OK.
    if (text.empty() || text == std::to_string(number)) return {};
    return DosTextToAnsi(text);
}

}  // namespace

void SetDesktopTextsFromMessages() {
    platform::DesktopTexts t;
    t.pathMissing = Text(kMsgPathMissing);
    t.fileMissing = Text(kMsgFileMissing);
    t.alreadyExists = Text(kMsgAlreadyExists);
    t.askReplace = Text(kMsgAskReplace);
    t.find = Text(kMsgFind);
    t.replace = Text(kMsgReplace);
    t.findWhat = Text(kMsgFindWhat);
    t.replaceWith = Text(kMsgReplaceWith);
    t.matchCase = Text(kMsgMatchCase);
    t.findNext = Text(kMsgFindNext);
    t.replaceAll = Text(kMsgReplaceAll);
    t.cancel = Text(kMsgCancel);
    platform::SetDesktopTexts(t);
    // The captions go in by position, OK, Cancel, Yes, No; two swapped strings would still compile
    // and mislabel the buttons.
    platform::SetBoxButtonTexts(platform::BoxButtonTexts{ButtonCaption(kMsgButtonOk), ButtonCaption(kMsgButtonCancel),
                                                         ButtonCaption(kMsgButtonYes), ButtonCaption(kMsgButtonNo)});
}

}  // namespace zevo

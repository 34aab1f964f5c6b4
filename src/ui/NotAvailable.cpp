#include "ui/NotAvailable.h"

#include <utility>

#include "core/EventLog.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "ui/CursorTracking.h"

namespace zevo {

Hook<std::string(uint16_t)> MenuCaptionHook;
std::string CommandCaption;
uint16_t CommandCaptionCode = 0;
const char* LastStandInRoutine = nullptr;

namespace {

// The caption of the element the last command was chosen with, and that command's code.
std::string ChosenCaption;
uint16_t ChosenCode = 0;

// The word in front of the code of a command without a caption ("Befehl 7926").
constexpr int16_t kMsgCommandWord = 4991;

// The code a stand-in names: the element's, else the dispatched command's; a key shortcut
// runs its routine outside the dispatcher, its code is the pending one.
uint16_t RunningCode() {
    if (!CommandCaption.empty()) return CommandCaptionCode;
    return DispatchedCommand != 0 ? DispatchedCommand : CommandCode;
}

}  // namespace

CommandCaptionScope::CommandCaptionScope(uint16_t code, std::string caption)
    : outerCaption_(std::move(CommandCaption)), outerCode_(CommandCaptionCode) {
    TrimTrailingBlanks(caption);
    CommandCaption = std::move(caption);
    CommandCaptionCode = code;
}

CommandCaptionScope::~CommandCaptionScope() {
    CommandCaption = std::move(outerCaption_);
    CommandCaptionCode = outerCode_;
}

void NoteChosenCommand(uint16_t code, std::string caption) {
    TrimTrailingBlanks(caption);
    ChosenCaption = std::move(caption);
    ChosenCode = code;
}

std::string RunningCommandName() {
    const uint16_t code = RunningCode();
    std::string caption;
    if (!CommandCaption.empty())
        caption = CommandCaption;
    else if (code != 0 && code == ChosenCode && !ChosenCaption.empty())
        caption = ChosenCaption;
    else if (code != 0)
        caption = MenuCaptionHook(code);
    TrimTrailingBlanks(caption);
    if (caption.empty()) {
        caption = GetMessageText(kMsgCommandWord, -39);
        if (code != 0) caption.append(" ").append(std::to_string(code));
    } else if (code != 0) {
        caption.append(" (").append(std::to_string(code)).append(")");
    }
    return caption;
}

void ShowCommandNotAvailable(const char* routine) {
    LastStandInRoutine = routine;
    PollMouseButtons();
    if (GetMouseButtons() != 0) TrackUntilButtonsReleased();
    const std::string name = RunningCommandName();
    WriteEventLog(RunningCode(), "nicht verf\x81gbar: " + name);
    ShowWarning(GetMessageText(kMsgCommandNotAvailable, -39) + "\r\n" + name);
}

void ResetNotAvailable() {
    CommandCaption.clear();
    CommandCaptionCode = 0;
    ChosenCaption.clear();
    ChosenCode = 0;
    LastStandInRoutine = nullptr;
}

}  // namespace zevo

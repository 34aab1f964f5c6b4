#include "ui/NotAvailable.h"

#include "core/EventLog.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "ui/CursorTracking.h"

namespace zevo {

Hook<std::string(uint16_t)> MenuCaptionHook;
const char* CommandRoutineName = nullptr;

namespace {

// The word in front of the code of a command without a caption ("Befehl 7926").
constexpr int16_t kMsgCommandWord = 4991;

}  // namespace

void ShowCommandNotAvailable(const char* routine) {
    PollMouseButtons();
    if (GetMouseButtons() != 0) TrackUntilButtonsReleased();
    // A key shortcut runs its routine outside the dispatcher: its code is the pending one.
    const uint16_t code = DispatchedCommand != 0 ? DispatchedCommand : CommandCode;
    WriteEventLog(code, std::string("nicht verf\x81gbar: ") + (CommandRoutineName ? CommandRoutineName : routine));
    std::string caption = code != 0 ? MenuCaptionHook(code) : std::string();
    TrimTrailingBlanks(caption);
    if (caption.empty()) {
        caption = GetMessageText(kMsgCommandWord, -39);
        if (code != 0) caption.append(" ").append(std::to_string(code));
    } else if (code != 0) {
        caption.append(" (").append(std::to_string(code)).append(")");
    }
    ShowWarning(GetMessageText(kMsgCommandNotAvailable, -39) + "\r\n" + caption);
}

void ResetNotAvailable() { CommandRoutineName = nullptr; }

}  // namespace zevo

#include "ui/NotAvailable.h"

#include "core/EventLog.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "ui/CursorTracking.h"

namespace zevo {

Hook<std::string(uint16_t)> MenuCaptionHook;

void ShowCommandNotAvailable(const char* routine) {
    PollMouseButtons();
    if (GetMouseButtons() != 0) TrackUntilButtonsReleased();
    // A key shortcut runs its routine outside the dispatcher: the routine is named instead.
    const uint16_t code = DispatchedCommand;
    WriteEventLog(code, std::string("nicht verf\x81gbar: ") + routine);
    std::string caption = code != 0 ? MenuCaptionHook(code) : std::string();
    TrimTrailingBlanks(caption);
    std::string text = GetMessageText(kMsgCommandNotAvailable, -39) + "\r\n";
    text += caption.empty() ? std::string(routine) : caption;
    if (code != 0) text += " (" + std::to_string(code) + ")";
    ShowWarning(text);
}

}  // namespace zevo

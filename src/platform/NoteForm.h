// The small modal form with a memo and the buttons OK and Cancel in which the user edits
// a short text (the file note). Created, shown and freed within one call.
//
// OK hands the memo's text to the program's close query, which may change it and may
// keep the form open; Cancel, Escape and the window's close button end it at once.
//
// With scripted input no window opens: the form records itself and takes the user's
// answers from the script (script::NoteFormAnswer): the text he leaves in the memo and
// the button he presses; a form kept open by the close query takes the next answer.
// Texts are in the Windows code page; lines end in CR LF.
#pragma once

#include <functional>
#include <string>

namespace zevo::platform {

struct NoteFormSetup {
    std::string caption;
    std::string okText = "OK";
    // Empty: the desktop's Cancel (platform/DesktopTexts.h).
    std::string cancelText;
};

// True when the form ended with OK; text holds the memo's text (as the close query left
// it). On Cancel the text is not changed.
bool RunNoteForm(const NoteFormSetup& setup, std::string& text, const std::function<bool(std::string& text)>& closeQuery);

}  // namespace zevo::platform

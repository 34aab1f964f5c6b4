// The texts the platform draws itself, from the message file.
//
// The open and save dialogs' checks, the text editor's find and replace dialogs, the note
// form's Cancel and the buttons of every message box (OK 134, Cancel 1493, Yes 100, No 101)
// are drawn by the platform, which has no message file: the texts are handed to it each time
// the message file is opened (start-up, the language switch), so that they follow the
// language of the program's other texts.
#pragma once

namespace zevo {

// Gives the platform the texts of the open message file, converted to the Windows code page;
// a box button whose message has no text keeps the platform's own caption.
void SetDesktopTextsFromMessages();

}  // namespace zevo

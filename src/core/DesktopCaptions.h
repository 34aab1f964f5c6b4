// The texts of the desktop's own dialogs (platform/DesktopTexts.h) from the message file.
//
// The open and save dialogs' checks, the text editor's find and replace dialogs and the
// note form's Cancel are drawn by the platform, which has no message file: the texts are
// handed to it each time the message file is opened (start-up, the language switch), so
// that they follow the language of the program's other texts.
#pragma once

namespace zevo {

// Gives the platform the texts of the open message file, converted to the Windows code page.
void SetDesktopTextsFromMessages();

}  // namespace zevo

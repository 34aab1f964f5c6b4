// The texts of the desktop's own dialogs: the checks of the open and save dialogs, the text
// editor's find and replace dialogs and the note form's Cancel. They are in the Windows code
// page and come from the program, which sets them from its message file whenever it opens
// that file, so that these dialogs speak the language the texts were switched to; until
// then they are empty.
#pragma once

#include <string>

namespace zevo::platform {

struct DesktopTexts {
    // The open and save dialogs: after the name on its own line, "<name> already exists."
    // and the question on the next.
    std::string pathMissing, fileMissing, alreadyExists, askReplace;
    // The find and replace dialogs (titles, labels, buttons).
    std::string find, replace, findWhat, replaceWith, matchCase, findNext, replaceAll;
    std::string cancel;
};

void SetDesktopTexts(const DesktopTexts& texts);
const DesktopTexts& GetDesktopTexts();

}  // namespace zevo::platform

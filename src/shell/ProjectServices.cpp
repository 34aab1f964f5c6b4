#include "shell/ProjectServices.h"

#include "platform/Script.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

// ---- Status line ---------------------------------------------------------------

void ShowStatusRow(int16_t row, const std::string& text) {
    constexpr uint16_t kWhite = 15;
    constexpr uint16_t kBlack = 0;
    WriteStatusLine(row, text, kWhite, kBlack);
}

void HoldStatusRows(int32_t ms) { WaitForKeyOrClickTimed(ms); }

// ---- Dialogs ---------------------------------------------------------------------------

std::string SelectFile(const std::string&, const std::string& extension, int, int mode) {
    if (!platform::script::IsScripted()) return "";
    return platform::script::PopTextAnswer(std::string(mode == 1 ? "save" : "open") + " file (" + extension + ")");
}

bool EditNoteLines(const std::string&, ShortString<50> (&)[4]) { return false; }

std::string ChooseFont(const std::string&) { return ""; }

}  // namespace zevo

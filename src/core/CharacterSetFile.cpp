#include "core/CharacterSetFile.h"

#include "core/CheckedFiles.h"
#include "core/VectorChannels.h"

namespace zevo {

ShortString<24> CurrentFontFile;

void ResetCharacterSetFile() { CurrentFontFile = ""; }

void SetCharacterSetFileName(const std::string& name) {
    std::string folder, base, extension;
    SplitFileName(name, folder, 255, base, 255, extension, 255);
    CurrentFontFile = base + extension;  // cut to 24 characters
    if (CurrentFontFile.empty()) return;
    const std::string file = CurrentFontFile.str();
    // A wildcard name would pass the existence test on any matching file and leave a
    // name in the cell that no file has.
    const bool wildcard = file.find_first_of("*?") != std::string::npos;
    if (wildcard || !FileOrMatchExists(file)) {
        CurrentFontFile = "";
        DoNothing();
    }
}

void GetCharacterSetFileName(std::string& name) { name = CurrentFontFile.str(); }

void DoNothing() {}

void SetKeyIndexFromList(int16_t base, const std::string& list, uint16_t character, int16_t& index) {
    const char wanted = static_cast<char>(character & 0xFF);
    const size_t length = list.size() < 255 ? list.size() : 255;
    for (size_t p = 0; p < length; ++p) {
        if (list[p] == wanted) {
            index = static_cast<int16_t>(base + static_cast<int16_t>(p + 1));
            return;
        }
    }
}

}  // namespace zevo

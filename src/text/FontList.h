// The font list "ZEVOHZE.PAR" (the ".HZE" fonts of the program folder with their display
// names), its rebuild and the font chooser panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ShortString.h"

namespace zevo {

inline constexpr int kMaxFontListEntries = 2000;

// The two lists of "ZEVOHZE.PAR", in the same order: entry i of FileNames belongs to
// entry i of DisplayNames.
struct TFontList {
    std::vector<ShortString<24>> FileNames;
    std::vector<ShortString<32>> DisplayNames;
};

// At start-up: error message 289 when no "*.HZE" file stands in the current folder.
void CheckFontsPresent();
// Writes "ZEVOHZE.PAR" anew from the ".HZE" files of the program folder, sorted by file
// name (flag != 0) or by display name (flag 0). An empty folder gets "LEER.HZE".
void RebuildFontList(int16_t flag);
// The sort key of a display name: a..z upper-cased, the umlauts and ß as two letters
// (DOS and Windows codes), cut to 32 characters.
std::string FoldUmlautsForSort(const std::string& name);
// The display name at offset 15 of a font file; empty when it cannot be read.
bool ReadFontDisplayName(const std::string& fileName, ShortString<32>& displayName);
// "ZEVOHZE.PAR" as far as the file holds entries; a missing file gives no entries.
void ReadFontList(TFontList& list);
// The font-list menu: rebuild by file name (item 1) or by display name (item 2).
void RunFontListMenu();
// The font chooser: on entry the font to highlight (a folder part is ignored); the chosen
// file name, or empty when the user cancelled. sampleText (its first 30 characters) is
// shown in the preview.
std::string ChooseFont(const std::string& currentName, const std::string& sampleText = "");

}  // namespace zevo

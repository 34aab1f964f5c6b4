// The language switch and the menu text variants.
//
// Every user text lives in three working files in WorkFolder: the menu text file
// "ZEVO.TXT", the message file "ZEVO.TX0" and the help texts "H4HELP.TXT". A language is
// a set of prepared files in ProgramFolder ("ZEVO" + code + ".TXT", "ZEVO_" + code +
// ".TX0", "H4HELP" + code + ".TXT"); a menu variant is a menu text file "ZEVO" + suffix +
// ".TXT". Switching copies the present files of a set over the working files and reopens
// them; the program never reads the prepared copies directly. A file counts as present
// when it holds more than 10 bytes. A working file is replaced only by a whole copy:
// the copy is written under a temporary name and renamed over it.
//
// Stored state: the language index in section 0 bytes 151..152 (and LanguageIndex), the
// menu variant index in section 3 bytes 108..109; a language switch sets the variant to 0.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The language chosen last (index of the language table).
extern int16_t LanguageIndex;

struct TLanguage {
    int16_t Index;
    const char* Code;
    int16_t Caption;          // message number of the caption
    const char* Text;         // added to the message caption
    const char* Picture;
};
inline constexpr int kLanguageCount = 13;
// In menu order; the last row ("00") is laid over German.
extern const TLanguage kLanguages[kLanguageCount];

struct TMenuVariant {
    int16_t Index;
    const char* Suffixes[2];  // offered when one of them is present
    const char* Preferred;    // copied when present, else the first suffix
    int16_t Caption;
    const char* Picture;
};
inline constexpr int kMenuVariantCount = 8;
extern const TMenuVariant kMenuVariants[kMenuVariantCount];

// Message number as a one-line caption: at most length characters of its own record of
// the message file (never more than the record's 39, so no part of the next message
// follows), trailing blanks removed. Reads MessageFile; changes nothing.
std::string MessageCaption(int16_t number, int length);

// Copies a whole file (blocks of 65000 bytes) to a temporary beside target and renames
// it over target; false (target unchanged) when any step failed.
bool CopyFileBlocks(const std::string& source, const std::string& target);

// The code of the first row of the language table with the index; the first row's for
// an index no row has.
const char* LanguageCodeOf(int16_t index);

bool LanguageFilesExist(const std::string& code);
// Copies the present files of the code's set over the working files and reopens them;
// the starter tools the user left untouched take their names in the new language
// (RenameStarterTools) and the button pictures follow the code (SetBitmapLanguage);
// then the view is repainted.
void SwitchLanguage(const std::string& code);
// The language menu: true when a language was chosen.
bool ChooseLanguage();
void StoreLanguage(int16_t index);

bool MenuVariantExists(const std::string& suffix);
// Copies "ZEVO" + suffix + ".TXT" over the menu text file when present and rebuilds the
// menus (ViewEvent 201 and the repaint).
void ApplyMenuVariant(const std::string& suffix);
void StoreMenuVariant(int16_t index);
// The menu-variant menu.
void ChooseMenuVariant();

void ResetLanguageSwitch();

}  // namespace zevo

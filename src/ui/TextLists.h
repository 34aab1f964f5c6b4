// Text files for the user: any text file opened in the text editor window beside the
// graphics view (ShowTextFile and its variants), the opening of a few text files by kind,
// the search for the desktop's WordPad program, and the splitting of lines at a
// separator character. The text list of the sign texts ("HS05.TMP") is written and read
// back by text/TextListFile.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo {

// Opens the file in the text editor window, modally, with the captions, menus, questions
// and error texts of the message file, in Courier New, beside the side menu: width
// characters wide, lines text rows high (0: down to the bottom of the graphics area).
// True when the text was changed.
bool ShowTextFile(const std::string& name, int16_t width, int16_t lines);
// ShowTextFile (name, 75, 0).
bool ShowTextFileDefault(const std::string& name);
// ShowTextFile (name, width, lines + 6, at most 100).
bool ShowTextFileLines(int16_t width, int16_t lines, const std::string& name);
// ShowTextFileDefault with the full path when the file exists; otherwise nothing.
void OpenTextFileIfExists(const std::string& name);

// Command 3098 and its kin: kind 0 a text file chosen in the open dialog (starting in the
// folder of the last export, parameter-store section 11, which then keeps the chosen
// file's folder), kind 2 the layer report "LAYERINH.TXT", kind 5 the event log
// "MENUREC.TXT" (both created empty when missing); any other kind nothing.
void OpenNamedTextFile(uint8_t kind);

// The first of WRITE.EXE in the Windows folder, its SYSTEM32 and its SYSTEM folder that
// exists; the path is left as it was when none does.
void FindWordPadPath(std::string& path);

// Splits the text at each separator: at most 41 items, what follows the 41st separator is
// dropped. Two separators in a row give an empty item; a separator at the end none.
std::vector<std::string> SplitAtChar(const std::string& text, char separator);
// Writes every item of every line of the source (split at the separator) as a line of its
// own into the target; nothing when the source does not exist.
void SplitTextFileColumns(const std::string& sourceName, const std::string& targetName, char separator);

}  // namespace zevo

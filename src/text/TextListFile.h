// The text list: so that the user can edit all texts of a sign at once in an ordinary
// text editor, the texts of the sign text file ("HS01.TMP") are written as a plain text
// file, "HS05.TMP", opened in the text editor window and read back into the records when
// the window closes.
//
// "HS05.TMP" is in the Windows code page with CR LF line ends. Line k holds the text of
// record k - 1 (the counted string at offset 57 of its 160-byte TTextLine), converted to
// the Windows code page; a text that is exactly one character of code 1, or one blank,
// is written as one blank. In a numbered list every line starts with k in at least three
// digits and ":" (001:, 002:, ..., 1000:). Reading back takes such a prefix of three
// digits and a colon off; lines from 1000 on keep their "1000:" prefix.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Writes "HS05.TMP" from the sign file; count is the number of lines written. A missing
// sign file, or one without lines, leaves an empty list.
void WriteTextListFile(const std::string& signFileName, bool numbered, int32_t& count);

// Writes the lines of "HS05.TMP" into records first, first + 1, ... (0-based) of the sign
// file, at most up to last and below 4000. Empty lines of the list take no record (the
// texts after them move up). A record behind the last one is a copy of the record before
// it, one line pitch lower, with the new text; every record written loses its stored
// frame. The end of the list counts as one blank. In update mode (replace false) the
// records of the range the list no longer reaches get one blank; in replace mode the
// file is cut behind the last record written. The line count of the header follows. A
// missing "HS05.TMP" does nothing; a sign file shorter than its header gets a new one.
void ReadTextListFile(const std::string& signFileName, bool replace, bool numbered, int32_t first, int32_t last);

// The list edit of the current sign: writes the list, shows it in the text editor and
// reads it back (replace mode, records 0 to 4000) whether it was changed or not.
void ShowTextObjectList(bool numbered);

}  // namespace zevo

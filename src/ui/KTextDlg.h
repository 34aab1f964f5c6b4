// File notes: four lines of at most 50 characters that projects (".SLD"), tool libraries
// (".WZB") and offset-method files (".AKV") carry, typed when a file is saved and shown
// in the file dialog when a file is highlighted; and the note form in which the user
// edits them.
//
// TFileNote, 204 bytes in the files and in memory: four counted strings of 50 characters
// at 0, 51, 102 and 153. It stands at byte 175 of an ".SLD" project (inside its 379-byte
// sign head) and at byte 0 of ".WZB" and ".AKV" files; in memory the file dialog edits
// the note of the sign head (bytes 175 to 378 of SignParams) in place. The characters are
// stored as the dialog's text boxes give them (Windows code page), without conversion.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"

namespace zevo {

inline constexpr int kFileNoteLines = 4;
inline constexpr size_t kFileNoteLineLength = 50;

#pragma pack(push, 1)
struct TFileNote {
    ShortString<50> Lines[kFileNoteLines];
};
#pragma pack(pop)
static_assert(sizeof(TFileNote) == 204);

// Where the note stands in a project file.
inline constexpr int64_t kSldFileNoteOffset = 175;

// The note of the file as one text of four lines joined by CR LF, or empty: only for the
// extensions ".sld", ".akv" and ".wzb" (lower case, with the point) of an existing file
// holding all 204 bytes with every length byte at most 50.
std::string ReadFileNote(const std::string& fileName, const std::string& extension);

// The note lines of a 204-byte note joined by CR LF.
std::string FileNoteText(const TFileNote& note);
// Zeroes the note and stores lines 1 to 4 of the text (split at CR LF), each cut to 50
// characters; missing lines are empty.
void StoreFileNoteText(const std::string& text, TFileNote& note);

// Shows the note form with the text; true and the edited text on OK. Each given text
// (Windows code page; empty: the built-in one) replaces its default: the OK and Cancel
// captions, the caption of the question, the form's caption and the question itself.
bool EditFileNote(std::string& note, const std::string& okCaption, const std::string& cancelCaption,
                  const std::string& questionCaption, const std::string& formCaption,
                  const std::string& questionText);

// The form's close query on OK: empty lines at the end do not count; a text of more than
// four lines or a line longer than 50 characters asks (a beep, then Yes/No with the
// question). No keeps the form open (false); otherwise the text becomes exactly four
// lines, each cut to 50 characters, and the form may close (true).
bool FileNoteCloseQuery(std::string& text, const std::string& questionCaption, const std::string& questionText);

}  // namespace zevo

// The name of an NC program file: the save dialog with the dialect's extension in the
// folder of the last export, the rules some controllers put on the base name, and the
// memory of the folder (section 11) and of the file (LastNcFile of section 14).
#pragma once

#include <cstddef>
#include <string>

namespace zevo {

// Messages of the name rules.
inline constexpr int16_t kMsgFileNameDigits = 382;   // "the name must be digits", with an example
inline constexpr int16_t kMsgONumberName = 1505;     // the O-number note of dialect 62
inline constexpr int16_t kMsgNcFileNameTooLong = 4024;  // a name longer than the stored name can hold
inline constexpr int16_t kMsgProgramOwnFile = 4986;     // "this file belongs to the program:"
inline constexpr int16_t kMsgChooseOtherName = 4987;    // "please choose another name!"
inline constexpr int16_t kMsgNcProgramFor = 5672;       // "NC program for", before the controller name

// Dialects 14 and 32: true when the base name is at least one character and digits
// only; a name without a point counts as base name whole. Otherwise the warning of
// message 382 with the example "12345678  !" and false.
bool CheckDigitsOnlyFileName(const std::string& name);

// Dialect 62: the base name should be "O" (or "o") and at most four digits; otherwise
// the warning of messages 1505 and 382 with the example "O1234". Only advises: true in
// every case.
bool CheckONumberFileName(const std::string& name);

// The save dialog for an NC program of the dialect, opened in the folder of the last
// export (section 11), or in WorkFolder when none is stored or it no longer exists. A
// name of one of the program's own files in the program or work folder (settings,
// messages, menus, help texts, fonts, picture archives, the event log, the NC include
// files, work files) is refused with messages 4986 and 4987 and the dialog comes again.
// Gives the chosen name, or an empty
// name when the dialog was cancelled (no warning, nothing stored), the dialect's rule
// refused the name (its warning, nothing stored) or the name is longer than the maximum
// length or the 255 characters of LastNcFile (message 4024, nothing stored). An accepted
// name's folder becomes the folder of the last export (section 11) and the name
// LastNcFile of section 14.
void AskNcOutputFileName(std::string& name, size_t maximumLength, int dialect);
// The caption of that dialog: message 5672 and the dialect's controller name in double
// quotes ("NC program for "DIN / ISO""), in the DOS code page; empty for a number that
// is no dialect.
std::string SaveDialogCaption(int dialect);

}  // namespace zevo

// The message file, message boxes and the small text routines.
//
// The message file "ZEVO.TX0" holds the program's texts by number: fixed records of
// 42 bytes (40 characters filled with blanks, CR LF); message n is the record at byte
// n x 42. Texts are in the DOS code page. A number without a text (beyond the end of
// the file, or a blank record) gives the number itself, never an error.
//
// Message boxes are modal, always carry the exclamation icon and take their texts in
// the DOS code page; they never change CalcErrorCode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/CheckedFiles.h"
#include "platform/MessageBox.h"

namespace zevo {

// ---- Message file --------------------------------------------------------------

inline constexpr size_t kMessageRecordSize = 42;
inline constexpr size_t kMessageTextLength = 40;
// Readers take at most this many characters from the start of a record.
inline constexpr size_t kMessageReadLength = 39;

// The open message file (a byte file); opened by start-up, closed at shut-down.
extern TFileVar MessageFile;
// Diameter of the rotary axis in millimetres (applied from the NC parameters); turns
// an angle typed with "W" into an arc length.
extern float RotaryAxisDiameter;

// Opens WorkFolder + "ZEVO.TX0", the working copy the language switch replaces, read only as
// the message file (a file still open is closed first), and hands the platform the texts of its
// dialogs and box buttons (core/DesktopCaptions.h); so does the quiet open of GetMessageText
// and of a box. Failures are reported as by the checked operations (1004, 1001).
void OpenMessageFile();
void CloseMessageFile();
// Closes the message file and puts RotaryAxisDiameter back to 0.
void ResetMessages();

// |length| characters of message n (at most 255; past the record's 40 blanks, never the next
// message); with a negative length trailing blanks are removed. Message file not open: it is
// opened first (quietly). A number without a text gives the number in decimal (with a positive
// length filled with blanks to |length|). Only a failing read of an existing record reports 1011.
std::string GetMessageText(int16_t number, int16_t length);
// The first 39 characters of message n, blanks included.
std::string ReadMessageRaw(uint16_t number);
// A blank followed by GetMessageText (number, length).
std::string GetMessageTextSpaced(int16_t number, int16_t length);

// ---- Message boxes -------------------------------------------------------------

// Caption of questions and warnings, and of errors.
inline constexpr const char* kProductWord = "ZEVO";
inline constexpr const char* kErrorCaption = "Error";

using platform::MB_ICONEXCLAMATION;
using platform::MB_OK;
using platform::MB_OKCANCEL;
using platform::MB_SYSTEMMODAL;
using platform::MB_YESNO;
using platform::MB_YESNOCANCEL;

// The box with the caption, the text (DOS code page, converted to the Windows code
// page as every text for the platform) and the flags | 0x1030. True for OK, Abort,
// Ignore and Yes.
bool ShowMessageBox(const std::string& caption, const std::string& dosText, uint16_t flags);
// The same with a text already in the Windows code page (passed unconverted).
bool ShowMessageBoxPChar(const std::string& caption, const std::string& windowsText);
// Waits until no mouse button is held, then a Yes/No question (flags 0x1034); true for Yes.
bool AskYesNo(const std::string& text);
bool AskYesNoMessage(int16_t number);
// The two texts on two lines (CR LF between, cut to 255 characters).
bool AskYesNoTwoLines(const std::string& text1, const std::string& text2);
// Waits until no mouse button is held, then an OK box (flags 0x1030).
void ShowWarning(const std::string& text);
void ShowWarningPChar(const std::string& windowsText);
// An OK box with the caption "Error", at once.
void ShowError(const std::string& text);
// Numbers above 10000: " File-Error IOResult=" and number - 10000 right-aligned in at
// least 3 places; otherwise message n. Cut to 40 characters and shown as ShowError. File
// errors (above 10000, 8 the write error, 59 no room on the disk) are boxes of the file
// gate below.
void ShowErrorMessage(uint16_t number);

// The file errors among the numbered messages: a short write ("Schreibfehler! Festplatte
// voll?"), no room on the disk.
inline constexpr uint16_t kMsgWriteError = 8;
inline constexpr uint16_t kMsgNoDiskRoom = 59;

// ---- One file-error box per command ------------------------------------------------
// A full disk makes every later write of a command fail as well: of the boxes that report
// file errors, only the first of a command is shown; the others go to the event log
// ("Meldung nicht gezeigt: " and their text). The command loop opens the gate before it
// runs each command.

// True while a file-error box of the current command has been shown.
extern bool FileErrorBoxShown;
// A new command begins: its first file-error box is shown again.
void BeginCommandMessages();
// Shows a file-error box (ShowError or, with warning, ShowWarning) unless the command
// has shown one already; true when it was shown.
bool ShowFileErrorBox(const std::string& text, bool warning = false);
// The platform's alert sound: kind 2 0x40, 3 0, 4 0x30, 5 0x10, 6 0x20, else 0xFFFF.
void BeepKind(int kind);

// ---- Waits and text cells used by the boxes ----------------------------------------

// Sleeps 1 ms and polls the mouse buttons until none is down.
void WaitMouseButtonsUp();
// Removes blanks from the end.
void TrimTrailingBlanks(std::string& text);

// ---- Text routines (counted strings of at most 255 characters) ----------------------

std::string MakeBlanks(uint8_t n);
std::string TrimLeading(const std::string& text);
// Cuts the text before the 1-based position, then drops its trailing blanks.
void TrimTrailingFrom(std::string& text, int position);
// Blanks appended up to width characters; a longer text is unchanged.
std::string PadRight(const std::string& text, int width);
// Blanks put in front up to width characters; a longer text is unchanged.
std::string PadLeft(const std::string& text, uint8_t width);
// ASCII letters and the Windows-code-page letters ä ö ü (0xE4 0xF6 0xFC) upper-cased;
// everything else (the DOS-code-page umlauts among it) unchanged.
void UpperCaseGerman(std::string& text);
// Drops the last (TruncateLeftToWidth: the first) character until the text is at most
// width pixels wide in the label font; the text itself is shortened too.
std::string TruncateToWidth(std::string& text, int width);
std::string TruncateLeftToWidth(std::string& text, int width);

// The text buffer: 1024 characters of which at most 1023 are used, zero-terminated.
inline constexpr size_t kTextBufferSize = 1024;
// Appends as much of the text as fits below 1024, adds it to length, puts a zero behind.
void AppendToTextBuffer(char* buffer, uint16_t& length, std::string_view text);
// Sets the length of the text (new characters are blanks); at most 255.
void SetStringLength(std::string& text, int n);
// count characters from the 1-based index, clipped to the text.
std::string CopySubString(const std::string& text, int index, int count);

// The whole text as a decimal integer (leading blanks and a sign allowed; "$" or "0x"
// reads hexadecimal). errorPos 0 when all of it was read, else the 1-based position
// of the first character that does not fit (the value is then what was read before it).
int32_t ParseInteger(const std::string& text, int& errorPos);
// The same for a decimal number with "." and an optional exponent; never depends on
// the locale.
float ParseFloat(const std::string& text, int& errorPos);

// A typed number: "," counts as ".", + - * x / : are applied strictly from left to
// right, "W" makes the numbers after it angles in degrees on the rotary axis (arc
// length). errorPos 0 when the last number read was valid, 255 when none was read.
float EvaluateNumberEntry(const std::string& text, int16_t& errorPos);

}  // namespace zevo

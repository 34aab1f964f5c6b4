// The text table of serial signs, "SERTXT.TXT" in the work folder: how its lines are
// grouped into signs, the control lines, the running serial number in a line, the
// placeholders that take values from the table, and the tab-separated rows split into
// one value per line.
//
// Table lines:
//   a line starting with "."    never text; ".p" at its start ends the current sign early
//   a line starting with ".."   passed over when values are read
//   any other line              one line of a sign (at most 100 characters) or one value
//                               (at most 255 characters)
// Every line taken from the table goes through ConvertUmlautsToOem.
//
// Module state (SerialText): the open table, the 20 line slots of the current sign, the
// running number with its digit width, the step (the sign header's Nr) and the two marker
// characters. The generator opens the table, reads it sign by sign and closes it within
// one build; ResetSerialSignText puts everything back.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/CheckedFiles.h"
#include "ui/Panels.h"

namespace zevo {

inline constexpr char kSerialTextFile[] = "SERTXT.TXT";
inline constexpr int kSignLineSlots = 20;
inline constexpr size_t kSignLineLength = 100;
inline constexpr size_t kValueLineLength = 255;
inline constexpr uint8_t kDefaultNumberingChar = 179;
inline constexpr uint8_t kDefaultPlaceholderChar = '~';
inline constexpr int16_t kMsgSerialTextCaption = 2428;

struct TSerialTextState {
    TFileVar File;      // the table while it is open for reading
    bool Open = false;
    std::array<std::string, kSignLineSlots> Slots{};  // slot 1 in [0]; empty: nothing read
    int16_t LinesPerSign = 3;
    int32_t Number = 0;   // the running number
    uint8_t Width = 1;    // its digit width
    int32_t Step = 1;     // the step of the running number (SignParams.Nr, made valid)
    uint8_t NumberingChar = kDefaultNumberingChar;
    uint8_t PlaceholderChar = kDefaultPlaceholderChar;
};
extern TSerialTextState SerialText;

void ResetSerialSignText();

// WorkFolder + "SERTXT.TXT".
std::string SerialTextFileName();

// The characters of the Windows code page that a table typed on the desktop carries,
// turned into the DOS code page: degree, plus-minus, superscript two, pilcrow, the
// umlauts and sharp s.
void ConvertUmlautsToOem(std::string& line);

// Opens the table for reading; false when it cannot be opened (the checked open reported
// it). A table still open is closed first.
bool OpenSerialText();
void CloseSerialText();
// True when the open table has no line left (also when it is not open).
bool SerialTextEnded();

// Empties the 20 slots and fills the next slots from the table with the lines of one
// sign: while fewer than lines-per-sign slots are filled (1 ... 20), the sign was not ended
// by ".p" and the table has lines. Control lines fill nothing.
void ReadSignLines(int16_t linesPerSign);
// The next value of the table: lines starting with ".." are passed over; a control line
// or the end of the table gives an empty value.
std::string ReadNextValueLine();
// Puts the running number into the line behind its first numbering character (see the
// .cpp for the rules); a line without one is unchanged. The line keeps at most 100
// characters.
void ReplaceSerialNumber(std::string& line, bool increment);
// ReplaceSerialNumber on each of the lines-per-sign slots in order.
void NumberSignLines(bool increment);
// While the line holds the placeholder character and is shorter than 100 characters, its
// first placeholder becomes the next value of the table; cut to 100 characters.
void FillPlaceholders(std::string& line);
// Deletes every numbering character, then every placeholder character.
void RemoveMarkerChars(std::string& line);

// Creates an empty table when there is none and opens it in the text editor (75 wide).
void EditSerialTextFile();
// Every tab-separated cell of every row becomes a line of its own (an empty cell between
// two tabs an empty line, nothing after a last tab, at most 41 cells a row). The new table
// is written beside the old one and replaces it only when it was written whole: a failed
// write leaves the table as it was. Nothing without a table.
void SplitSerialTextCells();
// When the table exists: a box captioned with message 2428 over the panel listing the
// table's first lines (colour 12, label font), as many as fit.
void ShowSerialTextPreview(const TPopupPanel& panel);

}  // namespace zevo

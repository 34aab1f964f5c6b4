// The page-range entry: a small dialog in which the user types a list of numbers such as
// "1,3,7-11 15" and gets back one flag for each number 0 ... 199. The tool table uses it
// to choose the rows of its 200-row table that receive the data of the current row.
//
// The list: numbers of digits, separated by commas or blanks; "a-b" marks a to b, and a
// blank before or after the minus keeps the range open ("1 - 3" marks 1 to 3). The end
// of one range starts the next ("2-4-6" marks 2 to 6); a minus with no number before it
// is ignored ("-5" marks 5); a range without an end marks nothing ("5-", and "1,5-"
// marks only 1); a comma with no number before it leaves a range open ("1-,4" marks 1
// to 4). A number above 199, a range whose end lies below its start ("5-3") and a number
// too long to read make the list wrong.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int kPageRangeCount = 200;
// One flag per number 0 ... 199: 1 the number was chosen, 0 not.
using TPageRangeFlags = std::array<uint8_t, kPageRangeCount>;

// The characters the entry accepts: the ten digits, minus, comma and blank.
inline constexpr char kPageRangeCharacters[] = "1234567890-, ";
// The message of the warning shown for a wrong list.
inline constexpr int16_t kMsgPageRangeError = 5500;

// Contract for callers:
//   caption   the panel's caption (the tool table passes its prompt with the example
//             list); label: the text just above the field.
//   flags     always cleared to 0 first, whatever the outcome.
//   placement where the panel stands (0 ... 9, see ui/TextEntryPanel.h); the tool table
//             passes 5 (the centre). width: the field's width in characters (35), which
//             is also where typing stops.
//   exitCode  2: the flags hold the list (an empty entry gives 2 and no flag);
//             3: cancelled (Esc, the right button, Abbruch, a view event: no warning), or
//             the list was wrong (the warning "Fehler in der Zahleneingabe!" was shown
//             and the flags are not to be used: those marked before the fault stay set).
//             The exit code does not tell the two apart; the warning is already shown.
// The entry always starts empty; the first digit, minus or blank typed replaces the
// whole text, and Alt+R opens the calculator. Only F1 or the OK button confirms (Enter
// does not close the panel). A confirmed text with any other character (a letter, a
// point) beeps and opens the panel again with the text unchanged; nothing is parsed
// until the text is clean or the entry is cancelled.
void EditPageRange(const std::string& caption, const std::string& label, TPageRangeFlags& flags, int16_t placement,
                   int16_t width, uint8_t& exitCode);

// The parser of EditPageRange: marks the numbers of the list in the flags (which it does
// not clear) and returns false when the list is wrong (the flags marked before the fault
// stay set). Characters outside kPageRangeCharacters are not expected.
bool ParsePageRange(const std::string& text, TPageRangeFlags& flags);

}  // namespace zevo

// The text table: signs made in series from a spreadsheet table, one row per sign and one
// field (tab-separated) per text line. The imported table is kept as the numbered work
// file "ExcelText.TXT" (8-bit, CR LF): line n is n in at least 4 digits with leading
// zeros ("0001" ... "9999", then "10000" ...), ": " and the table's line unchanged. A row
// is found by the number in front of the first ": " of a line, so that rows from 10,000
// on are reached as well; a line without such a number has the number -1.
//
// Parameter-store section 4 keeps the row count of the table (i32 at 177; 0: no table)
// and the last row taken (i32 at 181); section 50 the folder of the last table imported.
// A row fills the sign text "HS01.TMP" through the list "HS05.TMP" (one field per line,
// read by ReadTextListFile).
//
// Messages: 4001, 4002 and 15 the question before a table whose rows are not all taken
// is replaced; 4003 a file without a tab (no table); 3996 and 3997 no table; 3998 ...
// 4000 and 4011, 4012 the captions of the row chooser; 4010 a sign whose line count is no
// multiple of the fields per row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"

namespace zevo {

// The numbered table, in the work folder.
inline constexpr const char* kTextTableFile = "ExcelText.TXT";

// ---- The table file -----------------------------------------------------------------------

// The row number of a line of the numbered table: the integer in front of its first
// ": " (blanks before the digits allowed); -1 when there is none.
int32_t TableRowNumber(const std::string& line);
// The line as numbered in the table: n in 4 digits with leading zeros (more digits from
// 10,000 on), ": ", then the text.
std::string NumberedTableLine(int32_t n, const std::string& text);
// The text of row n: what follows the ": " of the first line numbered n, at most 249
// characters; empty when the row is not there or the table cannot be opened.
std::string ReadTableRow(int32_t n);
// The fields of row n (the text split at the tabs; none for an empty text).
std::vector<std::string> ReadTableRowFields(int32_t n);

// What copying the chosen file into "ExcelText.TXT" found: its lines (each read as at
// most 255 characters), the longest, and whether any holds a tab. Ok false when the copy
// could not be made (the checked file operations reported it).
struct TTextTableCopy {
    int32_t Lines = 0;
    size_t Longest = 0;
    bool HasTab = false;
    bool Ok = false;
};
TTextTableCopy CopyTextTableFile(const std::string& source);
// Numbers the lines of "ExcelText.TXT" through a temporary file that then replaces it, so
// that a failure leaves the unnumbered file whole. Gives the number of lines, or 0 when the
// numbered table could not be written.
int32_t NumberTextTableFile();

// ---- Section 4 ---------------------------------------------------------------------------------

struct TTextTableState {
    int32_t RowCount = 0;  // 0: no table
    int32_t LastRow = 0;   // the last row taken
};
TTextTableState ReadTextTableState();
void WriteTextTableState(const TTextTableState& state);

// Counts the lines of "ExcelText.TXT" into the row count of section 4: 0 when the file
// cannot be opened, otherwise the lines read until its end (an empty file counts as 1).
// Gives the count.
int32_t CountTableRows();

// ---- The commands ------------------------------------------------------------------------------

// Item 6 of the text menu: asks before a table with rows not yet taken is replaced, lets
// the user pick a text file (".TXT", starting in the folder of section 50), copies it to
// "ExcelText.TXT", shows it in the text editor and numbers it (through a temporary file
// that then replaces it), stores the row count and runs TakeNextTableRow. A file without
// any tab gives warning 4003 and no table (row count and last row 0). True when sign
// texts were filled.
bool ImportTextTable();
// Item 7: the row after the last one taken (at most the last row) is proposed in the row
// chooser; the chosen row becomes the last row taken and its fields the sign's lines. No
// table: warning 3996/3997, CalcErrorCode 0. True when sign texts were filled.
bool TakeNextTableRow();
// Item 8: for a sign that holds k copies of a row's lines, k consecutive rows from the one
// chosen. The fields per row f are those of the row before the last (the last itself in
// a table of one row); k = the sign's line count div f, warning 4010 when it does not
// divide. No table, or a reference row without fields: warning 3996/3997 and nothing
// changes; a sign with fewer lines than f (k = 0) changes nothing either. True when sign
// texts were filled.
bool TakeTableRowsByNumber();

// Status row 0: the row number as in the file ("0007: "); status row 1: the row's text,
// each tab as three blanks (colours 261 and 274).
void ShowTableRow(int32_t n);
// The row chooser: a panel with the caption and the bold line text, its own Abbruch and
// OK, and a value panel in row 6 of the side with the value caption, limits first ...
// last and step 1; every row reached is shown (ShowTableRow). row comes in as proposed
// and leaves as chosen. Gives the exit code: 2 OK, 3 Abbruch, or the value panel's own.
uint8_t ChooseTableRow(const std::string& panelCaption, const std::string& lineText, const std::string& valueCaption,
                       int32_t first, int32_t last, int32_t& row);
extern TestSeam<uint8_t(const std::string& panelCaption, const std::string& lineText,
                        const std::string& valueCaption, int32_t first, int32_t last, int32_t& row)>
    ChooseTableRowTestSeam;

}  // namespace zevo

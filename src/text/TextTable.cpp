/*
 * Keeps an imported tab-separated table as a numbered work file and fills the sign's text lines
 * from its rows. An import copies the chosen file, shows it, numbers it, stores the row count and
 * goes straight on to taking a row. The two taking commands recount the rows, propose the one
 * after the last taken and, once accepted, save an undo snapshot, store the new position and pass
 * the fields on through a list file. The row count and last row in the parameter store link one
 * call with the next.
 */
#include "text/TextTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/TextSections.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "text/SignText.h"
#include "text/TextListFile.h"
#include "ui/EntryFields.h"
#include "ui/FileDlg.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/TextLists.h"

namespace zevo {

// Both taking commands call the chooser through this variable, which starts out as ChooseTableRow,
// so a test can put another function in its place.
TestSeam<uint8_t(const std::string& panelCaption, const std::string& lineText, const std::string& valueCaption,
                 int32_t first, int32_t last, int32_t& row)>
    ChooseTableRowTestSeam{ChooseTableRow};

namespace {

constexpr int16_t kMsgReplaceTable1 = 4001;
constexpr int16_t kMsgReplaceTable2 = 4002;
constexpr int16_t kMsgContinue = 15;
constexpr int16_t kMsgNoTab = 4003;
constexpr int16_t kMsgNoTable1 = 3996;
constexpr int16_t kMsgNoTable2 = 3997;
constexpr int16_t kMsgNextRowCaption = 3998;
constexpr int16_t kMsgNextRowLine = 3999;
constexpr int16_t kMsgRowValueCaption = 4000;
constexpr int16_t kMsgNotMultiple = 4010;
constexpr int16_t kMsgRowsCaption = 4011;
constexpr int16_t kMsgRowsLine = 4012;

constexpr size_t kRowCountOffset = 177;
constexpr size_t kLastRowOffset = 181;
// Leaves room for the six characters of "0001: " in a 255-character line: 255 - 6 = 249.
constexpr size_t kMaxRowText = 249;
constexpr size_t kMaxTableLine = 255;
constexpr uint8_t kViewMode = 2;
constexpr uint16_t kRowColourBackground = 261;
constexpr uint16_t kRowColourText = 274;
constexpr int32_t kLastListLine = kMaxTextLines - 1;

std::string TableFileName() { return WorkFilePath(kTextTableFile); }

std::string Msg(int16_t number) { return GetMessageText(number, -39); }

// Writes the fields as the lines of "HS05.TMP", fills the sign text from them, loads the
// sign header and redraws the view. False (nothing written) when the list could not be
// written whole.
bool FillSignTextFromFields(const std::vector<std::string>& fields) {
    TFileVar list;
    AssignFileChecked(list, WorkFilePath(kTextListFile));
    RewriteTextChecked(list);
    for (const std::string& field : fields) TextWriteLine(list, field);
    CloseFileChecked(list);
    // Tested after the close, so a failed last write counts too; the sign text is touched only
    // once the list is complete.
    if (CheckIOResult() != 0) return false;
    ReadTextListFile(SignTextFileName(), false, false, 0, kLastListLine);
    LoadSignParams();
    RedrawView(WorkFilePath(kScratchFile), kViewMode);
    return true;
}

void WarnNoTable() {
    ShowWarning(Msg(kMsgNoTable1) + "\r\n" + Msg(kMsgNoTable2));
    CalcErrorCode = 0;
}

std::string RowValueCaption(int32_t count) { return Msg(kMsgRowValueCaption) + "1.." + std::to_string(count); }

}  // namespace

// ---- The table file -----------------------------------------------------------------------

int32_t TableRowNumber(const std::string& line) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) return -1;
    size_t i = 0;
    while (i < colon && line[i] == ' ') ++i;
    // Rejects an empty number and more than nine characters; 999,999,999 still fits in int32_t, so
    // the loop below cannot overflow. "  12: a" gives 12.
    if (i == colon || colon - i > 9) return -1;
    int32_t n = 0;
    for (; i < colon; ++i) {
        if (line[i] < '0' || line[i] > '9') return -1;
        n = n * 10 + (line[i] - '0');
    }
    return n;
}

std::string NumberedTableLine(int32_t n, const std::string& text) {
    std::string number = std::to_string(n);
    if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
    return number + ": " + text;
}

std::string ReadTableRow(int32_t n) {
    const std::string name = TableFileName();
    if (n < 1 || !FileExistsPlain(name)) return {};
    TFileVar f;
    AssignFile(f, name);
    ResetText(f);
    if (TakeIOResult() != 0) return {};
    std::string text;
    // The prefix grows by one character per digit beyond four.
    const size_t maxLine = kMaxTableLine + std::to_string(std::max(n, 0)).size();
    while (!TextEof(f)) {
        const std::string line = TextReadLine(f, maxLine);
        if (TakeIOResult() != 0) break;
        if (TableRowNumber(line) == n) {
            // Row 12345 has a prefix of 7 characters; its read limit of 255 + 5 = 260 leaves 253
            // for text, enough for the 249 kept here.
            text = line.substr(line.find(": ") + 2, kMaxRowText);
            break;
        }
    }
    CloseFile(f);
    TakeIOResult();
    return text;
}

std::vector<std::string> ReadTableRowFields(int32_t n) { return SplitAtChar(ReadTableRow(n), '\t'); }

// ---- Import -----------------------------------------------------------------------------------

TTextTableCopy CopyTextTableFile(const std::string& source) {
    TTextTableCopy copy;
    TFileVar in;
    AssignFileChecked(in, source);
    // Returns before the output is opened, so an unreadable source leaves the present table as it
    // is.
    if (!ResetTextChecked(in)) return copy;
    TFileVar out;
    AssignFileChecked(out, TableFileName());
    RewriteTextChecked(out);
    while (!TextEof(in)) {
        const std::string line = TextReadLine(in, kMaxTableLine);
        TextWriteLine(out, line);
        ++copy.Lines;
        copy.Longest = std::max(copy.Longest, line.size());
        if (line.find('\t') != std::string::npos) copy.HasTab = true;
    }
    CloseFileChecked(in);
    CloseFileChecked(out);
    copy.Ok = CheckIOResult() == 0;
    return copy;
}

int32_t NumberTextTableFile() {
    const std::string table = TableFileName();
    const std::string temporary = SaveTemporaryName(table);
    RemoveStaleSaveTemporary(table);
    TFileVar in;
    AssignFileChecked(in, table);
    if (!ResetTextChecked(in)) return 0;
    TFileVar out;
    AssignFileChecked(out, temporary);
    RewriteTextChecked(out);
    int32_t n = 0;
    while (!TextEof(in)) {
        const std::string line = TextReadLine(in, kMaxTableLine);
        TextWriteLine(out, NumberedTableLine(++n, line));
    }
    CloseFileChecked(in);
    CloseFileChecked(out);
    // Both files are closed by now, so the replacement below works on a finished file. On an error
    // the temporary goes and the table keeps its old content.
    if (CheckIOResult() != 0) {
        RemoveStaleSaveTemporary(table);
        return 0;
    }
    return ReplaceFileWith(temporary, table) ? n : 0;
}

// ---- Section 4 ---------------------------------------------------------------------------------

TTextTableState ReadTextTableState() {
    TSignDefaults s{};
    ReadParamSection(kSignDefaultsSection, &s, sizeof s);
    TTextTableState state;
    // Copied bytewise because the offsets 177 and 181 are odd, where an int32_t access through a
    // pointer would be misaligned.
    std::memcpy(&state.RowCount, reinterpret_cast<const uint8_t*>(&s) + kRowCountOffset, sizeof state.RowCount);
    std::memcpy(&state.LastRow, reinterpret_cast<const uint8_t*>(&s) + kLastRowOffset, sizeof state.LastRow);
    return state;
}

void WriteTextTableState(const TTextTableState& state) {
    TSignDefaults s{};
    // The section is read first because it is written back whole: its other settings must survive
    // a change of these two numbers.
    ReadParamSection(kSignDefaultsSection, &s, sizeof s);
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + kRowCountOffset, &state.RowCount, sizeof state.RowCount);
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + kLastRowOffset, &state.LastRow, sizeof state.LastRow);
    WriteParamSection(kSignDefaultsSection, &s, sizeof s);
}

int32_t CountTableRows() {
    int32_t count = 0;
    const std::string name = TableFileName();
    if (FileExistsPlain(name)) {
        TFileVar f;
        AssignFile(f, name);
        ResetText(f);
        if (TakeIOResult() == 0) {
            // Reads before testing for the end, which is why an empty file counts as one row.
            do {
                TextReadLine(f, 0);
                ++count;
            } while (!TextEof(f) && TakeIOResult() == 0);
            CloseFile(f);
            TakeIOResult();
        }
    }
    // Only the count is replaced; LastRow is read and written back, so a recount does not lose the
    // place in the table.
    TTextTableState state = ReadTextTableState();
    state.RowCount = count;
    WriteTextTableState(state);
    return count;
}

// ---- The row shown and chosen ------------------------------------------------------------------

void ShowTableRow(int32_t n) {
    std::string text = ReadTableRow(n);
    std::string shown;
    for (char c : text) {
        if (c == '\t')
            shown += "   ";
        else
            shown += c;
    }
    WriteStatusLine(0, NumberedTableLine(n, ""), kRowColourBackground, kRowColourText);
    WriteStatusLine(1, shown, kRowColourBackground, kRowColourText);
}

uint8_t ChooseTableRow(const std::string& panelCaption, const std::string& lineText, const std::string& valueCaption,
                       int32_t first, int32_t last, int32_t& row) {
    float value = static_cast<float>(row);
    // Holds the row already on display. The callers show the proposed row beforehand, so the
    // callback redraws only when the rounded value reaches another row.
    int32_t shown = row;
    uint8_t exitCode = 0;
    InputValueWithPanel(panelCaption, lineText, valueCaption, 0, value, static_cast<float>(first),
                        static_cast<float>(last), 1.0f, exitCode, 0, [&shown](float v) {
                            const int32_t n = static_cast<int32_t>(std::lround(v));
                            if (n != shown) ShowTableRow(n);
                            shown = n;
                        });
    // Set on every exit, also after a cancel, so callers use row only when the exit code is
    // kExitAccept.
    row = std::clamp(static_cast<int32_t>(std::lround(value)), first, last);
    return exitCode;
}

// ---- The commands ------------------------------------------------------------------------------

bool ImportTextTable() {
    TTextTableState state = ReadTextTableState();
    // With 20 rows and row 12 taken last the question comes; once row 20 is taken the table is
    // replaced without asking.
    if (state.RowCount > 0 && state.LastRow < state.RowCount &&
        !AskYesNo(Msg(kMsgReplaceTable1) + "\r\n" + Msg(kMsgReplaceTable2) + "\r\n" + Msg(kMsgContinue)))
        return false;
    // Sets the last row to 0, so a new table starts at row 1. Nothing is stored yet: leaving the
    // file choice keeps the old state.
    state = {};
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".TXT", 10, 0);
    if (name.empty()) return false;

    const TTextTableCopy copy = CopyTextTableFile(name);
    int32_t count = copy.Ok ? copy.Lines : 0;
    if (copy.Ok && !copy.HasTab) {
        ShowWarning(Msg(kMsgNoTab));
        count = 0;
    }
    if (count > 0) {
        ShowTextFile(TableFileName(), static_cast<int16_t>(std::clamp<size_t>(copy.Longest, 1, 255)), 0);
        // Numbering comes after the display and its count replaces the copied one, so the stored
        // number is that of the lines in the file at this point.
        count = NumberTextTableFile();
    }
    state.RowCount = count;
    // Stored even when the count is 0, since the copy may already have replaced the old table.
    WriteTextTableState(state);
    if (count == 0) return false;
    return TakeNextTableRow();
}

bool TakeNextTableRow() {
    const int32_t count = CountTableRows();
    if (count <= 0) {
        WarnNoTable();
        return false;
    }
    TTextTableState state = ReadTextTableState();
    // After row 12 of 20 this proposes 13; after row 20 it proposes 20 again.
    int32_t row = std::clamp(state.LastRow + 1, 1, count);
    ShowTableRow(row);
    if (ChooseTableRowTestSeam(Msg(kMsgNextRowCaption), Msg(kMsgNextRowLine), RowValueCaption(count), 1, count,
                               row) != kExitAccept)
        return false;
    TakeUndoSnapshot(kUndoSignTexts);
    state.RowCount = count;
    state.LastRow = row;
    WriteTextTableState(state);
    const std::vector<std::string> fields = ReadTableRowFields(row);
    // The row is already stored as taken, so an empty row is passed and the next call proposes the
    // one after it.
    if (fields.empty()) return false;
    return FillSignTextFromFields(fields);
}

bool TakeTableRowsByNumber() {
    const int32_t count = CountTableRows();
    TTextTableState state = ReadTextTableState();
    const int32_t perRow =
        count > 0 ? static_cast<int32_t>(ReadTableRowFields(count == 1 ? count : count - 1).size()) : 0;
    if (perRow == 0) {
        WarnNoTable();
        return false;
    }
    LoadSignParams();
    const int32_t lines = SignParams.LineCount;
    // 12 lines with 4 fields per row give 3 copies; 13 lines also give 3, and the command goes on
    // after the warning.
    const int32_t copies = lines / perRow;
    if (lines % perRow != 0) ShowWarning(Msg(kMsgNotMultiple));
    if (copies <= 0) return false;

    int32_t row = std::clamp(state.LastRow + 1, 1, count);
    ShowTableRow(row);
    if (ChooseTableRowTestSeam(Msg(kMsgRowsCaption), std::to_string(copies) + " " + Msg(kMsgRowsLine),
                               RowValueCaption(count), 1, count, row) != kExitAccept)
        return false;
    TakeUndoSnapshot(kUndoSignTexts);
    // Cut at the table's end: row 18 with 3 copies in a table of 19 rows takes only 18 and 19.
    const int32_t lastRow = std::min(row + copies - 1, count);
    state.RowCount = count;
    state.LastRow = lastRow;
    WriteTextTableState(state);
    std::vector<std::string> fields;
    // Each row adds as many fields as it holds, in table order; perRow serves only to work out the
    // number of copies.
    for (int32_t n = row; n <= lastRow; ++n) {
        const std::vector<std::string> rowFields = ReadTableRowFields(n);
        fields.insert(fields.end(), rowFields.begin(), rowFields.end());
    }
    if (fields.empty()) return false;
    return FillSignTextFromFields(fields);
}

}  // namespace zevo

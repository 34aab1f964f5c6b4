/*
 * Maps a pending calculation error number to a text and shows it in one box. ReportCalcError sorts
 * out the silent numbers, then those with a message or box type of their own, then the file
 * errors; what is left goes to CalcErrorText, which searches the table of fixed texts. The two
 * functions must agree on which numbers have a message elsewhere, or a box would come up empty.
 */
#include "ui/ErrorReporter.h"

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/EventLog.h"
#include "core/Messages.h"
#include "core/ProgramState.h"

namespace zevo {

namespace {

constexpr const char* kCrLf = "\r\n";

// The fixed texts of the engines, German and untranslated; their umlauts are Windows code
// page characters, which the message box passes unchanged. The tool angle and picture
// format texts (52, 200) are not the engines' and come from the message file.
struct TFixedText {
    int32_t code;
    bool warning;
    const char* text;
};

constexpr const char* kReduceData = "Reduzieren Sie die Datenmenge und/oder";
constexpr const char* kRaiseAngle = "erh\xF6hen Sie den Abrundungswinkel!";

// Literals such as "\xDC" "berschneidung" are split because b and e are hexadecimal digits and
// would otherwise be read as part of the escape.
constexpr TFixedText kFixedTexts[] = {
    {2, false, "HRKORRD : zuviele Vektoren pro Bahn"},
    {3, false, "HRKORRD : zuviele Konturen (>20000)"},
    {4, false, "HRKORRD : Disketten/Plattenfehler"},
    {6, false, "HRKORRD : \xDC" "berschneidung in Bahn(en)?"},
    {8, false, "HRKORRD : \xDC" "berschneidung in Bahn(en)?"},
    {11, false, "HRKORRD : \xDC" "berschneidung in Bahn(en)?"},
    {9, false, "HRKORRD : Rechentiefe \xFC" "berschritten"},
    {10, false, "HRKORRD :\r\nZu viele 3D-Vektoren aus einem Konturvektor!"},
    {13, false, "HRKORRD : Fehler in der Kontur!"},
    {14, false, "HRKORRD : Zu wenig Speicher!"},
    {40, false, "HSCHRAFF : falsche Abr\xE4umgrenze"},
    {41, false, "HSCHRAFF : keine Daten - leeres Feld"},
    {42, false, "HSCHRAFF : falsche Abr\xE4umdaten"},
    {43, false, "HSCHRAFF : Fehler 23"},
    {44, false, "HSCHRAFF : zuviele Abr\xE4umbahnen"},
    {45, false, "HSCHRAFF : falscher Abr\xE4umwinkel"},
    {100, false, "KONTBILD : keine Daten"},
    {101, false, "KONTBILD : zuviele Teilbahnen"},
    {103, false, "KONTBILD : Bahnerzeugung unm\xF6glich"},
    {104, false, "KONTBILD : Bahnerzeugung unm\xF6glich"},
};

constexpr const char* kUnknownError = "wei\xDF-nicht-Fehler";

constexpr int16_t kMsgNoToolAngle = 5532;
// The picture format warning, two messages joined by a blank.
constexpr int16_t kMsgPictureFormat1 = 5533, kMsgPictureFormat2 = 5534;

std::string ThreeLines(const char* first) { return std::string(first) + kCrLf + kReduceData + kCrLf + kRaiseAngle; }

bool IsFileError(int32_t code) { return code >= kErrFileFirst && code <= kErrFileLast; }

}  // namespace

// 7 and 12 are built from three lines, the table comes next, and the switch names the numbers that
// have no fixed text. So 9 gives its table text, 102 gives an empty one, and 5, found nowhere,
// gives kUnknownError.
std::string CalcErrorText(int32_t code) {
    if (code == 7) return ThreeLines("HRKORRD : zuviele Kontrollvektoren!");
    if (code == 12) return ThreeLines("HRKORRD Zu viele Punkte.");
    for (const TFixedText& t : kFixedTexts)
        if (t.code == code) return t.text;
    switch (code) {
        case 0: case 1: case 23: case 50: case 51: case 52: case 53: case 54: case 60: case 102: case 105: case 200:
            return "";
        default: break;
    }
    if (code < 0 || IsFileError(code)) return "";
    return kUnknownError;
}

void ReportCalcError() {
    const int32_t code = CalcErrorCode;
    if (code <= 0 || code == 23 || code == 53) return;
    switch (code) {
        case 1:
            MarkLogEntryCancelled(CommandCode);
            // Sets the number again after the log call, so that it is 1 on return whatever that
            // call left in it.
            CalcErrorCode = 1;
            return;
        case 7:
        case 12:
            ShowWarning(CalcErrorText(code));
            return;
        case 200:
            ShowWarning(GetMessageText(kMsgPictureFormat1, -39) + " " + GetMessageText(kMsgPictureFormat2, -39));
            return;
        case 50:
        case 102: ShowErrorMessage(kMsgWriteError); return;
        case 51: ShowError(GetMessageText(1106, -39)); return;
        case 52: ShowError(GetMessageText(kMsgNoToolAngle, -39)); return;
        case 54: ShowError(GetMessageText(685, -39)); return;
        case 60: ShowErrorMessage(kMsgNoDiskRoom); return;
        case 105: ShowWarning(GetMessageText(2330, -39)); return;
        default: break;
    }
    if (IsFileError(code)) {
        // The message number is the error number plus 10000: error 1002 shows message 11002.
        ShowErrorMessage(static_cast<uint16_t>(code + 10000));
        // "IOFehler " and the number; the text after it is at most 19 characters.
        std::string number = std::to_string(code);
        // A positive 32 bit number has at most 10 digits, so the text is at most 9 + 10 = 19
        // characters here.
        if (number.size() > 10) number.resize(10);
        std::string text = "IOFehler " + number;
        if (text.size() > 9 + 19) text.resize(9 + 19);
        WriteEventLog(0, text);
        // Without this the next call would show the same box and write the same log line again.
        CalcErrorCode = 0;
        return;
    }
    // The numbers for which CalcErrorText returns an empty text have all returned above, so this
    // box has a text.
    ShowError(CalcErrorText(code));
}

}  // namespace zevo

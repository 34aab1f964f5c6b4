/*
 * Fetches the program's texts by number from a file of fixed records, shows them and other texts
 * in modal boxes, and holds the string and number parsing routines around them. GetMessageText is
 * the centre: it opens the message file on demand, reads one record and falls back to the number
 * in decimal, so callers get a string even without a file. The question and warning routines wait
 * for the mouse buttons to be released before they open a box, while ShowError opens it at once.
 * File errors pass through ShowFileErrorBox, whose flag BeginCommandMessages must clear before
 * each command. EvaluateNumberEntry builds on ParseFloat and reads the shared RotaryAxisDiameter.
 */
#include "core/Messages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/CodePage.h"
#include "core/DesktopCaptions.h"
#include "core/EventLog.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ShortString.h"
#include "core/WorkFiles.h"
#include "platform/ButtonHandBack.h"
#include "platform/Script.h"
#include "platform/Window.h"

namespace zevo {

TFileVar MessageFile;
// While this is 0, a number typed after "W" evaluates to 0. Its sign has no effect, since
// EvaluateNumberEntry takes the absolute value.
float RotaryAxisDiameter = 0.0f;
// Set by ShowFileErrorBox, cleared by BeginCommandMessages and ResetMessages.
bool FileErrorBoxShown = false;

// ---- Message file ----------------------------------------------------------------------

namespace {

// The text of a number without a message: the number in decimal, cut to |length|,
// with a positive length filled with blanks to |length|.
std::string NumberText(int number, int length) {
    // Only the sign of length tells padding from cutting: 1234 with length 6 gives "1234" and two
    // blanks, with -6 just "1234", and with 3 or -3 "123". Length 0 gives an empty string.
    size_t n = static_cast<size_t>(std::min(std::abs(length), 255));
    std::string s = std::to_string(number);
    if (s.size() > n) s.resize(n);
    if (length > 0) s.resize(n, ' ');
    return s;
}

// Opens the message file, reporting a failure as the checked operations do or quietly (a
// pending I/O error of the caller stays), and hands the platform the texts it draws itself
// (core/DesktopCaptions.h).
void OpenMessages(bool quietly) {
    // The quiet way is for opens that happen as a side effect of fetching a text or showing a box.
    // Both globals are put back afterwards, so a caller in the middle of its own file work finds
    // its pending error and file mode as they were.
    if (quietly) {
        uint16_t keep = PendingIOError;
        uint8_t keepMode = FileMode;
        AssignFile(MessageFile, WorkFilePath(kMessageFile));
        FileMode = 0;
        ResetFile(MessageFile, 1);
        FileMode = keepMode;
        PendingIOError = keep;
    } else {
        AssignFileChecked(MessageFile, WorkFilePath(kMessageFile));
        ResetFileChecked(MessageFile, 1, 0);
    }
    // Either way of opening can fail, so the platform texts are set only with the file open.
    // Callers test IsOpen again for the same reason.
    if (MessageFile.IsOpen()) SetDesktopTextsFromMessages();
}

bool AllBlanks(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

}  // namespace

void OpenMessageFile() { OpenMessages(false); }

void CloseMessageFile() {
    if (MessageFile.IsOpen()) CloseFileChecked(MessageFile);
}

// The unchecked close is used here, and the pending error from before it is restored, so a failing
// close is not reported to whoever checks next.
void ResetMessages() {
    FileErrorBoxShown = false;
    uint16_t keep = PendingIOError;
    if (MessageFile.IsOpen()) CloseFile(MessageFile);
    MessageFile.name.clear();
    PendingIOError = keep;
    RotaryAxisDiameter = 0.0f;
}

// Tries the file first and answers with NumberText wherever no text can be had: negative number,
// file not open, record past the end, short read or blank record. A failed open is tried again on
// the next call.
std::string GetMessageText(int16_t number, int16_t length) {
    const int n = std::min(std::abs(static_cast<int>(length)), 255);
    if (!MessageFile.IsOpen()) OpenMessages(true);
    if (number < 0 || !MessageFile.IsOpen()) return NumberText(number, length);
    // A number beyond the end of the file has no text: that is not a file error.
    uint16_t keep = PendingIOError;
    // The size query goes through the same pending-error cell as other file operations. Its own
    // result is taken at once and the caller's earlier error is put back, so asking for a text
    // does not swallow it.
    int64_t size = FileSizeOf(MessageFile);
    bool sizeKnown = TakeIOResult() == 0;
    PendingIOError = keep;
    // Record numbers start at 0: message 3 begins at byte 3 x 42 = 126.
    const int64_t offset = static_cast<int64_t>(number) * static_cast<int64_t>(kMessageRecordSize);
    // A longer read stops at the end of the record's text: what follows is its CR LF and
    // the next message. A positive length is filled with blanks instead.
    const int read = std::min(n, static_cast<int>(kMessageTextLength));
    // Tested before the seek, so a missing record never becomes a read error. In a file of 100
    // records (4200 bytes), message 100 would start at byte 4200 and yields "100". Only the
    // characters wanted must be present, so a last record without its CR LF still counts.
    if (!sizeKnown || offset + read > size) return NumberText(number, length);
    std::string text(static_cast<size_t>(read), ' ');
    SeekFile(MessageFile, offset);
    int32_t done = 0;
    BlockReadLong(MessageFile, text.data(), read, done);
    // Only the characters read are judged: a record whose first characters are blank counts as
    // empty when a short length is asked for. With length 0 nothing is read, which also ends here
    // and returns an empty string.
    if (done != read || AllBlanks(text)) return NumberText(number, length);
    if (length < 0)
        TrimTrailingBlanks(text);
    else
        text.resize(static_cast<size_t>(n), ' ');
    return text;
}

std::string ReadMessageRaw(uint16_t number) {
    // Larger numbers would turn negative in the cast to int16_t below, and the text would then
    // show the wrong number. 40000 gives "40000" filled with blanks to 39 characters.
    if (number > INT16_MAX) return NumberText(number, static_cast<int>(kMessageReadLength));
    return GetMessageText(static_cast<int16_t>(number), static_cast<int16_t>(kMessageReadLength));
}

std::string GetMessageTextSpaced(int16_t number, int16_t length) {
    std::string text(1, ' ');
    text += GetMessageText(number, length);
    return text;
}

// ---- Message boxes ---------------------------------------------------------------------

namespace {

// The box with texts in the Windows code page; true for OK, Abort, Ignore and Yes.
bool ShowBox(const std::string& caption, const std::string& windowsText, uint16_t flags) {
    if (!MessageFile.IsOpen()) OpenMessages(true);  // the buttons' captions come with the file
    int answer =
        platform::MessageBox(caption, windowsText, static_cast<uint32_t>(flags) | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    // Cancel, No and Retry all come back as false, so a caller using MB_YESNOCANCEL cannot tell No
    // from Cancel.
    return answer == platform::IDOK || answer == platform::IDABORT || answer == platform::IDIGNORE ||
           answer == platform::IDYES;
}

}  // namespace

bool ShowMessageBox(const std::string& caption, const std::string& dosText, uint16_t flags) {
    return ShowBox(DosTextToAnsi(caption), DosTextToAnsi(dosText), flags);
}

// Both strings go to the platform as they are, the caption included, so the caption must be in the
// Windows code page too.
bool ShowMessageBoxPChar(const std::string& caption, const std::string& windowsText) {
    return ShowBox(caption, windowsText, MB_OK);
}

bool AskYesNo(const std::string& text) {
    WaitMouseButtonsUp();
    return ShowMessageBox(kProductWord, text, MB_YESNO);
}

// The negative length drops the record's trailing blanks, so the box does not show them.
bool AskYesNoMessage(int16_t number) { return AskYesNo(GetMessageText(number, -39)); }

bool AskYesNoTwoLines(const std::string& text1, const std::string& text2) {
    return AskYesNo(CutTo255(text1 + "\r\n" + text2));
}

void ShowWarning(const std::string& text) {
    WaitMouseButtonsUp();
    ShowMessageBox(kProductWord, text, MB_OK);
}

void ShowWarningPChar(const std::string& windowsText) {
    WaitMouseButtonsUp();
    ShowMessageBoxPChar(kProductWord, windowsText);
}

void ShowError(const std::string& text) { ShowMessageBox(kErrorCaption, text, MB_OK); }

void ShowErrorMessage(uint16_t number) {
    std::string text;
    if (number > 10000) {
        // 10005 gives " File-Error IOResult=  5".
        text = " File-Error IOResult=" + PadLeft(std::to_string(number - 10000), 3);
    } else {
        text = GetMessageText(static_cast<int16_t>(number), -39);
    }
    if (text.size() > kMessageTextLength) text.resize(kMessageTextLength);
    if (number > 10000 || number == kMsgWriteError || number == kMsgNoDiskRoom)
        ShowFileErrorBox(text);
    else
        ShowError(text);
}

void BeginCommandMessages() { FileErrorBoxShown = false; }

bool ShowFileErrorBox(const std::string& text, bool warning) {
    if (FileErrorBoxShown) {
        std::string line = "Meldung nicht gezeigt: " + text;
        // Line breaks become blanks so that the message stays on one line in the event log.
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';
        WriteEventLog(0, line);
        return false;
    }
    // Set before the box opens, so a further file error reported while it is still up goes to the
    // log instead of opening a second box.
    FileErrorBoxShown = true;
    if (warning)
        ShowWarning(text);
    else
        ShowError(text);
    return true;
}

void BeepKind(int kind) {
    uint32_t type = 0xFFFF;
    switch (kind) {
        case 2: type = 0x40; break;
        case 3: type = 0; break;
        case 4: type = 0x30; break;
        case 5: type = 0x10; break;
        case 6: type = 0x20; break;
        default: break;
    }
    platform::MessageBeep(type);
}

// ---- Waits and text cells --------------------------------------------------------------

void WaitMouseButtonsUp() {
    // Sleeps between polls; with scripted input the wait hands over the next step (the
    // release) or ends the test when nothing is left. A click that comes once the buttons
    // are up is left for the loop after the wait.
    const platform::ButtonReleaseWait releaseWait;
    // The test comes before the wait, so with no button held the routine returns without sleeping.
    for (;;) {
        PollMouseButtons();
        if (GetMouseButtons() == 0) return;
        WaitForMessage();
    }
}

// Only the blank character is removed; tabs and line ends stay. A text of blanks alone becomes
// empty.
void TrimTrailingBlanks(std::string& text) {
    size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
}

// ---- Text routines ---------------------------------------------------------------------

std::string MakeBlanks(uint8_t n) { return std::string(n, ' '); }

std::string TrimLeading(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The character at position is cut as well: "AB CD" with position 4 is cut to "AB " and ends as
// "AB". A position of 1 or less empties the text.
void TrimTrailingFrom(std::string& text, int position) {
    size_t keep = position <= 1 ? 0 : static_cast<size_t>(position - 1);
    if (text.size() > keep) text.resize(keep);
    TrimTrailingBlanks(text);
}

// Widths above 255 count as 255, and a zero or negative width returns the text unchanged.
std::string PadRight(const std::string& text, int width) {
    width = std::min(width, 255);
    if (static_cast<int>(text.size()) >= width) return text;
    return text + std::string(static_cast<size_t>(width) - text.size(), ' ');
}

std::string PadLeft(const std::string& text, uint8_t width) {
    // This test also protects the subtraction below, which is unsigned and would wrap for a text
    // longer than width.
    if (text.size() >= width) return text;
    return std::string(width - text.size(), ' ') + text;
}

void UpperCaseGerman(std::string& text) {
    for (char& ch : text) {
        // Where char is signed, 0xE4 would be a negative value and never match the umlaut tests,
        // hence the unsigned copy.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 32);
        else if (c == 0xE4)
            c = 0xC4;
        else if (c == 0xF6)
            c = 0xD6;
        else if (c == 0xFC)
            c = 0xDC;
        ch = static_cast<char>(c);
    }
}

// Measures the whole text again after each dropped character. The test for an empty text ends the
// loop when no text can meet the width, as with a negative one.
std::string TruncateToWidth(std::string& text, int width) {
    while (!text.empty() && GetLabelTextWidth(text) > width) text.pop_back();
    return text;
}

std::string TruncateLeftToWidth(std::string& text, int width) {
    while (!text.empty() && GetLabelTextWidth(text) > width) text.erase(0, 1);
    return text;
}

// The buffer must hold kTextBufferSize characters. With length 1000 and 50 characters to add, 23
// are copied, length becomes 1023 and the zero lands in the last place. A length already past the
// end is pulled back to 1023, and the excess text is dropped without notice.
void AppendToTextBuffer(char* buffer, uint16_t& length, std::string_view text) {
    size_t used = std::min<size_t>(length, kTextBufferSize - 1);
    size_t n = std::min(text.size(), kTextBufferSize - 1 - used);
    std::memcpy(buffer + used, text.data(), n);
    length = static_cast<uint16_t>(used + n);
    buffer[length] = '\0';
}

void SetStringLength(std::string& text, int n) { text.resize(static_cast<size_t>(std::clamp(n, 0, 255)), ' '); }

std::string CopySubString(const std::string& text, int index, int count) {
    // An index below 1 is moved to 1 without shortening count. The next test keeps substr from
    // throwing on a start beyond the text, and substr itself clips count: "ABCDE" from 4 with
    // count 10 gives "DE".
    if (index < 1) index = 1;
    if (count <= 0 || static_cast<size_t>(index) > text.size()) return {};
    return text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// ---- Numbers -----------------------------------------------------------------------------

int32_t ParseInteger(const std::string& text, int& errorPos) {
    const size_t len = text.size();
    size_t i = 0;
    while (i < len && text[i] == ' ') ++i;
    bool negative = false;
    // The sign is read before the base prefix, so "-$10" is -16.
    if (i < len && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < len && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < len && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Decimal values up to 2^31 - 1 (2^31 negative); hexadecimal ones fill 32 bits.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t value = 0;
    size_t digits = 0;
    errorPos = 0;
    for (; i < len; ++i) {
        char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        // The limit is checked before the digit is taken in, so value stays within 32 bits and the
        // 64-bit product cannot overflow. "2147483648" stops at its tenth digit: errorPos is 10
        // and the result 214748364. A trailing blank also counts as a character that does not fit.
        if (d < 0 || value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d) > limit) {
            errorPos = static_cast<int>(i) + 1;
            break;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        ++digits;
    }
    // Without digits the error lies just behind the text: 1 for an empty text, 3 for "0x".
    if (errorPos == 0 && digits == 0) errorPos = static_cast<int>(len) + 1;
    uint32_t bits = static_cast<uint32_t>(value);
    // Negated as unsigned because 2^31 has no positive int32_t. "-2147483648" works this way, and
    // "$FFFFFFFF" comes out as -1.
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

// Finds the extent of the number by hand, which gives the error position, and leaves the
// conversion to from_chars. A valid start followed by other characters still yields its value:
// "1.5mm" gives 1.5 with errorPos 4.
float ParseFloat(const std::string& text, int& errorPos) {
    const size_t len = text.size();
    size_t i = 0;
    while (i < len && text[i] == ' ') ++i;
    const size_t start = i;
    if (i < len && (text[i] == '+' || text[i] == '-')) ++i;
    size_t mantissaDigits = 0;
    while (i < len && text[i] >= '0' && text[i] <= '9') ++i, ++mantissaDigits;
    if (i < len && text[i] == '.') {
        ++i;
        while (i < len && text[i] >= '0' && text[i] <= '9') ++i, ++mantissaDigits;
    }
    size_t end = i;  // end of the valid number so far
    errorPos = 0;
    if (mantissaDigits == 0) {
        errorPos = static_cast<int>(i < len ? i : len) + 1;
        end = start;
    } else if (i < len && (text[i] == 'E' || text[i] == 'e')) {
        size_t j = i + 1;
        if (j < len && (text[j] == '+' || text[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < len && text[j] >= '0' && text[j] <= '9') ++j, ++expDigits;
        // An exponent without digits is an error, but end stays before the "E", so the mantissa
        // keeps its value: "1.5E" gives 1.5 with errorPos 5.
        if (expDigits == 0)
            errorPos = static_cast<int>(j) + 1;
        else
            end = i = j;
    }
    if (errorPos == 0 && i < len) errorPos = static_cast<int>(i) + 1;
    if (end == start) return 0.0f;
    std::string number = text.substr(start, end - start);
    // from_chars accepts a leading minus but no leading plus.
    if (number[0] == '+') number.erase(0, 1);
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number that is well formed but does not fit a float, such as "1e99", returns 0 with
    // errorPos just behind the text, here 5.
    if (ec == std::errc::result_out_of_range) {
        if (errorPos == 0) errorPos = static_cast<int>(len) + 1;
        return 0.0f;
    }
    if (ec != std::errc() || ptr != number.data() + number.size()) {
        if (errorPos == 0) errorPos = static_cast<int>(start) + 1;
        return 0.0f;
    }
    return value;
}

// Walks the text once. Characters of a number are only passed over; an operator ends the number
// before it, which is applied with the operator read earlier, and then becomes the operator for
// the next one. "2+3x4" is therefore 20, not 14.
float EvaluateNumberEntry(const std::string& text, int16_t& errorPos) {
    enum class Op { Add, Subtract, Multiply, Divide };
    float result = 0.0f;
    Op op = Op::Add;
    // Stays false until a number has been applied. It lets a leading "x" or "/" take the first
    // number as it is, where the starting result 0 would otherwise make "x4" zero.
    bool started = false;
    bool angle = false;
    size_t mark = 0;  // index of the first character of the current number
    int error = 255;

    // Reads the characters gathered since the mark (up to index `at`) and applies them.
    auto endNumber = [&](size_t at) {
        // Nothing gathered is no error: "-5" starts at 0 and subtracts, and of two operators in a
        // row the last one counts, so "5+-3" is 2.
        if (at <= mark) return;
        std::string gathered = text.substr(mark, at - mark);
        std::replace(gathered.begin(), gathered.end(), ',', '.');
        int e = 0;
        float v = ParseFloat(gathered, e);
        // Each number overwrites the error of the one before it, so the last number read decides
        // what the caller sees.
        error = e;
        if (e != 0) return;
        switch (op) {
            case Op::Add: result = result + v; break;
            case Op::Subtract: result = result - v; break;
            case Op::Multiply: result = started ? result * v : v; break;
            case Op::Divide:
                // For "8/0" the error is 3, the position of the zero, and the result stays 8.
                if (started && v == 0.0f) {
                    // Dividing by zero has no value: the entry counts as wrong.
                    error = static_cast<int>(mark) + 1;
                    return;
                }
                result = started ? result / v : v;
                break;
        }
        // Degrees times diameter times pi / 360 is the arc length: with a diameter of 100, "W90"
        // gives 78.54.
        if (angle)
            result = static_cast<float>(static_cast<double>(result) * std::fabs(static_cast<double>(RotaryAxisDiameter)) *
                                        std::numbers::pi / 360.0);
        started = true;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if ((c >= '0' && c <= '9') || c == '.' || c == 'E' || c == 'e' || c == ',') continue;
        switch (c) {
            case '+': endNumber(i); op = Op::Add; break;
            case '-': endNumber(i); op = Op::Subtract; break;
            case '*':
            case 'x': endNumber(i); op = Op::Multiply; break;
            case '/':
            case ':': endNumber(i); op = Op::Divide; break;
            case 'W':
            // The number before the "W" is applied first, while angle still has its old value, so
            // "90W" stays 90.
            case 'w': endNumber(i); angle = true; break;
            default: break;  // the characters gathered so far are dropped
        }
        mark = i + 1;
    }
    // No operator follows the last number, so it has to be applied here.
    endNumber(text.size());
    errorPos = static_cast<int16_t>(error);
    return result;
}

}  // namespace zevo

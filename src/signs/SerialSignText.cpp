#include "signs/SerialSignText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "ui/TextLists.h"

namespace zevo {

TSerialTextState SerialText;

void ResetSerialSignText() {
    if (SerialText.Open) CloseFile(SerialText.File);
    SerialText = TSerialTextState{};
}

std::string SerialTextFileName() { return WorkFolder + kSerialTextFile; }

namespace {

// Windows code page -> DOS code page. The pilcrow (182) becomes the pilcrow of code page
// 850 (244); the older table gave 227, a different character in every DOS code page.
constexpr std::array<std::pair<uint8_t, uint8_t>, 11> kOemTable{{{176, 248},
                                                                 {177, 241},
                                                                 {178, 253},
                                                                 {182, 244},
                                                                 {196, 142},
                                                                 {214, 153},
                                                                 {220, 154},
                                                                 {223, 225},
                                                                 {228, 132},
                                                                 {246, 148},
                                                                 {252, 129}}};

void CutLine(std::string& line, size_t length) {
    if (line.size() > length) line.resize(length);
}

// The next line of the open table, at most maxLength characters kept, converted.
std::string NextTableLine(size_t maxLength) {
    std::string line = ReadLineChecked(SerialText.File, static_cast<uint8_t>(maxLength));
    CutLine(line, maxLength);
    ConvertUmlautsToOem(line);
    return line;
}

// The value of a run of digits and signs as an integer: an optional leading sign and
// digits only, within 32 bits; anything else gives 0.
int32_t RunValue(const std::string& run) {
    size_t start = 0;
    if (run[0] == '-' || run[0] == '+') start = 1;
    if (start == run.size()) return 0;
    int64_t value = 0;
    for (size_t i = start; i < run.size(); ++i) {
        if (run[i] < '0' || run[i] > '9') return 0;
        value = value * 10 + (run[i] - '0');
        if (value > int64_t{1} << 32) return 0;
    }
    if (run[0] == '-') value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int32_t>(value);
}

int32_t AddStep(int32_t number, int32_t step) {
    // Wraps like the 32-bit number it is instead of overflowing.
    return static_cast<int32_t>(static_cast<uint32_t>(number) + static_cast<uint32_t>(step));
}

}  // namespace

void ConvertUmlautsToOem(std::string& line) {
    for (char& c : line) {
        const auto u = static_cast<uint8_t>(c);
        for (const auto& [from, to] : kOemTable) {
            if (u == from) {
                c = static_cast<char>(to);
                break;
            }
        }
    }
}

bool OpenSerialText() {
    CloseSerialText();
    return CheckedOk([] {
               AssignFileChecked(SerialText.File, SerialTextFileName());
               ResetTextChecked(SerialText.File);
           }) &&
           (SerialText.Open = true);
}

void CloseSerialText() {
    if (!SerialText.Open) return;
    CloseFileChecked(SerialText.File);
    SerialText.Open = false;
}

bool SerialTextEnded() { return !SerialText.Open || TextEof(SerialText.File); }

void ReadSignLines(int16_t linesPerSign) {
    for (std::string& slot : SerialText.Slots) slot.clear();
    const int n = std::clamp<int>(linesPerSign, 1, kSignLineSlots);
    int filled = 0;
    bool ended = false;
    while (filled < n && !ended && !SerialTextEnded()) {
        std::string line = NextTableLine(kSignLineLength);
        if (!line.empty() && line[0] == '.') {
            ended = line.size() >= 2 && line[1] == 'p';
            continue;
        }
        SerialText.Slots[filled++] = std::move(line);
    }
}

std::string ReadNextValueLine() {
    std::string line;
    bool found = false;
    while (!SerialTextEnded()) {
        line = NextTableLine(kValueLineLength);
        if (line.size() < 2 || line[0] != '.' || line[1] != '.') {
            found = true;
            break;
        }
    }
    if (!found || (!line.empty() && line[0] == '.')) return {};
    return line;
}

// The serial number in a line:
// 1. The first numbering character; none: the line is unchanged.
// 2. The run behind it: digits, "-" and "+" (a sign anywhere in the run).
// 3. A run sets the running number to its value (0 when it is no integer) and the width to
//    its length without a leading sign (1 when the number is 0 or less); with increment the
//    step is added. An empty run adds the step and keeps the width.
// 4. The number right-aligned in the width, leading blanks as "0" when it is above 0, and
//    filled with "0" on the left to the run's digit count.
// 5. The line: up to the numbering character, the number, the rest behind the run; the
//    numbering character stays for the next sign.
void ReplaceSerialNumber(std::string& line, bool increment) {
    const size_t mark = line.find(static_cast<char>(SerialText.NumberingChar));
    if (mark == std::string::npos) return;
    size_t end = mark + 1;
    while (end < line.size()) {
        const char c = line[end];
        const bool digit = c >= '0' && c <= '9' && static_cast<uint8_t>(c) != SerialText.NumberingChar;
        if (!digit && c != '-' && c != '+') break;
        ++end;
    }
    const std::string run = line.substr(mark + 1, end - mark - 1);
    size_t digits = 0;
    if (!run.empty()) {
        SerialText.Number = RunValue(run);
        digits = run.size() - ((run[0] == '-' || run[0] == '+') ? 1 : 0);
        SerialText.Width = SerialText.Number <= 0 ? 1 : static_cast<uint8_t>(std::min<size_t>(digits, 255));
        if (increment) SerialText.Number = AddStep(SerialText.Number, SerialText.Step);
    } else {
        SerialText.Number = AddStep(SerialText.Number, SerialText.Step);
    }
    char buffer[16];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, SerialText.Number);
    std::string number(buffer, ptr);
    if (number.size() < SerialText.Width) {
        const char fill = SerialText.Number > 0 ? '0' : ' ';
        number.insert(0, SerialText.Width - number.size(), fill);
    }
    if (number.size() < digits) number.insert(0, digits - number.size(), '0');
    std::string result = line.substr(0, mark + 1) + number + line.substr(end);
    CutLine(result, kSignLineLength);
    line = std::move(result);
}

void NumberSignLines(bool increment) {
    const int n = std::clamp<int>(SerialText.LinesPerSign, 1, kSignLineSlots);
    for (int j = 0; j < n; ++j) ReplaceSerialNumber(SerialText.Slots[j], increment);
}

void FillPlaceholders(std::string& line) {
    const char mark = static_cast<char>(SerialText.PlaceholderChar);
    size_t at;
    while (line.size() < kSignLineLength && (at = line.find(mark)) != std::string::npos) {
        line.replace(at, 1, ReadNextValueLine());
    }
    CutLine(line, kSignLineLength);
}

void RemoveMarkerChars(std::string& line) {
    std::erase(line, static_cast<char>(SerialText.NumberingChar));
    std::erase(line, static_cast<char>(SerialText.PlaceholderChar));
}

void EditSerialTextFile() {
    const std::string name = SerialTextFileName();
    if (!FileExistsPlain(name)) CreateEmptyFile(name);
    ShowTextFile(name, 75, 0);
}

void SplitSerialTextCells() {
    const std::string name = SerialTextFileName();
    if (!FileExistsPlain(name)) return;
    const std::string temporary = SaveTemporaryName(name);
    RemoveStaleSaveTemporary(name);
    const bool written = CheckedOk([&] { SplitTextFileColumns(name, temporary, '\t'); });
    if (!written || !ReplaceFileWith(temporary, name)) DeleteFileIfExists(temporary);
}

void ShowSerialTextPreview(const TPopupPanel& panel) {
    const std::string name = SerialTextFileName();
    if (!FileExistsPlain(name)) return;
    DrawPanelFrame(panel, GetMessageText(kMsgSerialTextCaption, -40));
    TFileVar f;
    AssignFile(f, name);
    ResetText(f);
    if (TakeIOResult() != 0) return;
    const int width = panel.X2 - panel.X1;
    const int height = panel.Y2 - panel.Y1;
    const size_t maxChars = static_cast<size_t>(std::max(0, width / 6 - 1));
    SetClipWindow(panel.X1, panel.Y1, panel.X2, panel.Y2);
    SetDrawColour(12);
    for (int y = 28; y < height - 20 && !TextEof(f); y += 11) {
        std::string line = TextReadLine(f, kValueLineLength);
        ConvertUmlautsToOem(line);
        CutLine(line, maxChars);
        while (!line.empty() && GetLabelTextWidth(line) > width - 8) line.pop_back();
        DrawLabelText(panel.X1 + 4, panel.Y1 + y, line);
    }
    ResetClipWindow();
    CloseFile(f);
    TakeIOResult();
}

}  // namespace zevo

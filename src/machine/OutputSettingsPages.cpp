#include "machine/OutputSettingsPages.h"

#include <cmath>
#include <string>

#include "core/MachineSections.h"
#include "core/Messages.h"
#include "ui/ParamForms.h"

namespace zevo {

namespace {

TParamField Field(int16_t caption, char kind, uint8_t width, float value, float minimum, float maximum,
                  uint8_t decimals = 0) {
    TParamField f;
    f.Caption = GetMessageText(caption, -39);
    f.Kind = kind;
    f.Width = width;
    f.Value = value;
    f.Minimum = minimum;
    f.Maximum = maximum;
    f.Decimals = decimals;
    return f;
}

TParamField TextField(int16_t caption, uint8_t width, const std::string& text) {
    TParamField f = Field(caption, 'T', width, 0, 0, 0);
    f.TextValue = text;
    return f;
}

bool Accepted(const TParamForm& form) { return ExitCode(form) != 3 && Changed(form) != 0; }

template <typename T>
T Rounded(float v) {
    return static_cast<T>(std::nearbyint(v));
}

// Parity letters are plain ASCII.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void EditOutputPortSettings() {
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = Field(143, 'I', 1, s.OutputPort, 1, 4);
    form[1] = Field(886, 'I', 5, static_cast<float>(s.OutputBaud), 1200, 57600);
    form[2] = TextField(887, 1, std::string(1, static_cast<char>(s.OutputParity)));
    form[3] = Field(888, 'I', 1, s.OutputStopBits, 1, 2);
    form[4] = Field(889, 'I', 1, s.OutputByteSize, 7, 8);
    form[5] = Field(890, 'A', 8, s.OutputHandshake, 1, 4);
    TChoiceList* list = NewChoiceList();
    list->Items[0] = " RTS/CTS";
    list->Items[1] = " DTR/DSR";
    list->Items[2] = "XON/XOFF";
    list->Items[3] = "      NO";
    form[5].ChoiceList = list;
    form[6] = Field(1077, 'I', 3, s.OutputCharDelay, 0, 255);
    RunParameterFormPlain(GetMessageText(kMsgOutputPortPage, -39), form, 7);
    if (!Accepted(form)) return;
    s.OutputPort = Rounded<uint8_t>(form[0].Value);
    s.OutputBaud = Rounded<int32_t>(form[1].Value);
    std::string parity = form[2].TextValue.str();
    TrimTrailingBlanks(parity);
    parity = UpperAscii(parity);
    if (parity == "N" || parity == "E" || parity == "O") s.OutputParity = static_cast<uint8_t>(parity[0]);
    s.OutputStopBits = Rounded<uint8_t>(form[3].Value);
    s.OutputByteSize = Rounded<uint8_t>(form[4].Value);
    s.OutputHandshake = Rounded<uint8_t>(form[5].Value);
    s.OutputCharDelay = Rounded<uint8_t>(form[6].Value);
    WriteOutputSettings(s);
}

void NormaliseOutputOption() {
    TOutputSettings s = ReadOutputSettings();
    if (s.OutputDestination == 'D') s.OutputDestination = 'J';
    WriteOutputSettings(s);
}

void EditHpglOutputOptions() {
    NormaliseOutputOption();
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = Field(1814, 'B', 5, s.OutputDestination == 'J' ? 1.0f : 0.0f, 0, 1);
    form[1] = TextField(1112, 3, s.OutputFileExtension.str());
    form[2] = TextField(1113, 1, std::string(1, static_cast<char>(s.CoordinateSeparator)));
    form[3] = Field(220, 'S', 8, s.ParkX, -10000, 10000, 3);
    form[4] = Field(221, 'S', 8, s.ParkY, -10000, 10000, 3);
    form[5] = Field(227, 'S', 8, s.SafetyHeight, -10000, 10000, 3);
    form[6] = Field(144, 'S', 8, s.PlotterStep, 0.0001f, 0.1f, 5);
    RunParameterFormPlain(GetMessageText(kMsgHpglOptionsPage, -39), form, 7);
    if (!Accepted(form)) return;
    s.OutputDestination = form[0].Value == 1.0f ? 'J' : 'N';
    std::string extension = form[1].TextValue.str();
    TrimTrailingBlanks(extension);
    if (extension.size() > 3) extension.resize(3);
    UpperCaseGerman(extension);
    s.OutputFileExtension = extension;
    const std::string separator = form[2].TextValue.str();
    // An emptied field leaves the blank the form shows for it.
    s.CoordinateSeparator = separator.empty() ? ' ' : static_cast<uint8_t>(separator[0]);
    s.ParkX = form[3].Value;
    s.ParkY = form[4].Value;
    s.SafetyHeight = form[5].Value;
    s.PlotterStep = form[6].Value;
    WriteOutputSettings(s);
}

}  // namespace zevo

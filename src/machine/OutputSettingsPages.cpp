/*
 * Lets the user edit the stored output settings in two parameter forms. Each page reads the
 * section into a local copy, fills the form fields from it, runs the form and copies the fields
 * back by index, so the order of the fields when built and when read must stay the same. The
 * section is written as a whole at the end, which keeps the fields a page does not show.
 */
#include "machine/OutputSettingsPages.h"

#include <cmath>
#include <string>

#include "core/MachineSections.h"
#include "core/Messages.h"
#include "machine/SerialDeviceChoice.h"
#include "ui/ParamForms.h"

namespace zevo {

namespace {

// Exit code 3 is the cancelled form; a form left without a change also counts as not accepted, so
// nothing is written for it.
bool Accepted(const TParamForm& form) { return ExitCode(form) != 3 && Changed(form) != 0; }

// Form values are floats; rounding before the cast keeps a value such as 2.9999998 from being cut
// down to 2. T must be able to hold the field's range, which the limits given to the form provide.
template <typename T>
T Rounded(float v) {
    return static_cast<T>(std::nearbyint(v));
}

// Parity letters are plain ASCII.
std::string UpperAscii(std::string text) {
    // Changes only a to z, so bytes above 127 pass through whatever their sign as char.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void EditOutputPortSettings() {
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(143, -39), 'I', 1, s.OutputPort, 1, 4);
    form[1] = MakeParamField(GetMessageText(886, -39), 'I', 5, static_cast<float>(s.OutputBaud), 1200, 57600);
    form[2] = MakeTextField(GetMessageText(887, -39), 1, std::string(1, static_cast<char>(s.OutputParity)));
    form[3] = MakeParamField(GetMessageText(888, -39), 'I', 1, s.OutputStopBits, 1, 2);
    // The field's value is the position in this list, and it goes back into OutputHandshake as it
    // is; reordering the entries would change the meaning of stored settings.
    form[4] = MakeParamField(GetMessageText(889, -39), 'I', 1, s.OutputByteSize, 7, 8);
    form[5] = MakeChoiceField(GetMessageText(890, -39), s.OutputHandshake,
                              {" RTS/CTS", " DTR/DSR", "XON/XOFF", "      NO"}, 8, TChoiceSetup::AsGiven);
    form[6] = MakeParamField(GetMessageText(1077, -39), 'I', 3, s.OutputCharDelay, 0, 255);
    RunParameterFormPlain(GetMessageText(kMsgOutputPortPage, -39), form, 7);
    // The device the port stands for, whether or not a value changed.
    if (ExitCode(form) != 3) ChooseSerialDevice(Rounded<uint8_t>(form[0].Value));
    if (!Accepted(form)) return;
    s.OutputPort = Rounded<uint8_t>(form[0].Value);
    s.OutputBaud = Rounded<int32_t>(form[1].Value);
    std::string parity = form[2].TextValue.str();
    // An emptied or blank field becomes an empty string here, matches none of the three letters
    // and so leaves the stored parity alone.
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
    // Done before the form is built: a stored "D" would otherwise show as "no" and be saved as
    // "N". It writes the section itself, so this change stays even when the form is cancelled.
    NormaliseOutputOption();
    // Read again after the normalisation, since that worked on its own copy.
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = MakeYesNoField(GetMessageText(1814, -39), s.OutputDestination == 'J', 5);
    form[1] = MakeTextField(GetMessageText(1112, -39), 3, s.OutputFileExtension.str());
    form[2] = MakeTextField(GetMessageText(1113, -39), 1, std::string(1, static_cast<char>(s.CoordinateSeparator)));
    form[3] = MakeParamField(GetMessageText(220, -39), 'S', 8, s.ParkX, -10000, 10000, 3);
    form[4] = MakeParamField(GetMessageText(221, -39), 'S', 8, s.ParkY, -10000, 10000, 3);
    form[5] = MakeParamField(GetMessageText(227, -39), 'S', 8, s.SafetyHeight, -10000, 10000, 3);
    form[6] = MakeParamField(GetMessageText(144, -39), 'S', 8, s.PlotterStep, 0.0001f, 0.1f, 5);
    RunParameterFormPlain(GetMessageText(kMsgHpglOptionsPage, -39), form, 7);
    if (!Accepted(form)) return;
    // The yes/no field holds exactly 1 for yes; everything else selects the port, stored as "N".
    s.OutputDestination = form[0].Value == 1.0f ? 'J' : 'N';
    std::string extension = form[1].TextValue.str();
    // Blanks go before the cut to three characters and the upper-casing, so padding from the field
    // is not stored as part of the extension.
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

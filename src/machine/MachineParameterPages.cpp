/*
 * Runs the set-up pages on which a machine record is edited and stored. The machine type decides
 * which rows a page shows: small mask functions give the set of row numbers, and a form is filled
 * from the record with those rows. When the form closes, values go back into the record in memory,
 * and the whole record is then written as one parameter section. The pages differ in how they
 * undo: travel and steps stores the record first and reads it back, while the axis letters work on
 * a local copy. The travel, serial and axis letter pages loop, showing the form again after a
 * preset or a refused entry.
 */
#include "machine/MachineParameterPages.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "machine/JogPanel.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineForms.h"
#include "machine/SerialDeviceChoice.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

namespace {

using namespace machineforms;

// Indexed by the position in AxisLetters, so the fourth caption is used just for the types where
// AxisLetterCount gives 4.
constexpr int16_t kAxisCaptions[4] = {722, 723, 724, 885};

// The record is stored as its raw bytes, so the section follows the memory layout of
// TMachineRecord. EditTravelAndSteps reads it back with the same size.
void WriteMachine(const TMachineRecord& m) { WriteParamSection(kMachineSection, &m, sizeof m); }

// Gate for EditEndPosition: for these types the field key on a coordinate row goes on to
// EnterMachinePosition, for the others it just ends the page.
bool DrivesToPositions(uint8_t type) {
    return type == kMachineMimaki || type == kMachineLangMcg || type == kMachineKuhlmann || type == kMachinePcNc ||
           type == kMachineIsel;
}

// Plain ASCII, independent of the locale; characters outside the letter range come back unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// ---- Rows per machine type ----------------------------------------------------------------------

uint32_t MachineParameterRows(uint8_t type) {
    // The numbers are the row numbers given to the form in EditMachineParameters, so a row
    // renumbered there must be renumbered here too. Types without a case of their own get rows 1
    // to 15.
    switch (type) {
        case kMachineMimaki: return Rows({1, 2, 3, 11, 12, 13, 14});
        case kMachineNone:
        case kMachineDinIso: return Rows({3, 11, 12});
        case kMachineLangMcg: return RowRange(1, 7) | Rows({10, 11, 12, 14});
        case kMachineVhf: return Rows({3, 6, 7, 11, 12, 14, 15});
        case kMachineKuhlmann: return Rows({2, 3, 6, 7, 8, 11, 12, 14});
        case kMachineGravograph:
        case kMachineRoland3D: return Rows({3, 6, 7, 11, 12, 15});
        case kMachineRoland2D: return Rows({3, 6, 7});
        default: return RowRange(1, 15);
    }
}

// Row 1 is the yes/no switch, rows 2 to 5 are X, Y, Z and A. EditEndPosition sets the coordinate
// of a hidden row to 0, so taking a row away here also clears its stored value at the next write.
uint32_t EndPositionRows(uint8_t type) {
    switch (type) {
        case kMachineNone:
        case kMachineLangMcg:
        case kMachineDinIso: return RowRange(1, 4);
        case kMachinePcNc:
        case kMachineIsel: return RowRange(1, 6);
        default: return RowRange(1, 3);
    }
}

// The count sets the number of fields on the axis letter page and also which letters
// AxisLettersValid accepts there: 2 allows X and Y, 3 adds Z, 4 adds A.
int AxisLetterCount(uint8_t type) {
    switch (type) {
        case kMachineMimaki:
        case kMachineRoland2D: return 2;
        case kMachinePcNc:
        case kMachineIsel: return 4;
        default: return 3;
    }
}

// ---- Page 1 -------------------------------------------------------------------------------------

void EditMachineParameters(TMachineRecord& m) {
    const float f = Factor(m);
    // Taken before the form runs, because row 14 overwrites the field and the test after the form
    // needs the old value.
    const uint8_t setupBefore = m.MachineSetupDone;
    MaskedForm form(MachineParameterRows(m.MachineType));
    form.IntRow(1, 857, m.SpindleSpeedCommands, 0, 100, 8,
                [&m](int32_t v) { m.SpindleSpeedCommands = static_cast<int16_t>(v); });
    form.NumberRow(2, 858, m.RapidFeed, 0.1f, 999.999f, f, [&m](float v) { m.RapidFeed = v; });
    form.NumberRow(3, 859, m.MaxFeed, 0.1f, 999.999f, f, [&m](float v) { m.MaxFeed = v; });
    form.IntRow(4, 860, m.McgParameterB, 1, 99, 8, [&m](int32_t v) { m.McgParameterB = static_cast<int16_t>(v); });
    form.IntRow(5, 861, m.StepsPerTurn, 200, 32767, 8, [&m](int32_t v) { m.StepsPerTurn = static_cast<int16_t>(v); });
    form.NumberRow(6, 862, m.MaxSpindleSpeed, 100, 999999, 1.0f, [&m](float v) { m.MaxSpindleSpeed = v; }, 0);
    form.NumberRow(7, 863, m.MinSpindleSpeed, 0, 999999, 1.0f, [&m](float v) { m.MinSpindleSpeed = v; }, 0);
    form.YesNoRow(8, 2595, m.SendWaitCommands, [&m](uint8_t v) { m.SendWaitCommands = v; });
    form.YesNoRow(9, 864, m.SendControllerInit, [&m](uint8_t v) { m.SendControllerInit = v; });
    form.YesNoRow(10, 865, m.TeachInOption, [&m](uint8_t v) { m.TeachInOption = v; });
    form.YesNoRow(11, 866, m.SurfaceZeroMode, [&m](uint8_t v) { m.SurfaceZeroMode = v; });
    form.NumberRow(12, 867, m.SurfaceClearance, 0.001f, 99.999f, f, [&m](float v) { m.SurfaceClearance = v; });
    form.IntRow(13, 2043, m.JogRefreshInterval, 100, 2000, 8,
                [&m](int32_t v) { m.JogRefreshInterval = static_cast<int16_t>(v); });
    form.IntRow(14, 1994, m.MachineSetupDone, 0, 100, 8,
                [&m](int32_t v) { m.MachineSetupDone = static_cast<uint8_t>(v); });
    form.NumberRow(15, 3004, m.MinimumMove, 0.001f, 0.5f, 1.0f, [&m](float v) { m.MinimumMove = v; });
    form.Run(kMsgMachineParametersPage);
    form.StoreChanged();
    if (!form.Accepted()) return;
    // Setting the guided set-up back to its start forgets the tool stations.
    if (setupBefore != 0 && m.MachineSetupDone == 0) {
        // Reached on a change from non-zero to 0: 5 set to 0 clears the lengths, while 5 set to 3,
        // or 0 left at 0, keeps them. It has to stay before WriteMachine so that the reset is
        // stored together with the page.
        m.ToolLengthMode = 3;
        for (TToolStation& s : m.ToolStations) s.Length = 0.0f;
        m.ToolChanger = 'N';
    }
    WriteMachine(m);
}

// ---- Page 2 -------------------------------------------------------------------------------------

uint32_t TravelAndStepRows(uint8_t type) {
    // Rows 5 to 8 must stay the X, Y, Z and A steps, since EditTravelAndSteps turns the row number
    // into an index by subtracting 5. The types with rows 1, 2, 3 and 9 have no step row and so
    // never ask for a preset.
    switch (type) {
        case kMachineNone:
        case kMachineDinIso: return Rows({1, 2, 3, 9});
        case kMachineRoland2D: return Rows({1, 2, 5, 6, 9});
        case kMachinePcNc:
        case kMachineIsel: return RowRange(1, 9);
        default: return Rows({1, 2, 3, 5, 6, 7, 9});
    }
}

namespace {

// The word after the step counts of the MCG presets and the two motor kinds of the Kuhlmann
// presets that need words.
constexpr int16_t kMsgSteps = 5508, kMsgStepperMotor = 5509, kMsgOpenDcServo = 5510;

// A choice menu at the pointer (32 pixels above it) titled message 2523; the value of the
// chosen item, or `value` when the menu was cancelled.
float ChooseStepPreset(float value, std::initializer_list<std::string> items, const float* presets) {
    ReadMouse(CursorX, CursorY);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgStepPresetTitle, -kCaptionLength);
    int i = 0;
    for (const std::string& item : items) menu.Items[i++] = item;
    RunChoiceMenu(menu);
    // Choice counts from 1 and the presets from 0, so the third item gives presets[2]. The presets
    // must have one entry per item, in the same order; a choice outside the items keeps the old
    // value.
    return menu.Choice >= 1 && menu.Choice <= i ? presets[menu.Choice - 1] : value;
}

}  // namespace

float ChooseMcgStepPreset(float value) {
    // Spindle pitch divided by the motor steps per turn.
    static const float kPresets[8] = {0.00078125f, 0.0015625f, 0.00125f,    0.0025f,
                                      0.0015625f,  0.003125f,  0.00390625f, 0.0078125f};
    std::string steps = " ";
    steps += GetMessageText(kMsgSteps, -kCaptionLength);
    // The labels follow the order of kPresets: the fourth, 8 mm / 3200, gives 8 / 3200 = 0.0025.
    // Two labels may share a value, as 5 mm / 3200 and 10 mm / 6400 both give 0.0015625.
    return ChooseStepPreset(value,
                            {"5 mm / 6400" + steps, "5 mm / 3200" + steps, "8 mm / 6400" + steps, "8 mm / 3200" + steps,
                             "10 mm / 6400" + steps, "10 mm / 3200" + steps, "25 mm / 6400" + steps,
                             "25 mm / 3200" + steps},
                            kPresets);
}

float ChooseKuhlmannStepPreset(float value) {
    // One millimetre divided by the steps of the motor.
    static const float kPresets[4] = {0.005f, 0.004f, 0.0048828125f, 0.008f};
    // Same order as kPresets: 1 / 250 = 0.004 for the second item and 1 / 204.8 = 0.0048828125 for
    // the third.
    return ChooseStepPreset(value,
                            {GetMessageText(kMsgStepperMotor, -kCaptionLength), "DCServo (250)", "ACServo (204,8)",
                             GetMessageText(kMsgOpenDcServo, -kCaptionLength)},
                            kPresets);
}

// The axis is not passed in, so a type's preset is the same for each step row. Two types ask
// through a menu and fall back to the given value on cancel; types without a preset get that value
// back unchanged.
float StepPresetForType(uint8_t type, float value) {
    switch (type) {
        case kMachineMimaki:
        case kMachineGravograph:
        case kMachineRoland3D:
        case kMachineRoland2D: return 0.01f;
        case kMachineVhf: return 0.001f;
        case kMachineLangMcg: return ChooseMcgStepPreset(value);
        case kMachineKuhlmann: return ChooseKuhlmannStepPreset(value);
        default: return value;
    }
}

void EditTravelAndSteps(TMachineRecord& m) {
    WriteMachine(m);  // so that a cancel can put the record back
    const float f = Factor(m);
    // Both outlive the single form: changed gathers over the turns of the loop, cancelled tells
    // how the last form ended.
    bool changed = false, cancelled = false;
    for (;;) {
        // Built anew in each turn so that the fields show the preset just set. What was typed
        // before is kept because StoreChanged has put it into the record.
        MaskedForm form(TravelAndStepRows(m.MachineType));
        form.NumberRow(1, 869, m.TravelX, 10, 9999.999f, f, [&m](float v) { m.TravelX = v; });
        form.NumberRow(2, 870, m.TravelY, 10, 9999.999f, f, [&m](float v) { m.TravelY = v; });
        form.NumberRow(3, 871, m.TravelZ, 10, 9999.999f, f, [&m](float v) { m.TravelZ = v; });
        form.NumberRow(4, 872, m.TravelA, 10, 9999.999f, 1.0f, [&m](float v) { m.TravelA = v; });
        form.NumberRow(5, 873, m.StepX, 0.000001f, 0.999f, f, [&m](float v) { m.StepX = v; }, 6);
        form.NumberRow(6, 874, m.StepY, 0.000001f, 0.999f, f, [&m](float v) { m.StepY = v; }, 6);
        form.NumberRow(7, 875, m.StepZ, 0.000001f, 0.999f, f, [&m](float v) { m.StepZ = v; }, 6);
        form.NumberRow(8, 876, m.StepA, 0.001f, 999.999f, 1.0f, [&m](float v) { m.StepA = v; }, 6);
        form.YesNoRow(9, 2524, m.CheckTravelLimits, [&m](uint8_t v) { m.CheckTravelLimits = v; });
        form.Run(kMsgTravelAndStepsPage);
        form.StoreChanged();
        cancelled = form.Cancelled();
        if (form.Accepted()) changed = true;
        // The step row that had the focus gets its preset; the row is the real one, also
        // for types whose hidden travel rows come before the steps.
        const int row = form.LastRow();
        if (cancelled || form.Exit() != kFormFieldKey || row < 5 || row > 8) break;
        // Row 5 maps to index 0 and row 8 to index 3, so the field key on row 7 hands StepZ to the
        // preset. The range test above keeps the index within the array.
        const float steps[4] = {m.StepX, m.StepY, m.StepZ, m.StepA};
        const float preset = StepPresetForType(m.MachineType, steps[row - 5]);
        switch (row) {
            case 5: m.StepX = preset; break;
            case 6: m.StepY = preset; break;
            case 7: m.StepZ = preset; break;
            default: m.StepA = preset; break;
        }
        // The preset goes into the record outside the form, so a following form accepted without
        // edits would not show that there is something to write.
        changed = true;
    }
    // Cancelling the last form also drops presets and values taken in earlier turns, because the
    // section still holds the record as it was on entry.
    if (!cancelled && changed) WriteMachine(m);
    else ReadParamSection(kMachineSection, &m, sizeof m);
}

// ---- Page 5 -------------------------------------------------------------------------------------

void ApplySerialDefaults(TMachineRecord& m) {
    struct Defaults {
        int32_t baud;  // 0: kept
        char parity;
        uint8_t handshake;
        uint8_t byteSize;
    };
    Defaults d{};
    switch (m.MachineType) {
        case kMachineMimaki: d = {9600, 'E', 1, 7}; break;
        case kMachineLangMcg:
        case kMachineIsel:
        case kMachineVhf: d = {0, 'N', 1, 8}; break;
        case kMachineKuhlmann: d = {9600, 'O', 1, 8}; break;
        case kMachinePcNc: d = {115200, 'N', 3, 8}; break;
        case kMachineGravograph: d = {19200, 'O', 1, 8}; break;
        case kMachineRoland3D: d = {19200, 'E', 1, 8}; break;
        case kMachineRoland2D: d = {9600, 'N', 1, 8}; break;
        default: return;
    }
    // A 0 in the table keeps the rate in the record, which is the case for three of the types; the
    // other settings below are replaced for each type in the table.
    if (d.baud != 0) m.MachineBaud = d.baud;
    m.MachineParity = static_cast<uint8_t>(d.parity);
    m.MachineStopBits = 1;
    m.MachineByteSize = d.byteSize;
    m.MachineHandshake = d.handshake;
}

void EditSerialSettings(TMachineRecord& m) {
    const uint8_t type = m.MachineType;
    // The upper bound and the Gravograph comparison below rely on the numeric order of the machine
    // types, so a new type has to be placed with both in mind.
    if (type == kMachineNone || type == kMachineDinIso || type > kMachineRoland2D) return;
    // Has to come before the form is built, so that the page opens with the settings of the type.
    // For a type without the parity fields these values are also the ones that stay.
    ApplySerialDefaults(m);
    // For these types port 0 is a valid entry; for the others the lowest is 1.
    const bool logPort = type == kMachineVhf || type >= kMachineGravograph;
    // These two types take their rate from ApplySerialDefaults without a field. The 115200 of one
    // of them would also lie above the field's limit of 57600.
    const bool withBaud = type != kMachineKuhlmann && type != kMachinePcNc;
    const bool full = type == kMachineMimaki;
    for (;;) {
        TParamForm form{};
        int n = 0;
        auto caption = [](int16_t number) { return GetMessageText(number, -kCaptionLength); };
        // Field positions are noted while the form is filled, because optional fields shift the
        // later ones; -1 marks a field left out. With all fields the delay is at 6, with baud but
        // no parity at 2, with neither at 1.
        const int port = n;
        form[n++] = MakeParamField(caption(143), 'I', 1, m.PortNumber, logPort ? 0.0f : 1.0f, 4);
        const int baud = withBaud ? n : -1;
        if (withBaud) form[n++] = MakeParamField(caption(886), 'I', 6, static_cast<float>(m.MachineBaud), 1200, 57600);
        const int parity = full ? n : -1;
        // The three fields after parity are read back as parity + 1 to parity + 3, so their order
        // here must match the reading below.
        if (full) {
            form[n++] = MakeTextField(caption(887), 1, std::string(1, static_cast<char>(m.MachineParity)));
            form[n++] = MakeParamField(caption(888), 'I', 1, m.MachineStopBits, 1, 2);
            form[n++] = MakeParamField(caption(889), 'I', 1, m.MachineByteSize, 7, 8);
            form[n++] = MakeParamField(caption(890), 'I', 1, m.MachineHandshake, 1, 3);
        }
        const int delay = n;
        form[n++] = MakeParamField(caption(1077), 'I', 3, m.MachineCharDelay, 0, 255);
        RunParameterFormPlain(caption(kMsgSerialPage), form, static_cast<int16_t>(n));
        // A cancel leaves the function at once and so skips the device choice; an unchanged form
        // leaves just the loop and still reaches it.
        if (ExitCode(form) == kFormCancelled) return;
        if (Changed(form) == 0) break;
        m.PortNumber = static_cast<uint8_t>(std::nearbyint(form[port].Value));
        if (baud >= 0) m.MachineBaud = static_cast<int32_t>(std::nearbyint(form[baud].Value));
        if (parity >= 0) {
            m.MachineStopBits = static_cast<uint8_t>(std::nearbyint(form[parity + 1].Value));
            m.MachineByteSize = static_cast<uint8_t>(std::nearbyint(form[parity + 2].Value));
            m.MachineHandshake = static_cast<uint8_t>(std::nearbyint(form[parity + 3].Value));
        }
        m.MachineCharDelay = static_cast<uint8_t>(std::nearbyint(form[delay].Value));
        if (parity >= 0) {
            const std::string text = form[parity].TextValue.str();
            // An empty entry becomes a blank, which the test below refuses; a small letter is
            // accepted and stored as a capital.
            const char letter = text.empty() ? ' ' : Upper(text[0]);
            // Any other parity shows the page again, with the other values as typed.
            if (letter != 'E' && letter != 'N' && letter != 'O') continue;
            m.MachineParity = static_cast<uint8_t>(letter);
        }
        WriteMachine(m);
        break;
    }
    // The device the port stands for, once the page is taken, whether or not a value changed.
    ChooseSerialDevice(m.PortNumber);
}

// ---- Page 3 -------------------------------------------------------------------------------------

void EditEndPosition(TMachineRecord& m, TPathRunContext* context) {
    const float f = Factor(m);
    MaskedForm form(EndPositionRows(m.MachineType));
    form.YesNoRow(1, 878, m.ReturnToEndPosition, [&m](uint8_t v) { m.ReturnToEndPosition = v; });
    form.NumberRow(2, 879, m.EndX, 0, 9999.999f, f, [&m](float v) { m.EndX = v; });
    form.NumberRow(3, 880, m.EndY, 0, 9999.999f, f, [&m](float v) { m.EndY = v; });
    form.NumberRow(4, 881, m.EndZ, 0, 9999.999f, f, [&m](float v) { m.EndZ = v; });
    form.NumberRow(5, 882, m.EndA, 0, 360.999f, 1.0f, [&m](float v) { m.EndA = v; });
    form.NumberRow(6, 883, m.Value361, 0, 999.999f, f, [&m](float v) { m.Value361 = v; });
    form.Run(kMsgEndPositionPage);
    if (!form.Cancelled()) form.StoreChanged();

    // A hidden coordinate is set to 0 so that a value left from another machine type does not stay
    // in the record. For a type with rows 1 to 3 this clears EndZ and EndA.
    if (!form.Shown(2)) m.EndX = 0.0f;
    if (!form.Shown(3)) m.EndY = 0.0f;
    if (!form.Shown(4)) m.EndZ = 0.0f;
    if (!form.Shown(5)) m.EndA = 0.0f;
    uint8_t flags = 0;
    bool teach = false;
    for (int i = 0; i < 4; ++i) {
        // Bit 0 stands for X, bit 1 for Y, bit 2 for Z and bit 3 for A: rows 1 to 4 give 7, rows 1
        // to 6 give 15.
        if (form.Shown(2 + i)) flags |= static_cast<uint8_t>(1 << i);
        teach = teach || form.LeftWithFieldKey(2 + i);
    }
    if (teach && DrivesToPositions(m.MachineType)) {
        // Teach-in needs both the option set to J and a machine that supports it; otherwise the
        // position entry runs with mode 0.
        const uint8_t mode = m.TeachInOption == 'J' && MachineSupportsFeature(m, kFeatureTeachIn) ? kJogTeachIn : 0;
        // Working copies, so that after the entry just the axes with a shown row are taken over
        // and the hidden ones keep their 0.
        float x = m.EndX, y = m.EndY, z = m.EndZ, a = m.EndA;
        EnterMachinePosition(GetMessageText(kMsgEndPositionPage, -kCaptionLength), "",
                             static_cast<uint8_t>(flags | kEntryEnabled | kNeedReferenceTool), mode, x, y, z, a, 0.0f,
                             m, context, false);
        if (form.Shown(2)) m.EndX = x;
        if (form.Shown(3)) m.EndY = y;
        if (form.Shown(4)) m.EndZ = z;
        if (form.Shown(5)) m.EndA = a;
    }
    // Leaving by the field key is enough for the write, so a position taken over above is stored
    // as well.
    if (form.Accepted() || teach) WriteMachine(m);
}

// ---- Page 4 -------------------------------------------------------------------------------------

char ParseAxisLetter(const std::string& entry, bool& valid) {
    // The direction is kept in the case of the letter: +y gives Y, -y gives y. A missing sign, a
    // single character or another letter clears valid and gives a blank; characters after the
    // second are ignored. valid is never set to true here, so one bad entry among several stays
    // noticed.
    if (entry.size() >= 2) {
        const char letter = Upper(entry[1]);
        if ((entry[0] == '+' || entry[0] == '-') &&
            (letter == 'X' || letter == 'Y' || letter == 'Z' || letter == 'A'))
            return entry[0] == '-' ? Lower(letter) : letter;
    }
    valid = false;
    return ' ';
}

// Case is ignored, so X and x count as the same axis. With letters from ParseAxisLetter, the
// limits and the duplicate test together leave just a reordering of the first count axes: for
// count 2, Y and x pass, while X and z or X and x fail.
bool AxisLettersValid(const uint8_t* letters, int count) {
    for (int i = 0; i < count; ++i) {
        const char c = Upper(static_cast<char>(letters[i]));
        if (c == 'A' && count < 4) return false;
        if (c == 'Z' && count < 3) return false;
        for (int j = 0; j < i; ++j)
            if (Upper(static_cast<char>(letters[j])) == c) return false;
    }
    return true;
}

void EditAxisLetters(TMachineRecord& m) {
    const int count = AxisLetterCount(m.MachineType);
    uint8_t letters[4];
    // All four letters are copied although fewer may be edited: those beyond count keep their
    // stored values, so the comparison and the copy back at the end leave them as they are.
    std::memcpy(letters, m.AxisLetters, sizeof letters);
    for (;;) {
        TParamForm form{};
        for (int i = 0; i < count; ++i) {
            const char c = static_cast<char>(letters[i]);
            // Reverse of ParseAxisLetter: a stored y is shown as -Y. An entry refused in the turn
            // before is a blank by now and appears as a plus sign and a space.
            const std::string shown = std::string(1, c >= 'a' && c <= 'z' ? '-' : '+') + Upper(c);
            form[i] = MakeTextField(GetMessageText(kAxisCaptions[i], -kCaptionLength), 2, shown);
        }
        RunParameterFormPlain(GetMessageText(kMsgAxisLettersPage, -kCaptionLength), form, static_cast<int16_t>(count));
        if (ExitCode(form) == kFormCancelled) return;
        // Set once per turn, before the loop that may clear it, so that a corrected form can pass.
        bool valid = true;
        for (int i = 0; i < count; ++i) letters[i] = static_cast<uint8_t>(ParseAxisLetter(form[i].TextValue.str(), valid));
        if (valid && AxisLettersValid(letters, count)) break;
    }
    // Unchanged letters end the page without a write. Up to here the record itself has not been
    // touched, which is why a cancel can simply return.
    if (std::memcmp(letters, m.AxisLetters, sizeof letters) == 0) return;
    std::memcpy(m.AxisLetters, letters, sizeof letters);
    WriteMachine(m);
}

}  // namespace zevo

/*
 * Offers a menu of machine types at the pointer and fits the machine record to the one chosen. One
 * table ties each menu line to its picture and type number, and the number picked from the menu
 * indexes back into that table. The type's presets then go into the record, which is written to
 * the parameter store as the last step before the caller's windowType changes. A cancelled menu
 * changes neither the record nor the store.
 */
#include "machine/MachineTypeChooser.h"

#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/Messages.h"
#include "machine/VhfDriver.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

namespace {

struct TTypeItem {
    const char* name;
    const char* picture;
    uint8_t type;
};

// The menu's items in their order.
constexpr TTypeItem kTypeItems[] = {
    {"MIMAKI", "FilterMimaki", kMachineMimaki},
    {"LANG MCG", "LANGICON", kMachineLangMcg},
    {"vhf cnc750", "ROVA_ZOR", kMachineVhf},
    {"Gravograph", "GravographIco", kMachineGravograph},
    {"Roland 2D", "Roland2D", kMachineRoland2D},
    {"Roland 3D", "Roland3D", kMachineRoland3D},
};
// Taken from the table, so a new item there extends both the menu loop and the range check on the
// choice.
constexpr int kTypeItemCount = static_cast<int>(sizeof kTypeItems / sizeof kTypeItems[0]);
constexpr int16_t kMsgMachineType = 5240;

// The array reference of five takes exactly four letters and the closing zero; a literal of
// another length does not compile. The zero is not copied.
void SetAxisLetters(TMachineRecord& m, const char (&letters)[5]) {
    for (int i = 0; i < 4; ++i) m.AxisLetters[i] = static_cast<uint8_t>(letters[i]);
}

// Without withA the record's StepA stays as it was.
void SetSteps(TMachineRecord& m, float step, bool withA) {
    m.StepX = m.StepY = m.StepZ = step;
    if (withA) m.StepA = step;
}

// The types whose controllers take their tool lengths from the vhf station table.
bool KeepsStationLengthsOfVhf(uint8_t type) {
    return type == kMachineVhf || type == kMachineGravograph || type == kMachineRoland3D || type == kMachineRoland2D;
}

}  // namespace

void ResetDinIsoMeasureValues(TMachineRecord& machine, uint8_t windowType) {
    if (windowType != kMachineNone && windowType != kMachineDinIso) return;
    machine.MeasureReferenceZ = 1.0f;
    machine.ZeroPoints[0].Z = 0.0f;
}

// Fields a case does not name keep the values of the type before. Going from Roland 3D to Roland
// 2D leaves TravelZ at 42.5 and StepA at 0.01.
void ApplyMachineTypePresets(TMachineRecord& m, uint8_t type) {
    switch (type) {
        case kMachineVhf:
            SetAxisLetters(m, "XyZA");  // Y runs the other way on the vhf table
            SetSteps(m, 0.001f, true);
            break;
        case kMachineGravograph:
            m.MaxFeed = 3.6f;
            m.MaxSpindleSpeed = 60000.0f;
            m.MinSpindleSpeed = 5000.0f;
            SetAxisLetters(m, "XYZA");
            SetSteps(m, 0.01f, true);
            m.MachineBaud = 19200;
            break;
        case kMachineRoland3D:
            m.MaxFeed = 6.0f;
            m.MaxSpindleSpeed = 30000.0f;
            m.MinSpindleSpeed = 8000.0f;
            SetAxisLetters(m, "XYZA");
            m.TravelX = 406.0f;
            m.TravelY = 305.0f;
            m.TravelZ = 42.5f;
            SetSteps(m, 0.01f, true);
            m.ReturnToEndPosition = 'J';
            m.MachineBaud = 19200;
            break;
        case kMachineRoland2D:
            m.MaxFeed = 3.0f;
            m.MaxSpindleSpeed = 15000.0f;
            m.MinSpindleSpeed = 4000.0f;
            SetAxisLetters(m, "XYZA");
            m.TravelX = 305.0f;
            m.TravelY = 205.0f;
            SetSteps(m, 0.01f, false);
            m.ReturnToEndPosition = 'J';
            m.MachineBaud = 9600;
            break;
        case kMachineMimaki:
        case kMachineLangMcg: SetAxisLetters(m, "XYZA"); break;
        default: break;
    }
}

bool ChooseMachineType(TMachineRecord& machine, uint8_t& windowType) {
    ReadMouse(CursorX, CursorY);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgMachineType, -39);
    for (int i = 0; i < kTypeItemCount; ++i) {
        menu.Items[i] = kTypeItems[i].name;
        menu.ItemPictures[i] = kTypeItems[i].picture;
    }
    RunChoiceMenu(menu);
    // Choices count from 1, so choice 3 is table entry 2, the vhf; a number outside the table ends
    // the call before anything is changed.
    if (menu.Choice < 1 || menu.Choice > kTypeItemCount) return false;
    const uint8_t type = kTypeItems[menu.Choice - 1].type;

    // Step 1: the vhf controller is set up whenever it is chosen.
    if (type == kMachineVhf) {
        // windowType still holds the former type here; coming from MIMAKI or LANG MCG the station
        // lengths stay as they are.
        if (KeepsStationLengthsOfVhf(windowType))
            for (TToolStation& s : machine.ToolStations) s.Length = 1.0f;
        RequestVhfInit();
        machine.MachineBaud = 19200;
        ShowVhfSetupNotice();
    }
    // Step 2.
    if (type == windowType) return false;
    // Steps 3 and 4.
    ApplyMachineTypePresets(machine, type);
    // This needs the former type, so it has to run before windowType is overwritten below.
    ResetDinIsoMeasureValues(machine, windowType);
    machine.MachineType = type;
    // The whole record goes out as one block, after MachineType is set, so that the stored section
    // already carries the new type.
    WriteParamSection(kMachineSection, &machine, sizeof machine);
    windowType = type;
    return true;
}

}  // namespace zevo

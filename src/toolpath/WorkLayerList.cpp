/*
 * Shows a panel at the right edge of the screen where layers are switched on or off and two
 * options are edited. ShowLayerList reads the special cutting section into a working copy, has
 * ProbeWorkLayer describe each layer file, and then runs the event loop. Clicks change the working
 * copy and the entries, and the affected parts are redrawn. The section is written back after the
 * loop if the panel was left through its Ok field; Esc, the right button and Cancel discard the
 * changes.
 */
#include "toolpath/WorkLayerList.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/Colours.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// Message numbers.
constexpr int16_t kMsgCaption = 920;
constexpr int16_t kMsgHint = 188;
constexpr int16_t kMsgLayer10 = 1439;
constexpr int16_t kMsgLayer11 = 1440;
constexpr int16_t kMsgOption[2] = {671, 1284};
constexpr int16_t kMsgOptionMenu[2][3] = {{1441, 1440, 1442}, {1443, 1444, 1445}};

// A probe reads no further than this, so a layer whose first 3D point comes later is labelled 2D.
constexpr int32_t kProbeRecords = 500;
// A file needs more records than this to count as readable, and the search for 3D points starts
// behind them.
constexpr int32_t kHeaderRecords = 12;
constexpr int kPanelWidth = 448;
constexpr int kPanelRows = 10;
constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 20;
constexpr int kButtonsTop = 48;
constexpr int kButtonsPerColumn = 3;
// Tops at 112 and 128 pixels below the panel's top, clear of the buttons, which end at 107.
constexpr int kOptionRow[2] = {7, 8};
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kExitEnter = 2, kExitEsc = 3, kExitUp = 4, kExitDown = 5, kExitPageDown = 6, kExitPageUp = 7,
                  kExitMenu = 9;

// State shared by the drawing and editing functions. Bit 0 of an entry's State means switched off
// and mirrors a zero in Settings.Bytes54; the two must change together.
struct TLayerListPanel {
    TPopupPanel Panel;
    TScreenRect Ok, Cancel;
    std::array<TWorkLayerEntry, kListedWorkLayers> Entries;
    TSpecialCuttingParams Settings{};
};

// Buttons fill column by column: n = 4 is the second row of the second column, 116 pixels right of
// and 68 below the panel's corner. Four columns fit the panel width; a fifth would start at 440
// and run over the edge.
TScreenRect ButtonRect(const TLayerListPanel& p, int n) {
    TScreenRect r;
    r.Visible = 1;
    r.X1 = static_cast<int16_t>(p.Panel.X1 + 8 + (n / kButtonsPerColumn) * (kButtonWidth + 4));
    r.Y1 = static_cast<int16_t>(p.Panel.Y1 + kButtonsTop + (n % kButtonsPerColumn) * kButtonHeight);
    r.X2 = static_cast<int16_t>(r.X1 + kButtonWidth - 1);
    r.Y2 = static_cast<int16_t>(r.Y1 + kButtonHeight - 1);
    return r;
}

// The text row (16-pixel rows from the panel's top) and column of an option's value.
int OptionTop(const TLayerListPanel& p, int option) { return p.Panel.Y1 + 16 * kOptionRow[option]; }
// The division drops any remainder, so the row matches OptionTop exactly only when the panel's top
// is a multiple of 16: a top of 32 puts option 0 at 144, row 9.
int16_t OptionTextRow(const TLayerListPanel& p, int option) { return static_cast<int16_t>(OptionTop(p, option) / 16); }
int16_t OptionValueColumn(const TLayerListPanel& p) { return static_cast<int16_t>((p.Panel.X1 + 8) / 8 + 40); }

// The stored value is inverted: 1 stands for no, and 0 as well as 2 shows as yes.
std::string OptionText(uint8_t value) { return GetMessageText(value == 1 ? kMsgNo : kMsgYes, -5); }

void DrawLayerButton(const TLayerListPanel& p, int n) {
    const TScreenRect r = ButtonRect(p, n);
    const TWorkLayerEntry& e = p.Entries[static_cast<size_t>(n)];
    const bool off = (e.State & 1) != 0;
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, off ? kColourWhite : e.Colour);
    SetDrawColour(kColourBlack);
    DrawRectangle(r.X1, r.Y1, r.X2, r.Y2);
    SetDrawMode(platform::R2_COPYPEN, off ? kColourGrey : kColourBlack);
    DrawDosText(r.X1 + 4, r.Y1 + 2, e.Label);
}

void DrawOption(const TLayerListPanel& p, int option) {
    const uint8_t value = p.Settings.Bytes52[option];
    SetFillStyle(1, kColourFace);
    SetDrawColour(kColourFace);
    // Clears the full row first, so a shorter text leaves nothing of the old one behind.
    DrawRectangle(p.Panel.X1 + 4, OptionTop(p, option), p.Panel.X2 - 4, OptionTop(p, option) + 15);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawDosText(p.Panel.X1 + 8, OptionTop(p, option), GetMessageText(kMsgOption[option], -39));
    DrawDosText(OptionValueColumn(p) * 8, OptionTop(p, option), OptionText(value));
}

void DrawListPanel(TLayerListPanel& p) {
    DrawDialogCaption(p.Panel.X1, p.Panel.Y1, p.Panel.X2, p.Panel.Y2, GetMessageText(kMsgCaption, -39), p.Ok,
                      p.Cancel);
    for (int n = 0; n < kListedWorkLayers; ++n) DrawLayerButton(p, n);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    const int hintX = p.Panel.X1 + 8, hintY = p.Panel.Y1 + kButtonsTop + kButtonsPerColumn * kButtonHeight + 4;
    DrawDosText(hintX, hintY,
                FitTextToCells(GetMessageText(kMsgHint, -39), hintX, hintY, (p.Panel.X2 - 4 - hintX) / 8));
    DrawOption(p, 0);
    DrawOption(p, 1);
    SetCopyMode();
}

// The borders belong to the rectangle, matching the inclusive X2 and Y2 of ButtonRect.
bool CursorIn(const TScreenRect& r) { return CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2; }

// The option row under the cursor, or -1.
int OptionAtCursor(const TLayerListPanel& p) {
    for (int option = 0; option < 2; ++option)
        if (CursorX >= p.Panel.X1 && CursorX <= p.Panel.X2 && CursorY >= OptionTop(p, option) &&
            CursorY < OptionTop(p, option) + 16)
            return option;
    return -1;
}

// Editing the options: J and N (N gives 1), F2 a menu of three values; Enter, Tab and the
// cursor keys move to the other row; a click on a row edits it, one elsewhere (or Esc)
// ends the editing.
void EditOptions(TLayerListPanel& p, int option) {
    while (option >= 0) {
        // Bound anew in each round, so a change of option further down takes effect on the next
        // field and not on the value just edited.
        uint8_t& value = p.Settings.Bytes52[option];
        char key = value == 1 ? 'N' : 'J';
        uint8_t exitCode = 0;
        EditKeyField(key, "JN", OptionValueColumn(p), OptionTextRow(p, option), exitCode);
        // The menu and Esc exits leave the value alone; every other exit, a click included, stores
        // the letter shown.
        if (exitCode != kExitMenu && exitCode != kExitEsc) value = key == 'N' ? 1 : 0;
        // A left click ends the field like Enter; it edits the row it hit, or ends the editing.
        const bool clicked = exitCode == kExitEnter && (MouseButtons & kMouseLeft) != 0;
        if (clicked) {
            // The position is read before the wait, so the row under the press counts and not the
            // one under the release.
            ReadMouse(CursorX, CursorY);
            WaitMouseButtonsUp();
            option = OptionAtCursor(p);
            DrawOption(p, 0);
            DrawOption(p, 1);
            continue;
        }
        switch (exitCode) {
            case kExitMenu: {
                TChoiceMenu menu;
                InitChoiceMenu(menu);
                menu.X = static_cast<int16_t>(OptionValueColumn(p) * 8);
                menu.Y = static_cast<int16_t>(OptionTop(p, option) + 18);
                for (int i = 0; i < 3; ++i) menu.Items[i] = GetMessageText(kMsgOptionMenu[option][i], -39);
                RunChoiceMenu(menu);
                // Choices 1 to 3 are stored as 0 to 2; any other result keeps the old value.
                if (menu.Choice >= 1 && menu.Choice <= 3) value = static_cast<uint8_t>(menu.Choice - 1);
                break;
            }
            case kExitEnter:
            case kExitDown:
            case kExitPageDown:
            case kExitUp:
            // With two rows, up and down both lead to the other one: 1 - 0 = 1 and 1 - 1 = 0.
            case kExitPageUp: option = 1 - option; break;
            case kExitEsc: option = -1; break;
            default:
                // Any other exit code goes by the mouse position: a row under the cursor is edited
                // next, and -1 ends the loop.
                ReadMouse(CursorX, CursorY);
                option = OptionAtCursor(p);
                break;
        }
        DrawOption(p, 0);
        DrawOption(p, 1);
    }
}

}  // namespace

// Describes layer n from the start of its file. The State values set here, 0, 4 and 6, leave bit 0
// clear for the caller's off mark; 6 is given when a 3D point was found.
TWorkLayerEntry ProbeWorkLayer(int n) {
    TWorkLayerEntry e;
    const std::string name = WLayerFileName(n);
    if (!FileOrMatchExists(name)) {
        e.State = 4;
        e.Colour = kColourFace;
        e.Label.assign(1, '-');
        return e;
    }
    const int32_t count = std::min(GetRecordCount(name), kProbeRecords);
    // A negative count would turn into a huge size in the cast, so it is raised to 0; the test
    // below then skips the read.
    std::vector<TVectorRecord> records(static_cast<size_t>(std::max(count, 0)));
    const bool read = count > kHeaderRecords && ReadFileStart(name, records.data(), count * static_cast<int32_t>(sizeof(TVectorRecord)));
    std::string prefix = "-        #";
    if (!read) {
        e.State = 0;
        e.Colour = kColourFace;
    } else {
        // Record 5 exists here, because a successful read implies more than 12 records.
        e.Colour = GetColourRecordColour(records[5]);
        e.State = 4;
        prefix = "2D       #";
        for (int32_t i = kHeaderRecords; i < count; ++i)
            if (records[static_cast<size_t>(i)].Op == op::Point3D) {
                e.State = 6;
                prefix = "3D       #";
                break;
            }
    }
    // Numbers up to 9 are formatted; 10 has a message of its own and every higher number gets the
    // one for layer 11.
    e.Label = prefix + (n <= 9 ? FormatSmallInt(static_cast<int16_t>(n), 2)
                                : GetMessageText(n == 10 ? kMsgLayer10 : kMsgLayer11, -20));
    return e;
}

void ShowLayerList() {
    TLayerListPanel p;
    // The complete section is read, so that writing it back on Ok preserves the bytes this panel
    // does not edit.
    ReadParamSection(kSpecialCuttingSection, &p.Settings, sizeof p.Settings);
    for (int n = 0; n < kListedWorkLayers; ++n) {
        p.Entries[static_cast<size_t>(n)] = ProbeWorkLayer(n);
        if (p.Settings.Bytes54[n] == 0) p.Entries[static_cast<size_t>(n)].State |= 1;
    }
    p.Panel.X2 = static_cast<int16_t>(ScreenWidth - 1);
    // Both edges are inclusive, hence the + 1: a screen 1024 wide gives X2 = 1023 and X1 = 576.
    p.Panel.X1 = static_cast<int16_t>(p.Panel.X2 - kPanelWidth + 1);
    p.Panel.Y1 = HeaderHeight;
    p.Panel.Y2 = static_cast<int16_t>(p.Panel.Y1 + 16 * kPanelRows - 1);
    p.Panel.Rows = kPanelRows;
    HideSoftwareCursor();
    SwitchToArrowCursor();
    OpenPanel(p.Panel);
    DrawListPanel(p);

    bool store = false, open = true;
    while (open) {
        while (!KeyPressed() && ReadMouseButtons() == 0 && ViewEvent == 0) WaitForMessage();
        // Clearing the flag before the redraw lets the wait above block again; otherwise the loop
        // would repaint without end.
        if (ViewEvent != 0) {
            ViewEvent = 0;
            DrawListPanel(p);
            continue;
        }
        if (KeyPressed()) {
            if (ReadKey() == kKeyEsc) open = false;
            continue;
        }
        ReadMouse(CursorX, CursorY);
        // Kept in a local, so the decision below rests on the buttons as pressed and not on their
        // state after the release.
        const uint8_t buttons = MouseButtons;
        WaitMouseButtonsUp();
        if (buttons == kMouseRight) {
            open = false;
        } else if (buttons == kMouseLeft) {
            if (CursorIn(p.Ok)) {
                store = true;
                open = false;
            } else if (CursorIn(p.Cancel)) {
                open = false;
            } else if (const int option = OptionAtCursor(p); option >= 0) {
                EditOptions(p, option);
            } else {
                for (int n = 0; n < kListedWorkLayers; ++n) {
                    if (!CursorIn(ButtonRect(p, n))) continue;
                    TWorkLayerEntry& e = p.Entries[static_cast<size_t>(n)];
                    // Flips the off bit and stores its opposite: State 4 becomes 5 and Bytes54
                    // gets 0, the next click gives 4 and 1. A layer without a file can be switched
                    // as well.
                    e.State ^= 1;
                    p.Settings.Bytes54[n] = (e.State & 1) == 0 ? 1 : 0;
                    DrawLayerButton(p, n);
                }
            }
        }
    }
    HideSoftwareCursor();
    ClosePanel(p.Panel);
    if (store) WriteParamSection(kSpecialCuttingSection, &p.Settings, sizeof p.Settings);
}

}  // namespace zevo

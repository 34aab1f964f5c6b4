#include "shell/MenuBar.h"

#include <cstring>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "shell/InputLoop.h"
#include "shell/MenuText.h"
#include "shell/PointerHints.h"
#include "shell/ScreenFrame.h"
#include "ui/NotAvailable.h"
#include "ui/Palettes.h"
#include "ui/StatusLine.h"

namespace zevo {

std::string MenuBarText;
TMenuBarEntry MenuBarEntries[kMenuBarEntries + 1];
std::string MenuBarCaptions[kMenuBarEntries + 1];
uint8_t MenuBarHot = 0;
uint8_t MenuBarSwitchFlags = 0;
int16_t MenuBarBlock = 0;
uint8_t WorkLayerShown = 0;
uint8_t PathLayerShown = 0;
int32_t ActionStartTick = 0;
TestSeam<uint32_t()> RunIndicatorClockTestSeam{GetTickCountMs};

namespace {

constexpr uint32_t kMenuBackground = platform::MakeColour(kFrameRed, kFrameGreen, kFrameBlue);
constexpr uint16_t kActiveText = 274;
constexpr uint16_t kInactiveText = 261;
constexpr uint16_t kBoxOff = 260;
constexpr int kTextX = 8;
constexpr int kTextY = 5;
constexpr int kUnderlineY = 15;
constexpr int kSwitchWidth = 25;
constexpr int kSwitchHeight = 26;
// A busy-time counter above this many milliseconds (24 days) restarts from 0.
constexpr int32_t kBusyCounterLimit = 2073600000;
// The records of the current layer looked at for path headers.
constexpr int32_t kRecordsLookedAt = 1000;
// The first code of a block reference.
constexpr int16_t kBlockReference = 9900;
// The code that leaves a workspace; 9999 quits.
constexpr int16_t kWorkspaceEnd = 9998;

// 9900 itself (back, or leave a workspace) and the codes from the workspace end up are
// commands, although they lie in the range of the block references: a workspace bar that
// carries its back and end lines runs them.
bool IsLeaveCommand(int16_t code) { return code == kBlockReference || code >= kWorkspaceEnd; }

int RightEndX() { return MenuBarEntries[kMenuBarEntries].X; }

void DrawSwitch(int x, const char* picture) {
    DrawBitmapResource(x, 0, kSwitchWidth, kSwitchHeight, picture, platform::SRCCOPY);
}

// The entry under x: the first of 1 ... 24 with x at most the X of the next one; 25 when
// there is none.
int EntryAt(int x) {
    for (int i = 1; i < kMenuBarEntries; ++i)
        if (x <= MenuBarEntries[i + 1].X) return i;
    return kMenuBarEntries;
}

// Adds the milliseconds since the command started to the busy-time counter of the general
// settings.
void AddBusyTime(uint32_t now) {
    const uint32_t elapsed = now - static_cast<uint32_t>(ActionStartTick);
    TGeneralSettings s0;
    ReadParamSection(kGeneralSection, &s0, sizeof s0);
    uint32_t counter = static_cast<uint32_t>(s0.BusyMilliseconds);
    if (s0.BusyMilliseconds > kBusyCounterLimit) counter = 0;
    s0.BusyMilliseconds = static_cast<int32_t>(counter + elapsed);
    WriteParamSection(kGeneralSection, &s0, sizeof s0);
}

}  // namespace

// ---- The bar -------------------------------------------------------------------------------------

void LoadMenuBar(int16_t block) {
    MenuBarBlock = block;
    FillRectangleRgb(0, 0, RightEndX(), 16, kMenuBackground);
    MenuBarText.clear();
    for (int line = 1; line <= kMenuBarEntries; ++line) {
        const std::string text = ReadMenuLine(block, line - 1);
        TMenuBarEntry& e = MenuBarEntries[line];
        e.Code = static_cast<int16_t>(MenuLineCode(text));
        e.HotKey = MenuLineHotKey(text);
        const std::string caption = MenuLineCaption(text);
        e.Start = static_cast<uint8_t>(MenuBarText.size());
        e.X = static_cast<int16_t>(GetSmallTextWidth(MenuBarText));
        // The bar's text holds kMenuBarTextLength characters: a caption that would not end
        // within them is left out whole instead of being drawn cut.
        if (!caption.empty() && MenuBarText.size() + caption.size() <= kMenuBarTextLength) {
            MenuBarText += caption + "  ";
            if (MenuBarText.size() > kMenuBarTextLength) MenuBarText.resize(kMenuBarTextLength);
        }
        MenuBarCaptions[line] = caption;
    }
    while (MenuBarText.size() > 1 && MenuBarText.back() == ' ') MenuBarText.pop_back();

    // A switch or palette bar the last bar showed and this one has no room for is blanked:
    // it would stay behind this bar's text and the header below it. The clicks reach the
    // window's right edge again until this bar's own switches narrow them.
    if (MenuBarArea.Visible) MenuBarArea.X2 = static_cast<int16_t>(ScreenWidth);
    const int w = GetSmallTextWidth(MenuBarText) + 8;
    const auto place = [&](int room, int x, uint8_t bit, void (*draw)()) {
        if (w < ScreenWidth - room) {
            MenuBarSwitchFlags |= bit;
            draw();
        } else {
            if (MenuBarSwitchFlags & bit)
                FillRectangleRgb(ScreenWidth - x, 0, ScreenWidth - x + kSwitchWidth - 1, kSwitchHeight - 1,
                                 kMenuBackground);
            MenuBarSwitchFlags &= static_cast<uint8_t>(~bit);
        }
    };
    place(33, 25, kSwitchRunIndicatorShown, [] { DrawRunIndicator(false); });
    place(58, 50, kSwitchLayerKindShown, DrawLayerKindSwitch);
    place(83, 76, kSwitchWorkLayersShown, DrawWorkLayerSwitch);
    place(108, 102, kSwitchPathLayersShown, DrawPathLayerSwitch);

    int right = ScreenWidth;
    if (MenuBarSwitchFlags & kSwitchPathLayersShown)
        right = ScreenWidth - 100;
    else if (MenuBarSwitchFlags & kSwitchWorkLayersShown)
        right = ScreenWidth - 75;
    else if (MenuBarSwitchFlags & kSwitchLayerKindShown)
        right = ScreenWidth - 50;
    else if (MenuBarSwitchFlags & kSwitchRunIndicatorShown)
        right = ScreenWidth - 25;
    const int16_t paletteBarX = static_cast<int16_t>(RightEndX() < right - 156 ? right - 142 : 0);
    if (PaletteBarX > 0 && PaletteBarX != paletteBarX)
        FillRectangleRgb(PaletteBarX - 10, 0, PaletteBarX + 16, kSwitchHeight - 1, kMenuBackground);
    PaletteBarX = paletteBarX;
    DrawTopMenuBar();
}

void SetMenuBarFlags(uint8_t flags) {
    if (flags == MenuBarFlags) return;
    MenuBarFlags = flags;
    DrawTopMenuBar();
    ClearHeader();
}

void DrawTopMenuBar() {
    FillRectangleRgb(0, 0, RightEndX(), 16, kMenuBackground);
    const bool active = (MenuBarFlags & 1) != 0;
    SetDrawMode(platform::R2_COPYPEN, active ? kActiveText : kInactiveText);
    DrawSmallText(kTextX, kTextY, MenuBarText);
    if (active)
        for (int i = 1; i <= kMenuBarEntries; ++i)
            UnderlineMenuBarHotKey(MenuBarEntries[i].X, MenuBarEntries[i].HotKey, MenuBarCaptions[i]);
    MenuBarHot = 0;
}

void UnderlineMenuBarHotKey(int x, uint8_t key, const std::string& caption) {
    if (key == ' ' || key == 0) return;
    for (size_t i = 0; i < caption.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(caption[i]);
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        if (c != key) continue;
        const int left = x + 7 + GetSmallTextWidth(caption.substr(0, i));
        const int width = GetSmallTextWidth(caption.substr(i, 1));
        // A line leaves out its end point: the underline ends at left + width - 1.
        DrawLine(left, kUnderlineY, left + width, kUnderlineY);
        return;
    }
}

void HighlightMenuBarEntry(int entry, bool on) {
    if (entry < 1 || entry >= kMenuBarEntries) return;
    const TMenuBarEntry& e = MenuBarEntries[entry];
    const int length = MenuBarEntries[entry + 1].Start - e.Start - 2;
    const std::string text =
        length > 0 && e.Start < MenuBarText.size() ? MenuBarText.substr(e.Start, static_cast<size_t>(length)) : "";
    const int x = e.X + 7;
    const int width = GetSmallTextWidth(text);
    FillRectangleRgb(x, 1, x + width + 1, 15, ColourNumberToColorRef(on ? kActiveText : kBoxOff));
    SetDrawMode(platform::R2_COPYPEN, on ? kInactiveText : kActiveText);
    DrawSmallText(x + 1, kTextY, text);
    UnderlineMenuBarHotKey(e.X, e.HotKey, text);
    SetCopyMode();
}

void HandleMenuBar() {
    if (!(MenuBarFlags & 1)) return;
    if (MouseButtons != 2) {
        HintMenuBar();
        return;
    }
    if (CursorX >= RightEndX()) return;
    for (;;) {
        const int i = EntryAt(CursorX);
        if (i != MenuBarHot) {
            DrawTopMenuBar();
            HighlightMenuBarEntry(i, true);
            MenuBarHot = static_cast<uint8_t>(i);
            CommandCode = 0;
        }
        const int16_t code = MenuBarEntries[i].Code;
        if (IsLeaveCommand(code)) {
            NoteChosenCommand(static_cast<uint16_t>(code), MenuBarCaptions[i]);
            CommandCode = static_cast<uint16_t>(code);
            CommandReady = 1;
            MouseButtons = 0;
            break;
        }
        // Only a block reference names a block: any other code would empty the side menu.
        if (code >= kBlockReference && code - kBlockReference != CurrentMenuBlock) {
            SelectMenuBlock(static_cast<int16_t>(code - kBlockReference));
            MouseButtons = 0;
        }
        if (MenuStyle == 2) {
            if (code >= kBlockReference) {
                RunPopupMenu(MenuBarEntries[i].X, static_cast<int16_t>(code - kBlockReference));
            } else {
                // No drop-down here: the entry at the bar's right end is taken instead,
                // unless it has no drop-down either, which would repeat for ever.
                const int16_t rightEnd = MenuBarEntries[EntryAt(RightEndX() - 1)].Code;
                if (rightEnd < kBlockReference || IsLeaveCommand(rightEnd)) break;
                CursorX = static_cast<int16_t>(RightEndX() - 1);
            }
        }
        if (!(MenuStyle == 2 && CommandCode == 0 && IsPointerInRect(MenuBarArea))) break;
    }
}

void HintMenuBar() {
    if (CursorX < RightEndX()) UpdatePointerHint(1, 7907);
}

int16_t MenuBarHotKeyX(uint8_t key) {
    for (int i = 1; i <= kMenuBarEntries; ++i)
        if (MenuBarEntries[i].HotKey == key) return MenuBarEntries[i].X;
    return -1;
}

// ---- The switches -----------------------------------------------------------------------------------

void DrawRunIndicator(bool busy) {
    if (!(MenuBarSwitchFlags & kSwitchRunIndicatorShown)) return;
    const uint32_t now = RunIndicatorClockTestSeam();
    if (busy) {
        // 0 marks the idle state: a start at tick 0 is taken as tick 1.
        ActionStartTick = static_cast<int32_t>(now == 0 ? 1 : now);
        DrawSwitch(ScreenWidth - 25, "_LDAktion");
        return;
    }
    // Any tick but 0 is a running command: ticks of 2^31 and more (after 24.8 days of the
    // system's uptime) look negative as signed values and still count.
    if (ActionStartTick != 0) {
        AddBusyTime(now);
        ActionStartTick = 0;
    }
    DrawSwitch(ScreenWidth - 25, "_LDFrei");
}

void DrawLayerKindSwitch() {
    DrawSwitch(ScreenWidth - 50, (MenuBarSwitchFlags & kSwitchLayerHoldsPaths) ? "_LDGLayer3D" : "_LDGLayer2D");
    MenuBarArea.X2 = static_cast<int16_t>(ScreenWidth - 50);
}

void DrawWorkLayerSwitch() {
    if (!(MenuBarSwitchFlags & kSwitchWorkLayersShown)) return;
    DrawSwitch(ScreenWidth - 76, WorkLayerShown ? "_LDWLayer" : "_LDNotWLayer");
    MenuBarArea.X2 = static_cast<int16_t>(ScreenWidth - 76);
}

void DrawPathLayerSwitch() {
    if (!(MenuBarSwitchFlags & kSwitchPathLayersShown)) return;
    DrawSwitch(ScreenWidth - 102, PathLayerShown ? "_LDPLayer" : "_LDNotPLayer");
    MenuBarArea.X2 = static_cast<int16_t>(ScreenWidth - 102);
}

void CheckLayerHoldsPaths() {
    const std::string name = CurrentLayerFileName();
    if (FileOrMatchExists(name)) {
        LayerRecordCount[CurrentLayer] = GetRecordCount(name);
        TFileVar f;
        AssignFileChecked(f, name);
        ResetFileChecked(f, 1, 0);
        TVectorRecord records[kRecordsLookedAt];
        int32_t read = 0;
        if (f.IsOpen()) {
            BlockReadLong(f, records, static_cast<int32_t>(sizeof records), read);
            CloseFileChecked(f);
        }
        bool holdsPaths = false;
        for (int32_t k = 0; k < read / static_cast<int32_t>(sizeof(TVectorRecord)) && !holdsPaths; ++k) {
            const uint8_t op = records[k].Op;
            holdsPaths = op == 12 || op == 150 || op == 151 || op == 155 || op == 156 || op == 157;
        }
        if (holdsPaths)
            MenuBarSwitchFlags |= kSwitchLayerHoldsPaths;
        else
            MenuBarSwitchFlags &= static_cast<uint8_t>(~kSwitchLayerHoldsPaths);
    }
    if (MenuBarSwitchFlags & kSwitchLayerKindShown) {
        DrawLayerKindSwitch();
        DrawWorkLayerSwitch();
        DrawPathLayerSwitch();
    }
}

void ResetMenuBar() {
    MenuBarText.clear();
    for (TMenuBarEntry& e : MenuBarEntries) e = TMenuBarEntry{};
    for (std::string& caption : MenuBarCaptions) caption.clear();
    MenuBarHot = 0;
    MenuBarSwitchFlags = 0;
    MenuBarBlock = 0;
    WorkLayerShown = 0;
    PathLayerShown = 0;
    ActionStartTick = 0;
}

}  // namespace zevo

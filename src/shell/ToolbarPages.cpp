#include "shell/ToolbarPages.h"

#include <initializer_list>

#include "core/CommandIcons.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "ui/GraphicToolbar.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

// The tabs, buttons 1 ... 6: caption message, page code, the page codes that make the tab
// active, its picture when active and when not.
struct TTab {
    int16_t message;
    int16_t code;
    int16_t firstPage, lastPage;  // an inclusive range of page codes
    int16_t extraPage;            // one more page code that makes it active, -1 none
    const char* activeIcon;
    const char* icon;
};

constexpr TTab kTabs[kToolbarTabCount] = {
    {692, 2, 2, 3, 0, "_MenDatei1A", "MenDatei1"},
    {693, 4, 4, 4, 1, "_MenZeichnen3A", "MenZeichnen3"},
    {695, 7, 7, 8, -1, "_MenWBahn1A", "MenWBahn1"},
    {697, 45, 44, 47, -1, "_MenReliefA", "MenRelief"},
    {696, 48, 48, 50, -1, "_MenRelVTRA", "MenRelVTR"},
    {0, 0, 1, 0, -1, "", ""},
};

bool TabIsActiveFor(const TTab& tab, int16_t page) {
    return (page >= tab.firstPage && page <= tab.lastPage) || page == tab.extraPage;
}

// A message read at the given length, trailing blanks removed.
std::string Caption(int16_t number, int16_t length = kToolbarCaptionLength) {
    return GetMessageText(number, static_cast<int16_t>(-length));
}

std::string Cut(std::string text, size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

void AddGap(TToolbarFill& fill) {
    if (fill.next > kToolbarButtonCount) return;
    SetToolbarButton(fill.next, 0, ToolbarPageCaption, "");
    ++fill.next;
}

bool AtRowStart(const TToolbarFill& fill) { return (fill.next - 1) % kToolbarColumns == 0; }

// A tall page: built in icon style on a panel higher than the page's height.
bool IsTallPage(int height) { return MenuStyle == 2 && IconPanelArea.Y2 - IconPanelArea.Y1 > height; }

// One step of a page's sequence.
enum class TStep : uint8_t { Block, Row, Line, Caption };
struct TPageStep {
    TStep kind;
    int16_t value;        // block, or caption message
    int16_t length = 19;  // the caption's length
};

void RunSteps(TToolbarFill& fill, std::initializer_list<TPageStep> steps) {
    for (const TPageStep& step : steps) {
        switch (step.kind) {
            case TStep::Block: AddMenuBlockToToolbar(step.value, fill); break;
            case TStep::Row: StartToolbarRow(fill); break;
            case TStep::Line: SetToolbarRowKind(fill, kRowEtchedLine); break;
            case TStep::Caption: StartCaptionedToolbarRow(fill, Caption(step.value, step.length)); break;
        }
    }
}

constexpr TPageStep B(int16_t block) { return {TStep::Block, block}; }
constexpr TPageStep R{TStep::Row, 0};
constexpr TPageStep L{TStep::Line, 0};
constexpr TPageStep C(int16_t message, int16_t length = 19) { return {TStep::Caption, message, length}; }

void ChooseReliefPage(uint16_t code) {
    CommandCode = code;
    CommandReady = 1;
    GraphicToolbarMode = 2;
}

}  // namespace

// ---- Building a page ----------------------------------------------------------------------------

void BuildToolbar(int16_t pageCode, bool redrawSideMenu) {
    if (!(MenuBarFlags & 4)) return;
    const int16_t p = pageCode;
    const bool r = redrawSideMenu;
    ToolbarPageCaption.clear();
    for (int k = 0; k < kToolbarRows; ++k) {
        ToolbarRowKinds[k] = kRowNoSeparator;
        ToolbarRowCaptions[k].clear();
    }
    ToolbarPage = 0;

    for (int t = 1; t <= kToolbarTabCount; ++t) {
        const TTab& tab = kTabs[t - 1];
        const std::string caption = tab.message != 0 ? Caption(tab.message) : "";
        const bool active = tab.code != 0 && TabIsActiveFor(tab, p);
        SetToolbarButton(t, tab.code, caption, active ? tab.activeIcon : tab.icon);
        if (active) {
            ToolbarPageCaption = caption;
            ToolbarPage = static_cast<uint8_t>(t);
        }
    }
    ToolbarPageCaption = Cut("[" + ToolbarPageCaption + "]", kToolbarCaptionLength);

    TToolbarFill fill;
    if (p == 0 || p == 2 || p == 3) {
        if (r) SelectSideMenuOfBarEntry(1);
        SetToolbarPageCode(3);
        if (IsTallPage(470)) {
            RunSteps(fill, {C(692), B(2), R, C(2399, 20), B(3), R});
            StartCaptionedToolbarRow(fill, "Extras");
            AddMenuBlockToToolbar(10, fill);
        } else {
            RunSteps(fill, {B(2), R, L, B(3), R, L, B(10)});
        }
        FinishToolbarPage();
    } else if (p == 1 || p == 4) {
        if (r) SelectSideMenuOfBarEntry(3);
        SetToolbarPageCode(4);
        if (IsTallPage(665))
            RunSteps(fill, {C(693), B(4), R, C(2885), B(9), R, C(2831, 20), B(5), R, C(694), B(6)});
        else
            RunSteps(fill, {B(4), R, L, B(9), R, L, B(5), R, L, B(6)});
        FinishToolbarPage();
    } else if (p == 7 || p == 8) {
        if (r) SelectSideMenuOfBarEntry(8);
        SetToolbarPageCode(7);
        if (IsTallPage(470))
            RunSteps(fill, {C(1694, 20), B(7), R, C(695), B(8)});
        else
            RunSteps(fill, {B(7), R, L, B(8)});
        FinishToolbarPage();
    } else if (p >= 44 && p <= 47) {
        SetToolbarPageCode(44);
        if (IsTallPage(470))
            RunSteps(fill, {C(3937), B(45), R, C(3938), B(46), R, C(3939), B(47)});
        else
            RunSteps(fill, {B(45), R, L, B(46), R, L, B(47)});
        ChooseReliefPage(9944);
    } else if (p >= 48 && p <= 50) {
        SetToolbarPageCode(48);
        if (IsTallPage(470))
            RunSteps(fill, {C(696), B(48), R, B(49), R, B(50)});
        else
            RunSteps(fill, {B(48), R, B(49), R, B(50)});
        ChooseReliefPage(9948);
    } else {
        AddMenuBlockToToolbar(2, fill);
    }
    while (fill.next <= kToolbarButtonCount) AddGap(fill);
}

void AddMenuBlockToToolbar(int16_t block, TToolbarFill& fill) {
    for (int i = 0; i < kMenuBlockLines && fill.next <= kToolbarButtonCount; ++i) {
        const std::string line = ReadMenuLine(block, i);
        int16_t code = static_cast<int16_t>(MenuLineCode(line));
        const char panel = line[28];
        if (panel == '0') continue;
        if (panel == '2' || panel == '3') StartToolbarRow(fill);
        if (block == 44 && (code == 9946 || code == 9947)) continue;
        const std::string caption = MenuLineCaption(line);
        if (!caption.empty()) {
            std::string icon;
            FindCommandIcon(code, icon);
            SetToolbarButton(fill.next, code, caption, icon);
            ++fill.next;
            fill.emptySeen = false;
        } else {
            if (!fill.emptySeen && !AtRowStart(fill)) AddGap(fill);
            fill.emptySeen = true;
        }
    }
}

void StartToolbarRow(TToolbarFill& fill) {
    while (fill.next <= kToolbarButtonCount && !AtRowStart(fill)) AddGap(fill);
}

void SetToolbarRowKind(TToolbarFill& fill, uint8_t kind) {
    if (fill.next > kToolbarButtonCount) return;
    ToolbarRowKinds[(fill.next - 1) / kToolbarColumns] = kind;
}

void StartCaptionedToolbarRow(TToolbarFill& fill, const std::string& text) {
    StartToolbarRow(fill);
    for (int i = 0; i < kToolbarColumns; ++i) AddGap(fill);
    if (fill.next > kToolbarButtonCount) return;
    const int row = (fill.next - 1) / kToolbarColumns;
    ToolbarRowKinds[row] = kRowCaptionBand;
    ToolbarRowCaptions[row] = Cut(text, kToolbarCaptionLength);
}

// ---- Page ends -------------------------------------------------------------------------------------

void SelectSideMenuOfBarEntry(int entry) {
    if (entry < 1 || entry > kMenuBarEntries) return;
    // Only a block reference names a side menu.
    if (MenuBarEntries[entry].Code < 9900) return;
    const int16_t block = static_cast<int16_t>(MenuBarEntries[entry].Code - 9900);
    if (block == CurrentMenuBlock) return;
    LoadSideMenu(block);
    DrawSideMenu();
    DrawPenButton(CurrentLayer, false);
    ClearIconPanel();
    IconPanelActive = 1;
    DrawTopMenuBar();
    RestoreMenuBlock = CurrentMenuBlock;
}

void FinishToolbarPage() {
    if (InReliefWorkspace) {
        CommandCode = 9998;
        CommandReady = 1;
    } else {
        EnterDefaultCommandMode();
    }
}

void SetToolbarPageCode(int16_t code) {
    ToolbarPageCode = code;
    DrawPenButton(CurrentLayer, false);
}

}  // namespace zevo

// The top menu bar: its entries, the switches that fit, the clicks and drop-downs, the
// busy time of the run indicator and the layer-kind switch.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/Palettes.h"

namespace zevo {
namespace {

namespace script = platform::script;

uint32_t g_now = 0;
uint32_t FakeClock() { return g_now; }

class MenuBarTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Block 0 a bar whose second entry is no block reference; block 1 the relief-like
        // bar; blocks 2 and 4 side menus.
        test::WriteMenuFile(Path("ZEVO.TXT"), {{{"Datei", 'D', 9902}, {"Zeichnen", 'Z', 9904}, {"Info", 'I', 7901}},
                                               {},
                                               {{"Laden", 'L', 3011}, {"Ende", 'E', 9999}},
                                               {},
                                               {{"Linie", 'L', 106}}});
        test::SetUpShellScreen();
        RunIndicatorClockTestSeam = FakeClock;
        g_now = 5000;
    }
    static int EntryMiddle(int entry) {
        return (MenuBarEntries[entry].X + MenuBarEntries[entry + 1].X) / 2 + 8;
    }
    static void ClickEntry(int entry) {
        CursorX = static_cast<int16_t>(EntryMiddle(entry));
        CursorY = 10;
        MouseButtons = 2;
    }
};

TEST_F(MenuBarTest, LoadingTakesTheEntriesAndPlacesEveryFittingSwitch) {
    LoadMenuBar(0);
    EXPECT_EQ(MenuBarText, "Datei  Zeichnen  Info");
    EXPECT_EQ(MenuBarEntries[1].Start, 0);
    EXPECT_EQ(MenuBarEntries[2].Start, 7);
    EXPECT_EQ(MenuBarEntries[3].Start, 17);
    EXPECT_EQ(MenuBarEntries[2].X, GetSmallTextWidth("Datei  "));
    EXPECT_EQ(MenuBarEntries[25].X, GetSmallTextWidth("Datei  Zeichnen  Info  "));
    EXPECT_EQ(MenuBarEntries[2].Code, 9904);
    EXPECT_EQ(MenuBarEntries[3].HotKey, 'I');
    EXPECT_EQ(MenuBarCaptions[2], "Zeichnen");
    EXPECT_EQ(MenuBarSwitchFlags & 0x1E, 0x1E);
    EXPECT_EQ(int{MenuBarArea.X2}, ScreenWidth - 102);
    EXPECT_EQ(PaletteBarX, ScreenWidth - 100 - 142);
    EXPECT_EQ(MenuBarHotKeyX('Z'), MenuBarEntries[2].X);
    EXPECT_EQ(MenuBarHotKeyX('Q'), -1);
}

TEST_F(MenuBarTest, ANarrowWindowDropsTheSwitchesFromTheLeftAndTheBarOfThePalette) {
    LoadMenuBar(0);
    const int w = GetSmallTextWidth(MenuBarText) + 8;
    // Room for the run indicator and the layer kind only.
    platform::ResizeClient(w + 71, 400);
    PumpMessages();
    ComputeScreenLayout();
    LoadMenuBar(0);
    EXPECT_EQ(MenuBarSwitchFlags & 0x1E, kSwitchRunIndicatorShown | kSwitchLayerKindShown);
    EXPECT_EQ(int{MenuBarArea.X2}, ScreenWidth - 50);
    EXPECT_EQ(PaletteBarX, 0);
}

// A short bar (a workspace's) has room for every switch, a long one (the main bar) for
// the run indicator only: back on the long bar, its clicks reach again as far as the
// work and path layer switches had taken, so its last entry answers a click.
TEST_F(MenuBarTest, ALongBarAfterAShortOneTakesClicksUpToItsOwnSwitches) {
    test::WriteMenuFile(Path("ZEVO.TXT"), {{{"Datei", 'D', 9902},
                                            {"Zeichnen", 'Z', 9904},
                                            {"Bearbeiten", 'B', 9902},
                                            {"Einstellungen", 'E', 9904},
                                            {"Werkzeugbahnen", 'W', 9904}},
                                           {{"Relief", 'R', 9902}},
                                           {{"Laden", 'L', 3011}},
                                           {},
                                           {{"Linie", 'L', 106}}});
    LoadMenuBar(0);
    platform::ResizeClient(GetSmallTextWidth(MenuBarText) + 8 + 40, 400);
    PumpMessages();
    ComputeScreenLayout();
    LoadMenuBar(1);
    ASSERT_EQ(int{MenuBarArea.X2}, ScreenWidth - 102) << "the short bar shows every switch";
    LoadMenuBar(0);
    ASSERT_EQ(MenuBarSwitchFlags & 0x1E, kSwitchRunIndicatorShown);
    EXPECT_EQ(int{MenuBarArea.X2}, ScreenWidth);
    MenuStyle = 1;
    SelectMenuBlock(2);
    ClickEntry(5);
    ASSERT_GT(CursorX, ScreenWidth - 102) << "the last entry lies where the path layer switch stood";
    ASSERT_TRUE(IsPointerInRect(MenuBarArea)) << "the last entry of the main bar takes no click";
    HandleMenuBar();
    EXPECT_EQ(MenuBarHot, 5);
    EXPECT_EQ(CurrentMenuBlock, 4);
}

// The program's own bars, German and English: every entry of the main bar starts left of
// the bar's right end and right of the one before, so a click or its Alt key reaches it.
TEST_F(MenuBarTest, EveryEntryOfTheShippedMainBarCanBeReached) {
    for (const char* name : {"/ZEVO.TXT", "/ZEVOEN.TXT"}) {
        SCOPED_TRACE(name);
        test::WriteFileText(Path("ZEVO.TXT"), test::ReadFileText(std::string(ZEVO_DATA_DIR) + name));
        LoadMenuBar(0);
        int entries = 0;
        for (int i = 1; i < kMenuBarEntries && !MenuBarCaptions[i].empty(); ++i, ++entries) {
            EXPECT_LT(MenuBarEntries[i].X, MenuBarEntries[i + 1].X) << MenuBarCaptions[i];
            EXPECT_EQ(MenuBarHotKeyX(MenuBarEntries[i].HotKey), MenuBarEntries[i].X) << MenuBarCaptions[i];
        }
        EXPECT_GE(entries, 16);
        EXPECT_EQ(MenuBarText.substr(MenuBarText.size() - 5), MenuBarCaptions[entries].substr(MenuBarCaptions[entries].size() - 5));
    }
}

// The relief navigator shows side-menu block 15 as its bar: its captions of up to 18
// characters (the menu line's text) show whole.
TEST_F(MenuBarTest, TheReliefNavigatorBarShowsItsCaptionsWhole) {
    const struct {
        const char* file;
        const char* start;  // the bar's first three entries
    } cases[] = {{"/ZEVO.TXT", "Relief-Navigator:  Navigator-Seite  Relief importieren  "},
                 {"/ZEVOEN.TXT", "Relief navigator:  Navigator page  Import relief  "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test::WriteFileText(Path("ZEVO.TXT"), test::ReadFileText(std::string(ZEVO_DATA_DIR) + c.file));
        LoadMenuBar(15);
        EXPECT_EQ(MenuBarText.substr(0, std::string(c.start).size()), c.start);
        EXPECT_EQ(MenuBarEntries[3].X, GetSmallTextWidth(std::string(c.start).substr(0, MenuBarEntries[3].Start)));
        // The bar's text is full before the block's last lines: it ends with a caption whole.
        const std::string& bar = MenuBarText;
        ASSERT_LE(bar.size(), static_cast<size_t>(kMenuBarTextLength));
        bool endsWhole = false;
        for (int i = 1; i <= kMenuBarEntries; ++i) {
            const std::string& caption = MenuBarCaptions[i];
            endsWhole = endsWhole || (!caption.empty() && bar.size() >= caption.size() &&
                                      bar.compare(bar.size() - caption.size(), caption.size(), caption) == 0);
        }
        EXPECT_TRUE(endsWhole) << bar;
    }
}

// ---- The busy time --------------------------------------------------------------------------------

struct BusyCase {
    const char* name;
    int32_t counterBefore;
    uint32_t start;
    uint32_t elapsed;
    int32_t counterAfter;
};

void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

class BusyTimeTest : public MenuBarTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyTimeTest, TheIdleStepAddsTheCommandsMilliseconds) {
    const BusyCase& c = GetParam();
    LoadMenuBar(0);
    TGeneralSettings s0;
    ReadParamSection(kGeneralSection, &s0, sizeof s0);
    s0.BusyMilliseconds = c.counterBefore;
    WriteParamSection(kGeneralSection, &s0, sizeof s0);
    g_now = c.start;
    DrawRunIndicator(true);
    g_now = c.start + c.elapsed;
    DrawRunIndicator(false);
    ReadParamSection(kGeneralSection, &s0, sizeof s0);
    EXPECT_EQ(s0.BusyMilliseconds, c.counterAfter);
    EXPECT_EQ(ActionStartTick, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusyTimeTest,
    ::testing::Values(BusyCase{"Added", 1000, 5000, 1500, 2500},
                      BusyCase{"AtTheLimitStillAdded", 2073600000, 5000, 1500, 2073601500},
                      BusyCase{"AboveTheLimitRestartsAtTheElapsedTime", 2073600001, 5000, 1500, 1500},
                      BusyCase{"AStartTickWithItsHighBitSetCounts", 0, 0x90000000u, 700, 700},
                      BusyCase{"AcrossTheWrapOfTheTickCount", 0, 0xFFFFFF00u, 0x200, 0x200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuBarTest, WithoutTheRunIndicatorNoBusyTimeIsKept) {
    MenuBarSwitchFlags = 0;
    DrawRunIndicator(true);
    EXPECT_EQ(ActionStartTick, 0);
}

// ---- Clicks -----------------------------------------------------------------------------------------

TEST_F(MenuBarTest, AClickOnTheEntryOfTheCurrentSideMenuOnlyHighlightsIt) {
    MenuStyle = 1;
    LoadMenuBar(0);
    SelectMenuBlock(2);
    CommandCode = 41;
    ClickEntry(1);
    HandleMenuBar();
    EXPECT_EQ(MenuBarHot, 1);
    EXPECT_EQ(CurrentMenuBlock, 2);
    EXPECT_EQ(CommandCode, 0);
    EXPECT_EQ(MouseButtons, 2);
}

TEST_F(MenuBarTest, AClickOnAnotherEntrySelectsItsBlock) {
    MenuStyle = 1;
    LoadMenuBar(0);
    SelectMenuBlock(2);
    ClickEntry(2);
    HandleMenuBar();
    EXPECT_EQ(CurrentMenuBlock, 4);
    EXPECT_EQ(MouseButtons, 0);
}

TEST_F(MenuBarTest, AnEntryThatIsNoBlockReferenceLeavesTheSideMenuAlone) {
    MenuStyle = 1;
    LoadMenuBar(0);
    SelectMenuBlock(2);
    ClickEntry(3);
    HandleMenuBar();
    EXPECT_EQ(CurrentMenuBlock, 2);
    EXPECT_EQ(SideMenuCodes[0], 3011);
}

TEST_F(MenuBarTest, InIconStyleAClickOpensTheDropDownOfTheBlock) {
    MenuStyle = 2;
    LoadMenuBar(0);
    SelectMenuBlock(4);
    script::SetDeliverOnWait(true);
    // The drop-down of block 2 below the entry: its items are 17 pixels high from y 20.
    script::Click(script::Button::Left, MenuBarEntries[1].X + 12, 16 + 4 + 17 * 1 + 8);
    ClickEntry(1);
    HandleMenuBar();
    EXPECT_EQ(CurrentMenuBlock, 2);
    EXPECT_EQ(CommandCode, 9999);
    EXPECT_EQ(CommandReady, 1);
}

// The entry under the bar's right end has no drop-down: the repetition ends instead of
// taking that entry again and again.
TEST_F(MenuBarTest, InIconStyleAnEntryBelowTheBlockCodesAtTheRightEndEndsTheRepetition) {
    MenuStyle = 2;
    LoadMenuBar(0);
    SelectMenuBlock(2);
    ClickEntry(3);
    HandleMenuBar();
    EXPECT_EQ(MenuBarHot, 3);
    EXPECT_EQ(CommandCode, 0);
    EXPECT_EQ(CurrentMenuBlock, 2);
}

// A workspace bar carries its back (9900) and end (9998) lines: in either style a click runs
// them as commands instead of taking them for blocks 0 and 98.
TEST_F(MenuBarTest, BackAndEndEntriesRunTheirCommandsInEitherStyle) {
    test::WriteMenuFile(Path("ZEVO.TXT"), {{{"Datei", 'D', 9902}, {"Back", 'B', 9900}, {"Ende", 'E', 9998}},
                                           {},
                                           {{"Laden", 'L', 3011}}});
    for (const uint8_t style : {1, 2}) {
        for (const int entry : {2, 3}) {
            SCOPED_TRACE(std::to_string(style) + "/" + std::to_string(entry));
            MenuStyle = style;
            LoadMenuBar(0);
            SelectMenuBlock(2);
            CommandReady = 0;
            ClickEntry(entry);
            HandleMenuBar();
            EXPECT_EQ(CommandCode, entry == 2 ? 9900 : 9998);
            EXPECT_EQ(CommandReady, 1);
            EXPECT_EQ(CurrentMenuBlock, 2);
            EXPECT_EQ(MouseButtons, 0);
        }
    }
}

TEST_F(MenuBarTest, WithTheEntriesInactiveAClickDoesNothing) {
    MenuBarFlags = 6;
    LoadMenuBar(0);
    SelectMenuBlock(2);
    CommandCode = 41;
    ClickEntry(2);
    HandleMenuBar();
    EXPECT_EQ(MenuBarHot, 0);
    EXPECT_EQ(CurrentMenuBlock, 2);
    EXPECT_EQ(CommandCode, 41);
}

// ---- The layer-kind switch ----------------------------------------------------------------------------

struct LayerKindCase {
    const char* name;
    int headerAt;  // the record that is a path header, -1 none
    bool holdsPaths;
};

void PrintTo(const LayerKindCase& c, std::ostream* os) { *os << c.name; }

class LayerKindTest : public MenuBarTest, public ::testing::WithParamInterface<LayerKindCase> {};

TEST_P(LayerKindTest, OnlyTheFirstThousandRecordsAreLookedAt) {
    const LayerKindCase& c = GetParam();
    std::vector<TVectorRecord> records(1200, TVectorRecord{10, 1.0f, 2.0f, 0.0f});
    if (c.headerAt >= 0) records[static_cast<size_t>(c.headerAt)].Op = 150;
    test::WriteRecordFile(Path("Layer3.TMP"), records);
    CurrentLayer = 3;
    MenuBarSwitchFlags = kSwitchLayerHoldsPaths;
    CheckLayerHoldsPaths();
    EXPECT_EQ((MenuBarSwitchFlags & kSwitchLayerHoldsPaths) != 0, c.holdsPaths);
    EXPECT_EQ(LayerRecordCount[3], 1200);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerKindTest,
                         ::testing::Values(LayerKindCase{"NoHeader", -1, false},
                                           LayerKindCase{"HeaderAtTheThousandthRecord", 999, true},
                                           LayerKindCase{"HeaderBeyondTheFirstThousand", 1000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevo

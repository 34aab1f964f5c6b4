#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::TTestMenuLine;

class MenuTextTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Block 0 a bar, block 1 the menu of most tests, block 2 blank, block 3 a popup.
        test::WriteMenuFile(Path("ZEVO.TXT"), {
                                                  {{"Datei", 'D', 9902}},
                                                  {{"Kopf:", ' ', 0},
                                                   {"Linie", 'l', 106},
                                                   {"Kreis", 'K', 100},
                                                   {},
                                                   {"Beenden", 'B', 9999}},
                                                  {},
                                                  {{"Eins", 'E', 11}, {"Zwei", 'Z', 12}, {}, {}, {"Fuenf", 'F', 15}},
                                              });
        test::SetUpShellScreen();
    }
};

TEST_F(MenuTextTest, LoadingTakesCaptionsHotKeysAndCodesOfTheBlock) {
    LoadSideMenu(1);
    EXPECT_EQ(CurrentMenuBlock, 1);
    EXPECT_EQ(SideMenuLastIndex, 4);
    EXPECT_EQ(SideMenuCaptions[0], "Kopf:");
    EXPECT_EQ(SideMenuCodes[0], 0);
    EXPECT_EQ(SideMenuCaptions[1], "Linie");
    EXPECT_EQ(SideMenuHotKeys[1], 'L');  // upper-cased when loaded
    EXPECT_EQ(SideMenuCodes[1], 106);
    EXPECT_EQ(SideMenuCodes[4], 9999);
    EXPECT_TRUE(SideMenuCaptions[3].empty());
    for (int i = 0; i < kMenuBlockLines; ++i) EXPECT_EQ(SideMenuStates[i], 1) << i;
    EXPECT_EQ(SideMenuHighlight, -1);
}

// The text line editor (block 20) shows values beside its labels: in both languages every
// label keeps its whole text up to its colon once a value stands beside it.
TEST_F(MenuTextTest, TheTextLineEditorsLabelsStayWholeBesideTheirValues) {
    constexpr int kTextLineEditorBlock = 20;
    for (const char* file : {"ZEVODE.TXT", "ZEVOEN.TXT"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(file));
        int labels = 0;
        for (int i = 0; i < kMenuBlockLines; ++i) {
            const size_t at = size_t{kTextLineEditorBlock} * 1092 + size_t(i) * 42;
            ASSERT_LE(at + 18, bytes.size());
            std::string caption(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + 18));
            caption.erase(caption.find_last_not_of(' ') + 1);
            const size_t colon = caption.find(':');
            if (colon == std::string::npos) continue;
            ++labels;
            SideMenuCaptions[i] = caption;
            ShowMenuItemValue(i, "100.000", 274);
            EXPECT_EQ(SideMenuCaptions[i].substr(0, colon + 1), caption) << i;
        }
        EXPECT_GE(labels, 10);
    }
}

TEST_F(MenuTextTest, ABlankBlockLeavesItemZeroAsTheOnlySeparator) {
    LoadSideMenu(2);
    EXPECT_EQ(SideMenuLastIndex, 0);
    EXPECT_EQ(SideMenuCodes[0], 0);
    EXPECT_TRUE(SideMenuCaptions[0].empty());
}

TEST_F(MenuTextTest, BlocksBeyondTheFileGiveEmptyMenus) {
    LoadSideMenu(40);
    EXPECT_EQ(SideMenuLastIndex, 0);
    for (int i = 0; i < kMenuBlockLines; ++i) {
        EXPECT_TRUE(SideMenuCaptions[i].empty());
        EXPECT_EQ(SideMenuCodes[i], 0);
    }
}

TEST_F(MenuTextTest, SelectingBlockMinusOneEmptiesTheSideMenu) {
    SelectMenuBlock(1);
    CommandCode = 77;
    SelectMenuBlock(-1);
    EXPECT_EQ(SideMenuLastIndex, -1);
    EXPECT_EQ(CommandCode, 0);
    for (int i = 0; i < kMenuBlockLines; ++i) EXPECT_TRUE(SideMenuCaptions[i].empty());
}

TEST_F(MenuTextTest, AShortLastLineCountsAsBlank) {
    // The file ends in the middle of the third line of block 1.
    std::string bytes = test::ReadFileText(Path("ZEVO.TXT")).substr(0, kMenuBlockSize + 2 * kMenuLineSize + 20);
    CloseMenuTextFile();
    test::WriteFileText(Path("ZEVO.TXT"), bytes);
    OpenMenuTextFile();
    LoadSideMenu(1);
    EXPECT_EQ(SideMenuCodes[1], 106);
    EXPECT_EQ(SideMenuCodes[2], 0);
    EXPECT_TRUE(SideMenuCaptions[2].empty());
    EXPECT_EQ(SideMenuLastIndex, 1);
}

// A line of 10,000 characters (the caption of "Kreis" edited by hand) once shifted every
// record behind it: the file is read through an aligned copy in which the line is cut at
// its record, so the items behind it keep their codes and hot keys; a short line is filled
// with blanks, and the event log names each such line.
TEST_F(MenuTextTest, ALineLongerThanItsRecordIsCutAndTheRestStaysAligned) {
    std::string bytes = test::ReadFileText(Path("ZEVO.TXT"));
    const size_t kreis = kMenuBlockSize + 2 * kMenuLineSize;  // block 1, line 2
    const std::string longLine = bytes.substr(kreis, kMenuLineText) + std::string(10000 - kMenuLineText, 'x');
    bytes.replace(kreis, kMenuLineText, longLine);
    const size_t blank = kMenuBlockSize * 2 + 10000 - kMenuLineText;  // block 2, line 0
    bytes.replace(blank, kMenuLineText, "Kurz");
    CloseMenuTextFile();
    test::WriteFileText(Path("ZEVO.TXT"), bytes);
    OpenMenuTextFile();

    LoadSideMenu(1);
    EXPECT_EQ(SideMenuCodes[2], 100);
    EXPECT_EQ(SideMenuCaptions[2], "Kreis");
    EXPECT_EQ(SideMenuCodes[4], 9999);
    EXPECT_EQ(SideMenuHotKeys[4], 'B');
    EXPECT_EQ(SideMenuLastIndex, 4);
    LoadSideMenu(3);
    EXPECT_EQ(SideMenuCodes[0], 11);
    EXPECT_EQ(SideMenuCaptions[4], "Fuenf");
    EXPECT_EQ(FindMenuCaption(9999).substr(0, 7), "Beenden");
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    EXPECT_NE(log.find("\"ZEVO.TXT\" Zeile 29: 10000 Zeichen statt 40"), std::string::npos) << log;
    EXPECT_NE(log.find("\"ZEVO.TXT\" Zeile 53: 4 Zeichen statt 40"), std::string::npos) << log;
    LoadSideMenu(2);
    EXPECT_EQ(SideMenuCaptions[0], "Kurz");
    EXPECT_EQ(SideMenuCodes[0], 0);

    // Mended by hand: the file itself is read again.
    CloseMenuTextFile();
    test::WriteMenuFile(Path("ZEVO.TXT"), {{}, {{"Neu", 'N', 77}}});
    OpenMenuTextFile();
    LoadSideMenu(1);
    EXPECT_EQ(SideMenuCodes[0], 77);
}

struct SuffixCase {
    const char* name;
    const char* caption;
    const char* text;
    const char* expected;
};

void PrintTo(const SuffixCase& c, std::ostream* os) { *os << c.name; }

class MenuItemSuffixTest : public MenuTextTest, public ::testing::WithParamInterface<SuffixCase> {};

TEST_P(MenuItemSuffixTest, KeepsTheLabelAndAppendsTheText) {
    const SuffixCase& c = GetParam();
    LoadSideMenu(1);
    SideMenuCaptions[1] = c.caption;
    SetMenuItemSuffix(1, c.text);
    EXPECT_EQ(SideMenuCaptions[1], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuItemSuffixTest,
    ::testing::Values(SuffixCase{"ColonAfterFive", "Tiefe:1.000", "2.500", "Tiefe:2.500"},
                      SuffixCase{"NoColon", "Werkzeugwechsel", "X", "WerkzeugwX"},
                      SuffixCase{"ColonBeyondNine", "Zustellungstiefe:1", "7", "Zustellun7"},
                      SuffixCase{"CutTo21", "Abc:", "123456789012345678901234", "Abc:12345678901234567"},
                      SuffixCase{"ShortCaption", "Ab", "xy", "Abxy"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTextTest, APopupOfCaptionsOnLinesOneTwoAndFiveShowsFiveItems) {
    TChoiceMenu menu;
    uint16_t codes[kMenuBlockLines + 1] = {};
    EXPECT_EQ(BuildPopupMenu(3, menu, codes), 5);
    EXPECT_EQ(menu.Items[0].str(), "Eins");
    EXPECT_EQ(menu.Items[1].str(), "Zwei");
    EXPECT_EQ(menu.Items[2].str(), "\x01");  // separators
    EXPECT_EQ(menu.Items[3].str(), "\x01");
    EXPECT_EQ(menu.Items[4].str(), "Fuenf");
    EXPECT_TRUE(menu.Items[5].empty());  // trailing empty items end the list
    EXPECT_EQ(codes[1], 11);
    EXPECT_EQ(codes[5], 15);
    EXPECT_EQ(menu.ItemStates[0], 0x81);
    EXPECT_EQ(menu.Options, 0);
}

TEST_F(MenuTextTest, APopupChoiceSetsTheLinesCode) {
    script::SetDeliverOnWait(true);
    // Items of 17 pixels from y 16 + 4 (no caption), text from x 12 inside the menu.
    script::Click(script::Button::Left, 100 + 12, 16 + 4 + 17 * 4 + 8);
    RunPopupMenu(100, 3);
    EXPECT_EQ(CommandCode, 15);
    EXPECT_EQ(CommandReady, 1);
}

TEST_F(MenuTextTest, ACancelledPopupOrANegativeBlockLeavesCodeZero) {
    CommandCode = 55;
    RunPopupMenu(100, -1);
    EXPECT_EQ(CommandCode, 0);
    script::SetDeliverOnWait(true);
    script::TypeChar(27);
    CommandCode = 55;
    RunPopupMenu(100, 3);
    EXPECT_EQ(CommandCode, 0);
}

TEST_F(MenuTextTest, FindMenuCaptionGivesTheFirstLineOfTheCodeAsItStands) {
    CloseMenuTextFile();
    test::WriteMenuFile(Path("ZEVO.TXT"), {{{"Erster", ' ', 50}, {"Mitte", ' ', 0}},
                                           {{"Zweiter", ' ', 50}, {"Ganz lange Zeile 123", ' ', 60}}});
    OpenMenuTextFile();
    EXPECT_EQ(FindMenuCaption(50), std::string("Erster") + std::string(13, ' '));
    // Columns 1-19: a caption of 20 characters loses its last one.
    EXPECT_EQ(FindMenuCaption(60), "Ganz lange Zeile 12");
    EXPECT_EQ(FindMenuCaption(4711), "");
}

// The pixel row of the hot-key underline of item `index` across the side panel.
std::vector<uint32_t> UnderlineRow(int index) {
    std::vector<uint32_t> row;
    const int y = SideMenuItemTop(index) + 14;
    for (int x = SideMenuArea.X1; x <= ScreenWidth; ++x) row.push_back(platform::GetPixelValue(DrawDC, x, y));
    return row;
}

TEST_F(MenuTextTest, TheHotKeyIsUnderlinedOnlyWhenTheCaptionHoldsIt) {
    LoadSideMenu(1);
    SideMenuCaptions[1] = "kreislinie";  // lower case: underlined for the key "L"
    SideMenuHotKeys[1] = 'Q';
    DrawSideMenuItem(1, false);
    const std::vector<uint32_t> plain = UnderlineRow(1);
    SideMenuHotKeys[1] = 'L';
    DrawSideMenuItem(1, false);
    const std::vector<uint32_t> underlined = UnderlineRow(1);
    const int from = 25 + GetLabelTextWidth("kreis");
    const int to = from + GetLabelTextWidth("l") - 1;
    int changed = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == underlined[i]) continue;
        ++changed;
        EXPECT_GE(static_cast<int>(i), from);
        EXPECT_LE(static_cast<int>(i), to);
    }
    EXPECT_GT(changed, 0);
}

TEST_F(MenuTextTest, TheHighlightFollowsThePointerWithinTheItems) {
    SelectMenuBlock(1);
    CursorX = static_cast<int16_t>(MenuPanelX + 40);
    CursorY = static_cast<int16_t>(SideMenuArea.Y1 + kSideMenuItemPitch * 3 + 5);
    TrackSideMenuHighlight();
    EXPECT_EQ(SideMenuHighlight, 2);
    EXPECT_EQ(SideMenuHoverPrev, 2);
    // Below the last item nothing changes.
    CursorY = static_cast<int16_t>(SideMenuArea.Y1 + kSideMenuItemPitch * 9);
    TrackSideMenuHighlight();
    EXPECT_EQ(SideMenuHighlight, 2);
}

TEST_F(MenuTextTest, ChoosingADisabledItemGivesCodeZero) {
    SelectMenuBlock(1);
    SideMenuStates[2] = 0;
    SideMenuHighlight = 2;
    MouseButtons = 2;
    ChooseSideMenuItem();
    EXPECT_EQ(CommandReady, 1);
    EXPECT_EQ(CommandCode, 0);
}

TEST_F(MenuTextTest, AHeadingIsNeverChosen) {
    SelectMenuBlock(1);
    SideMenuHighlight = 0;
    MouseButtons = 2;
    CommandCode = 41;
    ChooseSideMenuItem();
    EXPECT_EQ(CommandReady, 0);
    EXPECT_EQ(CommandCode, 41);
}

TEST_F(MenuTextTest, TheIconPanelPageOfABlock) {
    struct Case {
        int16_t block, page;
    } cases[] = {{-1, -1}, {0, 2}, {2, 2}, {3, 2}, {10, 2}, {1, 4}, {4, 4}, {5, 4},
                 {6, 4},   {9, 4}, {7, 7}, {8, 7}, {44, 44}, {48, 48}, {29, 29}};
    for (const Case& c : cases) EXPECT_EQ(IconPanelPageOfBlock(c.block), c.page) << c.block;
}

// The built menu text file: every block's hot keys lie in their captions, the main side
// menu holds the quit command, every line carries a number in its code columns.
TEST_F(MenuTextTest, TheBuiltMenuFileIsWellFormed) {
    const std::string bytes = test::ReadFileText(std::string(ZEVO_DATA_DIR) + "/ZEVO.TXT");
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(bytes.size() % kMenuBlockSize, 0u);
    bool quit = false;
    for (size_t at = 0; at < bytes.size(); at += kMenuLineSize) {
        const std::string line = bytes.substr(at, kMenuLineText);
        EXPECT_EQ(bytes.substr(at + 40, 2), "\r\n");
        int errorPos = 0;
        const int code = ParseInteger(line.substr(36, 4), errorPos);
        EXPECT_EQ(errorPos, 0) << "line " << at / kMenuLineSize;
        if (at / kMenuBlockSize == 2 && code == 9999) quit = true;
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(test::ReadFileText(std::string(ZEVO_DATA_DIR) + "/ZEVOEN.TXT").size(), bytes.size());
}

// The NC item of the main side menu asks for the layers to write (3185). 3188 and 3189
// repeat the last export with the stored layer choice when the auto-export mode is off
// (its factory setting), so a first NC program would hold every layer unasked.
TEST_F(MenuTextTest, TheSideMenuNcItemAsksForTheLayers) {
    for (const char* name : {"/ZEVO.TXT", "/ZEVOEN.TXT"}) {
        SCOPED_TRACE(name);
        const std::string bytes = test::ReadFileText(std::string(ZEVO_DATA_DIR) + name);
        ASSERT_GE(bytes.size(), 3u * kMenuBlockSize);
        std::vector<int> codes;
        for (size_t at = 2 * kMenuBlockSize; at < 3 * kMenuBlockSize; at += kMenuLineSize) {
            int errorPos = 0;
            codes.push_back(ParseInteger(bytes.substr(at + 36, 4), errorPos));
        }
        EXPECT_NE(std::find(codes.begin(), codes.end(), 3185), codes.end());
        EXPECT_EQ(std::find(codes.begin(), codes.end(), 3189), codes.end());
        EXPECT_EQ(std::find(codes.begin(), codes.end(), 3188), codes.end());
    }
}

}  // namespace
}  // namespace zevo

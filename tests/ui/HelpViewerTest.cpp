/*
 * Tests the help from its text files to the screen: reading a topic, the copy made for an editor,
 * the layout and painting of the text page, the display window and the popup beside the cursor.
 * Most tests write small help files into the test's program folder, choose editor or window
 * through a settings bit, script the user's input and then make the help call. The script has to
 * come first, because the call returns only after the scripted input has closed the help. What was
 * shown is read afterwards from the script's records and from shared program state such as
 * TextPage, KeyQueueCount and the mouse variables.
 */
#include "ui/HelpViewer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/DisplayWindow.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "ui/D_Fenster.h"
#include "ui/Palettes.h"
#include "ui/TextPage.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

class HelpViewerTest : public test::ProgramFolderTest {
protected:
    // The parameter store is loaded once the base class has set up the folder; HelpInEditor reads
    // and writes a section of it.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
    }
    void WriteHelp(const std::string& name, const std::string& text) { test::WriteFileText(Path(name), text); }
    // Reads through WorkFolder what WriteHelp wrote through Path, so both must name the same
    // folder. The result of the read goes into found; the lines come back without the topic line.
    // The topic is kept on the heap, as it can hold 400 lines of 100 characters.
    std::vector<std::string> Read(const std::string& name, int16_t topic, bool& found) {
        auto t = std::make_unique<THelpTopic>();
        found = ReadHelpTopicFrom(WorkFolder + name, topic, *t);
        std::vector<std::string> lines;
        for (int i = 0; i < t->Count; ++i) lines.push_back(t->Lines[i].str());
        return lines;
    }
    // Bit 0 of Options106 sends the help to the editor. The section is read first and written back
    // whole, so the other settings and bits stay: 6 becomes 7 when switched on, and 7 becomes 6
    // when switched off.
    void HelpInEditor(bool on) {
        TGeneralSettings settings{};
        ReadParamSection(kGeneralSection, &settings, sizeof settings);
        settings.Options106 = static_cast<uint8_t>(on ? (settings.Options106 | 1) : (settings.Options106 & ~1));
        WriteParamSection(kGeneralSection, &settings, sizeof settings);
    }
};

// ---- The file --------------------------------------------------------------------------------

TEST_F(HelpViewerTest, ATopicIsFoundByItsNumberWithLeadingZerosOrBlanksOnly) {
    // The number stands right-aligned in the four places behind "#": "0005" and "   5" are topic
    // 5, while "5   " with its blanks behind is not found. The next topic line ends a topic, so 5
    // gives its two lines and nothing of 6.
    bool found = false;
    WriteHelp("zeros.txt", "#0004 Vier\r\nvier\r\n#0005 Fuenf\r\neins\r\nzwei\r\n#0006 Sechs\r\n");
    EXPECT_EQ(Read("zeros.txt", 5, found), (std::vector<std::string>{"eins", "zwei"}));
    EXPECT_TRUE(found);
    WriteHelp("blanks.txt", "#   5 Fuenf\r\neins\r\n");
    EXPECT_EQ(Read("blanks.txt", 5, found), std::vector<std::string>{"eins"});
    EXPECT_TRUE(found);
    WriteHelp("behind.txt", "#5    Fuenf\r\neins\r\n");
    EXPECT_TRUE(Read("behind.txt", 5, found).empty());
    EXPECT_FALSE(found);
}

TEST_F(HelpViewerTest, ATopicAtTheEndKeepsItsLastLineAndLongTopicsAreCut) {
    bool found = false;
    WriteHelp("end.txt", "#0001 A\r\nx\r\n#0002 B\r\nerste\r\nletzte");
    EXPECT_EQ(Read("end.txt", 2, found), (std::vector<std::string>{"erste", "letzte"}));
    std::string text = "#0003 Lang\r\n";
    for (int i = 0; i < 450; ++i) text += "Zeile " + std::to_string(i) + std::string(120, '.') + "\r\n";
    WriteHelp("long.txt", text);
    const auto lines = Read("long.txt", 3, found);
    ASSERT_EQ(lines.size(), 400u);
    EXPECT_EQ(lines[399].size(), 100u);
}

// The copy starts with the title without "#0008 ". The markers "!", "%" and "|" go but their text
// stays, while the picture line and the includes $0000 and $9999 leave no line at all. Includes
// are expanded one level deep: $1234 brings in "eins" and its own "$0008" as plain text, so two
// topics that include each other cannot loop.
TEST_F(HelpViewerTest, TheEditorCopyExpandsIncludesAndDropsMarkers) {
    WriteHelp("H4Help.TXT",
              "#0008 Acht\r\n!hervor\r\n%fest\r\n&Bild 10 20\r\n|Ende\r\n$0000\r\n$9999\r\n$1234\r\ntext\r\n"
              "#1234 Eingebunden\r\neins\r\n$0008\r\n");
    HelpInEditor(true);
    // The editor's closing is scripted before the help call that opens it.
    script::EditorClose();
    CommandCode = 8;
    ShowHelpForCommand();
    EXPECT_EQ(test::ReadFileText(Path("H4HELP.TMP")), "Acht\r\nhervor\r\nfest\r\nEnde\r\neins\r\n$0008\r\ntext\r\n");
    EXPECT_EQ(CommandCode, 0);
    ASSERT_EQ(script::EditorsShown().size(), 1u);
}

// Topic 9 is only in H4Helpde.txt, which is searched when the main file lacks a topic, yet its
// include $1234 is still taken from H4Help.TXT.
TEST_F(HelpViewerTest, IncludesComeFromTheMainFileAndAMissingTopicSaysSo) {
    WriteHelp("H4Help.TXT", "#1234 Eingebunden\r\naus der Hauptdatei\r\n");
    WriteHelp("H4Helpde.txt", "#0009 Neun\r\n$1234\r\n");
    HelpInEditor(true);
    script::EditorClose();
    ShowHelp(9);
    EXPECT_EQ(test::ReadFileText(Path("H4HELP.TMP")), "Neun\r\naus der Hauptdatei\r\n");
    // A topic in neither file says so in a box; the editor does not open again and its
    // copy stays as it was.
    script::PushBoxAnswer(platform::IDOK);
    ShowHelp(77);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, "Hilfe nicht gefunden!");  // the German message file
    // The one editor counted here is that of topic 9 above.
    EXPECT_EQ(script::EditorsShown().size(), 1u);
    EXPECT_EQ(test::ReadFileText(Path("H4HELP.TMP")), "Neun\r\naus der Hauptdatei\r\n");
}

// Writes no help file of its own, so it reads the texts that the test folder already holds.
TEST_F(HelpViewerTest, TheInstalledHelpTextsHaveTopicsOfTheCommands) {
    bool found = false;
    // 7802 is the number-entry help that point input offers after a wrong count; 20, 701,
    // 3185 and 9929 are commands of the menu bar's menus and of the main side menu.
    for (int16_t topic : {20, 41, 701, 3011, 3098, 3185, 7802, 7903, 9929, 9999}) {
        EXPECT_FALSE(Read("H4Help.TXT", topic, found).empty()) << topic;
        EXPECT_FALSE(Read("H4HELPEN.TXT", topic, found).empty()) << topic;
    }
}

// ---- The text page -----------------------------------------------------------------------------

TEST_F(HelpViewerTest, PictureLinesTakeTheirRows) {
    struct Case {
        const char* line;
        const char* name;
        int rows, height, width;
    };
    // A picture takes its height divided by the 14-pixel row, rounded up: 30 gives 3 rows, 28
    // exactly 2, and the default height of 80 gives 6. The default size of 256 by 80 applies as a
    // whole when the height is missing, so the 120 of "&Bild 120" is dropped. An unreadable width
    // gives 0 and the height after it is not reached, which leaves 80.
    const Case cases[] = {
        {"&Bild 120 30", "Bild", 3, 30, 120},
        {"&Bild", "Bild", 6, 80, 256},
        {"&Bild 120", "Bild", 6, 80, 256},  // a width without a height
        {"&Bild 120 28", "Bild", 2, 28, 120},
        {"&Bild x 30", "Bild", 6, 80, 0},   // the width read as far as it goes
    };
    for (const Case& c : cases) {
        std::string name;
        int16_t rows, height, width;
        ParsePictureLine(c.line, name, 255, rows, height, width);
        EXPECT_EQ(name, c.name) << c.line;
        EXPECT_EQ(rows, c.rows) << c.line;
        EXPECT_EQ(height, c.height) << c.line;
        EXPECT_EQ(width, c.width) << c.line;
    }
}

// Three lines give a lower edge of 4 * 14 - 1 = 55. With 60 lines the window height sets the
// limit: 600 / 14 is 42, less 4 plus 2 makes 40 rows and an edge of 559. The scroll range still
// covers the whole text, 62 * 14 - 1 = 867.
TEST_F(HelpViewerTest, APageWithMoreRowsThanTheWindowHoldsScrollsAndIsWider) {
    test::OpenTestWindow(800, 600);
    ScreenWidth = 800;
    ScreenHeight = 600;
    std::vector<ShortString<100>> lines(3, ShortString<100>("kurz"));
    OpenTextPage("#0001 Titel", 3, lines.data());
    ASSERT_NE(TextPage, nullptr);
    EXPECT_EQ(TextPage->Scrolls, 0);
    EXPECT_EQ(TextPage->Title.str(), "'Titel'");
    EXPECT_EQ(TextPage->Y2, (3 - 1 + 2) * 14 - 1);
    // Both pages hold lines of the same text, so the 18 pixels by which the second is wider come
    // from scrolling alone.
    const int16_t narrow = TextPage->X2;
    std::vector<ShortString<100>> many(60, ShortString<100>("kurz"));
    // Opened while the first page is still there; the single CloseTextPage at the end must leave
    // no page.
    OpenTextPage("#0001 Titel", 60, many.data());
    EXPECT_EQ(TextPage->Scrolls, 1);
    EXPECT_EQ(TextPage->X2, narrow + 18);
    EXPECT_EQ(TextPage->Y2, (600 / 14 - 4 + 2) * 14 - 1);
    int32_t h, w, l, t, range, extra;
    std::string caption;
    GetTextPageLayout(h, w, l, t, range, caption, 255, extra);
    EXPECT_EQ(range, (60 + 2) * 14 - 1);
    CloseTextPage();
    EXPECT_EQ(TextPage, nullptr);
}

// The logo in the lower right of a help page is drawn only where it covers no text: a page
// of short lines shows it, a page whose last lines run through its place does not.
TEST_F(HelpViewerTest, TheLogoOfAPageStaysOffItsText) {
    // The logo is read from the picture folders, so they have to be in the test folder before the
    // page is painted.
    test::CopyPictureFolders(Folder());
    test::OpenTestWindow(800, 600);
    ScreenWidth = 800;
    ScreenHeight = 600;
    InitScreenPalette();
    const uint32_t ground = platform::MakeColour(255, 255, 180), black = platform::MakeColour(0, 0, 0);
    // Pixels of the logo's place that are neither the page's ground nor black text.
    auto logoPixels = [&] {
        // The place searched is 98 by 61 pixels, ending 15 pixels inside the right and lower
        // edges. It is worked out from TextPage at each call, so a page must be open and painted.
        const int x2 = TextPage->X2 - 15, y2 = (TextPage->LineCount + 2) * kTextPageRowHeight - 1 - 15;
        int n = 0;
        for (int y = y2 - 60; y <= y2; ++y)
            for (int x = x2 - 97; x <= x2; ++x) {
                const uint32_t c = platform::GetPixelValue(DrawDC, x, y);
                n += c != ground && c != black;
            }
        return n;
    };
    const std::string wide(60, 'W');
    std::vector<ShortString<100>> lines(12, ShortString<100>("kurz"));
    // One wide line at the top fixes the page's width while staying above the logo's rows. The
    // second page is therefore just as wide, and both counts look at the same place.
    lines[0] = ShortString<100>(wide);  // the page's width
    OpenTextPage("#0001 Titel", 12, lines.data());
    PaintTextPage();
    EXPECT_GT(logoPixels(), 200) << "no logo on a page of short lines";
    // The last five lines now run through the logo's rows at full width.
    for (size_t i = 7; i < 12; ++i) lines[i] = ShortString<100>(wide);
    OpenTextPage("#0001 Titel", 12, lines.data());
    PaintTextPage();
    EXPECT_EQ(logoPixels(), 0) << "the logo was drawn over the text";
    CloseTextPage();
}

// ---- The display window --------------------------------------------------------------------------

class DisplayWindowTest : public HelpViewerTest {
protected:
    // Topic 20 has a heading and 60 lines, too many for the 600-pixel window, so it scrolls; topic
    // 21 has one line and does not. The base set-up comes first because HelpInEditor needs the
    // parameter store it loads.
    void SetUp() override {
        HelpViewerTest::SetUp();
        test::OpenTestWindow(800, 600);
        ScreenWidth = 800;
        ScreenHeight = 600;
        InitScreenPalette();
        std::string text = "#0020 Lange Hilfe\r\n!Ueberschrift\r\n";
        for (int i = 0; i < 60; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
        WriteHelp("H4Help.TXT", text + "#0021 Kurz\r\nnur eine Zeile\r\n");
        HelpInEditor(false);
        script::SetDeliverOnWait(true);
    }
};

TEST_F(DisplayWindowTest, ALeftClickDoesNothingAndARightClickCloses) {
    // The check runs between the two clicks, while the help call is still waiting, and finds the
    // window there after the left click.
    script::Click(Button::Left, 20, 20);
    script::Check([] { EXPECT_EQ(script::DisplayWindowsShown().size(), 1u); });
    script::Click(Button::Right, 20, 20);
    uint16_t code = 21;
    ShowHelpForCode(code, true);
    ASSERT_EQ(script::DisplayWindowsShown().size(), 1u);
    const script::ShownDisplayWindow& shown = script::DisplayWindowsShown()[0];
    EXPECT_EQ(shown.caption, "'Kurz'");
    EXPECT_EQ(shown.scrollRange, 0);
    EXPECT_EQ(MouseButtons, 4);
    EXPECT_EQ(MouseX, 0);  // the help call clears it
    // The page: light yellow with the line in black.
    const script::Picture& page = script::LastDisplayPicture();
    // 0xFFFFB4 is red 255, green 255, blue 180.
    EXPECT_EQ(page.At(2, 2), 0xFFFFB4u);
    // The first text row lies one row of 14 pixels below the top, at y 14 to 27. A single black
    // pixel is enough, so the test does not depend on the shapes of the letters.
    int black = 0;
    for (int x = 8; x < 60; ++x)
        for (int y = 14; y < 28; ++y) black += page.At(x, y) == 0;
    EXPECT_GT(black, 0);
    EXPECT_EQ(TextPage, nullptr);
}

TEST_F(DisplayWindowTest, TheWheelScrollsOneIncrementAndClosesWithTheRightButtonHeld) {
    // The position goes 0, 1, 2 and back to 1 increment, which tells real scrolling in both
    // directions from a wheel that merely jumps to a fixed place. The last turn comes with the
    // right button down and ends the call.
    script::Wheel(-1, 20, 20);
    script::Check([] { EXPECT_EQ(script::DisplayWindowsShown()[0].scrollPosition, platform::kDisplayScrollIncrement); });
    script::Wheel(-1, 20, 20);
    script::Wheel(1, 20, 20);
    script::Check([] { EXPECT_EQ(script::DisplayWindowsShown()[0].scrollPosition, platform::kDisplayScrollIncrement); });
    script::MouseDown(Button::Right, 20, 20);
    script::Wheel(-1, 20, 20);
    ShowHelpTopic(20);
    EXPECT_GT(script::DisplayWindowsShown()[0].scrollRange, 0);
    // One notch of the wheel is 120, negative for a turn down; the turn that closed the window
    // stays readable here.
    EXPECT_EQ(MouseWheelDelta, -120);
}

TEST_F(DisplayWindowTest, KeysTypedInTheWindowDoNotReachTheProgramAfterwards) {
    script::TypeText("ab");
    script::PressKey(platform::VK_NEXT);
    // Shows that the keys did arrive in the queue; without it the zero at the end would prove
    // nothing. Three keys make at least four entries, so a key can take more than one.
    script::Check([] { EXPECT_GE(KeyQueueCount, 4); });
    script::Click(Button::Right, 20, 20);
    ShowHelpTopic(21);
    EXPECT_EQ(KeyQueueCount, 0);
}

TEST_F(DisplayWindowTest, AMissingTopicSaysSoInABoxAndTheProgramTakesTheNextKey) {
    // Topics in neither file, and ones whose topic line has no lines (in the main file or
    // the fallback); both display choices: the box answers, no page or editor is left
    // open, and the key typed next reaches the program.
    WriteHelp("H4Help.TXT", "#0040 Leer\r\n#0041 Voll\r\neins\r\n");
    WriteHelp("H4Helpde.txt", "#0042 Nur Titel\r\n");
    const struct {
        uint16_t code;
        bool inEditor;
    } cases[] = {{77, false}, {40, false}, {77, true}, {42, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Clears the boxes, windows and editors recorded in the round before, so that each round
        // counts its own. Delivery on waiting has to be switched on again after it.
        script::Reset();
        script::SetDeliverOnWait(true);
        HelpInEditor(c.inEditor);
        script::PushBoxAnswer(platform::IDOK);
        script::TypeChar('x');
        uint16_t code = c.code;
        ShowHelpForCode(code, true);
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        EXPECT_EQ(script::BoxesShown()[0].text, "Hilfe nicht gefunden!");  // the German message file
        EXPECT_TRUE(script::DisplayWindowsShown().empty());
        EXPECT_TRUE(script::EditorsShown().empty());
        EXPECT_EQ(ReadKey(), 'x');
    }
}

// Escape is used up by the window. The "n" is not yet in the queue when the help returns; it is
// delivered when ReadKey waits for it.
TEST_F(DisplayWindowTest, EscapeClosesThePageAndItsCharacterDoesNotReachTheProgram) {
    script::TypeChar(27);
    script::TypeChar('n');
    ShowHelpTopic(21);
    ASSERT_EQ(script::DisplayWindowsShown().size(), 1u);
    EXPECT_EQ(KeyQueueCount, 0);
    EXPECT_EQ(ReadKey(), 'n');
}

// The function keys count on without a gap, F10 as 68 and F11 as 69. With the second argument true
// the digits run from 120 for "1" to 129 for "0", which counts as the tenth. A plain "Z" gives 0,
// as it is no extended key.
TEST_F(DisplayWindowTest, ExtendedKeysGoIntoTheKeyQueueAsTheProgramReadsThem) {
    EXPECT_EQ(DisplayWindowKeyCode(platform::VK_PRIOR, false), 73);
    EXPECT_EQ(DisplayWindowKeyCode(platform::VK_DELETE, false), 83);
    EXPECT_EQ(DisplayWindowKeyCode(platform::VK_F1 + 9, false), 68);   // F10
    EXPECT_EQ(DisplayWindowKeyCode(platform::VK_F1 + 10, false), 69);  // F11
    EXPECT_EQ(DisplayWindowKeyCode('1', true), 120);
    EXPECT_EQ(DisplayWindowKeyCode('0', true), 129);
    EXPECT_EQ(DisplayWindowKeyCode('Z', true), 44);
    EXPECT_EQ(DisplayWindowKeyCode('Z', false), 0);
}

// ---- The popup ------------------------------------------------------------------------------------

TEST_F(DisplayWindowTest, ThePopupShowsTheFirstLinesAndNotForAnEmptyStart) {
    // A line starting with "|" ends the popup's text, so topic 30 shows "eins" and "zwei" but not
    // "mehr". Topic 31 starts with an empty line and 32 with "|", which leaves nothing to show.
    WriteHelp("H4Help.TXT",
              "#0030 Kurz\r\neins\r\nzwei\r\n|\r\nmehr\r\nnoch mehr\r\n#0031 Leer\r\n\r\ntext\r\n#0032 Strich\r\n|x\r\n");
    CursorX = 400;
    CursorY = 100;
    GraphicArea.Y2 = 580;
    TPopupPanel panel;
    ASSERT_TRUE(ShowHelpPopup(30, panel));
    EXPECT_EQ(panel.Rows, 4);  // two lines, the hint and one more
    // The panel starts 32 pixels below the cursor at y 100; the graphic area down to 580 leaves
    // room for it there.
    EXPECT_EQ(panel.Y1, 132);
    CloseHelpPanel(panel);
    EXPECT_EQ(panel.Rows, 0);
    EXPECT_FALSE(ShowHelpPopup(31, panel));
    EXPECT_FALSE(ShowHelpPopup(32, panel));
    EXPECT_FALSE(ShowHelpPopup(99, panel));
    // A refused popup leaves the panel at 0 rows, so there is nothing to close.
    EXPECT_EQ(panel.Rows, 0);
}

// A topic that includes another shows the included lines, not its "$" line: here three
// rows and the row below them, where "$0041" would have given two.
TEST_F(DisplayWindowTest, ThePopupShowsTheLinesOfAnIncludedTopic) {
    WriteHelp("H4Help.TXT", "#0040 Liste\r\neins\r\n$0041\r\n#0041 Andere\r\nzwei\r\ndrei\r\n|\r\nmehr\r\n");
    CursorX = 400;
    CursorY = 100;
    GraphicArea.Y2 = 580;
    TPopupPanel panel;
    // The "|" stands in the included topic and still ends the popup, so "mehr" is not among the
    // three lines.
    ASSERT_TRUE(ShowHelpPopup(40, panel));
    EXPECT_EQ(panel.Rows, 5);  // three lines, the hint and one more
    CloseHelpPanel(panel);
}

// No help text of either language puts an include line ("$" and a topic number) or a
// topic line ("#" and a number) on the screen: neither in the popup beside the cursor nor
// on the page.
TEST_F(DisplayWindowTest, TheInstalledHelpShowsNoIncludeOrTopicNumber) {
    struct Case {
        const char* language;
        const char* file;  // the help file of the language, in the program folder
    };
    const Case cases[] = {{"DE", "H4Helpde.txt"}, {"EN", "H4HELPEN.TXT"}};
    // Static, so that the watcher can reach it without a capture.
    static std::vector<std::string> drawn;
    script::SetTextDrawnWatcher([](int, int, const std::string& text) { drawn.push_back(text); });
    CursorX = 400;
    CursorY = 100;
    GraphicArea.Y2 = 580;
    for (const Case& c : cases) {
        const std::string help = test::ReadFileText(Path(c.file));
        ASSERT_FALSE(help.empty()) << c.file;
        // Each language's text takes the place of the main file, where topics and includes are
        // looked up first.
        test::WriteFileText(Path("H4Help.TXT"), help);
        std::vector<int> topics;
        // Takes the four characters behind each "#" at the start of a line; stoi skips leading
        // blanks, so "   5" gives 5.
        for (size_t at = 0; at < help.size(); at = help.find('\n', at) + 1) {
            if (help[at] == '#' && at + 5 <= help.size()) topics.push_back(std::stoi(help.substr(at + 1, 4)));
            // Without this the last line would never end the loop: npos + 1 wraps round to 0 and
            // the search would start again at the top.
            if (help.find('\n', at) == std::string::npos) break;
        }
        // Guards against a file in which hardly any topic was recognised, which would let the loop
        // below pass without testing much.
        ASSERT_GT(topics.size(), 100u) << c.file;
        for (int topic : topics) {
            drawn.clear();
            TPopupPanel panel;
            if (ShowHelpPopup(static_cast<int16_t>(topic), panel)) CloseHelpPanel(panel);
            // Queued before ShowHelp, which waits in the window until this click closes it.
            script::Click(Button::Right, 20, 20);
            ShowHelp(static_cast<int16_t>(topic));
            ASSERT_FALSE(drawn.empty()) << c.language << " topic " << topic;
            // Looks for "$" or "#" directly before a digit: "$0041" fails, a "#" followed by a
            // blank does not. The cast to unsigned char is needed because isdigit is undefined for
            // negative values, which umlauts can have as plain char.
            for (const std::string& text : drawn)
                for (size_t i = 0; i + 1 < text.size(); ++i)
                    EXPECT_FALSE((text[i] == '$' || text[i] == '#') &&
                                 std::isdigit(static_cast<unsigned char>(text[i + 1])))
                        << c.language << " topic " << topic << ": \"" << text << "\"";
        }
    }
    // The watcher is taken off so that text drawn by later tests is no longer collected.
    script::SetTextDrawnWatcher(nullptr);
}

}  // namespace
}  // namespace zevo

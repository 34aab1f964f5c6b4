#include "ui/PageRangeEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/TextEntryPanel.h"

namespace zevo {
namespace {

using test::Typed;

namespace script = platform::script;
using test::ClickAt;
using test::Key;
using test::Type;
using test::UserStage;

// The panel of placement 5 and width 35 on the 1024 x 768 test screen: W = 296, the
// centre (504, 368) gives X1 356 -> 352 and Y1 333 -> 320; X2 648, Y2 390; OK strictly
// inside 600 ... 622 and Abbruch 622 ... 644, both between y 324 and 346.
constexpr int kX1 = 352, kY1 = 320, kX2 = 648, kY2 = 390;
constexpr int kOkX = 611, kCancelX = 633, kButtonY = 335;

// The stages that type a text.
std::vector<int> Marked(const TPageRangeFlags& flags) {
    std::vector<int> marked;
    for (int i = 0; i < kPageRangeCount; ++i)
        if (flags[static_cast<size_t>(i)] != 0) marked.push_back(i);
    return marked;
}

std::vector<int> Span(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
}

class PageRangeEntryTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        test::SetUpDialogScreen();
        SoundMode = 1;  // beeps are heard (and recorded)
    }
    // Runs the entry with the stages; the flags start all set, so that clearing shows.
    uint8_t Run(const std::vector<UserStage>& stages, int16_t placement = 5) {
        MouseButtons = 0;
        flags.fill(1);
        test::QueueStages(stages);
        uint8_t exitCode = 0;
        EditPageRange("(Werkzeuge: 1,3,7-11 15)", "Werkzeug #", flags, placement, 35, exitCode);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        return exitCode;
    }
    TPageRangeFlags flags{};
};

// ---- The list ---------------------------------------------------------------------------------

TEST_F(PageRangeEntryTest, ListsMarkTheirNumbers) {
    const struct {
        const char* text;
        bool valid;
        std::vector<int> marked;
    } cases[] = {
        {"1,3,7-11 15", true, {1, 3, 7, 8, 9, 10, 11, 15}},  // a blank separates like a comma
        {"1 -3", true, {1, 2, 3}},
        {"1- 3", true, {1, 2, 3}},
        {"1 - 3", true, {1, 2, 3}},
        {"2-4-6", true, Span(2, 6)},  // the end of one range starts the next
        {"-5", true, {5}},            // a leading minus is ignored
        {"5-", true, {}},
        {"1,5-", true, {1}},
        {"1-,4", true, Span(1, 4)},   // a comma without digits keeps the range open
        {"  0,199", true, {0, 199}},
        {"", true, {}},
        {"7,7", true, {7}},
        {"5-3", false, {}},
        {"200", false, {}},
        {"190-210", false, Span(190, 199)},  // marked before the fault; the caller ignores them
        {"0-4000000000", false, {}},         // too long to read: no range is marked
        {"1,99999999999", false, {1}},
    };
    for (const auto& c : cases) {
        TPageRangeFlags marks{};
        EXPECT_EQ(ParsePageRange(c.text, marks), c.valid) << "\"" << c.text << "\"";
        EXPECT_EQ(Marked(marks), c.marked) << "\"" << c.text << "\"";
    }
}

TEST_F(PageRangeEntryTest, RangeToAHugeNumberEndsAtTheFirstNumberBeyond199) {
    TPageRangeFlags marks{};
    EXPECT_FALSE(ParsePageRange("0-2000000000", marks));
    EXPECT_EQ(Marked(marks), Span(0, 199));
}

// ---- The dialog -------------------------------------------------------------------------------

TEST_F(PageRangeEntryTest, ConfirmedListsGiveTheirFlags) {
    const struct {
        const char* name;
        std::vector<UserStage> stages;
        std::vector<int> marked;
    } cases[] = {
        {"1 - 3 and F1", Typed("1 - 3"), Span(1, 3)},
        {"-5", Typed("-5"), {5}},
        {"0,199", Typed("0,199"), {0, 199}},
        {"empty and F1", {}, {}},
        {"the OK button", Typed("12"), {12}},
        {"Enter stays in the field", Typed("7"), {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UserStage> stages = c.stages;
        if (std::string(c.name) == "the OK button") {
            stages.push_back(ClickAt(kOkX, kButtonY));
        } else if (std::string(c.name) == "Enter stays in the field") {
            stages.push_back(Type(13));
            stages.push_back(Key(platform::VK_F1));
        } else {
            stages.push_back(Key(platform::VK_F1));
        }
        EXPECT_EQ(Run(stages), kExitAccept);
        EXPECT_EQ(Marked(flags), c.marked);
        EXPECT_TRUE(script::BoxesShown().empty());
        EXPECT_FALSE(test::ChangedArea().any) << "the screen under the panel is put back";
    }
}

TEST_F(PageRangeEntryTest, WrongListWarnsAndCancels) {
    for (const char* text : {"5-3", "200", "190-210"}) {
        script::Reset();
        script::SetScripted(true);
        script::PushBoxAnswer(platform::IDOK);
        std::vector<UserStage> stages = Typed(text);
        stages.push_back(Key(platform::VK_F1));
        EXPECT_EQ(Run(stages), kExitCancel) << text;
        ASSERT_EQ(script::BoxesShown().size(), 1u) << text;
        EXPECT_EQ(script::BoxesShown()[0].text, "Fehler in der Zahleneingabe!");
    }
}

TEST_F(PageRangeEntryTest, CancelClearsTheFlagsWithoutAWarning) {
    const struct {
        const char* name;
        std::vector<UserStage> stages;
    } cases[] = {
        {"Esc", {Type('4'), Type(27)}},
        {"Abbruch", {Type('4'), ClickAt(kCancelX, kButtonY)}},
        {"right button", {Type('4'), ClickAt(100, 600, script::Button::Right)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.stages), kExitCancel);
        EXPECT_EQ(Marked(flags), std::vector<int>{});
        EXPECT_TRUE(script::BoxesShown().empty());
    }
}

TEST_F(PageRangeEntryTest, CharacterOutsideTheSetBeepsAndReopensWithTheText) {
    // "1.5" is refused; the panel opens again with it: two Backspaces leave "1", and "-3"
    // typed after a Backspace is appended (only the first key typed replaces the text).
    std::vector<UserStage> stages = Typed("1.5");
    stages.push_back(Key(platform::VK_F1));
    stages.push_back(Type(8));
    stages.push_back(Type(8));
    for (UserStage s : Typed("-3")) stages.push_back(s);
    stages.push_back(Key(platform::VK_F1));
    EXPECT_EQ(Run(stages), kExitAccept);
    EXPECT_EQ(script::BeepsHeard().size(), 1u);
    EXPECT_EQ(Marked(flags), Span(1, 3));
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(PageRangeEntryTest, CaptionStripDragsThePanelAndTheFieldGoesWithIt) {
    test::TChangedArea moved;
    const std::vector<UserStage> stages = {
        test::Press(400, kY1 + 10), test::MoveTo(480, kY1 - 150), test::Release(480, kY1 - 150),
        test::Do([&] { moved = test::ChangedArea(); }), Type('9'), Key(platform::VK_F1)};
    EXPECT_EQ(Run(stages), kExitAccept);
    EXPECT_EQ(Marked(flags), std::vector<int>{9});
    ASSERT_TRUE(moved.any);
    EXPECT_EQ(moved.x1, kX1 + 80);
    EXPECT_EQ(moved.y1, kY1 - 160);  // cell-aligned: whole rows
    EXPECT_FALSE(test::ChangedArea().any);
}

TEST_F(PageRangeEntryTest, PlacementsPutThePanelOnTheGrid) {
    // W = 296 for width 35; the centre of the test screen is (504, 368).
    const struct {
        int16_t placement;
        int x1, y1;
    } cases[] = {
        {1, 40, 48},          // the graphics area's corner (40, 52), rounded
        {3, 720, 48},         // 1023 - 296 = 727
        {5, kX1, kY1},
        {0, kX1, kY1},
        {12, kX1, kY1},
        {7, 40, 688},         // 767 - 70 = 697
        {9, 720, 688},
    };
    for (const auto& c : cases) {
        test::TChangedArea area;
        MouseButtons = 0;
        test::FillPattern();
        test::QueueStages({test::Do([&] { area = test::ChangedArea(); }), Type(27)});
        std::string text;
        uint8_t exitCode = 0;
        RunTextEntryPanel("Titel", "Text", text, 0, c.placement, 35, exitCode);
        test::FinishStages();
        EXPECT_EQ(exitCode, kExitCancel);
        ASSERT_TRUE(area.any) << c.placement;
        EXPECT_EQ(area.x1, c.x1) << c.placement;
        EXPECT_EQ(area.y1, c.y1) << c.placement;
        EXPECT_EQ(area.x2, c.x1 + 296) << c.placement;
    }
    EXPECT_EQ(kX2 - kX1, 296);
    EXPECT_EQ(kY2 - kY1, 70);
}

TEST_F(PageRangeEntryTest, FilteredTextPutsTheTextBackOnCancel) {
    std::string text = "abc";
    test::QueueStages({Type('x'), Type(27)});
    uint8_t exitCode = 0;
    EditFilteredText("Titel", "Text", text, 255, 0, "", 5, 20, exitCode);
    test::FinishStages();
    EXPECT_EQ(exitCode, kExitCancel);
    EXPECT_EQ(text, "abc");

    // An empty set allows every character; the text is cut to the maximum length.
    test::QueueStages({Type('x'), Type('.'), Key(platform::VK_F1)});
    EditFilteredText("Titel", "Text", text, 4, 0, "", 5, 20, exitCode);
    test::FinishStages();
    EXPECT_EQ(exitCode, kExitAccept);
    EXPECT_EQ(text, "abcx");
}

}  // namespace
}  // namespace zevo

// The export aids: the menu's items and the files they act on, the two small forms (short
// segments, corner rounding) and the one rounding per run of the menu.
#include "exchange/ExportAids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The menu's choices, one per run of the menu loop; each may queue what the user does in
// the aid it starts. An empty queue cancels.
struct Choice {
    // Counts from 1 as the menu does, so item 12 is Items[11] of the recorded menu.
    int item;
    std::vector<std::string> typed;  // typed into the aid's form, then F1; {"\x1b"} cancels it
};
// Kept in a function-level static because Run fills the queue while ScriptedMenu, a free function
// installed as the menu seam, empties it.
std::deque<Choice>& Choices() {
    static std::deque<Choice> choices;
    return choices;
}
std::vector<TChoiceMenu>& MenusShown() {
    static std::vector<TChoiceMenu> menus;
    return menus;
}

// Stands in for the user at the menu. It records the menu before setting Choice, so the copies in
// MenusShown hold what the caller prepared. The extra call after the last choice finds the queue
// empty and ends the loop.
void ScriptedMenu(TChoiceMenu& menu) {
    MenusShown().push_back(menu);
    if (Choices().empty()) {
        menu.Choice = 0;
        return;
    }
    // Taken as a copy, because pop_front would leave a reference to the front element dangling.
    const Choice c = Choices().front();
    Choices().pop_front();
    // The keys are queued before the menu returns, so they already wait when the chosen aid opens
    // its form. Each text gets its own F1.
    for (const std::string& text : c.typed) {
        if (text == "\x1b") {
            script::TypeChar(27);
        } else {
            // An empty text types nothing, so only F1 arrives and the form is confirmed with the
            // value it shows.
            script::TypeText(text);
            script::PressKey(platform::VK_F1);
        }
    }
    menu.Choice = static_cast<int16_t>(c.item);
}

// What the hooks of the higher folders were called with.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
// back. The expected calls therefore do not depend on the test's folder.
std::string Base(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// Replaces the menu and the hooks with recorders. The tests then compare the recorded calls, the
// message boxes and the contents of "VekAR1.TMP".
class ExportAidsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        script::SetDeliverOnWait(true);
        // These statics outlive a test, so entries of an earlier one must go before the next
        // starts.
        Choices().clear();
        MenusShown().clear();
        Calls().clear();
        RunExportAidsMenuTestSeam = ScriptedMenu;
        ShowMachineHpglJobListHook = [](const std::string& f) { Calls().push_back("joblist " + Base(f)); };
        StartFileAtToolObjectHook = [](const std::string& f) { Calls().push_back("toolobject " + Base(f)); };
        // Records CommandCode as it stands during the call. Run sets 3193 beforehand, so another
        // number in the entry shows that the aid changed the code for this view.
        Show3DLayerViewHook = [](uint8_t flags) {
            Calls().push_back("3d " + std::to_string(flags) + " code " + std::to_string(CommandCode));
            return false;
        };
        ShowMillingSimulationHook = [](const std::string& f) { Calls().push_back("simulation " + Base(f)); };
        // Boxes up to this point belong to the set-up and do not count for NewBoxTexts.
        boxMark_ = test::Boxes().size();
    }
    void TearDown() override {
        // The seam and the hooks are global; left set, they would act in tests of other fixtures
        // too.
        RunExportAidsMenuTestSeam = nullptr;
        ShowMachineHpglJobListHook = nullptr;
        StartFileAtToolObjectHook = nullptr;
        Show3DLayerViewHook = nullptr;
        ShowMillingSimulationHook = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Plays one opening of the menu with the given choices. An empty queue afterwards proves that
    // the menu came back after each choice, and the unchanged 3193 proves that an aid which set
    // its own command code put the old one back.
    void Run(std::vector<Choice> choices) {
        Choices().assign(choices.begin(), choices.end());
        CommandCode = 3193;
        ShowExportAids(WorkFilePath("VekAR1.TMP"));
        EXPECT_TRUE(Choices().empty());
        EXPECT_EQ(CommandCode, 3193);
    }
    // Counts from the set-up and not from the latest Run, so a test with several runs sees their
    // boxes added up.
    std::vector<std::string> NewBoxTexts() const {
        std::vector<std::string> texts;
        for (size_t i = boxMark_; i < test::Boxes().size(); ++i) texts.push_back(test::Boxes()[i].text);
        return texts;
    }
    std::vector<TVectorRecord> Paths() { return test::ReadRecordFile(Path("VekAR1.TMP")); }
    size_t boxMark_ = 0;
};

// Two right-angled corners; the rounding replaces the second one (the one after the
// contour start stays) by points of a curve.
std::vector<TVectorRecord> Corner() {
    return {{op::ContourStart, 0, 0, 0}, {op::Point, 20, 0, 0}, {op::Point, 20, 20, 0}, {op::Point, 0, 20, 0}};
}

// The limit of one rounding belongs to one opening of the menu: the first Run chooses item 7 twice
// and gets a refusal, the second Run may round again.
TEST_F(ExportAidsTest, ASecondRoundingInOneRunIsRefusedAndTheNextRunMayRoundAgain) {
    test::WriteRecordFile(Path("VekAR1.TMP"), Corner());
    // Answers the refusal box of the second choice. That choice types nothing, since the refusal
    // comes in place of the form.
    script::PushBoxAnswer(platform::IDOK);
    Run({{7, {"2"}}, {7, {}}});
    const std::vector<TVectorRecord> once = Paths();
    EXPECT_GT(once.size(), Corner().size()) << "the corner is rounded";
    ASSERT_EQ(NewBoxTexts().size(), 1u);
    EXPECT_TRUE(test::Contains(NewBoxTexts()[0], "schon verrundet")) << NewBoxTexts()[0];
    // The typed distance is also stored, which the second Run relies on when it confirms the form
    // without typing.
    TTravelCopySettings s{};
    ReadParamSection(kTravelCopySection, &s, sizeof s);
    EXPECT_FLOAT_EQ(s.Value21, 2.0f);

    // Leaving the menu and opening it again allows one more rounding; its form shows the
    // stored distance, confirmed as it is.
    Run({{7, {""}}});
    // Still the one box of the first Run, so the second Run was not refused.
    EXPECT_EQ(NewBoxTexts().size(), 1u);
    // Compares with the result of the first rounding, not with the original corner, so a run that
    // did nothing would fail here.
    EXPECT_NE(test::RecordBytes(Paths()), test::RecordBytes(once));
}

// Only a rounding that was carried out uses up the one allowed per run. After Esc the second
// choice still gets its form and rounds by 1, without a refusal box.
TEST_F(ExportAidsTest, ACancelledCornerFormChangesNothingAndLeavesTheRoundingOpen) {
    test::WriteRecordFile(Path("VekAR1.TMP"), Corner());
    Run({{7, {"\x1b"}}, {7, {"1"}}});
    EXPECT_TRUE(NewBoxTexts().empty());
    EXPECT_GT(Paths().size(), Corner().size());
}

// The shortest segment between two successive points of a contour.
float ShortestSegment(const std::vector<TVectorRecord>& records) {
    // Stays 1e9 when no point follows another record, so a file without segments passes a lower
    // bound check.
    float shortest = 1e9f;
    for (size_t i = 1; i < records.size(); ++i) {
        // The way to a contour start is a move between contours and not a segment. The first point
        // after a start does count, measured from the start.
        if (records[i].Op != op::Point) continue;
        const float dx = records[i].X - records[i - 1].X, dy = records[i].Y - records[i - 1].Y;
        shortest = std::min(shortest, std::hypot(dx, dy));
    }
    return shortest;
}

TEST_F(ExportAidsTest, ShortSegmentsBelowTheTypedMinimumGo) {
    const std::vector<TVectorRecord> paths{{op::ContourStart, 0, 0, 0},
                                           {op::Point, 10, 0, 0},
                                           {op::Point, 10.3f, 0, 0},
                                           {op::Point, 20, 0, 0}};
    test::WriteRecordFile(Path("VekAR1.TMP"), paths);
    // Makes sure the input really holds a segment below the minimum (10 to 10.3), as the check
    // after the run would otherwise prove nothing.
    ASSERT_NEAR(ShortestSegment(paths), 0.3f, 1e-5);
    Run({{6, {"0.5"}}});
    // The small allowance covers float rounding in the distance.
    EXPECT_GE(ShortestSegment(Paths()), 0.5f - 1e-5f);
    TTravelCopySettings s{};
    ReadParamSection(kTravelCopySection, &s, sizeof s);
    EXPECT_FLOAT_EQ(s.Value4, 0.5f);

    // A cancelled form leaves the file and the stored length alone.
    test::WriteRecordFile(Path("VekAR1.TMP"), paths);
    Run({{6, {"\x1b"}}});
    EXPECT_EQ(test::RecordBytes(Paths()), test::RecordBytes(paths));
}

// The same contour is run twice, first alone and then behind a record with Op 150. Only the second
// run may reach the simulation hook; the first ends with a message.
TEST_F(ExportAidsTest, TheSimulationNeedsToolRecords) {
    test::WriteRecordFile(Path("VekAR1.TMP"), Corner());
    script::PushBoxAnswer(platform::IDOK);
    Run({{12, {}}});
    ASSERT_EQ(NewBoxTexts().size(), 1u);
    EXPECT_TRUE(test::Contains(NewBoxTexts()[0], "Keine Bearbeitungsbahnen")) << NewBoxTexts()[0];
    EXPECT_TRUE(Calls().empty());

    std::vector<TVectorRecord> withTool{{150, 1, 2, 3}};
    for (const TVectorRecord& r : Corner()) withTool.push_back(r);
    test::WriteRecordFile(Path("VekAR1.TMP"), withTool);
    Run({{12, {}}});
    // The hook gets the name of the path file, and exactly once over both runs.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"simulation VekAR1.TMP"}));
}

// Items 10 and 11 share one hook and differ in the flags and the command code they pass: 8 with
// 1201, 9 with 1202. Run checks afterwards that 3193 is back.
TEST_F(ExportAidsTest, TheAidsOfOtherFoldersGetTheCalculatedPathsAndTheirCommandCode) {
    test::WriteRecordFile(Path("VekAR1.TMP"), Corner());
    Run({{4, {}}, {5, {}}, {10, {}}, {11, {}}});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"joblist VekAR1.TMP", "toolobject VekAR1.TMP", "3d 8 code 1201",
                                                 "3d 9 code 1202"}));
}

TEST_F(ExportAidsTest, AidsOfFoldersNotFilledInSayTheyAreNotAvailableYet) {
    test::WriteRecordFile(Path("VekAR1.TMP"), Corner());
    const struct {
        int item;
        const char* routine;
    } cases[] = {{4, "ShowMachineHpglJobList"}, {5, "StartFileAtToolObject"}, {10, "Show3DLayerView"}};
    // SetUp installed recorders for these hooks. Cleared here, they leave the aids without a
    // routine to call; the next SetUp installs them again.
    ShowMachineHpglJobListHook = nullptr;
    StartFileAtToolObjectHook = nullptr;
    Show3DLayerViewHook = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        script::PushBoxAnswer(platform::IDOK);
        const size_t before = test::Boxes().size();
        Run({{c.item, {}}});
        EXPECT_EQ(test::Boxes().size(), before + 1);
        // Must stop the test on null, because building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(LastStandInRoutine, nullptr);
        EXPECT_EQ(std::string(LastStandInRoutine), c.routine);
    }
}

// The menu shows each aid whole in either language.
TEST_F(ExportAidsTest, TheMenuShowsItsItemsWhole) {
    struct Case {
        const char* language;
        std::string simulation, edit;  // items 12 and 1; DOS code page
    };
    // \x84 is the a umlaut in the DOS code page. The escape ends before the s, which is no hex
    // digit.
    const Case cases[] = {
        {"DE", "Fr\x84s-Simulation", "Werkzeuge bearbeiten"},
        {"EN", "Milling simulation", "Edit tools"},
    };
    for (const Case& c : cases) {
        // Set before the run, since the menu takes its texts while it is being built.
        test::UseMessagesOf(c.language);
        // Drops the menu of the previous language, so that index 0 is the one shown by this run.
        MenusShown().clear();
        Run({});
        ASSERT_EQ(MenusShown().size(), 1u);
        EXPECT_EQ(MenusShown()[0].Items[11].str(), c.simulation) << c.language;
        EXPECT_EQ(MenusShown()[0].Items[0].str(), c.edit) << c.language;
    }
    // The other tests look for German texts in menus and boxes.
    test::UseMessagesOf("DE");
}

TEST_F(ExportAidsTest, TheMenuOffersFourteenAidsWithHelpLast) {
    Run({});
    ASSERT_EQ(MenusShown().size(), 1u);
    const TChoiceMenu& menu = MenusShown()[0];
    EXPECT_EQ(menu.Title.str(), "Exporthilfen");
    // Index 13 is item 14, the last one; the empty text at index 14 shows that no further item
    // follows.
    EXPECT_FALSE(menu.Items[13].str().empty());
    EXPECT_TRUE(menu.Items[14].str().empty());
    EXPECT_EQ(menu.ItemStates[13], 33);
    // Index 6 is item 7, the corner rounding.
    EXPECT_EQ(menu.ItemPictures[6].str(), "EckRund");
    ASSERT_NE(menu.InfoLines, nullptr);
}

}  // namespace
}  // namespace zevo

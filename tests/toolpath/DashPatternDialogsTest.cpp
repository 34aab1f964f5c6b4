// The dash-pattern chooser and editor, driven by a scripted user: choosing a pattern,
// cancelling, editing lengths (with the count and period that follow from them) and the
// preview rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ScreenPixels.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "toolpath/DashPatternDialogs.h"
#include "ui/Palettes.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::Key;
using test::QueueStages;
using test::UserStage;

// The middles of the chooser's areas (the panel stands at the screen's top left).
constexpr int kRowX = 208;
// Rows stand 24 pixels apart, and index 0 is the row of pattern 1, so a click at kRowY[2] picks
// pattern 3.
constexpr int kRowY[4] = {48, 72, 96, 120};
constexpr int kButtonY = 151;
constexpr int kEditX = 58, kOkX = 208, kCancelX = 358;

// Gives one stage per character, in order, so a carriage return in the text becomes an Enter that
// ends a length.
std::vector<UserStage> TypeStages(const std::string& text) {
    std::vector<UserStage> stages;
    for (char c : text) stages.push_back(test::Type(static_cast<uint8_t>(c)));
    return stages;
}

// Takes the first list by value and appends to that copy, so a caller's list stays as it was and
// can be played again.
std::vector<UserStage> Then(std::vector<UserStage> a, const std::vector<UserStage>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reads the section back from the parameter store, so the tests compare what was really stored and
// not what the dialog handed back.
TDashPatternSettings Stored() {
    TDashPatternSettings s{};
    ReadParamSection(kDashPatternSection, &s, sizeof s);
    return s;
}

// Turns the settings into raw bytes so that EXPECT_EQ can compare the whole section at once; a
// change in any field, spare ones included, shows up.
std::vector<uint8_t> Bytes(const TDashPatternSettings& s) {
    std::vector<uint8_t> b(sizeof s);
    std::memcpy(b.data(), &s, sizeof s);
    return b;
}

class DashPatternDialogsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpDialogScreen();
        InitScreenPalette();
        script::SetDeliverOnWait(true);
        // Parks the mouse away from the chooser's rows and buttons, so only the scripted clicks
        // reach them.
        script::MoveMouse(700, 600);
    }
    static uint32_t PaletteColour(int n) {
        const TPaletteEntry& e = LogPalette->entries[n];
        return platform::MakeColour(e.red, e.green, e.blue);
    }
    // The stages must be queued before the call, because the chooser takes its input from them
    // while it runs. Its result is held until FinishStages has run.
    static bool Choose(TDashPattern& pattern, const std::vector<UserStage>& stages) {
        QueueStages(stages);
        const bool ok = ChooseDashPattern(pattern);
        test::FinishStages();
        return ok;
    }
};

// The lengths are 2, -1, 0 and -1.5. The zero at index 2 lies before the last length in use, so it
// counts and gives Count 4; the period adds the sizes without signs: 2 + 1 + 0 + 1.5 = 4.5.
TEST(CompleteDashPatternTest, TheCountEndsAtTheLastLengthOtherThanZero) {
    TDashPattern p{};
    p.Spare = 9;
    const float lengths[4] = {2, -1, 0, -1.5f};
    for (int i = 0; i < 4; ++i) p.Lengths[i] = lengths[i];
    CompleteDashPattern(p);
    EXPECT_EQ(p.Count, 4);
    // The unary plus hands the macro a plain value instead of a reference to the record's field.
    EXPECT_EQ(+p.Period, 4.5f);
    EXPECT_EQ(p.Spare, 9);

    TDashPattern zeros{};
    CompleteDashPattern(zeros);
    // A pattern of zeros still has one length, not none; its period of 0 is the case the preview
    // draws as a single dot.
    EXPECT_EQ(zeros.Count, 1);
    EXPECT_EQ(+zeros.Period, 0.0f);

    TDashPattern last{};
    // The last of the twelve places: index 11 gives the largest count, 12.
    last.Lengths[11] = -0.5f;
    CompleteDashPattern(last);
    EXPECT_EQ(last.Count, 12);
    EXPECT_EQ(+last.Period, 0.5f);
}

TEST_F(DashPatternDialogsTest, ChoosingARowAndOkStoresTheChosenNumber) {
    const TDashPatternSettings before = Stored();
    TDashPattern pattern{};
    bool highlighted = false;
    // The first stage reads the pixel while the chooser is still open and before the click moves
    // the highlight; (12, 44) lies in row 1, four pixels above its middle.
    EXPECT_TRUE(Choose(pattern, {test::Do([&] { highlighted = test::ScreenPixel(12, 44) == PaletteColour(8); }),
                                 ClickAt(kRowX, kRowY[1]), ClickAt(kOkX, kButtonY)}));
    EXPECT_TRUE(highlighted) << "the stored choice, pattern 1, is shown highlighted";
    // The array counts from 0 and Chosen from 1, so the second row gives Patterns[1] here and
    // Chosen 2 below.
    EXPECT_EQ(std::memcmp(&pattern, &before.Patterns[1], sizeof pattern), 0);
    TDashPatternSettings expected = before;
    expected.Chosen = 2;
    EXPECT_EQ(Bytes(Stored()), Bytes(expected));
}

TEST_F(DashPatternDialogsTest, CancelAndTheRightButtonStoreNothing) {
    const TDashPatternSettings before = Stored();
    TDashPattern pattern{};
    EXPECT_FALSE(Choose(pattern, {ClickAt(kRowX, kRowY[2]), ClickAt(kCancelX, kButtonY)}));
    // The right button ends the chooser like Cancel, even over a row that was just picked.
    EXPECT_FALSE(Choose(pattern, {ClickAt(kRowX, kRowY[3]), ClickAt(kRowX, kRowY[3], script::Button::Right)}));
    // A click outside every area does nothing.
    EXPECT_FALSE(Choose(pattern, {ClickAt(600, 300), ClickAt(kCancelX, kButtonY)}));
    // One comparison covers all three runs, since a write by an earlier run would still be in the
    // store.
    EXPECT_EQ(Bytes(Stored()), Bytes(before));
}

TEST_F(DashPatternDialogsTest, EditedLengthsGiveCountAndPeriodAndAreStoredOnlyWithOk) {
    const TDashPatternSettings before = Stored();
    // Pattern 3: lengths 2, -1, 0, -1.5, the rest 0 (F1 ends the editor with OK).
    const std::vector<UserStage> edit = Then(
        Then({ClickAt(kRowX, kRowY[2]), ClickAt(kEditX, kButtonY)}, TypeStages("2\r-1\r0\r-1.5\r0\r0\r0\r0\r")),
        {Key(platform::VK_F1)});
    // Shared by both runs: after the cancelled one it already holds the edited lengths, while the
    // store still has the old pattern 3.
    TDashPattern pattern{};
    EXPECT_FALSE(Choose(pattern, Then(edit, {ClickAt(kCancelX, kButtonY)})));
    EXPECT_EQ(Bytes(Stored()), Bytes(before));
    EXPECT_EQ(pattern.Count, 4);  // the argument holds the edited choice even so

    // The same stages are played again from the start, this time ending with OK, so the edit is
    // typed anew and then stored.
    EXPECT_TRUE(Choose(pattern, Then(edit, {ClickAt(kOkX, kButtonY)})));
    EXPECT_EQ(pattern.Count, 4);
    EXPECT_EQ(+pattern.Period, 4.5f);
    const float want[12] = {2, -1, 0, -1.5f, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(+pattern.Lengths[i], want[i]) << i;
    const TDashPatternSettings after = Stored();
    EXPECT_EQ(after.Chosen, 3);
    EXPECT_EQ(std::memcmp(&after.Patterns[2], &pattern, sizeof pattern), 0);
    // Pattern 1 stands for the neighbours: storing an edited pattern 3 must not disturb it.
    EXPECT_EQ(std::memcmp(&after.Patterns[0], &before.Patterns[0], sizeof pattern), 0);
}

TEST_F(DashPatternDialogsTest, PageDownMovesToTheSecondRowAndEscLeavesThePatternAlone) {
    TDashPattern pattern{};
    pattern.Lengths[0] = 1;
    pattern.Count = 1;
    pattern.Period = 1;
    // Page Down goes from Lengths[0] to Lengths[6], the start of the second row of six, where -3
    // is typed.
    QueueStages(Then(Then({Key(platform::VK_NEXT)}, TypeStages("-3\r")), {Key(platform::VK_F1)}));
    EditDashPattern(pattern);
    test::FinishStages();
    EXPECT_EQ(+pattern.Lengths[6], -3.0f);
    // Count and Period are worked out afresh, replacing the 1 and 1 set above: the last length in
    // use is at index 6, so the count is 7, and the period is 1 + 3 = 4.
    EXPECT_EQ(pattern.Count, 7);
    EXPECT_EQ(+pattern.Period, 4.0f);

    const TDashPattern kept = pattern;
    // The 5 is entered with Enter before Esc, so this shows that Esc also drops lengths already
    // confirmed in the editor.
    QueueStages(Then(TypeStages("5\r"), {test::Type(27)}));
    EditDashPattern(pattern);
    test::FinishStages();
    EXPECT_EQ(std::memcmp(&kept, &pattern, sizeof pattern), 0);
}

TEST_F(DashPatternDialogsTest, APreviewDrawsEightPeriodsAndAPatternOfOnlyDotsOneDot) {
    TDashPatternSettings s{};
    s.Patterns[0].Count = 2;
    s.Patterns[0].Period = 2;
    s.Patterns[0].Lengths[0] = 1;
    s.Patterns[0].Lengths[1] = -1;
    s.Patterns[1].Count = 1;  // only dots: period 0
    // The preview is drawn directly with the chooser's own areas, without opening the dialog.
    const TChooserAreas areas = DashChooserAreas();
    test::FillPattern();
    DrawDashPatternPreview(1, false, s, areas);
    // Row 1 runs from x 12 to 404 at y 48: eight periods of 49 pixels, dash then gap.
    EXPECT_EQ(test::ScreenPixel(20, 48), PaletteColour(1));
    // A period of 2 takes 49 pixels, so each length of 1 takes 24.5: the dash runs from x 12 to
    // 36.5, the gap to 61 and the next dash to 85.5. Hence 20 and 70 are drawn and 45 is not.
    EXPECT_NE(test::ScreenPixel(45, 48), PaletteColour(1));
    EXPECT_EQ(test::ScreenPixel(70, 48), PaletteColour(1));
    DrawDashPatternPreview(2, true, s, areas);
    // With a period of 0 there is no length to scale, so just the first pixel of row 2 is set. The
    // row is drawn as highlighted, which changes the line colour from entry 1 to entry 15.
    EXPECT_EQ(test::ScreenPixel(12, 72), PaletteColour(15));
    EXPECT_NE(test::ScreenPixel(13, 72), PaletteColour(15));
}

}  // namespace
}  // namespace zevo

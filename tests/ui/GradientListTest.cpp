/*
 * Plays a user who works through the gradient list and its editor, and checks what reaches the
 * parameter store, the palette and the screen. The dialogs wait for input inside the call, so each
 * test queues its clicks as stages first and then opens the dialog, which runs them one by one.
 * Click positions in the list are found only when a stage runs, because the list's top depends on
 * the cursor. The fixture loads the store, palette and a fixed clock anew for each test, and the
 * redraw callback counts into globals that SetUp clears.
 */
#include "ui/GradientList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/TimeFormat.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/EntryFields.h"
#include "ui/GradientEditor.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::Do;
using test::UserStage;

// The list stands at the right edge (x 823 ... 1023) from 64 pixels above the cursor;
// its buttons, from its top t: Abbruch (995, t + 4), OK (971, t + 4), both 22 square;
// gradient i in the row from y = t + 28 + 24 i, 24 high: strip x 827 ... 971, reverse
// 971 ... 995, edit 995 ... 1019. The list's top is found on the screen while it waits.
enum class ListButton { Cancel, Ok, Strip, Reverse, Edit };

// Gives the middle of a button or row, so small shifts of the layout do not matter. With the top
// at 543 and i = 3 the row's middle is 543 + 28 + 72 + 12 = 655. OK and Abbruch belong to the
// whole list and ignore i.
std::pair<int, int> ListButtonAt(int top, ListButton button, int i) {
    const int row = top + 28 + 24 * i + 12;
    switch (button) {
        case ListButton::Cancel: return {1006, top + 15};
        case ListButton::Ok: return {982, top + 15};
        case ListButton::Strip: return {900, row};
        case ListButton::Reverse: return {983, row};
        case ListButton::Edit: return {1007, row};
    }
    return {0, 0};
}

UserStage InList(ListButton button, int i = 0) {
    // The position is worked out inside the lambda, when the stage runs. At the time the stage is
    // built the list is not on the screen yet and ChangedArea could not tell its top.
    return test::ClickWhere([button, i] { return ListButtonAt(test::ChangedArea().y1, button, i); });
}

// The editor: the step-value list from (792, 112) with five rows in text rows 10, 13, 16,
// 19 and 22; StepPlus at x 991 ... 1019; OK (975, 116) and Abbruch (997, 116).
constexpr int kPlusX = 1005;
// Text rows are 16 pixels high and 8 leads to the middle: k = 0 gives 168, and k = 4, the last
// editor row, gives 360.
int EditorRowY(int k) { return 16 * (10 + 3 * k) + 8; }
UserStage EditorOk() { return ClickAt(985, 127); }
UserStage EditorCancel() { return ClickAt(1008, 127); }

// Takes hundredths of a second, so 150 becomes 1 s and 500 ms. Nothing is carried into minutes, so
// h must stay below 6000.
ClockMoment At(int h) {
    ClockMoment m;
    m.second = h / 100;
    m.millisecond = (h % 100) * 10;
    return m;
}
// A StepPlus click on an editor row, a tenth of a second after the last one.
UserStage Plus(int k, int& clock) {
    // The time is fixed when the stage is built, not when it runs. Braced lists are evaluated from
    // left to right, so three calls in a row get 10, 20 and 30 hundredths in the order of the
    // clicks.
    clock += 10;
    const int now = clock;
    return [k, now] {
        // The trailing brackets run the step at once; the clock must stand at the new time before
        // the click arrives.
        Do([now] { SetFixedClock(At(now)); })();
        ClickAt(kPlusX, EditorRowY(k))();
    };
}

int g_redraws = 0;
uint8_t g_redrawMode = 0;
void Redraw(const std::string&, uint8_t mode) {
    ++g_redraws;
    g_redrawMode = mode;
}

class GradientListTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPalettes();
        ResetPanels();
        ResetEntryFields();
        test::SetUpDialogScreen();
        MenuPanelRect = TScreenRect{1, 848, 52, 1023, 767};
        // The store has to be loaded before SetKind at the end writes the starting scheme into it,
        // or the loading would replace that value.
        LoadParamStore();
        BuildDefaultPalette();
        SetFixedClock(At(0));
        CursorX = 100;
        CursorY = 300;
        ViewMode = 5;
        g_redraws = 0;
        SetKind(kReliefRampB);
    }
    void TearDown() override {
        ClearFixedClock();
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    static int16_t Kind() {
        int16_t kind = 0;
        // The scheme number is a 16-bit value 50 bytes into the screen section. It is copied
        // bytewise since ParamStore is a plain byte buffer.
        std::memcpy(&kind, ParamStore + ParamSectionOffset(kScreenSection) + 50, 2);
        return kind;
    }
    static void SetKind(int16_t kind) { std::memcpy(ParamStore + ParamSectionOffset(kScreenSection) + 50, &kind, 2); }
    static TUserGradients Stored() {
        TUserGradients g{};
        ReadParamSection(kUserGradientSection, &g, sizeof g);
        return g;
    }
    static void Store(const TUserGradients& g) { WriteParamSection(kUserGradientSection, &g, sizeof g); }
    void Choose(const std::vector<UserStage>& stages) {
        MouseButtons = 0;
        test::QueueStages(stages);
        // Returns only when the list has closed. Stages left over afterwards would mean that it
        // closed too early.
        ChooseGradient(Redraw);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_FALSE(test::ChangedArea().any) << "the screen under the panels is put back";
    }
};

// Compares raw bytes, so it is stricter than comparing the fields: 0.0 and -0.0 count as
// different.
bool Same(const TGradientRecord& a, const TGradientRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(GradientListTest, ReliefMenuItemNineEditsAGradientAndOkStoresIt) {
    TUserGradients before = Stored();
    // Both fields start with values other than 0, so that the test can see the editor set them
    // back to 0.
    before.Gradients[3].Reversed = 1;
    before.Gradients[3].Sixth = 5;
    Store(before);
    SaveParamStore();
    // The relief colour scheme menu at the cursor: item 9 lies at y = 120 + 24 + 4 +
    // 21 x 8 + 10 with the cursor at y 152.
    CursorX = 100;
    CursorY = 152;
    int clock = 0;
    const std::vector<UserStage> stages = {
        ClickAt(300, 326),                 // item 9 of the menu
        InList(ListButton::Edit, 3),       // the editor on gradient 3
        Plus(0, clock), Plus(0, clock),    // red + 2
        Plus(3, clock),                    // start + 1
        EditorOk(),
        InList(ListButton::Ok),
    };
    MouseButtons = 0;
    test::QueueStages(stages);
    ChooseReliefPalette(Redraw);
    test::FinishStages();
    EXPECT_EQ(test::StagesLeft(), 0u);
    EXPECT_FALSE(test::ChangedArea().any);
    EXPECT_EQ(Kind(), kReliefGradient0 + 3);
    EXPECT_EQ(g_redrawMode, 5);
    // Three StepPlus clicks and the OK make four runs.
    EXPECT_EQ(g_redraws, 4) << "the editor previews the gradient before each of its runs";

    // Saving again and reading the file back shows that the change reaches the disk and not only
    // the store in memory.
    SaveParamStore();
    const std::vector<uint8_t> file = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(file.size(), static_cast<size_t>(kParamStoreSize));
    TUserGradients saved{};
    std::memcpy(&saved, file.data() + ParamSectionOffset(kUserGradientSection), sizeof saved);
    TGradientRecord expected = before.Gradients[3];
    expected.Red += 2;
    expected.Start += 1;
    expected.Sixth = 0;
    expected.Reversed = 0;  // editing clears the reversed flag
    EXPECT_TRUE(Same(saved.Gradients[3], expected));
    EXPECT_FLOAT_EQ(saved.Gradients[3].Red, before.Gradients[3].Red + 2);
    EXPECT_EQ(saved.Gradients[3].Reversed, 0);
    for (int i = 0; i < kUserGradientCount; ++i) {
        if (i == 3) continue;
        EXPECT_TRUE(Same(saved.Gradients[i], before.Gradients[i])) << i;
    }
}

TEST_F(GradientListTest, OkWithoutAPickedGradientKeepsTheScheme) {
    const TUserGradients before = Stored();
    Choose({InList(ListButton::Ok)});
    EXPECT_EQ(Kind(), kReliefRampB);
    EXPECT_TRUE(std::memcmp(&before, ParamStore + ParamSectionOffset(kUserGradientSection), sizeof before) == 0);
    EXPECT_EQ(g_redraws, 0);
}

TEST_F(GradientListTest, NothingIsStoredBeforeOk) {
    const TUserGradients before = Stored();
    const struct {
        const char* name;
        UserStage end;
    } cases[] = {{"Abbruch", InList(ListButton::Cancel)}, {"right button", ClickAt(500, 500, script::Button::Right)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_redraws = 0;
        Choose({InList(ListButton::Reverse, 2), InList(ListButton::Strip, 5), c.end});
        // Reverse and strip each cause one redraw, so the user sees the choice at once although
        // the store still holds the old values.
        EXPECT_EQ(g_redraws, 2);
        EXPECT_EQ(Kind(), kReliefRampB);
        EXPECT_TRUE(Same(Stored().Gradients[2], before.Gradients[2]));
    }
}

TEST_F(GradientListTest, ReverseThenOkStoresTheFlagAndTheLastPick) {
    const TUserGradients before = Stored();
    Choose({InList(ListButton::Reverse, 6), InList(ListButton::Strip, 1), InList(ListButton::Ok)});
    EXPECT_EQ(Kind(), kReliefGradient0 + 1);
    // The flag changed on gradient 6 is kept although gradient 1 was picked later: OK stores the
    // changes to all gradients, but only the last pick becomes the scheme.
    EXPECT_EQ(Stored().Gradients[6].Reversed, before.Gradients[6].Reversed != 0 ? 0 : 1);
    // The stored scheme is applied: the palette shows gradient 1.
    TRgbTriple table[256];
    BuildGradientTable(before.Gradients[1], table);
    // The ramp fills the palette from entry 32 to NumPaletteColours, so these two compare its ends
    // with the first and last of the 256 table colours.
    EXPECT_EQ(LogPalette->entries[32].red, table[0].red);
    EXPECT_EQ(LogPalette->entries[NumPaletteColours].green, table[255].green);
}

TEST_F(GradientListTest, EditorAbbruchLeavesTheGradient) {
    TGradientRecord gradient{10, -20, 30, 0, 5, 7, 1};
    const TGradientRecord kept = gradient;
    int clock = 0;
    MouseButtons = 0;
    test::QueueStages({Plus(2, clock), Plus(4, clock), EditorCancel()});
    EditGradient(gradient, Redraw, 3);
    test::FinishStages();
    EXPECT_TRUE(Same(gradient, kept));
    // Two StepPlus clicks and the Abbruch make three runs, each with its preview.
    EXPECT_EQ(g_redraws, 3);
    EXPECT_EQ(g_redrawMode, 3);
    // The palette keeps the last preview: blue 31 and brightness 6, reversed.
    TGradientRecord previewed = kept;
    previewed.Blue = 31;
    previewed.Brightness = 6;
    TRgbTriple table[256];
    BuildGradientTable(previewed, table);
    // The gradient is reversed, so the ramp's first palette entry must match the last colour of
    // the table.
    EXPECT_EQ(LogPalette->entries[32].blue, table[255].blue);
}

TEST_F(GradientListTest, ListNearTheBottomEndsAtTheGraphicsArea) {
    CursorY = 700;
    test::TChangedArea area;
    // The first stage notes the area while the list is open; once it closes, ChangedArea is empty
    // again.
    Choose({Do([&] { area = test::ChangedArea(); }), InList(ListButton::Cancel)});
    EXPECT_EQ(area.y2, 767);
    // The list would start at 700 - 64 = 636 and end at 860, so it moves up to end at 767. Its
    // height is 28 + 8 x 24 + 4 = 224.
    EXPECT_EQ(area.y1, 767 - 224);
    EXPECT_EQ(area.x1, 823);
}

TEST_F(GradientListTest, StoredGradientLoadsItsRamp) {
    const TUserGradients g = Stored();
    LoadStoredGradient(4);
    TRgbTriple table[256];
    BuildGradientTable(g.Gradients[4], table);
    EXPECT_EQ(LogPalette->entries[32].red, table[0].red);
    EXPECT_EQ(LogPalette->entries[NumPaletteColours].blue, table[255].blue);
    // Numbers outside 0 ... 7 load nothing.
    SetReliefPaletteKind(kReliefGreyUp);
    // A copy, not a reference, so the check below compares with the colour from before the two
    // calls.
    const TPaletteEntry grey = LogPalette->entries[NumPaletteColours];
    for (int16_t n : {-1, 8}) LoadStoredGradient(n);
    EXPECT_EQ(LogPalette->entries[NumPaletteColours].red, grey.red);
}

}  // namespace
}  // namespace zevo

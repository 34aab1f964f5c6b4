// The sign navigator: the stages its items lead through and the states they show, the
// background step with the picture's extents offered as the plate, and the relief display
// byte of section 58 that is 1 while the navigator runs and comes back on every way out.
#include "signs/SignNavigator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "signs/BackgroundPicture.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Reads the byte from the stored section at each call, so a test sees what the navigator has
// written there at that moment and not a copy taken earlier.
uint8_t ReliefDisplayByte() {
    TReliefDisplaySettings s{};
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    return s.Bytes6[0];
}

// The section is read first and written back whole, so only the first byte of Bytes6 changes and
// the other display settings keep their values.
void SetReliefDisplayByte(uint8_t value) {
    TReliefDisplaySettings s{};
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    s.Bytes6[0] = value;
    WriteParamSection(kReliefDisplaySection, &s, sizeof s);
}

// One pass of the scripted user: the item chosen (0 cancels) and what is queued for the
// dialogs the item opens.
struct TPass {
    int16_t choice;
    // Null when the item needs no scripted input. It is a plain function pointer, so a lambda used
    // here must not capture anything.
    void (*answers)();
};
// Taken from the front, one for each time the menu opens. An empty list makes the menu cancel.
std::vector<TPass> g_passes;
struct TSeen {
    std::vector<uint8_t> states;
    uint8_t stage;
    uint8_t displayByte;
    int16_t preselected;
};
// Entry i holds what the menu showed before pass i made its choice. The effect of a pass is
// therefore found in the next entry, or in the globals after the last one.
std::vector<TSeen> g_seen;

// Stands in for the user at the navigator's menu. It first records the state the navigator
// prepared, then takes the next pass, queues the input for the dialogs that will open after the
// menu returns, and sets the choice.
void ScriptedMenu(TChoiceMenu& menu) {
    g_seen.push_back({std::vector<uint8_t>(menu.ItemStates, menu.ItemStates + 9), NavigatorStage,
                      ReliefDisplayByte(), menu.Choice});
    // Choice arrives holding the preselected item. Clearing it turns a run without further passes
    // into a cancel, so the navigator's loop ends.
    menu.Choice = 0;
    if (g_passes.empty()) return;
    // Copied, because the erase on the next line would leave a reference to the front element
    // dangling.
    const TPass pass = g_passes.front();
    g_passes.erase(g_passes.begin());
    if (pass.answers) pass.answers();
    menu.Choice = pass.choice;
}

// The layer panel and the tool table of item 3, the limits panel of item 2: left with Esc.
void LeaveWithEscape() { script::TypeChar(27); }
void LeaveTwoWithEscape() {
    script::TypeChar(27);
    script::TypeChar(27);
}

// The path goes through a global because the answers of a pass are a plain function and cannot
// carry it. A test sets it before it runs the navigator.
std::string g_picture;
// Item 1: the picture chosen, the shade form left with Esc, the plate question answered No.
void LoadPictureKeepPlate() {
    script::FileDialogAccept(g_picture);
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDNO);
}

// Builds the nine expected item states: all greyed, items 8 and 9 always available, then a run of
// normal ones. The start is 0-based, so States(3, 2) sets indices 3 and 4, which are items 4 and
// 5.
std::vector<uint8_t> States(uint8_t normalFrom, uint8_t normalCount) {
    std::vector<uint8_t> s(9, kNavigatorItemGreyed);
    s[7] = s[8] = kNavigatorItemAlways;
    for (uint8_t i = normalFrom; i < normalFrom + normalCount; ++i) s[i] = kNavigatorItemNormal;
    return s;
}

class SignNavigatorTest : public test::DrawingFolderTest {
protected:
    // The stage, the display flags, the recorded passes and the menu seam are globals that outlive
    // a test, so each test starts by setting them anew.
    void SetUp() override {
        DrawingFolderTest::SetUp();
        OpenMessageFile();
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        ResetSignNavigator();
        DisplayFlags = 0;
        g_passes.clear();
        g_seen.clear();
        RunSignNavigatorMenuTestSeam = ScriptedMenu;
        std::filesystem::create_directories(Path("pictures"));
    }
    void TearDown() override {
        RunSignNavigatorMenuTestSeam = nullptr;
        CloseMessageFile();
        DrawingFolderTest::TearDown();
    }
};

TEST_F(SignNavigatorTest, TheToolThenTheLimitsLeadOnToTheTextStage) {
    // Three menus are shown for the three passes. Entry 1 is the menu after the tool and entry 2
    // the menu after the limits, which is where the stage has moved from 0 to 1.
    g_passes = {{3, LeaveTwoWithEscape}, {2, LeaveWithEscape}, {0, nullptr}};
    RunSignNavigator();
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].states, States(0, 3));
    EXPECT_EQ(g_seen[1].states, States(0, 3)) << "the tool alone stays in the preparation";
    EXPECT_EQ(g_seen[2].states, States(3, 2)) << "items 4 and 5 normal";
    EXPECT_EQ(+g_seen[2].stage, 1);
    EXPECT_EQ(+NavigatorStage, 1) << "kept after the cancel";
    EXPECT_EQ(g_seen[0].preselected, 1);
}

TEST_F(SignNavigatorTest, EveryWayOutPutsTheReliefDisplayByteBack) {
    const struct {
        const char* name;
        uint8_t stageBefore;
        int16_t choice;
        uint8_t stageAfter;
        uint8_t normalFrom;
    } cases[] = {
        {"cancel in the preparation", 0, 0, 0, 0},
        {"cancel in the text stage", 1, 0, 1, 3},
        {"cancel in the output", 2, 0, 2, 5},
        {"the end item", 2, 9, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 3 differs from the 1 that is in force while the navigator runs, so the check at the end
        // can tell a restored byte from one left behind.
        SetReliefDisplayByte(3);
        NavigatorStage = c.stageBefore;
        g_seen.clear();
        g_passes = {{c.choice, nullptr}};
        RunSignNavigator();
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(+g_seen[0].displayByte, 1) << "the grey picture while it runs";
        // The preparation has three normal items and the later stages two: 2 + 1 for a start at 0,
        // and 2 + 0 for a start at 3 or 5.
        EXPECT_EQ(g_seen[0].states, States(c.normalFrom, 2 + (c.normalFrom == 0)));
        EXPECT_EQ(+ReliefDisplayByte(), 3);
        EXPECT_EQ(+NavigatorStage, +c.stageAfter);
    }
}

TEST_F(SignNavigatorTest, LoadingABackgroundInTheOutputStageLeadsBackToTheText) {
    // 6 rows of 11 columns need exactly 66 height values.
    test::WriteReliefFile(Path("pictures/BILD.HRL"), test::Relief16Header(6, 11), std::vector<int16_t>(66, 5));
    g_picture = Path("pictures/BILD.HRL");
    // Starting in the output stage makes the step back visible: the second menu must show items 4
    // and 5 and the stage must fall from 2 to 1.
    NavigatorStage = 2;
    g_passes = {{1, LoadPictureKeepPlate}, {0, nullptr}};
    RunSignNavigator();
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].states, States(3, 2));
    EXPECT_EQ(+NavigatorStage, 1);
    EXPECT_EQ(+DisplayFlags, +kDisplayBackgroundPicture);
    // The flag must be in the stored settings as well as in the variable.
    EXPECT_EQ(+Section3Byte(10), +kDisplayBackgroundPicture);
}

TEST_F(SignNavigatorTest, ACancelledPictureInThePreparationOnlyMarksTheFrame) {
    g_passes = {{1, [] { script::FileDialogCancel(); }}, {0, nullptr}};
    RunSignNavigator();
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].states, States(0, 3));
    EXPECT_EQ(+NavigatorStage, 0);
    EXPECT_EQ(+DisplayFlags, 0);
}

// The extents run from the first grid point to the last, so n points span n - 1 cells. With 11
// columns and 6 rows of 2 mm from the origin (10, 20), X ends at 10 + 10 * 2 = 30 and Y at 20 + 5
// * 2 = 30. Three points 0.5 apart span only 1 mm.
TEST_F(SignNavigatorTest, ThePicturesExtentsAreOfferedAsThePlate) {
    const struct {
        const char* name;
        uint16_t rows, columns;
        float cell;
        int answer;  // 0: no question expected
        bool taken;
        float x2, y2;
    } cases[] = {
        {"taken", 6, 11, 2.0f, platform::IDYES, true, 30, 30},
        {"declined", 6, 11, 2.0f, platform::IDNO, false, 300, 200},
        {"one millimetre is too small", 3, 3, 0.5f, 0, false, 300, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TReliefHeader h = test::Relief16Header(c.rows, c.columns);
        h.CellSizeX = h.CellSizeY = c.cell;
        h.OriginX = 10;
        h.OriginY = 20;
        test::WriteReliefFile(Path("Hintergr.TMH"), h, std::vector<int16_t>(size_t{c.rows} * c.columns, 7));
        TWorldRect plate;
        plate.Op1 = 1;
        plate.X2 = 300;
        plate.Y2 = 200;
        PlateRect = plate;
        // An answer is queued only where a question is expected; the case that is too small must
        // return without asking.
        if (c.answer) script::PushBoxAnswer(c.answer);
        EXPECT_EQ(OfferPictureAsPlate(), c.taken);
        EXPECT_FLOAT_EQ(PlateRect.X1, c.taken ? 10.0f : 0.0f);
        EXPECT_FLOAT_EQ(PlateRect.Y1, c.taken ? 20.0f : 0.0f);
        EXPECT_FLOAT_EQ(PlateRect.X2, c.x2);
        EXPECT_FLOAT_EQ(PlateRect.Y2, c.y2);
        // Taking the picture's extents replaces the four coordinates and leaves Op1 as it was.
        EXPECT_EQ(+PlateRect.Op1, 1);
    }
}

}  // namespace
}  // namespace zevo

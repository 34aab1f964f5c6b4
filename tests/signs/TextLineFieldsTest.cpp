#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "signs/TextLineFields.h"
#include "support/DialogTestScript.h"
#include "support/LaidOutTexts.h"
#include "support/ShellTestSupport.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineBlocks.h"
#include "text/WorkspaceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

void DrawNoLetters(const TSignParams&, TTextLine&, const TTextLineFrame&, uint8_t) {}
// Takes the size from the line record, so the expected positions can be worked out from the
// heights the tests set.
void MeasureStoredWidth(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = line.Width;
}

// The value panel's steps: each entry is the value after a step and the panel's result.
struct PanelStep {
    float value;
    // 0 keeps the panel open for another step, 2 accepts the value and 3 cancels. A script has to
    // end with 2 or 3, or the next step finds the queue empty and fails.
    uint8_t result;
};
std::deque<PanelStep>& PanelSteps() {
    static std::deque<PanelStep> steps;
    return steps;
}
void ScriptedPanelStep(TStepDialog& dialog) {
    ASSERT_FALSE(PanelSteps().empty());
    dialog.Value = PanelSteps().front().value;
    dialog.Result = PanelSteps().front().result;
    PanelSteps().pop_front();
}

class TextLineFieldsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        OutputTextLineTestSeam = DrawNoLetters;
        MeasureTextLineTestSeam = MeasureStoredWidth;
        LineValueStepTestSeam = ScriptedPanelStep;
        PanelSteps().clear();
        // The lines are 10 high and 15 apart, 1.5 times the height, which is the distance at which
        // they count as one block.
        test::WriteSignText({test::MakeSignLine(10, 100), test::MakeSignLine(10, 85), test::MakeSignLine(10, 70)});
        CurrentTextLineNumber = 1;
        ReadTextLineFromFile(1, CurrentTextLine);
        TextGroupMode = 1;
    }
    // Clears the seams that only single tests set as well, so a test that ends early at an ASSERT
    // leaves none of them to the next.
    void TearDown() override {
        OutputTextLineTestSeam = nullptr;
        MeasureTextLineTestSeam = nullptr;
        LineValueStepTestSeam = nullptr;
        ChooseMoveModeTestSeam = nullptr;
        TrackLineMoveTestSeam = nullptr;
        AskGuideDistanceTestSeam = nullptr;
        PickContourBoundsTestSeam = nullptr;
        PickGuidePointTestSeam = nullptr;
        DialogLaidOutTestSeam = nullptr;
        MenuItemCaptionHook = nullptr;
        // The caption test changes the message language, so German is put back for the tests that
        // follow.
        test::UseMessagesOf("DE");
        ProgramFolderTest::TearDown();
    }
};

TEST_F(TextLineFieldsTest, TheCaseChosenInItsMenuIsStoredWithTheLine) {
    // The menu opens with its caption 32 pixels above the cursor; item 1 ("G") lies 28
    // pixels below the menu's top.
    CursorX = 200;
    CursorY = 300;
    // The menu's top is at 300 - 32 = 268 and item 1 begins at 268 + 28 = 296; 10 more puts the
    // mouse inside the item, at Y 306. Enter then takes the item under the mouse.
    platform::script::MoveMouse(212, 300 - 32 + 28 + 10);
    platform::script::TypeChar(13);
    ChooseLineCase("Schrift");
    EXPECT_EQ(+CurrentTextLine.Case, 'G');
    EXPECT_EQ(+test::StoredTextLine(1).Case, 'G');

    // Esc leaves the case as it was.
    platform::script::TypeChar(27);
    ChooseLineCase("Schrift");
    EXPECT_EQ(+test::StoredTextLine(1).Case, 'G');
}

TEST_F(TextLineFieldsTest, TheAlignmentChosenInItsPanelIsStoredWithTheLine) {
    // The panel stands at the right edge below the header: box 5 (top, right) at
    // (left + 141, top + 32), OK at (right - 48, top + 4).
    const int left = ScreenWidth - 160, top = HeaderHeight + 112 - 105;
    // The first click only marks the box and the second confirms it. OK begins at (left + 111, top
    // + 4), so the click at (left + 122, top + 15) lies 11 pixels inside it on both axes.
    test::QueueStages({test::ClickAt(left + 141, top + 32), test::ClickAt(left + 159 - 48 + 11, top + 15)});
    ChooseLineAlignment();
    test::FinishStages();
    // 210 is 192 for the top plus 18 for the right side.
    EXPECT_EQ(+CurrentTextLine.Alignment, 210);
    EXPECT_EQ(+test::StoredTextLine(1).Alignment, 210);
}

TEST_F(TextLineFieldsTest, ATypedHeightOfZeroBecomesTheSmallestHeight) {
    PanelSteps() = {{0.0f, 2}};
    // The number selects the setting: 15 is the height, 17 the rotation and 11 the letter width. A
    // zero is raised to the smallest height, not refused.
    EditLineValue(15);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(1).Height, 0.005f);
}

TEST_F(TextLineFieldsTest, ATypedRotationBeyondTheLimitIsCut) {
    TextGroupMode = 0;
    PanelSteps() = {{400.0f, 2}};
    EditLineValue(17);
    // The value is cut to just under a full turn, not reduced by 360, which would have given 40.
    EXPECT_FLOAT_EQ(+test::StoredTextLine(1).Rotation, 359.999f);
}

TEST_F(TextLineFieldsTest, EveryStepIsAppliedAndMovesTheBlock) {
    PanelSteps() = {{10.5f, 0}, {11.0f, 0}, {11.0f, 2}};
    EditLineValue(15);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(2).Height, 11.0f);
    EXPECT_NEAR(+test::StoredTextLine(3).Y, 100 - 2 * 16.5f, 1e-3);
}

TEST_F(TextLineFieldsTest, CancelLeavesTheSignTextAsItWas) {
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("HS01.TMP"));
    // The steps to 12 and 14 take effect while the panel is still open, so cancelling has to
    // restore the whole block. Comparing the file byte by byte covers the heights and positions of
    // the neighbours too.
    PanelSteps() = {{12.0f, 0}, {14.0f, 0}, {14.0f, 3}};
    EditLineValue(15);
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), before);
    EXPECT_FLOAT_EQ(+CurrentTextLine.Height, 10.0f);
}

// ---- Captions -----------------------------------------------------------------------------------

std::string g_menuCaption;

void AskDistance() {
    float d = 1;
    AskGuideDistanceTestSeam(d);
}

// The value panels take their caption from the side-menu item (up to its colon), the guide
// distance and the direction menu theirs from a message: each is shown whole in both
// languages, and the layout check sees it whole with room enough.
TEST_F(TextLineFieldsTest, PanelAndMenuCaptionsAreShownWhole) {
    const struct Case {
        const char* name;
        const char* language;
        const char* menuCaption;
        std::function<void()> open;  // a dialog that waits is left with Esc
        // A value panel is closed by the 3 in PanelSteps and needs no key; the other dialogs read
        // the keyboard.
        bool waits;
        // The caption as it should appear: cut before the colon and, for the letter width,
        // followed by its unit.
        const char* shown;
    } cases[] = {
        {"a value panel named before the colon", "DE", "Height factor:", [] { EditLineValue(15); }, false,
         "Height factor"},
        {"a value panel with its unit", "DE", "Letter width:", [] { EditLineValue(11); }, false,
         "Letter width[mm]"},
        {"a value panel named without a colon", "DE", "Rotation angle", [] { EditLineValue(17); }, false,
         "Rotation angle"},
        {"the guide distance", "DE", "", AskDistance, true, "Abstand zur Kontur"},
        {"the guide distance", "EN", "", AskDistance, true, "Distance to the contour"},
        {"the direction menu", "EN", "", [] { ChooseLineDirection(); }, true, "Direction"},
    };
    // Reads the global at each call, so one hook serves the whole table.
    MenuItemCaptionHook = [](int) { return g_menuCaption; };
    test::LaidOutTexts laidOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.language);
        test::UseMessagesOf(c.language);
        g_menuCaption = c.menuCaption;
        // A text left from the case before could otherwise be found in place of the one expected
        // now.
        laidOut.Clear();
        // The height is used for each panel, whatever it edits, because result 3 cancels and the
        // number is not kept.
        PanelSteps() = {{CurrentTextLine.Height, 3}};
        if (c.waits) test::QueueStages({test::Type(27)});
        c.open();
        test::FinishStages();
        const TDialogText* told = laidOut.Find(c.shown);
        ASSERT_NE(told, nullptr) << c.shown << " is not shown whole";
        EXPECT_FALSE(IsClipped(*told)) << "needs " << DialogTextWidth(*told) << " pixels, has "
                                       << told->Right - told->Left;
    }
}

// ---- Moving ------------------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    int16_t mode;
    const char* typed;
    // If false, the target is not compared.
    bool moves;
    float x, y;
};

class MoveTargetTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTargetTest, TakesTheTypedNumbersOrTheCursor) {
    const MoveCase& c = GetParam();
    float x = 0, y = 0;
    // The line starts at (10, 20) and the cursor is at (100, 200). Modes 1, 2 and 3 add the typed
    // numbers to the start, so "5" along x gives 15; mode 7 takes them as the target itself.
    EXPECT_EQ(MoveTarget(c.mode, c.typed, 10, 20, 100, 200, x, y), c.moves);
    if (!c.moves) return;
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
}

// Typed text must have as many numbers as the mode needs: two for a move along one axis, or one
// for a relative move, refuse the move. Without typed text the cursor counts, but a move along x
// still keeps the start's y, which gives (100, 20).
INSTANTIATE_TEST_SUITE_P(Table, MoveTargetTest,
                         ::testing::Values(MoveCase{"AlongXTyped", 1, "5", true, 15, 20},
                                           MoveCase{"AlongXTwoNumbers", 1, "5 7", false, 0, 0},
                                           MoveCase{"AlongXCursor", 1, "", true, 100, 20},
                                           MoveCase{"AlongYTyped", 2, "-4", true, 10, 16},
                                           MoveCase{"RelativeTyped", 3, "2 3", true, 12, 23},
                                           MoveCase{"RelativeOneNumber", 3, "2", false, 0, 0},
                                           MoveCase{"AbsoluteTyped", 7, "40 50", true, 40, 50},
                                           MoveCase{"AbsoluteCursor", 7, "", true, 100, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

// The moves end with the left button (MouseButtons 2).
uint8_t TypedTwoNumbers(int16_t, std::string& typed, float& x, float& y) {
    // The cursor at (60, 60) would be a usable target, so the test also shows that wrong typing
    // does not fall back to it.
    typed = "5 7";
    x = 60;
    y = 60;
    return 2;
}
uint8_t TypedShift(int16_t, std::string& typed, float& x, float& y) {
    typed = "5";
    x = 60;
    y = 60;
    return 2;
}
// The same move ended with the right button.
uint8_t TypedShiftRightButton(int16_t mode, std::string& typed, float& x, float& y) {
    // Repeats the same typing and cursor, so the button is the only difference between the two
    // tests.
    TypedShift(mode, typed, x, y);
    return 4;
}

TEST_F(TextLineFieldsTest, AMoveAlongXWithTwoTypedNumbersLeavesTheLine) {
    TrackLineMoveTestSeam = TypedTwoNumbers;
    MoveTextLine(1);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(1).X, 10);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(1).Y, 100);
}

TEST_F(TextLineFieldsTest, AMoveOfALineInGroupModeCarriesTheBlock) {
    CurrentTextLineNumber = 2;
    ReadTextLineFromFile(2, CurrentTextLine);
    TrackLineMoveTestSeam = TypedShift;
    platform::script::PushBoxAnswer(platform::IDOK);  // the target may lie outside the view
    MoveTextLine(1);
    // The current line is the middle one, so the shift from 10 to 15 has to reach the line above
    // it as well as the one below.
    for (int n = 1; n <= 3; ++n) EXPECT_FLOAT_EQ(+test::StoredTextLine(n).X, 15) << n;
    EXPECT_EQ(CurrentTextLineNumber, 2);  // the line that was current stays current
}

TEST_F(TextLineFieldsTest, AMoveEndedWithTheRightButtonLeavesTheBlock) {
    CurrentTextLineNumber = 2;
    ReadTextLineFromFile(2, CurrentTextLine);
    TrackLineMoveTestSeam = TypedShiftRightButton;
    MoveTextLine(1);
    for (int n = 1; n <= 3; ++n) EXPECT_FLOAT_EQ(+test::StoredTextLine(n).X, 10) << n;
}

// ---- Placing beside a contour -----------------------------------------------------------------

struct GuideCase {
    float x, y;
    uint8_t alignment;
};

class GuideAlignmentTest : public ::testing::TestWithParam<GuideCase> {};

TEST_P(GuideAlignmentTest, FollowsFromTheGuideThePointLiesOn) {
    // Bounds (0, 0)-(100, 40) at distance 5: guides x -5, 50, 105 and y 45, 20, -5.
    const GuideCase& c = GetParam();
    EXPECT_EQ(AlignmentAtGuidePoint(c.x, c.y, 0, 0, 100, 40, 5), c.alignment);
}

// Each value is a row part plus a column part. The upper guide gives 64, the middle one 128 and
// the lower one 192; the left guide gives 18, the centre one 26 and the right one 12. So the upper
// left point has 64 + 18 = 82. A point at 50.0005 still counts as lying on the guide at 50, and
// (30, 30), which is on no guide, gets 76.
INSTANTIATE_TEST_SUITE_P(Table, GuideAlignmentTest,
                         ::testing::Values(GuideCase{-5, 45, 82}, GuideCase{50, 45, 90}, GuideCase{105, 45, 76},
                                           GuideCase{-5, 20, 146}, GuideCase{50, 20, 154}, GuideCase{105, 20, 140},
                                           GuideCase{-5, -5, 210}, GuideCase{50.0005f, -5, 218},
                                           GuideCase{105, -5, 204}, GuideCase{30, 30, 76}));

bool DistanceFive(float& d) {
    d = 5;
    return true;
}
bool BoxBounds(TWorldRect& b) {
    b.X1 = 0;
    b.Y1 = 0;
    b.X2 = 100;
    b.Y2 = 40;
    return true;
}
// This is where the left and the upper guide cross: 0 - 5 and 40 + 5.
bool PointOnLeftGuide(float& x, float& y) {
    x = -5;
    y = 45;
    return true;
}
// false means that the user gave no point.
bool NoPoint(float&, float&) { return false; }

TEST_F(TextLineFieldsTest, PlacingBesideAContourPutsTheGuideLinesBack) {
    // The section is kept as raw bytes, so a change in any part of the guide lines shows in the
    // comparison.
    std::vector<uint8_t> before(sizeof(TGuideLines));
    ReadParamSection(kGuideLineSection, before.data(), static_cast<uint16_t>(before.size()));
    AskGuideDistanceTestSeam = DistanceFive;
    PickContourBoundsTestSeam = BoxBounds;
    PickGuidePointTestSeam = PointOnLeftGuide;
    PlaceTextAtContour();
    EXPECT_FLOAT_EQ(+CurrentTextLine.X, -5);
    EXPECT_FLOAT_EQ(+CurrentTextLine.Y, 45);
    EXPECT_EQ(CurrentTextLine.Alignment, 82);  // ends at the left guide
    // The distance is remembered with the sign text, while the guide lines needed for picking are
    // temporary.
    EXPECT_FLOAT_EQ(+SignParams.LayoutDistance, 5);
    std::vector<uint8_t> after(sizeof(TGuideLines));
    ReadParamSection(kGuideLineSection, after.data(), static_cast<uint16_t>(after.size()));
    EXPECT_EQ(after, before);

    // Breaking off at the point is a separate way out: it must also restore the guide lines, and
    // the line keeps its place.
    PickGuidePointTestSeam = NoPoint;
    const TTextLine kept = CurrentTextLine;
    PlaceTextAtContour();
    EXPECT_FLOAT_EQ(+CurrentTextLine.X, kept.X);
    ReadParamSection(kGuideLineSection, after.data(), static_cast<uint16_t>(after.size()));
    EXPECT_EQ(after, before);
}

TEST_F(TextLineFieldsTest, AnArcLinePlacedBesideAContourKeepsItsAlignment) {
    CurrentTextLine.ArcRadius = 40;
    CurrentTextLine.Alignment = 154;
    AskGuideDistanceTestSeam = DistanceFive;
    PickContourBoundsTestSeam = BoxBounds;
    PickGuidePointTestSeam = PointOnLeftGuide;
    // The point would give a straight line alignment 82. With an arc radius set only the position
    // is taken over and 154 stays.
    PlaceTextAtContour();
    EXPECT_FLOAT_EQ(+CurrentTextLine.X, -5);
    EXPECT_EQ(CurrentTextLine.Alignment, 154);
}

}  // namespace
}  // namespace zevo

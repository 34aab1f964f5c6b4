/*
 * Checks guide lines from the plain position tables, through snapping and picking a rectangle with
 * the mouse, up to whole commands and their menu. A command test writes a table to the parameter
 * store, queues mouse and key input, runs the command, which consumes that input, and reads the
 * table back; the input has to be queued before the call. What is drawn is judged by comparing the
 * pixels of the graphic area before and after, which works because drawing the same outline twice
 * with XOR restores the background. GuideLineSnapOn is global state that has to agree with the two
 * flag bytes of the stored table.
 */
#include "drawing/GuideLines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/ViewScreen.h"
#include "ScriptedView.h"
#include "ui/CursorTracking.h"
#include "ui/GraphicToolbar.h"
#include "ui/PointSnapping.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ScreenXOf;
using test::ScreenYOf;
using test::GrabGraphicArea;
using test::ScriptClick;
using test::ScriptMove;

TVectorRecord2D P(float x, float y) { return TVectorRecord2D{0, x, y}; }

TGuideLines NoLines() {
    // Zero is a valid position, so a zeroed table would read as full of lines at 0; the free slots
    // have to be marked with kGuideLineFree.
    TGuideLines lines{};
    ClearGuideLines(lines);
    return lines;
}

// Lines at the positions, the first in slot 1.
TGuideLines LinesAt(const std::vector<float>& vertical, const std::vector<float>& horizontal) {
    TGuideLines lines = NoLines();
    // EXPECT and not ASSERT, because the ASSERT macros can only stand in functions that return
    // void.
    for (float x : vertical) EXPECT_TRUE(AddGuideLine(lines, true, x));
    for (float y : horizontal) EXPECT_TRUE(AddGuideLine(lines, false, y));
    // NoLines leaves both flags at 0. Byte440 stands for lines shown and Byte441 for snapping to
    // them.
    lines.Byte440 = 1;
    lines.Byte441 = 1;
    return lines;
}

std::vector<float> Used(const TGuideLines& lines, bool vertical) {
    std::vector<float> used;
    // Reading ends at the first free slot, so this relies on a table packed from the front and on
    // kGuideLineFree lying below the positions in use; a line behind a gap would not be seen.
    const float* table = vertical ? lines.Positions0 : lines.Positions220;
    for (int i = 0; i < kGuideLineCount && table[i] > kGuideLineFree; ++i) used.push_back(table[i]);
    return used;
}

// The first line of message n as a message box shows it.
std::string BoxText(int16_t n) {
    std::string text = GetMessageText(n, -39);
    // The cast to uint8_t keeps characters above 127 from turning negative where char is signed.
    for (char& ch : text) ch = static_cast<char>(DosToWindowsChar(static_cast<uint8_t>(ch)));
    return text;
}

// The plate (0, 0) ... (100, 353.5) at 2 pixels per mm (guide lines snap within 5 mm),
// with a pattern behind it; XOR inverts.
class GuideLinesTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        ScriptedViewTest::SetUp();
        XorColour = 261;
        SnapRadiusPixels = 0;
        // Drawn last, so that the pixel comparisons start from a varied background, on which a
        // line that overwrites instead of inverting leaves a trace.
        test::FillPattern();
    }
    static void Store(const TGuideLines& lines) {
        WriteParamSection(kGuideLineSection, &lines, sizeof lines);
        // The section takes only the bytes of the structure, so the global switch is set here to
        // match: with Byte440 at 0 and Byte441 at 1 it becomes 0, since hidden lines do not snap.
        GuideLineSnapOn = lines.Byte440 != 0 && lines.Byte441 != 0 ? 1 : 0;
    }
    static TGuideLines Stored() {
        TGuideLines lines{};
        ReadParamSection(kGuideLineSection, &lines, sizeof lines);
        return lines;
    }
};

// ---- The tables ------------------------------------------------------------------------------

TEST(GuideLineTableTest, AFiftyFirstLineDoesNotFitAndTheOtherTableIsApart) {
    TGuideLines lines = NoLines();
    // Fills slots 1 to 50 with the positions 0 to 49; the next line has to be refused although the
    // array itself is longer.
    for (int i = 0; i < kGuideLinesUsable; ++i) ASSERT_TRUE(AddGuideLine(lines, true, static_cast<float>(i)));
    EXPECT_FALSE(AddGuideLine(lines, true, 99.0f));
    EXPECT_EQ(Used(lines, true).size(), 50u);
    EXPECT_EQ(lines.Positions0[50], kGuideLineFree) << "slots above 50 stay free";
    // A full vertical table must not keep a horizontal line out.
    EXPECT_TRUE(AddGuideLine(lines, false, 7.0f));
    EXPECT_EQ(Used(lines, false), std::vector<float>{7.0f});
}

TEST(GuideLineTableTest, RemovingASlotMovesTheLaterOnesDownInOrder) {
    // Slots count from 1, so slot 3 of the positions 1 to 5 holds 3 and its removal leaves 1, 2,
    // 4, 5. The cases take a middle slot, the first and the last in use.
    struct Case {
        int slot;
        std::vector<float> left;
    };
    const Case cases[] = {
        {3, {1, 2, 4, 5}},
        {1, {2, 3, 4, 5}},
        {5, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        TGuideLines lines = LinesAt({1, 2, 3, 4, 5}, {9});
        RemoveGuideLine(lines, true, c.slot);
        EXPECT_EQ(Used(lines, true), c.left);
        // The fifth entry has to be freed after the shift; otherwise the last line would stay in
        // the table twice.
        EXPECT_EQ(lines.Positions0[4], kGuideLineFree);
        EXPECT_EQ(Used(lines, false), std::vector<float>{9});
    }
    TGuideLines full = NoLines();
    // In a full table the shift runs through all 50 usable slots: position 49 moves from index 49
    // to 48, and index 49 becomes free.
    for (int i = 0; i < kGuideLinesUsable; ++i) AddGuideLine(full, false, static_cast<float>(i));
    RemoveGuideLine(full, false, 1);
    EXPECT_EQ(full.Positions220[48], 49.0f);
    EXPECT_EQ(full.Positions220[49], kGuideLineFree);
}

TEST(GuideLineTableTest, ClearingFreesEverySlotAndSwitchesTheLinesOff) {
    TGuideLines lines = LinesAt({1, 2}, {3});
    // Written directly, because AddGuideLine does not reach beyond slot 50; it shows that clearing
    // covers the whole array and not just the usable part.
    lines.Positions0[54] = 5.0f;
    ClearGuideLines(lines);
    for (int i = 0; i < kGuideLineCount; ++i) {
        EXPECT_EQ(lines.Positions0[i], kGuideLineFree);
        EXPECT_EQ(lines.Positions220[i], kGuideLineFree);
    }
    EXPECT_EQ(lines.Byte440, 0);
    EXPECT_EQ(lines.Byte441, 0);
}

TEST(GuideLineTableTest, TheNearestLineIsHorizontalOnEqualDistances) {
    struct Case {
        const char* what;
        TGuideLines lines;
        TVectorRecord2D point;
        bool found, vertical;
        int slot;
        float position;
    };
    // Distances are taken across the line: from (15, 25) both lines are 5 away and the horizontal
    // one wins, while from (12, 25) the vertical one is nearer, 2 against 5. Between two lines of
    // the same direction the lower slot wins a tie, as with 8 and 12 seen from x 10.
    const Case cases[] = {
        {"equal distances", LinesAt({10}, {20}), P(15, 25), true, false, 1, 20},
        {"vertical nearer", LinesAt({10}, {20}), P(12, 25), true, true, 1, 10},
        {"horizontal nearer", LinesAt({10}, {20}), P(16, 22), true, false, 1, 20},
        {"second slot", LinesAt({50, 10, 30}, {}), P(12, 0), true, true, 2, 10},
        {"first of two equal", LinesAt({8, 12}, {}), P(10, 0), true, true, 1, 8},
        {"only horizontal", LinesAt({}, {5, 40}), P(0, 30), true, false, 2, 40},
        {"none", LinesAt({}, {}), P(0, 0), false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float position = -1;
        bool vertical = false;
        int slot = 0;
        ASSERT_EQ(FindNearestGuideLine(c.lines, c.point, position, vertical, slot), c.found);
        // Without a line only the return value counts; the three outputs are not looked at.
        if (!c.found) continue;
        EXPECT_EQ(vertical, c.vertical);
        EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(position, c.position);
    }
}

// At 2 pixels per mm the lines reach 5 mm. The rectangle (0, 0) ... (10, 10): corner 2
// at x 10 snaps to the line at 12, the centre of the snapped copies (6) to the line at 4,
// both 2 mm away; corner 1 lies 4 mm from the line at 4.
TEST_F(GuideLinesTest, TheRectangleSnapsByCornerTwoThenTheCentreOnTies) {
    struct Case {
        const char* what;
        TGuideLines lines;
        TWorldRect rect;
        float x1, y1, x2, y2;
    };
    // Byte440 stays 1, so the lines are still shown and only the snapping flag keeps the rectangle
    // in place.
    TGuideLines off = LinesAt({12, 4}, {});
    off.Byte441 = 0;
    // Both corners move by the same amount, so the size is kept, and x and y are treated apart.
    // With a horizontal line at -3, Y1 is 3 away and Y2 is 13 away, so the rectangle goes from
    // 0..10 to -3..7 in y while its x values stay.
    const Case cases[] = {
        {"corner 2 beats the centre", LinesAt({12, 4}, {}), {0, 0, 0, 0, 10, 10}, 2, 0, 12, 10},
        // Corner 1 is 1 mm from the line at 1, the centre of the copies (5.5) 1 mm from the
        // line at 4.5; corner 2 has no line near.
        {"the centre beats corner 1", LinesAt({1, 4.5f}, {}), {0, 0, 0, 0, 10, 10}, -1, 0, 9, 10},
        {"in y on its own", LinesAt({}, {-3}), {0, 0, 0, 0, 10, 10}, 0, -3, 10, 7},
        {"nothing near", LinesAt({50}, {50}), {0, 0, 0, 0, 10, 10}, 0, 0, 10, 10},
        {"snapping off", off, {0, 0, 0, 0, 10, 10}, 0, 0, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Snapping changes the rectangle in place, and the case itself is const.
        TWorldRect rect = c.rect;
        SnapRectangleToGuideLines(c.lines, rect);
        EXPECT_FLOAT_EQ(rect.X1, c.x1);
        EXPECT_FLOAT_EQ(rect.Y1, c.y1);
        EXPECT_FLOAT_EQ(rect.X2, c.x2);
        EXPECT_FLOAT_EQ(rect.Y2, c.y2);
    }
}

// ---- Picking a rectangle ----------------------------------------------------------------------

// The press at (10, 20) moves 7 pixels (3.5 mm) to the right first, then on to the end,
// where it is released.
TEST_F(GuideLinesTest, AQuickClickWaitsForASecondCornerAndAHeldMovedPressDrags) {
    struct Case {
        const char* what;
        uint32_t holdMs;
        float endX, endY;
        bool secondClick;
        uint8_t ok;
        float x1, y1, x2, y2;
    };
    // A press counts as a drag only when it is both held long enough and moved. After 100 ms the
    // release at (20, 30) is ignored and the later click at (40, 50) gives the second corner. A
    // drag from (10, 20) to (20, 20) has no height and is refused.
    const Case cases[] = {
        {"held 300 ms, moved 7 pixels", 300, 20, 30, false, 1, 10, 20, 20, 30},
        {"held 300 ms, a drag of no height", 300, 20, 20, false, 0, 0, 0, 0, 0},
        {"released at once", 0, 10, 20, true, 1, 10, 20, 40, 50},
        {"held 100 ms, moved and released", 100, 20, 30, true, 1, 10, 20, 40, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> before = GrabGraphicArea();
        script::MouseDown(Button::Left, ScreenXOf(10), ScreenYOf(20));
        const uint32_t hold = c.holdMs;
        // Queued between the press and the first move, so the time passes while PickRectangle is
        // already handling the press.
        script::Check([hold] { SleepMs(hold); });
        if (c.endX != 10) {
            ScriptMove(13.5f, 20);
            ScriptMove(c.endX, c.endY);
        }
        script::MouseUp(Button::Left, ScreenXOf(c.endX), ScreenYOf(c.endY));
        if (c.secondClick) ScriptClick(40, 50);
        TWorldRect rect{};
        // Neither 0 nor 1, so a result that is never written shows up as a failure.
        uint8_t ok = 9;
        PickRectangle(rect, ok);
        EXPECT_EQ(ok, c.ok);
        if (ok != 0) {
            const float corners[4] = {rect.X1, rect.Y1, rect.X2, rect.Y2};
            EXPECT_EQ(corners[0], c.x1);
            EXPECT_EQ(corners[1], c.y1);
            EXPECT_EQ(corners[2], c.x2);
            EXPECT_EQ(corners[3], c.y2);
            // An accepted rectangle is left on the screen; drawing it once more with XOR erases
            // it. A refused one must already be gone, so the comparison below holds for both
            // outcomes.
            SetDrawMode(7, XorColour);
            DrawWorldRect(rect);
        }
        EXPECT_EQ(GrabGraphicArea(), before);
        // Input that a case left unread must not reach the next one.
        test::DrainScript();
    }
}

TEST_F(GuideLinesTest, TheCornersSnapToTheGuideLinesAndARightClickGivesNothing) {
    // The second corner (19, 50) lies 2 mm from both lines and goes to (21, 48). The first, (10,
    // 20), is 11 and 28 mm away, beyond the reach of 5 mm.
    Store(LinesAt({21}, {48}));
    ScriptClick(10, 20);
    ScriptClick(19, 50);
    TWorldRect rect{};
    uint8_t ok = 0;
    PickRectangle(rect, ok);
    ASSERT_EQ(ok, 1);
    const float x2 = rect.X2, y2 = rect.Y2;
    EXPECT_EQ(x2, 21.0f);
    EXPECT_EQ(y2, 48.0f);
    SetDrawMode(7, XorColour);
    DrawWorldRect(rect);

    const std::vector<uint32_t> before = GrabGraphicArea();
    // ok still holds 1 from the first pick, so the 0 below has to come from this call.
    ScriptClick(10, 20, Button::Right);
    PickRectangle(rect, ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(GrabGraphicArea(), before);
}

// ---- The commands ---------------------------------------------------------------------------

TEST_F(GuideLinesTest, ANewLineWhileHiddenShowsTheLinesWithSnappingAndStoresIt) {
    // Both flags start at 0 here, and the command has to set them as well as the global switch.
    // Command 1 places a horizontal line, so only the y of the click, 40, is stored.
    Store(NoLines());
    ScriptClick(30, 40);
    RunGuideLineCommand(1);
    const TGuideLines lines = Stored();
    EXPECT_EQ(Used(lines, false), std::vector<float>{40});
    EXPECT_TRUE(Used(lines, true).empty());
    EXPECT_EQ(lines.Byte440, 1);
    EXPECT_EQ(lines.Byte441, 1);
    EXPECT_EQ(GuideLineSnapOn, 1);
}

TEST_F(GuideLinesTest, APlacementTakesTypedNumbersDeleteOrACancelThatLeavesTheViewAsItWas) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<float> stored;
    };
    // Command 2 places a vertical line, so x counts. The typed 12.5 wins over the click at x 30,
    // and Delete during a new placement stores the line at the cursor, 33, instead of removing
    // anything.
    const Case cases[] = {
        {"typed", [] { ScriptMove(30, 40); script::TypeText("12.5"); ScriptClick(30, 40); }, {12.5f}},
        {"Delete adds at the cursor", [] { ScriptMove(33, 40); script::PressKey(platform::VK_DELETE); }, {33}},
        {"right button", [] { ScriptMove(30, 40); ScriptClick(31, 40, Button::Right); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(LinesAt({}, {}));
        const std::vector<uint32_t> before = GrabGraphicArea();
        c.act();
        RunGuideLineCommand(2);
        EXPECT_EQ(Used(Stored(), true), c.stored);
        // Only a cancelled placement has to restore the pixels; a stored line stays visible.
        if (c.stored.empty()) {
            EXPECT_EQ(GrabGraphicArea(), before);
        }
        test::DrainScript();
        test::FillPattern();
    }
}

TEST_F(GuideLinesTest, AFiftyFirstVerticalLineGivesTheFullTableMessage) {
    TGuideLines lines = LinesAt({}, {});
    for (int i = 0; i < kGuideLinesUsable; ++i) AddGuideLine(lines, true, static_cast<float>(i));
    Store(lines);
    // The answer is queued ahead of the command, because the message box opens while the command
    // is running.
    script::PushBoxAnswer(1);
    // Position 70 is not among the stored 0 to 49, so the refusal comes from the full table and
    // not from a line already there.
    ScriptClick(70, 40);
    RunGuideLineCommand(2);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, BoxText(1137));
    EXPECT_EQ(Used(Stored(), true).size(), 50u);
    EXPECT_EQ(Stored().Positions0[50], kGuideLineFree);
}

// The cursor at (22, 100) picks the vertical line at 20 (slot 2 of 3).
TEST_F(GuideLinesTest, AMovedLineKeepsItsSlotInTheViewAndIsDeletedOutsideIt) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<float> stored;
    };
    // Slot 2 holds 20, only 2 mm from the cursor, while 10 is 12 mm away. A move to 35 gives 10,
    // 35, 60 in that order; removing the line and adding it at the end would give 10, 60, 35. The
    // typed 402 wins over the click at 35 and lies outside the view, so the line is deleted.
    const Case cases[] = {
        {"moved in the view", [] { ScriptClick(35, 100); }, {10, 35, 60}},
        {"typed beyond the view", [] { script::TypeText("402"); ScriptClick(35, 100); },
         {10, 60}},
        {"Delete", [] { ScriptMove(35, 100); script::PressKey(platform::VK_DELETE); }, {10, 60}},
        {"cancelled", [] { ScriptClick(35, 100, Button::Right); }, {10, 20, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(LinesAt({10, 20, 60}, {}));
        // Guards the case with the typed number: if the view reached 402, that line would be moved
        // and not deleted.
        ASSERT_LT(ViewMaxX, 402.0f);
        ScriptMove(22, 100);
        CursorWorldPos.X = 22;  // where the command was started
        CursorWorldPos.Y = 100;
        c.act();
        RunGuideLineCommand(3);
        EXPECT_EQ(Used(Stored(), true), c.stored);
        test::DrainScript();
    }
}


// A click on item i of the guide-line menu with its corner at (x, y): with its caption,
// item i spans 21 pixels from y + 28 + 21 (i - 1).
void ChooseMenuItem(int x, int y, int item) { script::Click(Button::Left, x + 12, y + 28 + 21 * (item - 1) + 10); }

// The menu first opens 32 pixels above the cursor, and again at the cursor (the click
// on item 3) after items 1 to 3; after other items it keeps its place. Hidden lines
// refuse the centre cross with message 1147.
TEST_F(GuideLinesTest, TheMenuAddsTheFrameLinesHidesTheLinesAndThenRefusesEditing) {
    Store(NoLines());
    CursorX = 100;
    CursorY = 132;
    // The cursor at (100, 132) puts the first menu at (100, 100). This click lands on (112, 180),
    // so the next menu opens 32 pixels above it, at (112, 148), the corner used for the two
    // choices that follow.
    ChooseMenuItem(100, 100, 3);
    ChooseMenuItem(112, 148, 7);
    ChooseMenuItem(112, 148, 4);
    script::PushBoxAnswer(1);
    // A right click away from the menu comes last, so that the command ends and returns.
    script::Click(Button::Right, 600, 600);
    RunGuideLineCommand(0);
    const TGuideLines lines = Stored();
    // The frame lines lie on the edges of the plate, 0 and 100 in x, 0 and 353.5 in y, and are
    // still stored after being hidden.
    EXPECT_EQ(Used(lines, true), (std::vector<float>{0, 100}));
    EXPECT_EQ(Used(lines, false), (std::vector<float>{0, 353.5f}));
    // Hiding clears Byte440 alone; Byte441 keeps its 1, yet the global switch goes to 0 because
    // hidden lines do not snap.
    EXPECT_EQ(lines.Byte440, 0);
    EXPECT_EQ(lines.Byte441, 1);
    EXPECT_EQ(GuideLineSnapOn, 0);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, BoxText(1147));
}

}  // namespace
}  // namespace zevo

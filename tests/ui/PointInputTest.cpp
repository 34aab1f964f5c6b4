/*
 * Checks point and rectangle input end to end: mouse, key and callback events are queued first,
 * then the input routine is called and consumes them whenever it waits. Results are judged by the
 * returned op code and world coordinates, the message boxes shown, the recorded help calls and the
 * pixels of the graphics area. Because the routines block until input ends, whatever must happen
 * during the input, such as a view event or a look at the rubber band, has to be queued before the
 * call. Globals such as ViewEvent and CommandCode are shared with the routines, so the tests set
 * and reset them around the calls.
 */
#include "core/ProgramState.h"
#include "ui/PointInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "ui/CursorTracking.h"
#include "ui/GraphicToolbar.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

constexpr uint32_t kWhite = 261;

// HelpHandler records the command code it ran under.
std::vector<uint16_t> g_helpCodes;
// Reads CommandCode at the moment of the call, so a test can tell the code set for the help from
// the caller's code that is back afterwards.
void RecordHelp() { g_helpCodes.push_back(CommandCode); }

// A window of 1024 x 768 pixels whose graphics area (40, 52) ... (847, 767) shows the
// plate at 2 pixels per mm with (-2, -2) mm at its lower left corner, covered with a
// pattern that tells every pixel; the side menu lies right of x 847 from y 52 to 500.
// The cursor shape draws nothing but lets the cursor snap, and XOR inverts.
class PointInputTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        HeaderHeight = 52;
        MenuPanelRect = TScreenRect{1, 848, 52, 1023, 500};
        // The height fixes the scale: 353.5 mm plus 2 mm above and below is 357.5 mm, spread over
        // the 715 pixel steps from row 52 to row 767, which gives exactly 2 pixels per mm. The
        // assertion below stops a test early, since its expected points depend on that scale.
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 353.5f};
        SetViewWindow(PlateRect);
        ASSERT_EQ(ViewScaleX, 2.0f);
        LayoutGraphicToolbar();
        ASSERT_GT(StatusLineEnd, 300);
        CursorShape = 2;
        XorColour = kWhite;
        // The grid step is set but the grid stays hidden, so points come back unsnapped unless a
        // test turns GridVisible on.
        GridStepX = GridStepY = 5.0f;
        GridVisible = 0;
        HelpHandler = RecordHelp;
        g_helpCodes.clear();
        test::FillPattern();
        // Queued events are handed over when the code under test waits for input, which is what
        // lets a blocking routine run through a script prepared beforehand.
        script::SetDeliverOnWait(true);
    }

    void TearDown() override {
        // A test may end with ViewEvent still set, and a set flag would cancel the input of the
        // test after it.
        ViewEvent = 0;
        ProgramFolderTest::TearDown();
    }

    // World to screen at this view: x 13 becomes 40 + 2 * (13 + 2) = 70, and y 8 becomes 767 - 2 *
    // (8 + 2) = 747, as screen rows count downwards. Whole and half millimetres fall on pixels, so
    // a clicked point converts back without rounding error.
    static int SX(float x) { return test::ScreenXOf(x); }
    static int SY(float y) { return test::ScreenYOf(y); }
    // Only queues the click; nothing reaches the program until a routine waits for a message.
    static void ClickAt(float x, float y, Button b = Button::Left) { script::Click(b, SX(x), SY(y)); }
    static void MoveTo(float x, float y) { script::MoveMouse(SX(x), SY(y)); }

    // Hands over whatever the script still holds (a release after the routine returned).
    static void DrainScript() {
        while (script::PendingEvents() > 0) {
            WaitForMessage();
            PumpMessages();
        }
        // Brings the button state up to date with the messages just pumped, so a late release is
        // not carried into the next input.
        UpdateMouseButtons();
    }

    static std::vector<uint32_t> GrabGraphicArea() {
        std::vector<uint32_t> pixels;
        // Both ends are inclusive, giving 808 x 716 pixels row by row. Two grabs are comparable
        // only while GraphicArea stays unchanged.
        for (int y = GraphicArea.Y1; y <= GraphicArea.Y2; ++y)
            for (int x = GraphicArea.X1; x <= GraphicArea.X2; ++x) pixels.push_back(test::ScreenPixel(x, y));
        return pixels;
    }
    // The caller's erase of a picked rectangle: the same outline again in XOR.
    static void EraseLikeTheCaller(const TWorldRect& rect) {
        // Drawing the same outline twice in XOR restores the pixels beneath it. A comparison with
        // an earlier grab after this call therefore fails if the returned corners differ from the
        // drawn ones, or if any part of the rubber band was left behind.
        SetDrawMode(platform::R2_XORPEN, XorColour);
        DrawWorldRect(rect);
    }
    // True while nothing has been drawn over this pixel since the last FillPattern. An XOR line
    // changes the pixel, so false means that a line currently passes through it.
    static bool PatternShowsAt(float x, float y) {
        return test::ScreenPixel(SX(x), SY(y)) == test::PatternColour(SX(x), SY(y));
    }
    static std::string WrongCountQuestion() {
        return GetMessageText(1610, -39) + "\r\n" + GetMessageText(1865, -39);
    }
};

void ExpectPoint(const TVectorRecord2D& p, uint8_t op, float x, float y) {
    EXPECT_EQ(p.Op, op);
    EXPECT_FLOAT_EQ(p.X, x);
    EXPECT_FLOAT_EQ(p.Y, y);
}

// Leaves the op fields unchecked; tests that care about them compare Op1 themselves.
void ExpectRect(const TWorldRect& r, float x1, float y1, float x2, float y2) {
    EXPECT_FLOAT_EQ(r.X1, x1);
    EXPECT_FLOAT_EQ(r.Y1, y1);
    EXPECT_FLOAT_EQ(r.X2, x2);
    EXPECT_FLOAT_EQ(r.Y2, y2);
}

// ---- Typed numbers ------------------------------------------------------------------------------

TEST(PointInputChars, ACommaBecomesAPointAndOnlyNumberCharactersCount) {
    const std::string numberChars = "0123456789.-+*x/:Ww";
    for (int i = 1; i < 256; ++i) {
        // The function takes the character by reference and rewrites a comma in place, so it needs
        // a variable. The same cast is used for the expected value below, which keeps codes above
        // 127 comparable whether char is signed or not.
        char c = static_cast<char>(i);
        const bool expected = c == ',' || numberChars.find(c) != std::string::npos;
        EXPECT_EQ(IsNumberEntryChar(c), expected) << "character " << i;
        EXPECT_EQ(c, i == ',' ? '.' : static_cast<char>(i));
    }
}

TEST_F(PointInputTest, TypedTextsGiveTheirNumbersInOrder) {
    struct Case {
        std::string text;
        uint8_t count;
        std::vector<float> numbers;  // X1, Y1, X2 ... as far as given (the wrong one is 0); the rest 0
    };
    // The arithmetic has no precedence: "3+4*2" is 7 * 2 = 14, not 11. A number that cannot be
    // read ends the parsing and sets the count to 0, but the numbers before it stay: "5 1.2.3"
    // leaves 5 in X1, while "1.2.3 5 6" leaves only zeros.
    const Case cases[] = {
        {"10,5 20", 2, {10.5f, 20}},
        {"10x20", 1, {200}},                // "x" multiplies inside one number
        {"3+4*2;-1", 2, {14, -1}},          // left to right; ";" separates
        {"  -3   +4  ", 2, {-3, 4}},
        {"12 mm", 1, {12}},
        {"1 2 3 4 5 6 7 8", 6, {1, 2, 3, 4, 5, 6}},  // at most six numbers
        {"", 0, {}},
        {"mm", 0, {}},
        {"5 1.2.3", 0, {5}},                // a wrong last number
        {"1.2.3 5 6", 0, {}},               // a wrong number is never replaced by 0
        {"7 / 8", 0, {7}},                  // "/" alone is no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        TypedPoints points;
        // The 9s and the count of 99 are stale values; they show that the parser overwrites all
        // three points, even for an empty text.
        points.fill(TVectorRecord2D{9, 9, 9});
        uint8_t count = 99;
        // An expected count of 0 switches the count check off, which is why no text in the table
        // may raise a question.
        ParseTypedPoints(c.text, points, 0, count);
        EXPECT_EQ(count, c.count);
        // The count is returned twice, in the parameter and as the op of the first point.
        EXPECT_EQ(points[0].Op, c.count);
        EXPECT_EQ(points[1].Op, 0);
        EXPECT_EQ(points[2].Op, 0);
        const float read[6] = {points[0].X, points[0].Y, points[1].X, points[1].Y, points[2].X, points[2].Y};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(read[i], i < c.numbers.size() ? c.numbers[i] : 0.0f) << "number " << i + 1;
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(PointInputTest, AWrongCountOffersHelpUnderItsOwnCommandCode) {
    struct Case {
        std::string text;
        uint8_t expected;
        int answer;  // 0: no question may come
        size_t helpCalls;
    };
    // The question comes only if at least one number was read and the count differs from a nonzero
    // expectation. An empty or unreadable text has count 0 and passes silently, although two
    // numbers were expected.
    const Case cases[] = {
        {"5", 2, platform::IDYES, 1},   {"5 6 7", 2, platform::IDNO, 0}, {"5 6", 2, 0, 0},
        {"", 2, 0, 0},                  {"1.2.3", 2, 0, 0},              {"5", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        script::Reset();
        // Set again after the reset so that the case runs with the same event delivery as SetUp
        // arranged.
        script::SetDeliverOnWait(true);
        g_helpCodes.clear();
        CommandCode = 123;
        // The answer must be waiting before the call, because the box opens inside
        // ParseTypedPoints.
        if (c.answer != 0) script::PushBoxAnswer(c.answer);
        TypedPoints points{};
        uint8_t count = 0;
        ParseTypedPoints(c.text, points, c.expected, count);

        ASSERT_EQ(script::BoxesShown().size(), c.answer != 0 ? 1u : 0u);
        if (c.answer != 0) {
            EXPECT_EQ(script::BoxesShown()[0].text, WrongCountQuestion());
        }
        // Zero calls give an empty list, so this also proves that answering No runs no help. The
        // help sees code 7802, and the caller's 123 must be back afterwards.
        EXPECT_EQ(g_helpCodes, std::vector<uint16_t>(c.helpCalls, 7802));
        EXPECT_EQ(CommandCode, 123);
    }
}

// ---- One point ------------------------------------------------------------------------------------

TEST_F(PointInputTest, AClickGivesTheCursorPointSnappedToTheShownGrid) {
    struct Case {
        uint8_t grid;
        Button button;
        float x, y;
    };
    // World (13, 8) lies on a pixel; the 5 mm grid takes it to (15, 10).
    for (const Case& c : {Case{0, Button::Left, 13, 8}, Case{1, Button::Left, 15, 10}, Case{0, Button::Middle, 13, 8}}) {
        SCOPED_TRACE(::testing::Message() << "grid " << int{c.grid} << " button " << static_cast<int>(c.button));
        GridVisible = c.grid;
        ClickAt(13, 8, c.button);
        script::MoveMouse(100, 100);  // the middle button's release leaves its flag until a move
        TVectorRecord2D point{};
        InputPoint("Punkt", point);
        ExpectPoint(point, 10, c.x, c.y);
        DrainScript();
    }
}

TEST_F(PointInputTest, TypedCoordinatesAreThePointWhetherEnterOrAClickEndsTheInput) {
    struct Case {
        std::string text;
        std::function<void()> end;
        uint8_t op;
        float x, y;
    };
    // The cursor at (40, 50) and the clicks at (60, 70) differ from the typed numbers, so a result
    // taken from the mouse would show. The right button and Esc turn the op to 0, yet the typed
    // coordinates are still returned.
    const Case cases[] = {
        {"12,5 7", [] { script::TypeChar(13); }, 10, 12.5f, 7},
        {"2x10;-3", [] { script::TypeChar(13); }, 10, 20, -3},
        {"20 30", [] { ClickAt(60, 70); }, 10, 20, 30},
        {"20 30", [] { ClickAt(60, 70, Button::Right); }, 0, 20, 30},
        {"20 30", [] { script::TypeChar(27); }, 0, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        MoveTo(40, 50);
        script::TypeText(c.text);
        c.end();
        TVectorRecord2D point{};
        InputPoint("Punkt", point);
        ExpectPoint(point, c.op, c.x, c.y);
        DrainScript();
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(PointInputTest, RightButtonEscAndAViewEventCancelAtTheCursorPosition) {
    const std::function<void()> cancels[] = {
        [] { ClickAt(30, 40, Button::Right); },
        [] {
            MoveTo(30, 40);
            script::TypeChar(27);
        },
        [] {
            MoveTo(30, 40);
            // Queued as a callback so that the flag is raised while InputPoint is already waiting,
            // not before it starts.
            script::Check([] { ViewEvent = 1; });
        },
    };
    int n = 0;
    for (const auto& cancel : cancels) {
        SCOPED_TRACE(::testing::Message() << "cancel " << n++);
        cancel();
        // Starts as an accepted point at (1, 1), so a cancel that left the record untouched would
        // fail.
        TVectorRecord2D point{10, 1, 1};
        InputPoint("Punkt", point);
        ExpectPoint(point, 0, 30, 40);
        // Esc and the view event leave the same MouseButtons value as the right button, so code
        // that looks at it sees one kind of cancel.
        EXPECT_EQ(MouseButtons, 4);
        ViewEvent = 0;
        DrainScript();
    }
}

// A right click drops the typed text unread: no question about its count, no help.
TEST_F(PointInputTest, ARightClickAfterTypedNumbersCancelsWithoutAQuestion) {
    // The same single number ended with Enter does raise the question, as the next test shows;
    // here the cancel must come through without it.
    MoveTo(30, 40);
    script::TypeText("5");
    ClickAt(30, 40, Button::Right);
    TVectorRecord2D point{};
    InputPoint("Punkt", point);
    ExpectPoint(point, 0, 30, 40);
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_TRUE(g_helpCodes.empty());
}

TEST_F(PointInputTest, OneTypedNumberAsksForHelpAndTakesTheCursorPosition) {
    MoveTo(25, 35);
    script::TypeText("5");
    script::TypeChar(13);
    script::PushBoxAnswer(platform::IDYES);
    CommandCode = 41;
    TVectorRecord2D point{};
    InputPoint("Punkt", point);

    // A wrong count does not cancel: the op is 10, and the cursor position stands in for the
    // unusable text.
    ExpectPoint(point, 10, 25, 35);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, WrongCountQuestion());
    EXPECT_EQ(g_helpCodes, std::vector<uint16_t>{7802});
    EXPECT_EQ(CommandCode, 41);
}

// The side-menu exit counts only when the caller asks for it with op 255, and only when
// the cursor enters the menu: a cursor that is already there must leave it first.
TEST_F(PointInputTest, OpTwoFiftyFiveEndsTheInputWhenTheCursorEntersTheSideMenu) {
    // The inverse of the view transform for pixel (900, 200): 860 / 2 - 2 = 428 and 567 / 2 - 2 =
    // 281.5.
    const float menuX = (900 - 40) / 2.0f - 2, menuY = (767 - 200) / 2.0f - 2;

    script::MoveMouse(900, 200);
    TVectorRecord2D point{255, 0, 0};
    InputPoint("Punkt", point);
    ExpectPoint(point, 255, menuX, menuY);
    EXPECT_EQ(MouseButtons, 0);

    // The cursor is taken out first so that the next move is a real entry into the menu; with op 0
    // it must be ignored and the click decides.
    script::MoveMouse(300, 300);
    script::MoveMouse(900, 200);
    ClickAt(30, 40);
    point = TVectorRecord2D{0, 0, 0};
    InputPoint("Punkt", point);
    ExpectPoint(point, 10, 30, 40);
    DrainScript();

    // Start over the menu, stay there for a while, then click in the view.
    script::MoveMouse(900, 200);
    // Consumes the queued move before the input begins, so InputPoint finds the cursor already
    // over the menu.
    do TrackCursorWithReadoutOrWait();
    while (CursorX != 900);
    // Still inside the menu, which spans x 848 to 1023 and y 52 to 500, so this move is no entry.
    script::MoveMouse(950, 300);
    ClickAt(30, 40);
    point = TVectorRecord2D{255, 0, 0};
    InputPoint("Punkt", point);
    ExpectPoint(point, 10, 30, 40);
}

TEST_F(PointInputTest, PointOrKeyReportsTheButtonOrTheFunctionKey) {
    struct Case {
        const char* what;
        std::function<void()> act;
        uint8_t op;
        float x, y;
    };
    // The op codes differ from those of InputPoint: left button or Enter gives 2, middle 1, right
    // 0, and a function key Fn gives 7 + n. Thus 10 means F3 here, where InputPoint uses it for an
    // accepted point.
    const Case cases[] = {
        {"left", [] { ClickAt(30, 40); }, 2, 30, 40},
        {"middle", [] { ClickAt(30, 40, Button::Middle); script::MoveMouse(100, 100); }, 1, 30, 40},
        {"right", [] { ClickAt(30, 40, Button::Right); }, 0, 30, 40},
        {"F1", [] { MoveTo(20, 25); script::PressKey(platform::VK_F1); }, 8, 20, 25},
        {"F3", [] { MoveTo(20, 25); script::PressKey(platform::VK_F1 + 2); }, 10, 20, 25},
        {"F4", [] { MoveTo(20, 25); script::PressKey(platform::VK_F1 + 3); }, 11, 20, 25},
        // ";", "=" and ">" share the codes of F1, F3 and F4 but are typed characters.
        {"typed", [] { MoveTo(20, 25); script::TypeText("7;8=>"); script::TypeChar(13); }, 2, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        TVectorRecord2D point{};
        InputPointOrKey("Punkt", point);
        ExpectPoint(point, c.op, c.x, c.y);
        DrainScript();
    }
}

// ---- Rectangles --------------------------------------------------------------------------------------

TEST_F(PointInputTest, TwoClicksGiveTheOrderedRectangleAndTheBandGoesAgain) {
    struct Case {
        float x1, y1, x2, y2;
    };
    for (const Case& c : {Case{30, 40, 10, 20}, Case{10, 40, 30, 20}, Case{10, 20, 30, 40}}) {
        SCOPED_TRACE(::testing::Message() << "from " << c.x1 << ", " << c.y1);
        test::FillPattern();
        const std::vector<uint32_t> before = GrabGraphicArea();
        ClickAt(c.x1, c.y1);
        MoveTo(c.x2, c.y2);
        // Runs between the move and the second click. (20, 40) is the middle of the upper edge in
        // all three corner orders, so one probe serves every case.
        script::Check([] { EXPECT_FALSE(PatternShowsAt(20, 40)) << "the rubber band is shown"; });
        ClickAt(c.x2, c.y2);
        TWorldRect rect{};
        bool picked = false;
        PickWorldRectangle(rect, picked);

        EXPECT_TRUE(picked);
        EXPECT_EQ(rect.Op1, 255);
        ExpectRect(rect, 10, 20, 30, 40);
        EXPECT_FALSE(PatternShowsAt(10, 30)) << "the picked rectangle stays drawn";
        EraseLikeTheCaller(rect);
        EXPECT_TRUE(GrabGraphicArea() == before);
        // The routine has consumed the release of the second click too, so nothing needs draining
        // before the next pass.
        EXPECT_EQ(script::PendingEvents(), 0u);
    }
}

// Dragging from (10, 20) to (5, 30) gives the corners (5, 20) and (10, 30).
TEST_F(PointInputTest, AHeldAndMovedButtonDragsTheSecondCorner) {
    const std::vector<uint32_t> before = GrabGraphicArea();
    script::MouseDown(Button::Left, SX(10), SY(20));
    // Lets time pass with the button down, so that the following moves count as a drag and the
    // release sets the second corner.
    script::Check([] { SleepMs(250); });
    // The stop on the way makes the band move once; an outline left at (7, 25) would show in the
    // final comparison.
    MoveTo(7, 25);
    MoveTo(5, 30);
    script::Check([] { EXPECT_FALSE(PatternShowsAt(7.5f, 30)) << "the rubber band is shown"; });
    script::MouseUp(Button::Left, SX(5), SY(30));
    TWorldRect rect{};
    bool picked = false;
    PickWorldRectangle(rect, picked);

    EXPECT_TRUE(picked);
    EXPECT_EQ(rect.Op1, 255);
    ExpectRect(rect, 5, 20, 10, 30);
    EraseLikeTheCaller(rect);
    EXPECT_TRUE(GrabGraphicArea() == before);
}

TEST_F(PointInputTest, AReleaseWithoutMovingWaitsForASecondClickEvenAfterALongHold) {
    script::MouseDown(Button::Left, SX(10), SY(20));
    // The hold is as long as in the drag test, but the cursor stays put, so time alone must not
    // turn the press into a drag.
    script::Check([] { SleepMs(250); });
    script::MouseUp(Button::Left, SX(10), SY(20));
    ClickAt(40, 50);
    TWorldRect rect{};
    bool picked = false;
    PickWorldRectangle(rect, picked);

    EXPECT_TRUE(picked);
    ExpectRect(rect, 10, 20, 40, 50);
}

// The band follows the cursor to (15, 25); the typed corner (30, 40) replaces it only
// after the band was taken off the screen as it was drawn.
TEST_F(PointInputTest, TypedCoordinatesGiveTheSecondCorner) {
    const std::vector<uint32_t> before = GrabGraphicArea();
    ClickAt(10, 20);
    MoveTo(15, 25);
    script::TypeText("30 40");
    script::TypeChar(13);
    TWorldRect rect{};
    bool picked = false;
    PickWorldRectangle(rect, picked);

    EXPECT_TRUE(picked);
    // Typed numbers are an absolute position, not an offset from the first corner, which would
    // have given (40, 60).
    ExpectRect(rect, 10, 20, 30, 40);
    EraseLikeTheCaller(rect);
    EXPECT_TRUE(GrabGraphicArea() == before);
}

TEST_F(PointInputTest, ACancelledOrEmptyRectangleIsNotPickedAndLeavesTheScreenAsItWas) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    // A rectangle without width or height counts as not picked, just like a cancel. The view
    // events are raised once before any movement and once with the band on the screen.
    const Case cases[] = {
        {"right button for the first corner", [] { ClickAt(10, 20, Button::Right); }},
        {"Esc for the first corner", [] { MoveTo(10, 20); script::TypeChar(27); }},
        {"right button for the second corner", [] { ClickAt(10, 20); ClickAt(30, 40, Button::Right); }},
        {"Esc for the second corner", [] { ClickAt(10, 20); MoveTo(30, 40); script::TypeChar(27); }},
        {"two clicks at one place", [] { ClickAt(10, 20); ClickAt(10, 20); }},
        {"no width", [] { ClickAt(10, 20); ClickAt(10, 40); }},
        {"no height", [] { ClickAt(10, 20); ClickAt(30, 20); }},
        {"a view event before the drag", [] {
             script::MouseDown(Button::Left, SX(10), SY(20));
             script::Check([] { ViewEvent = 1; });
             script::MouseUp(Button::Left, SX(10), SY(20));
         }},
        {"a view event while dragging", [] {
             script::MouseDown(Button::Left, SX(10), SY(20));
             script::Check([] { SleepMs(250); });
             MoveTo(30, 40);
             script::Check([] { ViewEvent = 1; });
             script::MouseUp(Button::Left, SX(30), SY(40));
         }},
    };
    const std::vector<uint32_t> before = GrabGraphicArea();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // Starts as a successful pick, so the routine must itself clear both the flag and Op1.
        TWorldRect rect{255, 1, 2, 255, 3, 4};
        bool picked = true;
        PickWorldRectangle(rect, picked);
        EXPECT_FALSE(picked);
        EXPECT_EQ(rect.Op1, 0);
        ViewEvent = 0;
        DrainScript();
        // No erase by the caller comes first: when nothing is picked, the routine has to remove
        // its own band. The grab is shared by all cases, so leftovers of one also fail the later
        // ones.
        EXPECT_TRUE(GrabGraphicArea() == before);
    }
}

// A rectangle picked before comes back with op 255, the side-menu request of the point
// input; passing it again must not end the first corner on the side menu.
TEST_F(PointInputTest, ARectanglePickedBeforeIsPickedAgainAcrossTheSideMenu) {
    TWorldRect rect{255, 10, 20, 10, 30, 40};
    // Enters the menu before the first click. If the 255 in the rectangle reached the point input,
    // the first corner would end here at (428, 281.5) instead of (10, 20).
    script::MoveMouse(900, 200);
    ClickAt(10, 20);
    ClickAt(30, 40);
    bool picked = false;
    PickWorldRectangle(rect, picked);
    EXPECT_TRUE(picked);
    ExpectRect(rect, 10, 20, 30, 40);
}

}  // namespace
}  // namespace zevo

#include "drawing/Lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "drawing/ConstructionFrame.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ContourEditTesting.h"
#include "CurveTesting.h"
#include "ScriptedView.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::Rec;
using test::ScriptClick;
using test::ScriptMove;

class LinesTest : public test::CurveConstructionTest {
protected:
    // The records the run added behind the layer as it was set.
    std::vector<TVectorRecord> Added(size_t before) {
        std::vector<TVectorRecord> layer = Layer();
        if (layer.size() < before) return {};
        return std::vector<TVectorRecord>(layer.begin() + static_cast<std::ptrdiff_t>(before), layer.end());
    }
    // Chooses an item of the menu of typed lines, which opens 32 pixels above the pointer
    // as the command loop last saw it.
    void ChooseTypedLine(int item) {
        CursorX = 300;
        CursorY = 400;
        script::Click(Button::Left, CursorX + 12, CursorY - 32 + 28 + 21 * (item - 1) + 10);
    }
};

void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].Op, expected[i].Op);
        EXPECT_NEAR(got[i].X, expected[i].X, 1e-4);
        EXPECT_NEAR(got[i].Y, expected[i].Y, 1e-4);
        EXPECT_NEAR(got[i].Z, expected[i].Z, 1e-4);
    }
}

const std::vector<TVectorRecord> kOpenContour = {Rec(11, 5, 5), Rec(10, 20, 5)};

// The typed lines relative to the last point (20, 5), by their codes and through the menu.
TEST_F(LinesTest, TypedLinesGoFromTheLastPoint) {
    const float c15 = std::cos(15.0f * 3.14159265f / 180.0f) * 10, s15 = std::sin(15.0f * 3.14159265f / 180.0f) * 10;
    struct {
        const char* name;
        uint16_t code;
        int menuItem;  // for code 135
        const char* typed;
        std::vector<TVectorRecord> added;
    } cases[] = {
        {"114 dX dY", 114, 0, "10 0", {Rec(10, 30, 5)}},
        {"113 start by dX dY", 113, 0, "10 5", {Rec(11, 30, 10)}},
        {"116 R Wi", 116, 0, "10 90", {Rec(10, 20, 15)}},
        {"115 start by R Wi", 115, 0, "10 180", {Rec(11, 10, 5)}},
        {"117 angle rounded to 15 degrees", 117, 0, "10 20", {Rec(10, 20 + c15, 5 + s15)}},
        {"menu: dX,dY A", 135, 1, "-5 -5", {Rec(11, 15, 0)}},
        {"menu: R,dX", 135, 5, "5 3", {Rec(10, 23, 9)}},
        {"menu: R,dX with R under dX", 135, 5, "5 -6", {}},
        {"menu: Wi,dX", 135, 7, "135 10", {Rec(10, 10, 15)}},
        {"menu: Wi,dX vertical", 135, 7, "90 10", {}},
        {"menu: Wi,dY", 135, 8, "45 -4", {Rec(10, 24, 9)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(kOpenContour);
        if (c.menuItem > 0) ChooseTypedLine(c.menuItem);
        // The cursor above the last point gives the side of kind 4.
        ScriptMove(20, 40);
        Type(c.typed);
        Run(c.code);
        ExpectRecords(Added(kOpenContour.size()), c.added);
        test::DrainScript();
    }
}

// 117 by mouse: the end is locked onto the nearest 15-degree ray; within 0.01 mm of the
// vertical through the last point exactly onto it.
TEST_F(LinesTest, LineIn15DegreeStepsByMouse) {
    struct {
        const char* name;
        float lastX;
        float clickX, clickY;
        TVectorRecord added;
    } cases[] = {
        {"0.005 mm beside the vertical", 10.005f, 10, 40, Rec(10, 10.005f, 40)},
        {"near 30 degrees", 10, 40, 28, Rec(10, 40, 10 + 30 * std::tan(30.0f * 3.14159265f / 180.0f))},
        {"near 60 degrees", 10, 27, 40, Rec(10, 10 + 30 / std::tan(60.0f * 3.14159265f / 180.0f), 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer({Rec(11, 80, 80), Rec(10, c.lastX, 10)});
        ScriptClick(c.clickX, c.clickY);
        Run(117);
        const std::vector<TVectorRecord> added = Added(2);
        ExpectRecords(added, {c.added});
        if (!added.empty() && c.lastX != 10) {
            const float x = added[0].X;
            EXPECT_EQ(x, c.lastX) << "exactly vertical";
        }
    }
}

TEST_F(LinesTest, LockTo15DegreesMovesTheSmallerOffset) {
    Construction.LastPoint = TVectorRecord2D{10, 0, 0};
    const float t15 = std::tan(15.0f * 3.14159265f / 180.0f);
    struct {
        TVectorRecord2D in, out;
    } cases[] = {
        {{0, 0.01f, 7}, {0, 0, 7}},            // on the vertical
        {{0, -9, 0.009f}, {0, -9, 0}},         // on the horizontal
        {{0, 10, 3}, {0, 10, 10 * t15}},       // 16.7 degrees: y onto the 15-degree ray
        {{0, -3, -10}, {0, -10 * t15, -10}},   // 253.3 degrees: x onto the 255-degree ray
        {{0, 0.5f, 20}, {0, 0, 20}},           // 88.6 degrees: onto the vertical
    };
    for (const auto& c : cases) {
        TVectorRecord2D p = c.in;
        LockTo15Degrees(p);
        EXPECT_NEAR(p.X, c.out.X, 1e-5) << c.in.X << " " << c.in.Y;
        EXPECT_NEAR(p.Y, c.out.Y, 1e-5) << c.in.X << " " << c.in.Y;
    }
}

// The end points of the kinds, from (1, 2); the cursor's side decides kinds 4 and 5.
TEST_F(LinesTest, TypedLineEndsOfAllKinds) {
    const TVectorRecord2D last{10, 1, 2};
    struct {
        const char* name;
        uint8_t kind;
        float a, b;
        TVectorRecord2D cursor;
        bool possible;
        float x, y;
    } cases[] = {
        {"1 offsets", 1, 3, -4, {}, true, 4, -2},
        {"2 length and angle", 2, 2, 180, {}, true, -1, 2},
        {"3 angle 37 rounded to 30", 3, 2, 37, {}, true, 1 + 2 * std::cos(0.5235988f), 2 + 2 * std::sin(0.5235988f)},
        {"4 cursor above", 4, 5, -3, {0, 0, 9}, true, -2, 6},
        {"4 cursor below", 4, 5, -3, {0, 0, -9}, true, -2, -2},
        {"4 cursor level: upwards", 4, 5, 3, {0, 7, 2}, true, 4, 6},
        {"4 R equal to dX", 4, 3, 3, {0, 0, 9}, false, 0, 0},
        {"5 cursor left", 5, 5, 3, {0, -9, 0}, true, -3, 5},
        {"5 R under dY", 5, 2, -3, {0, 9, 0}, false, 0, 0},
        {"6 second quadrant", 6, 135, 2, {}, true, -1, 4},
        {"6 fourth quadrant, angle below 0", 6, -45, 2, {}, true, 3, 0},
        {"6 angle beyond a turn", 6, 765, 2, {}, true, 3, 4},
        {"6 vertical", 6, 270, 2, {}, false, 0, 0},
        {"7 third quadrant", 7, 225, 2, {}, true, -1, 0},
        {"7 horizontal", 7, 180, 2, {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVectorRecord2D end{0, -99, -99};
        EXPECT_EQ(TypedLineEnd(c.kind, c.a, c.b, last, c.cursor, end), c.possible);
        EXPECT_NEAR(end.X, c.possible ? c.x : -99, 1e-4);
        EXPECT_NEAR(end.Y, c.possible ? c.y : -99, 1e-4);
    }
}

TEST_F(LinesTest, TheReadoutGivesOffsetsLengthAndAngle) {
    struct {
        float dx, dy;
        const char* text;
    } cases[] = {
        {3, 4, "dx=3 dy=4 R=5 Wi=53.13"},
        {-3, 4, "dx=-3 dy=4 R=5 Wi=126.87"},
        {-3, -4, "dx=-3 dy=-4 R=5 Wi=233.13"},
        {3, -4, "dx=3 dy=-4 R=5 Wi=-53.13"},
        {-2, 0, "dx=-2 dy=0 R=2 Wi=180"},
        {0.0008f, -2, "dx=0.001 dy=-2 R=2 Wi=90"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LineReadoutText(TVectorRecord2D{10, 10, 20}, TVectorRecord2D{10, 10 + c.dx, 20 + c.dy}), c.text);
    }
}

// 93: a right click with no key writes a contour start and the drawing goes on (no hand
// over); Esc and N cancel, and the last contour becomes the active objects.
TEST_F(LinesTest, LineToOrMoveRightClickStartsAContourAndEscEnds) {
    struct {
        const char* name;
        std::function<void()> input;
        std::vector<TVectorRecord> layer;
        bool handedOver;
    } cases[] = {
        {"left click", [] { ScriptClick(30, 40); }, {Rec(11, 5, 5), Rec(10, 20, 5), Rec(10, 30, 40)}, false},
        {"right click", [] { ScriptClick(30, 40, Button::Right); }, {Rec(11, 5, 5), Rec(10, 20, 5), Rec(11, 30, 40)}, false},
        {"Esc", [] { script::TypeChar(27); }, {}, true},
        {"N", [] { script::TypeChar('N'); }, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(kOpenContour);
        c.input();
        Run(93);
        ExpectRecords(Layer(), c.layer);
        EXPECT_EQ(ActiveBufferInUse, c.handedOver ? 1 : 0);
        if (c.handedOver) ExpectRecords(test::ReadRecordFile(Path(kActiveObjectsFile)), kOpenContour);
        test::DrainScript();
    }
    // After the right click the next run continues from the new start.
    SetLayer({Rec(11, 5, 5), Rec(10, 20, 5), Rec(11, 30, 40)});
    ScriptClick(50, 40);
    Run(93);
    ExpectRecords(Added(3), {Rec(10, 50, 40)});
}

// The prompts of "Linienzug" and of the line by letters name the new start and the end
// point in the language of the messages: "PosA" and "PosE" in German, "start" and "end" in
// English (where "PosA" and "PosE" stood before).
TEST_F(LinesTest, ThePointPromptsSpeakTheLanguageOfTheMessages) {
    struct {
        const char* language;
        const char* line;     // code 93 on a layer with records
        const char* letters;  // code 105
    } cases[] = {
        {"DE", "<L> = PosE, <R> = PosA,", "<L>,<E> = PosE, <A> = PosA:"},
        {"EN", "<L> = end, <R> = start,", "<L>,<E> = end, <A> = start:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        std::string shown;
        script::SetTextDrawnWatcher([&](int, int, const std::string& text) { shown += text + "|"; });
        for (uint16_t code : {93, 105}) {
            SetLayer(kOpenContour);
            script::TypeChar(27);
            Run(code);
            test::DrainScript();
        }
        script::SetTextDrawnWatcher({});
        EXPECT_NE(shown.find(c.line), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.letters), std::string::npos) << shown;
    }
}

// A cancelled command draws its rubber line over in the plate colour (white): on a white
// view nothing of it stays. (106 cancels the end after a start at (25, 10), outside the area.)
TEST_F(LinesTest, ACancelledCommandLeavesNoRubberLine) {
    struct {
        uint16_t code;
        std::function<void()> input;
    } cases[] = {
        {93, [] { script::TypeChar(27); }},
        {114, [] { ScriptClick(60, 70, Button::Right); }},
        {135, [] { ScriptClick(60, 70, Button::Right); }},
        {105, [] { ScriptClick(60, 70, Button::Right); }},
        {106, [] {
             ScriptClick(25, 10);
             ScriptClick(60, 70, Button::Right);
         }},
        {131, [] { ScriptClick(60, 70, Button::Right); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SetLayer(kOpenContour);
        FillRectangleRgb(GraphicArea.X1, GraphicArea.Y1, GraphicArea.X2, GraphicArea.Y2, kRgbWhite);
        // Where the rubber line ran, away from the contour and its start, which the right
        // button hands over in colour 12.
        const std::vector<uint32_t> before = test::PixelsAround(30, 20, 60, 70);
        ScriptMove(40, 50);
        c.input();
        Run(c.code);
        test::DrainScript();
        EXPECT_TRUE(test::PixelsAround(30, 20, 60, 70) == before);
    }
}

// On an empty layer 93 starts a contour at the click, 113 at the typed offset from (0, 0).
TEST_F(LinesTest, OnAnEmptyLayerTheFirstPointStartsAContour) {
    struct {
        uint16_t code;
        std::function<void()> input;
        TVectorRecord written;
    } cases[] = {
        {93, [] { ScriptClick(30, 40); }, Rec(11, 30, 40)},
        {113, [] { script::TypeText("7 8\r"); }, Rec(11, 7, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SetLayer({});
        c.input();
        Run(c.code);
        ExpectRecords(Layer(), {c.written});
        test::DrainScript();
    }
}

// 105: A makes a contour start at the cursor, E a line end, S closes to the contour start.
TEST_F(LinesTest, LettersChooseStartEndOrClosingLine) {
    const std::vector<TVectorRecord> open = {Rec(11, 10, 10), Rec(10, 40, 10), Rec(10, 40, 40)};
    struct {
        char letter;
        std::vector<TVectorRecord> added;
        bool flashed;
    } cases[] = {
        {'A', {Rec(11, 30, 60)}, false},
        {'e', {Rec(10, 30, 60)}, false},
        {'S', {Rec(10, 10, 10)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        SetLayer(open);
        ScriptMove(30, 60);
        script::TypeChar(static_cast<uint8_t>(c.letter));
        Run(105);
        ExpectRecords(Added(open.size()), c.added);
        EXPECT_EQ(Beeps() > 0, c.flashed);
        EXPECT_EQ(ActiveBufferInUse, 0);
        test::DrainScript();
    }
}

// 106: a start off the end of the drawing begins a new contour; a start on it continues;
// an end on the start writes no line.
TEST_F(LinesTest, SingleLines) {
    struct {
        const char* name;
        float sx, sy, ex, ey;
        std::vector<TVectorRecord> added;
    } cases[] = {
        {"new start", 30, 30, 50, 30, {Rec(11, 30, 30), Rec(10, 50, 30)}},
        {"start on the last point", 20, 5, 50, 30, {Rec(10, 50, 30)}},
        {"end on the start", 30, 30, 30, 30, {Rec(11, 30, 30)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(kOpenContour);
        ScriptClick(c.sx, c.sy);
        ScriptClick(c.ex, c.ey);
        Run(106);
        ExpectRecords(Added(kOpenContour.size()), c.added);
        test::DrainScript();
    }
}

// 123: the polyline is drawn in one run; the right button hands it (and only it) over.
TEST_F(LinesTest, APolylineRunIsHandedOverWhole) {
    SetLayer(kOpenContour);
    ScriptClick(30, 30);
    ScriptClick(50, 30);
    ScriptClick(50, 60);
    ScriptClick(70, 70, Button::Right);
    Run(123);
    ExpectRecords(Layer(), kOpenContour);
    ExpectRecords(test::ReadRecordFile(Path(kActiveObjectsFile)), {Rec(11, 30, 30), Rec(10, 50, 30), Rec(10, 50, 60)});
    EXPECT_EQ(ActiveBufferInUse, 1);
}

// 131: typed x y (z), or the cursor point edited as x y z in one entry line. More numbers
// than a point holds are read no further.
TEST_F(LinesTest, PointsWithAHeight) {
    struct {
        const char* name;
        const char* typed;
        std::function<void()> edit;
        TVectorRecord added;
    } cases[] = {
        {"three numbers", "1 2 3", [] {}, Rec(12, 1, 2, 3)},
        {"two numbers", "1 2", [] {}, Rec(10, 1, 2)},
        {"cursor point edited", "", [] { script::TypeText("\x08-2.5\r"); }, Rec(12, 30, 40, -2.5f)},
        {"cursor point, edit cancelled", "", [] { script::TypeChar(27); }, Rec(10, 30, 40)},
        {"seven numbers", "1 2 3 4 5 6 7", [] { script::TypeChar(27); }, Rec(10, 30, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(kOpenContour);
        ScriptMove(30, 40);
        script::TypeText(c.typed);
        ScriptClick(30, 40);
        c.edit();
        Run(131);
        ExpectRecords(Added(kOpenContour.size()), {c.added});
        test::DrainScript();
    }
}

}  // namespace
}  // namespace zevo

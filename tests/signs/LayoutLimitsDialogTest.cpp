// The layout limits panel driven by the scripted user: the origin classes, the rows typed
// in free and grid mode, OK, Abbruch, a confirmed side that is too small, what section 3
// holds afterwards, and the actions that fit limits and drawing to each other.
#include "signs/LayoutLimitsDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::Key;
using test::Then;
using test::Type;
using test::Typed;
using test::UserStage;

// The panel lies at (0, 48)-(496, 344): Abbruch and OK in its caption bar, the field
// rows from text row 9 (y 144) in the value column at x 160, the origin grid boxes from
// (264, 160), 56 and 30 pixels apart, the free box at (248, 250), the four actions from
// (396, 88), 30 pixels apart.
constexpr int kOkX = 459, kCancelX = 481, kButtonY = 63;
UserStage ClickRow(int item) { return ClickAt(200, 16 * (9 + item - 7) + 8); }
UserStage ClickGrid(int k) { return ClickAt(269 + 56 * (k % 3), 165 + 30 * (k / 3)); }
UserStage ClickFree() { return ClickAt(253, 255); }
UserStage ClickAction(int k) { return ClickAt(440, 100 + 30 * k); }

TWorldRect Limits(float x1, float y1, float x2, float y2, uint8_t frame = 0) {
    TWorldRect r;
    r.Op1 = frame;
    r.X1 = x1;
    r.Y1 = y1;
    r.X2 = x2;
    r.Y2 = y2;
    return r;
}

class LayoutLimitsDialogTest : public test::DrawingFolderTest {
protected:
    void SetUp() override {
        DrawingFolderTest::SetUp();
        OpenMessageFile();
        ResetPanels();
        ResetEntryFields();
        test::SetUpDialogScreen();
        MouseButtons = 0;
        ResetLayoutTransforms();
    }
    void TearDown() override {
        CloseMessageFile();
        DrawingFolderTest::TearDown();
    }

    // Runs the panel with the limits and the stages; the panel must be put away after.
    void Run(const TWorldRect& limits, const std::vector<UserStage>& stages, uint8_t mode = kLayoutOriginGrid) {
        PlateRect = limits;
        test::QueueStages(stages);
        ShowLayoutLimitsDialog(mode);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
    }

    float Section3Float(int offset) {
        uint8_t section[120] = {};
        ReadParamSection(3, section, sizeof section);
        float v = 0;
        std::memcpy(&v, section + offset, sizeof v);
        return v;
    }
    void ExpectStored(float x1, float y1, float x2, float y2) {
        EXPECT_FLOAT_EQ(Section3Float(15), x1);
        EXPECT_FLOAT_EQ(Section3Float(19), y1);
        EXPECT_FLOAT_EQ(Section3Float(24), x2);
        EXPECT_FLOAT_EQ(Section3Float(28), y2);
    }
    static void ExpectLimits(float x1, float y1, float x2, float y2) {
        EXPECT_FLOAT_EQ(PlateRect.X1, x1);
        EXPECT_FLOAT_EQ(PlateRect.Y1, y1);
        EXPECT_FLOAT_EQ(PlateRect.X2, x2);
        EXPECT_FLOAT_EQ(PlateRect.Y2, y2);
    }
    // The smallest and largest X and Y of the line records of a layer.
    TWorldRect LayerBox(int layer) {
        TWorldRect r = Limits(1e9f, 1e9f, -1e9f, -1e9f);
        for (const TVectorRecord& rec : Layer(layer)) {
            const float x = rec.X, y = rec.Y, x1 = r.X1, y1 = r.Y1, x2 = r.X2, y2 = r.Y2;
            r.X1 = std::min(x1, x);
            r.Y1 = std::min(y1, y);
            r.X2 = std::max(x2, x);
            r.Y2 = std::max(y2, y);
        }
        return r;
    }
};

TEST_F(LayoutLimitsDialogTest, TheOriginIsClassedOnTheNinePlacesOfTheLimits) {
    const struct {
        TWorldRect limits;
        uint8_t expected;
    } cases[] = {
        {Limits(0, 0, 300, 200), 76},        {Limits(-150, -100, 150, 100), 154},
        {Limits(-300, -200, 0, 0), 210},     {Limits(10, 10, 300, 200), 0},
        {Limits(-150, 0, 150, 200), 90},     {Limits(0, -100, 300, 100), 140},
        {Limits(-300, 0, 0, 200), 82},       {Limits(0, -200, 300, 0), 204},
        {Limits(-150, 10, 150, 200), 0},
    };
    for (const auto& c : cases) {
        PlateRect = c.limits;
        EXPECT_EQ(ClassifyLayoutFormat(), c.expected) << c.limits.X1 << " " << c.limits.Y1;
    }
}

TEST_F(LayoutLimitsDialogTest, AWidthTypedOnAGridPlaceIsLaidAroundThatPlace) {
    const struct {
        const char* name;
        int grid;  // 0 top left ... 8 bottom right
        float x1, y1, x2, y2;
    } cases[] = {
        {"centre", 4, -200, -100, 200, 100},
        {"top right", 2, -400, -200, 0, 0},
        {"bottom left", 6, 0, 0, 400, 200},
        {"centre of the top edge", 1, -200, -200, 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run(Limits(0, 0, 300, 200), Then({ClickGrid(c.grid)}, Then(Typed("400"), {Key(platform::VK_F1)})));
        ExpectLimits(c.x1, c.y1, c.x2, c.y2);
        ExpectStored(c.x1, c.y1, c.x2, c.y2);
    }
}

TEST_F(LayoutLimitsDialogTest, FreeCoordinatesAreStoredSmallestFirst) {
    // Limits off the nine places open in free mode: min X 300, max X 0 typed.
    Run(Limits(10, 10, 300, 200),
        Then(Typed("300"), Then({Type(13), Type(13)}, Then(Typed("0"), {Key(platform::VK_F1)}))));
    ExpectLimits(0, 10, 300, 200);
    ExpectStored(0, 10, 300, 200);
}

TEST_F(LayoutLimitsDialogTest, TheFreeBoxTurnsAGridLayoutIntoCoordinates) {
    // Centred limits show width and height; after the free box, the third row is max X.
    Run(Limits(-150, -100, 150, 100), Then({ClickFree(), ClickRow(9)}, Then(Typed("500"), {Key(platform::VK_F1)})));
    ExpectLimits(-150, -100, 500, 100);
}

// Every row lies inside the panel, so that closing it puts the whole screen back: a row
// drawn below the panel would stay on the screen.
TEST_F(LayoutLimitsDialogTest, EveryRowLiesInsideThePanelAndTheScreenIsPutBack) {
    static int rows = 0;
    rows = 0;
    CellTextWrittenTestSeam = [](int16_t, int16_t, const std::string&) { ++rows; };
    Run(Limits(0, 0, 300, 200), {Type(27)});
    CellTextWrittenTestSeam = nullptr;
    EXPECT_GE(rows, 12) << "the rows were not drawn";
    const test::TChangedArea left = test::ChangedArea();
    EXPECT_FALSE(left.any) << "left on the screen: (" << left.x1 << ", " << left.y1 << ")-(" << left.x2 << ", "
                           << left.y2 << ")";
}

TEST_F(LayoutLimitsDialogTest, CancelPutsLimitsAndMarginsBack) {
    PlateMargins = Limits(1, 2, 3, 4, 0);
    const std::vector<UserStage> edits =
        Then(Typed("500"), Then({ClickRow(11)}, Then(Typed("J"), Then({ClickRow(13)}, Typed("J")))));
    const float storedMaxX = Section3Float(24);
    for (const UserStage& end : {Type(27), ClickAt(kCancelX, kButtonY)}) {
        Run(Limits(0, 0, 300, 200), Then(edits, {end}));
        ExpectLimits(0, 0, 300, 200);
        EXPECT_EQ(PlateMargins.Op1, 0);
        EXPECT_FLOAT_EQ(PlateMargins.X1, 1);
        EXPECT_FLOAT_EQ(Section3Float(24), storedMaxX) << "nothing stored";
        EXPECT_TRUE(script::BoxesShown().empty());
    }
}

TEST_F(LayoutLimitsDialogTest, TheSwitchesAndMarginsAreStoredWithTheLimits) {
    PlateMargins = Limits(0, 5, 5, 5, 0);
    // Origin mark 'J', centre lines 'N', margin rectangle 'J' (the typed answer goes on to
    // the first margin), the first margin 10, the frame switch 'J'; then OK.
    Run(Limits(0, 0, 300, 200),
        Then({ClickRow(11)}, Then(Typed("J"), Then({ClickRow(13)}, Then(Typed("J"),
             Then(Typed("10"), Then({ClickRow(18)}, Then(Typed("J"), {ClickAt(kOkX, kButtonY)}))))))));
    EXPECT_EQ(PlateMargins.Op1, 4 | 1);
    EXPECT_FLOAT_EQ(PlateMargins.X1, 10);
    EXPECT_EQ(PlateRect.Op1, 1);
    EXPECT_EQ(Section3Byte(10) & 0x40, 0x40) << "the frame is shown";
    EXPECT_EQ(DisplayFlags & 0x40, 0x40);
    EXPECT_EQ(Section3Byte(14), 1);
    EXPECT_EQ(Section3Byte(32), 4 | 1);
}

TEST_F(LayoutLimitsDialogTest, MarginsAreOnlyOfferedWithTheMarginRectangle) {
    // With the margin rectangle off, Enter from its row goes on to the frame switch.
    PlateMargins = Limits(5, 5, 5, 5, 0);
    Run(Limits(0, 0, 300, 200), Then({ClickRow(13), Type(13)}, Then(Typed("J"), {Key(platform::VK_F1)})));
    EXPECT_FLOAT_EQ(PlateMargins.X1, 5);
    EXPECT_EQ(PlateRect.Op1, 1);
}

TEST_F(LayoutLimitsDialogTest, ConfirmingUnchangedFieldsStillStoresLimitsAndDisplayFlags) {
    uint8_t section[120] = {};
    ReadParamSection(3, section, sizeof section);
    section[10] = 0x05;
    WriteParamSection(3, section, sizeof section);
    DisplayFlags = 0x30;
    Run(Limits(0, 0, 300, 200, 1), {Key(platform::VK_F1)});
    ExpectStored(0, 0, 300, 200);
    EXPECT_EQ(Section3Byte(10), 0x05 | 0x30 | 0x40);
    EXPECT_EQ(DisplayFlags, 0x05 | 0x30 | 0x40);
}

TEST_F(LayoutLimitsDialogTest, AConfirmedSideBelowAHundredthIsWarnedAndCancelled) {
    script::PushBoxAnswer(platform::IDOK);
    const float storedMaxX = Section3Float(24);
    Run(Limits(10, 10, 300, 200), Then({ClickRow(9)}, Then(Typed("10"), {Key(platform::VK_F1)})));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(1610, 79)));
    ExpectLimits(10, 10, 300, 200);
    EXPECT_FLOAT_EQ(Section3Float(24), storedMaxX) << "nothing stored";
}

TEST_F(LayoutLimitsDialogTest, TheActionsFitLimitsAndDrawingToEachOther) {
    // A 20 mm square at (10, 10) on limits (0, 0)-(100, 60).
    SetLayer(0, test::SquareContour(10, 10, 20));
    Run(Limits(0, 0, 100, 60), {ClickAction(0)});
    ExpectLimits(10, 10, 30, 30);
    ExpectStored(10, 10, 30, 30);

    SetLayer(0, test::SquareContour(10, 10, 20));
    Run(Limits(0, 0, 100, 60), {ClickAction(1)});
    const TWorldRect centred = LayerBox(0);
    EXPECT_FLOAT_EQ(centred.X1, 40);
    EXPECT_FLOAT_EQ(centred.Y1, 20);
    EXPECT_FLOAT_EQ(centred.X2, 60);
    EXPECT_FLOAT_EQ(centred.Y2, 40);
    ExpectLimits(0, 0, 100, 60);

    SetLayer(0, test::SquareContour(10, 10, 20));
    Run(Limits(0, 0, 100, 60), {ClickAction(2)});
    ExpectLimits(-50, -30, 50, 30);
    ExpectStored(-50, -30, 50, 30);
    const TWorldRect moved = LayerBox(0);
    EXPECT_FLOAT_EQ(moved.X1, -40);
    EXPECT_FLOAT_EQ(moved.Y1, -20);
    EXPECT_TRUE(script::BoxesShown().empty());
}

// Centring the drawing moves an arc's end record with the points and leaves the arc's own
// record and the pen record byte for byte.
TEST_F(LayoutLimitsDialogTest, CentringMovesArcEndsAndKeepsPens) {
    const TVectorRecord pen{128, 3, 0, 0}, arc{13, 5, 0, 90};
    SetLayer(0, {pen, {11, 10, 10, 0}, {10, 30, 10, 0}, arc, {0, 35, 15, 0}, {10, 10, 30, 0}});
    Run(Limits(0, 0, 100, 60), {ClickAction(1)});
    const std::vector<TVectorRecord> got = Layer(0);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(test::RecordBytes({got[0], got[3]}), test::RecordBytes({pen, arc}));
    EXPECT_FLOAT_EQ(float{got[1].X}, 40);
    EXPECT_FLOAT_EQ(float{got[4].X}, 65) << "the arc's end";
    EXPECT_FLOAT_EQ(float{got[4].Y}, 25);
}

TEST_F(LayoutLimitsDialogTest, DisabledActionsDoNotEndThePanel) {
    SetLayer(0, test::SquareContour(10, 10, 20));
    Run(Limits(0, 0, 100, 60), {ClickAction(0), ClickAt(kCancelX, kButtonY)}, kLayoutOriginGrid | kLayoutNoActions);
    ExpectLimits(0, 0, 100, 60);
    const float left = LayerBox(0).X1;
    EXPECT_EQ(left, 10);
}

}  // namespace
}  // namespace zevo

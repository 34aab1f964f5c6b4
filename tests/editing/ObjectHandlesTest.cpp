#include "editing/ObjectHandles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "editing/TransformPanel.h"
#include "drawing/ScriptedView.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/VectorFiles.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"

namespace zevo {
namespace {

using test::MoveTo;
using test::Press;
using test::Release;
using test::ScreenXOf;
using test::ScreenYOf;
using test::UserStage;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// A contour round (10, 10)-(30, 20) with a pen record before it.
const std::vector<TVectorRecord> kBox = {R(128, 3, 0), R(11, 10, 10), R(10, 10, 20), R(10, 30, 20), R(10, 30, 10),
                                         R(10, 10, 10)};

// The picking screen: 2 pixels per mm, so whole and half millimetres land on pixels.
class ObjectHandlesTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        ScriptedViewTest::SetUp();
        GuideLineSnapOn = 0;
        ShowObjectHandles = 1;
        MouseButtons = 0;
    }
    void SetActive(const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path(kActiveObjectsFile), records);
        ActiveBufferInUse = 1;
    }
    std::vector<TVectorRecord> Active() { return test::ReadRecordFile(Path(kActiveObjectsFile)); }

    // The middle pixel of handle n (1 ... 9) as laid out now.
    static std::pair<int, int> HandleCentre(int n) {
        const TScreenRect& r = ObjectHandles[n - 1];
        return {(r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2};
    }
    // Presses at (x, y), runs the stages while the button is held, releases at the last
    // place; true when the command wait's click handler took the click.
    bool Drag(int x, int y, int toX, int toY) {
        test::QueueStages({Press(x, y), MoveTo((x + toX) / 2, (y + toY) / 2), MoveTo(toX, toY), Release(toX, toY)});
        while (MouseButtons != kMouseLeft) TrackCursorWithReadoutOrWait();
        const bool taken = HandleTransformPanelClick();
        test::FinishStages();
        return taken;
    }
};

void ExpectMapped(const std::vector<TVectorRecord>& before, const std::vector<TVectorRecord>& after,
                  const std::function<void(float&, float&)>& map, const std::string& what) {
    ASSERT_EQ(after.size(), before.size()) << what;
    for (size_t i = 0; i < before.size(); ++i) {
        float x = before[i].X, y = before[i].Y;
        if (before[i].Op != op::PenChange) map(x, y);
        EXPECT_NEAR(after[i].X, x, 1e-3f) << what << " record " << i;
        EXPECT_NEAR(after[i].Y, y, 1e-3f) << what << " record " << i;
    }
}

TEST_F(ObjectHandlesTest, HandlesSitJustOutsideTheFrameAndPointsOutsideTheViewAreOffScreen) {
    SetActive(kBox);
    HandlesPending = 1;
    const std::vector<uint32_t> before = test::GrabGraphicArea();
    OpenTransformPanel();
    EXPECT_EQ(HandlesPending, 0);
    EXPECT_NE(test::GrabGraphicArea(), before) << "the handles are drawn";
    const int left = ScreenXOf(10), right = ScreenXOf(30), top = ScreenYOf(20), bottom = ScreenYOf(10);
    EXPECT_EQ(int{ObjectHandles[0].X2}, left - 1);
    EXPECT_EQ(int{ObjectHandles[0].Y2}, top - 1);
    EXPECT_EQ(int{ObjectHandles[8].X1}, right + 1);
    EXPECT_EQ(int{ObjectHandles[8].Y1}, bottom + 1);
    EXPECT_EQ(int{ObjectHandles[4].X1}, ScreenXOf(20) - 3);
    EXPECT_EQ(int{ObjectHandles[kHandleFrame].X1}, left);
    EXPECT_EQ(int{ObjectHandles[kHandleFrame].Y2}, bottom);
    CloseTransformPanel();
    EXPECT_EQ(test::GrabGraphicArea(), before) << "XOR takes them away again";
    EXPECT_EQ(int{ObjectHandles[kHandleFrame].Visible}, 0);

    // Objects reaching left of the view: the frame's left edge is clamped one pixel
    // outside the graphics area and the left handles lie off screen.
    SetActive({R(11, -50, 10), R(10, 30, 20)});
    OpenTransformPanel();
    EXPECT_EQ(int{ObjectHandles[kHandleFrame].X1}, GraphicArea.X1 - 1);
    EXPECT_EQ(int{ObjectHandles[0].X1}, -17);
    EXPECT_EQ(int{ObjectHandles[3].Y1}, -13);
    CloseTransformPanel();
    EXPECT_EQ(test::GrabGraphicArea(), before);
}

// Corner and edge drags scale about the opposite corner or edge; a corner dragged past the
// fixed corner mirrors both axes by the same factor; pen records stay.
TEST_F(ObjectHandlesTest, StretchDragsScaleAboutTheOppositeCornerOrEdge) {
    struct Case {
        const char* name;
        int handle;
        float toX, toY;  // world place the cursor is released at
        std::function<void(float&, float&)> map;
    };
    const std::vector<Case> cases = {
        {"corner 9 to twice the width and height", 9, 50, 0,
         [](float& x, float& y) { x = 10 + (x - 10) * 2; y = 20 + (y - 20) * 2; }},
        {"corner 9 uses the smaller factor", 9, 50, 5,
         [](float& x, float& y) { x = 10 + (x - 10) * 1.5f; y = 20 + (y - 20) * 1.5f; }},
        {"corner 9 past the fixed corner mirrors both axes equally", 9, 0, 30,
         [](float& x, float& y) { x = 10 + (x - 10) * -0.5f; y = 20 + (y - 20) * -0.5f; }},
        {"corner 1 about the bottom-right corner", 1, 20, 25,
         [](float& x, float& y) { x = 30 + (x - 30) * 0.5f; y = 10 + (y - 10) * 0.5f; }},
        {"edge 6 stretches only X", 6, 40, 50, [](float& x, float&) { x = 10 + (x - 10) * 1.5f; }},
        {"edge 2 stretches only Y", 2, 0, 40, [](float&, float& y) { y = 10 + (y - 10) * 3; }},
    };
    for (const Case& c : cases) {
        SetActive(kBox);
        OpenTransformPanel();
        const auto [x, y] = HandleCentre(c.handle);
        EXPECT_TRUE(Drag(x, y, ScreenXOf(c.toX), ScreenYOf(c.toY))) << c.name;
        ExpectMapped(kBox, Active(), c.map, c.name);
        EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)).size() % 13, 0u);
        EXPECT_EQ(Active()[0].Op, op::PenChange) << c.name;
        EXPECT_EQ(float{Active()[0].X}, 3.0f) << c.name;
        EXPECT_EQ(int{ObjectHandles[kHandleFrame].Visible}, 1) << c.name << ": the handles follow";
        CloseTransformPanel();
    }
    // The last stretch undone.
    EXPECT_TRUE(UndoRedo(0));
    ExpectMapped(kBox, Active(), [](float&, float&) {}, "undone");
}

// Inside the frame, on the centre handle, and on any handle of a line without height: the
// objects only move.
TEST_F(ObjectHandlesTest, ThinFramesAndTheInsideOnlyMove) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
        std::function<std::pair<int, int>()> at;
    };
    const std::vector<Case> cases = {
        {"inside the frame", kBox, [] { return std::pair<int, int>{ScreenXOf(15), ScreenYOf(12)}; }},
        {"the centre handle", kBox, [] { return HandleCentre(5); }},
        {"corner 9 of a horizontal line", {R(11, 10, 10), R(10, 30, 10)}, [] { return HandleCentre(9); }},
    };
    for (const Case& c : cases) {
        SetActive(c.records);
        OpenTransformPanel();
        const auto [x, y] = c.at();
        EXPECT_TRUE(Drag(x, y, x + 10, y - 20)) << c.name;
        ExpectMapped(c.records, Active(), [](float& px, float& py) { px += 5; py += 10; }, c.name);
        CloseTransformPanel();
    }
}

// Releasing a stretch handle without moving still takes an undo snapshot and changes
// nothing; a click outside every handle and the frame is not taken.
TEST_F(ObjectHandlesTest, AStillClickChangesNothingAndAClickOutsideIsNotTaken) {
    SetActive(kBox);
    OpenTransformPanel();
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(kActiveObjectsFile));
    const auto [x, y] = HandleCentre(3);
    test::QueueStages({Press(x, y), Release(x, y)});
    while (MouseButtons != kMouseLeft) TrackCursorWithReadoutOrWait();
    EXPECT_TRUE(HandleTransformPanelClick());
    test::FinishStages();
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), bytes);
    EXPECT_NE(ReadSnapshotParts(UndoStores[0]), 0) << "an undo level was taken";

    test::QueueStages({Press(ScreenXOf(60), ScreenYOf(60)), Release(ScreenXOf(60), ScreenYOf(60))});
    while (MouseButtons != kMouseLeft) TrackCursorWithReadoutOrWait();
    EXPECT_FALSE(HandleTransformPanelClick());
    test::FinishStages();
    CloseTransformPanel();
}

// With ShowObjectHandles 0 nothing is drawn and nothing is dragged, but a click inside the
// frame is still taken (it does not become a command).
TEST_F(ObjectHandlesTest, WithHandlesSwitchedOffNothingIsDrawnOrDragged) {
    ShowObjectHandles = 0;
    SetActive(kBox);
    const std::vector<uint32_t> before = test::GrabGraphicArea();
    OpenTransformPanel();
    EXPECT_EQ(test::GrabGraphicArea(), before);
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(kActiveObjectsFile));
    const auto [x, y] = HandleCentre(9);
    EXPECT_TRUE(Drag(x, y, ScreenXOf(50), ScreenYOf(0)));
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), bytes);
    CloseTransformPanel();
    EXPECT_EQ(test::GrabGraphicArea(), before);
}

// The positioning loop: Tab opens the panel without duplication (the objects are only
// moved), a drag moves them, the right button ends it with the handles taken away.
TEST_F(ObjectHandlesTest, ThePositioningLoopTakesTabAndDragsUntilTheRightButton) {
    SetActive(kBox);
    test::WriteRecordFile(Path("Layer0.TMP"), {});
    TransformSettings = TTransformSettings{0, 0, 0, 1, 1, 5, 1};
    const int x = ScreenXOf(15), y = ScreenYOf(12);
    test::QueueStages({test::Type(9), test::Type(25), test::Type('5'), test::Type('\r'), test::Type(25),
                       test::Type('0'), test::Type('\r'), test::ClickAt(930, 382), Press(x, y), MoveTo(x + 4, y),
                       MoveTo(x + 4, y - 2), Release(x + 4, y - 2),
                       test::ClickAt(ScreenXOf(60), ScreenYOf(60), platform::script::Button::Right)});
    RunTransformPanelLoop();
    test::FinishStages();
    EXPECT_EQ(test::StagesLeft(), 0u);
    ExpectMapped(kBox, Active(), [](float& px, float& py) { px += 5 + 2; py += 1; }, "placed, then dragged");
    EXPECT_TRUE(test::ReadRecordFile(Path("Layer0.TMP")).empty()) << "no copy is left behind";
    EXPECT_EQ(TransformSettings.Result, 2);
}

// No active objects: no handles, and a click is never taken.
TEST_F(ObjectHandlesTest, WithoutActiveObjectsThereAreNoHandles) {
    SetActive({});
    HandlesPending = 1;
    OpenTransformPanel();
    EXPECT_EQ(int{ObjectHandles[kHandleFrame].Visible}, 0);
    CursorX = static_cast<int16_t>(ScreenXOf(0));
    MouseButtons = kMouseLeft;
    EXPECT_FALSE(HandleTransformPanelClick());
    MouseButtons = 0;
}

}  // namespace
}  // namespace zevo

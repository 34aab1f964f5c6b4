#include "core/ActiveObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/CursorTracking.h"
#include "ui/ObjectSelection.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::Joined;
using test::ReadRecordFile;
using test::RecordBytes;
using test::SquareContour;

constexpr uint32_t kShift = platform::MK_SHIFT;
constexpr uint32_t kControl = platform::MK_CONTROL;

// Two squares in layer 0: A at (10, 10), B at (50, 50), each 20 mm wide.
const std::vector<TVectorRecord> kA = SquareContour(10, 10, 20);
const std::vector<TVectorRecord> kB = SquareContour(50, 50, 20);

// A window of 1024 x 768 pixels whose graphics area (40, 52) ... (847, 767) shows the
// plate at exactly 2 pixels per mm with (-2, -2) mm at its lower left corner; five
// empty layers; the user acts whenever the program waits.
class ActiveObjectsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        ASSERT_EQ(ViewScaleX, 2.0f);
    }

    std::vector<uint8_t> Bytes(const std::string& name) { return test::ReadFileBytes(Path(name)); }
    std::vector<uint8_t> ActiveBytes() { return Bytes("VekAR1.TMP"); }
    std::vector<uint8_t> LayerBytes(int n) { return Bytes("Layer" + std::to_string(n) + ".TMP"); }
    void SetLayer(int n, const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path("Layer" + std::to_string(n) + ".TMP"), records);
        UpdateLayerRecordCounts();
    }
    void SetFile(const std::string& name, const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path(name), records);
    }

    static int SX(float x) { return test::ScreenXOf(x); }
    static int SY(float y) { return test::ScreenYOf(y); }
    static void ClickAt(float x, float y, uint32_t modifiers = 0) {
        script::Click(Button::Left, SX(x), SY(y), modifiers);
    }
    // Press at one screen point, move to another with the button held, release there.
    static void Drag(int x1, int y1, int x2, int y2) {
        script::MouseDown(Button::Left, x1, y1);
        script::MoveMouse(x2, y2);
        script::MouseUp(Button::Left, x2, y2);
    }
    // Queues a click and tracks until its press has arrived; the release stays queued.
    static void PressAt(float x, float y) {
        ClickAt(x, y);
        do TrackCursorWithReadoutOrWait();
        while (MouseButtons == 0);
    }
    static void Release() {
        do TrackCursorWithReadoutOrWait();
        while (MouseButtons != 0);
    }
    static size_t BoxesWith(const std::string& text) {
        size_t n = 0;
        for (const auto& box : script::BoxesShown()) n += box.text.find(text) != std::string::npos;
        return n;
    }
};

// ---- Picks by click and by window -------------------------------------------------------

TEST_F(ActiveObjectsTest, AClickNearAContourMovesItIntoTheBuffer) {
    SetLayer(0, Joined({kA, kB}));
    ClickAt(20, 10.5f);  // half a millimetre above A's bottom edge
    SelectObjectsInteractively(CurrentLayerFileName(), 0);

    EXPECT_EQ(ActiveBytes(), RecordBytes(kA));
    EXPECT_EQ(LayerBytes(0), RecordBytes(kB));
    EXPECT_EQ(ActiveBufferInUse, 1);
}

TEST_F(ActiveObjectsTest, AClickFarFromEveryContourTakesNothing) {
    SetLayer(0, Joined({kA, kB}));
    ClickAt(40, 200);  // 20 px are 10 mm: everything is further away
    SelectObjectsInteractively(CurrentLayerFileName(), 0);

    EXPECT_TRUE(ActiveBytes().empty());
    EXPECT_EQ(LayerBytes(0), RecordBytes(Joined({kA, kB})));
    EXPECT_EQ(ActiveBufferInUse, 0);
}

// Where one contour ends and the next starts, a click takes the first, by segment and by
// point alike (a contour start counts a little further away).
TEST_F(ActiveObjectsTest, OnAPointWhereOneContourEndsAndTheNextStartsTheClickTakesTheFirst) {
    const std::vector<TVectorRecord> first = {
        {op::ContourStart, 10, 10, 0}, {op::Point, 30, 10, 0}, {op::Point, 30, 30, 0}};
    const std::vector<TVectorRecord> second = {
        {op::ContourStart, 30, 30, 0}, {op::Point, 50, 30, 0}, {op::Point, 50, 50, 0}};
    for (uint8_t flags : {uint8_t{0}, kSelectTouching}) {
        SCOPED_TRACE(flags == 0 ? "by segment" : "by point");
        ClearActiveObjects();
        SetLayer(0, Joined({first, second}));
        ClickAt(30, 30);
        SelectObjectsInteractively(CurrentLayerFileName(), flags);
        EXPECT_EQ(ActiveBytes(), RecordBytes(first));
        EXPECT_EQ(LayerBytes(0), RecordBytes(second));
    }
}

// The square A has a corner at (10, 10); a drag from there up and to the right. Up to 6
// pixels it is a click at the lower-left corner, which takes A; beyond 6 pixels it is a
// window, which holds no whole contour.
TEST_F(ActiveObjectsTest, ADragOfSixPixelsIsAClickAndALargerOneAWindow) {
    struct Case {
        int dx, dy;
        bool takesA;
    };
    for (const Case& c : {Case{0, 0, true}, Case{6, 6, true}, Case{6, 0, true}, Case{0, 6, true},
                          Case{7, 0, false}, Case{0, 7, false}, Case{7, 7, false}}) {
        SCOPED_TRACE(::testing::Message() << "drag " << c.dx << " x " << c.dy);
        ClearActiveObjects();
        SetLayer(0, Joined({kA, kB}));
        Drag(SX(10), SY(10), SX(10) + c.dx, SY(10) - c.dy);
        SelectObjectsInteractively(CurrentLayerFileName(), 0);
        EXPECT_EQ(ActiveBytes(), c.takesA ? RecordBytes(kA) : std::vector<uint8_t>{});
        EXPECT_EQ(ActiveBufferInUse, c.takesA ? 1 : 0);
    }
}

TEST_F(ActiveObjectsTest, AWindowTakesTheContoursWhollyInsideOrTouchingIt) {
    // From (5, 75) to (45, 5): all of A, and B's corner (50, 50) only in touching mode
    // when the window reaches it.
    struct Case {
        float x2, y2;
        uint8_t flags;
        std::vector<TVectorRecord> taken;
    };
    for (const Case& c : {Case{45, 45, 0, kA}, Case{55, 55, 0, kA}, Case{55, 55, kSelectTouching, Joined({kA, kB})}}) {
        SCOPED_TRACE(::testing::Message() << c.x2 << " flags " << int{c.flags});
        ClearActiveObjects();
        SetLayer(0, Joined({kA, kB}));
        Drag(SX(5), SY(5), SX(c.x2), SY(c.y2));
        SelectObjectsInteractively(CurrentLayerFileName(), c.flags);
        EXPECT_EQ(ActiveBytes(), RecordBytes(c.taken));
        EXPECT_EQ(test::ReadRecordFile(Path("Layer0.TMP")).size(), 10 - c.taken.size());
    }
}

TEST_F(ActiveObjectsTest, APlainClickReplacesTheSelectionAndAShiftClickExtendsIt) {
    SetLayer(0, Joined({kA, kB}));
    ClickAt(10, 20);
    ClickAt(50, 60);
    ClickAt(10, 20, kShift);
    SelectObjectsInteractively(CurrentLayerFileName(), 0);
    EXPECT_EQ(ActiveBytes(), RecordBytes(kA));

    SelectObjectsInteractively(CurrentLayerFileName(), 0);  // A goes back (to the end), B is taken
    EXPECT_EQ(ActiveBytes(), RecordBytes(kB));
    EXPECT_EQ(LayerBytes(0), RecordBytes(kA));

    SelectObjectsInteractively(CurrentLayerFileName(), 0);  // with Shift: A joins B
    EXPECT_EQ(ActiveBytes(), RecordBytes(Joined({kB, kA})));
    EXPECT_TRUE(LayerBytes(0).empty());
}

TEST_F(ActiveObjectsTest, TheCopyFlagLeavesThePickedFileWhole) {
    SetLayer(0, Joined({kA, kB}));
    ClickAt(10, 20);
    SelectObjectsInteractively(CurrentLayerFileName(), kSelectCopy);
    EXPECT_EQ(ActiveBytes(), RecordBytes(kA));
    EXPECT_EQ(LayerBytes(0), RecordBytes(Joined({kA, kB})));
}

TEST_F(ActiveObjectsTest, TheRightButtonEndsTheSelectionAndF1TakesTheWholeLayer) {
    SetLayer(0, Joined({kA, kB}));
    script::Click(Button::Right, SX(10), SY(20));
    SelectObjectsInteractively(CurrentLayerFileName(), 0);
    EXPECT_TRUE(ActiveBytes().empty());
    EXPECT_EQ(LayerBytes(0), RecordBytes(Joined({kA, kB})));
    Release();

    script::PressKey(platform::VK_F1);
    SelectObjectsInteractively(CurrentLayerFileName(), 0);
    EXPECT_EQ(ActiveBytes(), RecordBytes(Joined({kA, kB})));
    EXPECT_TRUE(LayerBytes(0).empty());
    EXPECT_EQ(ActiveBufferInUse, 1);
}

TEST_F(ActiveObjectsTest, UndoAfterAPickPutsTheLayerBackAsItWas) {
    SetLayer(0, Joined({kA, kB}));
    const auto before = LayerBytes(0);
    ClickAt(50, 60);
    SelectObjectsInteractively(CurrentLayerFileName(), 0);
    ASSERT_EQ(ActiveBytes(), RecordBytes(kB));

    EXPECT_TRUE(UndoRedo(0));
    EXPECT_EQ(LayerBytes(0), before);
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_TRUE(UndoRedo(1));
    EXPECT_EQ(LayerBytes(0), RecordBytes(kA));
    EXPECT_EQ(ActiveBytes(), RecordBytes(kB));
    EXPECT_EQ(ActiveBufferInUse, 1);
}

// ---- The command of a click: the current layer, or with Control any layer ----------------

TEST_F(ActiveObjectsTest, WithControlAClickTakesTheNearestContourOfAnyLayer) {
    SetLayer(0, kA);
    SetLayer(3, kB);
    MouseKeyFlags = kControl;  // the click that started the command held Control
    ClickAt(50, 61);           // the command's click, on B's left edge
    SelectFromCurrentLayer(CurrentLayerFileName(), 1);

    EXPECT_EQ(CurrentLayer, 3);
    EXPECT_EQ(ActiveBytes(), RecordBytes(kB));
    EXPECT_TRUE(LayerBytes(3).empty());
    EXPECT_EQ(LayerBytes(0), RecordBytes(kA));
    EXPECT_EQ(ActiveBufferInUse, 1);
}

TEST_F(ActiveObjectsTest, APickInAnyLayerPrefersTheCurrentLayerOnATieAndCanKeepTheLayer) {
    SetLayer(1, kA);
    SetLayer(2, kA);
    CurrentLayer = 2;
    PressAt(10, 20);
    PickNearestLayerObject(7);
    EXPECT_EQ(CurrentLayer, 2);
    EXPECT_TRUE(LayerBytes(2).empty());
    EXPECT_EQ(LayerBytes(1), RecordBytes(kA));
    Release();

    // Layer 1's square lies under the next click; with flag 128 the current layer stays 2,
    // and the selection taken before goes back into it first.
    SetLayer(1, SquareContour(10.5f, 10, 20));
    PressAt(10.5f, 20);
    PickNearestLayerObject(7 | kPickKeepLayer);
    EXPECT_EQ(CurrentLayer, 2);
    EXPECT_EQ(LayerBytes(2), RecordBytes(kA));
    EXPECT_EQ(ActiveBytes(), RecordBytes(SquareContour(10.5f, 10, 20)));
    EXPECT_TRUE(LayerBytes(1).empty());
    Release();

    // Nowhere near anything: the selection goes back and nothing stays active.
    PressAt(90, 300);
    PickNearestLayerObject(7);
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_TRUE(ActiveBytes().empty());
}

TEST_F(ActiveObjectsTest, ReselectingPutsThePickedObjectsBackAndKeepsTheOthersActive) {
    SetFile("VekAR1.TMP", Joined({kA, kB}));
    ActiveBufferInUse = 1;
    ClickAt(50, 60);
    ReselectFromActiveObjects();
    EXPECT_EQ(LayerBytes(0), RecordBytes(kB));
    EXPECT_EQ(ActiveBytes(), RecordBytes(kA));
    EXPECT_EQ(ActiveBufferInUse, 1);

    ClickAt(10, 20);  // the last one: nothing stays active
    ReselectFromActiveObjects();
    EXPECT_EQ(LayerBytes(0), RecordBytes(Joined({kB, kA})));
    EXPECT_TRUE(ActiveBytes().empty());
    EXPECT_EQ(ActiveBufferInUse, 0);
}

TEST_F(ActiveObjectsTest, SelectionsForEditing) {
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(SelectForEdit());  // an empty layer
    EXPECT_EQ(BoxesWith("Keine Objekte"), 1u);

    SetLayer(0, Joined({kA, kB}));
    ClickAt(10, 20);
    EXPECT_TRUE(SelectForEditChecked());  // no tool records: nothing asked, the user picks A
    EXPECT_EQ(ActiveBytes(), RecordBytes(kA));

    EXPECT_TRUE(SelectForEdit());  // objects are active: no pick
    EXPECT_EQ(script::PendingEvents(), 0u);
}

// ---- Whole layer, put back -------------------------------------------------------------------

TEST_F(ActiveObjectsTest, TakeWholeLayerMovesTheLayerIntoTheBuffer) {
    script::PushBoxAnswer(platform::IDOK);
    TakeWholeLayer();  // empty
    EXPECT_EQ(BoxesWith("Keine Objekte"), 1u);
    EXPECT_EQ(ActiveBufferInUse, 0);

    SetLayer(0, kA);
    TakeWholeLayer();
    SetLayer(0, kB);
    TakeWholeLayer();  // appended to what is active
    EXPECT_EQ(ActiveBytes(), RecordBytes(Joined({kA, kB})));
    EXPECT_TRUE(LayerBytes(0).empty());
    EXPECT_EQ(ActiveBufferInUse, 1);

    EXPECT_TRUE(PutActiveObjectsBack());
    EXPECT_EQ(LayerBytes(0), RecordBytes(Joined({kA, kB})));
    EXPECT_TRUE(ActiveBytes().empty());
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_EQ(LayerRecordCount[0], 10);
}

TEST_F(ActiveObjectsTest, AStaleBufferIsNotMixedWithANewPick) {
    SetFile("VekAR1.TMP", kB);  // left over, not active
    SetLayer(0, kA);
    TakeWholeLayer();
    EXPECT_EQ(ActiveBytes(), RecordBytes(kA));
}

TEST_F(ActiveObjectsTest, APutBackCutShortLeavesTheLayerAsItWasAndTheObjectsActive) {
    SetLayer(0, kA);
    SetFile("VekAR1.TMP", kB);
    ActiveBufferInUse = 1;
    script::PushBoxAnswer(platform::IDOK);  // error 8
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "Layer0");
    EXPECT_FALSE(PutActiveObjectsBack());
    EXPECT_EQ(LayerBytes(0), RecordBytes(kA));
    EXPECT_EQ(ActiveBytes(), RecordBytes(kB));
    EXPECT_EQ(ActiveBufferInUse, 1);
    EXPECT_EQ(BoxesWith("Schreibfehler"), 1u);
}

TEST_F(ActiveObjectsTest, AWholeLayerThatCannotBeTakenWholeStaysInTheLayer) {
    SetLayer(0, kA);
    script::PushBoxAnswer(platform::IDOK);
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "VekAR1");
    TakeWholeLayer();
    EXPECT_EQ(LayerBytes(0), RecordBytes(kA));
    EXPECT_TRUE(ActiveBytes().empty());
    EXPECT_EQ(ActiveBufferInUse, 0);
}

// ---- Copy clipboard ---------------------------------------------------------------------------

TEST_F(ActiveObjectsTest, CutCopyAndPasteThroughTheCopyClipboard) {
    SetFile("VekArZwC.TMP", kB);
    CopyActiveObjectsToCopyClipboard();  // nothing active: the clipboard stays
    CutActiveObjectsToCopyClipboard();
    EXPECT_EQ(Bytes("VekArZwC.TMP"), RecordBytes(kB));

    SetFile("VekAR1.TMP", kA);
    ActiveBufferInUse = 1;
    CopyActiveObjectsToCopyClipboard();
    EXPECT_EQ(Bytes("VekArZwC.TMP"), RecordBytes(kA));
    EXPECT_EQ(ActiveBytes(), RecordBytes(kA));
    EXPECT_EQ(ActiveBufferInUse, 1);

    CutActiveObjectsToCopyClipboard();
    EXPECT_EQ(Bytes("VekArZwC.TMP"), RecordBytes(kA));
    EXPECT_TRUE(ActiveBytes().empty());
    EXPECT_EQ(ActiveBufferInUse, 0);

    // Paste twice: the clipboard is appended twice, at the same place, and stays.
    PasteCopyClipboard();
    PasteCopyClipboard();
    EXPECT_EQ(ActiveBytes(), RecordBytes(Joined({kA, kA})));
    EXPECT_EQ(Bytes("VekArZwC.TMP"), RecordBytes(kA));
    EXPECT_EQ(ActiveBufferInUse, 1);

    // Each paste took an undo snapshot: undo goes back to one copy, then to none.
    EXPECT_TRUE(UndoRedo(0));
    EXPECT_EQ(ActiveBytes(), RecordBytes(kA));
    EXPECT_TRUE(UndoRedo(0));
    EXPECT_EQ(ActiveBufferInUse, 0);

    ClearCopyClipboard();
    EXPECT_TRUE(Bytes("VekArZwC.TMP").empty());
    ClearActiveObjects();
    PasteCopyClipboard();  // nothing to paste
    EXPECT_EQ(ActiveBufferInUse, 0);
}

// ---- Parking ------------------------------------------------------------------------------------

TEST_F(ActiveObjectsTest, ParkedObjectsComeBackAndNothingParkedEmptiesTheBuffer) {
    SetFile("VekAR1.TMP", kA);
    ActiveBufferInUse = 1;
    CutActiveObjectsToClipboard();
    EXPECT_EQ(Bytes("VekArZw.TMP"), RecordBytes(kA));
    EXPECT_TRUE(ActiveBytes().empty());
    EXPECT_EQ(ActiveBufferInUse, 0);

    MoveClipboardToActiveObjects();
    EXPECT_EQ(ActiveBytes(), RecordBytes(kA));
    EXPECT_EQ(ActiveBufferInUse, 1);
    EXPECT_TRUE(Bytes("VekArZw.TMP").empty());

    CutActiveObjectsToClipboard();
    CutActiveObjectsToClipboard();  // nothing active: the parking file is emptied
    EXPECT_TRUE(Bytes("VekArZw.TMP").empty());
    SetFile("VekAR1.TMP", kB);
    ActiveBufferInUse = 1;
    MoveClipboardToActiveObjects();
    EXPECT_TRUE(ActiveBytes().empty());
    EXPECT_EQ(ActiveBufferInUse, 0);
}

TEST_F(ActiveObjectsTest, UnparkingOverALayerWithToolRecordsWarnsOnFourLines) {
    std::vector<TVectorRecord> layer = kA;
    layer.insert(layer.begin(), TVectorRecord{op::ToolGeometry, 3, 1, 0});
    SetLayer(0, layer);
    SetFile("VekArZw.TMP", kB);
    script::PushBoxAnswer(platform::IDOK);
    MoveClipboardToActiveObjects();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string& text = script::BoxesShown()[0].text;
    size_t lines = 1;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 4u);
    EXPECT_EQ(ActiveBytes(), RecordBytes(kB));
    EXPECT_EQ(ActiveBufferInUse, 1);
}

}  // namespace
}  // namespace zevo

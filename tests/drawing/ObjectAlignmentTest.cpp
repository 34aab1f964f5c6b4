/*
 * Tests the command that moves the active objects so that their centre meets the centre of a
 * picked reference object. The fixture writes both squares to files, and each test queues its
 * clicks first, because the command takes them as it runs: the pick, then the axis menu. The
 * results are read back from the record files and compared byte by byte, so order and number of
 * records count too.
 */
#include "drawing/ObjectAlignment.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "editing/EditCommands.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ScriptedView.h"
#include "ui/GraphicToolbar.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ScreenXOf;
using test::ScreenYOf;
using test::GrabGraphicArea;
using test::ScriptClick;
using test::ScriptMove;

TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0.0f}; }

// Five records: the start with code 11, then four lines, the last returning to (x, y) to close the
// contour.
std::vector<TVectorRecord> Square(float x, float y, float side) {
    return {R(11, x, y), R(10, x + side, y), R(10, x + side, y + side), R(10, x, y + side), R(10, x, y)};
}

// The active objects: a 10 mm square from (0, 0); the current layer holds a 20 mm
// square from (40, 50), whose centre is (50, 60).
class ObjectAlignmentTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        ScriptedViewTest::SetUp();
        test::WriteRecordFile(Path("Layer0.TMP"), Square(40, 50, 20));
        test::WriteRecordFile(Path(kActiveObjectsFile), Square(0, 0, 10));
        // The tests enter the command with objects already active, so no input for choosing them
        // is queued.
        ActiveBufferInUse = 1;
    }
};

// The pick on the reference's left edge at (40, 60); the axis menu opens 32 pixels above
// the cursor, item i 21 pixels apart below its caption.
TEST_F(ObjectAlignmentTest, TheActiveObjectsMoveOntoTheReferenceCentreInTheChosenAxes) {
    struct Case {
        const char* what;
        int item;  // 0: the menu is cancelled
        // Expected lower left corner, which equals the shift because the square starts at (0, 0):
        // 50 - 5 = 45 in x, 60 - 5 = 55 in y.
        float dx, dy;
    };
    const Case cases[] = {
        {"X + Y", 1, 45, 55},
        {"X", 2, 45, 0},
        {"Y", 3, 0, 55},
        {"cancelled", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have moved the square, so each case starts again from (0, 0).
        test::WriteRecordFile(Path(kActiveObjectsFile), Square(0, 0, 10));
        const int sx = ScreenXOf(40), sy = ScreenYOf(60);
        script::Click(Button::Left, sx, sy);
        // Cancelling depends on the button, as the right click lands on the row of item 1. Item 3
        // is clicked at sy - 32 + 28 + 42 + 10 = sy + 48.
        if (c.item == 0)
            script::Click(Button::Right, sx + 12, sy - 32 + 28 + 10);
        else
            script::Click(Button::Left, sx + 12, sy - 32 + 28 + 21 * (c.item - 1) + 10);
        AlignActiveObjectsToObject();
        EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), test::RecordBytes(Square(c.dx, c.dy, 10)));
        EXPECT_EQ(test::ReadFileBytes(Path("Layer0.TMP")), test::RecordBytes(Square(40, 50, 20)))
            << "the reference stays in its layer";
        EXPECT_EQ(ActiveBufferInUse, 1);
        EXPECT_EQ(CurrentLayer, 0);
        // Input left in the queue would otherwise reach the next case.
        test::DrainScript();
    }
}

TEST_F(ObjectAlignmentTest, ARightClickAtThePickChangesNothing) {
    script::Click(Button::Right, ScreenXOf(40), ScreenYOf(60));
    AlignActiveObjectsToObject();
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), test::RecordBytes(Square(0, 0, 10)));
}


// With Control held the reference may lie in another layer; the current layer stays.
TEST_F(ObjectAlignmentTest, WithControlTheReferenceComesFromAnyLayer) {
    // Keeps the current layer's square away from the pick at (40, 60). Aligning to it by mistake
    // would give a shift of 302 - 5 = 297, not 45 and 55.
    test::WriteRecordFile(Path("Layer0.TMP"), Square(300, 300, 4));
    test::WriteRecordFile(Path("Layer2.TMP"), Square(40, 50, 20));
    const int sx = ScreenXOf(40), sy = ScreenYOf(60);
    script::Click(Button::Left, sx, sy, platform::MK_CONTROL);
    script::Click(Button::Left, sx + 12, sy - 32 + 28 + 10);
    AlignActiveObjectsToObject();
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), test::RecordBytes(Square(45, 55, 10)));
    EXPECT_EQ(test::ReadFileBytes(Path("Layer2.TMP")), test::RecordBytes(Square(40, 50, 20)));
    EXPECT_EQ(CurrentLayer, 0);
}

// Edit code 703 reaches the alignment with the objects already active.
TEST_F(ObjectAlignmentTest, TheEditCode703AlignsTheActiveObjects) {
    const int sx = ScreenXOf(40), sy = ScreenYOf(60);
    script::Click(Button::Left, sx, sy);
    script::Click(Button::Left, sx + 12, sy - 32 + 28 + 10);
    CommandCode = 703;
    RunEditCommand();
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), test::RecordBytes(Square(45, 55, 10)));
}

}  // namespace
}  // namespace zevo

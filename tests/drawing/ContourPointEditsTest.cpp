/*
 * Edits the points of a finished contour by scripted picks: moving its start, deleting a segment,
 * and deleting points by click or rectangle; the turning sense of a contour file is checked as
 * well. A test writes the layer, queues the mouse input, calls the command and compares the layer
 * read back. The picked contour is written behind the rest of the layer, even after a refusal or a
 * cancel, so the expectations put the unrelated line first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "ContourEditTesting.h"
#include "drawing/ContourPointEdits.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/CursorTracking.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ClickAt;
using test::Join;
using test::PixelsAround;
using test::R;
using test::ScreenXOf;
using test::ScreenYOf;

// The halfway move gives the command a rectangle that changes size before it reaches its end
// corner.
void Drag(float x1, float y1, float x2, float y2) {
    script::MouseDown(Button::Left, ScreenXOf(x1), ScreenYOf(y1));
    script::MoveMouse(ScreenXOf((x1 + x2) / 2), ScreenYOf((y1 + y2) / 2));
    script::MoveMouse(ScreenXOf(x2), ScreenYOf(y2));
    script::MouseUp(Button::Left, ScreenXOf(x2), ScreenYOf(y2));
}

// A closed square 10..50 with a start z of 7 (contour marks), and an unrelated line first.
const std::vector<TVectorRecord> kLine = {R(11, 70, 10), R(10, 90, 10)};
// Closed means that the last record repeats the x and y of the start. The 7 shows in the
// expectations whether the old start record survived or a new one with z 0 was made.
const std::vector<TVectorRecord> kSquare = {R(11, 10, 10, 7), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50),
                                            R(10, 10, 10)};

// The screen shows 2 pixels per mm; every pick is a scripted click.
class ContourPointEditsTest : public test::ContourEditTest {
protected:
    // One case of a click edit: the contour behind the unrelated line, a click, the command;
    // the line stays first, the edited contour follows and the buffer is empty.
    struct ClickCase {
        const char* name;
        // Without the unrelated line: RunClickCases puts it in front of both layer and want, so an
        // edit that touched another contour would show.
        std::vector<TVectorRecord> layer;
        float x, y;
        std::vector<TVectorRecord> want;
    };
    void RunClickCases(const std::vector<ClickCase>& cases, void (*command)()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SetLayer(Join(kLine, c.layer));
            ClickAt(c.x, c.y);
            command();
            test::ExpectRecordsFloatEq(Layer(), Join(kLine, c.want));
            ExpectBufferEmpty();
        }
    }
};

// The first click picks the contour, 1 mm above its lower side, the second the new start. For
// 50,50 the records behind it come first, 10,50 and the old closing point 10,10, then 50,10, and
// the corner is repeated to close. The old start is not written twice, so there are still 5
// records.
TEST_F(ContourPointEditsTest, StartPointMovesToThePickedCornerOfAClosedContour) {
    struct {
        const char* name;
        float x, y;  // second pick
        std::vector<TVectorRecord> want;
    } cases[] = {
        {"third corner", 50, 50,
         {R(11, 50, 50, 0), R(10, 10, 50), R(10, 10, 10), R(10, 50, 10), R(10, 50, 50)}},
        {"second corner", 50, 10,
         {R(11, 50, 10, 0), R(10, 50, 50), R(10, 10, 50), R(10, 10, 10), R(10, 50, 10)}},
        // The start itself: the closing point wins, the contour comes back unchanged.
        {"the start again", 10, 10, kSquare},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(Join(kSquare, kLine));
        ClickAt(30, 11);
        ClickAt(c.x, c.y);
        SetContourStartPoint();
        test::ExpectRecordsFloatEq(Layer(), Join(kLine, c.want));
        ExpectBufferEmpty();
    }
}

// Only a closed ring can begin at another of its corners. The refusal still moves the contour
// behind the line, but its records and the z of 3 stay.
TEST_F(ContourPointEditsTest, StartPointOfAnOpenContourIsRefusedAndTheContourKept) {
    const std::vector<TVectorRecord> open = {R(11, 10, 10, 3), R(10, 50, 10), R(10, 50, 50)};
    SetLayer(Join(open, kLine));
    ClickAt(30, 11);
    ExpectRefused(SetContourStartPoint, "Kontur ist offen!", Join(kLine, open));
}

TEST_F(ContourPointEditsTest, CancelledSecondPickPutsTheContourBackUnchanged) {
    SetLayer(Join(kSquare, kLine));
    ClickAt(30, 11);
    // The cancel comes when the contour has already been picked, so the command has to write it
    // back whole, with its z of 7.
    ClickAt(50, 50, Button::Right);
    SetContourStartPoint();
    test::ExpectRecordsFloatEq(Layer(), Join(kLine, kSquare));
    ExpectBufferEmpty();
}

// A segment at an end takes the outer point with it. In the middle no point is lost: the one
// behind the gap turns into a start with z 0. The square falls into two open contours that both
// touch 10,10 and are not joined there.
TEST_F(ContourPointEditsTest, DeleteSegmentSplitsTheContour) {
    const std::vector<TVectorRecord> poly = {R(11, 10, 10, 5), R(10, 30, 10), R(10, 30, 30), R(10, 50, 30)};
    RunClickCases({
        {"first segment of an open polyline", poly, 20, 11, {R(11, 30, 10), R(10, 30, 30), R(10, 50, 30)}},
        {"last segment", poly, 40, 31, {R(11, 10, 10, 5), R(10, 30, 10), R(10, 30, 30)}},
        {"middle segment", poly, 31, 20, {R(11, 10, 10, 5), R(10, 30, 10), R(11, 30, 30), R(10, 50, 30)}},
        {"two-point line", {R(11, 10, 10), R(10, 50, 10)}, 30, 11, {}},
        {"closed square, second side", kSquare, 49, 30,
         {R(11, 10, 10, 7), R(10, 50, 10), R(11, 50, 50), R(10, 10, 50), R(10, 10, 10)}},
    }, DeleteSegment);
}

// In the closed square the start and the closing point go together, and the last corner 10,50
// becomes both start and end, so the contour stays closed. An open contour starts at its next
// point with z 0. In the depth case that point follows once more as a 12 record, which keeps its
// depth of -2.
TEST_F(ContourPointEditsTest, DeletePointByClick) {
    const std::vector<TVectorRecord> open = {R(11, 10, 10, 4), R(10, 30, 10), R(10, 30, 30), R(10, 50, 30)};
    RunClickCases({
        {"closing point of a closed square", kSquare, 10, 10,
         {R(11, 10, 50, 0), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50)}},
        {"start of an open polyline", open, 10, 10, {R(11, 30, 10, 0), R(10, 30, 30), R(10, 50, 30)}},
        {"middle point", open, 30, 10, {R(11, 10, 10, 4), R(10, 30, 30), R(10, 50, 30)}},
        {"end of an open polyline", open, 50, 30, {R(11, 10, 10, 4), R(10, 30, 10), R(10, 30, 30)}},
        {"two-point line", {R(11, 10, 10), R(10, 50, 10)}, 50, 10, {}},
        {"start with a depth point on it", {R(11, 10, 10, 2), R(12, 10, 10, -1), R(12, 30, 10, -2), R(12, 30, 30, -3)},
         10.5f, 10, {R(11, 30, 10, 0), R(12, 30, 10, -2), R(12, 30, 30, -3)}},
    }, [] {
        // A lambda without captures converts to the plain function pointer that RunClickCases
        // takes.
        DeletePoints(0);
        EXPECT_EQ(MouseButtons, kMouseLeft);  // as after a left click, for the shell's repeat
    });
}

// A click on the closing point restarts the square at its last corner 10,50; a rectangle over the
// start restarts it at 50,10 instead. The last drag spans 12 by 2 mm, or 24 by 4 pixels, and 4 is
// below the limit of 6.
TEST_F(ContourPointEditsTest, DeletePointsInADraggedRectangle) {
    struct {
        const char* name;
        float x1, y1, x2, y2;
        std::vector<TVectorRecord> want;
    } cases[] = {
        // The start corner is deleted: the chain starts at the first kept corner and is closed.
        {"start corner", 5, 5, 15, 15, {R(11, 50, 10), R(10, 50, 50), R(10, 10, 50), R(10, 50, 10)}},
        {"top side", 0, 45, 60, 55, {R(11, 10, 10, 7), R(10, 50, 10), R(10, 10, 10)}},
        // Smaller than 6 pixels (2.5 mm) one way: a click at the first corner.
        {"short drag is a point pick", 50, 50, 62, 52,
         {R(11, 10, 10, 7), R(10, 50, 10), R(10, 10, 50), R(10, 10, 10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(Join(kSquare, kLine));
        Drag(c.x1, c.y1, c.x2, c.y2);
        DeletePoints(0);
        test::ExpectRecordsFloatEq(Layer(), Join(kLine, c.want));
        ExpectBufferEmpty();
    }
}

// A selection made beforehand must survive the edit, so its file and its flag are set by hand and
// both are checked afterwards.
TEST_F(ContourPointEditsTest, DeletingPointsKeepsTheActiveObjectsApart) {
    const std::vector<TVectorRecord> active = {R(11, 20, 20), R(10, 40, 40)};
    struct {
        const char* name;
        float x1, y1, x2, y2;
        std::vector<TVectorRecord> want;
    } cases[] = {
        {"a click on the closing point", 10, 10, 10, 10,
         {R(11, 10, 50, 0), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50)}},
        {"a rectangle round the top side", 0, 45, 60, 55, {R(11, 10, 10, 7), R(10, 50, 10), R(10, 10, 10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(Join(kSquare, kLine));
        test::WriteRecordFile(Path(kActiveObjectsFile), active);
        ActiveBufferInUse = 1;
        if (c.x1 == c.x2)
            ClickAt(c.x1, c.y1);
        else
            Drag(c.x1, c.y1, c.x2, c.y2);
        DeletePoints(0);
        test::ExpectRecordsFloatEq(Layer(), Join(kLine, c.want));
        test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kActiveObjectsFile)), active);
        EXPECT_EQ(ActiveBufferInUse, 1);
    }
}

// The line at y 10 is outside the rectangle, so no point is deleted and a changed pixel could only
// be a remnant of the drag.
TEST_F(ContourPointEditsTest, RectangleDragLeavesTheScreenAsItWas) {
    SetLayer(kLine);
    const std::vector<uint32_t> before = PixelsAround(20, 20, 45, 35);
    Drag(20, 20, 45, 35);
    DeletePoints(0);
    EXPECT_EQ(PixelsAround(20, 20, 45, 35), before);
    test::ExpectRecordsFloatEq(Layer(), kLine);
}

// False means clockwise or too few records: the three points of the last case run
// counter-clockwise and still give false, while four records are enough. With the leftmost point
// last, its successor is the first record, so the sense has to be found across the end of the
// list.
TEST_F(ContourPointEditsTest, TurningSenseOfTheFirstContour) {
    struct {
        const char* name;
        std::vector<TVectorRecord> records;
        bool ccw;
    } cases[] = {
        {"counter-clockwise square", {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)}, true},
        {"clockwise square", {R(11, 0, 0), R(10, 0, 10), R(10, 10, 10), R(10, 10, 0), R(10, 0, 0)}, false},
        {"counter-clockwise triangle, leftmost last",
         {R(11, 10, 10), R(10, 20, 0), R(10, 20, 20), R(10, 0, 10)}, true},
        {"clockwise triangle, leftmost last", {R(11, 10, 10), R(10, 20, 20), R(10, 20, 0), R(10, 0, 10)}, false},
        {"too few records", {R(11, 0, 0), R(10, 10, 0), R(10, 0, 10)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecordFile(Path("Shape.TMP"), c.records);
        EXPECT_EQ(IsContourFileCounterClockwise(Path("Shape.TMP")), c.ccw);
    }
}

}  // namespace
}  // namespace zevo

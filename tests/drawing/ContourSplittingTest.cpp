/*
 * Drives the commands that split, join and remove contours with scripted mouse input, then reads
 * the layer back and compares its records. A test writes the layer first, queues the clicks or the
 * drag in the order the command will use them, and only then calls the command. Op 11 begins a
 * contour, op 10 continues it, and a contour that ends where it began counts as closed. Failure
 * cases plant a write fault or queue the answer to a message box before the call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ContourEditTesting.h"
#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "drawing/ContourSplitting.h"
#include "platform/Files.h"
#include "platform/Script.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ClickAt;
using test::Join;
using test::R;

// The second contour of the layer, which the edits must not change. It also shows the order of
// writing: an edited contour comes back behind it, even if it stood first before.
const std::vector<TVectorRecord>& kLine = test::kLineAside;
// Counter-clockwise squares: 10 ... 50 and 20 ... 40 inside it.
const std::vector<TVectorRecord> kSquare = {R(11, 10, 10, 7), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50),
                                            R(10, 10, 10)};
// Runs the same way round as kSquare, so a keyhole between the two has to reverse one of them.
const std::vector<TVectorRecord> kInner = {R(11, 20, 20), R(10, 40, 20), R(10, 40, 40), R(10, 20, 40), R(10, 20, 20)};

// Takes layer coordinates and turns them into screen positions. The release repeats the end point,
// so press and release span exactly the window or click under test.
void Drag(float x1, float y1, float x2, float y2) {
    script::MouseDown(Button::Left, test::ScreenXOf(x1), test::ScreenYOf(y1));
    script::MoveMouse(test::ScreenXOf(x2), test::ScreenYOf(y2));
    script::MouseUp(Button::Left, test::ScreenXOf(x2), test::ScreenYOf(y2));
}

class ContourSplittingTest : public test::ContourEditTest {};

// The chord from (50, 10) to (10, 50) belongs to both halves. The first keeps the old start with
// its 7 and skips (50, 50); the second gets a start of its own at (50, 10) and returns there, so
// both come out closed.
TEST_F(ContourSplittingTest, SplitContourAlongTheChordOfTwoVertices) {
    struct {
        const char* name;
        float x1, y1, x2, y2;
        std::vector<TVectorRecord> want;
    } cases[] = {
        {"opposite corners give two triangles", 50, 10, 10, 50,
         {R(11, 10, 10, 7), R(10, 50, 10), R(10, 10, 50), R(10, 10, 10), R(11, 50, 10), R(10, 50, 50), R(10, 10, 50),
          R(10, 50, 10)}},
        {"the same vertex twice changes nothing", 50, 50, 50, 50, kSquare},
        // The start and the closing point are one vertex.
        {"the start twice changes nothing", 10, 10, 10, 10, kSquare},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(Join(kSquare, kLine));
        ClickAt(c.x1, c.y1);
        ClickAt(c.x2, c.y2);
        SplitContour();
        // The line comes first even where nothing is split: the picked contour leaves its place
        // and is appended again unchanged.
        test::ExpectRecordsFloatEq(Layer(), Join(kLine, c.want));
        ExpectBufferEmpty();
    }
}

TEST_F(ContourSplittingTest, SplitContourRefusesAnOpenContour) {
    const std::vector<TVectorRecord> open = {R(11, 10, 10), R(10, 50, 10), R(10, 50, 50)};
    SetLayer(Join(open, kLine));
    ClickAt(50, 10);
    ExpectRefused(SplitContour, "Kontur ist nicht geschlossen!", Join(kLine, open));
}

TEST_F(ContourSplittingTest, KeyholeJoinsASquareAndTheSquareInsideIt) {
    SetLayer(Join(Join(kSquare, kInner), kLine));
    // The outer square's corner (50, 10), then the inner square's corner (40, 20).
    ClickAt(50, 10);
    ClickAt(40, 20);
    // Of the 13 records, six go round the outer square and six round the inner, and the last
    // returns to (50, 10). Both old starts stay as op 10 records beside their closing points,
    // which is why (10, 10) and (20, 20) appear twice.
    SplitContour();
    const std::vector<TVectorRecord> layer = Layer();
    ASSERT_GE(layer.size(), kLine.size());
    const std::vector<TVectorRecord> joined(layer.begin() + static_cast<long>(kLine.size()), layer.end());
    test::ExpectRecordsFloatEq(std::vector<TVectorRecord>(layer.begin(), layer.begin() + 2), kLine);
    // Round the outer square from (50, 10), over to (40, 20), round the inner one, which
    // the orientation turned clockwise, and back.
    test::ExpectRecordsFloatEq(joined, {R(11, 50, 10), R(10, 50, 50), R(10, 10, 50), R(10, 10, 10), R(10, 10, 10, 7),
                                        R(10, 50, 10), R(10, 40, 20), R(10, 20, 20), R(10, 20, 20), R(10, 20, 40),
                                        R(10, 40, 40), R(10, 40, 20), R(10, 50, 10)});
    EXPECT_EQ(test::CountContourStarts(joined), 1u);
    ExpectBufferEmpty();
}

TEST_F(ContourSplittingTest, KeyholeEnteringTheSecondContourAtItsStartKeepsOneStart) {
    // Index 0 is the start, 1 a vertex on the way and 4 the closing point. The inner square is
    // entered at its op 11 record, which has to become an op 10 record, or the join would fall
    // into two contours.
    for (int32_t i1 : {0, 1, 4}) {
        SCOPED_TRACE(i1);
        const std::vector<TVectorRecord> joined = KeyholeJoin(kSquare, i1, kInner, 0);
        EXPECT_EQ(test::CountContourStarts(joined), 1u);
        EXPECT_EQ(joined.front().Op, 11);
        EXPECT_FLOAT_EQ(joined.front().X, joined.back().X);
        EXPECT_FLOAT_EQ(joined.front().Y, joined.back().Y);
    }
}

TEST_F(ContourSplittingTest, SplitAtAPointSharedByTwoContoursSplitsBoth) {
    // Two lines crossing at (30, 30), and an arc record (op 13) in a contour elsewhere that
    // must pass through untouched.
    const std::vector<TVectorRecord> across = {R(11, 10, 30), R(10, 30, 30), R(10, 50, 30)};
    // At an op 12 point the split puts an op 11 start and then the op 12 record again with its -2;
    // at the op 10 point of the other line the new start alone is enough.
    const std::vector<TVectorRecord> down = {R(11, 30, 10), R(12, 30, 30, -2), R(12, 30, 50, -3)};
    const std::vector<TVectorRecord> arc = {R(11, 60, 60), R(13, 70, 60, 5), R(10, 80, 60)};
    const std::vector<TVectorRecord> want =
        Join(Join({R(11, 10, 30), R(10, 30, 30), R(11, 30, 30), R(10, 50, 30)},
                  {R(11, 30, 10), R(12, 30, 30, -2), R(11, 30, 30), R(12, 30, 30, -2), R(12, 30, 50, -3)}),
             arc);
    struct {
        const char* name;
        void (*pick)();
    } cases[] = {
        {"click", [] {
             script::MoveMouse(test::ScreenXOf(30.5f), test::ScreenYOf(30));
             ClickAt(30.5f, 30);
         }},
        // 10 pixels wide: a window round the crossing.
        {"window", [] { Drag(28, 28, 33, 33); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(Join(Join(across, down), arc));
        c.pick();
        SplitAtPoint();
        test::ExpectRecordsFloatEq(Layer(), want);
        ExpectBufferEmpty();
    }
}

TEST_F(ContourSplittingTest, SplitAtPointTellsAClickFromAWindowBySixPixels) {
    // A drag along y = 35 that misses every point: as a click it splits at the point
    // highlighted under it, (30, 30); as a window it finds nothing.
    const std::vector<TVectorRecord> across = {R(11, 10, 30), R(10, 30, 30), R(10, 50, 30)};
    struct {
        const char* name;
        // The drag starts at 29, so at two pixels to the unit 31.5 gives 2.5 * 2 = 5 pixels and
        // 32.5 gives 3.5 * 2 = 7, one on either side of the limit.
        float x2;
        std::vector<TVectorRecord> want;
    } cases[] = {
        {"5 pixels wide: a click", 31.5f, {R(11, 10, 30), R(10, 30, 30), R(11, 30, 30), R(10, 50, 30)}},
        {"7 pixels wide: a window", 32.5f, across},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(across);
        script::MoveMouse(test::ScreenXOf(29), test::ScreenYOf(35));
        Drag(29, 35, c.x2, 35);
        SplitAtPoint();
        test::ExpectRecordsFloatEq(Layer(), c.want);
        ExpectBufferEmpty();
    }
}

TEST_F(ContourSplittingTest, SplitAtPointLeavesContourEndsAndFarPointsAlone) {
    // The last point of a contour is never split; a drag of 2 pixels each way is a click.
    const std::vector<TVectorRecord> line = {R(11, 10, 30), R(10, 30, 30), R(10, 50, 30)};
    SetLayer(line);
    // (50, 30) is the last record; a split there would leave a new contour of a single point.
    Drag(50, 30, 51, 31);
    SplitAtPoint();
    test::ExpectRecordsFloatEq(Layer(), line);
}

TEST_F(ContourSplittingTest, TakeContourFromLayerRemovesTheContourUpToItsFirstOtherRecord) {
    const std::vector<TVectorRecord> withArc = {R(11, 10, 10), R(10, 50, 10), R(13, 60, 20, 3), R(10, 50, 50)};
    struct {
        const char* name;
        std::vector<TVectorRecord> layer;
        float x, y;
        std::vector<TVectorRecord> want;
    } cases[] = {
        {"the square near its side", Join(kSquare, kLine), 49, 30, kLine},
        {"the line", Join(kSquare, kLine), 80, 81, kSquare},
        // An arc record ends the removed part.
        {"a contour with an arc", Join(withArc, kLine), 30, 11,
         Join({R(13, 60, 20, 3), R(10, 50, 50)}, kLine)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(c.layer);
        ClickAt(c.x, c.y);
        TakeContourFromLayer(Path("Layer0.TMP"));
        test::ExpectRecordsFloatEq(Layer(), c.want);
        ExpectBufferEmpty();
    }
}

TEST_F(ContourSplittingTest, TakeContourFromLayerKeepsTheFileWholeWhenItCannotBeWritten) {
    SetLayer(Join(kSquare, kLine));
    ClickAt(49, 30);
    // The fault hits the file with the added ~: the new contents are written beside the layer
    // first, so a full disk leaves the layer itself as it was.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "Layer0.TMP~");
    script::PushBoxAnswer(1);
    TakeContourFromLayer(Path("Layer0.TMP"));
    platform::ClearFaults();
    test::ExpectRecordsFloatEq(Layer(), Join(kSquare, kLine));
}

TEST_F(ContourSplittingTest, TakeContourFromAnEmptyLayerSaysSo) {
    SetLayer({});
    script::PushBoxAnswer(1);
    TakeContourFromLayer(Path("Layer0.TMP"));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // rfind with position 0 tests for a prefix: the box may show less than the whole message.
    EXPECT_EQ(GetMessageText(42, -80).rfind(script::BoxesShown().back().text, 0), 0u);
}

}  // namespace
}  // namespace zevo

// Moving points, depths of points and the projection onto a line: the record rules on small
// contours, and the commands with scripted clicks and form answers.
#include <gtest/gtest.h>

#include <vector>

#include "StagedContourEditTesting.h"
#include "drawing/PointMoves.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::R;
using Records = std::vector<TVectorRecord>;

// A closed contour: the last record repeats the start's position. Their Z values differ on
// purpose, 7 at the start and 2 at the end, so a test can tell which of the two was kept.
const Records kSquare = {R(11, 10, 10, 7), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50), R(10, 10, 10, 2)};

// Moving index 4 of the square takes the start along and gives it Z 2 in place of 7, so the
// contour stays closed. Index 0 of an open contour keeps op 11 and its own Z, and a middle point
// affects no other record.
TEST(MoveContourPointTest, TheRecordRules) {
    struct {
        const char* name;
        Records contour;
        int32_t index;
        Records want;
    } cases[] = {
        {"closing point moves the start with its z", kSquare, 4,
         {R(11, 5, 6, 2), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50), R(10, 5, 6, 2)}},
        {"start of an open contour stays a start", {R(11, 0, 0, 4), R(10, 9, 9)}, 0, {R(11, 5, 6, 4), R(10, 9, 9)}},
        {"middle point", kSquare, 2, {R(11, 10, 10, 7), R(10, 50, 10), R(10, 5, 6), R(10, 10, 50), R(10, 10, 10, 2)}},
    };
    // Not const: the contour is edited in place and then compared with the wanted one.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        MoveContourPoint(c.contour, c.index, 5, 6);
        test::ExpectRecordsFloatEq(c.contour, c.want);
    }
}

// Giving a depth turns the point into op 12. The start cannot change its op 11, so its depth goes
// into an op-12 copy right behind it, and an existing copy is overwritten instead of doubled. For
// the second point of an open contour an op-10 copy of the start with Z 0 is put in between, so
// three records become four.
TEST(SetContourPointDepthTest, TheRecordRules) {
    const Records open = {R(11, 0, 0, 5), R(10, 10, 0), R(10, 20, 0)};
    // Closed by its last record, which lies on the start; setting the depth at index 3 therefore
    // has to reach index 0 as well and adds a record.
    const Records closed = {R(11, 0, 0, 5), R(10, 10, 0), R(10, 10, 10), R(10, 0, 0)};
    const Records startDepth = {R(11, 0, 0, 5), R(12, 0, 0, -1), R(10, 10, 0)};
    struct {
        const char* name;
        Records contour;
        int32_t index;
        Records want;
    } cases[] = {
        {"second point of an open contour: one record more", open, 1,
         {R(11, 0, 0, 5), R(10, 0, 0, 0), R(12, 10, 0, 3), R(10, 20, 0)}},
        {"start: an op-12 copy after it", open, 0, {R(11, 0, 0, 5), R(12, 0, 0, 3), R(10, 10, 0), R(10, 20, 0)}},
        {"start with its depth record", startDepth, 0, {R(11, 0, 0, 5), R(12, 0, 0, 3), R(10, 10, 0)}},
        {"end of an open contour", open, 2, {R(11, 0, 0, 5), R(10, 10, 0), R(12, 20, 0, 3)}},
        {"closing point gives the start the depth too", closed, 3,
         {R(11, 0, 0, 5), R(12, 0, 0, 3), R(10, 10, 0), R(10, 10, 10), R(12, 0, 0, 3)}},
        {"inner point", closed, 2, {R(11, 0, 0, 5), R(10, 10, 0), R(12, 10, 10, 3), R(10, 0, 0)}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetContourPointDepth(c.contour, c.index, 3);
        test::ExpectRecordsFloatEq(c.contour, c.want);
    }
}

TEST(SetDepthsInRectangleTest, TheClosingPointOfTheLastContourGivesItsStartTheDepth) {
    Records layer = {R(11, 50, 50), R(10, 60, 50),                                   // outside
                     R(11, 0, 0, 5), R(10, 10, 0), R(10, 10, 10), R(10, 0, 0)};      // closed
    // The rectangle from (-1, -1) to (1, 1) holds just the start and the closing point of the
    // second contour. Both are hit, yet the start gets a single op-12 copy, so six records become
    // seven. The contour is the last in the layer, so its end is the end of the list and not the
    // next op 11.
    SetDepthsInRectangle(layer, TWorldRect{0, -1, -1, 0, 1, 1}, 2);
    test::ExpectRecordsFloatEq(layer, {R(11, 50, 50), R(10, 60, 50), R(11, 0, 0, 5), R(12, 0, 0, 2), R(10, 10, 0),
                                       R(10, 10, 10), R(12, 0, 0, 2)});
}

TEST(ProjectOntoLineTest, FootOfThePerpendicular) {
    // x and y are both input and result: the point goes in and its foot on the line comes out.
    float x = 3, y = 7;
    ASSERT_TRUE(ProjectOntoLine({0, 0, -100}, {0, 0, 100}, x, y));  // the vertical x = 0
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, 7, 1e-5);
    // On the line y = x the foot of (4, 0) has both coordinates at (4 + 0) / 2 = 2.
    x = 4, y = 0;
    ASSERT_TRUE(ProjectOntoLine({0, -10, -10}, {0, 10, 10}, x, y));  // the diagonal
    EXPECT_NEAR(x, 2, 1e-5);
    EXPECT_NEAR(y, 2, 1e-5);
    // Two equal points give no direction, so the projection is refused instead of dividing by
    // zero.
    EXPECT_FALSE(ProjectOntoLine({0, 1, 1}, {0, 1, 1}, x, y));
}

class PointMovesCommandTest : public test::StagedContourEditTest {
protected:
};

TEST_F(PointMovesCommandTest, MovingTheClosingPointMovesTheStartToo) {
    SetLayer(kSquare);
    // The first click takes the point at (10, 10), where start and closing point coincide; the
    // second sets it down at (20, 16).
    test::QueueStages({At(10, 10), test::MoveTo(test::ScreenXOf(20), test::ScreenYOf(16)), At(20, 16)});
    MovePoints();
    const Records layer = Layer();
    ASSERT_EQ(layer.size(), 5u);
    EXPECT_EQ(+layer.front().Op, 11);
    // Start and end are compared exactly, since any gap would open the contour. The place itself
    // comes from a click on whole pixels and gets a tolerance.
    EXPECT_EQ(+layer.front().X, +layer.back().X);
    EXPECT_EQ(+layer.front().Y, +layer.back().Y);
    EXPECT_NEAR(layer.back().X, 20, 0.6);
    EXPECT_NEAR(layer.back().Y, 16, 0.6);
    EXPECT_EQ(+layer.front().Z, 2.0f);  // the closing point's z
    ExpectBufferEmpty();
}

TEST_F(PointMovesCommandTest, PointsInADraggedRectangleMoveByTheTypedPlace) {
    SetLayer(kSquare);
    // The drag from (45, 45) to (60, 60) encloses only the corner (50, 50).
    std::vector<test::UserStage> stages = {
        test::MoveTo(test::ScreenXOf(45), test::ScreenYOf(45)), test::Press(test::ScreenXOf(45), test::ScreenYOf(45)),
        test::MoveTo(test::ScreenXOf(60), test::ScreenYOf(60)), test::Release(test::ScreenXOf(60), test::ScreenYOf(60))};
    stages = test::Then(stages, test::Typed("70 80"));
    // This click ends the move, but the typed 70 80 decides the place, not (30, 30).
    stages.push_back(At(30, 30));
    test::QueueStages(stages);
    MovePoints();
    test::ExpectRecordsFloatEq(Layer(),
                               {R(11, 10, 10, 7), R(10, 50, 10), R(10, 70, 80), R(10, 10, 50), R(10, 10, 10, 2)});
}

TEST_F(PointMovesCommandTest, ADepthForTheSecondPointOfAnOpenContourAddsOneRecord) {
    SetLayer({R(11, 10, 10), R(10, 50, 10), R(10, 50, 50)});
    // The click picks the second point, the typed 2.5 is its depth and F1 confirms the form.
    test::QueueStages(test::Then({At(50, 10)}, test::Then(test::Typed("2.5"), {test::Key(platform::VK_F1)})));
    SetPointsZ();
    // The op-10 copy of the start is the added record; the clicked point follows it as op 12.
    test::ExpectRecordsFloatEq(Layer(), {R(11, 10, 10), R(10, 10, 10), R(12, 50, 10, 2.5f), R(10, 50, 50)});
    ExpectBufferEmpty();
}

TEST_F(PointMovesCommandTest, TypedNinetyDegreesAlignsClickedPointsOnTheVerticalThroughTheBase) {
    SetLayer({R(11, 10, 10), R(10, 50, 10), R(10, 50, 50), R(10, 30, 70)});
    // The point (50, 50), the base point (40, 20), the direction typed, then one more point.
    std::vector<test::UserStage> stages{At(50, 50), At(40, 20)};
    stages = test::Then(stages, test::Typed("90"));
    // Seen from the base (40, 20) this click lies at roughly 79 degrees. The wanted points stand
    // at exactly x = 40, so they also prove that the typed 90 was used.
    stages.push_back(At(45, 45));  // ends the direction: the typed angle counts
    stages.push_back(At(30, 70));
    stages.push_back(At(90, 90, script::Button::Right));
    test::QueueStages(stages);
    AlignPoints();
    // Only the two clicked points move, each straight across to x = 40 with its y kept: (50, 50)
    // to (40, 50) and (30, 70) to (40, 70).
    test::ExpectRecordsNear(Layer(), {R(11, 10, 10), R(10, 50, 10), R(10, 40, 50), R(10, 40, 70)}, 1e-3);
}

}  // namespace
}  // namespace zevo

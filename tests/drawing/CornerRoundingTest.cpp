// Corner rounding: the corner points of the three kinds on a square corner, the refusals,
// the rebuilt contour (inner corners, the start corner of a closed contour, the ends of an
// open one), and the command run with its form and scripted clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StagedContourEditTesting.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "drawing/CornerRounding.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using test::R;
using Records = std::vector<TVectorRecord>;

// A square 0..20 run counter-clockwise: the corner (20, 0) turns left.
const Records kSquare = {R(11, 0, 0, 3), R(10, 20, 0), R(10, 20, 20), R(10, 0, 20), R(10, 0, 0)};

double Dist(const TVectorRecord& a, float x, float y) { return std::hypot(a.X - x, a.Y - y); }

TEST(CornerPointsTest, ASquareCornerOfEachKind) {
    const TVectorRecord pp = R(10, 0, 0), pc = R(10, 20, 0), pn = R(10, 20, 20);
    struct {
        const char* name;
        uint8_t kind;
        // At a right angle an arc of radius 5 touches the sides 5 from the corner, the same
        // distance at which the other two kinds cut them, so the three share their end points (15,
        // 0) and (20, 5) and differ only in what lies between.
        float s1x, s1y, s2x, s2y;  // first and last new point
        float cx, cy;              // every arc point lies 5 from here
    } cases[] = {
        {"tangent arc", kRoundingTangentArc, 15, 0, 20, 5, 15, 5},
        {"arc about the corner", kRoundingArcAboutPoint, 15, 0, 20, 5, 20, 0},
        {"chamfer", kRoundingChamfer, 15, 0, 20, 5, 17.5f, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Records points;
        ASSERT_TRUE(CornerPoints(pp, pc, pn, 5.0f, c.kind, points));
        EXPECT_NEAR(points.front().X, c.s1x, 1e-4);
        EXPECT_NEAR(points.front().Y, c.s1y, 1e-4);
        EXPECT_NEAR(points.back().X, c.s2x, 1e-4);
        EXPECT_NEAR(points.back().Y, c.s2y, 1e-4);
        for (const TVectorRecord& p : points) {
            EXPECT_EQ(+p.Op, 10);
            EXPECT_EQ(+p.Z, 0.0f);
        }
        if (c.kind == kRoundingChamfer) {
            EXPECT_EQ(points.size(), 2u);
        } else {
            // More than three points show that the arc really is divided up rather than replaced
            // by a chord.
            EXPECT_GT(points.size(), 3u);
            for (const TVectorRecord& p : points) EXPECT_NEAR(Dist(p, c.cx, c.cy), 5.0, 1e-3);
        }
    }
}

TEST(CornerPointsTest, CornersThatCannotBeMadeAreRefused) {
    struct {
        const char* name;
        // The tangent length for 20 at a right angle is 20, twice the 10 mm side. In the second
        // row the path returns almost along itself, so no usable corner is left, and the last two
        // have a side of 0.01 and 0.005 against a radius of 1.
        TVectorRecord pp, pc, pn;
        float radius;
        uint8_t kind;
    } cases[] = {
        {"radius too large for 10 mm sides", R(10, 10, 0), R(10, 20, 0), R(10, 20, 10), 20, kRoundingTangentArc},
        {"a turn back onto itself", R(10, 0, 0), R(10, 20, 0), R(10, 0, 0.001f), 1, kRoundingChamfer},
        {"incoming segment too short", R(10, 19.99f, 0), R(10, 20, 0), R(10, 20, 20), 1, kRoundingTangentArc},
        {"outgoing segment too short, arc about corner", R(10, 0, 0), R(10, 20, 0), R(10, 20, 0.005f), 1,
         kRoundingArcAboutPoint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a point in it, so the check below proves that a refusal empties the vector.
        Records points{R(10, 1, 1)};
        EXPECT_FALSE(CornerPoints(c.pp, c.pc, c.pn, c.radius, c.kind, points));
        EXPECT_TRUE(points.empty());
    }
}

TEST(RoundContourCornerTest, InnerCornerIsReplacedInPlace) {
    Records out;
    // Index 1 is (20, 0). One record becomes two, (15, 0) and (20, 5), and the start with its 3
    // stays where it was.
    ASSERT_TRUE(RoundContourCorner(kSquare, 1, 5, kRoundingChamfer, out));
    test::ExpectRecordsNear(out, {R(11, 0, 0, 3), R(10, 15, 0), R(10, 20, 5), R(10, 20, 20), R(10, 0, 20), R(10, 0, 0)},
                            1e-4);
}

TEST(RoundContourCornerTest, TheStartCornerOfAClosedContourKeepsItClosed) {
    for (int32_t index : {0, 4}) {  // the start or its closing point
        SCOPED_TRACE(index);
        Records out;
        // The corner at (0, 0) is reached from (0, 20) and left towards (20, 0), so the arc runs
        // from (0, 5) to (5, 0). Its first point becomes the new start, and the closing point has
        // to move there too.
        ASSERT_TRUE(RoundContourCorner(kSquare, index, 5, kRoundingTangentArc, out));
        // A mere chamfer would give 6 records: two new points, three old corners and the closing
        // point. More than that means points along the arc.
        ASSERT_GT(out.size(), 6u);
        EXPECT_EQ(+out.front().Op, 11);
        EXPECT_EQ(+out.front().Z, 3.0f);  // the start's marks stay
        EXPECT_NEAR(out.front().X, 0, 1e-4);
        EXPECT_NEAR(out.front().Y, 5, 1e-4);
        EXPECT_EQ(+out.back().Op, 10);
        // Compared exactly, unlike the position above: the closing point has to repeat the start,
        // not just come near it.
        EXPECT_EQ(+out.back().X, +out.front().X);
        EXPECT_EQ(+out.back().Y, +out.front().Y);
        for (size_t k = 1; k < out.size(); ++k) EXPECT_EQ(+out[k].Op, 10);
        // The corner (0, 0) is gone; the other three stay.
        for (const TVectorRecord& p : out) EXPECT_FALSE(p.X == 0 && p.Y == 0);
    }
}

TEST(RoundContourCornerTest, TheEndsOfAnOpenContourHaveNoCorner) {
    const Records open = {R(11, 0, 0), R(10, 20, 0), R(10, 20, 20)};
    Records out;
    // An end lacks the neighbour on one side, so there is no angle to round; index 1 of the same
    // contour has both.
    EXPECT_FALSE(RoundContourCorner(open, 0, 2, kRoundingTangentArc, out));
    EXPECT_FALSE(RoundContourCorner(open, 2, 2, kRoundingTangentArc, out));
    EXPECT_TRUE(RoundContourCorner(open, 1, 2, kRoundingTangentArc, out));
    EXPECT_EQ(+out.back().X, 20.0f);
    EXPECT_EQ(+out.back().Y, 20.0f);
}

class RoundCornerCommandTest : public test::StagedContourEditTest {
protected:
    // Reads the whole section, changes two fields and writes it back, so the other general
    // settings keep their values.
    void Settings(float radius, uint8_t kind) {
        TGeneralSettings s{};
        ReadParamSection(kGeneralSection, &s, sizeof s);
        s.CornerRadius = radius;
        s.CornerKind = kind;
        WriteParamSection(kGeneralSection, &s, sizeof s);
    }
    // The form confirmed with F1, then clicks at world points, the right button last.
    void Run(const std::vector<std::pair<float, float>>& clicks) {
        std::vector<test::UserStage> stages{test::Key(platform::VK_F1)};
        for (const auto& [x, y] : clicks) stages.push_back(test::ClickAt(test::ScreenXOf(x), test::ScreenYOf(y)));
        // One run takes several corners, so a right click has to end it after the last.
        stages.push_back(test::ClickAt(test::ScreenXOf(90), test::ScreenYOf(90), platform::script::Button::Right));
        test::QueueStages(stages);
        RoundCorner();
    }
};

TEST_F(RoundCornerCommandTest, AChamferOfRadiusFiveCutsTheCornerFromFiveBeforeToFiveAfter) {
    const Records square = {R(11, 10, 10), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50), R(10, 10, 10)};
    SetLayer(square);
    Settings(5, kRoundingChamfer);
    Run({{50, 10}});
    test::ExpectRecordsNear(Layer(),
                            {R(11, 10, 10), R(10, 45, 10), R(10, 50, 15), R(10, 50, 50), R(10, 10, 50), R(10, 10, 10)},
                            1e-4);
    ExpectBufferEmpty();
}

TEST_F(RoundCornerCommandTest, TwoCornersInOneRunAndAnImpossibleOneLeftAsItWas) {
    const Records square = {R(11, 10, 10), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50), R(10, 10, 10)};
    SetLayer(square);
    Settings(50, kRoundingTangentArc);  // tangents of 50 on sides of 40
    platform::script::PushBoxAnswer(1);
    Run({{50, 50}});
    EXPECT_EQ(platform::script::BoxesShown().size(), 1u);  // message 1285
    test::ExpectRecordsFloatEq(Layer(), square);

    // The refusal left the square as it was, so the second run starts from the same points. Its
    // first click is on the start corner, which moves start and closing point; the second corner
    // must still be found afterwards.
    Settings(5, kRoundingTangentArc);
    Run({{10, 10}, {50, 50}});
    const Records layer = Layer();
    EXPECT_EQ(+layer.front().Op, 11);
    EXPECT_EQ(+layer.back().X, +layer.front().X);
    EXPECT_EQ(+layer.back().Y, +layer.front().Y);
    for (const TVectorRecord& p : layer) {
        EXPECT_FALSE(p.X == 10 && p.Y == 10);
        EXPECT_FALSE(p.X == 50 && p.Y == 50);
    }
}

TEST_F(RoundCornerCommandTest, ACancelledFormChangesNothing) {
    const Records square = {R(11, 10, 10), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50), R(10, 10, 10)};
    SetLayer(square);
    Settings(5, kRoundingChamfer);
    // 27 is the code of Esc. No clicks are queued, so the command has to return without asking for
    // a corner.
    test::QueueStages({test::Type(27)});
    RoundCorner();
    test::ExpectRecordsFloatEq(Layer(), square);
}

TEST_F(RoundCornerCommandTest, AFailedWriteOfTheLayerLosesNothing) {
    const Records square = {R(11, 10, 10), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50), R(10, 10, 10)};
    struct {
        const char* name;
        // The contour has left the layer by the time the rounded one is written. With 1 only that
        // write fails and the old contour can be appended again; with -1 that fails as well, and
        // the contour survives in the active objects file.
        int times;  // failing writes to the layer from the first one
        Records layer, active;
    } cases[] = {
        {"the rounded contour cannot be appended: the old one goes back", 1, square, {}},
        {"the layer takes nothing: the contour stays active", -1, {}, square},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(square);
        ClearActiveObjects();
        Settings(5, kRoundingChamfer);
        platform::script::PushBoxAnswer(1);
        platform::script::PushBoxAnswer(1);
        platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "Layer0.TMP", c.times);
        Run({{50, 10}});
        platform::ClearFaults();
        test::ExpectRecordsFloatEq(Layer(), c.layer);
        test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kActiveObjectsFile)), c.active);
        // The flag must agree with the file: set only while a contour is still waiting there.
        EXPECT_EQ(ActiveBufferInUse, c.active.empty() ? 0 : 1);
        test::FinishStages();
    }
}

}  // namespace
}  // namespace zevo

/*
 * Checks the lattice of crossing bars from its lines up to the dialog. The first group builds the
 * line records for a box and inspects heights, phases, bands and smoothing without touching a work
 * file. The rotation test turns a box and a record file, and the fixture after it stamps whole
 * patterns into a flat relief bounded by an active contour, in 16-bit and in float form. The last
 * fixture adds the scripted dialog on top of that relief setup, so its base SetUp must run first.
 */
#include "reliefpatterns/GridPatternTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ActiveObjects.h"
#include "core/ScreenLayout.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "core/WorkFiles.h"
#include "core/QuietFiles.h"
#include "relief/NewRelief.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefpatterns/GridRotation.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// A square of 20 mm; the line builder widens it by the bar width before it divides it by the
// spacing.
const TWorldRect kBox{0, 0.0f, 0.0f, 0, 20.0f, 20.0f};

// A record unpacked, so that its fields may be compared by reference.
struct P {
    uint8_t Op;
    float X, Y, Z;
};

// The lines of a record list: each from its op-11 start to the record before the next.
std::vector<std::vector<P>> Lines(const std::vector<TVectorRecord>& records) {
    // The first record has to be a contour start, since lines.back() on an empty list is
    // undefined.
    std::vector<std::vector<P>> lines;
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) lines.emplace_back();
        lines.back().push_back(P{r.Op, r.X, r.Y, r.Z});
    }
    return lines;
}

// Looks only at the end points, as the lines run parallel to an axis. A line of a single record
// counts as not running along X.
bool AlongX(const std::vector<P>& line) { return line.size() > 1 && line.front().Y == line.back().Y; }

TEST(GridLinesTest, WithWidthZeroEachLineZigZagsBetweenZeroAndTheOverHeight) {
    const auto lines = Lines(BuildGridLines(kBox, 0, 0.0f, 2.0f, 0.0f, 5.0f));
    // At spacing 5 the inner positions are 5, 10 and 15; those on the border of the box get no
    // line.
    ASSERT_EQ(lines.size(), 6u) << "three lines along X (y 15, 10, 5) and three along Y (x 5, 10, 15)";
    for (const auto& line : lines) {
        ASSERT_GE(line.size(), 5u);
        // Begins with records 1 and 2, so the step from the start record to its successor is not
        // judged.
        for (size_t i = 2; i < line.size(); ++i) {
            EXPECT_NE(line[i].Z, line[i - 1].Z) << "every crossing changes the height";
            EXPECT_TRUE(line[i].Z == 0.0f || line[i].Z == 2.0f);
            // Lines along Y run downwards, so the difference is taken the other way round to stay
            // positive.
            const float step = AlongX(line) ? line[i].X - line[i - 1].X : line[i - 1].Y - line[i].Y;
            EXPECT_FLOAT_EQ(step, 5.0f) << "one point per crossing";
        }
    }
}

TEST(GridLinesTest, NeighbouringLinesAndTheTwoFamiliesStartInOppositePhase) {
    const auto lines = Lines(BuildGridLines(kBox, 0, 1.0f, 3.0f, 0.0f, 5.0f));
    std::vector<float> firstX, firstY;
    // Record 1 holds the first height of a line, the one that shows its phase. With width 1 the
    // box becomes 22 mm long, which has room for four lines per direction instead of three.
    for (const auto& line : lines) (AlongX(line) ? firstX : firstY).push_back(line[1].Z);
    EXPECT_EQ(firstX, (std::vector<float>{0, 3, 0, 3})) << "lines along X, from the top";
    EXPECT_EQ(firstY, (std::vector<float>{3, 0, 3, 0})) << "lines along Y, from the left";
}

TEST(GridLinesTest, ABarWiderThanTheSpacingIsCutToIt) {
    // The box is widened by the width asked for; each crossing's flat band is then as wide
    // as the spacing, so that neighbouring bands meet.
    const auto lines = Lines(BuildGridLines(kBox, 0, 12.0f, 1.0f, 0.0f, 5.0f));
    // Width 12 is cut to the spacing of 5, but the box keeps the full widening: it starts at -12,
    // and half a cut bar further in is -9.5.
    const auto& line = lines.front();
    ASSERT_TRUE(AlongX(line));
    EXPECT_FLOAT_EQ(line[0].X, -12.0f + 2.5f) << "the start lies half a cut bar inside the widened box";
    // Records 2 and 3 bound the first band, 4 and 5 the next. The condition i + 1 < size leaves
    // out a last record without a partner.
    for (size_t i = 2; i + 1 < line.size(); i += 2) {
        EXPECT_FLOAT_EQ(line[i + 1].X - line[i].X, 5.0f) << "band " << i;
        EXPECT_EQ(line[i + 1].Z, line[i].Z) << "a band is flat";
    }
}

TEST(GridLinesTest, SmoothedLinesRunThroughTheRampMiddlesAndStayBetweenTheHeights) {
    const auto straight = Lines(BuildGridLines(kBox, 0, 1.0f, 2.0f, 0.0f, 5.0f));
    const auto smooth = Lines(BuildGridLines(kBox, 1, 1.0f, 2.0f, 0.0f, 5.0f));
    ASSERT_EQ(straight.size(), smooth.size());
    const auto& line = smooth.front();
    ASSERT_TRUE(AlongX(line));
    EXPECT_GT(line.size(), straight.front().size() + 10) << "the ramps became curves";
    int middles = 0;
    for (const P& r : line) {
        // The margins are for float rounding only; a curve that overshot its ramp would go well
        // past them.
        EXPECT_GE(r.Z, -1e-4f);
        EXPECT_LE(r.Z, 2.0001f);
        // Ramp middles lie halfway between two crossings (the widened box starts at -1, so
        // x = 1.5, 6.5, ...) at half the height.
        const float phase = std::fmod(r.X - 1.5f + 50.0f, 5.0f);
        // Rounding can put a ramp middle just below a multiple of 5, where the phase is nearly 5,
        // so both ends of the range count.
        if (phase < 1e-4f || phase > 5.0f - 1e-4f) {
            EXPECT_NEAR(r.Z, 1.0f, 1e-4f) << r.X;
            ++middles;
        }
    }
    // Makes sure the height check in the loop was reached, as it applies only to points that hit a
    // middle.
    EXPECT_GE(middles, 4);
}

class GridRotationTest : public test::ProgramFolderTest {};

TEST_F(GridRotationTest, TheBoxBoundsCoverTheTurnedBoxAndFilesTurnTheirPointsOnly) {
    // This angle is in degrees, whereas RotateFileAbout below takes radians. The corners of the
    // box lie 5 * sqrt(2) = 7.071 from its centre (5, 5), so the bounds run from -2.071 to 12.071.
    const TWorldRect turned = RotateBoxBounds(TWorldRect{0, 0, 0, 0, 10, 10}, 45.0f);
    const float half = 5.0f * std::numbers::sqrt2_v<float>;
    EXPECT_NEAR(turned.X1, 5 - half, 1e-4f);
    EXPECT_NEAR(turned.Y2, 5 + half, 1e-4f);

    const std::string file = Path("grid_rotation.TMP");
    test::WriteRecordFile(file, {TVectorRecord{op::ContourStart, 2, 1, 0}, TVectorRecord{op::Point3D, 1, 1, 7},
                                 TVectorRecord{op::Arc, 5, 0.5f, 1}, TVectorRecord{op::Point, 1, -3, 0}});
    // A quarter turn about (1, 1) maps an offset (dx, dy) to (-dy, dx): the point (2, 1) goes to
    // (1, 2), and (1, -3) with offset (0, -4) goes to (5, 1).
    RotateFileAbout(file, TVectorRecord{op::Point, 1, 1, 0}, static_cast<float>(std::numbers::pi / 2));
    std::vector<P> r;
    for (const TVectorRecord& q : test::ReadRecordFile(file)) r.push_back(P{q.Op, q.X, q.Y, q.Z});
    ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(r[0].X, 1.0f, 1e-5f);
    EXPECT_NEAR(r[0].Y, 2.0f, 1e-5f);
    EXPECT_NEAR(r[1].X, 1.0f, 1e-5f) << "the centre itself stays";
    EXPECT_EQ(r[1].Z, 7.0f) << "Z is kept";
    EXPECT_EQ(r[2].X, 5.0f) << "an arc record is not a point";
    EXPECT_NEAR(r[3].X, 5.0f, 1e-5f) << "dx = 0 below the centre turns by -pi/2 + pi/2";
    EXPECT_NEAR(r[3].Y, 1.0f, 1e-5f);
}

class GridPatternToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        ResetPropertyFile();
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(41, 41, 0, 0),
                              std::vector<int16_t>(41 * 41, 0));
    }
    // The relief is read back with its highest row first: (9, 31) is row 9, column 9, index 378.
    static size_t Index(int x, int y) { return size_t(40 - y) * 41 + size_t(x); }
};

TEST_F(GridPatternToolTest, TheLatticeIsStampedInsideTheContourAndNothingOutside) {
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 20));
    for (const float angle : {0.0f, 45.0f}) {
        // Laid flat again for each angle, or the second lattice would be added to the first.
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(41, 41, 0, 0), std::vector<int16_t>(41 * 41, 0));
        ApplyGridPattern(0, kGridStandardProfile, 0, false, kCombineAdd, 0.0f, 1.0f, 2.0f, angle, 5.0f);
        ASSERT_EQ(CalcErrorCode, 0) << angle;
        const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
        int16_t highest = 0;
        for (int y = 0; y <= 40; ++y)
            for (int x = 0; x <= 40; ++x) {
                const int16_t v = cells[Index(x, y)];
                // The contour spans 10 to 30; the cells at 9 and 31 are left open, so that its
                // border may round either way.
                if (x < 9 || x > 31 || y < 9 || y > 31) {
                    EXPECT_EQ(v, 0) << angle << " " << x << "," << y;
                }
                highest = std::max(highest, v);
            }
        // The raw unit is 0.01 mm, so the bars must rise above 2 mm. This also keeps an empty
        // result from passing.
        EXPECT_GT(highest, 200) << "bars of the 3 mm radius profile rise inside " << angle;
    }
}

TEST_F(GridPatternToolTest, OnTheFloatReliefTheSameCellsAreCut) {
    test::WriteFloatReliefFile(GetFloatReliefPath(), test::FloatReliefHeader(41, 41, 0, 0),
                               std::vector<float>(41 * 41, 0.0f));
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 20));
    // The mode is switched on just for the call and is back at 0 before any check can end the
    // test.
    FloatReliefMode = 1;
    ApplyGridPattern(0, kGridStandardProfile, 0, false, kCombineAdd, 0.0f, 1.0f, 2.0f, 0.0f, 5.0f);
    FloatReliefMode = 0;
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<float> cells = test::ReadFloatReliefCells(GetFloatReliefPath());
    float highest = 0;
    for (int y = 0; y <= 40; ++y)
        for (int x = 0; x <= 40; ++x) {
            if (x < 9 || x > 31 || y < 9 || y > 31) {
                EXPECT_EQ(cells[Index(x, y)], 0.0f) << x << "," << y;
            }
            highest = std::max(highest, cells[Index(x, y)]);
        }
    EXPECT_GT(highest, 2.0f) << "bars over the crossings' heights";
}

TEST_F(GridPatternToolTest, AMissingProfileStopsWithCodeOneAndMergesNothing) {
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 20));
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    for (const std::string& profile : {Path("PROJECT/none.PLI"), std::string()}) {
        ApplyGridPattern(0, profile, 0, false, kCombineAdd, 0.0f, 1.0f, 2.0f, 0.0f, 5.0f);
        EXPECT_EQ(CalcErrorCode, 1) << profile;
        // Cleared so that the next turn has to set the code itself.
        CalcErrorCode = 0;
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before) << profile;
    }
}

TEST_F(GridPatternToolTest, AStoredStandardProfileIsTheRegeneratedStandardProfile) {
    EXPECT_EQ(GridProfileOfStoredName(kStoredStandardProfile), kGridStandardProfile);
    // A name other than the two special words passes through unchanged.
    EXPECT_EQ(GridProfileOfStoredName("#Rad003.000"), "#Rad003.000");
    EXPECT_EQ(GridProfileOfStoredName("leer"), "") << "the stored word for no profile";
}

class GridPatternDialogTest : public GridPatternToolTest {
protected:
    void SetUp() override {
        GridPatternToolTest::SetUp();
        // Needs the program folder and parameters that the base SetUp prepares, hence the order.
        test::StartDialogTest();
        platform::script::SetDeliverOnWait(true);
    }
    void TearDown() override {
        ResetParamStore();
        GridPatternToolTest::TearDown();
    }
};

TEST_F(GridPatternDialogTest, AcceptingWithoutAProfileAsksForOneAndKeepsTheDialog) {
    namespace script = platform::script;
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 20));
    TGridPatternProperty stored;
    stored.ProfileFile.clear();
    // A spacing of 4 serves as a marker: finding it again at the end shows that the property is
    // the one written here.
    stored.Spacing = 4;
    WriteToolProperty(Path(kActiveObjectsFile), stored);
    ActiveBufferInUse = 1;
    const int top = GraphicArea.Y1 + 160;
    // Same row arithmetic as the menu itself: item 12 is clicked at top + 24 + 4 + 231 + 10 = top
    // + 269.
    auto item = [top](int n) { return test::ClickAt(ScreenWidth - 30, top + 24 + 4 + 21 * (n - 1) + 10); };
    // The list of shown boxes keeps growing, so the count is taken before the run and compared as
    // a difference.
    const size_t boxes = script::BoxesShown().size();
    // Rounded ends, accept (the warning answered), then Esc.
    test::QueueStages({item(3), test::With([] { script::PushBoxAnswer(platform::IDOK); }, item(12)), test::Type(27)});
    RunGridPatternTool(0);
    test::FinishStages();
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_NE(script::BoxesShown().back().text.find("Profil"), std::string::npos) << "message 2693";
    TGridPatternProperty after;
    ASSERT_TRUE(ReadToolProperty(1, after));
    // The first click had changed the end style, so 0 here means that the change was discarded.
    EXPECT_EQ(after.EndStyle, 0) << "the cancelled dialog stored nothing";
    EXPECT_FLOAT_EQ(after.Spacing, 4.0f);
}

}  // namespace
}  // namespace zevo

/*
 * Covers placing shapes or relief elements along a contour, spaced by a fit mode and scaled by a
 * ramp. The first tests check the computed elements themselves: position, scale and angle. The
 * next run the computation on a flat working relief in the test folder and read cells, active
 * objects and stored properties back, with Shapely as an independent check of the positions. The
 * dialog test plays queued clicks through the tool and reads the property it leaves.
 * CalcErrorCode, ReliefStatus and the float relief mode are globals, so a value can carry over
 * from one computation to the next within a test.
 */
#include "reliefpatterns/PatternLineTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/UndoStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/PropertyStore.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses

namespace zevo {
namespace {

constexpr double kPi = std::numbers::pi;

TVectorRecord R(uint8_t op, float x, float y) { return TVectorRecord{op, x, y, 0.0f}; }

// The order of the arguments differs from BuildPatternElements, which takes factor, ramp, fit and
// spacing. Here the ramp and factor come last so that they can be left out.
std::vector<TPatternElement> Elements(const std::vector<TVectorRecord>& records, int16_t fit, float spacing,
                                      int16_t ramp = 0, float factor = 1.0f) {
    std::vector<TPatternElement> elements;
    // Starts at -1 so that the check below fails if the builder never sets the count, even when
    // the list is empty.
    int32_t count = -1;
    BuildPatternElements(records.data(), static_cast<int32_t>(records.size()), elements, factor, ramp, fit, spacing,
                         count);
    EXPECT_EQ(count, static_cast<int32_t>(elements.size()));
    return elements;
}

// An open line along +X of the length.
std::vector<TVectorRecord> Line(float length) { return {R(11, 0, 0), R(10, length, 0)}; }
// An open polyline of length 97 and the closed rectangle of that perimeter.
const std::vector<TVectorRecord> kOpen97 = {R(11, 0, 0), R(10, 60, 0), R(10, 60, 37)};
// 2 x (30 + 18.5) = 97, the length of the open path, so that the two differ only in being closed.
const std::vector<TVectorRecord> kClosed97 = {R(11, 0, 0), R(10, 30, 0), R(10, 30, 18.5f), R(10, 0, 18.5f),
                                              R(10, 0, 0)};

// The length along kOpen97 of a point on it.
double AlongOpen97(const TPatternElement& e) { return e.X < 60 - 1e-3 ? e.X : 60 + e.Y; }

TEST(PatternLineElementsTest, NearestFitPutsElevenElementsOnTheOpenPathAndTenOnTheRing) {
    const auto open = Elements(kOpen97, 1, 10);
    ASSERT_EQ(open.size(), 11u);
    // 97 / 10 = 9.7 rounds to 10 gaps of 9.7 each, which puts 11 elements on the open path, the
    // last one on its end.
    for (size_t i = 0; i < open.size(); ++i) EXPECT_NEAR(AlongOpen97(open[i]), 9.7 * i, 1e-3) << i;
    EXPECT_EQ(+open.front().X, 0.0f);
    EXPECT_NEAR(open.back().X, 60, 1e-4);
    EXPECT_NEAR(open.back().Y, 37, 1e-3);

    const auto closed = Elements(kClosed97, 1, 10);
    ASSERT_EQ(closed.size(), 10u) << "the element on the end repeats the start and is dropped";
    // Element 4 lies 4 x 9.7 = 38.8 along the ring: 30 along the bottom, then 8.8 up the right
    // side.
    EXPECT_NEAR(closed[4].X, 30, 1e-4);
    EXPECT_NEAR(closed[4].Y, 8.8f, 1e-3);
}

TEST(PatternLineElementsTest, FitModesCountsAndTheirSoundLimits) {
    struct Case {
        int16_t Fit;
        float Length, Spacing;
        std::vector<float> Xs;
    };
    // Fit 0 keeps the spacing as given; the others turn length / spacing into a whole number of
    // gaps and stretch or shrink the spacing to suit. For 30.4 / 10 = 3.04 the remainder of 0.04
    // is within the 0.05 allowed, so fit 3 stays at 3 gaps of 10.1333 instead of going to 4.
    const Case cases[] = {
        {0, 25, 10, {0, 10, 20}},             // no fitting: the remainder stays at the end
        {2, 25, 10, {0, 12.5f, 25}},          // fewer: 2 gaps
        {3, 25, 10, {0, 25 / 3.f, 50 / 3.f, 25}},  // more: 3 gaps
        {3, 30.4f, 10, {0, 10.1333f, 20.2667f, 30.4f}},  // a remainder up to 0.05 spacings rounds down
        {1, 25, 10, {0, 12.5f, 25}},          // 2.5 rounds to the even 2
        {1, 4, 10, {0, 4}},                   // a count of 0 counts as 1
        {2, 9, 10, {0, 9}},
        {7, 25, 10, {0, 10, 20}},             // a fit mode outside 0..3 counts as 0
        {0, 0.05f, 0, {0, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f}},  // the spacing is held to 0.01
    };
    // The list grows past 5000 elements as it needs to.
    const auto dense = Elements(Line(100), 0, 0.01f);
    // 100 / 0.01 = 10000 gaps and one more element for the end. The next check keeps the rounding
    // error over that many steps below 0.001 mm.
    ASSERT_EQ(dense.size(), 10001u);
    EXPECT_NEAR(dense.back().X, 100, 1e-3);
    for (const Case& c : cases) {
        const auto e = Elements(Line(c.Length), c.Fit, c.Spacing);
        ASSERT_EQ(e.size(), c.Xs.size()) << c.Fit << " " << c.Length;
        for (size_t i = 0; i < e.size(); ++i) EXPECT_NEAR(e[i].X, c.Xs[i], 2e-3) << c.Fit << " " << c.Length << " " << i;
    }
}

TEST(PatternLineElementsTest, RampsScaleAlongEachContourAndStartAgainOnTheNext) {
    struct Case {
        std::vector<TVectorRecord> Records;
        int16_t Ramp;
        float Factor;
        std::vector<float> Scales;
    };
    // Ramp 0 gives each element the factor itself. Ramp 1 adds factor - 1 per element, so 0.8
    // takes off 0.2 each time. Ramp 2 counts from the nearer end: with 1.5 and five elements the
    // distances 0, 1, 2, 1, 0 give 1, 1.5, 2, 1.5, 1. On the ring of six, element 3 is farthest
    // from the start and gets 1 + 3 x 0.5 = 2.5. An unknown ramp gives 1, whatever the factor.
    const Case cases[] = {
        {Line(40), 2, 1.5f, {1, 1.5f, 2, 1.5f, 1}},
        {Line(30), 2, 1.5f, {1, 1.5f, 1.5f, 1}},
        {Line(40), 1, 0.8f, {1, 0.8f, 0.6f, 0.4f, 0.2f}},
        {Line(20), 0, 1.3f, {1.3f, 1.3f, 1.3f}},
        {Line(20), 5, 1.3f, {1, 1, 1}},
        // A ring of 60 (6 elements) rises to the element opposite its start.
        {test::SquareContour(0, 0, 15), 2, 1.5f, {1, 1.5f, 2, 2.5f, 2, 1.5f}},
        // Two contours: the ramp starts again on the second.
        {test::Joined({Line(20), {R(11, 0, 10), R(12, 20, 10)}}), 1, 2, {1, 2, 3, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const auto e = Elements(c.Records, 0, 10, c.Ramp, c.Factor);
        ASSERT_EQ(e.size(), c.Scales.size()) << c.Ramp;
        for (size_t i = 0; i < e.size(); ++i) EXPECT_NEAR(e[i].Scale, c.Scales[i], 1e-5) << c.Ramp << " " << i;
    }
}

TEST(PatternLineElementsTest, AnglesFollowTheSegmentInZeroToTwoPi) {
    struct Case {
        double Dx, Dy, Angle;
    };
    // The direction along +X comes out as 2 pi and not as 0, so code that compares angles has to
    // expect the upper end of the range.
    for (const Case& c : {Case{1, 0, 2 * kPi}, Case{-3, 0, kPi}, Case{0, 2, kPi / 2}, Case{0, -2, 1.5 * kPi},
                          Case{1, 1, kPi / 4}, Case{-1, -1, 1.25 * kPi}, Case{1, -1, 1.75 * kPi}})
        EXPECT_NEAR(PatternSegmentAngle(c.Dx, c.Dy), c.Angle, 1e-6) << c.Dx << " " << c.Dy;
    const auto e = Elements(kOpen97, 1, 10);
    // Element 1 lies 9.7 along the path, on the first segment. Element 8 lies at 77.6, past the
    // corner at 60, and takes the direction of the second.
    EXPECT_NEAR(e[1].Angle, 2 * kPi, 1e-6) << "along +X";
    EXPECT_NEAR(e[8].Angle, kPi / 2, 1e-6) << "up the second segment";
}

TEST(PatternLineElementsTest, FewerThanTwoRecordsGiveNoElements) {
    // The status is global and the builder sets it to 1 for too few records. It is cleared before,
    // so that the check sees this call, and again afterwards.
    ReliefStatus = 0;
    const auto e = Elements({R(11, 1, 1)}, 1, 10);
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(ReliefStatus, 1);
    ReliefStatus = 0;
    // A contour of one point among others gives none; other ops are skipped.
    const auto mixed = Elements({R(11, 5, 5), R(11, 0, 0), R(135, 99, 99), R(10, 20, 0)}, 0, 10);
    // The record with op 135 lies far off at (99, 99); had it counted as a point, the path would
    // be much longer than 20. Three elements at 0, 10 and 20 show that it and the single point
    // were passed over.
    ASSERT_EQ(mixed.size(), 3u);
    EXPECT_EQ(+mixed[2].X, 20.0f);
}

// ---- Computations on a relief ---------------------------------------------------------------------

constexpr uint16_t kCells = 121;  // 60 x 60 mm, cells of 0.5 mm

class PatternLineComputeTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        WriteFlat();
    }
    // The working relief flat at 0 again, the plate over it.
    void WriteFlat() {
        // Must agree with RawAt, which assumes two cells per mm and kCells rows.
        TReliefHeader h = test::Relief16Header(kCells, kCells, 0, 0);
        h.CellSizeX = h.CellSizeY = 0.5f;
        h.ZStep = 0.001f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kCells} * kCells, 0));
        PlateRect = TWorldRect{0, 0, 0, 0, 60, 60};
        FloatReliefMode = 0;
        // Cleared here as well, since a failed computation leaves it at 1.
        ReliefStatus = 0;
    }
    int16_t RawAt(float x, float y) {
        // Rows are stored from the top down: (10, 30) is row 120 - 60 = 60 and column 20. Each
        // call reads the file anew, so it can be used after every computation.
        const auto cells = test::ReadReliefCells(Path(kReliefWorkFile));
        return cells[(kCells - 1 - static_cast<size_t>(std::lround(y * 2))) * kCells +
                     static_cast<size_t>(std::lround(x * 2))];
    }
};

TEST_F(PatternLineComputeTest, DomesSitOnTheElementsAndShrunkAwayElementsAreSkipped) {
    const std::vector<TVectorRecord> line = {R(11, 10, 30), R(10, 40, 30)};
    test::WriteRecordFile(Path(kActiveObjectsFile), line);
    TPatternLineParams p;
    p.ShapeNumber = 1;  // half ellipsoid
    p.FitMode = 0;
    p.ScaleX = p.ScaleY = 2;
    // Ramp 1 with the factor 0.5 takes off 0.5 per element. At the default spacing of 10 the
    // elements lie at x = 10, 20, 30 and 40.
    p.ScaleRamp = 1;
    p.ScaleFactor = 0.5f;  // scales 1, 0.5, 0, -0.5
    p.CombineMode = kCombineAdd;
    ComputePatternLine(p, false);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_NEAR(RawAt(10, 30), 1999, 2) << "radius 2";
    EXPECT_NEAR(RawAt(20, 30), 999, 2) << "radius 1";
    EXPECT_EQ(RawAt(30, 30), 0) << "scale 0: skipped";
    EXPECT_EQ(RawAt(40, 30), 0) << "negative scale: skipped";
    // The domes at 10 and 20 reach only to 12 and from 19, so the cell between them must stay
    // flat.
    EXPECT_EQ(RawAt(15, 30), 0);
    // The computation must leave the line in the active objects as it found it.
    EXPECT_EQ(test::ReadRecordFile(Path(kActiveObjectsFile)).size(), line.size());
}

TEST_F(PatternLineComputeTest, OutlineShapesKeepTheActiveObjectsAndTurnWithThePath) {
    std::filesystem::create_directory(Path("PROJECT"));
    test::WriteRecord2DFile(Path("PROJECT/RAMP.PLI"), {{11, 0, 0}, {10, 1, 1}});
    const std::vector<TVectorRecord> path = {R(11, 30, 10), R(10, 30, 50)};  // straight up
    // Does the whole job from a flat relief and a fresh path, so that the two results differ only
    // by the follow flag.
    auto run = [&](char follow) {
        WriteFlat();
        test::WriteRecordFile(Path(kActiveObjectsFile), path);
        TPatternLineParams p;
        p.ShapeNumber = 6;  // outline shape 1: a rectangle
        p.FileName = Path("PROJECT/RAMP.PLI");
        p.FitMode = 0;
        // As long as the path, so that there is one element on each end, at (30, 10) and (30, 50).
        p.Spacing = 40;
        p.ScaleX = 4;
        p.FollowPath = follow;
        p.CombineMode = kCombineAdd;
        ConvertToMirrorProfile(p.FileName, WorkFilePath(kProfileWorkFile));
        ComputePatternLine(p, false);
        EXPECT_EQ(CalcErrorCode, 0);
        const auto after = test::ReadRecordFile(Path(kActiveObjectsFile));
        EXPECT_EQ(after.size(), path.size());
        return test::ReadFileBytes(Path(kReliefWorkFile));
    };
    const auto unturned = run('N');
    // On a path that runs straight up, following it turns the shape by pi / 2. On a path along +X
    // the turn would be a full circle and both runs could give the same relief.
    const auto turned = run('J');
    EXPECT_NE(unturned, turned) << "a quarter turn changes a rectangle's footprint";
    EXPECT_GT(RawAt(30, 10), 0);
}

TEST_F(PatternLineComputeTest, ReliefFileElementsOnTheSixteenBitRelief) {
    TReliefHeader e = test::Relief16Header(5, 5, 0, 1000);
    e.CellSizeX = e.CellSizeY = 0.5f;
    e.ZStep = 0.001f;
    test::WriteReliefFile(Path("ELEM.TMR"), e, std::vector<int16_t>(25, 1000));
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 10, 20), R(10, 50, 20)});
    TPatternLineParams p;
    p.ShapeNumber = kPatternLineReliefElement;
    p.FileName = Path("ELEM.TMR");
    p.FitMode = 1;
    // 40 / 20 = 2 gaps, which puts elements on x = 10, 30 and 50.
    p.Spacing = 20;
    p.ScaleZ = 2;
    p.CombineMode = kCombineAdd;
    ComputePatternLine(p, false);
    ASSERT_EQ(CalcErrorCode, 0);
    // The element's 1000 raw doubled by ScaleZ makes 2000; the bound leaves some room for
    // resampling.
    for (float x : {10.0f, 30.0f, 50.0f}) EXPECT_GT(RawAt(x, 20), 1900) << x << ": centred, twice as high";
    EXPECT_EQ(RawAt(20, 20), 0);
    // The element is 2 mm wide and centred on the path, so it ends 1 mm above it and y = 23 lies
    // well outside.
    EXPECT_EQ(RawAt(30, 23), 0);
}

TEST_F(PatternLineComputeTest, ReliefFileElementsOnTheFloatRelief) {
    TReliefHeader e = test::FloatReliefHeader(5, 5, 0.0f, 1.0f);
    e.CellSizeX = e.CellSizeY = 0.5f;
    test::WriteFloatReliefFile(Path("ELEM.HRS"), e, std::vector<float>(25, 1.0f));
    // The float relief is looked for in FloatReliefFolder, so the folder is set along with the
    // mode. Both are global and are put back at the end.
    FloatReliefMode = 1;
    FloatReliefFolder = Folder();
    TReliefHeader h = test::FloatReliefHeader(kCells, kCells, 0.0f, 0.0f);
    h.CellSizeX = h.CellSizeY = 0.5f;
    test::WriteFloatReliefFile(Path("SRELAR0.TMR"), h, std::vector<float>(size_t{kCells} * kCells, 0.0f));
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 10, 20), R(10, 50, 20)});
    TPatternLineParams p;
    p.ShapeNumber = kPatternLineReliefElement;
    p.FileName = Path("ELEM.HRS");
    p.Spacing = 20;
    p.CombineMode = kCombineAdd;
    ComputePatternLine(p, false);
    EXPECT_EQ(CalcErrorCode, 0);
    // Read once after the computation; the lambda below looks into this copy, unlike RawAt.
    const auto cells = test::ReadFloatReliefCells(Path("SRELAR0.TMR"));
    auto at = [&](float x, float y) {
        return cells[(kCells - 1 - static_cast<size_t>(std::lround(y * 2))) * kCells + static_cast<size_t>(std::lround(x * 2))];
    };
    for (float x : {10.0f, 30.0f, 50.0f}) EXPECT_GT(at(x, 20), 0.9f) << x;
    EXPECT_EQ(at(20, 20), 0.0f);
    FloatReliefMode = 0;
    FloatReliefFolder.clear();
}

TEST_F(PatternLineComputeTest, TooFewRecordsAndShapesOnAFloatReliefComputeNothing) {
    // Compared twice further down, so one copy covers all three computations.
    const auto before = test::ReadFileBytes(Path(kReliefWorkFile));
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 1, 1)});
    TPatternLineParams p;
    ComputePatternLine(p, false);
    EXPECT_EQ(CalcErrorCode, 1);
    p.ShapeNumber = kPatternLineReliefElement;
    p.FileName = Path("NONE.TMR");
    ComputePatternLine(p, false);
    EXPECT_EQ(ReliefStatus, 1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);

    FloatReliefMode = 1;
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 10, 10), R(10, 40, 10)});
    p = TPatternLineParams{};
    ComputePatternLine(p, false);
    // CalcErrorCode was left at 1 by the first computation, so a 0 here also needs a later one to
    // have reset it.
    EXPECT_EQ(CalcErrorCode, 0) << "no message and no error";
    FloatReliefMode = 0;
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

TEST_F(PatternLineComputeTest, TheLineHoldsTheValuesInTheirOrderAndMissingGivesTheDefaults) {
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 10, 10), R(10, 40, 10)});
    TPatternLineParams p;
    p.ShapeNumber = 30;
    p.FileName = "LINE0002.PLI";
    p.Spacing = 7.5f;
    p.FitMode = 3;
    p.ScaleX = 1.5f;
    p.ScaleY = 2.5f;
    p.ScaleZ = 3.5f;
    p.ScaleRamp = 2;
    p.ScaleFactor = 1.25f;
    p.FollowPath = 'J';
    p.BaseHeight = -0.5f;
    p.CombineMode = 20;
    WritePatternLineProperty(Path(kActiveObjectsFile), p);
    TPropertyRecord record;
    ReadPropertyRecord(1, record);
    // The stored line begins with this tag, and the op code of the property must agree with it for
    // the reader to be chosen correctly.
    EXPECT_EQ(record.str().substr(0, 6), "MUSTLI");
    EXPECT_EQ(GetPropertyOpCode(1), kPatternLineOp);
    TPatternLineParams back;
    ReadPatternLineProperty(1, back);
    EXPECT_EQ(back.ShapeNumber, 30);
    EXPECT_EQ(back.FileName, "LINE0002.PLI");
    EXPECT_EQ(back.Spacing, 7.5f);
    EXPECT_EQ(back.FitMode, 3);
    EXPECT_EQ(back.ScaleY, 2.5f);
    EXPECT_EQ(back.ScaleZ, 3.5f);
    EXPECT_EQ(back.ScaleRamp, 2);
    EXPECT_EQ(back.ScaleFactor, 1.25f);
    EXPECT_EQ(back.FollowPath, 'J');
    EXPECT_EQ(back.BaseHeight, -0.5f);
    EXPECT_EQ(back.CombineMode, 20);
    TPatternLineParams missing;
    // Set to a value other than the default, to show that reading a missing property overwrites
    // what the caller had there.
    missing.Spacing = 3;
    ReadPatternLineProperty(999, missing);
    EXPECT_EQ(missing.ShapeNumber, 1);
    EXPECT_EQ(missing.Spacing, 10.0f);
    EXPECT_EQ(missing.FitMode, 1);
    EXPECT_EQ(missing.FollowPath, 'N');
    EXPECT_EQ(missing.CombineMode, 1);
}

TEST_F(PatternLineComputeTest, TheRecomputeGivesTheReliefOfTheComputation) {
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 10, 10), R(10, 40, 40)});
    TPatternLineParams p;
    p.ShapeNumber = 1;
    p.ScaleX = p.ScaleY = 1.5f;
    p.CombineMode = kCombineAdd;
    ComputePatternLine(p, false);
    const auto computed = test::ReadFileBytes(Path(kReliefWorkFile));
    // The recompute starts from the same flat relief and path, so any difference comes from the
    // stored property. A value lost or rounded on the way through the store would show in the
    // bytes.
    WriteFlat();
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 10, 10), R(10, 40, 40)});
    WritePatternLineProperty(Path(kActiveObjectsFile), p);
    RecomputePatternLine(1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), computed);
    // The inactive flag is added to the combine mode as a bit, so the mode itself is kept.
    p.CombineMode = kCombineAdd | kCombineInactive;
    WriteFlat();
    const auto flat = test::ReadFileBytes(Path(kReliefWorkFile));
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 10, 10), R(10, 40, 40)});
    WritePatternLineProperty(Path(kActiveObjectsFile), p);
    // Writing the active objects again does not restart the numbering of the properties: the
    // second one stored in this test has number 2.
    RecomputePatternLine(2);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), flat) << "an inactive application is skipped";
}

// The positions of the elements on an open polyline against Shapely's interpolate at the
// fitted spacing.
TEST_F(PatternLineComputeTest, PositionsOnAnOpenPolylineMatchShapelysInterpolate) {
    const std::vector<TVectorRecord> path = {R(11, 3, 4), R(10, 20.5f, 9), R(10, 27, 31.25f), R(10, 12, 40),
                                             R(10, 5.5f, 22)};
    test::WriteRecordFile(Path("PATH.TMP"), path);
    for (int16_t fit : {1, 2, 3}) {
        // The path is 77.88 long, and 77.88 / 7.3 = 10.67. Fits 1 and 3 therefore make 11 gaps of
        // 7.08, and fit 2 makes 10 gaps of 7.79.
        const auto e = Elements(path, fit, 7.3f);
        std::ostringstream out;
        // Nine significant digits are enough to bring a float back unchanged, so the text adds no
        // error of its own.
        out.precision(9);
        for (const TPatternElement& el : e) out << el.X << " " << el.Y << "\n";
        std::ofstream(Path("POS.TXT")) << out.str();
        const std::string script = Path("check.py");
        // The reader put in front supplies contours() and the sys module that the script uses.
        // Python's round takes a half to the even number, as the fit does. Both streams are
        // temporaries that close at the end of their statement, so the files are complete when the
        // tool reads them.
        std::ofstream(script) << test::kPythonContourReader << R"PY(
from shapely.geometry import LineString
line = LineString(contours(sys.argv[1])[0])
fit = int(sys.argv[3])
k = line.length / 7.3
m = {1: round(k), 2: int(k), 3: (round(k) if k - int(k) <= 0.05 else int(k) + 1)}[fit]
m = max(m, 1)
step = line.length / m
want = [line.interpolate(i * step) for i in range(m + 1)]
got = [tuple(map(float, l.split())) for l in open(sys.argv[2]) if l.strip()]
if len(got) != len(want):
    print('count', len(got), 'want', len(want)); sys.exit(1)
off = max(((p.x - g[0]) ** 2 + (p.y - g[1]) ** 2) ** 0.5 for p, g in zip(want, got))
print('elements', len(got), 'largest offset', off)
sys.exit(1 if off > 0.001 else 0)
)PY";
        const test::ToolRun run =
            test::RunTool({test::SystemPython(), script, Path("PATH.TMP"), Path("POS.TXT"), std::to_string(fit)});
        EXPECT_EQ(run.exitCode, 0) << fit << ": " << run.output;
    }
}

// ---- The dialog ------------------------------------------------------------------------------

class PatternLineDialogTest : public PatternLineComputeTest {
protected:
    void SetUp() override {
        PatternLineComputeTest::SetUp();
        test::StartDialogTest();
        platform::script::SetDeliverOnWait(true);
        ReliefObjectFileName = Path("VekArZw.TMP");
    }
    void TearDown() override {
        // Emptied before the base class takes down the test folder, so that no parameters reach
        // the next test.
        ResetParamStore();
        PatternLineComputeTest::TearDown();
    }
    static test::UserStage ClickItem(int item) {
        return test::ClickAt(ScreenWidth - 30, GraphicArea.Y1 + 144 + 24 + 4 + 21 * (item - 1) + 10);
    }
    static test::UserStage ChooserItem(int item) {
        // The chooser's list starts 16 pixels lower than the main one. A click made with ClickItem
        // would land one row too high or above the list.
        return test::ClickAt(ScreenWidth - 30, GraphicArea.Y1 + 160 + 24 + 4 + 21 * (item - 1) + 10);
    }
};

TEST_F(PatternLineDialogTest, AReEditCyclesTheFitAndRampAndRefusesAnOutlineShapeWithoutProfile) {
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 10, 10), R(10, 40, 10)});
    TPatternLineParams p;
    // Starts at the last fit mode, so that one click shows the wrap back to 0.
    p.FitMode = 3;
    WritePatternLineProperty(Path(kActiveObjectsFile), p);
    ActiveBufferInUse = 1;
    // The answer to the refusal must be waiting before the tool runs, because the message box
    // opens in the middle of the dialog.
    platform::script::PushBoxAnswer(platform::IDOK);
    // Fit 3 -> 0, ramp 0 -> 1 -> 2, follow the path; the chooser: next five times to shape
    // 6 and take it; OK refused without a profile; the chooser back to shape 5; OK.
    std::vector<test::UserStage> stages = {ClickItem(5), ClickItem(8), ClickItem(8), ClickItem(6), ClickItem(2)};
    // A new property has shape 1, and five steps lead to 6, the first outline shape. In the
    // chooser item 1 goes forward, item 2 back and item 3 takes the shape.
    for (int i = 0; i < 5; ++i) stages.push_back(ChooserItem(1));
    stages.push_back(ChooserItem(3));
    stages.push_back(ClickItem(20));
    stages.push_back(ClickItem(2));
    stages.push_back(ChooserItem(2));
    stages.push_back(ChooserItem(3));
    stages.push_back(ClickItem(20));
    test::QueueStages(stages);
    RunPatternLineTool(0);
    test::FinishStages();
    // Exactly one box means that the first OK was refused and the second, with shape 5, was
    // accepted. It is an ASSERT because the next lines read element 0.
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    EXPECT_NE(platform::script::BoxesShown()[0].text.find("Bitte zuerst ein Profil"), std::string::npos)
        << platform::script::BoxesShown()[0].text;
    TPatternLineParams back;
    ReadPatternLineProperty(1, back);
    EXPECT_EQ(back.FitMode, 0);
    EXPECT_EQ(back.ScaleRamp, 2);
    EXPECT_EQ(back.FollowPath, 'J');
    EXPECT_EQ(back.ShapeNumber, 5);
    EXPECT_EQ(ActiveBufferInUse, 0);
}

}  // namespace
}  // namespace zevo

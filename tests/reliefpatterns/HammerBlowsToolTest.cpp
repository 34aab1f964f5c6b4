/*
 * Checks the texture of overlapping hammer domes, whose places and radii come from a random
 * generator. The fixture keeps one square contour and lays the relief flat before each
 * computation, so two results can be compared cell by cell. The seed tests show which runs must
 * agree and which must differ, and that a seed drawn from the clock survives in the stored
 * property. The others look at the blow positions directly, at the side of the contour that gets
 * the texture, at refused settings and at the float relief.
 */
#include "reliefpatterns/HammerBlowsTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RandomGenerator.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr uint16_t kSide = 100;  // 50 mm of 0.5 mm cells

class HammerBlowsToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The last of 100 cells lies at 99 * 0.5 = 49.5 mm.
        PlateRect = TWorldRect{0, 0, 0, 0, 49.5f, 49.5f};
        // The edges at 5.2 and 43.2 fall between cells, which sit at multiples of 0.5, so it is
        // clear for every cell whether it is inside.
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5.2f, 5.2f, 38));
        Flat();
    }
    void Flat() {
        TReliefHeader h = test::Relief16Header(kSide, kSide, 0, 0);
        h.CellSizeX = h.CellSizeY = 0.5f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kSide} * kSide, 0));
    }
    // Starts from a flat relief each time, as otherwise the blows would be combined with those of
    // the previous call. The error code is checked here for all callers.
    std::vector<int16_t> Compute(const THammerBlowsProperty& p) {
        Flat();
        ComputeHammerBlows(p, false);
        EXPECT_EQ(CalcErrorCode, 0);
        return test::ReadReliefCells(Path(kReliefWorkFile));
    }
};

TEST_F(HammerBlowsToolTest, ASeedGivesTheSameTextureEveryTimeAndSeedZeroANewOne) {
    THammerBlowsProperty p;
    p.RandomNumber = 7;
    const std::vector<int16_t> first = Compute(p);
    // Disturbs the generator between the two runs; equal results show that the computation sets
    // its own seed from RandomNumber.
    Randomize();
    EXPECT_EQ(Compute(p), first);
    int raised = 0;
    for (int16_t c : first) raised += c > 0;
    // The contour holds 76 * 76 = 5776 cells, so more than half of them have to be raised.
    EXPECT_GT(raised, 3000);
    p.RandomNumber = 0;
    const std::vector<int16_t> a = Compute(p);
    platform::SleepMs(25);  // the clock the generator is seeded from moves on
    const std::vector<int16_t> b = Compute(p);
    EXPECT_NE(a, b);
    EXPECT_NE(a, first);
}

// An application with RandomNumber 0 keeps the seed it was computed with in its property:
// the function list's recompute (no saved result, as after a project was reopened) gives
// the texture the user saw, however the clock has moved on. A line written without the
// seed column reads as seed 0.
TEST_F(HammerBlowsToolTest, AClockSeededTextureIsRebuiltTheSameFromItsProperty) {
    THammerBlowsProperty p;
    // Must come before both the computation and the storing, so that the texture and the property
    // share one seed.
    DrawHammerSeed(p);
    EXPECT_GT(p.DrawnSeed, 100);
    const std::vector<int16_t> seen = Compute(p);
    WriteToolProperty(Path(kActiveObjectsFile), p);
    int32_t n = 0;
    FindObjectProperty(Path(kActiveObjectsFile), 0, n);
    ASSERT_GT(n, 0);
    THammerBlowsProperty stored;
    ASSERT_TRUE(ReadToolProperty(n, stored));
    EXPECT_EQ(stored, p);

    // Without the saved result the recompute has to work from the property, which is what is being
    // checked.
    std::remove(GetReliefSnapshotName(n).c_str());
    // The second turn shows that a recompute leaves the stored seed as it was.
    for (int run = 0; run < 2; ++run) {
        platform::SleepMs(25);  // the clock moves on
        Randomize();
        Flat();
        RecomputeHammerBlows(n);
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), seen) << "recompute " << run;
    }

    // A seed once drawn stays; a chosen RandomNumber needs none.
    const int16_t seed = p.DrawnSeed;
    DrawHammerSeed(p);
    EXPECT_EQ(p.DrawnSeed, seed);
    THammerBlowsProperty chosen;
    chosen.RandomNumber = 7;
    DrawHammerSeed(chosen);
    EXPECT_EQ(chosen.DrawnSeed, 0);

    THammerBlowsProperty old;
    // The line has thirteen values and lacks the last column. CombineMode is the eleventh value,
    // 4, so the columns before the missing one keep their places.
    EXPECT_TRUE(ReadToolPropertyLine(" 1 0 0 10 10 1 1 0 9 9 4 5 0", THammerBlowsProperty::Fields(), old));
    EXPECT_EQ(old.DrawnSeed, 0);
    EXPECT_EQ(old.CombineMode, 4);
}

TEST_F(HammerBlowsToolTest, WithoutVariationEveryBlowSitsOnTheSpacingGrid) {
    THammerBlowsProperty p;
    // With both variations at 0 the seed no longer matters, and radii and places can be predicted
    // exactly.
    p.RadiusVariationX = p.RadiusVariationY = 0;
    TReliefHeader h = test::Relief16Header(kSide, kSide, 0, 0);
    h.CellSizeX = h.CellSizeY = 0.5f;
    const std::vector<TVectorRecord> square = test::SquareContour(5.2f, 5.2f, 38);
    // The 5 is the number of records of the closed square.
    const std::vector<THammerBlow> blows = PlaceHammerBlows(square, 5, h, p);
    ASSERT_GT(blows.size(), 10u);
    float top = 0, bottom = 0;
    TWorldRect box{0, 5.2f, 5.2f, 0, 43.2f, 43.2f};
    // The rows hang from the top of the scan range and not from the contour's edge, so the
    // expected rows need the same range.
    GetScanRangeYRaw(top, bottom, h, box);
    for (const THammerBlow& b : blows) {
        EXPECT_EQ(b.RadiusX, 10);
        EXPECT_EQ(b.RadiusY, 10);
        // Rows every 9 mm from the top of the range plus 4.5; blows every 9 mm from the
        // span's left end (5.2).
        const double row = (top + 4.5 - b.Y) / 9;
        EXPECT_NEAR(row, std::round(row), 1e-6) << b.Y;
        // Whole numbers mean places on the grid: X = 14.2 gives 1 and X = 41.2 gives 4, the last
        // one before the right edge at 43.2.
        const double column = (b.X - 5.2) / 9;
        EXPECT_NEAR(column, std::round(column), 1e-5) << b.X;
        EXPECT_GE(b.X, 5.2 - 1e-5);
        EXPECT_LT(b.X, 43.2);
    }
}

TEST_F(HammerBlowsToolTest, TheTextureStaysInsideTheContoursOrAroundThem) {
    THammerBlowsProperty p;
    p.RandomNumber = 3;
    const std::vector<int16_t> inside = Compute(p);
    p.BlowOption = 1;
    const std::vector<int16_t> around = Compute(p);
    auto at = [](const std::vector<int16_t>& cells, double x, double y) {
        // Row 0 of the file is the highest Y, so y = 1 is row 99 - 2 = 97.
        return cells[(kSide - 1 - static_cast<size_t>(std::lround(y / 0.5))) * kSide + static_cast<size_t>(std::lround(x / 0.5))];
    };
    for (double y = 1; y < 49; y += 2.5)
        for (double x = 1; x < 49; x += 2.5) {
            // Samples close to an edge count as neither in nor out: x = 43.5 passes neither
            // condition, while 3.5 is out and 6 is in.
            const bool in = x > 5.5 && x < 42.9 && y > 5.5 && y < 42.9;
            const bool out = x < 4.9 || x > 43.5 || y < 4.9 || y > 43.5;
            if (out) {
                EXPECT_EQ(at(inside, x, y), 0) << x << " " << y;
            }
            if (in) {
                EXPECT_EQ(at(around, x, y), 0) << x << " " << y;
            }
        }
}

TEST_F(HammerBlowsToolTest, ASpacingOrLevelOfZeroComputesNothingWithAMessage) {
    const std::vector<int16_t> flat(size_t{kSide} * kSide, 0);
    // One field is set to zero per turn, so each refusal is seen on its own.
    for (int which = 0; which < 3; ++which) {
        THammerBlowsProperty p;
        p.RandomNumber = 1;
        if (which == 0) p.DistanceX = 0;
        if (which == 1) p.DistanceY = 0;
        if (which == 2) p.LevelHeight = 0;
        const size_t boxes = platform::script::BoxesShown().size();
        platform::script::PushBoxAnswer(platform::IDOK);
        // Compute also expects error code 0, so a refused setting is reported by the message
        // alone.
        EXPECT_EQ(Compute(p), flat) << which;
        EXPECT_EQ(platform::script::BoxesShown().size(), boxes + 1) << which;
    }
}

TEST_F(HammerBlowsToolTest, TheFloatReliefGetsTheDomesInMillimetres) {
    THammerBlowsProperty p;
    p.RandomNumber = 7;
    const std::vector<int16_t> raw = Compute(p);
    TReliefHeader h = test::FloatReliefHeader(kSide, kSide, 0.0f, 0.0f);
    h.CellSizeX = h.CellSizeY = 0.5f;
    test::WriteFloatReliefFile(Path(kFloatReliefWorkFile), h, std::vector<float>(size_t{kSide} * kSide, 0.0f));
    FloatReliefMode = 1;
    ComputeHammerBlows(p, false);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<float> mm = test::ReadFloatReliefCells(Path(kFloatReliefWorkFile));
    // Raw units are 0.01 mm, so rounding to them may shift a height by 0.005; the rest of the
    // tolerance covers float error. Cells 14 to 84 lie between 7 and 42.5 mm, well within the
    // contour.
    ASSERT_EQ(mm.size(), raw.size());
    // Inside the contour the same domes (the float relief is not clipped outside it).
    for (size_t r = 14; r < 85; ++r)
        for (size_t c = 14; c < 85; ++c) EXPECT_NEAR(mm[r * kSide + c], raw[r * kSide + c] * 0.01, 0.0051) << r << " " << c;
}

}  // namespace
}  // namespace zevo

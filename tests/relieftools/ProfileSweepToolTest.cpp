/*
 * Computes relief heights from the distance to a contour and a profile that turns distance into
 * height. Most tests call ComputeProfileSweepRaster on a raster in memory and read cells from it,
 * so no relief file is involved. The profiles are straight ramps with height equal to distance,
 * which lets an expected cell be read off as millimetres times 100 up to the ramp's end. The last
 * tests cover the stored settings, the method texts and the recompute from a property record,
 * which works on the files.
 */
#include "relieftools/ProfileSweepTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kCell = 0.25f;
// 81 cell centres at a spacing of 0.25 mm reach from 0 to exactly 20 mm.
constexpr uint16_t kCells = 81;  // 20 mm

// A 16-bit raster of 20 x 20 mm in memory, cells of 0.25 mm, Z step 0.01, all empty.
TReliefWork EmptyRaster() {
    TReliefWork r;
    r.Header = test::Relief16Header(kCells, kCells);
    r.Header.CellSizeX = r.Header.CellSizeY = kCell;
    // -32767 marks a cell without a value; the tests use it to tell unfilled cells from height 0.
    r.Cells.assign(size_t{kCells} * kCells, -32767);
    // The row table points into Cells, so Cells must not be resized afterwards, and a plain copy
    // of the struct would still point into the source's cells. Row 0 lies at y = 0, unlike the
    // relief file, which begins with the top row.
    for (uint16_t i = 0; i < kCells; ++i) r.RowTable.push_back(r.Cells.data() + size_t{i} * kCells);
    return r;
}

// A regular polygon of n sides around (10, 10) with radius 8.
std::vector<TVectorRecord> Circle(int n) {
    std::vector<TVectorRecord> r;
    for (int i = 0; i <= n; ++i) {
        // i % n makes the last record repeat the first bit for bit, which closes the contour. A
        // polygon of n sides therefore has n + 1 records.
        const double a = 2 * 3.14159265358979 * (i % n) / n;
        r.push_back(TVectorRecord{static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(10 + 8 * std::cos(a)),
                                  static_cast<float>(10 + 8 * std::sin(a)), 0});
    }
    return r;
}

TWorldRect BoxOf(const std::vector<TVectorRecord>& r) {
    float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;
    for (const TVectorRecord& q : r) {
        const float x = q.X, y = q.Y;  // packed fields: copied
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
    return TWorldRect{0, x1, y1, 0, x2, y2};
}

// A linear profile: height = distance, up to `length`.
std::unique_ptr<TProfileTable> Linear(float length) {
    auto t = std::make_unique<TProfileTable>();
    const TProfilePoint points[] = {{11, 0, 0}, {10, length, length}};
    // Both ramp coordinates end at length, so a cell 2 mm from the contour gets 2 mm, or 200
    // steps, as long as length is at least 2.
    ResampleProfile(points, 2, *t, 1, 1);
    return t;
}

int16_t CellAt(const TReliefWork& r, float x, float y) {
    return r.RowTable[static_cast<size_t>(std::lround(y / kCell))][static_cast<size_t>(std::lround(x / kCell))];
}

class ProfileSweepToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        LoadParamStore();
        ResetPropertyFile();
        // The plate is the 20 x 20 mm area of the raster. It serves as the outer frame when the
        // area around a contour is filled.
        PlateRect = TWorldRect{0, 0, 0, 0, 20, 20};
    }
};

TEST_F(ProfileSweepToolTest, BallMethodEndsExactlyAtBasePlusEndHeight) {
    for (int32_t k : {0, 1, 3, 4, 8}) {
        TReliefWork raster = EmptyRaster();
        std::vector<TVectorRecord> circle = Circle(60);
        // The ramp ends at 5 mm and the circle's radius is 8, so the middle of the circle reaches
        // the end height.
        const auto table = Linear(5);
        ComputeProfileSweepRaster(circle, static_cast<int32_t>(circle.size()), BoxOf(circle), false, 1,
                                  SweepBallCode(k), *table, raster, 0, 0.3f);
        ASSERT_EQ(CalcErrorCode, 0) << k;
        const int16_t top = *std::max_element(raster.Cells.begin(), raster.Cells.end());
        // With base 0.3 and an end height of about 5 the highest cell is expected near 530. The
        // table's own EndHeight is used because resampling decides its exact value.
        EXPECT_EQ(top, static_cast<int16_t>(std::nearbyint((0.3f + table->EndHeight) / 0.01f))) << "k " << k;
        EXPECT_EQ(CellAt(raster, 1, 1), -32767) << "outside the circle nothing is filled";
    }
}

// Without drawing the spans are filled on every core (the mirror method with a band per
// row); drawing fills them in scan order on the calling thread with the moving band: the
// rasters are the same.
TEST_F(ProfileSweepToolTest, AllCoresGiveTheRasterOfTheOrderedFill) {
    // The two mirror cases lie on either side of the 50-record limit: 45 sides give 46 records,
    // 199 sides give 200.
    const struct {
        int32_t method;
        int sides;
    } cases[] = {{SweepBallCode(3), 45}, {SweepBallCode(7), 45}, {kSweepDirectMean, 45}, {kSweepMirror, 45},
                 {kSweepMirror, 199}};
    for (const auto& k : cases) {
        TReliefWork threaded = EmptyRaster(), ordered = EmptyRaster();
        std::vector<TVectorRecord> a = Circle(k.sides), b = Circle(k.sides);
        const auto table = Linear(3);
        const auto n = static_cast<int32_t>(a.size());
        ComputeProfileSweepRaster(a, n, BoxOf(a), false, 2, k.method, *table, threaded, 0, 0.1f);
        // The true is the drawing switch, which selects the ordered fill. This run gets its own
        // contour and raster, so nothing the first one did can reach it.
        ComputeProfileSweepRaster(b, n, BoxOf(b), true, 2, k.method, *table, ordered, 0, 0.1f);
        EXPECT_EQ(threaded.Cells, ordered.Cells) << k.method << " " << k.sides;
    }
}

// Up to 50 records the mirror method measures to the segments, beyond to sampled points:
// both give the same distances within a cell width.
TEST_F(ProfileSweepToolTest, MirrorOnFortyAndOnFourHundredRecordsOfOneCircleAgreeWithinACell) {
    TReliefWork few = EmptyRaster(), many = EmptyRaster();
    const auto table = Linear(10);
    std::vector<TVectorRecord> c40 = Circle(39), c400 = Circle(399);
    ASSERT_EQ(c40.size(), 40u);
    ASSERT_EQ(c400.size(), 400u);
    ComputeProfileSweepRaster(c40, 40, BoxOf(c40), false, 1, kSweepMirror, *table, few, 0, 0);
    ComputeProfileSweepRaster(c400, 400, BoxOf(c400), false, 1, kSweepMirror, *table, many, 0, 0);
    int compared = 0;
    for (size_t i = 0; i < few.Cells.size(); ++i) {
        // The polygon with 39 sides lies slightly inside the one with 399, so some cells at the
        // rim are filled in one raster and empty in the other.
        if (few.Cells[i] == -32767 || many.Cells[i] == -32767) continue;
        ++compared;
        EXPECT_LE(std::abs(few.Cells[i] - many.Cells[i]), 25) << i;  // 0.25 mm in steps of 0.01
    }
    // The circle covers about 201 mm², or some 3200 cells of 0.0625 mm², so nearly the whole area
    // must have been compared.
    EXPECT_GT(compared, 3000);
    // The centre lies 8 mm from the circle.
    EXPECT_NEAR(CellAt(few, 10, 10), 800, 25);
}

TEST_F(ProfileSweepToolTest, AroundContourFillsTheRingBetweenFrameAndContourOnly) {
    TReliefWork raster = EmptyRaster();
    std::vector<TVectorRecord> square = test::SquareContour(6, 6, 8);
    const auto table = Linear(3);
    // The 1 before the last argument fills outside the contour instead of inside. The nearer of
    // contour and frame decides the height: (4, 10) is 2 mm from the square and 4 mm from the
    // frame, so it gets 200.
    ComputeProfileSweepRaster(square, 5, BoxOf(square), false, 1, kSweepMirror, *table, raster, 1, 0);
    ASSERT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(CellAt(raster, 10, 10), -32767) << "inside the contour stays empty";
    EXPECT_EQ(CellAt(raster, 8, 8), -32767);
    EXPECT_NEAR(CellAt(raster, 4, 10), 200, 2) << "2 mm outside the contour";
    EXPECT_NEAR(CellAt(raster, 1, 1), 100, 12) << "near the frame: the frame is a contour too";
    EXPECT_EQ(CellAt(raster, 19, 10), 100) << "1 mm inside the frame";
}

TEST_F(ProfileSweepToolTest, ColumnStepComputesEveryNthColumnAndTheSpanEnds) {
    TReliefWork raster = EmptyRaster();
    std::vector<TVectorRecord> square = test::SquareContour(1, 1, 18);
    const auto table = Linear(5);
    // A step of 3 leaves the columns between empty. The square from 1 to 19 mm spans columns 1 /
    // 0.25 = 4 to 19 / 0.25 = 76, and row 40 crosses its middle.
    ComputeProfileSweepRaster(square, 5, BoxOf(square), false, 3, kSweepMirror, *table, raster, 0, 0);
    const int16_t* row = raster.RowTable[40];
    // Columns 4 .. 76 lie in the span; 4, 5, 75, 76 and the multiples of 3 are computed.
    for (int c = 4; c <= 76; ++c) {
        const bool computed = c % 3 == 0 || c <= 5 || c >= 75;
        EXPECT_EQ(row[c] != -32767, computed) << c;
    }
}

TEST_F(ProfileSweepToolTest, SectionSixtyThreeKeepsTheLastConfirmedValues) {
    TProfileSweepProperty p;
    p.LowerLimit = 1.5f, p.ScaleZ = 2, p.ScaleX = 0.5f, p.CombineMode = 5, p.LineKind = 3, p.SupportPointMode = 50,
    p.PathSmoothing = 2, p.AroundContour = 1;
    WriteProfileSweepSettings(p);
    TProfileSweepProperty q;
    // The profile file is not among the stored settings: reading leaves the name already in q
    // alone, and p gets the same name so that the whole structs can be compared.
    q.ProfileFile = "KEEP.PLI";
    ReadProfileSweepSettings(q);
    p.ProfileFile = "KEEP.PLI";
    EXPECT_EQ(q, p);
}

TEST_F(ProfileSweepToolTest, MethodTexts) {
    EXPECT_EQ(SweepMethodText(SweepBallCode(4)), " 4");
    EXPECT_EQ(SweepMethodText(SweepBallCode(0)), " 0");
    // A code without a text of its own, such as 7, gets the mirror method's text.
    EXPECT_EQ(SweepMethodText(7), SweepMethodText(kSweepMirror));
    EXPECT_NE(SweepMethodText(kSweepDirectMean), SweepMethodText(kSweepMirror));
}

TEST_F(ProfileSweepToolTest, RecomputeReadsOnlyARegularProfileFileAndRaisesTheRelief) {
    std::filesystem::create_directory(Path("PROJECT"));
    TReliefHeader h = test::Relief16Header(kCells, kCells);
    h.CellSizeX = h.CellSizeY = kCell;
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kCells} * kCells, 0));
    const std::vector<uint8_t> flat = test::ReadFileBytes(Path(kReliefWorkFile));
    // A folder bearing the profile's name exists, so a mere test for existence would accept it.
    // The relief must then stay the same byte for byte.
    std::filesystem::create_directory(Path("PROJECT/DIR.PLI"));
    WritePropertyRecord(1, TPropertyRecord{"SPIEGF \"DIR.PLI\" 4 1 0 0 1 1 1 0"});
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(2, 2, 10, -1001));
    script::PushBoxAnswer(platform::IDOK);
    RecomputeProfileSweep(1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), flat) << "a folder is no profile";

    test::WriteRecord2DFile(Path("PROJECT/RAMP.PLI"), {{11, 0, 0}, {10, 2, 2}});
    WritePropertyRecord(1, TPropertyRecord{"SPIEGF \"RAMP.PLI\" 4 1 0 0 1 1 1 0"});
    // The contour is written again, so the second recompute does not depend on what the first left
    // in the buffer.
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(2, 2, 10, -1001));
    RecomputeProfileSweep(1);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    // 7 mm is cell 28 and the file begins with the top row, hence row 80 - 28. The point is 5 mm
    // inside the square from 2 to 12, but the ramp ends at 2 mm, so the end height 200 holds
    // there.
    EXPECT_NEAR(cells[size_t(kCells - 1 - 28) * kCells + 28], 200, 2) << "(7, 7): 5 mm in, the end height 2";
    EXPECT_NEAR(cells[size_t(kCells - 1 - 28) * kCells + 12], 100, 2) << "(3, 7): 1 mm in";
    EXPECT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
}

}  // namespace
}  // namespace zevo

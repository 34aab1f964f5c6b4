/*
 * Small bitmaps drawn pixel by pixel are traced by the three outline engines, and the vector
 * records they write are checked for closure, corners, enclosed area and number of contours. In
 * the fixture tests a picture goes through WriteScan, which sets the scan globals and Scan0.TMP,
 * so it has to come before the engine run that reads them. The records come back from the engine's
 * output file and are split into contours at their move records, on which the geometry helpers
 * work. Disk and memory figures are supplied through global hooks that live for one test. The
 * settings tests at the end need no picture and call the clamping and smoothing functions
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/SystemServices.h"
#include "core/VectorRecords.h"
#include "image/CentreLineTracer.h"
#include "image/OutlineTracer.h"
#include "image/ScanRaster.h"
#include "image/SmoothOutlineTracer.h"
#include "image/TraceWalk.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "support/TraceFixtures.h"

namespace zevo {
namespace {

// Fixed answers for the tracer's resource checks, so that results don't depend on the machine
// running the tests. The value is 2 to the power 40, which needs the 64-bit type.
int64_t PlentyOfDisk(int16_t) { return int64_t{1} << 40; }
int64_t NoDisk(int16_t) { return 1000; }
// Stays below the int32_t maximum of 2147483647.
int32_t PlentyOfMemory() { return 2000000000; }

// A record unpacked, so that checks can take its fields by reference.
struct Pt {
    // Held as int so that a failed comparison prints a number and not a character.
    int Op;
    float X, Y;
};
// One traced contour: its records from a move up to the next move.
using Contour = std::vector<Pt>;

// Records without a single move still give one contour, and no records give an empty list. A
// contour in the result always has at least one point.
std::vector<Contour> Contours(const std::vector<TVectorRecord>& records) {
    std::vector<Contour> contours;
    for (const TVectorRecord& r : records) {
        // The empty() test gives back() an element to work on even if the first record is not a
        // move.
        if (r.Op == 11 || contours.empty()) contours.emplace_back();
        contours.back().push_back(Pt{r.Op, r.X, r.Y});
    }
    return contours;
}

// The shoelace area of a contour (positive counter-clockwise with Y upward).
double Area(const Contour& c) {
    double a = 0;
    // The loop adds no edge from the last point to the first, so the contour must repeat its start
    // as its end. Writing i + 1 < size() also keeps an empty contour from wrapping the unsigned
    // index.
    for (size_t i = 0; i + 1 < c.size(); ++i) a += double{c[i].X} * c[i + 1].Y - double{c[i + 1].X} * c[i].Y;
    return a / 2;
}

// The comparison is exact: the engine has to write the very same start point again. More than two
// points are required, so a move followed by one line back to it does not count as closed.
bool Closed(const Contour& c) { return c.size() > 2 && c.front().X == c.back().X && c.front().Y == c.back().Y; }

// The points of a contour where it changes direction.
std::set<std::pair<float, float>> Turns(const Contour& c) {
    // Being a set, it reports a corner passed twice only once, and the order of the walk is lost.
    std::set<std::pair<float, float>> turns;
    const size_t n = c.size() - 1;  // closed: the last point is the first
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping: for i = 0 this
        // picks n - 1, the last distinct point.
        const Pt& a = c[(i + n - 1) % n];
        const Pt& b = c[i];
        const Pt& d = c[(i + 1) % n];
        // Cross product of the step into b and the step out of it, zero when both lie on one line.
        // At (16, 13) between (4, 13) and (16, 7) it is 12 * -6 - 0 * 0 = -72, a turn.
        const double cross = (double{b.X} - a.X) * (double{d.Y} - b.Y) - (double{b.Y} - a.Y) * (double{d.X} - b.X);
        if (std::abs(cross) > 1e-6) turns.insert({b.X, b.Y});
    }
    return turns;
}

class OutlineTracerTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dc_ = test::OpenMemoryDrawing(400, 300, 300);
        // A failure here skips the test body but TearDown still runs, which is why the drawing is
        // tested for null there.
        ASSERT_NE(dc_, nullptr);
        TraceDiskFreeTestSeam = PlentyOfDisk;
        TraceFreeMemoryTestSeam = PlentyOfMemory;
    }
    void TearDown() override {
        // The hooks are globals and would otherwise carry over into the next test.
        TraceDiskFreeTestSeam = nullptr;
        TraceFreeMemoryTestSeam = nullptr;
        if (dc_ != nullptr) test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    // Must run before an engine: the size globals and the file have to describe the same picture.
    void WriteScan(const test::Bitmap& picture) {
        ScanWidth = picture.width;
        ScanHeight = picture.height;
        ScanDpi = 300;
        test::WriteFileBytes(Path("Scan0.TMP"), test::ScanBytes(picture));
    }

    // Pixel size 1 with the records at the pixel centres: a pixel edge lies on a whole
    // number, the pixel (c, r) spans X c ... c + 1 and Y (height - r - 1) ... (height - r).
    std::vector<TVectorRecord> Outlines() {
        // With these offsets, pixel (4, 3) of a picture 16 high covers X 4 to 5 and Y 12 to 13, so
        // its upper left corner is (4, 13).
        RunOutlineTracer(1, 0, false, 1.0f, 1.0f, 0.5f, -0.5f, Path("VekAR1.TMP"));
        return test::ReadVectorRecords(Path("VekAR1.TMP"));
    }
    std::vector<TVectorRecord> WidthOutlines() {
        RunWidthOutlineTracer(1, 0, false, 1.0f, 1.0f, 0.5f, -0.5f, Path("VekAR1.TMP"));
        return test::ReadVectorRecords(Path("VekAR1.TMP"));
    }
    std::vector<TVectorRecord> SmoothOutlines(float cornerFactor, int32_t pointLimit = 100000) {
        // Starts at a value other than 0, so a run that leaves the status untouched fails the
        // check below.
        int32_t status = -1;
        RunSmoothOutlineTracer(1, 0, false, 1.0f, 1.0f, 0.5f, -0.5f, 6, 0.5f, 40, 0.75f, cornerFactor, pointLimit,
                               ScanWidth, ScanHeight, Path("Scan0.TMP"), Path("Scan1.TMP"), status,
                               Path("VekAR2.TMP"));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the records.
        EXPECT_EQ(status, 0);
        return test::ReadVectorRecords(Path("VekAR2.TMP"));
    }

    platform::Dc* dc_ = nullptr;
};

void Fill(test::Bitmap& b, int c0, int r0, int w, int h, bool ink = true) {
    for (int r = r0; r < r0 + h; ++r)
        for (int c = c0; c < c0 + w; ++c) {
            // Clearing works on the packed bits, eight columns to a byte with the leftmost in the
            // high bit: column 9 is byte 1, mask 0x40.
            if (ink)
                b.Set(c, r);
            else
                b.bits[static_cast<size_t>(r) * static_cast<size_t>(b.RowBytes()) + static_cast<size_t>(c / 8)] &=
                    static_cast<uint8_t>(~(0x80 >> (c % 8)));
        }
}

// The rectangle covers X 4 to 16 and Y 7 to 13, area 72; the hole covers X 9 to 11 and Y 9 to 11,
// area 4. The checks below rely on the outer contour being written before the hole.
TEST_F(OutlineTracerTest, ARectangleWithAHoleGivesTwoClosedContoursOnThePixelEdges) {
    test::Bitmap picture(32, 16);
    Fill(picture, 4, 3, 12, 6);
    Fill(picture, 9, 5, 2, 2, false);
    WriteScan(picture);
    const std::vector<Contour> contours = Contours(Outlines());
    EXPECT_EQ(CalcErrorCode, 0);
    ASSERT_EQ(contours.size(), 2u);
    std::vector<double> areas;
    for (const Contour& c : contours) {
        EXPECT_EQ(c.front().Op, 11);
        EXPECT_TRUE(Closed(c));
        for (size_t i = 1; i < c.size(); ++i) EXPECT_EQ(c[i].Op, 10);
        for (const Pt& r : c)
            EXPECT_TRUE(r.X == std::round(r.X) || r.Y == std::round(r.Y)) << r.X << ", " << r.Y << " off the edges";
        areas.push_back(Area(c));
    }
    // The outer boundary runs clockwise on the rectangle's edges. The hole's runs
    // counter-clockwise; the walk cuts its corners diagonally, within the hole's edges.
    EXPECT_DOUBLE_EQ(areas[0], -72.0);
    EXPECT_EQ(Turns(contours[0]), (std::set<std::pair<float, float>>{{4, 13}, {16, 13}, {16, 7}, {4, 7}}));
    // The cut corners make the area smaller than the hole's full 2 x 2 = 4, which is therefore the
    // upper limit.
    EXPECT_GT(areas[1], 2.5);
    EXPECT_LE(areas[1], 4.0);
    for (const Pt& r : contours[1]) {
        EXPECT_TRUE(r.X >= 9 && r.X <= 11 && r.Y >= 9 && r.Y <= 11) << r.X << ", " << r.Y;
    }
}

// A walk of fewer than seven pixels is held back and dropped by every engine.
TEST_F(OutlineTracerTest, ABlobOfSixPixelsWritesNothing) {
    // 3 x 2 pixels, one fewer than the shortest walk that is kept. Writing nothing is a normal
    // result here, so the error code must stay 0.
    test::Bitmap picture(16, 8);
    Fill(picture, 4, 3, 3, 2);
    WriteScan(picture);
    EXPECT_TRUE(Outlines().empty());
    WriteScan(picture);
    EXPECT_TRUE(WidthOutlines().empty());
    WriteScan(picture);
    EXPECT_TRUE(SmoothOutlines(0.52f).empty());
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(OutlineTracerTest, AWidthOutlineKeepsEveryNotchCornerAndTheExactArea) {
    test::Bitmap picture(32, 16);
    Fill(picture, 4, 3, 14, 8);
    Fill(picture, 8, 3, 5, 3, false);  // a notch 5 wide and 3 deep from the top edge
    WriteScan(picture);
    const std::vector<TVectorRecord> records = WidthOutlines();
    const std::vector<Contour> contours = Contours(records);
    ASSERT_EQ(contours.size(), 1u);
    const Contour& c = contours[0];
    EXPECT_TRUE(Closed(c));
    // The outer walk is clockwise and its area negative, hence the sign; the ink is 112 - 15 = 97
    // pixels.
    EXPECT_DOUBLE_EQ(-Area(c), 14.0 * 8 - 5 * 3);
    // Rows 3 ... 10 lie at Y 13 ... 5; the notch spans columns 8 ... 12, rows 3 ... 5.
    const std::set<std::pair<float, float>> corners{{4, 13}, {8, 13}, {8, 10}, {13, 10}, {13, 13},
                                                    {18, 13}, {18, 5}, {4, 5}};
    EXPECT_EQ(Turns(c), corners);
    // Only turns are written, besides the start and its closing point.
    EXPECT_LE(c.size(), corners.size() + 2);
    bool anyCornerOp = false;
    for (const Pt& r : c) anyCornerOp = anyCornerOp || r.Op == kTraceOpCorner;
    EXPECT_TRUE(anyCornerOp) << "corners between straight runs carry op 18";
}

// A comb of 1400 teeth has more corners than the list holds: it is written in pieces, and
// every tooth's four corners are still there.
TEST_F(OutlineTracerTest, AWidthOutlineOfMoreCornersThanTheListIsWrittenInPiecesWithoutLoss) {
    // Gives 4 * 1400 + 4 = 5604 corners: four for each tooth and four for the bar below them.
    // Teeth are 2 wide with gaps of 2, so no two corners fall together.
    constexpr int kTeeth = 1400;
    test::Bitmap picture(4 * kTeeth + 16, 12);
    Fill(picture, 4, 6, 4 * kTeeth + 4, 4);
    for (int t = 0; t < kTeeth; ++t) Fill(picture, 6 + 4 * t, 2, 2, 4);
    WriteScan(picture);
    const std::vector<Contour> contours = Contours(WidthOutlines());
    EXPECT_EQ(CalcErrorCode, 0);
    // The pieces must follow one another without a new move, since Contours would split at it.
    ASSERT_EQ(contours.size(), 1u);
    const Contour& c = contours[0];
    // Makes sure the picture really overflows the list; otherwise the test would prove nothing
    // about pieces.
    ASSERT_GT(c.size(), static_cast<size_t>(kWidthPointList));
    EXPECT_TRUE(Closed(c));
    EXPECT_DOUBLE_EQ(-Area(c), (4.0 * kTeeth + 4) * 4 + kTeeth * 2.0 * 4);
    const std::set<std::pair<float, float>> turns = Turns(c);
    EXPECT_EQ(turns.size(), static_cast<size_t>(4 * kTeeth + 4));
    // The count above covers all the teeth; this samples every 97th for position. Tooth tops are
    // at Y 12 - 2 = 10 and their feet at Y 12 - 6 = 6.
    for (int t = 0; t < kTeeth; t += 97) {
        SCOPED_TRACE(t);
        const float left = 6.0f + 4.0f * t;
        EXPECT_TRUE(turns.count({left, 10.0f}) && turns.count({left, 6.0f}) && turns.count({left + 2, 10.0f}) &&
                    turns.count({left + 2, 6.0f}));
    }
}

TEST_F(OutlineTracerTest, ASmoothedSquareKeepsItsCornersAndStraightSides) {
    test::Bitmap picture(80, 80);
    Fill(picture, 10, 10, 60, 60);
    WriteScan(picture);
    const std::vector<Contour> contours = Contours(SmoothOutlines(0.52f));
    ASSERT_EQ(contours.size(), 1u);
    const Contour& c = contours[0];
    EXPECT_TRUE(Closed(c));
    // Rows 10 ... 69 lie at Y 70 ... 10, columns 10 ... 69 at X 10 ... 70.
    const std::set<std::pair<float, float>> outer{{10, 70}, {70, 70}, {70, 10}, {10, 10}};
    // The walk has to begin on a true corner, so that the closing point is one as well.
    EXPECT_TRUE(outer.count({c.front().X, c.front().Y})) << "starts at " << c.front().X << ", " << c.front().Y;
    for (const auto& corner : outer) {
        bool found = false;
        for (const Pt& r : c) found = found || (r.X == corner.first && r.Y == corner.second);
        EXPECT_TRUE(found) << corner.first << ", " << corner.second;
    }
    // Corners are matched exactly, but points along the sides get 1e-4 of room for rounding in the
    // smoothing.
    for (const Pt& r : c) {
        const bool onSide = std::abs(r.X - 10) < 1e-4 || std::abs(r.X - 70) < 1e-4 || std::abs(r.Y - 10) < 1e-4 ||
                            std::abs(r.Y - 70) < 1e-4;
        EXPECT_TRUE(onSide) << r.X << ", " << r.Y;
    }
}

// A factor of 2 turns corner detection off, as the clamping cases below show with a limit of 0, so
// all four corners must be rounded and no record may lie on one.
TEST_F(OutlineTracerTest, CornerFactorTwoSmoothsTheSquareClosed) {
    test::Bitmap picture(80, 80);
    Fill(picture, 10, 10, 60, 60);
    WriteScan(picture);
    const std::vector<Contour> contours = Contours(SmoothOutlines(2.0f));
    ASSERT_EQ(contours.size(), 1u);
    const Contour& c = contours[0];
    EXPECT_TRUE(Closed(c));
    for (const Pt& r : c) {
        const bool atCorner = (r.X == 10 || r.X == 70) && (r.Y == 10 || r.Y == 70);
        EXPECT_FALSE(atCorner) << "a corner was kept at " << r.X << ", " << r.Y;
    }
}

// Pieces of a contour longer than the buffer: none holds more than the limit, and together
// they go around the square.
TEST_F(OutlineTracerTest, ASmoothedContourLongerThanThePointLimitComesInPieces) {
    test::Bitmap picture(80, 80);
    Fill(picture, 10, 10, 60, 60);
    WriteScan(picture);
    // The square has 4 * 60 - 4 = 236 border pixels, far more than the limit of 50, so the contour
    // cannot fit into one buffer.
    const std::vector<TVectorRecord> records = SmoothOutlines(0.52f, 50);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(+records.front().Op, 11);
    size_t moves = 0;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const TVectorRecord& r : records) {
        moves += r.Op == 11;
        // The unary plus makes a temporary copy, since std::min takes references and the record's
        // own fields are not bound to one.
        minX = std::min(minX, +r.X);
        maxX = std::max(maxX, +r.X);
        minY = std::min(minY, +r.Y);
        maxY = std::max(maxY, +r.Y);
    }
    // Only the first piece starts with a move; the others carry the line on.
    EXPECT_EQ(moves, 1u);
    EXPECT_GE(records.size(), 236u);
    EXPECT_NEAR(minX, 10, 0.6);
    EXPECT_NEAR(maxX, 70, 0.6);
    EXPECT_NEAR(minY, 10, 0.6);
    EXPECT_NEAR(maxY, 70, 0.6);
}

// One row holds the arguments followed by the settings expected from them. Lengths are in pixels
// and are scaled by the pixel size in the test.
struct ClampCase {
    const char* name;
    int32_t level;
    float tolerance;  // in pixels
    int32_t runLength;
    float cornerFactor;
    int32_t wantLevel;
    float wantTolerance;
    int32_t wantRunLength;
    float wantCorner;  // in pixels
};

TEST(SmoothTraceSettingsTest, ArgumentsAreClampedAsARunTakesThem) {
    // A pixel size other than 1 shows up any mix of pixels and lengths: a tolerance of 5 pixels
    // goes in as 1.25 and must come back as 0.5, which is 2 pixels.
    const float pw = 0.25f;
    const ClampCase cases[] = {
        {"level 3 raised", 3, 0.5f, 40, 0.52f, 6, 0.5f, 40, 0.52f},
        {"level 25 lowered", 25, 0.5f, 40, 0.52f, 20, 0.5f, 40, 0.52f},
        {"tolerance 5 pixels lowered to 2", 6, 5.0f, 40, 0.52f, 6, 2.0f, 40, 0.52f},
        {"run length 500 lowered", 6, 0.5f, 500, 0.52f, 6, 0.5f, 200, 0.52f},
        {"corner factor 2 switches corners off", 6, 0.5f, 40, 2.0f, 6, 0.5f, 40, 0.0f},
    };
    for (const ClampCase& k : cases) {
        SCOPED_TRACE(k.name);
        // The tolerance is passed as a length, but the corner factor in pixels; the function
        // scales it itself, 0.52 becoming 0.13.
        const TSmoothTraceSettings s =
            ClampSmoothTraceSettings(k.level, k.tolerance * pw, k.runLength, 0.75f, k.cornerFactor, 1000, pw);
        EXPECT_EQ(s.Level, k.wantLevel);
        EXPECT_FLOAT_EQ(s.Tolerance, k.wantTolerance * pw);
        EXPECT_EQ(s.RunLength, k.wantRunLength);
        EXPECT_FLOAT_EQ(s.CornerLimit, k.wantCorner * pw);
    }
}

TEST(SmoothTraceSettingsTest, AmountsGiveTheirPasses) {
    // The passes need not add up to the amount: 25 gives two passes of 10 and 60 gives five, while
    // 200 gives twenty. Amounts 1 and 201 give none.
    const std::map<int32_t, std::vector<int>> cases{
        {1, {}},        {2, {2}},  {6, {6}},         {12, {12}},         {14, {4, 10}},
        {25, {10, 10}}, {201, {}}, {200, std::vector<int>(20, 10)}, {60, std::vector<int>(5, 10)}};
    for (const auto& [amount, passes] : cases) EXPECT_EQ(SmoothingPasses(amount), passes) << amount;
}

// The 7-tap kernel moves a lone spike of a closed contour by its centre weight and spreads
// it to three neighbours on each side; an open run keeps its ends.
TEST(SmoothTraceSettingsTest, KernelsWeighAsTheirTablesSay) {
    std::vector<TVectorRecord> closed(21, TVectorRecord{10, 0, 0, 0});
    for (size_t i = 0; i < closed.size(); ++i) closed[i].X = static_cast<float>(i);
    // The kernel's weights add up to 64 (22 + 2 * (12 + 8 + 1)), so a spike of 64 makes each
    // smoothed value equal to its weight. Index 6 is four points away and stays 0.
    closed[10].Y = 64;
    closed[20] = closed[0];
    closed[20].Y = 0;
    SmoothClosedContour(closed, 6);
    EXPECT_FLOAT_EQ(+closed[10].Y, 22);
    EXPECT_FLOAT_EQ(+closed[9].Y, 12);
    EXPECT_FLOAT_EQ(+closed[8].Y, 8);
    EXPECT_FLOAT_EQ(+closed[7].Y, 1);
    EXPECT_FLOAT_EQ(+closed[6].Y, 0);
    // The closing point must still match the start after smoothing, or the contour would open.
    EXPECT_EQ(+closed[20].X, +closed[0].X);

    std::vector<TVectorRecord> open(9, TVectorRecord{10, 0, 0, 0});
    open[0].Y = 16;
    open[1].Y = 16;
    open[8].Y = 16;
    SmoothOpenRun(open.data(), 9, 6);
    EXPECT_EQ(+open[0].Y, 16);  // copied
    EXPECT_EQ(+open[8].Y, 16);
    // The 7-tap kernel needs three neighbours on each side, which this point lacks, so the weights
    // 1, 2, 1 over 4 apply: 48 / 4 = 12. At index 7 the result is 16 / 4 = 4.
    EXPECT_FLOAT_EQ(+open[1].Y, (16 + 2 * 16 + 0) / 4.0f);  // class 2 next to the end
    EXPECT_FLOAT_EQ(+open[7].Y, (0 + 0 + 16) / 4.0f);
}

TEST_F(OutlineTracerTest, ADiskTooSmallTracesNothing) {
    test::Bitmap picture(32, 16);
    Fill(picture, 4, 3, 12, 6);
    WriteScan(picture);
    // Replaces the ample figure from SetUp; TearDown clears it again.
    TraceDiskFreeTestSeam = NoDisk;
    int32_t status = -1;
    // Called directly because SmoothOutlines expects status 0. The run must stop before it creates
    // its output file.
    RunSmoothOutlineTracer(1, 0, false, 1.0f, 1.0f, 0.5f, -0.5f, 6, 0.5f, 40, 0.75f, 0.52f, 1000, ScanWidth,
                           ScanHeight, Path("Scan0.TMP"), Path("Scan1.TMP"), status, Path("VekAR2.TMP"));
    EXPECT_EQ(status, kSmoothStatusNoDisk);
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR2.TMP")));
}

}  // namespace
}  // namespace zevo

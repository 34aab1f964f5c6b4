#include "reliefmodel/PathReliefKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int16_t E = kReliefEmptyCell;

TVectorRecord R(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }

// A ridge falling from 5 mm at the path to 0 at 2 mm.
const std::vector<TProfilePoint> kFalling = {{op::ContourStart, 0, 5}, {op::Point, 2, 0}};

class PathReliefKernelTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        WriteWorking(0.01f);
    }
    // A 16-bit working relief of 60 x 60 cells of 0.5 mm from (0, 0), all 0.
    void WriteWorking(float zStep) {
        TReliefHeader h = test::Relief16Header(60, 60, 0, 100);
        h.CellSizeX = h.CellSizeY = 0.5f;
        h.ZStep = zStep;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(60u * 60u, 0));
    }
    std::unique_ptr<TProfileTable> Table(const std::vector<TProfilePoint>& points) {
        auto t = std::make_unique<TProfileTable>();
        ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *t, 1.0f, 1.0f);
        return t;
    }
    // An open raster of the working relief (every cell empty).
    void Open(TReliefWork& raster) {
        int32_t snapshot = 0;
        OpenReliefWork(raster, snapshot);
        ASSERT_EQ(CalcErrorCode, 0);
        ASSERT_EQ(raster.RowTable.size(), 60u);
    }
    // The side sweep of the records on a fresh raster; its cells.
    std::vector<int16_t> Swept(std::vector<TVectorRecord> records, bool right, bool rounded) {
        TReliefWork raster;
        Open(raster);
        auto t = Table(kFalling);
        SweepSideProfile(records.data(), static_cast<int32_t>(records.size()), right, false, 0.0f, rounded, *t,
                         raster);
        std::vector<int16_t> cells = raster.Cells;
        FreeReliefWork(raster);
        return cells;
    }
};

// The cell at (x, y) of the 60 x 60 raster of 0.5 mm, row 0 the lowest.
int16_t At(const std::vector<int16_t>& cells, float x, float y) {
    const auto c = static_cast<size_t>(std::lround(x / 0.5f));
    const auto r = static_cast<size_t>(std::lround(y / 0.5f));
    return cells[r * 60 + c];
}

TEST_F(PathReliefKernelTest, DiscCoversTheCellsWithinTheProfileLengthAtTheirSteppedHeight) {
    TReliefWork raster;
    Open(raster);
    auto t = Table(kFalling);
    StampPathProfileDisc(R(op::Point3D, 10, 10, 1.0f), false, false, false, 0.0f, 0.25f, *t, raster);
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 60; ++c) {
            const double d = std::hypot(c * 0.5 - 10, r * 0.5 - 10);
            const int16_t cell = raster.RowTable[r][c];
            if (d > 2.0) {
                EXPECT_EQ(cell, E) << c << "," << r;
            } else {
                const float h = t->Heights[static_cast<int>(static_cast<float>(d) / t->Step)];
                EXPECT_EQ(cell, static_cast<int16_t>(std::nearbyint((h + 1.0f + 0.25f) / 0.01f))) << c << "," << r;
            }
        }
    EXPECT_EQ(raster.RowTable[20][20], 625);  // 5 + Z 1 + lower limit 0.25
    FreeReliefWork(raster);
}

TEST_F(PathReliefKernelTest, RawValuesAreHeldAtTheEndsOfTheRangeNeverWrapped) {
    WriteWorking(0.001f);
    TReliefWork raster;
    Open(raster);
    // 40 mm on a Z step of 0.001 is 40,000 steps; -40 mm is -40,000.
    auto tall = Table({{op::ContourStart, 0, 40}, {op::Point, 2, 40}});
    StampPathProfileDisc(R(op::Point, 10, 10), false, false, false, 0.0f, 0.0f, *tall, raster);
    EXPECT_EQ(raster.RowTable[20][20], 32767);
    StampPathProfileDisc(R(op::Point, 20, 20), false, false, true, 0.0f, -80.0f, *tall, raster);
    EXPECT_EQ(raster.RowTable[40][40], -32766);  // not the empty cell, not wrapped
    int16_t raw = 0;
    EXPECT_TRUE(PathRawOfHeight(1e30, 0.001f, raw));
    EXPECT_EQ(raw, 32767);
    EXPECT_FALSE(PathRawOfHeight(std::nan(""), 0.001f, raw));
    FreeReliefWork(raster);
}

TEST_F(PathReliefKernelTest, SegmentRidgeFallsWithTheDistanceAndJoinsWithADisc) {
    TReliefWork raster;
    Open(raster);
    auto t = Table(kFalling);
    TVectorRecord p = R(op::ContourStart, 5, 10), q = R(op::Point, 20, 10);
    StampPathProfileSegment(p, q, raster, false, false, 0.0f, false, false, 0.0f, *t);
    EXPECT_EQ(raster.RowTable[20][20], 500);
    EXPECT_EQ(raster.RowTable[22][20], 250);  // 1 mm from the path: half the profile
    EXPECT_EQ(raster.RowTable[20][42], E);    // 1 mm beyond the end: flat end
    TVectorRecord p2 = p;
    StampPathProfileSegment(p2, q, raster, false, false, 0.0f, true, false, 0.0f, *t);
    EXPECT_GT(raster.RowTable[20][42], 0);  // the disc at the end
    FreeReliefWork(raster);
}

TEST_F(PathReliefKernelTest, ProfileRisingFromItsStartCutsAGrooveKeepingTheLowerValue) {
    TReliefWork raster;
    Open(raster);
    test::WriteRecordFile(Path(kProfileWorkFile), {R(op::ContourStart, 0, 0), R(op::Point, 2, 5)});
    std::vector<TVectorRecord> paths = {R(op::ContourStart, 5, 10), R(op::Point, 20, 10),
                                        R(op::ContourStart, 10, 9), R(op::Point, 20, 9)};
    StampPathProfileBuffer(paths.data(), 4, false, false, false, 0.0f, true, raster);
    EXPECT_EQ(raster.RowTable[20][30], 0);    // on the first path
    EXPECT_EQ(raster.RowTable[18][30], 0);    // on the second
    EXPECT_EQ(raster.RowTable[19][30], 125);  // 0.5 mm from both
    FreeReliefWork(raster);
}

TEST_F(PathReliefKernelTest, ALongContourIsStreamedInPiecesLikeTheRecordsInMemory) {
    test::WriteRecordFile(Path(kProfileWorkFile), {R(op::ContourStart, 0, 1), R(op::Point, 1, 0)});
    // One contour of 150,000 records zigzagging over the raster, then a second one.
    std::vector<TVectorRecord> file = {R(op::ContourStart, 2, 2)};
    for (int k = 1; k < 150000; ++k) file.push_back(R(op::Point, 2.0f + (k % 2) * 2.5f, 2.0f + (k % 1000) * 0.025f));
    file.push_back(R(op::ContourStart, 5, 27));
    file.push_back(R(op::Point, 25, 27));
    test::WriteRecordFile(Path("LONG.TMP"), file);

    TReliefWork streamed;
    Open(streamed);
    StampPathProfileFile("LONG.TMP", false, false, false, 0.0f, streamed);
    EXPECT_EQ(CalcErrorCode, 0);
    TReliefWork inMemory;
    Open(inMemory);
    auto t = Table({{op::ContourStart, 0, 1}, {op::Point, 1, 0}});
    StampPathProfileRecords(file.data(), static_cast<int32_t>(file.size()), inMemory, *t, 0.0f, false, 0.0f, false,
                            false, false, false);
    EXPECT_EQ(streamed.Cells, inMemory.Cells);
    EXPECT_EQ(At(streamed.Cells, 15, 27), 100);
    FreeReliefWork(streamed);
    FreeReliefWork(inMemory);
}

TEST_F(PathReliefKernelTest, EscDuringAWalkSetsTheErrorCodeAndStops) {
    test::OpenTestWindow(320, 240);
    TReliefWork raster;
    Open(raster);
    auto t = Table(kFalling);
    std::vector<TVectorRecord> paths = {R(op::ContourStart, 5, 10), R(op::Point, 20, 10), R(op::Point, 20, 25)};
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);
    StampPathProfileRecords(paths.data(), 3, raster, *t, 0.0f, true, 0.0f, false, false, false, false);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(raster.RowTable[40][40], E);  // the second segment was never stamped
    FreeReliefWork(raster);
}

// ---- The side sweep -----------------------------------------------------------------------------------

TEST_F(PathReliefKernelTest, LeftModePutsTheBandInsideACounterClockwiseSquareRightModeOutside) {
    const std::vector<TVectorRecord> square = test::SquareContour(10, 10, 10);
    const std::vector<int16_t> left = Swept(square, false, true);
    const std::vector<int16_t> right = Swept(square, true, true);
    struct Case {
        float x, y;
        bool inside;
    };
    for (const Case& c : {Case{15, 11, true}, Case{19, 15, true}, Case{11, 11, true}, Case{15, 9, false},
                          Case{21, 15, false}, Case{15, 21.5f, false}}) {
        EXPECT_EQ(At(left, c.x, c.y) > 0, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(At(right, c.x, c.y) > 0, !c.inside) << c.x << "," << c.y;
    }
    EXPECT_EQ(At(left, 15, 15), E);       // farther than L from every side
    EXPECT_EQ(At(left, 15, 10.5f), 375);  // 0.5 mm from the path
    // The outer corners of the right band are wedges; a closed contour has no caps.
    EXPECT_EQ(At(right, 21, 21), static_cast<int16_t>(std::nearbyint(5 * (1 - std::sqrt(2.0) / 2) / 0.01)));
    EXPECT_EQ(At(left, 9, 10.5f), E);
}

TEST_F(PathReliefKernelTest, OpenContourGetsQuarterCapsOnlyWithRoundedEnds) {
    const std::vector<TVectorRecord> path = {R(op::ContourStart, 10, 10), R(op::Point, 20, 10)};
    const std::vector<int16_t> rounded = Swept(path, false, true);
    const std::vector<int16_t> flat = Swept(path, false, false);
    EXPECT_GT(At(rounded, 9, 10.5f), 0);   // behind the start, band side
    EXPECT_GT(At(rounded, 21, 10.5f), 0);  // ahead of the end
    EXPECT_EQ(At(rounded, 9, 9.5f), E);    // never on the other side
    EXPECT_EQ(At(flat, 9, 10.5f), E);
    EXPECT_EQ(At(flat, 21, 10.5f), E);
    EXPECT_EQ(At(flat, 15, 11), 250);
}

TEST_F(PathReliefKernelTest, WedgeOnlyWhereThePathTurnsAwayAndTheNextSegmentCarriesABand) {
    // Left band; at (20, 10) the path turns right (down): a wedge fills the outer corner.
    const std::vector<int16_t> turn = Swept({R(op::ContourStart, 10, 10), R(op::Point, 20, 10), R(op::Point, 20, 0)},
                                            false, false);
    EXPECT_GT(At(turn, 21, 11), 0);
    // The same turn with a next segment shorter than a quarter of the two cell sizes: no
    // band there, and no wedge either.
    const std::vector<int16_t> shortNext =
        Swept({R(op::ContourStart, 10, 10), R(op::Point, 20, 10), R(op::Point, 20, 9.9f)}, false, false);
    EXPECT_EQ(At(shortNext, 21, 11), E);
    EXPECT_EQ(At(shortNext, 20.5f, 10.5f), E);
    // A left turn on a left band: the bands overlap inside, no wedge outside.
    const std::vector<int16_t> leftTurn =
        Swept({R(op::ContourStart, 10, 10), R(op::Point, 20, 10), R(op::Point, 20, 20)}, false, false);
    EXPECT_EQ(At(leftTurn, 21, 11), E);
}

TEST_F(PathReliefKernelTest, FloatSweepGivesTheSameRidgeInMillimetres) {
    TReliefHeader h = test::FloatReliefHeader(60, 60, 0.0f, 1.0f);
    h.CellSizeX = h.CellSizeY = 0.5f;
    h.Title = "F";
    test::WriteFloatReliefFile(Path(kFloatReliefWorkFile), h, std::vector<float>(3600, 0.0f));
    std::vector<TVectorRecord> square = test::SquareContour(10, 10, 10);
    auto t = Table(kFalling);
    SweepSideProfileFloat(square.data(), 5, false, false, 0.5f, true, *t, kCombineCopy);
    EXPECT_EQ(ReliefStatus, 0);
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(kFloatReliefWorkFile));
    auto cell = [&](float x, float y) {
        // File rows are top first.
        const size_t r = 59 - static_cast<size_t>(std::lround(y / 0.5f));
        const size_t c = static_cast<size_t>(std::lround(x / 0.5f));
        float v = 0;
        std::memcpy(&v, bytes.data() + sizeof(TReliefHeader) + (r * 60 + c) * 4, 4);
        return v;
    };
    EXPECT_NEAR(cell(15, 10.5f), 0.5f + 3.75f, 0.001f);
    EXPECT_EQ(cell(15, 9), 0.0f);  // outside: the relief's own cell
    EXPECT_TRUE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));
}

// ---- The segment grid ----------------------------------------------------------------------------------

// The nearest segment by looking at every one, as the band height defines it.
int32_t NearestByScan(const std::vector<TVectorRecord>& r, float x, float y, float reach, float& d2) {
    float best = reach * reach;
    int32_t found = -1;
    for (size_t i = 1; i < r.size(); ++i) {
        if (r[i].Op != op::Point && r[i].Op != op::Point3D) continue;
        const float dx = r[i].X - r[i - 1].X, dy = r[i].Y - r[i - 1].Y;
        const float len2 = dx * dx + dy * dy;
        if (!(len2 > 0)) continue;
        const float e = ((x - r[i - 1].X) * dx + (y - r[i - 1].Y) * dy) / len2;
        if (!(e >= 0 && e <= 1)) continue;
        const float fx = r[i - 1].X + e * dx - x, fy = r[i - 1].Y + e * dy - y;
        const float dist2 = fx * fx + fy * fy;
        if (dist2 < best) {
            best = dist2;
            found = static_cast<int32_t>(i);
        }
    }
    d2 = found >= 0 ? best : 0;
    return found;
}

TEST_F(PathReliefKernelTest, SegmentGridFindsWhatTheScanOverAllSegmentsFinds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0, 200);
    std::uniform_int_distribution<int> kind(0, 9);
    for (const float reach : {0.5f, 3.0f, 40.0f}) {
        std::vector<TVectorRecord> records = {R(op::ContourStart, 0, 0)};
        for (int k = 0; k < 3000; ++k) {
            const int what = kind(random);
            const uint8_t o = what == 0 ? op::ContourStart : what == 1 ? op::RapidMove : what == 2 ? op::Point3D : op::Point;
            // Short steps mostly, a long jump now and then, some segments repeated.
            const TVectorRecord& last = records.back();
            const float x = what == 3 ? coordinate(random) : last.X + (coordinate(random) - 100) / 20;
            const float y = what == 3 ? coordinate(random) : last.Y + (coordinate(random) - 100) / 20;
            records.push_back(R(o, x, y));
            if (what == 4) records.push_back(records[records.size() - 2]);
        }
        TSideSegmentIndex index;
        index.Build(records.data(), static_cast<int32_t>(records.size()), reach);
        for (int q = 0; q < 4000; ++q) {
            const float x = coordinate(random) * 1.1f - 10, y = coordinate(random) * 1.1f - 10;
            float d2 = 0, expected = 0;
            const int32_t found = index.Nearest(x, y, d2);
            ASSERT_EQ(found, NearestByScan(records, x, y, reach, expected)) << reach << ": " << x << "," << y;
            EXPECT_EQ(d2, expected);
        }
    }
}

}  // namespace
}  // namespace zevo

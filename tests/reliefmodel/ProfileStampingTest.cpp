#include "reliefmodel/ProfileStamping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/TextOutlines.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float E = kFloatReliefEmpty;

TVectorRecord R(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }

// A float working relief of rows x columns cells of `cell` mm from (0, 0), every cell `fill`.
void WriteWorkingRelief(const std::string& path, uint16_t rows, uint16_t columns, float cell, float fill) {
    TReliefHeader h{};
    h.Format = kReliefFormatFloat;
    h.HeightKind = kHeightKindFloat;
    h.Rows = rows;
    h.Columns = columns;
    h.CellSizeX = h.CellSizeY = cell;
    h.ZStep = 1.0f;
    h.MinHeight = fill;
    h.MaxHeight = fill + 1;
    h.Title = "S";
    test::WriteFloatReliefFile(path, h, std::vector<float>(static_cast<size_t>(rows) * columns, fill));
}

// A ridge falling from 5 at the path to 0 at 2 mm, and a groove rising from 0 to 5.
const std::vector<TProfilePoint> kFalling = {{op::ContourStart, 0, 5}, {op::Point, 2, 0}};
const std::vector<TProfilePoint> kRising = {{op::ContourStart, 0, 0}, {op::Point, 2, 5}};

class ProfileStampingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // 60 x 60 cells of 0.5 mm: x and y from 0 to 29.5.
        WriteWorkingRelief(Path(kFloatReliefWorkFile), 60, 60, 0.5f, 0.0f);
    }
    // A state on an open, empty raster with the table of the points.
    std::unique_ptr<TStampState> Open(const std::vector<TProfilePoint>& points) {
        auto s = std::make_unique<TStampState>();
        InitStampState(*s);
        OpenFloatReliefWork(s->Raster);
        EXPECT_EQ(ReliefStatus, 0);
        ResampleProfile(points.data(), static_cast<int32_t>(points.size()), s->Table, 1.0f, 1.0f);
        s->MinMode = ProfileRisesAboveStart(s->Table) ? 1 : 0;
        return s;
    }
    // Stamps the records along the profile on a fresh raster; gives its cells.
    std::vector<float> Stamped(std::vector<TVectorRecord> records, const std::vector<TProfilePoint>& points,
                               uint8_t capFlag) {
        auto s = Open(points);
        StampProfileAlongPaths(*s, records.data(), static_cast<int32_t>(records.size()), points.data(),
                               static_cast<int32_t>(points.size()), capFlag);
        std::vector<float> cells = s->Raster.Cells;
        FreeFloatWork(s->Raster);
        return cells;
    }
};

// The cell at (x, y) of a 60 x 60 raster of 0.5 mm, row 0 the lowest.
float At(const std::vector<float>& cells, float x, float y) {
    const int column = static_cast<int>(std::lround(x / 0.5f));
    const int row = static_cast<int>(std::lround(y / 0.5f));
    return cells[static_cast<size_t>(row) * 60 + static_cast<size_t>(column)];
}

TEST_F(ProfileStampingTest, InitialStateCombinesByMinimumWithUnitFactors) {
    TStampState s;
    std::memset(static_cast<void*>(&s.Table), 0x55, sizeof s.Table);
    s.Anchored = s.DrawSpans = s.Progress = 9;
    InitStampState(s);
    EXPECT_EQ(s.MinMode, 1);
    EXPECT_EQ(s.EndDisc, 1);
    EXPECT_EQ(s.Anchored + s.DrawSpans + s.Progress, 0);
    EXPECT_EQ(s.LengthFactor, 1.0f);
    EXPECT_EQ(s.HeightFactor, 1.0f);
    EXPECT_EQ(s.Table.Heights[77], 0.0f);
}

TEST_F(ProfileStampingTest, ADiscTakesTheProfileByDistanceOnItsScanLines) {
    auto s = Open(kFalling);
    s->Centre = R(op::Point, 10, 10, 1);
    StampProfileDisc(*s);
    const std::vector<float>& c = s->Raster.Cells;
    // Scan lines run 0.2 cell above the rows: the row at y 10 is stamped from y 10.1.
    EXPECT_NEAR(At(c, 10, 10), 1 + 5 * (1 - 0.1 / 2), 0.01);
    EXPECT_NEAR(At(c, 11, 10), 1 + 5 * (1 - std::hypot(1.0, 0.1) / 2), 0.01);
    EXPECT_NEAR(At(c, 8.5f, 10), 1 + 5 * (1 - std::hypot(1.5, 0.1) / 2), 0.01);
    EXPECT_EQ(At(c, 12.5f, 10), E);
    EXPECT_EQ(At(c, 11.5f, 11.5f), E);  // 2.2 mm away
    EXPECT_EQ(At(c, 10, 7.5f), E);
    FreeFloatWork(s->Raster);
}

TEST_F(ProfileStampingTest, AnLShapedPathGetsADiscAtItsCornerAndSquareEnds) {
    const std::vector<TVectorRecord> path = {R(op::ContourStart, 5, 10), R(op::Point, 20, 10), R(op::Point, 20, 25)};
    const std::vector<float> square = Stamped(path, kFalling, 0);
    const std::vector<float> round = Stamped(path, kFalling, 1);
    // On the bands: the profile at the distance from the path.
    // The first band line meets the corners at y 12 and is tried 0.025 higher: the lines
    // below it run 0.025 above their rows.
    EXPECT_NEAR(At(square, 12, 11), 5 * (1 - 1.025 / 2), 0.001);
    EXPECT_NEAR(At(square, 19, 18), 2.5f, 0.001f);
    EXPECT_NEAR(At(square, 12, 10), 5 * (1 - 0.025 / 2), 0.001);
    // Outside the corner only the joint's disc reaches.
    EXPECT_GT(At(square, 21, 9), 1.0f);
    EXPECT_EQ(At(square, 21, 9), At(round, 21, 9));
    // Beyond the two ends only round caps reach.
    for (const auto& [x, y] : {std::pair{4.0f, 10.0f}, std::pair{20.0f, 25.5f}}) {
        EXPECT_EQ(At(square, x, y), E) << x << " " << y;
        EXPECT_GT(At(round, x, y), 1.0f) << x << " " << y;
    }
    // Plain points stamp at height 0 whatever their Z.
    std::vector<TVectorRecord> raised = path;
    for (TVectorRecord& r : raised) r.Z = 7;
    EXPECT_EQ(Stamped(raised, kFalling, 0), square);
}

TEST_F(ProfileStampingTest, OverlappingStampsKeepTheExtremeTheProfileChooses) {
    const std::vector<TVectorRecord> first = {R(op::ContourStart, 10, 10), R(op::Point, 10, 10)};
    const std::vector<TVectorRecord> second = {R(op::ContourStart, 11, 10.5f), R(op::Point, 11, 10.5f)};
    std::vector<TVectorRecord> both = first;
    both.insert(both.end(), second.begin(), second.end());
    for (const bool rising : {false, true}) {
        const auto& profile = rising ? kRising : kFalling;
        const std::vector<float> a = Stamped(first, profile, 1);
        const std::vector<float> b = Stamped(second, profile, 1);
        const std::vector<float> ab = Stamped(both, profile, 1);
        int overlapping = 0;
        for (size_t i = 0; i < ab.size(); ++i) {
            float want = a[i] <= E ? b[i] : b[i] <= E ? a[i] : rising ? std::min(a[i], b[i]) : std::max(a[i], b[i]);
            ASSERT_EQ(ab[i], want) << rising << " " << i;
            overlapping += a[i] > E && b[i] > E && a[i] != b[i];
        }
        EXPECT_GT(overlapping, 20) << rising;
    }
}

TEST_F(ProfileStampingTest, AShortSegmentStampsOnlyADiscAtItsStart) {
    auto s = Open(kFalling);
    s->Prev = R(op::Point, 10, 10, 1);
    s->Cur = R(op::Point, 10.2f, 10, 3);
    s->EndDisc = 0;
    StampProfileSegment(*s);
    for (float v : s->Raster.Cells) ASSERT_EQ(v, E);
    s->EndDisc = 1;
    StampProfileSegment(*s);
    EXPECT_EQ(+s->Centre.X, 10.0f);
    EXPECT_NEAR(At(s->Raster.Cells, 10, 10), 3 + 5 * (1 - 0.1 / 2), 0.01);
    FreeFloatWork(s->Raster);
}

struct DrawnSpan {
    int32_t first, last;
    std::thread::id thread;
};
std::vector<DrawnSpan> Drawn;
void RecordSpan(const TReliefHeader&, int32_t first, int32_t last, int32_t) {
    Drawn.push_back({first, last, std::this_thread::get_id()});
}

TEST_F(ProfileStampingTest, DrawnSpansComeFromTheCallingThreadInTheWalksOrder) {
    Drawn.clear();
    DrawReliefCellSpan = RecordSpan;
    auto s = Open(kFalling);
    s->DrawSpans = 1;
    s->Centre = R(op::Point, 10, 10);
    StampProfileDisc(*s);
    // One span per scan line of the disc that reaches cells: 8 lines of 0.5 mm.
    ASSERT_EQ(Drawn.size(), 8u);
    EXPECT_EQ(Drawn.front().first, 17);  // the line at y 11.6: x 8.8 .. 11.2
    EXPECT_EQ(Drawn.front().last, 22);

    // A walk long enough for threads stays on the calling thread while it draws.
    std::vector<TVectorRecord> zigzag = {R(op::ContourStart, 2, 2)};
    for (int i = 0; i < 600; ++i) zigzag.push_back(R(op::Point, 2 + 0.04f * i, i % 2 ? 3.0f : 2.0f));
    Drawn.clear();
    StampProfilePath(*s, zigzag.data(), static_cast<int32_t>(zigzag.size()), 1);
    EXPECT_GT(Drawn.size(), 600u);
    for (const DrawnSpan& d : Drawn) ASSERT_EQ(d.thread, std::this_thread::get_id());
    FreeFloatWork(s->Raster);
    DrawReliefCellSpan = nullptr;
}

TEST_F(ProfileStampingTest, StampsThatCannotRaiseOrHaveNoLengthLeaveTheRaster) {
    // Anchored: the profile hangs from its maximum at Z 0, so nothing rises above 0.0005.
    auto s = Open(kFalling);
    s->Anchored = 1;
    std::vector<TVectorRecord> path = {R(op::ContourStart, 5, 10), R(op::Point, 20, 10)};
    StampProfileAlongPaths(*s, path.data(), 2, kFalling.data(), 2, 1);
    EXPECT_NEAR(s->TableMax, 5.0f, 0.001f);
    for (float v : s->Raster.Cells) ASSERT_EQ(v, E);
    // A profile whose only point lies at distance 0 gives a table of length and step 0.
    const std::vector<TProfilePoint> dot = {{op::ContourStart, 0, 5}};
    s->Anchored = 0;
    StampProfileAlongPaths(*s, path.data(), 2, dot.data(), 1, 1);
    s->Centre = R(op::Point, 10, 10);
    StampProfileDisc(*s);
    for (float v : s->Raster.Cells) ASSERT_EQ(v, E);
    FreeFloatWork(s->Raster);
}

TEST_F(ProfileStampingTest, StampingIntoTheReliefMergesAndKeepsTheSnapshot) {
    std::vector<TVectorRecord> path = {R(op::ContourStart, 5, 10), R(op::Point, 20, 10)};
    TWorldRect frame{};
    frame.X1 = 5, frame.Y1 = 10, frame.X2 = 20, frame.Y2 = 10;
    StampPathsInFrame(path.data(), 2, frame, kFalling.data(), 2, 0.5f, 0, 0, 1, kCombineAdd);
    EXPECT_EQ(ReliefStatus, 0);
    TFloatRelief relief;
    ASSERT_TRUE(LoadFloatReliefRows(Path(kFloatReliefWorkFile), relief));
    // File rows are top first: y 10 is row 59 - 20.
    EXPECT_NEAR(relief.RowTable[39][24], 0.5 + 5 * (1 - 0.025 / 2), 0.001);
    EXPECT_EQ(relief.RowTable[0][0], 0.0f);
    EXPECT_EQ(+relief.Header.MaxHeight, relief.RowTable[39][24]);
    EXPECT_TRUE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));

    // Esc in the walk: nothing merged.
    test::OpenTestWindow(320, 240);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kFloatReliefWorkFile));
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);
    StampPathsInFrame(path.data(), 2, frame, kFalling.data(), 2, 0.5f, 0, 0, 1, kCombineAdd);
    EXPECT_EQ(ReliefStatus, kReliefStatusStopped);
    EXPECT_EQ(test::ReadFileBytes(Path(kFloatReliefWorkFile)), before);
}

TEST_F(ProfileStampingTest, AFileIsStampedContourByContourLikeTheRecordsInMemory) {
    const std::vector<TVectorRecord> file = {R(op::ContourStart, 5, 10), R(op::Point, 20, 10), R(op::Point, 20, 25),
                                             R(op::Point, 8, 20, -10000), R(op::Point, 14, 24), R(op::Point3D, 16, 26, 2),
                                             R(op::ToolGeometry, 1, 1), R(op::ContourStart, 3, 3), R(op::Point, 3, 9)};
    test::WriteRecordFile(Path("PATHS.TMP"), file);
    auto s = Open(kFalling);
    StampPathFile("PATHS.TMP", *s, kFalling.data(), 2, 0);
    const std::vector<float> fromFile = s->Raster.Cells;
    FreeFloatWork(s->Raster);

    std::vector<TVectorRecord> inMemory = file;
    inMemory[3].Op = op::ContourStart;
    EXPECT_EQ(fromFile, Stamped(inMemory, kFalling, 0));
    EXPECT_GT(At(fromFile, 15, 25), 5.0f);  // the 3D point keeps its Z
}

TEST_F(ProfileStampingTest, ReliefsOfEitherKindAreScaledToAHeight) {
    TMemoryRelief floats;
    floats.Header.HeightKind = kHeightKindFloat;
    floats.Header.Rows = 2;
    floats.Header.Columns = 2;
    ASSERT_TRUE(AllocReliefRows(floats));
    floats.Heights = {E, 1, 2, 4};
    ScaleReliefToHeight(floats, 10);
    EXPECT_EQ(floats.Heights, (std::vector<float>{E, 2.5f, 5, 10}));

    TMemoryRelief raw;
    raw.Header.Rows = 1;
    raw.Header.Columns = 3;
    raw.Header.ZStep = 0.01f;
    ASSERT_TRUE(AllocReliefRows(raw));
    raw.Raw = {kReliefEmptyCell, 100, 400};
    ScaleReliefToHeight(raw, 2);
    EXPECT_EQ(raw.Raw, (std::vector<int16_t>{kReliefEmptyCell, 50, 200}));

    // Nothing to scale: all empty, or a highest cell of 0.
    for (const std::vector<float>& cells : {std::vector<float>{E, E, E, E}, std::vector<float>{0, -1, E, -3}}) {
        floats.Heights = cells;
        const TReliefHeader before = floats.Header;
        ScaleReliefToHeight(floats, 10);
        EXPECT_EQ(floats.Heights, cells);
        EXPECT_EQ(std::memcmp(&before, &floats.Header, sizeof before), 0);
    }
}

TEST_F(ProfileStampingTest, ScaleAndTransitionProfiles) {
    std::vector<float> heights(kProfileHeights), linear(kProfileHeights);
    float length = 0, step = 0, endHeight = 0;
    BuildTransitionProfile(1, linear.data(), length, 0, step, endHeight, 1, 1);
    BuildTransitionProfile(3, heights.data(), length, 0, step, endHeight, 1, 1);
    EXPECT_EQ(heights, linear);
    BuildTransitionProfile(1, heights.data(), length, 1, step, endHeight, 1, 1);
    EXPECT_EQ(length, 2.0f);
    EXPECT_EQ(endHeight, 1.0f);
    EXPECT_NEAR(heights[2500], 0.5f, 1e-3);
    for (int j = 5000; j < kProfileHeights; ++j) ASSERT_NEAR(heights[j], 1.0f, 1e-6) << j;
    // The radius kind passes through its stored points; the step is 1 at once.
    BuildTransitionProfile(2, heights.data(), length, 0, step, endHeight, 2, 3);
    EXPECT_EQ(length, 2.0f);
    EXPECT_NEAR(heights[static_cast<int>(std::lround(0.013856 / 1 * 9999))], 3 * 0.165896, 2e-3);
    BuildTransitionProfile(0, heights.data(), length, 0, step, endHeight, 1, 1);
    EXPECT_EQ(heights[0], 1.0f);
    EXPECT_EQ(heights[1], 1.0f);
    BuildTransitionProfile(5, heights.data(), length, 0, step, endHeight, 1, 1);
    EXPECT_LT(heights[1000], 0.05f);
    // x 0.5 lies between the curve points of t 0.4 (0.4744, 0.352) and t 0.5 (0.556, 0.5).
    EXPECT_NEAR(heights[5000], 0.352 + (0.5 - 0.4744) / (0.556 - 0.4744) * 0.148, 1e-3);
}

TEST_F(ProfileStampingTest, TheThreadedStampOfTextOutlinesEqualsTheSingleThreadedOne) {
    const std::vector<TVectorRecord> text = test::TextOutlineRecords(Path("TEXT.TMP"));
    ASSERT_GT(text.size(), 40000u);
    // 400 mm square in cells of 0.2 mm: the text's whole extent, ten cells across a bead.
    WriteWorkingRelief(Path(kFloatReliefWorkFile), 2000, 2000, 0.2f, 0.0f);
    // A 2 mm bead profile.
    const std::vector<TProfilePoint> bead = {{op::ContourStart, 0, 2}, {op::Point, 1, 1.7f}, {op::Point, 2, 0}};
    std::vector<float> results[2];
    for (int threads : {1, 6}) {
        StampThreadCount = threads;
        std::vector<TVectorRecord> records = text;
        auto s = std::make_unique<TStampState>();
        InitStampState(*s);
        OpenFloatReliefWork(s->Raster);
        ASSERT_EQ(s->Raster.RowTable.size(), 2000u);
        StampProfileAlongPaths(*s, records.data(), static_cast<int32_t>(records.size()), bead.data(), 3, 1);
        results[threads == 1 ? 0 : 1] = std::move(s->Raster.Cells);
        FreeFloatWork(s->Raster);
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(float)), 0);
    size_t stamped = 0;
    for (float v : results[0]) stamped += v > E;
    EXPECT_GT(stamped, 250'000u);
}

// Float working reliefs on which stamps once never ended (a cell height lost in the
// precision of y kept the scan on one line): a disc and a path across the relief end, and
// the disc leaves the status and cells of the table.
TEST_F(ProfileStampingTest, StampsOnBrokenReliefsEnd) {
    std::istringstream table(test::ReadFileText(test::FixturePath("broken/stamping/expected.txt")));
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file;
        int status = -1;
        fields >> file >> status;
        std::vector<float> cells;
        for (std::string cell; fields >> cell;) cells.push_back(cell == "E" ? E : std::stof(cell));
        const std::vector<uint8_t> relief = test::ReadFileBytes(test::FixturePath("broken/stamping/" + file));

        test::WriteFileBytes(Path(kFloatReliefWorkFile), relief);
        ReliefStatus = 0;
        auto disc = std::make_unique<TStampState>();
        InitStampState(*disc);
        ResampleProfile(kFalling.data(), static_cast<int32_t>(kFalling.size()), disc->Table, 1.0f, 1.0f);
        disc->Centre = R(op::Point, 5, 5, 0);
        StampDiscIntoRelief(*disc, kCombineOr);
        EXPECT_EQ(ReliefStatus, status) << file;
        const std::vector<uint8_t> after = test::ReadFileBytes(Path(kFloatReliefWorkFile));
        ASSERT_EQ(after.size(), 128 + cells.size() * 4) << file;
        for (size_t i = 0; i < cells.size(); ++i) {
            float got = 0;
            std::memcpy(&got, after.data() + 128 + 4 * i, 4);
            EXPECT_NEAR(got, cells[i], 0.001f) << file << " cell " << i;
        }

        test::WriteFileBytes(Path(kFloatReliefWorkFile), relief);
        ReliefStatus = 0;
        std::vector<TVectorRecord> path = {R(op::ContourStart, 5, 0), R(op::Point, 5, 10), R(op::Point, 0, 5)};
        const std::vector<float> stamped = Stamped(path, kFalling, 1);
        EXPECT_EQ(stamped.size(), cells.size()) << file;
    }
}

}  // namespace
}  // namespace zevo

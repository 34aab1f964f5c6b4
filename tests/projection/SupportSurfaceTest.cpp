// The support-point surface: spline tangents against scipy, the Hermite lookup, the
// border points, the surface and projection heights, and the grid files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "projection/SupportSurface.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

class SupportSurfaceTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    }

    // A grid of a x b support points over PlateRect with the heights given per support
    // point (row by row from the bottom), border points made.
    static void MakeGrid(int16_t a, int16_t b, uint8_t symmetry, uint8_t mode, const std::vector<float>& heights) {
        ResetSupportGridHeader();
        SupportGridHeader.PointsX = a;
        SupportGridHeader.PointsY = b;
        SupportGridHeader.Symmetry = symmetry;
        SupportGridHeader.HeightMode = mode;
        UpdateSupportGridHeader(SupportGridHeader);
        ASSERT_TRUE(AllocSupportGrid());
        for (int j = 0; j < b; ++j)
            for (int i = 0; i < a; ++i)
                SupportGrid.Heights[SupportGridIndex(SupportGridHeader, i + 1, j + 1)] =
                    heights[static_cast<size_t>(j * a + i)];
        ComputeSupportBorder(SupportGridHeader, SupportGrid.Heights);
    }

    static void Prepare(bool compensate = false, float radius = 0.0f) {
        TProjectionRecord record{};
        record.ToolRadius = radius;
        float smallest = 0, range = 0;
        PrepareSupportSurface(compensate, record, smallest, range);
    }

    static size_t BoxesWith(int16_t message) {
        const std::string text = DosTextToAnsi(GetMessageText(message, -39));
        size_t n = 0;
        for (const auto& box : script::BoxesShown()) n += box.text.rfind(text, 0) == 0 ? 1 : 0;
        return n;
    }
};

// ---- Tangents --------------------------------------------------------------------------------

// Every grid row and column of a random grid: the height parts of the tangents are spacing x
// S'(x_k) of scipy's clamped cubic spline through the line, the spacing parts those of the
// spline through the abscissas themselves.
TEST_F(SupportSurfaceTest, TangentsEqualTheClampedCubicSplineOfScipy) {
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const int16_t a = 9, b = 6;
    std::vector<float> heights(static_cast<size_t>(a * b));
    for (float& h : heights) h = u(random);
    PlateRect = TWorldRect{0, -3.0f, 5.0f, 0, 37.0f, 22.5f};
    MakeGrid(a, b, kSymmetryNone, kHeightModeN, heights);
    Prepare();
    const TSupportGridHeader& h = SupportGridHeader;
    const size_t n = SupportGrid.Heights.size();
    std::vector<float> all;
    for (const std::vector<float>* v : {&SupportGrid.Heights, &SupportGrid.RowTangentX, &SupportGrid.RowTangentH,
                                        &SupportGrid.ColumnTangentY, &SupportGrid.ColumnTangentH})
        all.insert(all.end(), v->begin(), v->end());
    std::vector<uint8_t> bytes(all.size() * 4);
    std::memcpy(bytes.data(), all.data(), bytes.size());
    test::WriteFileBytes(Path("grid.f4"), bytes);
    const std::string script =
        "import numpy\n"
        "from scipy.interpolate import CubicSpline\n"
        "C, R, n = " + std::to_string(h.Columns) + ", " + std::to_string(h.Rows) + ", " + std::to_string(n) + "\n"
        "dx, dy = numpy.float64(numpy.float32(" + std::to_string(h.SpacingX) + ")), numpy.float64(numpy.float32(" +
        std::to_string(h.SpacingY) + "))\n"
        "g = numpy.fromfile('" + Path("grid.f4") + "', '<f4').astype(numpy.float64).reshape(5, R, C)\n"
        "H, RX, RH, CY, CH = g\n"
        "err = 0.0\n"
        "def check(values, spacing, sp, hp):\n"
        "    global err\n"
        "    x = numpy.arange(len(values)) * spacing\n"
        "    s = CubicSpline(x, values, bc_type='clamped')\n"
        "    t = CubicSpline(x, x, bc_type='clamped')\n"
        "    err = max(err, numpy.abs(spacing * s(x, 1) - hp).max(), numpy.abs(spacing * t(x, 1) - sp).max())\n"
        "for r in range(R): check(H[r, :], dx, RX[r, :], RH[r, :])\n"
        "for c in range(C): check(H[:, c], dy, CY[:, c], CH[:, c])\n"
        "assert err <= 1e-6, err\n"
        "print('ok')\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

// ---- Hermite lookup ----------------------------------------------------------------------------

// A straight curve (tangents equal to the chord) gives the straight line everywhere, also
// before the first and far beyond the last sample: the walk never leaves the table.
TEST_F(SupportSurfaceTest, HermiteLookupFollowsAStraightCurveInsideAndBeyondItsEnds) {
    THermiteBasisTable table;
    BuildHermiteBasisTable(table);
    const THermitePair p0{10.0f, 2.0f}, p1{15.0f, 4.0f}, t{5.0f, 2.0f};
    const auto line = [](float d) { return 2.0f + (d - 10.0f) * 0.4f; };
    for (const float d : {10.0f, 10.25f, 12.5f, 13.3f, 15.0f, 9.0f, 16.0f, 40.0f, 160.0f, -50.0f})
        EXPECT_NEAR(HermiteCurveValueAt(table, p0, p1, t, t, d), line(d), 2e-4f * std::max(1.0f, std::fabs(d)))
            << d;
}

TEST_F(SupportSurfaceTest, HermiteLookupOfACurveWithoutWidthStaysFinite) {
    THermiteBasisTable table;
    BuildHermiteBasisTable(table);
    const THermitePair p{5.0f, 1.0f}, q{5.0f, 3.0f}, flat{0.0f, 0.0f};
    for (const float d : {4.0f, 5.0f, 6.0f}) EXPECT_TRUE(std::isfinite(HermiteCurveValueAt(table, p, q, flat, flat, d)));
}

// ---- Border points -------------------------------------------------------------------------------

TEST_F(SupportSurfaceTest, BorderPointsContinueTheGridAndCornersTakeTheMean) {
    // Support points 3 x 3 (grid 5 x 5):
    //   7 8 9
    //   4 5 6
    //   1 2 3
    MakeGrid(3, 3, kSymmetryNone, kHeightModeN, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const auto h = [](int row, int column) { return SupportGrid.Heights[SupportGridIndex(SupportGridHeader, column, row)]; };
    struct Case {
        int row, column;
        float want;
    } cases[] = {
        {0, 1, 2 * 1 - 4}, {0, 3, 2 * 3 - 6}, {4, 2, 2 * 8 - 5},        // bottom and top rows
        {2, 0, 2 * 4 - 5}, {3, 4, 2 * 9 - 8},                            // left and right columns
        {0, 0, (-2.0f + 0.0f) / 2}, {4, 4, (12.0f + 10.0f) / 2},        // corners
        {0, 4, (0.0f + 4.0f) / 2}, {4, 0, (10.0f + 6.0f) / 2},
    };
    for (const Case& c : cases) EXPECT_EQ(h(c.row, c.column), c.want) << c.row << ", " << c.column;
}

// ---- Surface and projection heights ----------------------------------------------------------------

TEST_F(SupportSurfaceTest, SurfacePassesThroughEverySupportPoint) {
    const std::vector<float> heights = {1, 3, 2, 5, 0.5f, 4, 2, 2, 6, 1, 7, 3};
    MakeGrid(4, 3, kSymmetryNone, kHeightModeN, heights);  // dx 200/3, dy 50
    Prepare();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(SupportSurfaceHeight(static_cast<float>(i) * +SupportGridHeader.SpacingX, j * 50.0f),
                        heights[static_cast<size_t>(j * 4 + i)], 1e-4f)
                << i << ", " << j;
}

TEST_F(SupportSurfaceTest, WithSymmetryXAPointRightOfTheMiddleTakesTheHeightOfItsMirror) {
    // Three points over the left half (x 0, 50, 100), the right half mirrored.
    MakeGrid(3, 3, kSymmetryX, kHeightModeN, {0, 4, 9, 1, 5, 7, 2, 3, 8});
    Prepare();
    EXPECT_EQ(+SupportGridHeader.IntervalsX, 4);
    EXPECT_EQ(+SupportGridHeader.SpacingX, 50.0f);
    for (const float y : {0.0f, 20.0f, 77.0f})
        for (const float x : {0.0f, 30.0f, 50.0f, 71.5f, 99.0f}) {
            EXPECT_EQ(SupportSurfaceHeight(200.0f - x, y), SupportSurfaceHeight(x, y)) << x << ", " << y;
        }
    EXPECT_NEAR(SupportSurfaceHeight(150.0f, 0.0f), 4.0f, 1e-4f);
}

TEST_F(SupportSurfaceTest, ModeNLiftsTheLowestSupportPointToZeroAndModeKTheHighest) {
    const std::vector<float> heights = {3, 5, 4, 6, 2.5f, 7, 4, 9, 5};  // lowest 2.5 at (100, 50), highest 9 at (100, 100)
    struct Case {
        uint8_t mode;
        float x, y, want;
    } cases[] = {
        {kHeightModeN, 100, 50, 0.0f}, {kHeightModeN, 100, 100, 6.5f},
        {kHeightModeK, 100, 100, 0.0f}, {kHeightModeK, 100, 50, 6.5f},
    };
    for (const Case& c : cases) {
        MakeGrid(3, 3, kSymmetryNone, c.mode, heights);
        Prepare();
        SetSupportProjectionBounds(1.0f, 100.0f);
        EXPECT_NEAR(SupportProjectionHeight(c.x, c.y), c.want, 1e-4f) << c.mode << " " << c.x << ", " << c.y;
        EXPECT_EQ(+SupportGridHeader.Top, 9.0f);
    }
}

// A point beyond the plate is clamped to the plate widened by half the step, and a cell
// beyond the last support column is read on the curve towards the border column; with a
// step much larger than the spacing the lookup is asked far past its last sample.
TEST_F(SupportSurfaceTest, PointsPastTheLastColumnReadOnlyTheGridAndItsTable) {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 4.0f, 4.0f};
    MakeGrid(3, 3, kSymmetryNone, kHeightModeN, {0, 1, 2, 0, 1, 2, 0, 1, 2});  // h = x / 2 on the plate
    Prepare();
    SetSupportProjectionBounds(10.0f, 1000.0f);  // bounds -5 .. 9
    const float atBound = SupportProjectionHeight(9.0f, 2.0f);
    EXPECT_TRUE(std::isfinite(atBound));
    EXPECT_EQ(SupportProjectionHeight(500.0f, 2.0f), atBound);
    EXPECT_GT(atBound, 2.0f);
    EXPECT_EQ(SupportProjectionHeight(-500.0f, 2.0f), SupportProjectionHeight(-5.0f, 2.0f));
    // Half a step past the plate (up to one spacing beyond the last column) rises on towards
    // the border column.
    EXPECT_NEAR(SupportSurfaceHeight(4.0f, 2.0f), 2.0f, 1e-5f);
    EXPECT_GT(SupportSurfaceHeight(5.0f, 2.0f), 2.0f);
    EXPECT_LT(SupportSurfaceHeight(5.0f, 2.0f), 3.0f);
}

TEST_F(SupportSurfaceTest, HeightsAreCappedAtHalfTheClearanceAboveTheTop) {
    // The spline overshoots between the two support points of height 10.
    MakeGrid(5, 3, kSymmetryNone, kHeightModeN, {0, 0, 10, 10, 0, 0, 0, 10, 10, 0, 0, 0, 10, 10, 0});
    Prepare();
    const auto highest = [](float clearance) {
        SetSupportProjectionBounds(0.5f, clearance);
        float h = -1;
        for (float x = 0; x <= 200.0f; x += 1.0f) h = std::max(h, SupportProjectionHeight(x, 50.0f));
        return h;
    };
    EXPECT_GT(highest(100.0f), 10.1f);
    EXPECT_EQ(highest(0.0f), 10.0f);
    EXPECT_EQ(highest(0.1f), 10.05f);
}

TEST_F(SupportSurfaceTest, CompensationMovesTheGridAndTheWorkFileBringsItBack) {
    MakeGrid(3, 3, kSymmetryNone, kHeightModeN, {0, 5, 10, 0, 5, 10, 0, 5, 10});
    SaveSupportGridWorkFile();
    const std::vector<float> plain = SupportGrid.Heights;
    Prepare(true, 3.0f);
    // Mode N lowers every value on the slope; a ball of radius 3 on slope 5 / 100.
    const float lift = 3.0f / std::cos(std::atan(0.05f)) - 3.0f;
    EXPECT_NEAR(SupportGrid.Heights[SupportGridIndex(SupportGridHeader, 2, 2)], 5.0f - lift, 1e-5f);
    ReloadSupportGridWorkFile();
    EXPECT_EQ(SupportGrid.Heights, plain);
}

// ---- Grid and files ----------------------------------------------------------------------------------

TEST_F(SupportSurfaceTest, AGridOverTheLimitIsRefusedWithMessage264) {
    struct Case {
        int16_t a, b;
        bool made;
    } cases[] = {{998, 998, false}, {125, 125, true}, {126, 126, false}, {3, 3, true}};
    for (const Case& c : cases) {
        script::Reset();
        ResetSupportGridHeader();
        SupportGridHeader.PointsX = c.a;
        SupportGridHeader.PointsY = c.b;
        UpdateSupportGridHeader(SupportGridHeader);
        if (!c.made) script::PushBoxAnswer(platform::IDOK);
        EXPECT_EQ(AllocSupportGrid(), c.made) << c.a;
        EXPECT_EQ(+SupportGridHeader.Count, c.made ? (c.a + 2) * (c.b + 2) : 0);
        EXPECT_EQ(BoxesWith(264), c.made ? 0u : 1u);
    }
}

TEST_F(SupportSurfaceTest, TheWorkFileLoadsBackByteIdentical) {
    MakeGrid(4, 3, kSymmetryY, kHeightModeK, {1.5f, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.25f});
    Prepare();
    SaveSupportGridWorkFile();
    const std::vector<uint8_t> saved = test::ReadFileBytes(Path(kSupportGridWorkFile));
    ASSERT_EQ(saved.size(), 46u + 4u * 6u * 5u);
    ResetSupportGridHeader();
    ASSERT_TRUE(LoadSupportGridWorkFile());
    EXPECT_EQ(SupportGridFileBytes(), saved);
    EXPECT_EQ(+SupportGridHeader.Symmetry, kSymmetryY);
    EXPECT_EQ(+SupportGridHeader.Top, 12.25f);
}

TEST_F(SupportSurfaceTest, MissingAndShortWorkFilesGiveTheirMessages) {
    struct Case {
        const char* name;
        size_t keep;  // bytes of a saved 3 x 3 grid kept; SIZE_MAX: no file
        int16_t message;
    } cases[] = {{"no file", SIZE_MAX, 42}, {"part of a header", 30, 42}, {"heights cut short", 46 + 4 * 24, 28}};
    MakeGrid(3, 3, kSymmetryNone, kHeightModeN, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::vector<uint8_t> whole = SupportGridFileBytes();
    for (const Case& c : cases) {
        script::Reset();
        EraseQuiet(Path(kSupportGridWorkFile));
        if (c.keep != SIZE_MAX) test::WriteFileBytes(Path(kSupportGridWorkFile), {whole.begin(), whole.begin() + c.keep});
        ResetSupportGridHeader();
        script::PushBoxAnswer(platform::IDOK);
        EXPECT_FALSE(LoadSupportGridWorkFile()) << c.name;
        EXPECT_EQ(+SupportGridHeader.Count, 0) << c.name;
        EXPECT_EQ(BoxesWith(c.message), 1u) << c.name;
    }
}

TEST_F(SupportSurfaceTest, HeightsOutsideTheRangeAreCutAtTheNextSaveAfterAQuestion) {
    struct Case {
        int answer;
        bool kept;
    } cases[] = {{platform::IDNO, true}, {platform::IDYES, false}};
    for (const Case& c : cases) {
        script::Reset();
        MakeGrid(3, 3, kSymmetryNone, kHeightModeN, {1, 2, 3, 4, 1500, 6, 7, 8, -2000});
        script::PushBoxAnswer(c.answer);
        SaveSupportGridWorkFile();
        EXPECT_EQ(BoxesWith(1166), 1u);
        EXPECT_EQ(+SupportGridHeader.Count != 0, c.kept);
        if (c.kept) {
            EXPECT_EQ(SupportGrid.Heights[SupportGridIndex(SupportGridHeader, 2, 2)], 1000.0f);
            EXPECT_EQ(SupportGrid.Heights[SupportGridIndex(SupportGridHeader, 3, 3)], -1000.0f);
        }
    }
}

}  // namespace
}  // namespace zevo

// The smoothing kernels: the weighted tables against scipy, flat and edge cases, empty
// cells; the spike remover, the median filter and the ball; the same results on one
// thread and on several.
#include "relief/ReliefFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "relief/ReliefTransforms.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int16_t E = kReliefEmptyCell;

class ReliefFiltersTest : public test::ProgramFolderTest {};

TMemoryRelief Raw(uint16_t rows, uint16_t columns, int16_t value, float zStep = 0.01f) {
    TMemoryRelief r;
    r.Header = test::Relief16Header(rows, columns, value, value);
    r.Header.ZStep = zStep;
    r.Raw.assign(static_cast<size_t>(rows) * columns, value);
    return r;
}

TMemoryRelief Float(uint16_t rows, uint16_t columns, float value) {
    TMemoryRelief r;
    r.Header = test::FloatReliefHeader(rows, columns, value, value);
    r.Heights.assign(static_cast<size_t>(rows) * columns, value);
    return r;
}

TMemoryRelief RandomFloat(uint16_t rows, uint16_t columns, uint32_t seed) {
    TMemoryRelief r = Float(rows, columns, 0.0f);
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> d(0.0f, 10.0f);
    for (float& v : r.Heights) v = d(g);
    return r;
}

TEST(ReliefWeights, TheTablesSumToTheirDivisors) {
    for (const int16_t kind : {kSmoothKind5, kSmoothKind7}) {
        double sum = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) sum += SmoothingWeight(kind, dy, dx);
        EXPECT_NEAR(sum, kind == kSmoothKind7 ? kSmoothSum7 : kSmoothSum5, 1e-5) << kind;
    }
    EXPECT_EQ(SmoothingWeight(kSmoothKind7, 3, -3), 0.0f);
}

TEST_F(ReliefFiltersTest, TheKind7SmoothingMatchesScipysCorrelationInside) {
    TMemoryRelief r = RandomFloat(20, 24, 7);
    const TMemoryRelief before = r;
    test::WriteFloatReliefFile(Path("IN.HRS"), r.Header, r.Heights);
    SmoothReliefRaster(r, kSmoothKind7);
    ASSERT_EQ(ReliefStatus, 0);
    test::WriteFloatReliefFile(Path("OUT.HRS"), r.Header, r.Heights);
    const std::string code =
        "import sys, numpy as np\nfrom scipy import ndimage\n"
        "a = np.fromfile(sys.argv[1], dtype='<f4', offset=128).reshape(20, 24).astype(np.float64)\n"
        "b = np.fromfile(sys.argv[2], dtype='<f4', offset=128).reshape(20, 24).astype(np.float64)\n"
        "w = [1, 0.815, 0.443, 0.123], [0.815, 0.668, 0.282, 0.088], [0.443, 0.282, 0.167, 0.017], [0.123, 0.088, "
        "0.017, 0]\n"
        "k = np.array([[w[abs(y)][abs(x)] for x in range(-3, 4)] for y in range(-3, 4)]) / 12.96\n"
        "c = ndimage.correlate(a, k)\n"
        "d = np.abs(c[3:-3, 3:-3] - b[3:-3, 3:-3]).max()\n"
        "e = np.abs(a[:3] - b[:3]).max() + np.abs(a[:, -3:] - b[:, -3:]).max()\n"
        "print('%.7f %.7f' % (d, e))\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", code, Path("IN.HRS"), Path("OUT.HRS")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const double inside = std::stod(run.output), edges = std::stod(run.output.substr(run.output.find(' ')));
    EXPECT_LT(inside, 2e-5);
    EXPECT_EQ(edges, 0.0);  // the edge rows and columns are copied
    EXPECT_NE(r.Heights, before.Heights);
}

TEST(ReliefSmoothing, FlatAndSmallReliefsStayAndEmptyCellsStayOutOfTheSums) {
    for (const int16_t kind : {kSmoothKind5, kSmoothKind7}) {
        TMemoryRelief flat = Raw(12, 12, 300);
        SmoothReliefRaster(flat, kind);
        EXPECT_EQ(flat.Raw, Raw(12, 12, 300).Raw);
        // 5 rows for the 5 x 5 table, 7 for the 7 x 7 one: too few, copied unchanged.
        TMemoryRelief small = Raw(kind == kSmoothKind5 ? 5 : 7, 12, 0);
        small.Raw[30] = 1000;
        const std::vector<int16_t> before = small.Raw;
        SmoothReliefRaster(small, kind);
        EXPECT_EQ(small.Raw, before);
        TMemoryRelief holed = Raw(12, 12, 300);
        holed.Raw[5 * 12 + 5] = E;
        SmoothReliefRaster(holed, kind);
        for (size_t i = 0; i < holed.Raw.size(); ++i) EXPECT_EQ(holed.Raw[i], i == 65 ? E : 300) << i;
        EXPECT_EQ(holed.Header.MinRaw, 300);
    }
}

TEST(ReliefSmoothing, TheFirstAndLastTwoRowsAndColumnsKeepTheirValues) {
    TMemoryRelief r = RandomFloat(10, 11, 3);
    const std::vector<float> before = r.Heights;
    SmoothReliefRaster(r, kSmoothKind5);
    for (int row = 0; row < 10; ++row)
        for (int c = 0; c < 11; ++c) {
            const size_t i = static_cast<size_t>(row) * 11 + c;
            const bool edge = row < 2 || row > 7 || c < 2 || c > 8;
            if (edge) {
                EXPECT_EQ(r.Heights[i], before[i]) << row << "," << c;
            }
        }
    EXPECT_NE(r.Heights[5 * 11 + 5], before[5 * 11 + 5]);
}

TEST(ReliefThreads, TheRowParallelKernelsGiveTheSameCellsOnOneThreadAndOnSeveral) {
    const TMemoryRelief source = RandomFloat(300, 257, 11);
    std::vector<std::vector<float>> results[3];
    int32_t counts[2][2] = {};
    for (int t = 0; t < 2; ++t) {
        ReliefFilterThreads = t == 0 ? 1 : 7;
        TMemoryRelief a = source, b = source, c = source;
        SmoothReliefRaster(a, kSmoothKind7);
        RemoveSpikesInRaster(b, 4.0f, counts[t][0]);
        MedianFilterRaster(c, counts[t][1], false);
        results[0].push_back(a.Heights);
        results[1].push_back(b.Heights);
        results[2].push_back(c.Heights);
    }
    ReliefFilterThreads = 0;
    for (const auto& r : results) EXPECT_EQ(r[0], r[1]);
    EXPECT_EQ(counts[0][0], counts[1][0]);
    EXPECT_EQ(counts[0][1], counts[1][1]);
    EXPECT_GT(counts[0][0], 0);  // the spikes corrected in place did change cells
}

// Every kernel of the full rows (the fastest, the plain loops, the plain loops for AVX2)
// gives the same cells to the bit, for both tables, float and 16-bit reliefs, widths whose
// rows end inside a vector and rows next to empty cells.
TEST(ReliefSmoothing, EveryRowKernelGivesTheSameCellsToTheBit) {
    for (uint16_t columns : {uint16_t{8}, uint16_t{13}, uint16_t{37}, uint16_t{203}}) {
        for (bool isFloat : {true, false}) {
            TMemoryRelief source = RandomFloat(23, columns, columns);
            if (!isFloat) {
                source = Raw(23, columns, 0);
                std::mt19937 g(columns);
                std::uniform_int_distribution<int> d(-30000, 30000);
                for (int16_t& v : source.Raw) v = static_cast<int16_t>(d(g));
            } else {
                for (size_t i = 0; i < source.Heights.size(); i += 3) source.Heights[i] -= 7.0f;  // some below 0
            }
            // One empty cell: the rows within three of it take the window with empty cells.
            (isFloat ? source.Heights[static_cast<size_t>(15) * columns + 2] = kFloatReliefEmpty
                     : source.Raw[static_cast<size_t>(15) * columns + 2] = E);
            for (int16_t kind : {kSmoothKind5, kSmoothKind7}) {
                std::vector<char> cells[3];
                for (int32_t kernel : {0, 1, 2}) {
                    SmoothingKernel = kernel;
                    TMemoryRelief r = source;
                    SmoothReliefRaster(r, kind);
                    const char* bytes = isFloat ? reinterpret_cast<const char*>(r.Heights.data())
                                                : reinterpret_cast<const char*>(r.Raw.data());
                    cells[kernel].assign(bytes, bytes + (isFloat ? r.Heights.size() * 4 : r.Raw.size() * 2));
                }
                SmoothingKernel = 0;
                EXPECT_TRUE(cells[0] == cells[1]) << columns << " float " << isFloat << " kind " << kind;
                EXPECT_TRUE(cells[2] == cells[1]) << columns << " float " << isFloat << " kind " << kind;
            }
        }
    }
}

// A smoothing writes into the buffer the smoothing before left (of another relief, larger,
// with other cells) and gives what the first smoothing of a fresh program gives, rows and
// columns left as they were included.
TEST(ReliefSmoothing, ASmoothingAfterOthersGivesWhatTheFirstGives) {
    for (bool isFloat : {true, false}) {
        TMemoryRelief source = RandomFloat(19, 23, 4);
        TMemoryRelief other = RandomFloat(41, 37, 9);
        if (!isFloat) {
            source = Raw(19, 23, 0);
            other = Raw(41, 37, 5);
            for (size_t i = 0; i < source.Raw.size(); ++i) source.Raw[i] = static_cast<int16_t>(i * 37 % 2000);
        }
        ResetReliefFilters();
        TMemoryRelief first = source;
        SmoothReliefRaster(first, kSmoothKind7);
        for (int16_t kind : {kSmoothKind5, kSmoothKind7}) {
            TMemoryRelief o = other;
            SmoothReliefRaster(o, kind);
            TMemoryRelief again = source;
            SmoothReliefRaster(again, kSmoothKind7);
            EXPECT_EQ(again.Heights, first.Heights) << "float " << isFloat << " after kind " << kind;
            EXPECT_EQ(again.Raw, first.Raw) << "float " << isFloat << " after kind " << kind;
            const float lo = again.Header.MinHeight, hi = again.Header.MaxHeight;  // packed fields: copied
            const float firstLo = first.Header.MinHeight, firstHi = first.Header.MaxHeight;
            EXPECT_EQ(lo, firstLo);
            EXPECT_EQ(hi, firstHi);
        }
    }
    ResetReliefFilters();
}

// The header's range is the same to the bit with every kernel, also when the lowest cell
// is a zero held both as -0 (met first in the row) and as +0.
TEST(ReliefSmoothing, EveryRowKernelGivesTheSameRangeToTheBit) {
    TMemoryRelief source = RandomFloat(20, 40, 3);
    for (float& v : source.Heights) v += 1.0f;
    source.Heights[2] = -0.0f;
    source.Heights[9] = 0.0f;
    uint32_t bits[3][2] = {};
    for (int32_t kernel : {0, 1, 2}) {
        SmoothingKernel = kernel;
        TMemoryRelief r = source;
        SmoothReliefRaster(r, kSmoothKind7);
        const float lo = r.Header.MinHeight, hi = r.Header.MaxHeight;
        std::memcpy(&bits[kernel][0], &lo, 4);
        std::memcpy(&bits[kernel][1], &hi, 4);
    }
    SmoothingKernel = 0;
    EXPECT_EQ(bits[1][0], 0x80000000u);  // -0, the first met
    for (int32_t kernel : {0, 2}) {
        EXPECT_EQ(bits[kernel][0], bits[1][0]) << kernel;
        EXPECT_EQ(bits[kernel][1], bits[1][1]) << kernel;
    }
}

// The range in the header after a smoothing is the range of the filled cells, also when
// its ends lie in the rows the window leaves as they were, or next to empty cells.
TEST(ReliefSmoothing, TheHeaderRangeIsTheRangeOfTheSmoothedCells) {
    struct Case {
        const char* what;
        int row, column;  // the cell given the extreme values
    };
    const Case cases[] = {{"the top row", 0, 7}, {"the bottom row", 15, 4}, {"inside", 8, 8}, {"the left column", 9, 0}};
    for (const Case& c : cases)
        for (const int16_t kind : {kSmoothKind5, kSmoothKind7})
            for (const bool isFloat : {false, true}) {
                TMemoryRelief r = isFloat ? RandomFloat(16, 17, 5) : Raw(16, 17, 0);
                if (!isFloat)
                    for (size_t i = 0; i < r.Raw.size(); ++i) r.Raw[i] = static_cast<int16_t>((i * 37) % 500);
                const size_t at = static_cast<size_t>(c.row) * 17 + c.column, next = at + 17 * (c.row < 8 ? 1 : -1);
                if (isFloat) {
                    r.Heights[at] = 250.0f;
                    r.Heights[next] = -40.0f;
                    r.Heights[3 * 17 + 3] = kFloatReliefEmpty;
                } else {
                    r.Raw[at] = 9000;
                    r.Raw[next] = -700;
                    r.Raw[3 * 17 + 3] = E;
                }
                SmoothReliefRaster(r, kind);
                ASSERT_EQ(ReliefStatus, 0);
                TMemoryRelief expected = r;
                UpdateFilledReliefRange(expected);
                const std::string label = std::string(c.what) + (isFloat ? " float " : " 16-bit ") +
                                          std::to_string(kind);
                // The header is packed: its fields are compared as copies.
                const float got[2] = {r.Header.MinHeight, r.Header.MaxHeight};
                const float want[2] = {expected.Header.MinHeight, expected.Header.MaxHeight};
                const int16_t gotRaw[2] = {r.Header.MinRaw, r.Header.MaxRaw};
                const int16_t wantRaw[2] = {expected.Header.MinRaw, expected.Header.MaxRaw};
                EXPECT_EQ(got[0], want[0]) << label;
                EXPECT_EQ(got[1], want[1]) << label;
                EXPECT_EQ(gotRaw[0], wantRaw[0]) << label;
                EXPECT_EQ(gotRaw[1], wantRaw[1]) << label;
                if (c.row == 0 || c.row == 15) {
                    EXPECT_EQ(got[1], isFloat ? 250.0f : 9000 * 0.01f) << label;
                }
            }
}

TEST_F(ReliefFiltersTest, TheSpikeRemoverLowersACellAboveTheThresholdFromEveryPair) {
    struct Case {
        float spike;  // mm above the flat relief
        int32_t count;
    };
    for (const Case c : {Case{3.0f, 1}, Case{0.4f, 0}, Case{0.0f, 0}}) {
        SCOPED_TRACE(c.spike);
        TReliefHeader h = test::Relief16Header(7, 7, 100, 400);
        h.CellSizeX = h.CellSizeY = 0.1f;
        std::vector<int16_t> cells(49, 100);
        cells[3 * 7 + 3] = static_cast<int16_t>(100 + std::lround(c.spike / 0.01f));
        test::WriteReliefFile(Path("S.TMR"), h, cells);
        int32_t count = -1;
        RemoveReliefSpikes(Path("S.TMR"), Path("O.TMR"), count, 0.5f);
        EXPECT_EQ(count, c.count);
        std::vector<int16_t> want = cells;
        if (c.count == 1) want[3 * 7 + 3] = 100;
        EXPECT_EQ(test::ReadReliefCells(Path("O.TMR")), want);

        TReliefHeader fh = test::FloatReliefHeader(7, 7, 1, 4);
        std::vector<float> heights(49, 1.0f);
        heights[3 * 7 + 3] = 1.0f + c.spike;
        test::WriteFloatReliefFile(Path("S.HRS"), fh, heights);
        RemoveFloatReliefSpikes(Path("S.HRS"), Path("O.HRS"), 0.5f, count);
        EXPECT_EQ(count, c.count);
    }
    // Four rows are too few: nothing is written.
    test::WriteReliefFile(Path("F.TMR"), test::Relief16Header(4, 7), std::vector<int16_t>(28, 0));
    int32_t count = -1;
    RemoveReliefSpikes(Path("F.TMR"), Path("G.TMR"), count, 0.5f);
    EXPECT_FALSE(test::PosixFileExists(Path("G.TMR")));
}

TEST_F(ReliefFiltersTest, TheMedianRemovesALoneCellAndCountsNothingOnAFlatRelief) {
    int32_t count = -1;
    test::WriteReliefFile(Path("F.TMR"), test::Relief16Header(6, 6, 50, 50), std::vector<int16_t>(36, 50));
    MedianFilterRelief(Path("F.TMR"), Path("O.TMR"), count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(test::ReadReliefCells(Path("O.TMR")), std::vector<int16_t>(36, 50));

    std::vector<float> heights(36, 2.0f);
    heights[2 * 6 + 3] = 9.0f;
    test::WriteFloatReliefFile(Path("S.HRS"), test::FloatReliefHeader(6, 6, 2, 9), heights);
    MedianFilterFloatRelief(Path("S.HRS"), Path("O.HRS"), count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(test::ReadFloatReliefCells(Path("O.HRS")), std::vector<float>(36, 2.0f));

    // A cell that differs only from its row neighbours stays; edge rows take the row median.
    TMemoryRelief r = Raw(5, 4, 0);
    r.Raw = {0, 9, 0, 0,  //
             5, 5, 5, 5,  //
             0, 0, 0, 0,  //
             5, 5, 5, 5,  //
             0, 0, 0, 0};
    MedianFilterRaster(r, count, false);
    EXPECT_EQ(std::vector<int16_t>(r.Raw.begin(), r.Raw.begin() + 4), (std::vector<int16_t>{0, 0, 0, 0}));
    EXPECT_EQ(r.Raw[5], 5);
    EXPECT_EQ(r.Raw[4], 0);  // the first cell by (above, c, below): median of 0, 5, 0
}

TEST(ReliefBall, ADipIsRaisedToTheArcOfTheBallOfTheGivenRadius) {
    struct Case {
        double a, c, b, d, radius, want;
    };
    const Case cases[] = {
        {0, -1, 0, 1, 2, std::sqrt(3.0) - 2.0},             // the arc through both neighbours
        {0, -1, 0, 1, 1, 0},                                // Q not above d x d: the mean
        {0, -0.1, 0, 0.1, 0.5, std::sqrt(0.24) - 0.5},      // a 0.5-mm ball acts with 0.25 mm squared
        {0, 1, 0, 1, 2, 2.0 - std::sqrt(3.0)},              // a bump is cut back the same way
        {0, -0.01, 0, 1, 2, -0.01},                         // within the arc: unchanged
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BallCellHeight(c.a, c.c, c.b, c.d, c.radius * c.radius), c.want, 1e-9) << c.radius;
}

TEST_F(ReliefFiltersTest, TheBallFileKernelsLeaveFlatAndEmptyNeighbourhoodsAlone) {
    std::vector<int16_t> cells(25, 100);
    cells[12] = 0;
    cells[7] = E;
    test::WriteReliefFile(Path("B.TMR"), test::Relief16Header(5, 5, 0, 100), cells);
    RollBallOverRelief(Path("B.TMR"), Path("O.TMR"), 0.1f);  // Q below d x d: cells become means
    const std::vector<int16_t> out = test::ReadReliefCells(Path("O.TMR"));
    EXPECT_EQ(out[7], E);
    EXPECT_EQ(out[0], 100);
    EXPECT_GT(out[12], 0);  // the dip is filled from its row neighbours
    EXPECT_LT(out[12], 100);
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 20, out.end()), std::vector<int16_t>(5, 100));
}

TEST_F(ReliefFiltersTest, EscapeDuringTheSmoothingKeepsTheSource) {
    TMemoryRelief r = RandomFloat(40, 40, 5);
    const std::vector<float> before = r.Heights;
    test::OpenTestWindow(320, 240);  // typed keys reach the key queue through the window
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);  // the abort confirmed
    SmoothReliefRaster(r, kSmoothKind5);
    EXPECT_EQ(ReliefStatus, kReliefStatusStopped);
    EXPECT_EQ(r.Heights, before);
    // The next smoothing, into what the stopped one left, gives what a fresh one gives.
    SmoothReliefRaster(r, kSmoothKind5);
    EXPECT_EQ(ReliefStatus, 0);
    ResetReliefFilters();
    TMemoryRelief fresh = RandomFloat(40, 40, 5);
    SmoothReliefRaster(fresh, kSmoothKind5);
    EXPECT_EQ(r.Heights, fresh.Heights);
}

TEST_F(ReliefFiltersTest, TheToolSmoothingFillsADipNarrowerThanTheBallAndKeepsTheGrid) {
    TReliefHeader h = test::FloatReliefHeader(30, 30, 1.0f, 2.0f);
    h.CellSizeX = h.CellSizeY = 0.5f;
    h.OriginX = 10.0f;
    h.OriginY = -4.0f;
    std::vector<float> cells(900, 2.0f);
    cells[15 * 30 + 15] = 1.0f;
    test::WriteFloatReliefFile(Path("S.HRS"), h, cells);
    SmoothFloatReliefWithTool(Path("S.HRS"), Path("O.HRS"), 2, true, 1.5f);
    ASSERT_EQ(ReliefStatus, 0);
    const TReliefHeader o = test::ReadHeaderBytes(Path("O.HRS"));
    EXPECT_EQ(+o.Rows, 30);
    EXPECT_EQ(+o.Columns, 30);
    EXPECT_FLOAT_EQ(o.OriginX, 10.0f);
    EXPECT_FLOAT_EQ(o.OriginY, -4.0f);
    const std::vector<float> out = test::ReadFloatReliefCells(Path("O.HRS"));
    ASSERT_EQ(out.size(), 900u);
    // The ball rests on the neighbours half a millimetre away: its lowest point is the dip.
    EXPECT_NEAR(out[15 * 30 + 15], 2.0 - (1.5 - std::sqrt(1.5 * 1.5 - 0.25)), 1e-3);
    EXPECT_NEAR(out[3 * 30 + 3], 2.0f, 0.01f);
    EXPECT_FALSE(test::PosixFileExists(Path("SRELAR1.TMR")));
    EXPECT_FALSE(test::PosixFileExists(Path("SRELAR1.BAK")));
}

}  // namespace
}  // namespace zevo

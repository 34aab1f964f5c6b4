// Dropping patterns onto a relief: the depth under a point against numpy's bilinear
// interpolation of the same file, the sampling of lines, the point reducer, the Z offset,
// sources longer than a block, reliefs whose header does not match the file, float
// reliefs, and the threaded drop against the single-threaded one.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/QuietFiles.h"
#include "platform/Script.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "reliefmill/ReliefDrop.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "platform/Dc.h"
#include "platform/Window.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

// Source records leave Z at 0, since the depth is what the drop has to supply.
TVectorRecord Start(float x, float y) { return {op::ContourStart, x, y, 0}; }
TVectorRecord To(float x, float y) { return {op::Point, x, y, 0}; }

// Every test writes a relief and then drops paths onto it through fixed names in the test's
// folder: SRELAR1.TMR for the relief, VekAR1.TMP for the source and VekAR2.TMP for the result. The
// header WriteRelief returns has to go into Drop with that same relief, because a header that
// disagrees with the file is refused.
class ReliefDropTest : public test::ProgramFolderTest {
protected:
    // A 16-bit relief of rows x columns whose raw height is f(row, column), rows top first.
    template <class F>
    TReliefHeader WriteRelief(uint16_t rows, uint16_t columns, F f, float cell = 1.0f) {
        std::vector<int16_t> cells(static_cast<size_t>(rows) * columns);
        // The extremes start at opposite ends so that the first cell replaces them. They end up in
        // the header, and the relative depth counts down from the highest raw value, so a wrong
        // maximum would shift every expected depth.
        int16_t lo = 32767, hi = -32767;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const int16_t v = static_cast<int16_t>(f(r, c));
                cells[static_cast<size_t>(r) * columns + c] = v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        TReliefHeader h = test::Relief16Header(rows, columns, lo, hi);
        // The cell size is set before the file is written, so the stored header and the returned
        // one agree.
        h.CellSizeX = h.CellSizeY = cell;
        test::WriteReliefFile(Path("SRELAR1.TMR"), h, cells);
        return h;
    }
    Records Drop(const Records& source, const TReliefHeader& h, float zOffset = 0, float step = 0,
                 float tolerance = 0.001f, float* maxDepth = nullptr) {
        test::WriteRecordFile(Path("VekAR1.TMP"), source);
        // Starting at -1 lets a test tell a reported maximum of 0 from a value the drop never set.
        float depth = -1;
        DropPathOntoRelief("VekAR1.TMP", "VekAR2.TMP", "SRELAR1.TMR", h, zOffset, step, depth, tolerance);
        if (maxDepth) *maxDepth = depth;
        return test::ReadRecordFile(Path("VekAR2.TMP"));
    }
};

// Raw heights rising by 10 per column: depth (MaxRaw - h) x 0.01 falls linearly with X.
int Ramp(int, int c) { return c * 10; }

TEST_F(ReliefDropTest, ShortLineWritesOneSampleAtItsEnd) {
    const TReliefHeader h = WriteRelief(10, 10, Ramp);
    // The second point repeats the first one, a step of length zero, and must add no record. That
    // leaves the start, the 3D point at the start and the 3D point at the end.
    const Records out = Drop({Start(1, 1), To(1.5f, 1), To(1.5f, 1)}, h);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].Op, op::ContourStart);
    // The contour start keeps Z 0; the depth at the same place follows in a 3D point of its own.
    // At X 1 the raw height is 10, giving 0.8, and at X 1.5 it is interpolated to 15, giving 0.75.
    EXPECT_EQ(float{out[0].Z}, 0.0f);
    EXPECT_EQ(out[1].Op, op::Point3D);
    EXPECT_FLOAT_EQ(float{out[1].Z}, (90 - 10) * 0.01f);
    EXPECT_EQ(float{out[2].X}, 1.5f);
    EXPECT_FLOAT_EQ(float{out[2].Z}, (90 - 15) * 0.01f);
}

TEST_F(ReliefDropTest, CollinearSamplesKeepOnlyTheEndsAndCurvesKeepMore) {
    // Forty columns of 0.25 reach X 9.75, so the whole line to X 9 lies on the ramp, where depth
    // is linear and no sample between the ends is needed.
    const TReliefHeader h = WriteRelief(10, 40, Ramp, 0.25f);
    Records out = Drop({Start(0.5f, 1), To(9, 1)}, h);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(float{out[2].X}, 9.0f);
    // A bump: the reducer keeps the points needed to stay within the tolerance.
    const TReliefHeader b = WriteRelief(10, 40, [](int, int c) { return static_cast<int>(3000 * std::sin(c * 0.3)); }, 0.25f);
    out = Drop({Start(0.5f, 1), To(9, 1)}, b, 0, 0, 0.01f);
    EXPECT_GT(out.size(), 6u);
    // The line is 8.5 long, which is 34 cells of 0.25. The bound therefore leaves room for about
    // one sample per cell and the leading records, but not for a finer sampling.
    EXPECT_LE(out.size(), 37u);
}

TEST_F(ReliefDropTest, ZOffsetIsSubtractedAndANegativeOneCountsAsZero) {
    const TReliefHeader h = WriteRelief(10, 10, Ramp);
    float maxDepth = 0;
    const Records plain = Drop({Start(1, 1), To(5, 1)}, h, 0, 0, 0.001f, &maxDepth);
    // The deepest place is the lowest raw height on the line, 10 at X 1: (90 - 10) x 0.01 = 0.8.
    EXPECT_FLOAT_EQ(maxDepth, 0.8f);
    const Records shifted = Drop({Start(1, 1), To(5, 1)}, h, 0.25f);
    const Records negative = Drop({Start(1, 1), To(5, 1)}, h, -3);
    ASSERT_EQ(plain.size(), shifted.size());
    EXPECT_EQ(test::RecordBytes(plain), test::RecordBytes(negative));
    // The comparison starts at the second record because the contour start carries Z 0 whatever
    // the offset is. The first depth, for instance, goes from 0.8 to 0.55.
    for (size_t i = 1; i < plain.size(); ++i) EXPECT_FLOAT_EQ(float{shifted[i].Z}, float{plain[i].Z} - 0.25f);
}

TEST_F(ReliefDropTest, PreviewIsDrawnUnlessTheZOffsetIsNegative) {
    test::SetUpPickingScreen();
    const TReliefHeader h = WriteRelief(10, 10, Ramp, 5.0f);
    const int y = test::ScreenYOf(20), x0 = test::ScreenXOf(10), x1 = test::ScreenXOf(40);
    auto row = [&] {
        std::vector<uint32_t> pixels;
        for (int x = x0; x <= x1; ++x) pixels.push_back(platform::GetPixel(platform::WindowDc(), x, y));
        return pixels;
    };
    // The order of the two drops matters: the one with the negative offset has to come first,
    // while the row still shows the untouched background. A preview drawn earlier would make that
    // comparison fail.
    const std::vector<uint32_t> before = row();
    Drop({Start(10, 20), To(40, 20)}, h, -1);
    EXPECT_EQ(row(), before);
    Drop({Start(10, 20), To(40, 20)}, h, 0);
    EXPECT_NE(row(), before);
}

TEST_F(ReliefDropTest, PointsOutsideTheReliefHaveDepthZero) {
    const TReliefHeader h = WriteRelief(10, 10, Ramp);
    float maxDepth = -1;
    // The relief covers 0 to 9 in both directions. The first contour lies below and left of it and
    // the second right of it. The third runs exactly along the top row, which has no row above to
    // interpolate with, so it gives 0 although raw 30 at X 3 would otherwise mean a depth of 0.6.
    const Records out = Drop({Start(-5, -5), To(-5, -3), Start(20, 5), To(20, 5.5f), Start(3, 9), To(4, 9)}, h, 0, 0,
                             0.001f, &maxDepth);
    for (const TVectorRecord& r : out) EXPECT_EQ(float{r.Z}, 0.0f);
    EXPECT_EQ(maxDepth, 0.0f);
}

TEST_F(ReliefDropTest, SourcesLongerThanABlockAreDroppedWhole) {
    for (bool isFloat : {false, true}) {
        SCOPED_TRACE(isFloat);
        TReliefHeader h = WriteRelief(10, 10, Ramp);
        if (isFloat) {
            // Kind, format and height range are changed before the float file is written, so that
            // file and header agree and the drop accepts them.
            h.HeightKind = kHeightKindFloat;
            h.Format = kReliefFormatFloat;
            h.MinHeight = 0;
            h.MaxHeight = 1;
            test::WriteFloatReliefFile(Path("SRELAR1.TMR"), h, std::vector<float>(100, 0.5f));
        }
        Records source;
        // This makes 12002 records. EscapeStopsAfterTheCurrentBlock shows a block to be 5000
        // records, so the source fills two blocks and part of a third. X cycles through 1 to 7,
        // which keeps the lines on the relief and neighbouring contours apart.
        for (int i = 0; i < 6001; ++i) {
            source.push_back(Start(1 + (i % 7), 1));
            source.push_back(To(1 + (i % 7), 2));
        }
        const Records out = Drop(source, h);
        size_t starts = 0;
        // Counting the contour starts shows whether a contour was lost or written twice where two
        // blocks meet, however many points the reducer leaves in between.
        for (const TVectorRecord& r : out) starts += r.Op == op::ContourStart;
        EXPECT_EQ(starts, 6001u);
        EXPECT_EQ(ReliefStatus, 0);
    }
}

TEST_F(ReliefDropTest, EscapeStopsAfterTheCurrentBlock) {
    const TReliefHeader h = WriteRelief(10, 10, Ramp);
    Records source;
    for (int i = 0; i < 6001; ++i) {
        source.push_back(Start(1, 1 + (i % 7)));
        source.push_back(To(8, 1 + (i % 7)));
    }
    CreateMainWindow(WS_MAXIMIZE, 1);  // keys reach the queue through the window
    OpenGraphicsContext();
    // The key and the answer are queued beforehand because Drop returns only when it has finished,
    // so nothing could be typed during it.
    platform::script::TypeChar(27);      // Esc
    platform::script::PushBoxAnswer(6);  // yes, stop
    const Records out = Drop(source, h);
    EXPECT_EQ(ReliefStatus, kReliefStatusStopped);
    size_t starts = 0;
    for (const TVectorRecord& r : out) starts += r.Op == op::ContourStart;
    // Of 6001 contours, 2500 come out: with two source records each, they are the 5000 records of
    // the first block. The block in progress is finished, and the next one is not written.
    EXPECT_EQ(starts, 2500u);
}

TEST_F(ReliefDropTest, ReliefNotMatchingItsHeaderIsRefused) {
    const TReliefHeader h = WriteRelief(10, 10, Ramp);
    TReliefHeader bigger = h;
    bigger.Rows = 11;
    // The result file is filled with old records first, so an empty result proves that a refused
    // drop does not leave an earlier path behind to be taken for the new one.
    test::WriteRecordFile(Path("VekAR2.TMP"), {Start(0, 0), To(1, 1)});
    EXPECT_TRUE(Drop({Start(1, 1), To(5, 5)}, bigger).empty());
    EXPECT_EQ(ReliefStatus, kReliefStatusBlock);
    // The status is a global that outlives the call. Without the reset, the next check could pass
    // on the value left by the previous refusal.
    ReliefStatus = 0;
    TReliefHeader asFloat = h;
    asFloat.HeightKind = kHeightKindFloat;
    EXPECT_TRUE(Drop({Start(1, 1), To(5, 5)}, asFloat).empty());
    EXPECT_EQ(ReliefStatus, kReliefStatusBlock);
    // A file cut short.
    ReliefStatus = 0;
    std::vector<uint8_t> bytes = test::ReadFileBytes(Path("SRELAR1.TMR"));
    // Two bytes are one 16-bit cell. The header still matches the one passed in, so only the
    // length of the file gives the damage away.
    bytes.resize(bytes.size() - 2);
    test::WriteFileBytes(Path("SRELAR1.TMR"), bytes);
    EXPECT_TRUE(Drop({Start(1, 1), To(5, 5)}, h).empty());
    EXPECT_EQ(ReliefStatus, kReliefStatusBlock);
}

TEST_F(ReliefDropTest, FloatReliefDepthsInBothModes) {
    TReliefHeader h = test::Relief16Header(3, 3);
    h.HeightKind = kHeightKindFloat;
    h.Format = kReliefFormatFloat;
    h.MinHeight = -2;
    h.MaxHeight = 4;
    // Rows top first: heights 4 at the top row, -2 at the bottom.
    test::WriteFloatReliefFile(Path("SRELAR1.TMR"), h, {4, 4, 4, 1, 1, 1, -2, -2, -2});
    // Loading sets up the relief that the sampling functions and DropMaxDepth then refer to, so it
    // has to come before them.
    ASSERT_TRUE(LoadDropRelief("SRELAR1.TMR", h));
    EXPECT_FLOAT_EQ(SampleReliefDepthFloat(0.5f, 0.0f), 6.0f);
    // Halfway between the bottom row at -2 and the middle row at 1 the height is -0.5, which lies
    // 4.5 below the maximum of 4.
    EXPECT_FLOAT_EQ(SampleReliefDepthFloat(0.5f, 0.5f), 4.5f);
    EXPECT_FLOAT_EQ(SampleReliefDepthFloat(1.0f, 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(DropMaxDepth, 6.0f);
    // In absolute mode the depth is the negated height instead of the distance below the maximum:
    // height -0.5 gives 0.5, and height 2.5 gives -2.5. The relief is loaded again after the
    // switch.
    MillingZAbsolute = 1;
    ASSERT_TRUE(LoadDropRelief("SRELAR1.TMR", h));
    EXPECT_FLOAT_EQ(SampleReliefDepthFloat(0.5f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(SampleReliefDepthFloat(1.0f, 1.5f), -2.5f);
    // The last column and the top row have no neighbour to interpolate with.
    EXPECT_EQ(SampleReliefDepthFloat(2.0f, 0.5f), 0.0f);
    EXPECT_EQ(SampleReliefDepthFloat(0.5f, 2.0f), 0.0f);
}

TEST_F(ReliefDropTest, PointReducerKeepsTheRunWithinTheTolerance) {
    // The reset sets the point a run starts from. ReduceDroppedPoint returns false while it holds
    // a point back; when it returns true, it has overwritten its arguments with the point to
    // write, which is why the test passes variables and reads them afterwards.
    ResetPointReducer(0, 0, 0);
    float x = 1, y = 0, z = 0;
    EXPECT_FALSE(ReduceDroppedPoint(x, y, z, 0.1f));
    x = 2, z = 0;
    EXPECT_FALSE(ReduceDroppedPoint(x, y, z, 0.1f));
    // The third point bends away: the point before it is written and starts the run.
    x = 3, y = 0, z = 1;
    // A straight line from (0, 0, 0) to (3, 0, 1) passes X 2 at Z 0.667, far more than 0.1 from
    // the point there, so that point can't be dropped.
    ASSERT_TRUE(ReduceDroppedPoint(x, y, z, 0.1f));
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(z, 0.0f);
    // A straight run grows to eleven points, then the new point replaces the last one.
    ResetPointReducer(0, 0, 0);
    for (int i = 1; i <= 20; ++i) {
        float px = static_cast<float>(i), py = 0, pz = 0.01f * i;
        EXPECT_FALSE(ReduceDroppedPoint(px, py, pz, 0.001f)) << i;
    }
    // Continuing the slope would give Z 0.21. The jump to 5 ends the run, and the point at X 20
    // comes out, the latest one even though the run had long been full.
    float px = 21, py = 0, pz = 5;
    ASSERT_TRUE(ReduceDroppedPoint(px, py, pz, 0.001f));
    EXPECT_EQ(px, 20.0f);
}

TEST_F(ReliefDropTest, SampleMatchesNumpyBilinearInterpolation) {
    // A fixed seed keeps cells and points the same from run to run, so a reported point can be
    // looked up again.
    std::mt19937 random(53);
    std::uniform_int_distribution<int> raw(-3000, 20000);
    const TReliefHeader base = WriteRelief(200, 300, [&](int, int) { return raw(random); });
    TReliefHeader h = base;
    h.CellSizeX = 0.5f;
    h.CellSizeY = 0.4f;
    h.ZStep = 0.003f;
    h.OriginX = -20;
    h.OriginY = 10;
    h.OriginZ = -7.5f;
    std::vector<uint8_t> bytes = test::ReadFileBytes(Path("SRELAR1.TMR"));
    // Only the header at the start of the file is replaced; the random cells and their extremes
    // stay. The script below reads fields at bytes 2 and 10 and cells from byte 128, so a change
    // to the layout of TReliefHeader has to be made there too.
    std::memcpy(bytes.data(), &h, sizeof h);
    test::WriteFileBytes(Path("SRELAR1.TMR"), bytes);

    // The ranges end at 298.9 columns and 198.9 rows, so each point still has a neighbouring
    // column and row. Further out the sampler returns 0 and the script would index past the array.
    std::uniform_real_distribution<float> px(-20.0f, -20.0f + 298.9f * 0.5f), py(10.0f, 10.0f + 198.9f * 0.4f);
    std::ostringstream points;
    std::vector<std::pair<float, float>> xy;
    for (int i = 0; i < 10000; ++i) {
        const float x = px(random), y = py(random);
        xy.emplace_back(x, y);
        char buffer[64];
        // to_chars writes the shortest text that reads back as the same float, so numpy works on
        // exactly the coordinates the sampler gets.
        auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
        *end++ = ' ';
        end = std::to_chars(end, buffer + sizeof buffer, y).ptr;
        points << std::string(buffer, end) << '\n';
    }
    test::WriteFileText(Path("points.txt"), points.str());
    // Rows are stored top first while Y grows upwards, hence the row rows - 1 - k and its upper
    // neighbour r - 1. The script prints the relative and the absolute depth per point; with
    // origin Z -7.5 and step 0.003, raw 1000 gives 7.5 - 3 = 4.5 in absolute mode.
    const std::string script = R"(
import struct, sys
import numpy as np
data = open(sys.argv[1], 'rb').read()
rows, cols, minraw, maxraw = struct.unpack_from('<HHhh', data, 2)
cx, cy, zs, ox, oy, oz = struct.unpack_from('<ffffff', data, 10)
cells = np.frombuffer(data, dtype='<i2', offset=128).reshape(rows, cols).astype(np.float64)
p = np.loadtxt(sys.argv[2], dtype=np.float32).astype(np.float64)
u = (p[:, 0] - np.float64(ox)) / np.float64(cx)
v = (p[:, 1] - np.float64(oy)) / np.float64(cy)
c = np.floor(u).astype(int); k = np.floor(v).astype(int)
r = rows - 1 - k
fx = u - c; fy = v - k
low = cells[r, c] * (1 - fx) + cells[r, c + 1] * fx
high = cells[r - 1, c] * (1 - fx) + cells[r - 1, c + 1] * fx
hgt = low * (1 - fy) + high * fy
rel = (maxraw - hgt) * np.float64(zs)
ab = max(-np.float64(oz), 0.0) - hgt * np.float64(zs)
for a, b in zip(rel, ab):
    print(repr(float(a)), repr(float(b)))
)";
    const test::ToolRun run =
        test::RunTool({test::SystemPython(), "-c", script, Path("SRELAR1.TMR"), Path("points.txt")}, false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::istringstream lines(run.output);
    std::vector<double> relative, absolute;
    for (double a, b; lines >> a >> b;) {
        relative.push_back(a);
        absolute.push_back(b);
    }
    ASSERT_EQ(relative.size(), xy.size());
    for (int mode = 0; mode < 2; ++mode) {
        MillingZAbsolute = static_cast<uint8_t>(mode);
        ASSERT_TRUE(LoadDropRelief("SRELAR1.TMR", h));
        const std::vector<double>& want = mode ? absolute : relative;
        int bad = 0;
        for (size_t i = 0; i < xy.size(); ++i) {
            const double got = SampleReliefDepth16(xy[i].first, xy[i].second);
            // The counter rises for each mismatch, but only the first four of a mode are printed,
            // so a general error doesn't flood the output.
            if (std::fabs(got - want[i]) > 1e-4 && ++bad < 5)
                ADD_FAILURE() << "mode " << mode << " point " << i << ": " << got << " against " << want[i];
        }
        EXPECT_EQ(bad, 0);
    }
}

TEST_F(ReliefDropTest, ThreadedDropIsByteIdenticalToOneThread) {
    const TReliefHeader h = WriteRelief(300, 400, [](int r, int c) {
        return static_cast<int>(2000 * std::sin(r * 0.05) * std::cos(c * 0.07) + 3000);
    }, 0.1f);
    // Lines, meanders, zero-length steps, records of other ops and lines leaving the relief.
    std::mt19937 random(7);
    // The relief ends at 39.9 by 29.9, so the ranges let points fall outside on all four sides.
    std::uniform_real_distribution<float> px(-2, 42), py(-2, 32);
    std::uniform_int_distribution<int> kind(0, 9);
    Records source;
    // More records than one source block holds, so that the blocks meet as well.
    for (int i = 0; i < 6000; ++i) {
        const int k = kind(random);
        const float x = px(random), y = py(random);
        if (k == 0) source.push_back(Start(x, y));
        else if (k == 1) source.push_back(TVectorRecord{op::Arc, x, y, 0});
        else if (k == 2 && !source.empty()) source.push_back(To(source.back().X, source.back().Y));
        else source.push_back(To(x, y));
    }
    DropThreadCount = 1;
    const Records one = Drop(source, h, 0.1f, 0.8f, 0.002f);
    // This guards the comparisons below, which would also hold if each drop gave an empty or very
    // short result.
    ASSERT_GT(one.size(), 5000u);
    for (int32_t threads : {2, 3, 8}) {
        DropThreadCount = threads;
        // Comparing bytes demands the same records in the same order with the same rounding, so
        // work split among threads must be joined exactly as one thread would write it.
        EXPECT_EQ(test::RecordBytes(Drop(source, h, 0.1f, 0.8f, 0.002f)), test::RecordBytes(one)) << threads;
    }
}

}  // namespace
}  // namespace zevo

// The hatch, clearing and slanted-line patterns of the relief passes and the joining of
// one-way lines into one back-and-forth path.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MachiningSections.h"
#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "reliefmill/HatchPatterns.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/OffsetRings.h"
#include "toolpath/OffsetWrappers.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

TExtentsPair Box(float x1, float y1, float x2, float y2) {
    TExtentsPair b{};
    b.Min = {op::ExtentsMin, x1, y1, 0};
    b.Max = {op::ExtentsMax, x2, y2, 0};
    return b;
}

// The direction of a segment in degrees, 0 ... 180.
double LineAngle(const TVectorRecord& a, const TVectorRecord& b) {
    double d = std::atan2(b.Y - a.Y, b.X - a.X) * 180.0 / std::numbers::pi;
    while (d < 0) d += 180.0;
    while (d >= 180.0 - 1e-6) d -= 180.0;
    return d;
}

class HatchPatternsTest : public test::ProgramFolderTest {
protected:
    Records Pattern() { return test::ReadRecordFile(Path(kReliefPatternFile)); }
};

TEST_F(HatchPatternsTest, CrossHatchAtThirtyDegreesRunsAtThirtyAndOneHundredTwenty) {
    GenerateHatchPattern(Box(0, 0, 40, 30), 'Y', 1.0f, 0.5f, 0.5f, 30.0f);
    EXPECT_EQ(ReliefStatus, 0);
    const Records p = Pattern();
    ASSERT_GT(p.size(), 40u);
    int at30 = 0, at120 = 0, other = 0;
    bool secondHatch = false, orderKept = true;
    for (size_t i = 1; i < p.size(); ++i) {
        if (p[i].Op != op::Point) continue;
        if (std::hypot(p[i].X - p[i - 1].X, p[i].Y - p[i - 1].Y) < 3.0) continue;  // links
        const double a = LineAngle(p[i - 1], p[i]);
        if (std::fabs(a - 30.0) < 0.01) {
            ++at30;
            if (secondHatch) orderKept = false;
        } else if (std::fabs(a - 120.0) < 0.01) {
            ++at120;
            secondHatch = true;
        } else {
            ++other;
        }
        // Every point lies within the box less half a cell.
        EXPECT_GE(+p[i].X, 0.25f - 1e-3f);
        EXPECT_LE(+p[i].X, 39.75f + 1e-3f);
    }
    EXPECT_GT(at30, 20);
    EXPECT_GT(at120, 20);
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(orderKept);  // the 120-degree hatch follows the 30-degree one
    EXPECT_FALSE(test::PosixFileExists(Path("VekH2R0.H2R")));
    EXPECT_FALSE(test::PosixFileExists(Path("VekH2R1.H2R")));
}

TEST_F(HatchPatternsTest, OneWayLinesAreJoinedIntoOneBackAndForthPath) {
    GenerateHatchPattern(Box(0, 0, 20, 10), 'b', 1.0f, 0.5f, 0.5f, 0.0f);
    const Records lines = Pattern();
    ASSERT_GE(lines.size(), 16u);
    // The lines as the drop writes them: a start, then points at the start, middle and end.
    Records dropped;
    for (size_t i = 0; i < lines.size(); i += 2) {
        ASSERT_EQ(lines[i].Op, op::ContourStart);
        ASSERT_EQ(lines[i + 1].Op, op::Point);
        EXPECT_GT(+lines[i + 1].X, +lines[i].X);  // all one way
        const float y = lines[i].Y, x1 = lines[i].X, x2 = lines[i + 1].X;
        dropped.push_back({op::ContourStart, x1, y, 0});
        dropped.push_back({op::Point3D, x1, y, 1});
        dropped.push_back({op::Point3D, (x1 + x2) / 2, y, 1});
        dropped.push_back({op::Point3D, x2, y, 1});
    }
    test::WriteRecordFile(Path("VekAR2.TMP"), dropped);
    JoinLinesAlternating("VekAR2.TMP");
    EXPECT_EQ(ReliefStatus, 0);
    const Records path = test::ReadRecordFile(Path("VekAR2.TMP"));
    const size_t count = lines.size() / 2;
    // One start, then three points a line, every second line from right to left.
    ASSERT_EQ(path.size(), 1 + 3 * count);
    EXPECT_EQ(path[0].Op, op::ContourStart);
    for (size_t k = 0; k < count; ++k) {
        const TVectorRecord& first = path[1 + 3 * k];
        const TVectorRecord& last = path[3 + 3 * k];
        EXPECT_EQ(first.Op, op::Point3D);
        if (k % 2 == 0) EXPECT_LT(+first.X, +last.X) << k;
        else EXPECT_GT(+first.X, +last.X) << k;
        EXPECT_EQ(+first.Y, +lines[2 * k].Y);
    }
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR2.BAK")));
}

TEST_F(HatchPatternsTest, JoiningKeepsOtherRecordsAndTurnsSingleRecordsIntoPoints) {
    const Records source{{op::ContourStart, 0, 0, 0}, {op::Point3D, 1, 0, 1}, {op::Point3D, 2, 0, 1},
                         {op::ToolSpeed, 9, 9, 9},    {op::ContourStart, 0, 1, 0}, {op::Point3D, 1, 1, 2},
                         {op::Point3D, 2, 1, 2},      {op::ContourStart, 5, 5, 0}, {op::PathEnd, 0, 0, 0},
                         {op::ContourStart, 0, 3, 0}, {op::Point3D, 2, 3, 3}};
    test::WriteRecordFile(Path("VekAR2.TMP"), source);
    JoinLinesAlternating("VekAR2.TMP");
    const Records out = test::ReadRecordFile(Path("VekAR2.TMP"));
    // The op-157 record comes while the first line is collected: it stands before it.
    const Records expected{{op::ToolSpeed, 9, 9, 9},    {op::ContourStart, 0, 0, 0}, {op::Point3D, 1, 0, 1},
                           {op::Point3D, 2, 0, 1},      {op::Point3D, 2, 1, 2},     {op::Point3D, 1, 1, 2},
                           {op::Point3D, 5, 5, 0},      {op::PathEnd, 0, 0, 0},     {op::Point3D, 2, 3, 3}};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Op, expected[i].Op) << i;
        EXPECT_EQ(+out[i].X, +expected[i].X) << i;
        EXPECT_EQ(+out[i].Y, +expected[i].Y) << i;
        EXPECT_EQ(+out[i].Z, +expected[i].Z) << i;
    }
}

// r and s: whole lines while they fit, then at most one half line to the middle.
TEST_F(HatchPatternsTest, SlantedLinesFillTheBoxWithWholeLinesFirst) {
    struct Case {
        const char* name;
        uint8_t downwards;
        float height;
        size_t fullLines;
        bool halfLine;
    } cases[] = {
        {"four steps falling", 1, 4.0f, 4, false},
        {"four steps rising", 0, 4.0f, 4, false},
        {"four and seven tenths steps falling", 1, 4.7f, 4, true},
        {"four and a quarter steps rising", 0, 4.25f, 4, false},
        {"three tenths of a step falling", 1, 0.3f, 1, false},
    };
    for (const Case& c : cases) {
        // Steps of 0.1 mm on a box whose height is a whole number of steps in exact decimals
        // but not in binary floats.
        const float step = 0.1f;
        GenerateSlantedLines(c.downwards, Box(0, 1.0f, 10, 1.0f + c.height * step), step);
        const Records p = Pattern();
        const size_t lines = p.size() / 2;
        ASSERT_EQ(p.size() % 2, 0u) << c.name;
        ASSERT_EQ(lines, c.fullLines + (c.halfLine ? 1 : 0)) << c.name;
        for (size_t k = 0; k < c.fullLines; ++k) {
            EXPECT_EQ(p[2 * k].Op, op::ContourStart);
            EXPECT_EQ(+p[2 * k].X, 0.0f);
            EXPECT_EQ(+p[2 * k + 1].X, 10.0f) << c.name << " line " << k;
            EXPECT_NEAR(std::fabs(+p[2 * k + 1].Y - +p[2 * k].Y), step, 1e-5) << c.name;
        }
        if (c.halfLine) {
            EXPECT_EQ(+p.back().X, 5.0f) << c.name;
        }
    }
}

TEST_F(HatchPatternsTest, ClearingLettersDifferInLinkingAndInTheContoursAfterTheLines) {
    const Records square{{op::ContourStart, 0, 0, 0},
                         {op::Point, 10, 0, 0},
                         {op::Point, 10, 10, 0},
                         {op::Point, 0, 10, 0},
                         {op::Point, 0, 0, 0}};
    test::WriteRecordFile(Path("VekArZw.TMP"), square);
    TSpecialCuttingParams job{};
    TWorldRect rect{};
    rect.X2 = rect.Y2 = 10;
    GenerateClearingPattern(Path("VekArZw.TMP"), 'A', 'a', 1.0f, 0.0f, job, rect);
    const Records linked = Pattern();
    GenerateClearingPattern(Path("VekArZw.TMP"), 'A', 'z', 1.0f, 0.0f, job, rect);
    const Records separate = Pattern();
    GenerateClearingPattern(Path("VekArZw.TMP"), 'A', 'A', 1.0f, 0.0f, job, rect);
    const Records withContour = Pattern();
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_LT(test::CountContourStarts(linked), test::CountContourStarts(separate));
    ASSERT_EQ(withContour.size(), linked.size() + square.size());
    for (size_t i = 0; i < square.size(); ++i)
        EXPECT_EQ(+withContour[linked.size() + i].X, +square[i].X);
    // A failed hatch (no contours) leaves an empty pattern and the error in CalcErrorCode.
    test::WriteRecordFile(Path(kReliefPatternFile), square);
    CreateEmptyFileQuiet(Path("VekArZw.TMP"));
    GenerateClearingPattern(Path("VekArZw.TMP"), 'A', 'a', 1.0f, 0.0f, job, rect);
    EXPECT_EQ(CalcErrorCode, 21 + 20);
    EXPECT_TRUE(Pattern().empty());
}

// D: rings inside the contour, whichever side byte 20 names: the contours are reversed with
// it, so the rings stay inside. E and F: the hatch lines, then one set of rings.
TEST_F(HatchPatternsTest, RingClearingStaysInsideWithEitherSettingOfTheReverseByte) {
    test::WriteRecordFile(Path("VekArZw.TMP"), {{op::ContourStart, 0, 0, 0},
                                                {op::Point, 20, 0, 0},
                                                {op::Point, 20, 20, 0},
                                                {op::Point, 0, 20, 0},
                                                {op::Point, 0, 0, 0}});
    TWorldRect rect{};
    rect.X2 = rect.Y2 = 20;
    for (uint8_t reverse : {0, 1}) {
        for (char letter : {'D', 'E', 'F'}) {
            TSpecialCuttingParams job{};
            RoundingAngleDegrees(job) = 20.0f;
            SecondCornerAngleDegrees(job) = 10.0f;
            ThinningScaleMode(job) = 5;
            OffsetSide(job) = reverse;
            CalcErrorCode = 0;
            if (letter == 'D') GenerateClearingPattern(Path("VekArZw.TMP"), 'A', 'D', 2.0f, 0.0f, job, rect);
            else GenerateContourClearingPattern(Path("VekArZw.TMP"), letter, job, 2.0f, 0.0f, rect);
            const Records p = Pattern();
            ASSERT_GT(p.size(), 8u) << letter << int{reverse};
            EXPECT_EQ(CalcErrorCode, 0) << letter << int{reverse};
            // The rings keep at least a quarter step from the contour; hatch lines may come nearer.
            const float margin = letter == 'D' ? 0.5f : 0.01f;
            for (const TVectorRecord& r : p) {
                EXPECT_GE(+r.X, margin) << letter << int{reverse};
                EXPECT_LE(+r.X, 20.0f - margin) << letter << int{reverse};
                EXPECT_GE(+r.Y, margin) << letter << int{reverse};
                EXPECT_LE(+r.Y, 20.0f - margin) << letter << int{reverse};
            }
        }
    }
}

}  // namespace
}  // namespace zevo

// Rendering ZEI characters: moves and duplicates, arcs, splines and the placement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/VectorChannels.h"
#include "support/TestSupport.h"
#include "support/ZeiFiles.h"
#include "text/ZeiFont.h"
#include "text/ZeiRendering.h"

namespace zevo {
namespace {

// An op-3 arc record: radius, start and sweep in whole degrees.
std::vector<uint8_t> ArcRecord(uint16_t radius, uint16_t start, int sweep) {
    // The record stores the sweep as an unsigned size and the direction in a separate byte: -90
    // becomes 90, 0 and then 100, while +90 ends in 0.
    const auto s = static_cast<uint16_t>(std::abs(sweep));
    // The first and last bytes repeat the record's length, 13. Angles go low byte first, so 300 is
    // written as 44, 1. The radius fills one byte only, which limits it to 255.
    return {13, 3, static_cast<uint8_t>(radius), 0, 0, 0, static_cast<uint8_t>(start & 0xFF), static_cast<uint8_t>(start >> 8),
            static_cast<uint8_t>(s & 0xFF), static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(sweep < 0 ? 100 : 0), 101, 13};
}

// Saves the global arc settings around each test and turns raw stroke records into rendered vector
// records by way of real files in the program folder.
class ZeiRenderingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        oldPrecision_ = ArcPrecision;
        oldMin_ = ArcStepsPerRadianMin;
        oldMax_ = ArcStepsPerRadianMax;
        // Limits this wide leave the step rates of the arc cases, 1 to 4 per radian, unclamped.
        ArcStepsPerRadianMin = 0.1f;
        ArcStepsPerRadianMax = 1000;
    }
    void TearDown() override {
        // These are globals, so values left behind would carry over into later tests of the same
        // process.
        ArcPrecision = oldPrecision_;
        ArcStepsPerRadianMin = oldMin_;
        ArcStepsPerRadianMax = oldMax_;
        FreeZeiFont();
        test::ProgramFolderTest::TearDown();
    }
    // Stores the strokes as character 33 of a fresh font, renders it into a channel and reads that
    // channel's file back. Each call rewrites the font, so a test may call it repeatedly.
    std::vector<TVectorRecord> Render(const std::vector<uint8_t>& records, uint8_t arcSteps = 4, float angle = 0) {
        test::WriteFileBytes(Path("R.ZEI"), test::ZeiFileBytes({{33, records}}));
        LoadZeiFont("R.ZEI");
        RecordBufferHold hold;
        uint8_t channel = 0;
        OpenChannel("OUT.TMP", 2, channel, 2);
        // A fatal ASSERT is not possible in a function that returns a value.
        EXPECT_NE(channel, 0);
        RenderZeiCharacter(channel, 33, false, 0, 0, 1, 1, 0, 0, angle, arcSteps, false);
        CloseChannel(channel);
        const auto bytes = test::ReadFileBytes(Path("OUT.TMP"));
        // A record takes 13 bytes: the op byte and three 4-byte floats. A file of 26 bytes gives
        // two records.
        std::vector<TVectorRecord> out(bytes.size() / 13);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!out.empty()) std::memcpy(static_cast<void*>(out.data()), bytes.data(), out.size() * 13);
        return out;
    }

private:
    int16_t oldPrecision_ = 0;
    float oldMin_ = 0, oldMax_ = 0;
};

TEST_F(ZeiRenderingTest, MovesReplaceEachOtherAndRepeatedLinesAreDropped) {
    const auto moves = Render(test::Concat({test::LineRecord(1, 1, 'A'), test::LineRecord(2, 2, 'A'), test::LineRecord(3, 1, 'A')}));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].Op, op::ContourStart);
    EXPECT_FLOAT_EQ(moves[0].X, 3);
    EXPECT_FLOAT_EQ(moves[0].Y, 1);

    const auto lines = Render(test::Concat({test::LineRecord(1, 1, 'A'), test::LineRecord(4, 1), test::LineRecord(4, 1),
                                            test::LineRecord(4, 5)}));
    // Four records go in and three come out: the second line to (4, 1) adds nothing, so index 2 is
    // the line to (4, 5).
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].Op, op::Point);
    EXPECT_FLOAT_EQ(lines[2].Y, 5);
}

TEST_F(ZeiRenderingTest, ArcsAreFlattenedAtTheStepRate) {
    struct Case {
        int16_t precision;
        uint16_t radius;
        int sweep;
        size_t points;  // intermediate points and the end point
        double endX, endY;
    };
    // n is k times the sweep in radians: 4 x 3.14 = 12.57 is expected to give 13 points, 4 x 1.57
    // = 6.28 gives 6.
    const Case cases[] = {
        {4, 5, 180, 13, -5, 0},   // k = 4, n = 12.57
        {2, 10, 90, 6, 0, 10},    // k = 4, n = 6.28
        {4, 5, -90, 6, 0, -5},    // clockwise
        {1, 5, 90, 1, 0, 5},      // n = 1.57: one step
    };
    for (const Case& c : cases) {
        ArcPrecision = c.precision;
        // A move to (radius, 0), then the arc about the origin from 0 degrees.
        const auto out = Render(test::Concat({test::LineRecord(c.radius, 0, 'A'), ArcRecord(c.radius, 0, c.sweep)}));
        ASSERT_EQ(out.size(), 1 + c.points) << c.sweep;
        for (size_t i = 1; i < out.size(); ++i) {
            EXPECT_EQ(out[i].Op, op::Point);
            // The centre is the origin, so a point's distance from it must equal the radius.
            EXPECT_NEAR(std::hypot(out[i].X, out[i].Y), c.radius, 1e-4);
        }
        EXPECT_NEAR(out.back().X, c.endX, 1e-4);
        EXPECT_NEAR(out.back().Y, c.endY, 1e-4);
    }
}

TEST_F(ZeiRenderingTest, SplinesRunThroughTheirInnerPoints) {
    // Five points: P0 the pen, P1 to P4 in the spline: segments P0-P2 and P2-P3.
    std::vector<uint8_t> r = test::LineRecord(0, 0, 'A');
    const std::vector<uint8_t> open = {6, 26, 10, 0, 2, 6};
    r = test::Concat({r, open, test::LineRecord(1, 1), test::LineRecord(2, 2), test::LineRecord(4, 2),
                      test::LineRecord(6, 0), {3, 27, 3}});
    const auto out = Render(r, 4);
    // One pen move plus two segments of 4 steps each. Index 4 therefore ends the first segment at
    // P2 and index 8 the second at P3; P4 is not reached.
    ASSERT_EQ(out.size(), 1u + 8);
    EXPECT_NEAR(out[4].X, 2, 1e-4);
    EXPECT_NEAR(out[4].Y, 2, 1e-4);
    EXPECT_NEAR(out[8].X, 4, 1e-4);
    EXPECT_NEAR(out[8].Y, 2, 1e-4);
    // No steps: only the pen moves.
    EXPECT_EQ(Render(r, 0).size(), 1u);

    // Too few points, and too many for the buffer: no curve, nothing overwritten.
    const auto few = Render(test::Concat({test::LineRecord(0, 0, 'A'), open, test::LineRecord(1, 1), test::LineRecord(2, 2),
                                          test::LineRecord(3, 1), {3, 27, 3}, test::LineRecord(9, 9)}));
    // The move and the line after the spline remain, so reading goes on behind a refused curve.
    ASSERT_EQ(few.size(), 2u);
    EXPECT_FLOAT_EQ(few[1].X, 9);
    std::vector<uint8_t> many = test::Concat({test::LineRecord(0, 0, 'A'), open});
    for (int i = 1; i <= 130; ++i) many = test::Concat({many, test::LineRecord(static_cast<uint16_t>(i), i % 2)});
    many = test::Concat({many, {3, 27, 3}, test::LineRecord(200, 7)});
    const auto tooMany = Render(many);
    ASSERT_EQ(tooMany.size(), 2u);
    EXPECT_FLOAT_EQ(tooMany[1].X, 200);
}

TEST_F(ZeiRenderingTest, AnUnknownOpEndsTheCharacter) {
    const auto out = Render(test::Concat({test::LineRecord(1, 1, 'A'), test::LineRecord(2, 1), {4, 77, 0, 4}, test::LineRecord(3, 3)}));
    // The line to (3, 3) behind the unknown op must not appear.
    ASSERT_EQ(out.size(), 2u);
}

TEST(ZeiTransformTest, PlacementScalesSlantsAndTurns) {
    struct Case {
        float x, y, scale, xFactor, slant, shear, angle, hw, ox, oy;
        double ex, ey;
    };
    // Slant adds y to x: 1 + 0.5 x 2 = 2. Shear and turning work about x = hw: with hw 1 the point
    // at x = 2 rises by (2 - 1) x 0.5 = 0.5, and (1, 0) stays put in a half turn.
    const Case cases[] = {
        {1, 2, 2, 1, 0, 0, 0, 0, 10, 20, 12, 24},
        {1, 2, 1, 0.5f, 0, 0, 0, 0, 0, 0, 0.5, 2},
        {1, 2, 1, 1, 0.5f, 0, 0, 0, 0, 0, 2, 2},
        {2, 0, 1, 1, 0, 0.5f, 0, 1, 0, 0, 2, 0.5},
        {2, 0, 1, 1, 0, 0, static_cast<float>(M_PI / 2), 0, 0, 0, 0, 2},
        {1, 0, 1, 1, 0, 0, static_cast<float>(M_PI), 1, 0, 0, 1, 0},
        {0, -1, 1, 1, 0, 0, static_cast<float>(M_PI / 2), 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        TZeiPlacement p;
        p.X = c.ox;
        p.Y = c.oy;
        p.Scale = c.scale;
        p.XFactor = c.xFactor;
        p.Slant = c.slant;
        p.Shear = c.shear;
        p.Angle = c.angle;
        p.HalfWidth = c.hw;
        // Z starts at 0, so the 1.5 checked below can only come from the call.
        TVectorRecord r{op::Point, c.x, c.y, 0};
        TransformZeiRecord(r, p, 1.5f);
        EXPECT_NEAR(r.X, c.ex, 1e-5);
        EXPECT_NEAR(r.Y, c.ey, 1e-5);
        // The unary plus makes a copy, because EXPECT_EQ takes references and Z lies unaligned in
        // the 13-byte record.
        EXPECT_EQ(+r.Z, 1.5f);
    }
}

}  // namespace
}  // namespace zevo

// Glyph rendering: pending starts, arcs closing onto the contour start, curves, the
// placement transform, block output and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/GeneralSettings.h"
#include "core/VectorChannels.h"
#include "support/FontFiles.h"
#include "support/TestSupport.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

using test::ShortCommand;
using test::WideCommand;

// The tests build a one-glyph font in the program folder, make it current and compare what
// RenderGlyph produces with coordinates worked out by hand. UseGlyph has to come before any
// rendering; Plain gives a neutral placement for a test to alter, and Render sends the result
// through a vector channel into OUT.TMP and reads it back as records. Short commands carry
// hundredths of a unit, wide ones carry units as floats. The current font, CurveResolution and
// LastDrawOp are state shared with the program, so the tests set them before relying on them.
class GlyphRenderingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The curve test leaves this at 0, where curves give no records, so it is set again for
        // each test.
        CurveResolution = 10;
    }
    // Makes a font whose glyph 'A' (width 6 units) is the bytes and makes it current.
    void UseGlyph(const std::vector<uint8_t>& glyph, const std::string& name = "R.HZE") {
        test::TFontDescription font;
        font.glyphs['A'] = {glyph, 600};
        test::WriteFileBytes(Path(name), test::MakeFontBytes(font));
        // LoadFont reads nothing when the name is already current. Without the release, a second
        // UseGlyph with the default name would go on rendering the first glyph.
        ReleaseFont();
        LoadFont(name);
    }
    static TGlyphPlacement Plain() {
        // Zero already means no shift, slant, bend or turn, no drawing and channel 0. Only the two
        // factors need 1, as zero would collapse the glyph.
        TGlyphPlacement p{};
        p.Code = 'A';
        p.Scale = 1.0f;
        p.WidthFactor = 1.0f;
        return p;
    }
    std::vector<TVectorRecord> RenderPlain() {
        TGlyphPlacement p = Plain();
        return Render(p);
    }
    // Renders into a new vector file and gives its records.
    std::vector<TVectorRecord> Render(TGlyphPlacement& p) {
        uint8_t channel = 0;
        OpenChannel("OUT.TMP", 2, channel, 2);
        // Channel 0 means that nothing is written, so a failed open would otherwise pass for an
        // empty glyph.
        EXPECT_NE(channel, 0);
        p.Channel = channel;
        RenderGlyph(p);
        CloseChannel(channel);
        const auto bytes = test::ReadFileBytes(Path("OUT.TMP"));
        std::vector<TVectorRecord> out(bytes.size() / 13);
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 13);
        return out;
    }
};

void ExpectRecord(const TVectorRecord& r, uint8_t op, double x, double y, double tolerance = 1e-5) {
    EXPECT_EQ(r.Op, op);
    EXPECT_NEAR(r.X, x, tolerance);
    EXPECT_NEAR(r.Y, y, tolerance);
    // The plus makes a copy: EXPECT_EQ takes references, and a float inside a 13-byte record need
    // not be aligned.
    EXPECT_EQ(+r.Z, 0.0f);
}

TEST_F(GlyphRenderingTest, AStartIsEmittedOnlyBeforeWhatDrawsAndASecondStartReplacesIt) {
    UseGlyph(test::Join({ShortCommand(11, 0, 0), ShortCommand(11, 500, 0), ShortCommand(10, 500, 1000),
                         ShortCommand(11, 700, 700)}));
    TGlyphPlacement p = Plain();
    p.X = 100.0f;
    p.Y = 50.0f;
    const auto out = Render(p);
    // The line to (5, 10) brings out the start (5, 0), which had replaced (0, 0); with the shift
    // by (100, 50) they become (105, 60) and (105, 50). The last start at (7, 7) has nothing drawn
    // behind it and is dropped.
    ASSERT_EQ(out.size(), 2u);
    ExpectRecord(out[0], 11, 105.0, 50.0);
    ExpectRecord(out[1], 10, 105.0, 60.0);
}

TEST_F(GlyphRenderingTest, ThePlacementScalesMirrorsSlantsAndTurns) {
    UseGlyph(test::Join({ShortCommand(11, 0, 0), ShortCommand(10, 200, 400), ShortCommand(10, 0, 1000)}));
    TGlyphPlacement p = Plain();
    p.X = 10.0f;
    p.Y = 20.0f;
    p.Scale = 0.5f;
    p.WidthFactor = -1.0f;
    auto out = Render(p);
    ASSERT_EQ(out.size(), 3u);
    // The point (2, 4) is halved to (1, 2), mirrored to (-1, 2) and then shifted, giving (9, 22).
    // The shift itself is not scaled.
    ExpectRecord(out[1], 10, 10.0 - 1.0, 20.0 + 2.0);

    p = Plain();
    // Slant is the tangent of the angle, not the angle: the point (0, 10) moves right by 10 *
    // 0.267949.
    p.Slant = static_cast<float>(std::tan(15.0 * std::numbers::pi / 180.0));
    out = Render(p);
    ASSERT_EQ(out.size(), 3u);
    ExpectRecord(out[2], 10, 10.0 * 0.267949, 10.0, 1e-4);

    // Turned by 90 degrees about the origin, centred or not; Centred moves the record's X, Y.
    for (uint8_t centred : {0, 1}) {
        // Starting from a fresh placement matters here, since the centred round changes X and Y.
        p = Plain();
        p.Angle = static_cast<float>(std::numbers::pi / 2);
        p.Centred = centred;
        p.X = 1.0f;
        out = Render(p);
        ASSERT_EQ(out.size(), 3u);
        ExpectRecord(out[1], 10, 1.0 - 4.0, 2.0, 1e-5);
        if (centred == 1) {
            // The middle of the glyph, (3, 0), turns to (0, 3), so X and Y move by (-3, 3). That
            // shift makes up for turning about the middle, which is why the records are the same
            // in both rounds.
            EXPECT_NEAR(p.X, 1.0 - 3.0, 1e-5);
            EXPECT_NEAR(p.Y, 3.0, 1e-5);
        } else {
            EXPECT_EQ(+p.X, 1.0f);
        }
    }

    // The bend shears y by the distance from the middle when centred.
    p = Plain();
    p.Bend = 0.5f;
    p.Centred = 1;
    out = Render(p);
    ExpectRecord(out[0], 11, 0.0, (0.0 - 3.0) * 0.5);
    ExpectRecord(out[1], 10, 2.0, 4.0 + (2.0 - 3.0) * 0.5);
}

TEST_F(GlyphRenderingTest, AnArcEndingJustShortOfTheContourStartEndsOnIt) {
    // A circle of radius 10 round the origin from (10, 0), short of a full turn by the
    // angle whose chord is the gap.
    for (const double gap : {0.01, 0.03}) {
        // A chord is 2 * r * sin(a / 2), so with radius 10 the missing angle is 2 * asin(gap /
        // 20); a gap of 0.01 is about 0.001 radians.
        const double shortBy = 2.0 * std::asin(gap / 20.0);
        UseGlyph(test::Join({WideCommand(126, 10.0f, 0.0f),
                             test::ArcCommand(10.0f, 0.0f, static_cast<float>(2 * std::numbers::pi - shortBy))}));
        const auto out = RenderPlain();
        ASSERT_GT(out.size(), 10u);
        ExpectRecord(out.front(), 11, 10.0, 0.0);
        const TVectorRecord& last = out.back();
        EXPECT_EQ(last.Op, 10);
        const double d = std::hypot(last.X - 10.0, last.Y);
        // The tests fix the limit only as lying between 0.01 and 0.03; 0.02 merely tells the two
        // rounds apart. The closed end must equal the start exactly, without tolerance.
        if (gap < 0.02) {
            EXPECT_EQ(+last.X, 10.0f);
            EXPECT_EQ(+last.Y, 0.0f);
        } else {
            EXPECT_NEAR(d, gap, 1e-3);
        }
    }
}

TEST_F(GlyphRenderingTest, ShortArcCommandsRenderTheirSweepFromTheCurrentPoint) {
    // Start (10, 0), radius 10, start angle 0, sweep 90 degrees counter-clockwise: ends at
    // (0, 10); clockwise it ends at (0, -10).
    for (const uint8_t command : {8, 9}) {
        std::vector<uint8_t> arc = {command};
        // Behind the command byte come radius, start angle and sweep as 16-bit values in
        // hundredths, so 9000 is 90 degrees, whereas the wide arc above takes radians.
        test::PutI16(arc, 1000);
        test::PutI16(arc, 0);
        test::PutI16(arc, 9000);
        UseGlyph(test::Join({ShortCommand(11, 1000, 0), arc}));
        const auto out = RenderPlain();
        ASSERT_GT(out.size(), 3u);
        ExpectRecord(out.back(), 10, 0.0, command == 8 ? 10.0 : -10.0, 1e-4);
        for (size_t i = 1; i < out.size(); ++i) EXPECT_NEAR(std::hypot(out[i].X, out[i].Y), 10.0, 1e-4);
    }
}

TEST_F(GlyphRenderingTest, CurvesTakeTheCurveResolutionAndEndOnTheirEndPoints) {
    const auto bezier = test::Join({ShortCommand(11, 0, 0), WideCommand(125, 0, 5), WideCommand(124, 5, 5),
                                    WideCommand(123, 5, 0), ShortCommand(10, 600, 0)});
    const auto spline = test::Join({ShortCommand(11, 0, 0), WideCommand(122, 1, 1), WideCommand(121, 2, 3),
                                    WideCommand(121, 4, 4), WideCommand(121, 6, 3), WideCommand(121, 8, 0),
                                    WideCommand(122, 9, -1)});
    const auto shortSpline = test::Join({ShortCommand(11, 0, 0), WideCommand(122, 1, 1), WideCommand(121, 2, 3),
                                         WideCommand(121, 4, 4), WideCommand(122, 5, 5)});
    const auto smooth = test::Join({ShortCommand(11, 0, 0), WideCommand(120, 2, 4), WideCommand(120, 4, 4),
                                    WideCommand(119, 6, 0)});
    struct Case {
        const char* name;
        std::vector<uint8_t> glyph;
        size_t points;  // records behind the start at resolution 10
        double endX, endY;
    };
    // At resolution 10 the Bezier gives 10 records and its closing line one more. A spline gives
    // 10 for each 121 point, so 40 and 20; its 122 points add none and the curve does not end on
    // them. A count of 0 leaves the number unchecked.
    const Case cases[] = {
        {"Bezier", bezier, 11, 5.0, 0.0},
        {"spline", spline, 40, 8.0, 0.0},
        {"spline of two points", shortSpline, 20, 4.0, 4.0},
        {"smoothed", smooth, 0, 6.0, 0.0},
    };
    for (const Case& c : cases) {
        UseGlyph(c.glyph);
        CurveResolution = 10;
        auto out = RenderPlain();
        ASSERT_GE(out.size(), 2u) << c.name;
        ExpectRecord(out.front(), 11, 0.0, 0.0);
        if (c.points > 0) {
            EXPECT_EQ(out.size() - 1, c.points) << c.name;
        }
        // The Bezier glyph has a line to (6, 0) behind the curve, so the curve's end is the last
        // record but one.
        const TVectorRecord& end = c.glyph == bezier ? out[out.size() - 2] : out.back();
        ExpectRecord(end, 10, c.endX, c.endY, 1e-4);
        for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i].Op, 10) << c.name;

        CurveResolution = 0;
        out = RenderPlain();
        // At resolution 0 a curve adds no records, yet the pending start still comes out.
        EXPECT_EQ(out.size(), c.glyph == bezier ? 2u : 1u) << c.name;  // the start (and the line)
    }
}

TEST_F(GlyphRenderingTest, PenChangesPassUntransformedAndUndrawn) {
    UseGlyph(test::Join({ShortCommand(11, 0, 0), ShortCommand(10, 100, 0), ShortCommand(128, 300, 0)}));
    TGlyphPlacement p = Plain();
    p.X = 50.0f;
    p.Scale = 2.0f;
    const auto out = Render(p);
    ASSERT_EQ(out.size(), 3u);
    // The stored 300 comes out as 3.0; with the scale 2 and the shift 50 it would have been 56.
    ExpectRecord(out[2], 128, 3.0, 0.0);
}

TEST_F(GlyphRenderingTest, MoreThan5000RecordsAreWrittenInOrderInSeveralBlocks) {
    std::vector<uint8_t> glyph = ShortCommand(11, 0, 0);
    for (int i = 1; i <= 6000; ++i) {
        const auto cmd = WideCommand(127, static_cast<float>(i), static_cast<float>(i % 7));
        glyph.insert(glyph.end(), cmd.begin(), cmd.end());
    }
    UseGlyph(glyph);
    const auto out = RenderPlain();
    ASSERT_EQ(out.size(), 6001u);
    // X counts the records and both coordinates are exact as floats, so a record lost or swapped
    // where two blocks meet shows at its index.
    for (int i = 1; i <= 6000; ++i) ExpectRecord(out[static_cast<size_t>(i)], 10, i, i % 7);
}

TEST_F(GlyphRenderingTest, DrawingAndWritingAreChosenApart) {
    test::OpenTestWindow(640, 480);
    UseGlyph(test::Join({ShortCommand(11, 0, 0), ShortCommand(10, 500, 500)}));
    TGlyphPlacement p = Plain();
    p.Draw = 1;
    // LastDrawOp serves as the sign of drawing: reset to 0, it becomes 10 only if the line was
    // drawn.
    LastDrawOp = 0;
    RenderGlyph(p);  // channel 0: nothing written
    EXPECT_EQ(LastDrawOp, 10);
    LastDrawOp = 0;
    p.Draw = 0;
    const auto out = Render(p);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(LastDrawOp, 0);
}

TEST_F(GlyphRenderingTest, TheGlyphDataOfAnEarlierFontServesWhenNoFontIsCurrent) {
    UseGlyph(test::Join({ShortCommand(11, 0, 0), ShortCommand(10, 100, 0)}));
    // A missing name without the HZE extension leaves no font current but keeps the glyph data
    // loaded before; ReleaseFont below is what drops it.
    LoadFont("NEU.TXT");
    ASSERT_TRUE(CurrentFontFile.empty());
    EXPECT_EQ(RenderPlain().size(), 2u);
    ReleaseFont();
    EXPECT_EQ(RenderPlain().size(), 0u);
}

TEST_F(GlyphRenderingTest, ALargeFontIsRenderedFromItsFile) {
    std::vector<uint8_t> glyph = ShortCommand(11, 0, 0);
    for (int i = 0; i < 7300; ++i) {
        const auto cmd = WideCommand(127, 1.0f, static_cast<float>(i));
        glyph.insert(glyph.end(), cmd.begin(), cmd.end());
    }
    UseGlyph(glyph);
    // The 7300 commands take the glyph data past 65535 bytes, so no buffer is held. This check
    // makes sure the test really takes the path through the file.
    ASSERT_EQ(GlyphBuffer, nullptr);
    const auto out = RenderPlain();
    ASSERT_EQ(out.size(), 7301u);
    ExpectRecord(out.back(), 10, 1.0, 7299.0);
}

TEST_F(GlyphRenderingTest, NothingIsRenderedBelow32OrWithoutAGlyph) {
    UseGlyph(test::Join({ShortCommand(11, 0, 0), ShortCommand(10, 100, 0)}));
    TGlyphPlacement p = Plain();
    // The glyph table begins at code 32, so 31 has no entry, while 'B' has an entry without data.
    p.Code = 31;
    EXPECT_TRUE(Render(p).empty());
    p.Code = 'B';
    EXPECT_TRUE(Render(p).empty());
}

}  // namespace
}  // namespace zevo

// Text lines as lettering: the measure of a line and its Kind, the control codes, the
// capitals of CaseMode "G", pair spacing, placement along straight and arc baselines, and
// the output entry with its mirrored contours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/FontFiles.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineRendering.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

using test::ShortCommand;
constexpr double kPi = 3.14159265358979323846;
// TestFont counts from 0 up to and including this number, so the contour of L has 6001 records:
// one that begins it and 6000 that continue it.
constexpr int kLongContourPoints = 6000;

// A glyph of one open contour through the points (hundredths of a unit).
std::vector<uint8_t> Contour(std::initializer_list<std::pair<int16_t, int16_t>> points) {
    std::vector<uint8_t> bytes;
    bool first = true;
    for (const auto& [x, y] : points) {
        // Op 11 begins a contour and 10 continues it; Split relies on this to find the contours
        // again.
        const auto command = ShortCommand(first ? 11 : 10, x, y);
        bytes.insert(bytes.end(), command.begin(), command.end());
        first = false;
    }
    return bytes;
}

// The test font "T.HZE": A (7 units, a square of 7), V (6.5, two contours), M (10), x and
// y (5), B (6), a space (4, no glyph), and L (one contour of 6000 points); the pair AV is
// -5 tenths.
test::TFontDescription TestFont() {
    test::TFontDescription font;
    font.glyphs['A'] = {Contour({{0, 0}, {700, 0}, {700, 700}, {0, 700}, {0, 0}}), 700};
    font.glyphs['V'] = {test::Join({Contour({{0, 700}, {325, 0}}), Contour({{325, 0}, {650, 700}})}), 650};
    font.glyphs['M'] = {Contour({{0, 0}, {1000, 0}, {1000, 1000}}), 1000};
    font.glyphs['x'] = {Contour({{0, 0}, {500, 500}}), 500};
    font.glyphs['y'] = {Contour({{0, 500}, {500, 0}}), 500};
    font.glyphs['B'] = {Contour({{0, 0}, {600, 0}, {600, 1000}}), 600};
    font.glyphs[' '] = {{}, 400};
    std::vector<uint8_t> longContour;
    for (int i = 0; i <= kLongContourPoints; ++i) {
        // x runs from 0 to 999 and y rises by 100 after each thousand points, so the values stay
        // far inside int16_t; point 6000 is (0, 600).
        const auto c =
            ShortCommand(i == 0 ? 11 : 10, static_cast<int16_t>(i % 1000), static_cast<int16_t>(i / 1000 * 100));
        longContour.insert(longContour.end(), c.begin(), c.end());
    }
    font.glyphs['L'] = {longContour, 1000};
    font.pairValues[FindKerningPair('A', 'V')] = -5;
    return font;
}

// Values that keep the expected widths easy to work out by hand: at 150 percent an M of 10 becomes
// 15, at 75 percent 7.5.
TSignParams Header() {
    TSignParams h{};
    h.Gr = 150;
    h.Kl = 75;
    h.Ho = 50;
    h.Ti = 50;
    h.Ve = 150;
    h.Ne = 10;
    h.Wa = 1;
    h.Sv = 10;
    return h;
}

// At height 10 and factor 1 one font unit is one millimetre, so the glyph widths of TestFont can
// be read as millimetres. InitCharacterParams comes first so that the values set here win over its
// own.
TTextLine Line(const std::string& text, char kind = 'V', float factor = 1.0f) {
    TTextLine line;
    InitCharacterParams(line);
    line.FontFile = "T.HZE";
    line.X = 0;
    line.Y = 0;
    line.Height = 10;
    line.Kind = static_cast<uint8_t>(kind);
    line.WidthFactor = factor;
    line.Width = 1;
    line.Spacing = 2.5f;
    line.Alignment = 76;  // left, baseline
    line.Text = text;
    return line;
}

// The line is taken by value because MeasureTextLine may write the width factor or the width into
// it; the caller's line stays as it was.
float Measure(TTextLine line, const TSignParams& header = Header()) {
    float height = 0, width = 0;
    MeasureTextLine(header, line, height, width);
    return width;
}

class TextLineRenderingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::WriteFileBytes(Path("T.HZE"), test::MakeFontBytes(TestFont()));
        // Released after the file is written, so that the next use of the font reads this file and
        // not one held from an earlier test.
        ReleaseFont();
    }
    void TearDown() override {
        // Reset here because a test may set the seam halfway through, and it would outlast the
        // test even when an assertion ends it early.
        MeasureTextLineTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // The records a routine writes into a new vector file.
    template <typename Write>
    std::vector<TVectorRecord> Output(const std::string& name, Write write) {
        uint8_t channel = 0;
        OpenChannel(Path(name), 2, channel, 2);
        EXPECT_NE(channel, 0);
        write(channel);
        // The channel is closed before the file is read, so that the records written last are in
        // it too.
        CloseChannel(channel);
        return test::ReadRecordFile(Path(name));
    }
    // Renders the glyphs directly, without the reversing that OutputTextLine adds for mirrored
    // lines, and so gives the plain contours to compare with. It has a file name of its own, apart
    // from the OUT.TMP of the output tests.
    std::vector<TVectorRecord> Rendered(const TTextLine& line, const TTextLineFrame& frame) {
        return Output("PLAIN.TMP", [&](uint8_t channel) { RenderTextGlyphs(Header(), line, frame, channel); });
    }
};

using Contours = std::vector<std::vector<TVectorRecord>>;
Contours Split(const std::vector<TVectorRecord>& records) {
    Contours contours;
    for (const TVectorRecord& r : records) {
        // The test for an empty list gives a first record without Op 11 a contour as well; back()
        // on an empty vector would be undefined.
        if (r.Op == 11 || contours.empty()) contours.emplace_back();
        contours.back().push_back(r);
    }
    return contours;
}

TEST_F(TextLineRenderingTest, SmallHelpers) {
    struct Case {
        uint16_t code, upper;
        uint8_t changed;
    } cases[] = {{'a', 'A', 1}, {'z', 'Z', 1}, {'A', 'A', 0}, {129, 154, 1}, {130, 144, 1}, {132, 142, 1},
                 {134, 143, 1}, {145, 146, 1}, {148, 153, 1}, {225, 225, 0}, {'5', '5', 0}};
    for (const Case& c : cases) {
        // Starts at 9, so a 0 afterwards shows that the function itself wrote the flag.
        uint8_t changed = 9;
        EXPECT_EQ(UpperCaseGlyphCode(c.code, changed), c.upper) << c.code;
        EXPECT_EQ(changed, c.changed) << c.code;
    }
    EXPECT_NEAR(TanDegrees(45), 1.0f, 1e-6);
    EXPECT_NEAR(TanDegrees(-30), -0.57735f, 1e-5);
    // Positive angles turn counter-clockwise: (2, 1) lies one to the right of the centre (1, 1),
    // and a quarter turn puts it one above, at (1, 2).
    struct Turn {
        float x, y;
        double angle;
        float cx, cy, ex, ey;
    } turns[] = {{2, 1, kPi / 2, 1, 1, 1, 2}, {0, 1, kPi, 1, 1, 2, 1}, {1, 3, kPi / 2, 1, 1, -1, 1},
                 {1, -1, -kPi / 2, 1, 1, -1, 1}};
    for (const Turn& t : turns) {
        float x = t.x, y = t.y;
        RotateAroundPoint(x, y, t.angle, t.cy, t.cx);
        EXPECT_NEAR(x, t.ex, 1e-5);
        EXPECT_NEAR(y, t.ey, 1e-5);
    }
}

// Spacing is added straight behind a character, before the next code acts: in M 19 M 19 M the
// first gap is still 2.5 and only the second is 2.5 x 1.5 = 3.75, 36.25 in all. When adding a row,
// do not put a hex digit such as A or B directly behind a \x escape, because the compiler would
// read it as part of the code.
TEST_F(TextLineRenderingTest, WidthsOfTextsWithPairSpacingAndControlCodes) {
    struct Case {
        const char* what;
        std::string text;
        float factor;
        double width;
    } cases[] = {
        {"AV with its pair value", "AV", 1, 7.0 + (-0.5 + 2.5) + 6.5},
        {"M alone: no spacing behind the last character", "M", 1, 10},
        {"a control code last adds no spacing", "M\x18", 1, 10},
        {"another code below 32 is a following character", "M\x01", 1, 12.5},
        {"code 26 goes half a unit forward", "x\x1Ay", 1.5f, (5 + 2.5 + 5) * 1.5 + 0.75},
        {"code 27 goes half a unit back", "x\x1By", 1, 5 + 2.5 + 5 - 0.5},
        {"24 twice restores the size", "\x18\x18M", 1, 10},
        {"24 enlarges by Gr", "\x18M", 1, 15},
        {"25 reduces by Kl", "\x19MM\x19", 1, (10 + 2.5 + 10) * 0.75},
        {"29 widens by Ve", "\x1DM", 2, 30},
        {"19 widens the spacing by Ve", "M\x13M\x13M", 1, 10 + 2.5 + 10 + 2.5 * 1.5 + 10},
        {"raise, lower, slant and shear take no room", "M\x1E\x1F\x0F\x04M", 1, 22.5},
        {"a space is its width times Wa", "M M", 1, 10 + 2.5 + 4 + 2.5 + 10},
        {"an empty text", "", 1, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(Measure(Line(c.text, 'V', c.factor)), c.width, 1e-4);
    }
    // Twice the height doubles the spacing too: 22.5 becomes 45.
    TTextLine line = Line("MM");
    line.Height = 20;
    EXPECT_NEAR(Measure(line), 2 * (10 + 2.5 + 10), 1e-4) << "everything scales with the height";
    // Only the space follows Wa: its 4 units become 8, while the spacing on both sides of it stays
    // 2.5.
    TSignParams wide = Header();
    wide.Wa = 2;
    EXPECT_NEAR(Measure(Line("M M"), wide), 10 + 2.5 + 8 + 2.5 + 10, 1e-4);
}

TEST_F(TextLineRenderingTest, TheKindSettlesTheWidthFactorOrTheLineWidth) {
    TSignParams h = Header();
    float height = 0, width = 0;

    // Kind B fills the width: the stored factor 3 does not count, and 100 / 50 gives 2.
    TTextLine fixed = Line("MMMMM", 'B', 3.0f);  // 50 mm at the base factor 1 (spacing 0)
    fixed.Spacing = 0;
    fixed.Width = 100;
    MeasureTextLine(h, fixed, height, width);
    EXPECT_FLOAT_EQ(+fixed.WidthFactor, 2.0f);
    EXPECT_FLOAT_EQ(width, 100);
    EXPECT_FLOAT_EQ(height, 10);

    // Kind T only compresses: 125 mm in a field of 100 takes the factor from 1.25 down to 1.
    TTextLine limited = Line("MMMMMMMMMM", 'T', 1.25f);  // 125 mm
    limited.Spacing = 0;
    limited.Width = 100;
    MeasureTextLine(h, limited, height, width);
    EXPECT_FLOAT_EQ(+limited.WidthFactor, 1.0f);
    EXPECT_FLOAT_EQ(width, 100);
    // This measure goes on from the factor 1 that the one before wrote into the line; the text is
    // now 100 mm in a field of 200.
    limited.Width = 200;
    MeasureTextLine(h, limited, height, width);
    EXPECT_FLOAT_EQ(+limited.WidthFactor, 1.0f) << "a shorter text is not widened";

    // Kind V keeps its factor and lets the width follow the text, so the stored 7 is replaced by
    // 50.
    TTextLine free = Line("MMMMM", 'V', 1.0f);
    free.Spacing = 0;
    free.Width = 7;
    MeasureTextLine(h, free, height, width);
    EXPECT_FLOAT_EQ(+free.Width, 50);
    EXPECT_FLOAT_EQ(width, 50);
}

TEST_F(TextLineRenderingTest, StraightTextIsPlacedFromTheFirstCornerAlongTheRotation) {
    TTextLine line = Line("AV");
    line.Width = 16;
    TTextLineFrame frame{};
    frame.Corners[0] = 10;
    frame.Corners[1] = 20;
    auto out = Rendered(line, frame);
    Contours c = Split(out);
    // One contour for A and two for V.
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(+c[0][2].X, 17, 1e-4);  // the square's far corner
    EXPECT_NEAR(+c[0][2].Y, 27, 1e-4);
    // The origin 10, the 7 of A and the gap of -0.5 + 2.5 = 2 give 19.
    EXPECT_NEAR(+c[1][0].X, 19, 1e-4) << "V begins behind A and the pair spacing";
    EXPECT_NEAR(+c[1][0].Y, 27, 1e-4);

    // V begins at (9, 7) from the corner; a quarter turn makes that (-7, 9), so the point lands at
    // (10 - 7, 20 + 9).
    line.Rotation = 90;
    out = Rendered(line, frame);
    c = Split(out);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(+c[1][0].X, 3, 1e-4);
    EXPECT_NEAR(+c[1][0].Y, 29, 1e-4);
}

TEST_F(TextLineRenderingTest, CapitalsAreSmallerAndPairsUseTheTypedNextCharacter) {
    test::TFontDescription font = TestFont();
    font.withPairTable = true;
    // The row is the class of the left character counted from 0, and the class of the right
    // character is added as it stands.
    const int ab = (KerningClassOf('A') - 1) * kKerningClassCount + KerningClassOf('b');
    const int aB = (KerningClassOf('A') - 1) * kKerningClassCount + KerningClassOf('B');
    ASSERT_NE(KerningClassOf('b'), 0);
    // If both pairs shared a cell, the second value would overwrite the first and the test could
    // not tell which pair was looked up.
    ASSERT_NE(ab, aB);
    font.pairTable[ab] = 10;
    font.pairTable[aB] = -20;
    // SetUp wrote the font without a pair table, so it is written again and released before the
    // first measure.
    test::WriteFileBytes(Path("T.HZE"), test::MakeFontBytes(font));
    ReleaseFont();

    TTextLine line = Line("ab");
    line.Case = 'G';
    // A at 75 %, the pair (A, b) = +1 unit, B at 75 %.
    EXPECT_NEAR(Measure(line), (7 + (1 + 2.5) + 6) * 0.75, 1e-4);
    line.Width = 10;
    TTextLineFrame frame{};
    const Contours c = Split(Rendered(line, frame));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(+c[0][1].X, 7 * 0.75, 1e-4) << "A at Kl percent";
    EXPECT_NEAR(+c[1][0].X, (7 + 3.5) * 0.75, 1e-4) << "B behind A and the pair of the typed b";
    EXPECT_NEAR(+c[1][2].Y, 10 * 0.75, 1e-4);

}

TEST_F(TextLineRenderingTest, ArcTextStandsInTheBandOfItsFrame) {
    for (char direction : {'N', 'P'}) {
        SCOPED_TRACE(direction);
        TTextLine line = Line("AVAMAV");
        line.ArcRadius = 80;
        line.Direction = static_cast<uint8_t>(direction);
        line.Alignment = 90;
        line.X = 0;
        line.Y = 0;
        TTextLineFrame frame{};
        LayoutTextLine(Header(), line, frame, 0, 0, false);
        ASSERT_EQ(frame.IsArc, 1);
        // The centre of the arcs and the band of the letters.
        const double cx = frame.Corners[0] - frame.BaseRadius * std::cos(frame.BaseStart);
        const double cy = frame.Corners[1] - frame.BaseRadius * std::sin(frame.BaseStart);
        // Taken by size, because either the base or the top of the letters may lie on the inner
        // arc.
        const double inner = std::min(frame.BaseRadius, frame.TopRadius);
        const double outer = std::max(frame.BaseRadius, frame.TopRadius);
        const auto out = Rendered(line, frame);
        ASSERT_FALSE(out.empty());
        double lo = 1e9, hi = -1e9;
        for (const TVectorRecord& r : out) {
            const double d = std::hypot(r.X - cx, r.Y - cy);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // Half a millimetre is allowed on either side of the band.
        EXPECT_GT(lo, inner - 0.5);
        EXPECT_LT(hi, outer + 0.5);
        // Without this, letters squeezed onto a single arc would pass both limits above.
        EXPECT_GT(hi - lo, 5) << "the letters fill the band";
    }
}

// A negative width factor mirrors the letters, and OutputTextLine then writes the points of each
// contour from last to first. The plain rendering of the same line and frame serves as the
// pattern, and the contours themselves keep their order.
TEST_F(TextLineRenderingTest, AMirroredLineGetsEveryContourReversed) {
    TTextLine line = Line("AVL", 'V', -1.0f);
    line.Width = -26;
    TTextLineFrame frame{};
    frame.Corners[0] = 50;
    const Contours plain = Split(Rendered(line, frame));
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_EQ(plain[3].size(), static_cast<size_t>(kLongContourPoints + 1)) << "a contour longer than a block";
    const TTextLine before = line;
    const Contours mirrored =
        Split(Output("OUT.TMP", [&](uint8_t channel) { OutputTextLine(Header(), line, frame, channel); }));
    // Compared byte by byte, so a change to any field of the caller's record would show.
    EXPECT_EQ(std::memcmp(&line, &before, sizeof line), 0);
    ASSERT_EQ(mirrored.size(), plain.size());
    for (size_t k = 0; k < plain.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(mirrored[k].size(), plain[k].size());
        for (size_t i = 0; i < plain[k].size(); ++i) {
            const TVectorRecord& a = plain[k][plain[k].size() - 1 - i];
            const TVectorRecord& b = mirrored[k][i];
            // Op goes by the place in the new order, not by the point: the point that was last now
            // begins the contour. The plus passes a plain value to the macro instead of a
            // reference to the record's field.
            EXPECT_EQ(+b.Op, i == 0 ? 11 : 10);
            EXPECT_EQ(+a.X, +b.X);
            EXPECT_EQ(+a.Y, +b.Y);
            EXPECT_EQ(+b.Z, 0.0f);
            // Stops at the first wrong point of a contour, which otherwise could report thousands
            // of failures for L.
            if (a.X != b.X || a.Y != b.Y) break;
        }
    }
}

TEST_F(TextLineRenderingTest, AMirroredLineIsNotWrittenHalfWhenItsSpillFileCannotBeOpened) {
    // A directory under the spill file's name makes opening it as a file fail.
    std::filesystem::create_directory(Path("VekAR3.TMP"));
    platform::script::PushBoxAnswer(platform::IDOK);  // the file error box
    TTextLine line = Line("AV", 'V', -1.0f);
    line.Width = -16;
    TTextLineFrame frame{};
    // The code is global: cleared before, so that a value afterwards comes from this call, and
    // cleared again at the end so that none reaches another test.
    CalcErrorCode = 0;
    const auto out = Output("OUT.TMP", [&](uint8_t channel) { OutputTextLine(Header(), line, frame, channel); });
    EXPECT_TRUE(out.empty());
    EXPECT_NE(CalcErrorCode, 0);
    CalcErrorCode = 0;
}

TEST_F(TextLineRenderingTest, WithoutAChannelAMirroredLineIsOnlyDrawn) {
    platform::Dc* dc = test::OpenMemoryDrawing(400, 300, static_cast<uint16_t>(NumPaletteColours + 1));
    ASSERT_NE(dc, nullptr);
    GraphicArea = TScreenRect{1, 30, 60, 390, 280};
    PlateRect = TWorldRect{0, 0, 0, 0, 100, 100};
    SetViewWindow(PlateRect);
    // The area is cleared to black first, so a pixel of another colour must come from the line
    // drawn.
    platform::ClearDc(dc, 0x000000);
    SetDrawMode(platform::R2_COPYPEN, 15);
    TTextLine line = Line("AV", 'V', -1.0f);
    line.Width = -16;
    TTextLineFrame frame{};
    frame.Corners[0] = 50;
    frame.Corners[1] = 50;
    OutputTextLine(Header(), line, frame, 0);
    EXPECT_FALSE(std::filesystem::exists(Path("VekAR4.TMP")));
    int16_t sx = 0, sy = 0;
    // Mirrored, the A of 7 units runs from x 50 back to 43, and 46.5 is the middle of its bottom
    // edge.
    WorldToScreen(46.5f, 50, sx, sy);  // the bottom edge of the mirrored A
    EXPECT_NE(platform::GetPixelValue(dc, sx, sy), 0x000000u);
    test::CloseMemoryDrawing(dc);
}

// Reports 40 for whatever text and, like the real measure, stores it as the width of a Kind V
// line.
void MeasureFortySeam(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = 40;
    if (line.Kind == 'V') line.Width = 40;
}

TEST_F(TextLineRenderingTest, ALimitedLineIsLaidOutAgainAndTheCallersRecordStaysAsItWas) {
    // Ten M of 10 and nine gaps of 2.5 make 122.5 mm, so the factor must come to about 0.816.
    TTextLine line = Line("MMMMMMMMMM", 'T', 1.0f);  // 122.5 mm in a field of 100
    line.Width = 100;
    line.Alignment = 90;
    line.X = 100;
    TTextLineFrame frame{};
    LayoutTextLine(Header(), line, frame, 0, 0, false);
    EXPECT_LT(+line.WidthFactor, 1.0f) << "compressed to the field";
    // Copied after the layout, which itself writes the new factor into the line; only changes made
    // by the output count.
    const TTextLine before = line;
    const TTextLineFrame frameBefore = frame;
    const Contours c =
        Split(Output("OUT.TMP", [&](uint8_t channel) { OutputTextLine(Header(), line, frame, channel); }));
    EXPECT_EQ(std::memcmp(&line, &before, sizeof line), 0);
    EXPECT_EQ(std::memcmp(&frame, &frameBefore, sizeof frame), 0);
    ASSERT_EQ(c.size(), 10u);
    // The field of 100 is centred on x 100 and so runs from 50 to 150; the second point of the
    // last M is its right end.
    EXPECT_NEAR(c.front()[0].X, 50, 1e-3) << "the compressed text fills the centred field";
    EXPECT_NEAR(c.back()[1].X, 150, 1e-3);

    // The layout of the output measures with the font engine's seam like every layout.
    MeasureTextLineTestSeam = MeasureFortySeam;
    const Contours seamed =
        Split(Output("OUT2.TMP", [&](uint8_t channel) { OutputTextLine(Header(), line, frame, channel); }));
    ASSERT_FALSE(seamed.empty());
    // The 40 mm reported by the seam, centred on 100, begin at 100 - 20.
    EXPECT_NEAR(seamed.front()[0].X, 80, 1e-3);
}

}  // namespace
}  // namespace zevo

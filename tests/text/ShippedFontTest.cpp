// The default font the build puts into the program folder: every glyph, decoded by the
// engine, is the Hershey "futural" glyph scaled to capitals 10 units high, and the German
// letters are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"

namespace zevo {
namespace {

constexpr double kScale = 10.0 / 21.0;  // Hershey units per capital height: 21
// One Hershey step is about 0.476 units, so this tolerance absorbs rounding but still catches a
// point that is off by a single step.
constexpr double kTolerance = 0.01;

// Coordinates are whole Hershey units relative to the letter 'R', with y growing downwards. The
// advance width is right - left, and each stroke is one polyline drawn without lifting the pen.
struct HersheyGlyph {
    int left = 0, right = 0;
    std::vector<std::vector<std::pair<int, int>>> strokes;
};

// The glyphs of futural.jhf, one per line, in ASCII order from the space.
std::vector<HersheyGlyph> ReadFutural() {
    // If the file can't be opened, the loop never runs and the result is empty. Callers must
    // therefore check for 95 glyphs before they index by c - 32.
    std::ifstream in("/usr/share/hershey-fonts/futural.jhf");
    std::vector<HersheyGlyph> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 10) continue;
        HersheyGlyph g;
        // A coordinate is a letter's distance from 'R': 'M' gives -5, 'W' gives 5.
        g.left = line[8] - 'R';
        g.right = line[9] - 'R';
        std::vector<std::pair<int, int>> stroke;
        // Points are character pairs; the bound drops a single leftover character at the end of a
        // line.
        for (size_t i = 10; i + 1 < line.size(); i += 2) {
            // The pair " R" lifts the pen. It has to be tested before decoding, or it would become
            // a point at (-50, 0).
            if (line[i] == ' ' && line[i + 1] == 'R') {
                g.strokes.push_back(stroke);
                stroke.clear();
            } else {
                stroke.emplace_back(line[i] - 'R', line[i + 1] - 'R');
            }
        }
        // The last stroke has no pen lift behind it and is stored here. A glyph without points,
        // such as the space, keeps an empty stroke list.
        if (!stroke.empty()) g.strokes.push_back(stroke);
        glyphs.push_back(g);
    }
    return glyphs;
}

class ShippedFontTest : public test::ProgramFolderTest {
protected:
    // The font is loaded by its bare file name, so the base class sets up the program folder
    // first.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadFont("G1500010.HZE");
    }
    // The glyph of c as contours of points.
    std::vector<std::vector<TVectorRecord>> Contours(uint16_t c) {
        // The engine decodes the glyph into a file of 13-byte records, which is read back here.
        // Each call overwrites the file of the call before.
        ExtractGlyph("OUT.TMP", c);
        const auto bytes = test::ReadFileBytes(Path("OUT.TMP"));
        std::vector<std::vector<TVectorRecord>> contours;
        for (size_t i = 0; i + 13 <= bytes.size(); i += 13) {
            TVectorRecord r;
            std::memcpy(&r, bytes.data() + i, 13);
            if (r.Op == 11) contours.emplace_back();
            // Op 11 opens a contour and op 10 extends it; another op, or a 10 before the first 11,
            // fails the test. It is an EXPECT because ASSERT macros can't be used in a function
            // that returns a value, so the next line still has to guard back() against an empty
            // list.
            EXPECT_TRUE(r.Op == 11 || (r.Op == 10 && !contours.empty())) << c;
            if (!contours.empty()) contours.back().push_back(r);
        }
        return contours;
    }
    // Compares the first contours of the glyph of c with the Hershey strokes.
    void ExpectStrokes(uint16_t c, const HersheyGlyph& h, size_t firstContour = 0, int shiftX = 0) {
        const auto contours = Contours(c);
        // More contours than strokes are allowed, since umlauts carry dots and the sharp s a
        // second letter behind the strokes compared here.
        ASSERT_GE(contours.size(), firstContour + h.strokes.size()) << c;
        for (size_t s = 0; s < h.strokes.size(); ++s) {
            const auto& contour = contours[firstContour + s];
            ASSERT_EQ(contour.size(), h.strokes[s].size()) << c << " stroke " << s;
            for (size_t i = 0; i < contour.size(); ++i) {
                // Subtracting the left bearing puts the glyph's left edge at x = 0. In y the
                // baseline is Hershey 9 and the axis is flipped: 9 becomes 0 and -12 becomes 21 *
                // 10 / 21 = 10.
                const double x = (h.strokes[s][i].first + shiftX - leftOf_) * kScale;
                const double y = (9 - h.strokes[s][i].second) * kScale;
                EXPECT_NEAR(contour[i].X, x, kTolerance) << c << " stroke " << s << " point " << i;
                EXPECT_NEAR(contour[i].Y, y, kTolerance) << c << " stroke " << s << " point " << i;
            }
        }
    }
    // Left bearing of the Hershey glyph under comparison; a test must set it before each
    // ExpectStrokes for a new letter.
    int leftOf_ = 0;
};

TEST_F(ShippedFontTest, EveryAsciiGlyphIsTheScaledHersheyGlyph) {
    const auto futural = ReadFutural();
    ASSERT_GE(futural.size(), 95u) << "hershey-fonts-data is not installed";
    for (uint16_t c = 32; c <= 126; ++c) {
        const HersheyGlyph& h = futural[c - 32];
        leftOf_ = h.left;
        EXPECT_NEAR(GetGlyphWidth(c), (h.right - h.left) * kScale, kTolerance) << c;
        // The space has a width but no strokes, so it must report no glyph.
        EXPECT_EQ(HasGlyph(c), !h.strokes.empty()) << c;
        ExpectStrokes(c, h);
        // ExpectStrokes accepts surplus contours; this count rules them out for plain ASCII.
        EXPECT_EQ(Contours(c).size(), h.strokes.size()) << c;
    }
    // Capitals are 10 units high.
    double top = 0;
    for (const auto& contour : Contours('H'))
        for (const auto& r : contour) top = std::max(top, static_cast<double>(r.Y));
    EXPECT_NEAR(top, 10.0, kTolerance);
}

TEST_F(ShippedFontTest, TheGermanLettersAreTheBaseLettersWithTwoDotsAndTheSharpS) {
    const auto futural = ReadFutural();
    ASSERT_GE(futural.size(), 95u);
    // The codes are the positions of these letters in the DOS code pages 437 and 850, not their
    // Latin-1 values.
    const std::pair<uint16_t, char> umlauts[] = {{132, 'a'}, {148, 'o'}, {129, 'u'},
                                                 {142, 'A'}, {153, 'O'}, {154, 'U'}};
    for (const auto& [code, base] : umlauts) {
        const HersheyGlyph& h = futural[static_cast<size_t>(base - 32)];
        leftOf_ = h.left;
        ExpectStrokes(code, h);
        EXPECT_FLOAT_EQ(GetGlyphWidth(code), GetGlyphWidth(static_cast<uint16_t>(base)));
        const auto contours = Contours(code);
        // Each dot is one contour and follows the strokes of the base letter, so the indexes from
        // h.strokes.size() on are the dots.
        ASSERT_EQ(contours.size(), h.strokes.size() + 2) << code;
        double letterTop = -100;
        for (size_t s = 0; s < h.strokes.size(); ++s)
            for (const auto& r : contours[s]) letterTop = std::max(letterTop, static_cast<double>(r.Y));
        // Every point of both dots must lie above the highest point of the letter, so dots that
        // touch or cross it fail.
        for (size_t s = h.strokes.size(); s < contours.size(); ++s)
            for (const auto& r : contours[s]) EXPECT_GT(+r.Y, letterTop) << code;
    }
    // The sharp s: the long s (f without its bar), then s.
    const HersheyGlyph& f = futural['f' - 32];
    ASSERT_TRUE(HasGlyph(225));
    leftOf_ = f.left;
    HersheyGlyph longS = f;
    // Only the first stroke of the f is kept, which leaves out its bar.
    longS.strokes.resize(1);
    ExpectStrokes(225, longS);
    // The s part is checked by its number of contours and, below, by the added width, not point by
    // point.
    EXPECT_EQ(Contours(225).size(), 1 + futural['s' - 32].strokes.size());
    EXPECT_GT(GetGlyphWidth(225), GetGlyphWidth('s'));
}

TEST_F(ShippedFontTest, LettersAndDigitsAllHaveGlyphsAndTheUsualPairsAreTightened) {
    for (uint16_t c = '0'; c <= '9'; ++c) EXPECT_TRUE(HasGlyph(c)) << c;
    for (uint16_t c = 'A'; c <= 'Z'; ++c) EXPECT_TRUE(HasGlyph(c)) << c;
    for (uint16_t c = 'a'; c <= 'z'; ++c) EXPECT_TRUE(HasGlyph(c)) << c;
    EXPECT_FALSE(HasGlyph(' '));
    EXPECT_GT(GetGlyphWidth(' '), 0.0f);
    // Without a pair table the values below come from the built-in pairs in the font header; a
    // negative value moves the two letters closer together.
    EXPECT_EQ(KerningTable->Present, 0);
    for (const char* pair : {"AV", "To", "LT", "P.", "Yo", "y."}) EXPECT_LT(GetKerning(pair[0], pair[1]), 0) << pair;
    EXPECT_EQ(GetKerning('A', 'B'), 0);
}

}  // namespace
}  // namespace zevo

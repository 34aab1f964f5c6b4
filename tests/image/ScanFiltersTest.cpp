// The scan raster filters: small pictures with known results, the word-wide rules against
// a plain pixel-by-pixel reading of the same rules on random rasters, and the commands'
// confirmations and polygon clicks through scripted input.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/ImageSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/SystemServices.h"
#include "image/ScanFilters.h"
#include "image/ScanRaster.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Bytes = std::vector<uint8_t>;
using Picture = std::vector<std::string>;  // '#' ink, '.' paper; widths a multiple of 8

// Button codes that a yes/no message box returns; the command tests queue them as the scripted
// answers.
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// A raster held in memory, one bool a pixel, for building inputs and reading results.
struct Raster {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> px;  // row-major, 1 ink

    // Starts as paper throughout. The width has to be a multiple of 8, because ToBytes and
    // FromBytes take width / 8 as the row length and would drop a remainder.
    Raster(int32_t w, int32_t h) : width(w), height(h), px(static_cast<size_t>(w) * h, 0) {}
    // The first row sets the width, so the picture needs at least one row, and the other rows must
    // be as long as the first.
    explicit Raster(const Picture& p) : Raster(static_cast<int32_t>(p[0].size()), static_cast<int32_t>(p.size())) {
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < width; ++c) Set(c, r, p[static_cast<size_t>(r)][static_cast<size_t>(c)] == '#');
    }
    // Pixels outside count as paper.
    bool At(int32_t c, int32_t r) const {
        // The bounds are tested before the array is touched, so the rule readers below can ask for
        // neighbours two columns or rows past the edge without checks of their own.
        return c >= 0 && r >= 0 && c < width && r < height && px[static_cast<size_t>(r) * width + c] != 0;
    }
    // Unlike At, this does no bounds check; callers clip their loops to the raster first.
    void Set(int32_t c, int32_t r, bool ink) { px[static_cast<size_t>(r) * width + c] = ink ? 1 : 0; }
    // Packs rows top first with the leftmost pixel in the highest bit. Column 10 of row 0 goes to
    // byte 10 / 8 = 1 with mask 0x80 >> 2 = 0x20.
    Bytes ToBytes() const {
        Bytes b(static_cast<size_t>(width / 8) * height, 0);
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < width; ++c)
                if (At(c, r)) b[static_cast<size_t>(r) * (width / 8) + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
        return b;
    }
    // The reverse of ToBytes. The checked at() throws if the file is shorter than w / 8 * h bytes,
    // so a truncated result fails the test instead of being read past its end.
    static Raster FromBytes(const Bytes& b, int32_t w, int32_t h) {
        Raster r(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t c = 0; c < w; ++c)
                r.Set(c, y, (b.at(static_cast<size_t>(y) * (w / 8) + c / 8) & (0x80 >> (c % 8))) != 0);
        return r;
    }
    Picture ToPicture() const {
        Picture p;
        for (int32_t r = 0; r < height; ++r) {
            std::string row;
            for (int32_t c = 0; c < width; ++c) row += At(c, r) ? '#' : '.';
            p.push_back(row);
        }
        return p;
    }
    bool operator==(const Raster& o) const { return width == o.width && height == o.height && px == o.px; }
};

// The leading newline puts the first row at the left margin of a failure message, so the rows line
// up under each other.
std::string Show(const Picture& p) {
    std::string s = "\n";
    for (const std::string& row : p) s += row + "\n";
    return s;
}

class ScanFiltersTest : public test::ProgramFolderTest {
protected:
    // The base fixture comes first because the later steps work in its folder. A derived class
    // picks the window by setting withWindow_ in its constructor; setting it after this call would
    // have no effect.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetScanRaster();
        LoadParamStore();
        // With the window there is no memory drawing: dc_ stays null, and TearDown relies on that
        // to skip closing it.
        if (withWindow_) {
            test::SetUpDialogScreen();
            return;
        }
        script::SetScripted(true);
        dc_ = test::OpenMemoryDrawing(400, 300, static_cast<uint16_t>(NumPaletteColours + 1));
        // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs,
        // which is a second reason for its null check.
        ASSERT_NE(dc_, nullptr);
        GraphicArea = TScreenRect{1, 30, 60, 390, 280};
        ScreenHeight = 280;
        MenuPanelLeft = 300;
    }
    void TearDown() override {
        if (dc_ != nullptr) test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    // The file holds bare bits with no header, so its size in pixels lives in ScanWidth and
    // ScanHeight. The three globals must be set together with the file, or the filters would read
    // the rows at the wrong length.
    void PutScan(const Raster& r) {
        test::WriteFileBytes(Path("Scan0.TMP"), r.ToBytes());
        ScanWidth = r.width;
        ScanHeight = r.height;
        ScanDpi = 300;
    }
    // Uses the size globals as they stand after the filter, so a filter that changes the size is
    // read back at its new size.
    Raster GetScan() const { return Raster::FromBytes(test::ReadFileBytes(Path("Scan0.TMP")), ScanWidth, ScanHeight); }
    // Runs one filter on a picture and returns the result. It also expects the work file Scan1.TMP
    // to be gone and the raster file to keep its length, so it suits filters that keep the size
    // and not the doubling.
    Picture Run(const Picture& in, void (*filter)()) {
        PutScan(Raster(in));
        filter();
        EXPECT_FALSE(test::PosixFileExists(Path("Scan1.TMP")));
        EXPECT_EQ(test::ReadFileBytes(Path("Scan0.TMP")).size(), Raster(in).ToBytes().size());
        return GetScan().ToPicture();
    }

    platform::Dc* dc_ = nullptr;
    bool withWindow_ = false;  // the program's window instead of a drawing in memory
};

// ---- Known pictures ------------------------------------------------------------------------------

TEST_F(ScanFiltersTest, SmallPicturesGiveTheirKnownResults) {
    struct Case {
        const char* what;
        void (*filter)();
        Picture in, out;
    };
    // The thinning bar traced through ThinPixel: its upper row has nothing above and ink below, so
    // it goes. The lower row has the full triple above and paper two rows above, so its inner
    // pixels stay. Its two end pixels lack a neighbour on one side and have nothing below, so they
    // go too, and columns 1 to 12 shrink to 2 to 11.
    const Case cases[] = {
        {"grow of one pixel gives a 3 x 3 square", GrowScanInk,
         {"........", "........", "........", "...#....", "........", "........"},
         {"........", "........", "..###...", "..###...", "..###...", "........"}},
        {"shrink of a 3 x 3 square leaves its centre", ShrinkScanInk,
         {"........", ".###....", ".###....", ".###....", "........", "........"},
         {"........", "........", "..#.....", "........", "........", "........"}},
        {"shrink removes a two-pixel-wide bar", ShrinkScanInk,
         {"........", ".######.", ".######.", "........", "........"},
         {"........", "........", "........", "........", "........"}},
        {"the outline of a filled rectangle is its border", ScanInkOutline,
         {"........", ".#####..", ".#####..", ".#####..", ".#####..", "........"},
         {"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"}},
        {"a one-pixel line keeps its outline", ScanInkOutline,
         {"........", ".#......", "..#.....", "..####..", "........"},
         {"........", ".#......", "..#.....", "..####..", "........"}},
        {"one thinning pass on a 2-pixel bar keeps the lower row", ThinScan,
         {"................", "................", ".############...", ".############...", "................",
          "................"},
         {"................", "................", "................", "..##########....", "................",
          "................"}},
        {"an isolated pixel is thinned away", ThinScan,
         {"........", "........", "...#....", "........", "........"},
         {"........", "........", "........", "........", "........"}},
    };
    for (const Case& c : cases) {
        const Picture got = Run(c.in, c.filter);
        EXPECT_EQ(got, c.out) << c.what << Show(got);
    }
}

TEST_F(ScanFiltersTest, TheFirstAndLastRowsAndColumnsBecomePaper) {
    // All ink, and a raster with ink only at its edges: the edges come out as paper while
    // the interior is decided by the rule.
    Raster full(24, 7);
    for (int32_t r = 0; r < 7; ++r)
        for (int32_t c = 0; c < 24; ++c) full.Set(c, r, true);
    Raster frame(24, 7);
    for (int32_t c = 0; c < 24; ++c) frame.Set(c, 0, true), frame.Set(c, 6, true);
    for (int32_t r = 0; r < 7; ++r) frame.Set(0, r, true), frame.Set(23, r, true);
    struct Case {
        const char* what;
        void (*filter)();
    };
    // Both inputs have ink on the whole border, so paper there in the output can come from the
    // filter alone.
    for (const Case& c : {Case{"shrink", ShrinkScanInk}, Case{"grow", GrowScanInk}, Case{"thin", ThinScan}}) {
        for (const Raster* in : {&full, &frame}) {
            PutScan(*in);
            c.filter();
            const Raster out = GetScan();
            for (int32_t x = 0; x < 24; ++x) {
                EXPECT_FALSE(out.At(x, 0)) << c.what << " column " << x;
                EXPECT_FALSE(out.At(x, 6)) << c.what << " column " << x;
            }
            for (int32_t y = 0; y < 7; ++y) {
                EXPECT_FALSE(out.At(0, y)) << c.what << " row " << y;
                EXPECT_FALSE(out.At(23, y)) << c.what << " row " << y;
            }
        }
    }
    // The grown frame fills the ring inside it; shrink of all ink keeps the inside.
    PutScan(frame);
    GrowScanInk();
    // Column 1 touches the inked column 0, and (22, 1) touches both row 0 and column 23. Pixel (5,
    // 3) has no ink among its eight neighbours and stays paper.
    EXPECT_TRUE(GetScan().At(1, 3));
    EXPECT_TRUE(GetScan().At(22, 1));
    EXPECT_FALSE(GetScan().At(5, 3));
    PutScan(full);
    ShrinkScanInk();
    // The corners of the interior have border pixels as neighbours. They survive because the
    // shrink reads the border's ink from the input, although it writes the border as paper.
    EXPECT_TRUE(GetScan().At(1, 1));
    EXPECT_TRUE(GetScan().At(22, 5));
}

TEST_F(ScanFiltersTest, TheOutlineKeepsTheInputInTheFirstAndLastColumns) {
    // Columns 1 to 6 of the middle rows have ink all round and are dropped as interior. Columns 0
    // and 7 keep their ink, while the first and last rows still turn to paper.
    const Picture got = Run({"########", "########", "########", "########"}, ScanInkOutline);
    EXPECT_EQ(got, (Picture{"........", "#......#", "#......#", "........"})) << Show(got);
}

TEST_F(ScanFiltersTest, DoublingMakesEveryPixelTwoByTwoAtTheSameResolution) {
    Raster in(104, 50);
    std::mt19937 random(7);
    // Ink goes into the first 100 columns, leaving the last four of the 104 as paper. The fixed
    // seed gives the same raster in every run.
    for (int32_t r = 0; r < 50; ++r)
        for (int32_t c = 0; c < 100; ++c) in.Set(c, r, random() % 3 == 0);
    PutScan(in);
    // Set after PutScan, which puts the resolution back to 300; a value other than that default
    // shows that the doubling leaves it alone.
    ScanDpi = 600;
    ScanPreviewBytes = 10;
    DoublePixelsOfScan();
    EXPECT_EQ(ScanWidth, 208);
    EXPECT_EQ(ScanHeight, 100);
    EXPECT_EQ(ScanDpi, 600);
    const Raster out = GetScan();
    ASSERT_EQ(test::ReadFileBytes(Path("Scan0.TMP")).size(), 26u * 100u);
    // Halving with integer division finds the source pixel: output (7, 3) must equal input (3, 1).
    for (int32_t r = 0; r < 100; ++r)
        for (int32_t c = 0; c < 208; ++c) ASSERT_EQ(out.At(c, r), in.At(c / 2, r / 2)) << c << ", " << r;
    // The new size must also have reached the parameter store, not just the globals. The unary
    // plus hands the macro a value instead of a reference to the member.
    TScanDescriptor d{};
    ReadParamSection(kScanDescriptorSection, &d, sizeof d);
    EXPECT_EQ(+d.Width, 208);
    EXPECT_EQ(+d.Height, 100);
    // 100 rows fit the 281 screen rows, but 26 bytes need 3 preview widths of 10 bytes.
    EXPECT_EQ(ScanZoomFactor, 3);
    EXPECT_EQ(ScanZoomReduced, 1);

    // A raster whose doubled width would pass 65535 pixels stays as it is.
    const Bytes wide(40000 / 8 * 5, 0x81);
    test::WriteFileBytes(Path("Scan0.TMP"), wide);
    ScanWidth = 40000;
    ScanHeight = 5;
    DoublePixelsOfScan();
    EXPECT_EQ(ScanWidth, 40000);
    EXPECT_EQ(test::ReadFileBytes(Path("Scan0.TMP")), wide);
}

TEST_F(ScanFiltersTest, SmoothingFillsNotchesAndCutsSteps) {
    struct Case {
        const char* what;
        Picture in, out;
    };
    // The first case also shows that the row above is the smoothed one. In row 3 the pixel at
    // column 2 sees the filled notch of row 2 at its upper left and stays. Against the unsmoothed
    // row 2 it would have nothing above it and be cut as a corner.
    const Case cases[] = {
        // Under {left} above, C = {left} and a full row below: set. The corner below it is cut.
        {"a notch in an edge is filled", {"........", "#.......", "#.......", "###.....", "###.....", "........"},
         {"........", "#.......", "##......", "###.....", "##......", "........"}},
        // Empty above, C = {centre, right} or {left, centre}, the row below going on: cut;
        // the same at the bottom against an empty row below.
        {"the corners of a block are cut", {"........", "..####..", "..####..", "..####..", "........"},
         {"........", "...##...", "..####..", "...##...", "........"}},
        {"the first column is copied", {"........", "####....", "####....", "####....", "........"},
         {"........", "###.....", "####....", "###.....", "........"}},
    };
    for (const Case& c : cases) {
        const Picture got = Run(c.in, SmoothScanEdges);
        EXPECT_EQ(got, c.out) << c.what << Show(got);
    }
}

// ---- The word-wide rules against a pixel-by-pixel reading -----------------------------------------

// Exactly the pixels of the pattern (4 left, 2 centre, 1 right) are ink.
bool Is(bool l, bool c, bool r, int pattern) { return (l ? 4 : 0) + (c ? 2 : 0) + (r ? 1 : 0) == pattern; }

// One pixel of the thinning, the rules read as written: the steps of the row of the triple
// above tried in order, the first that applies decides.
bool ThinPixel(const Raster& in, int32_t x, int32_t y) {
    const auto p = [&](int32_t dx, int32_t dy) { return in.At(x + dx, y + dy); };
    // Paper is settled at once, so thinning can remove ink but not add it.
    if (!p(0, 0)) return false;
    // The letter names the row: w two above, a directly above, c the pixel's own, b below. The
    // number is the column offset, with _1 standing for -1 and _2 for -2.
    const bool w_1 = p(-1, -2), w0 = p(0, -2), w1 = p(1, -2);
    const bool a_2 = p(-2, -1), a_1 = p(-1, -1), a0 = p(0, -1), a1 = p(1, -1);
    const bool c_2 = p(-2, 0), c_1 = p(-1, 0), c1 = p(1, 0), c2 = p(2, 0);
    const bool b_2 = p(-2, 1), b_1 = p(-1, 1), b0 = p(0, 1), b1 = p(1, 1);
    const auto below = [&](int pattern) { return Is(b_1, b0, b1, pattern); };
    const bool twoAboveEmpty = !w_1 && !w0 && !w1, twoAboveFull = w_1 && w0 && w1;
    // A pixel with nothing beside or below it, such as the lower tip of a stroke. The cases with
    // ink above test it first, except pattern 5, where the pixel is the link between its two upper
    // neighbours.
    const bool stepE = !c_1 && !c1 && below(0);
    constexpr bool kRemoved = false, kStays = true;
    switch ((a_1 ? 4 : 0) + (a0 ? 2 : 0) + (a1 ? 1 : 0)) {
    case 0:
        // A pixel with nothing above or beside it stays when it joins ink at its lower left and
        // lower right; removing it would part the two. An isolated pixel has no such pair and
        // goes.
        if (!c_1 && !c1) return below(5) ? kStays : kRemoved;
        if (c1 && !c_1) return below(4) || below(5) ? kStays : kRemoved;
        if (c_1 && !c1) return below(1) || below(3) || below(5) ? kStays : kRemoved;
        // An inner pixel of a top edge goes when the row below is full, because that row carries
        // the line on. With a gap below, it stays.
        return below(7) ? kRemoved : kStays;
    case 1:
        if (stepE) return kRemoved;
        if (c1 && !c_1 && !(below(4) || below(5))) return kRemoved;
        if (c_1 && c1 && !c_2 && b0 && !b_1) return kRemoved;
        if (c_1 && c1 && below(7)) return kRemoved;
        return kStays;
    case 2:
        if (stepE) return kRemoved;
        if (c1 && !c_1 && (below(0) || below(1) || below(3) || below(7))) return kRemoved;
        if (c_1 && !c1 && below(0)) return kRemoved;
        if (twoAboveEmpty && c_1 && !c1 && below(6)) return kRemoved;
        if (c_1 && c1 && !c_2 && !b_1 && !b0) return kRemoved;
        // The remaining removal needs ink in the row two above, so an empty triple there decides
        // for staying. The tests before this line must run first, since they can remove the pixel
        // even then.
        if (twoAboveEmpty) return kStays;
        if (c_2 && c_1 && c1 && below(4)) return kRemoved;
        return kStays;
    case 3:
        if (stepE) return kRemoved;
        if (c1 && !c_1 && (below(0) || below(1) || below(3) || below(7))) return kRemoved;
        if (w0 && !a_2 && !a_1 && c_1 && !c_2 && !c1 && !b_2 && !b_1 && !b0 && !b1) return kRemoved;
        if (c_1 && c1 && !c_2 && (below(0) || below(1))) return kRemoved;
        return kStays;
    case 4:
        if (stepE) return kRemoved;
        if (c_1 && !c1 && !b0 && !b1) return kRemoved;
        if (c_2 && c_1 && !c1 && (below(2) || below(6) || below(7))) return kRemoved;
        if (c_2 && c_1 && c1 && below(7)) return kRemoved;
        return kStays;
    case 5:
        // With ink at both upper corners and a gap between them, the pixel goes when ink on its
        // left, right and below surrounds it; otherwise it may be what holds the corners together.
        return c_2 && c_1 && c1 && b0 ? kRemoved : kStays;
    case 6:
        if (stepE) return kRemoved;
        if (c1 && !c_1 && !(below(4) || below(5))) return kRemoved;
        if (c_1 && !c1 && below(0)) return kRemoved;
        if (c_2 && c_1 && !c1 && (below(4) || below(6))) return kRemoved;
        if (w0 && c_2 && c_1 && !c1 && !c2 && below(7)) return kRemoved;
        // Here ink two rows above counts if it is straight up or to the right; ink at the upper
        // left alone still leaves the pixel in place.
        if (!w0 && !w1) return kStays;
        if (c_1 && c1 && below(0)) return kRemoved;
        return kStays;
    default:
        if (stepE) return kRemoved;
        if (c1 && !c_1 && (below(0) || below(1) || below(3) || below(7))) return kRemoved;
        if (twoAboveFull && c_1 && !c1 && below(0)) return kRemoved;
        if (c_2 && c_1 && !c1 && below(4)) return kRemoved;
        if (twoAboveFull && c_2 && c_1 && !c1 && !c2 && b_1 && b0) return kRemoved;
        // An inner pixel of a bottom edge goes when there is ink two rows above. A bar three rows
        // thick therefore loses its top and bottom rows in one pass, while a bar of two rows keeps
        // its lower one.
        if (w0 && c_1 && c1 && below(0)) return kRemoved;
        if (w0 && c_1 && c1 && c2 && below(1)) return kRemoved;
        if (twoAboveFull && c_2 && c_1 && c1 && below(4)) return kRemoved;
        return kStays;
    }
}

// Each decision reads the unchanged input, so the order of the pixels does not matter. The output
// starts as paper and the loops skip the border, which leaves the outer rows and columns as paper.
Raster ThinByPixels(const Raster& in) {
    Raster out(in.width, in.height);
    for (int32_t y = 1; y + 1 < in.height; ++y)
        for (int32_t x = 1; x + 1 < in.width; ++x) out.Set(x, y, ThinPixel(in, x, y));
    return out;
}

// The smoothing read as written, pixel by pixel, the row above taken from the output.
Raster SmoothByPixels(const Raster& in) {
    // Starting from a copy keeps column 0 and the last row as they were, since the loops do not
    // visit them.
    Raster out = in;
    for (int32_t y = 0; y + 1 < in.height; ++y) {
        for (int32_t x = 1; x < in.width; ++x) {
            const auto u = [&](int32_t dx) { return y > 0 && out.At(x + dx, y - 1); };
            const auto c = [&](int32_t dx) { return in.At(x + dx, y); };
            const auto d = [&](int32_t dx) { return in.At(x + dx, y + 1); };
            // The triples use the same 4, 2, 1 weights as Is. The pixel's own row and the row
            // below come from the input, so a pixel just changed on the left does not affect the
            // next one.
            const int up = (u(-1) ? 4 : 0) + (u(0) ? 2 : 0) + (u(1) ? 1 : 0);
            const int cur = (c(-1) ? 4 : 0) + (c(0) ? 2 : 0) + (c(1) ? 1 : 0);
            const int down = (d(-1) ? 4 : 0) + (d(0) ? 2 : 0) + (d(1) ? 1 : 0);
            bool v = c(0);
            if (up == 0) {
                // Top corners: in a row ..####.. under an empty one, column 2 gives cur = 3. With
                // ink below it and paper at its lower left it is cut; the second half mirrors this
                // for the right end.
                if ((cur == 3 && d(0) && !d(-1)) || (cur == 6 && d(0) && !d(1))) v = false;
            } else if (up == 1) {
                // Fills the notch whose wall rises on the right. The pixel itself is left out of
                // the test, which changes nothing because ink already stays ink; the next branch
                // is the mirror image.
                if (c(1) && !c(-1) && down == 7) v = true;
            } else if (up == 4) {
                if (cur == 4 && down == 7) v = true;
            } else if (up == 7) {
                // Fills a one-pixel dent under a full row when ink runs down one side and the rest
                // below is paper.
                if ((cur == 1 && down == 1) || (cur == 4 && down == 4)) v = true;
            } else {
                // Patterns 2, 3, 5 and 6 arrive here. These are bottom corners, cut when the row
                // below is empty; pattern 5 has no ink straight above and so passes through
                // unchanged.
                if (u(0) && !u(-1) && cur == 3 && down == 0) v = false;
                if (u(0) && !u(1) && cur == 6 && down == 0) v = false;
            }
            out.Set(x, y, v);
        }
    }
    return out;
}

// Random strokes and blobs of a few densities, 200 pixels wide so that rows cross the
// 64-pixel words at odd places.
Raster RandomRaster(uint32_t seed, int density) {
    std::mt19937 random(seed);
    Raster r(200, 60);
    for (int32_t y = 0; y < r.height; ++y)
        for (int32_t x = 0; x < r.width; ++x) r.Set(x, y, static_cast<int>(random() % 100) < density);
    for (int k = 0; k < 12; ++k) {
        // The filled rectangles give the rules for solid areas something to work on, which
        // scattered pixels seldom do. The right end can reach 189 + 13 = 202 and is clipped to
        // 200; the lower end reaches 49 + 9 = 58 at most.
        const int32_t x0 = static_cast<int32_t>(random() % 190), y0 = static_cast<int32_t>(random() % 50);
        const int32_t w = 2 + static_cast<int32_t>(random() % 12), h = 2 + static_cast<int32_t>(random() % 8);
        for (int32_t y = y0; y < std::min(y0 + h, r.height); ++y)
            for (int32_t x = x0; x < std::min(x0 + w, r.width); ++x) r.Set(x, y, true);
    }
    return r;
}

TEST_F(ScanFiltersTest, WordWideThinningAndSmoothingEqualThePixelRules) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // Seeds 1 to 8 give densities from 7 to 56 percent in steps of 7; then the remainder
        // wraps, seed 9 giving 3 and seed 12 giving 24.
        const Raster in = RandomRaster(seed, static_cast<int>(seed * 7 % 60));
        PutScan(in);
        ThinScan();
        ASSERT_TRUE(GetScan() == ThinByPixels(in)) << "thinning, seed " << seed << Show(GetScan().ToPicture())
                                                   << Show(ThinByPixels(in).ToPicture());
        // The thinning has replaced the raster file, so the input has to be written again before
        // smoothing.
        PutScan(in);
        SmoothScanEdges();
        ASSERT_TRUE(GetScan() == SmoothByPixels(in)) << "smoothing, seed " << seed;
    }
}

TEST_F(ScanFiltersTest, ARowTheFileDoesNotHoldWholeEndsTheInput) {
    // 6 whole rows and 3 bytes of a seventh: the output holds 6 rows, the last paper.
    Raster in(16, 7);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 16; ++x) in.Set(x, y, true);
    Bytes bytes = in.ToBytes();
    // A row is 2 bytes, so these 13 bytes are six whole rows and half of the seventh, while
    // ScanHeight still says 7.
    bytes.resize(6 * 2 + 1);
    test::WriteFileBytes(Path("Scan0.TMP"), bytes);
    ScanWidth = 16;
    ScanHeight = 7;
    ShrinkScanInk();
    const Bytes out = test::ReadFileBytes(Path("Scan0.TMP"));
    // Row 5 is the last whole row and becomes paper like row 0. In between, 0x7F 0xFE is columns 1
    // to 14, the two edge columns being cleared.
    EXPECT_EQ(out, (Bytes{0, 0, 0x7F, 0xFE, 0x7F, 0xFE, 0x7F, 0xFE, 0x7F, 0xFE, 0, 0}));
}

TEST_F(ScanFiltersTest, AnOutputThatCannotBeWrittenLeavesTheRasterAsItWas) {
    Raster in(32, 12);
    for (int32_t y = 2; y < 10; ++y)
        for (int32_t x = 3; x < 20; ++x) in.Set(x, y, true);
    for (void (*filter)() : {ShrinkScanInk, GrowScanInk, ThinScan, SmoothScanEdges, DoublePixelsOfScan}) {
        PutScan(in);
        const Bytes before = test::ReadFileBytes(Path("Scan0.TMP"));
        // The fault is tied to the work file, so the raster file itself can still be read and
        // compared.
        platform::InjectFault(platform::FileOp::Write, 3, 112, "Scan1.TMP");  // the disk is full
        filter();
        platform::ClearFaults();
        EXPECT_EQ(test::ReadFileBytes(Path("Scan0.TMP")), before);
        EXPECT_FALSE(test::PosixFileExists(Path("Scan1.TMP")));
        // The size matters most for the doubling, which would have left 64 x 24 had it updated the
        // globals despite the failed write.
        EXPECT_EQ(ScanWidth, 32);
        EXPECT_EQ(ScanHeight, 12);
    }
}

// ---- Commands -------------------------------------------------------------------------------------

TEST_F(ScanFiltersTest, TheFilterCommandsAskFirstAndNoChangesNothing) {
    // A 3 x 3 square is changed by each of the four filters, so an unchanged raster after No means
    // that the filter did not run.
    Raster in(16, 8);
    for (int32_t y = 3; y <= 5; ++y)
        for (int32_t x = 6; x <= 8; ++x) in.Set(x, y, true);
    struct Case {
        const char* what;
        void (*command)();
    };
    for (const Case& c : {Case{"shrink", RunShrinkScanInk}, Case{"grow", RunGrowScanInk},
                          Case{"outline", RunScanInkOutline}, Case{"thin", ThinScanRaster}}) {
        PutScan(in);
        // The answer is queued before the command runs, because the command asks its question and
        // returns within the one call.
        script::PushBoxAnswer(kIdNo);
        c.command();
        EXPECT_TRUE(GetScan() == in) << c.what;
        script::PushBoxAnswer(kIdYes);
        c.command();
        EXPECT_FALSE(GetScan() == in) << c.what;
    }
    // Without a raster nothing is asked.
    const size_t asked = script::BoxesShown().size();
    ScanWidth = 0;
    RunGrowScanInk();
    EXPECT_EQ(script::BoxesShown().size(), asked);
}

// ---- Polygon ---------------------------------------------------------------------------------------

TEST_F(ScanFiltersTest, PolygonSpansAreTheCrossingsTakenInPairs) {
    // A square of corners (10, 5) .. (20, 15) and a V shape with two spans on one row.
    std::vector<TScanCorner> square{{10, 5}, {20, 5}, {20, 15}, {10, 15}, {10, 5}};
    std::vector<int32_t> spans;
    ScanPolygonSpans(square, 8, spans);
    EXPECT_EQ(spans, (std::vector<int32_t>{10, 20}));
    // The row of the lower corners is outside although the row of the upper ones is inside: the
    // crossings are taken a little below the row's number, at 15.2 here, past the bottom edge.
    ScanPolygonSpans(square, 15, spans);
    EXPECT_TRUE(spans.empty());
    ScanPolygonSpans(square, 4, spans);
    EXPECT_TRUE(spans.empty());
    std::vector<TScanCorner> vee{{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}, {0, 0}};
    ScanPolygonSpans(vee, 5, spans);
    // Edges cross row 5.2 at 5.2, 14.8, 25.2 and 34.8.
    EXPECT_EQ(spans, (std::vector<int32_t>{5, 15, 25, 35}));
}

TEST_F(ScanFiltersTest, APolygonSetsClearsOrInvertsThePixelsInside) {
    Raster in(32, 20);
    // The inked row 10 crosses the box, so setting, clearing and inverting each meet both ink and
    // paper, and the row outside columns 4 to 12 shows that nothing else is touched.
    for (int32_t x = 0; x < 32; ++x) in.Set(x, 10, true);
    const std::vector<TScanCorner> box{{4, 2}, {12, 2}, {12, 14}, {4, 14}};
    PutScan(in);
    ChangeScanPolygon(box, 1);
    Raster expected = in;
    // Columns 4 and 12 both belong to the span, but row 14 of the lower corners does not, so the
    // box covers rows 2 to 13.
    for (int32_t y = 2; y < 14; ++y)
        for (int32_t x = 4; x <= 12; ++x) expected.Set(x, y, true);
    EXPECT_TRUE(GetScan() == expected) << Show(GetScan().ToPicture());

    PutScan(in);
    ChangeScanPolygon(box, 0);
    expected = in;
    for (int32_t x = 4; x <= 12; ++x) expected.Set(x, 10, false);
    EXPECT_TRUE(GetScan() == expected) << Show(GetScan().ToPicture());

    PutScan(in);
    // Inverting twice must restore the raster exactly, which also needs both calls to pick the
    // same pixels.
    ChangeScanPolygon(box, 2);
    ChangeScanPolygon(box, 2);
    EXPECT_TRUE(GetScan() == in);

    // Two corners change nothing.
    ChangeScanPolygon({{0, 0}, {30, 19}}, 1);
    EXPECT_TRUE(GetScan() == in);
}

// The program's window showing a 64 x 48 raster of paper at 4 screen pixels a pixel; the user
// clicks at raster pixels.
class ScanPolygonCommandTest : public ScanFiltersTest {
protected:
    // Set in the constructor because the test framework calls SetUp after it, and the base SetUp
    // reads the flag.
    ScanPolygonCommandTest() { withWindow_ = true; }
    void SetUp() override {
        ScanFiltersTest::SetUp();
        GraphicArea = TScreenRect{1, 40, 52, 347, 280};
        PutScan(Raster(64, 48));
        SetScanZoom(4.0f);
        ViewMinX = 0;
        ViewMinY = 0;
        // The far corner of the view is the size of the drawing area in screen pixels divided by
        // the scale, so the zoom has to be set beforehand.
        ViewMaxX = (GraphicArea.X2 - GraphicArea.X1) / ViewScaleX;
        ViewMaxY = (GraphicArea.Y2 - GraphicArea.Y1) / ViewScaleY;
        p_ = GetScanPixelSize();
        script::SetDeliverOnWait(true);
    }
    // A click at column x, row y from the top.
    void ClickAt(float x, float y, script::Button b = script::Button::Left) {
        // Raster rows count downwards and the drawing's y upwards, hence 48 - y with the raster's
        // 48 rows: row 4 lies 44 pixels above the bottom. The factor p_ turns pixels into drawing
        // units.
        script::Click(b, test::ScreenXOf(x * p_), test::ScreenYOf((48 - y) * p_));
    }
    float p_ = 0;
};

TEST_F(ScanPolygonCommandTest, CornersClickedAndConfirmedSetThePixelsInside) {
    // The clicks are queued first and consumed inside EditScanPolygon. Four left clicks give the
    // corners, the first right click ends the outline, and the next click answers: left accepts,
    // right refuses.
    ClickAt(8, 4);
    ClickAt(24, 4);
    ClickAt(24, 20);
    ClickAt(8, 20);
    ClickAt(40, 40, script::Button::Right);
    ClickAt(40, 40, script::Button::Right);  // not confirmed
    EditScanPolygon(1);
    // An empty queue shows that the command took the refusing click as well, so nothing is left
    // over to disturb the second round.
    EXPECT_EQ(script::PendingEvents(), 0u);
    EXPECT_TRUE(GetScan() == Raster(64, 48));

    ClickAt(8, 4);
    ClickAt(24, 4);
    ClickAt(24, 20);
    ClickAt(8, 20);
    ClickAt(40, 40, script::Button::Right);
    ClickAt(40, 40);
    EditScanPolygon(1);
    const Raster out = GetScan();
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            EXPECT_EQ(out.At(x, y), y >= 4 && y < 20 && x >= 8 && x <= 24) << x << ", " << y;
}

}  // namespace
}  // namespace zevo

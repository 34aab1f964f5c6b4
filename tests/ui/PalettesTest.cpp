/*
 * Checks how the 246-entry screen palette is filled, turned into lookup tables and drawn, by
 * comparing exact colours. The first fixture draws into a small memory context; results are read
 * back as palette entries through Entry, as pixels through Pixel and as settings in ParamStore.
 * The palette, its size and the store are globals, so SetUp resets and fills them before each
 * test. A drawing test loads a palette first, because its expected pixels are taken from the
 * entries held at that moment. The second fixture drives the scheme menu with mouse and key input
 * queued in advance.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 120;
// A pixel that still has this value after a drawing call was not drawn on, which is how the tests
// prove where a shape ends.
constexpr uint32_t kBackground = 0x404040;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
// It lies in the namespace of Rgb so that googletest finds it by argument lookup and prints a
// failed colour as numbers.
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << "(" << c.r << "," << c.g << "," << c.b << ")"; }

// Reads the palette record itself, not the context, so it shows what was loaded even when nothing
// has been drawn.
Rgb Entry(int i) {
    const TPaletteEntry& e = LogPalette->entries[i];
    return Rgb{e.red, e.green, e.blue};
}

// An off-screen context with the palette of the main window (N = 245, 246 entries) and
// a store of factory defaults.
class PalettesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPalettes();
        ResetViewFurniture();
        dc_ = platform::CreateMemoryDc(kWidth, kHeight);
        // A fatal failure here ends SetUp and skips the test body, but googletest still runs
        // TearDown.
        ASSERT_NE(dc_, nullptr);
        DrawDC = dc_;
        GraphicsState = 2;
        ScreenWidth = kWidth - 1;
        ScreenHeight = kHeight - 1;
        LogPalette = new TLogPalette();
        // The count is one more than NumPaletteColours because entry 0 is counted too: 245 gives
        // the indices 0 to 245.
        LogPalette->count = static_cast<uint16_t>(NumPaletteColours + 1);
        InitGreyDibHeader();
        InitTrueColourDibHeader();
        SelectDrawingObjects();
        platform::ClearDc(dc_, kBackground);
        LoadParamStore();
        ASSERT_NE(ParamStore, nullptr);
    }

    void TearDown() override {
        // The drawing objects go first, while DrawDC still names the context; the context is
        // destroyed through dc_, so DrawDC can be cleared before that.
        ReleaseDrawingObjects();
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(dc_);
        delete LogPalette;
        LogPalette = nullptr;
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }

    // The address is worked out anew at each call, so it stays right after LoadParamStore has been
    // called again within a test.
    static uint8_t* Section(int16_t n) { return ParamStore + ParamSectionOffset(n); }
    // The relief kind takes bytes 50 and 51 of section 3, directly before the screen scheme in
    // byte 52. It is copied bytewise, which needs no alignment in the store.
    static void SetReliefKindInStore(int16_t kind) { std::memcpy(Section(3) + 50, &kind, 2); }
    static int16_t ReliefKindInStore() {
        int16_t kind = 0;
        std::memcpy(&kind, Section(3) + 50, 2);
        return kind;
    }
    // Gradients lie 25 bytes apart from the start of section 74, and slot n belongs to relief kind
    // 1010 + n: slot 3 is loaded by kind 1013.
    static void StoreGradient(int n, const TGradientRecord& g) { std::memcpy(Section(74) + 25 * n, &g, 25); }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    static uint32_t Value(const Rgb& c) {
        return platform::MakeColour(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
    }

    platform::Dc* dc_ = nullptr;
};

// ---- The screen palette ------------------------------------------------------------------------

TEST_F(PalettesTest, DefaultPaletteHasTheFixedColoursAndAGreyRamp) {
    // Index 246 is the first one past the 246 counted entries, so this odd colour must survive the
    // call.
    LogPalette->entries[246] = TPaletteEntry{1, 2, 3, 0};
    BuildDefaultPalette();
    // Entries 0 to 31 hold fixed colours and the grey ramp fills 32 to 245, which is 213 steps.
    // Entry 138 is 106 steps up: 106 x 255 / 213 = 126.9, rounded to 127.
    const struct {
        int entry;
        Rgb colour;
    } cases[] = {
        {0, {3, 3, 3}},       {1, {3, 3, 171}},     {4, {203, 11, 11}},  {7, {159, 159, 159}},
        {8, {19, 19, 19}},    {12, {255, 35, 35}},  {15, {255, 255, 255}},
        {16, {3, 3, 99}},     {19, {99, 3, 195}},   {20, {3, 67, 99}},   {31, {99, 195, 195}},
        {32, {0, 0, 0}},      {138, {127, 127, 127}}, {245, {255, 255, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(Entry(c.entry), c.colour) << c.entry;
    EXPECT_EQ(Entry(246), (Rgb{1, 2, 3}));  // only N + 1 entries are loaded
    // The context draws with the new colours.
    SetDrawColour(4);
    DrawLine(10, 10, 12, 10);
    EXPECT_EQ(Pixel(10, 10), Value(Rgb{203, 11, 11}));
}

TEST_F(PalettesTest, ScreenColourSchemesSetPlateBackgroundAndXorColours) {
    struct Case {
        uint8_t stored;
        uint16_t plate, xorColour;
        uint8_t grid;
        uint32_t background;
        uint8_t font;
    };
    // The last row stores 0xFC, whose low three bits are 100 in binary, so it expects the same
    // values as scheme 4.
    const Case cases[] = {
        {0, 261, 261, 1, 0xFFE1E1, 5}, {1, 261, 261, 0, 0xFFE1E1, 5}, {2, 261, 261, 1, 0xFFE1E1, 5},
        {3, 511, 511, 0, 0xFFE1E1, 5}, {4, 274, 261, 0, 0x000000, 7}, {5, 261, 261, 0, 0xFFFFFF, 5},
        {6, 261, 261, 1, 0xFFFFFF, 5}, {7, 511, 511, 0, 0xEBEBEB, 5},
        {0xFC, 274, 261, 0, 0x000000, 7},  // only bits 0 to 2 count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.stored));
        Section(3)[52] = c.stored;
        // The five results start at values that no row expects, so a result that InitScreenPalette
        // failed to write would show up.
        PlateColour = 1;
        XorColour = 1;
        PlateGridVisible = 9;
        ViewBackgroundRgb = 1;
        FontPreviewColour = 1;
        InitScreenPalette();
        EXPECT_EQ(PlateColour, c.plate);
        EXPECT_EQ(XorColour, c.xorColour);
        EXPECT_EQ(PlateGridVisible, c.grid);
        EXPECT_EQ(ViewBackgroundRgb, c.background);
        EXPECT_EQ(FontPreviewColour, c.font);
    }
    // The factory setting is scheme 2; without a store the scheme is 0.
    LoadParamStore();
    // The loop ended on scheme 4, which has the grid value 0, so the 1 expected next shows the
    // reloaded factory setting taking effect.
    ApplyScreenColourScheme();
    EXPECT_EQ(PlateGridVisible, 1);
    ResetParamStore();
    ApplyScreenColourScheme();
    EXPECT_EQ(PlateColour, 261);
}

// ---- Relief colour schemes ---------------------------------------------------------------------

TEST_F(PalettesTest, ReliefSchemesFillTheRampOnly) {
    BuildDefaultPalette();
    struct Case {
        int16_t kind;
        int entry;
        Rgb colour;
    };
    // Kinds 1005, 0 and 1018 give the same grey as 1006. Kind 1007 is its inverse: 255 - 81 = 174
    // at entry 100. Kind 1003 agrees with 1001 read at 287 minus the entry: entry 245 gives 42,
    // and 3 + 4 x 42 = 171.
    const Case cases[] = {
        {1006, 32, {0, 0, 0}},       {1006, 100, {81, 81, 81}},   {1006, 245, {255, 255, 255}},
        {1005, 100, {81, 81, 81}},   {0, 100, {81, 81, 81}},      {1018, 100, {81, 81, 81}},
        {1007, 32, {255, 255, 255}}, {1007, 245, {0, 0, 0}},      {1007, 100, {174, 174, 174}},
        {1001, 32, {131, 3, 131}},   {1001, 64, {255, 3, 255}},   {1001, 128, {255, 3, 3}},
        {1001, 200, {255, 255, 35}}, {1001, 245, {255, 255, 215}},
        {1003, 32, {255, 255, 255}}, {1003, 245, {171, 3, 171}},  // reversed: starts at the white end
        {1002, 32, {3, 3, 131}},     {1002, 100, {3, 147, 111}},  {1002, 150, {91, 255, 3}},
        {1004, 32, {255, 255, 255}},
        {1009, 32, {0, 0, 130}},     {1009, 245, {255, 255, 255}},
        {1008, 32, {0, 0, 0}},       {1008, 245, {170, 85, 0}},
    };
    for (const Case& c : cases) {
        SetReliefPaletteKind(c.kind);
        EXPECT_EQ(Entry(c.entry), c.colour) << c.kind << " entry " << c.entry;
        // Entries 4 and 31 belong to the fixed colours below the ramp, and 31 is the last one
        // before it, so a scheme that started too early would overwrite it.
        EXPECT_EQ(Entry(4), (Rgb{203, 11, 11}));
        EXPECT_EQ(Entry(31), (Rgb{99, 195, 195}));
    }
    // The stored kind.
    SetReliefKindInStore(1007);
    // The loop left kind 1008 with black in entry 32; white can therefore only come from the kind
    // 1007 just put in the store.
    ApplyReliefPalette();
    EXPECT_EQ(Entry(32), (Rgb{255, 255, 255}));
}

TEST_F(PalettesTest, RampsDoNothingWithFewerThanThirtyTwoColours) {
    BuildDefaultPalette();
    // The ramp starts at entry 32, so a palette of 20 colours has no room for one. The kinds tried
    // cover a colour scheme, a grey scheme and a stored gradient, and the default greys must
    // remain after each.
    NumPaletteColours = 20;
    for (int16_t kind : {1001, 1007, 1010}) SetReliefPaletteKind(kind);
    SetBackgroundPicturePalette();
    EXPECT_EQ(Entry(32), (Rgb{0, 0, 0}));
    EXPECT_EQ(Entry(100), (Rgb{81, 81, 81}));
}

TEST_F(PalettesTest, AGradientOfZerosIsGrey) {
    const TGradientRecord zero{0, 0, 0, 0, 0, 0, 0};
    TRgbTriple table[256];
    BuildGradientTable(zero, table);
    // ASSERT stops at the first bad entry instead of reporting up to 256 of them. Besides being
    // grey, the table may not fall from one entry to the next.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(table[i].red, table[i].green) << i;
        ASSERT_EQ(table[i].red, table[i].blue) << i;
        if (i > 0) {
            ASSERT_GE(table[i].red, table[i - 1].red) << i;
        }
    }
    EXPECT_EQ(table[0].red, 0);
    EXPECT_EQ(table[64].red, 63);
    // The table is close to the index but not equal to it: 64 gives 63, and the last entry stops
    // at 253, short of full white.
    EXPECT_EQ(table[255].red, 253);
}

TEST_F(PalettesTest, StoredGradientsLoadByKindAndRunBackwardsWhenReversed) {
    BuildDefaultPalette();
    const TGradientRecord warm{127, 40, -127, 0, 40, 0, 0};
    TRgbTriple table[256];
    BuildGradientTable(warm, table);
    // Makes sure the gradient is visibly coloured, so the comparisons below could not pass with a
    // grey ramp.
    EXPECT_GT(table[200].red, table[200].blue);

    StoreGradient(3, warm);
    SetReliefPaletteKind(1013);
    // The 214 ramp entries sample a table of 256, and the two ends must meet: entry 32 takes table
    // entry 0 and entry 245 takes 255.
    EXPECT_EQ(Entry(32), (Rgb{table[0].red, table[0].green, table[0].blue}));
    EXPECT_EQ(Entry(245), (Rgb{table[255].red, table[255].green, table[255].blue}));
    // Entry 100 takes table entry rounded(68 x 255 / 213) = 81.
    EXPECT_EQ(Entry(100), (Rgb{table[81].red, table[81].green, table[81].blue}));

    TGradientRecord reversed = warm;
    reversed.Reversed = 1;
    StoreGradient(7, reversed);
    // The expected colours still come from the table built without the flag. Reversal mirrors the
    // index, so entry 100 takes 255 - 81 = 174 instead of 81.
    SetReliefPaletteKind(1017);
    EXPECT_EQ(Entry(32), (Rgb{table[255].red, table[255].green, table[255].blue}));
    EXPECT_EQ(Entry(100), (Rgb{table[174].red, table[174].green, table[174].blue}));
}

TEST_F(PalettesTest, BackgroundPictureRampFollowsTheContrast) {
    BuildDefaultPalette();
    struct Case {
        int16_t contrast;
        int entry, grey;
    };
    // The values for contrast 8 fit a start of 255 x (1 - 8 / 10) = 51 and a rise of 10 / 8 per
    // entry: entry 36 gives 51 + 4 x 1.25 = 56. Contrast 10 starts at 0 and rises by 1, so entry
    // 100 gives 68. Results are held within 0 to 255.
    const Case cases[] = {
        {8, 32, 51},   {8, 33, 52},   {8, 36, 56},   {8, 200, 255}, {8, 245, 255},
        {10, 32, 0},   {10, 100, 68}, {1, 35, 255},
        {-5, 32, 255}, {-5, 245, 42},
        {0, 32, 255},  {0, 100, 255},              // no contrast: white
        {20, 32, 0},   {20, 245, 0},               // beyond the form's range: kept at 0
    };
    for (const Case& c : cases) {
        BackgroundContrast = c.contrast;
        SetBackgroundPicturePalette();
        EXPECT_EQ(Entry(c.entry), (Rgb{c.grey, c.grey, c.grey})) << c.contrast << " entry " << c.entry;
    }
}

// ---- Tables -----------------------------------------------------------------------------------------

TEST_F(PalettesTest, HeightColourTablesMapHeightsOntoTheRamp) {
    // The scale is the 213 ramp steps (245 - 32) divided by the height range, highest height
    // first: 213 / 100 = 2.13 colours per unit.
    EXPECT_FLOAT_EQ(ReliefColourScale(100, 0), 2.13f);
    EXPECT_FLOAT_EQ(ReliefColourScale(5, 5), 213.0f);  // no range counts as 1
    EXPECT_FLOAT_EQ(ReliefColourScale(3, 9), 213.0f);

    // One byte for each 16-bit value. The filler 7 is no expected result, so an element that was
    // left out would be noticed.
    std::vector<uint8_t> table(65536, 7);
    BuildHeightColourTable(100, 0, table.data());
    EXPECT_EQ(table[0], 16);
    EXPECT_EQ(table[10], 37);  // 16 + 21.3
    EXPECT_EQ(table[100], 229);
    // 16 + 200 x 2.13 = 442 does not fit in a byte, so the value is held at 255 rather than
    // wrapping round.
    EXPECT_EQ(table[200], 255);
    EXPECT_EQ(table[65535], 255);

    // The index counts from the lowest height, not from zero: with both limits at 7, index 0 still
    // gets the base 16. The range counts as 1, so index 1 gets 16 + 213 = 229.
    BuildHeightColourTable(7, 7, table.data());
    EXPECT_EQ(table[0], 16);
    EXPECT_EQ(table[1], 229);
    EXPECT_EQ(table[2], 255);

    HeightColourBase = 42;
    // The extra factor applies to the slope and not to the base: 10 x 2.13 x 0.5 = 10.65 is added
    // to 42, and 52.65 rounds to 53.
    BuildHeightColourTableScaled(100, 0, table.data(), 0.5f);
    EXPECT_EQ(table[0], 42);
    EXPECT_EQ(table[10], 53);  // 42 + 10.65

    // Below 32 colours nothing is set aside for the fixed entries and the whole count is spread
    // over the range: 20 / 10 = 2.
    NumPaletteColours = 20;
    EXPECT_FLOAT_EQ(ReliefColourScale(10, 0), 2.0f);

    uint32_t grey[256] = {};
    FillGreyRgbTable(grey);
    EXPECT_EQ(grey[0], 0u);
    EXPECT_EQ(grey[1], 0x010101u);
    EXPECT_EQ(grey[255], 0xFFFFFFu);
}

TEST_F(PalettesTest, ExportColourTablesAreIndexedDirectly) {
    const TGradientRecord warm{127, 40, -127, 0, 40, 0, 1};  // reversed, which the export ignores
    StoreGradient(1, warm);
    TRgbTriple warmTable[256];
    BuildGradientTable(warm, warmTable);
    struct Case {
        int16_t kind;
        int i;
        Rgb colour;
        bool clearsReserved;
    };
    // The index is the position in the table, without the offset of 32 used on the screen: grey
    // 100 is simply 100, and kind 1007 gives 255 - 100 = 155. For kind 1001, index 40 gives 3 + 4
    // x 40 = 163.
    const Case cases[] = {
        {1006, 100, {100, 100, 100}, false}, {0, 7, {7, 7, 7}, false},    {1007, 100, {155, 155, 155}, false},
        {1008, 255, {170, 85, 0}, false},    {1008, 1, {1, 0, 0}, false},
        {1009, 0, {0, 0, 130}, true},        {1009, 128, {128, 128, 192}, true},
        {1001, 40, {163, 3, 163}, true},     {1001, 10, {43, 3, 43}, true},  // below 32: towards black
        {1003, 40, {255, 255, 223}, true},   {1003, 10, {255, 255, 255}, true},
        {1002, 150, {91, 255, 3}, true},     {1004, 32, {255, 255, 255}, true},
        {1011, 0, {warmTable[0].red, warmTable[0].green, warmTable[0].blue}, true},
        {1011, 200, {warmTable[200].red, warmTable[200].green, warmTable[200].blue}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " entry " << c.i);
        SetReliefKindInStore(c.kind);
        // The filler 0xAA makes both written and untouched bytes visible, which the checks of the
        // reserved byte and of byte 53 depend on.
        std::vector<uint8_t> head(kBmpHeadWithColours, 0xAA);
        GetReliefPaletteColours(head.data(), head.size());
        // The colour table of a bitmap follows 14 bytes of file header and 40 of info header. Each
        // entry has four bytes in the order blue, green, red, reserved, hence the reversed indices
        // below.
        const uint8_t* e = head.data() + 54 + 4 * c.i;
        EXPECT_EQ((Rgb{e[2], e[1], e[0]}), c.colour);
        EXPECT_EQ(e[3], c.clearsReserved ? 0 : 0xAA);
        EXPECT_EQ(head[53], 0xAA);  // the head before the table is left alone
    }
    // A buffer one byte too short must be left wholly untouched, not filled as far as it goes.
    std::vector<uint8_t> small(kBmpHeadWithColours - 1, 0xAA);
    GetReliefPaletteColours(small.data(), small.size());
    EXPECT_EQ(small, std::vector<uint8_t>(kBmpHeadWithColours - 1, 0xAA));
}

// ---- Drawing the ramp ---------------------------------------------------------------------------------

TEST_F(PalettesTest, PaletteScaleRunsFromTheTopEntryDownAndIsTicked) {
    BuildDefaultPalette();
    SetReliefPaletteKind(1001);
    // The arguments are left, top, height and width. The height counts steps, so 80 gives the 81
    // rows 10 to 90, while the width 20 gives the columns 100 to 119.
    DrawPaletteScale(100, 10, 80, 20);
    EXPECT_EQ(Pixel(100, 10), Value(Entry(245)));
    EXPECT_EQ(Pixel(119, 10), Value(Entry(245)));
    EXPECT_EQ(Pixel(120, 10), kBackground);  // lines leave out their end
    EXPECT_EQ(Pixel(110, 90), Value(Entry(32)));
    EXPECT_EQ(Pixel(110, 50), Value(Entry(32 + 106)));  // rounded(40 x 213 / 80): 106.5 to even
    EXPECT_EQ(Pixel(110, 91), kBackground);
    EXPECT_EQ(PaletteScaleShown, 1);
    // Ticks left of the scale at rows 10, 29, 49, 69, 89 (q = 20), 4 or 2 or 3 pixels long.
    EXPECT_EQ(Pixel(99, 10), 0u);
    EXPECT_EQ(Pixel(96, 10), 0u);
    EXPECT_EQ(Pixel(98, 29), 0u);
    // A tick's length is fixed by its last black pixel and the first background pixel beyond it:
    // 98 black and 97 clear means two pixels.
    EXPECT_EQ(Pixel(97, 29), kBackground);
    EXPECT_EQ(Pixel(97, 49), 0u);
    EXPECT_EQ(Pixel(96, 49), kBackground);
    EXPECT_EQ(Pixel(96, 89), 0u);
}

TEST_F(PalettesTest, PaletteBarOnlyWhenPlacedAndWithEnoughColours) {
    BuildDefaultPalette();
    // No position has been set yet, so nothing may be drawn. The next call has a position but too
    // few colours and must also draw nothing.
    DrawPaletteBar();
    EXPECT_EQ(Pixel(95, 5), kBackground);
    PaletteBarX = 100;
    NumPaletteColours = 16;
    DrawPaletteBar();
    EXPECT_EQ(Pixel(90, 12), kBackground);
    EXPECT_EQ(PaletteScaleShown, 0);
    // Only the colour count changes here, so the count alone must have held the bar back before.
    NumPaletteColours = 245;
    DrawPaletteBar();
    EXPECT_EQ(Pixel(90, 12), 0xFFDCDCu);
    EXPECT_EQ(Pixel(116, 25), 0xFFDCDCu);
    EXPECT_EQ(Pixel(117, 25), kBackground);
    EXPECT_EQ(Pixel(105, 0), Value(Entry(245)));
    EXPECT_EQ(Pixel(105, 25), Value(Entry(32)));
    EXPECT_EQ(PaletteScaleShown, 1);
}

TEST_F(PalettesTest, StripAndRampRunFromTheTopEntry) {
    BuildDefaultPalette();
    SetReliefPaletteKind(1002);
    // The strip runs from left to right. Column 30 is still drawn and takes entry 32, while row 20
    // is left out because the vertical lines stop short of their end.
    DrawPaletteStrip(10, 10, 30, 20);
    EXPECT_EQ(Pixel(10, 10), Value(Entry(245)));
    EXPECT_EQ(Pixel(30, 19), Value(Entry(32)));
    EXPECT_EQ(Pixel(20, 15), Value(Entry(32 + 106)));  // rounded(10 x 213 / 20) = 106.5 -> 106
    EXPECT_EQ(Pixel(20, 20), kBackground);

    // This call replaces the loaded scheme 1002 with its own, so the Entry values compared below
    // are those of the new ramp.
    DrawPaletteRamp(0, 50, 0, 80, kHeight - 1);
    EXPECT_EQ(Entry(32), (Rgb{0, 0, 130}));  // blue to white is loaded
    EXPECT_EQ(Pixel(50, 0), Value(Entry(245)));
    EXPECT_EQ(Pixel(79, kHeight - 1), Value(Entry(32)));
    EXPECT_EQ(Pixel(80, 5), kBackground);
}

// ---- The scheme menu ------------------------------------------------------------------------------------

TEST_F(PalettesTest, MenuItemsLoadStoreAndRedrawTheBar) {
    BuildDefaultPalette();
    PaletteBarX = 100;
    // The kinds do not rise with the items: item 4 is 1003 and item 5 is 1002, so the order of
    // this list matters.
    const struct {
        int16_t item, kind;
        Rgb entry32;
    } cases[] = {{1, 1006, {0, 0, 0}},       {2, 1007, {255, 255, 255}}, {3, 1001, {131, 3, 131}},
                 {4, 1003, {255, 255, 255}}, {5, 1002, {3, 3, 131}},     {6, 1004, {255, 255, 255}},
                 {7, 1009, {0, 0, 130}},     {8, 1008, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Clearing before each choice means that the frame pixel found afterwards was drawn by
        // this choice.
        platform::ClearDc(dc_, kBackground);
        ApplyReliefPaletteChoice(c.item);
        EXPECT_EQ(ReliefKindInStore(), c.kind);
        EXPECT_EQ(Entry(32), c.entry32);
        EXPECT_EQ(Pixel(90, 12), 0xFFDCDCu);
    }
    // Numbers outside 1 to 8 change neither the store nor the screen; 1008 is what the last case
    // of the loop above left.
    for (int16_t item : {0, 9, -1}) {
        platform::ClearDc(dc_, kBackground);
        ApplyReliefPaletteChoice(item);
        EXPECT_EQ(ReliefKindInStore(), 1008);
        EXPECT_EQ(Pixel(90, 12), kBackground);
    }
}

// The menu on the dialog screen: with its caption, item i lies at y = Y + 24 + 4 +
// 21 (i - 1) + 10, and the menu's top is 32 pixels above the cursor; the explanation
// lines stand left of the items.
class ReliefPaletteMenuTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPalettes();
        ResetViewFurniture();
        ResetPanels();
        test::SetUpDialogScreen();
        LoadParamStore();
        BuildDefaultPalette();
        CursorX = 100;
        CursorY = 152;
        // The counter is a static and outlives the fixture, so it has to start from zero for each
        // test.
        Called() = 0;
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    static int& Called() {
        static int called = 0;
        return called;
    }
    // Static functions let the lambda set in the test record what it saw without capturing
    // anything.
    static TReliefRedrawRoutine& Routine() {
        static TReliefRedrawRoutine routine = nullptr;
        return routine;
    }
    // Item 5 gives 120 + 28 + 84 + 10 = 242 and item 9 gives 326. The 120 is CursorY less 32, so
    // the two must change together.
    static int ItemY(int item) { return 120 + 24 + 4 + 21 * (item - 1) + 10; }
    static constexpr int kItemX = 300;
    static int16_t Kind() {
        int16_t kind = 0;
        std::memcpy(&kind, ParamStore + ParamSectionOffset(3) + 50, 2);
        return kind;
    }
    // Draws nothing; its address serves to check that the menu hands the caller's routine on.
    static void Redraw(const std::string&, uint8_t) {}
};

TEST_F(ReliefPaletteMenuTest, ChoosingAnItemStoresItsKind) {
    // The click is queued before the call because the menu takes its input while
    // ChooseReliefPalette is running.
    test::QueueStages({test::ClickAt(kItemX, ItemY(5))});
    ChooseReliefPalette(Redraw);
    EXPECT_EQ(Kind(), 1002);
    // 131 is the blue of entry 32 in scheme 1002, so the palette was loaded as well as the kind
    // stored.
    EXPECT_EQ(LogPalette->entries[32].blue, 131);
}

TEST_F(ReliefPaletteMenuTest, ItemNineRunsTheGradientListAndCancelChangesNothing) {
    // The list stores the gradient it was left with; the menu keeps that choice.
    ChooseGradientTestSeam = [](TReliefRedrawRoutine redraw) {
        ++Called();
        Routine() = redraw;
        const int16_t kind = 1012;
        std::memcpy(ParamStore + ParamSectionOffset(3) + 50, &kind, 2);
    };
    test::QueueStages({test::ClickAt(kItemX, ItemY(9))});
    ChooseReliefPalette(Redraw);
    EXPECT_EQ(Called(), 1);
    EXPECT_EQ(Routine(), &Redraw);
    EXPECT_EQ(Kind(), 1012);

    // Character 27 is Escape. The kind 1012 from the first run must survive it, and the list must
    // not be entered a second time.
    test::QueueStages({test::Type(27)});
    ChooseReliefPalette(Redraw);
    EXPECT_EQ(Called(), 1);
    EXPECT_EQ(Kind(), 1012);
}

}  // namespace
}  // namespace zevo

// Automatic kerning: pairs drawn side by side into the glyph raster and measured.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/FontFiles.h"
#include "support/TestSupport.h"
#include "text/AutoKerning.h"
#include "text/FontEditorState.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"

namespace zevo {
namespace {

void Put(std::vector<uint8_t>& out, uint8_t code, float x, float y) {
    out.push_back(code);
    const auto* px = reinterpret_cast<const uint8_t*>(&x);
    const auto* py = reinterpret_cast<const uint8_t*>(&y);
    out.insert(out.end(), px, px + 4);
    out.insert(out.end(), py, py + 4);
}
// A vertical stroke at x from y 0 to 10, drawn in `pieces` segments.
test::TFontGlyph Bar(float x, uint16_t advance, int pieces = 1) {
    test::TFontGlyph g;
    g.width = advance;
    Put(g.bytes, 126, x, 0);
    for (int k = 1; k <= pieces; ++k) Put(g.bytes, 127, x, 10.0f * k / pieces);
    return g;
}

class AutoKerningTest : public test::ProgramFolderTest {
protected:
    void Font(const std::map<uint16_t, test::TFontGlyph>& glyphs) {
        test::TFontDescription d;
        d.glyphs = glyphs;
        d.withPairTable = true;
        test::WriteFileBytes(Path("K.HZE"), test::MakeFontBytes(d));
        FontEditorState.FontFile = "K.HZE";
        FontEditorState.Loaded = kFontLoaded;
        ReleaseFont();
        LoadFont("K.HZE");
    }
    // The font as the file holds it now.
    void Reload() {
        ReleaseFont();
        LoadFont("K.HZE");
    }
};

TEST_F(AutoKerningTest, WithoutFreeSpaceAPairClosesUpToItsSmallestGap) {
    // Two bars of advance 2 with their strokes in the middle: 2 mm apart, the whole window
    // free, so the pair moves together by the gap: -2.0 mm.
    Font({{'I', Bar(1, 200)}, {'H', Bar(1, 200, 6000)}, {',', Bar(1, 200)}, {'J', Bar(0, 0)}});
    ASSERT_GT(KerningClassOf(','), 0);
    ASSERT_GT(KerningClassOf('J'), 0);
    ComputeAutoKerning(FontEditorState, 1, 0.0f);
    Reload();
    EXPECT_EQ(GetKerning('I', 'I'), -20);
    // A glyph of 5000 points or more is drawn through a file and measures the same.
    EXPECT_EQ(GetKerning('H', 'I'), -20);
    EXPECT_EQ(GetKerning('I', 'H'), -20);
    // A left comma gets no pair value; a right character of advance 0 is skipped at Fr 0.
    EXPECT_EQ(GetKerning(',', 'I'), 0);
    EXPECT_EQ(GetKerning('I', 'J'), 0);
    EXPECT_EQ(test::ReadFileBytes(Path("K.HZE"))[1654], 0);
}

TEST_F(AutoKerningTest, TheFreeSpaceIsStoredInTheHeaderByteWithinWhatItHolds) {
    const struct {
        float fr;
        uint8_t stored;
    } cases[] = {{1.2f, 120}, {0.5f, 50}, {2.55f, 255}, {4.0f, 255}, {-1.0f, 0}};
    for (const auto& c : cases) {
        Font({{'I', Bar(1, 200)}});
        ComputeAutoKerning(FontEditorState, 1, c.fr);
        EXPECT_EQ(test::ReadFileBytes(Path("K.HZE"))[1654], c.stored) << c.fr;
    }
    // With free space the pair keeps more room than at Fr 0 (the free share weighs in).
    Font({{'I', Bar(1, 200)}});
    ComputeAutoKerning(FontEditorState, 1, 1.2f);
    Reload();
    EXPECT_GT(GetKerning('I', 'I'), -20);
}

TEST_F(AutoKerningTest, ModeZeroFillsTheBuiltInPairValues) {
    Font({{'A', Bar(1, 200)}, {'V', Bar(1, 200)}, {'I', Bar(1, 200)}});
    const int16_t index = FindKerningPair('A', 'V');
    ASSERT_GE(index, 0);
    ComputeAutoKerning(FontEditorState, 0, 0.0f);
    EXPECT_EQ(CurrentFontHeader.PairValues[index], -20);
    EXPECT_EQ(static_cast<int8_t>(test::ReadFileBytes(Path("K.HZE"))[1398 + index]), -20);
}

TEST_F(AutoKerningTest, EscapeKeepsTheValuesSoFarAndTheHeader) {
    Font({{'I', Bar(1, 200)}, {'H', Bar(1, 200)}});
    test::OpenTestWindow(1024, 768);
    platform::script::TypeChar(27);
    platform::script::PushBoxAnswer(platform::IDYES);
    ComputeAutoKerning(FontEditorState, 1, 0.3f);
    Reload();
    EXPECT_EQ(test::ReadFileBytes(Path("K.HZE"))[1654], 30);
    // The pairs of the first left character ('H') were computed before Escape was seen, the
    // later ones were not.
    EXPECT_NE(GetKerning('H', 'H'), 0);
    EXPECT_NE(GetKerning('H', 'I'), 0);
    EXPECT_EQ(GetKerning('I', 'H'), 0);
    EXPECT_EQ(GetKerning('I', 'I'), 0);
}

TEST_F(AutoKerningTest, TheDecoderNeverFillsTheRecordBuffer) {
    Font({{'H', Bar(1, 200, 6000)}, {'I', Bar(1, 200, 3)}});
    RecordBufferHold hold;
    TGlyphPlacement p{};
    p.Code = 'I';
    p.X = 5;
    p.Scale = 1;
    p.WidthFactor = 1;
    int32_t count = 0;
    DecodeGlyphToBuffer(p, count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(RecordBuffer[0].Op, 11);
    EXPECT_FLOAT_EQ(static_cast<float>(RecordBuffer[3].X), 6.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(RecordBuffer[3].Y), 10.0f);
    p.Code = 'H';
    DecodeGlyphToBuffer(p, count);
    EXPECT_EQ(count, kKerningBufferPoints);
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

TEST_F(AutoKerningTest, WithoutAFontTheEditorOnlyShowsMessage390) {
    FontEditorState.FontFile.clear();
    FontEditorState.Loaded = kNoFontLoaded;
    platform::script::PushBoxAnswer(platform::IDOK);
    RunKerningEditor(FontEditorState, 1);
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    EXPECT_EQ(platform::script::BoxesShown()[0].text, "Kein Zeichensatz geladen!");
}

}  // namespace
}  // namespace zevo

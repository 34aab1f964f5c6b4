// Outline fonts: every character of a font machined into tool paths and stored as the
// character of a new font.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "machining/OutlineFont.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/FontFiles.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"

namespace zevo {
namespace {

void Put(std::vector<uint8_t>& out, uint8_t code, float x, float y) {
    out.push_back(code);
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&x), reinterpret_cast<const uint8_t*>(&x) + 4);
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&y), reinterpret_cast<const uint8_t*>(&y) + 4);
}
// A closed square of side 6 with its corner at the origin.
test::TFontGlyph Square() {
    test::TFontGlyph g;
    g.width = 600;
    Put(g.bytes, 126, 0, 0);
    Put(g.bytes, 127, 6, 0);
    Put(g.bytes, 127, 6, 6);
    Put(g.bytes, 127, 0, 6);
    Put(g.bytes, 127, 0, 0);
    return g;
}
// A single stroke: a move and one line, too few points to machine.
test::TFontGlyph Stroke() {
    test::TFontGlyph g;
    g.width = 100;
    Put(g.bytes, 126, 0, 0);
    Put(g.bytes, 127, 0, 8);
    return g;
}

class OutlineFontTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
    }
    void Font(const std::string& name, const std::map<uint16_t, test::TFontGlyph>& glyphs) {
        test::TFontDescription d;
        d.glyphs = glyphs;
        test::WriteFileBytes(Path(name), test::MakeFontBytes(d));
        FontEditorState.FontFile = name;
        FontEditorState.Loaded = kFontLoaded;
        ReleaseFont();
        LoadFont(name);
    }
    static std::vector<TVectorRecord> Glyph(uint16_t code) {
        std::vector<TVectorRecord> out;
        TGlyphReader reader;
        if (!reader.Open(code, true)) return out;
        TVectorRecord r{};
        while (reader.Next(r)) out.push_back(r);
        return out;
    }
};

TEST_F(OutlineFontTest, TheTargetNameTurnsItsFirstLetter) {
    const struct {
        const char* font;
        const char* target;
    } cases[] = {{"ABC.HZE", "GBC.HZE"}, {"GOTHIC.HZE", "ZOTHIC.HZE"}, {"ZEN.HZE", "GEN.HZE"},
                 {"C:\\FONTS\\ARIAL.HZE", "GRIAL.HZE"}, {"", "KeinName.HZE"}};
    for (const auto& c : cases) EXPECT_EQ(MakeOutlineFontName(c.font), c.target) << c.font;
}

TEST_F(OutlineFontTest, CancellingTheDialogLeavesTheFontUnchanged) {
    Font("ABC.HZE", {{'O', Square()}});
    const auto before = test::ReadFileBytes(Path("ABC.HZE"));
    test::QueueStages({test::Type(27)});  // Esc in the distance field
    ConvertAllGlyphs(FontEditorState);
    EXPECT_EQ(FontEditorState.FontFile, "ABC.HZE");
    EXPECT_EQ(test::ReadFileBytes(Path("ABC.HZE")), before);
    EXPECT_FALSE(test::PosixFileExists(Path("GBC.HZE")));
}

TEST_F(OutlineFontTest, EveryCharacterBecomesItsToolPathsInTheNewFont) {
    Font("ABC.HZE", {{'O', Square()}, {'I', Stroke()}});
    const auto before = test::ReadFileBytes(Path("ABC.HZE"));
    TOutlineFontSettings settings = DefaultOutlineFontSettings();
    settings.Target = "GBC.HZE";
    settings.Distance = 0.5f;
    settings.Step = 0.5f;
    platform::script::PushBoxAnswer(platform::IDOK);  // the report
    EXPECT_EQ(ConvertGlyphsToOutlines(FontEditorState, settings), 1);
    EXPECT_EQ(FontEditorState.FontFile, "GBC.HZE");
    EXPECT_EQ(CurrentFontFile.str(), "GBC.HZE");
    // The source font is untouched; the new one holds paths inside the square, snapped to
    // 0.001 mm (no arc tolerance), and the stroke with too few points as it was.
    EXPECT_EQ(test::ReadFileBytes(Path("ABC.HZE")), before);
    const auto paths = Glyph('O');
    ASSERT_GT(paths.size(), 4u);
    for (const TVectorRecord& r : paths) {
        if (r.Op != 10 && r.Op != 11) continue;  // arcs of rounded corners carry radius and angles
        const double x = r.X, y = r.Y;
        EXPECT_GT(x, 0.4);
        EXPECT_LT(x, 5.6);
        EXPECT_GT(y, 0.4);
        EXPECT_LT(y, 5.6);
        EXPECT_NEAR(x * 1000, std::nearbyint(x * 1000), 1e-2);
    }
    const auto stroke = Glyph('I');
    ASSERT_EQ(stroke.size(), 2u);
    EXPECT_FLOAT_EQ(static_cast<float>(stroke[1].Y), 8.0f);
    // The settings went into section 36.
    uint8_t stored[12] = {};
    ReadParamSection(kOutlineFontSection, stored, sizeof stored);
    float distance = 0;
    std::memcpy(&distance, stored, 4);
    EXPECT_EQ(distance, 0.5f);
    EXPECT_EQ(stored[9], 'D');
    ASSERT_FALSE(platform::script::BoxesShown().empty());
    EXPECT_EQ(platform::script::BoxesShown().back().text.substr(0, 2), "1 ");
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

TEST_F(OutlineFontTest, TheDialogAcceptedWithItsValuesConvertsIntoTheNamedFont) {
    Font("ABC.HZE", {{'O', Square()}});
    // Enter through the distance and the step, then the first item of each choice list (it
    // opens at the pointer, its first item 38 pixels below and 12 right of it); the last
    // list's choice accepts the form.
    const auto firstItem = test::ClickWhere([] { return std::make_pair(CursorX + 12, CursorY - 32 + 24 + 4 + 10); });
    test::QueueStages({test::MoveTo(400, 400), test::Type(13), test::Type(13), firstItem, firstItem, firstItem, firstItem});
    platform::script::PushBoxAnswer(platform::IDOK);  // the report
    ConvertAllGlyphs(FontEditorState);
    EXPECT_EQ(FontEditorState.FontFile, "GBC.HZE");
    EXPECT_TRUE(test::PosixFileExists(Path("GBC.HZE")));
    uint8_t stored[12] = {};
    ReadParamSection(kOutlineFontSection, stored, sizeof stored);
    float distance = 0;
    std::memcpy(&distance, stored, 4);
    EXPECT_FLOAT_EQ(distance, 0.15f);
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

TEST_F(OutlineFontTest, EscapeAtThePausePromptStopsAfterTheCurrentCharacter) {
    Font("ABC.HZE", {{'O', Square()}, {'P', Square()}});
    const auto oldP = Glyph('P');
    TOutlineFontSettings settings = DefaultOutlineFontSettings();
    settings.Target = "GBC.HZE";
    settings.Distance = 0.5f;
    settings.Step = 0.5f;
    settings.Pause = 2;
    test::QueueStages({test::Type(27)});               // Esc at the prompt after "O"
    platform::script::PushBoxAnswer(platform::IDYES);  // confirmed
    platform::script::PushBoxAnswer(platform::IDOK);   // the report
    EXPECT_EQ(ConvertGlyphsToOutlines(FontEditorState, settings), 1);
    EXPECT_NE(Glyph('O').size(), oldP.size());
    const auto p = Glyph('P');
    ASSERT_EQ(p.size(), oldP.size());
    for (size_t k = 0; k < p.size(); ++k) EXPECT_EQ(float{p[k].X}, float{oldP[k].X}) << k;
    ASSERT_FALSE(platform::script::BoxesShown().empty());
    EXPECT_NE(platform::script::BoxesShown().back().text.find("Abgebrochen."), std::string::npos);
}

}  // namespace
}  // namespace zevo

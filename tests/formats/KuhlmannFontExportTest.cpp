// The font editor's Kuhlmann exports: SOR programs per character and the ZCOM file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "core/CurveFlattening.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "formats/KuhlmannFontExport.h"
#include "formats/SorProgram.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/FontFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"

namespace zevo {
namespace {

// Appends a 9-byte point record: the code, then the raw bytes of the two floats in the byte order
// of the machine. Arcs need a third number and go through PutArc.
void Put(std::vector<uint8_t>& out, uint8_t code, float x, float y) {
    out.push_back(code);
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&x), reinterpret_cast<const uint8_t*>(&x) + 4);
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&y), reinterpret_cast<const uint8_t*>(&y) + 4);
}
// Copies the first 13 bytes of a TVectorRecord, so it depends on the op byte being followed
// directly by the three floats, without padding. The order is radius, start angle, sweep, with
// angles in radians.
void PutArc(std::vector<uint8_t>& out, float radius, float start, float sweep) {
    const TVectorRecord r{13, radius, start, sweep};
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&r), reinterpret_cast<const uint8_t*>(&r) + 13);
}

class KuhlmannFontExportTest : public test::ProgramFolderTest {
protected:
    // Builds a font file from the glyphs and makes it the editor's loaded font. The name stays
    // K.HZE while the content changes from call to call, so the previous font is released before
    // the new one is loaded.
    void Font(const std::map<uint16_t, test::TFontGlyph>& glyphs) {
        test::TFontDescription d;
        d.glyphs = glyphs;
        test::WriteFileBytes(Path("K.HZE"), test::MakeFontBytes(d));
        FontEditorState.FontFile = "K.HZE";
        FontEditorState.Loaded = kFontLoaded;
        ReleaseFont();
        LoadFont("K.HZE");
    }
    // A glyph "L": move (0, 10), lines to (0, 0) and (4, 0); an "O": a circle of radius 2 about
    // (2, 2), starting at (4, 2).
    static test::TFontGlyph LetterL() {
        test::TFontGlyph g;
        // The width comes back in the END line as hundredths plus 2.5: 600 gives 6 + 2.5 = 8.5,
        // and the 400 of the other letter gives 6.5.
        g.width = 600;
        Put(g.bytes, 126, 0, 10);
        Put(g.bytes, 127, 0, 0);
        Put(g.bytes, 127, 4, 0);
        return g;
    }
    static test::TFontGlyph LetterO() {
        test::TFontGlyph g;
        g.width = 400;
        Put(g.bytes, 126, 4, 2);
        // The arc holds no centre. It follows from the point before it: from (4, 2) with radius 2
        // and start angle 0, the centre is (4 - 2, 2 - 0).
        PutArc(g.bytes, 2, 0, static_cast<float>(2 * std::numbers::pi));
        return g;
    }
};

TEST_F(KuhlmannFontExportTest, SorFileNamesFollowTheCodeRules) {
    // Each name has eight characters before the extension. The base is cut to five, the character
    // part stands at the right, and underscores fill the gap. Digits get a Z and small letters a K
    // in front, so A and a stay apart even where file names ignore case. Other codes, such as 32,
    // 39 and 124, appear as decimal numbers.
    const struct {
        const char* base;
        uint16_t code;
        const char* name;
    } cases[] = {
        {"FONT", 65, "D/FONT___A.SOR"},    {"FONT", 49, "D/FONT__Z1.SOR"},  {"FONT", 97, "D/FONT__Ka.SOR"},
        {"FONT", 196, "D/FONT_196.SOR"},   {"FONT", 32, "D/FONT__32.SOR"},  {"FONT", 33, "D/FONT___!.SOR"},
        {"FONT", 126, "D/FONT___~.SOR"},   {"FONT", 39, "D/FONT__39.SOR"},  {"LETTERS", 65, "D/LETTE__A.SOR"},
        {"AB", 122, "D/AB____Kz.SOR"},     {"FONT", 124, "D/FONT_124.SOR"},
    };
    for (const auto& c : cases) EXPECT_EQ(KuhlmannSorName("D/", c.base, c.code), c.name) << c.code;
    EXPECT_EQ(ZcomCharacterName(142), "$6");
    EXPECT_EQ(ZcomCharacterName(225), "$3");
    EXPECT_EQ(ZcomCharacterName('A'), "A");
}

TEST_F(KuhlmannFontExportTest, ZcomLinesShiftTheCharacterAndWriteShortNumbers) {
    // The loaded glyph supplies the width behind END 8.5; the drawn lines come from the record
    // file written next.
    Font({{'A', LetterL()}});
    // Records as the renderer hands them: 10.000 writes "10", 2.250 "2.25"; a point that
    // writes as the last one is left out; an arc below 0.0005 radians is not written.
    test::WriteRecordFile(Path("G.TMP"), {{11, 8.75f, 2.25f, 0}, {10, 1, 1, 0}, {10, 1.0001f, 1, 0},
                                          {13, 1, 0, 0.0004f}, {10, 2, 1, 0}, {13, 1, 0, 0.0006f}});
    std::string lines;
    bool stop = false;
    WriteZcomCharacter('A', Path("G.TMP"), 0, lines, stop);
    // X is shifted by 1.25, half of the 2.5 added to the width: 8.75 becomes 10. An O line holds
    // centre, radius, end point and direction. The last arc starts at (3.25, 1) with radius 1, so
    // its centre is (2.25, 1), and its rise of 0.0006 is written as 1.001.
    EXPECT_EQ(lines,
              "PR A 10.00\r\nM 10 2.25\r\nD 2.25 1\r\nD 3.25 1\r\nO 2.25 1 1 3.25 1.001 +\r\nEND 8.5\r\n");

    // A full circle is split at its opposite point; a negative sweep writes "-".
    double lx = 4, ly = 2;
    lines.clear();
    // The sweep comes first here, then start angle and radius, unlike the order in an arc record.
    // From (4, 2) the first half ends at (0, 2) and the second returns to (4, 2), which is also
    // where the next arc has to start.
    WriteZcomArc(static_cast<float>(2 * std::numbers::pi), 0, 2, lx, ly, lines);
    EXPECT_EQ(lines, "O 2 2 2 0 2 +\r\nO 2 2 2 4 2 +\r\n");
    lines.clear();
    // A quarter turn backwards from angle 0 ends straight below the centre (2, 2), at (2, 0).
    WriteZcomArc(static_cast<float>(-std::numbers::pi / 2), 0, 2, lx, ly, lines);
    EXPECT_EQ(lines, "O 2 2 2 2 0 -\r\n");
}

TEST_F(KuhlmannFontExportTest, TheZcomFileHoldsTheSpaceAndEveryCharacter) {
    Font({});
    platform::script::FileDialogAccept("EMPTY.SOR");
    ExportFontKuhlmannZcom();
    EXPECT_EQ(test::ReadFileText(Path("EMPTY.SOR")), "PR SPACE 10.00\r\nEND 2.5\r\n");

    Font({{'L', LetterL()}, {'O', LetterO()}});
    platform::script::FileDialogAccept("ZC.SOR");
    ExportFontKuhlmannZcom();
    // Arcs are rendered as lines when no arc tolerance is set.
    const std::string zcom = test::ReadFileText(Path("ZC.SOR"));
    const std::string letterL = "PR L 10.00\r\nM 1.25 10\r\nD 1.25 0\r\nD 5.25 0\r\nEND 8.5\r\n";
    // The space block takes 25 characters: 16 for its PR line and 9 for its END line, line ends
    // included. The cuts below build on that length and on L coming before O.
    EXPECT_EQ(zcom.substr(0, 25 + letterL.size()), "PR SPACE 10.00\r\nEND 2.5\r\n" + letterL);
    // The first chord spans 15 degrees: the shifted centre is (3.25, 2), and 2 cos 15 = 1.932 and
    // 2 sin 15 = 0.518 lead to (5.182, 2.518).
    EXPECT_EQ(zcom.substr(25 + letterL.size(), 35), "PR O 10.00\r\nM 5.25 2\r\nD 5.182 2.518");
    EXPECT_EQ(zcom.substr(zcom.size() - 19), "D 5.25 2\r\nEND 6.5\r\n");

    // With an arc tolerance the circle comes back as arcs.
    LoadParamStore();
    TGeneralSettings general{};
    // The section is read whole, changed in one field and written back, which leaves the other
    // general settings as they were.
    ReadParamSection(kGeneralSection, &general, sizeof general);
    general.ArcFitTolerance = 0.05f;
    WriteParamSection(kGeneralSection, &general, sizeof general);
    // With the earlier file gone, the text read below can only come from the second export.
    std::filesystem::remove(Path("ZC.SOR"));
    platform::script::FileDialogAccept("ZC.SOR");
    ExportFontKuhlmannZcom();
    const std::string fitted = test::ReadFileText(Path("ZC.SOR"));
    const std::string letterO = fitted.substr(fitted.find("PR O"));
    // The search includes the line end before the letter, because the title line PR O would
    // otherwise match as well.
    EXPECT_NE(letterO.find("\r\nO "), std::string::npos) << letterO;
    EXPECT_EQ(letterO.find("\r\nD "), std::string::npos) << letterO;
    EXPECT_EQ(letterO.substr(letterO.size() - 9), "END 6.5\r\n");

    // Without a font: the error box and no file dialog.
    FontEditorState.Loaded = kNoFontLoaded;
    platform::script::PushBoxAnswer(platform::IDOK);
    ExportFontKuhlmannZcom();
    ASSERT_FALSE(platform::script::BoxesShown().empty());
    EXPECT_EQ(platform::script::BoxesShown().back().text, "Kein Zeichensatz geladen!");
}

TEST_F(KuhlmannFontExportTest, EverySorFileReadsBackToTheFlattenedGlyph) {
    Font({{'L', LetterL()}, {'O', LetterO()}, {'1', LetterL()}});
    std::filesystem::create_directories(Path("OUT"));
    test::WriteFileText(Path("OUT/FONT.SOR"), "old");
    platform::script::FileDialogAccept(Path("OUT/FONT.SOR"));
    platform::script::PushBoxAnswer(platform::IDYES);  // replace the existing file
    ExportFontKuhlmannSor();
    // The chosen file gives the folder and the base FONT for the names of the single characters;
    // no program remains under the chosen name itself.
    EXPECT_FALSE(test::PosixFileExists(Path("OUT/FONT.SOR")));
    for (const auto& [code, name] : std::vector<std::pair<uint16_t, std::string>>{
             {'L', "FONT___L.SOR"}, {'O', "FONT___O.SOR"}, {'1', "FONT__Z1.SOR"}}) {
        ASSERT_TRUE(test::PosixFileExists(Path("OUT/" + name))) << name;
        ExtractGlyph("WANT.TMP", code);
        FlattenCurvesFile("WANT.TMP", "FLAT.TMP", 12, 0);
        const auto want = test::ReadRecordFile(Path("FLAT.TMP"));
        std::string title;
        // Starts at a value other than kSorOk, so the check below needs the reader to set it.
        uint16_t status = 99;
        ASSERT_TRUE(ReadSorProgram(Path("OUT/" + name), Path("BACK.TMP"), title, status, 40));
        EXPECT_EQ(status, kSorOk);
        const auto back = test::ReadRecordFile(Path("BACK.TMP"));
        // Stops here on a different count, since the loop indexes both lists by the size of the
        // expected one.
        ASSERT_EQ(back.size(), want.size()) << name;
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(back[k].Op, want[k].Op) << name << " " << k;
            EXPECT_NEAR(back[k].X, want[k].X, 0.001) << name << " " << k;
            EXPECT_NEAR(back[k].Y, want[k].Y, 0.001) << name << " " << k;
        }
    }
}

}  // namespace
}  // namespace zevo

// The edited engraving font exported as a ZEI font: the fixed character order, widths,
// and the stop at a character the ZEI format cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/FontFiles.h"
#include "support/TestSupport.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "text/ZeiFont.h"
#include "text/ZeiFontExport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Chains the encoded records into the byte string of one glyph. The piece buffer is reused for
// each record, and only its first n bytes belong to the current one.
std::vector<uint8_t> GlyphBytes(const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> out;
    uint8_t piece[kLongestGlyphCommand];
    for (const auto& r : records) {
        const size_t n = EncodeGlyphRecord(r, false, piece);
        out.insert(out.end(), piece, piece + n);
    }
    return out;
}

// The ZEI image is freed before and after each test, so no test sees characters left by another.
// SetUp also resets the editor state, which leaves no font loaded until WriteFont is called.
class ZeiFontExportTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        OpenMessageFile();
        InitFontEditorState();
        FreeZeiFont();
    }
    void TearDown() override {
        FreeZeiFont();
        ProgramFolderTest::TearDown();
    }
    // Every letter and digit a small stroke of its own width; "Q" optionally with a curve.
    void WriteFont(bool curvedQ) {
        test::TFontDescription font;
        // The space has a width but no strokes, so its width shows up alone at index 0.
        font.glyphs[' '] = {{}, 250};
        // The width is 500 plus the character code in hundredths: "A" (65) gives 5.65 and "Q" (81)
        // gives 5.81. Small letters are left out on purpose of the "not in the font" check at
        // index 65.
        for (int c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
            std::vector<TVectorRecord> r = {{11, 0, 0, 0}, {10, 3, 7, 0}, {10, 5, 0, 0}};
            // The curve follows the straight lines, so the lines are already stored when the
            // export meets it.
            if (c == 'Q' && curvedQ) r.insert(r.end(), {{14, 6, 1, 0}, {15, 7, 2, 0}, {16, 8, 0, 0}});
            font.glyphs[static_cast<uint16_t>(c)] = {GlyphBytes(r), static_cast<uint16_t>(500 + c)};
        }
        test::WriteFileBytes(Path("F.HZE"), test::MakeFontBytes(font));
        ReleaseFont();
        FontEditorState.FontFile = "F.HZE";
        FontEditorState.Loaded = kFontLoaded;
    }
};

TEST_F(ZeiFontExportTest, CharactersGoToTheirZeiIndexesWithTheirWidths) {
    WriteFont(false);
    script::FileDialogAccept(Path("OUT.ZEI"));
    ExportFontAsZei();
    EXPECT_TRUE(script::BoxesShown().empty());
    LoadZeiFont(Path("OUT.ZEI"));
    EXPECT_TRUE(ZeiCharHasStrokes(16));  // "0"
    // The indexes checked here are the character code less 32: "A" is 65 - 32 = 33.
    EXPECT_TRUE(ZeiCharHasStrokes(33));  // "A"
    EXPECT_TRUE(ZeiCharHasStrokes(58));  // "Z"
    EXPECT_FALSE(ZeiCharHasStrokes(65)); // "a": not in the font
    EXPECT_FLOAT_EQ(GetZeiCharWidth(0), 2.5f);
    EXPECT_FLOAT_EQ(GetZeiCharWidth(33), 5.65f);
    EXPECT_FLOAT_EQ(GetZeiCharWidth(65), 0.0f);
    // The export must leave the glyph work file empty.
    EXPECT_EQ(GetRecordCount(kGlyphWorkFile), 0);
}

TEST_F(ZeiFontExportTest, ACurveStopsTheExportAfterItsCharacterAndTheFileKeepsWhatWasStored) {
    WriteFont(true);
    script::FileDialogAccept(Path("OUT.ZEI"));
    script::PushBoxAnswer(platform::IDOK);
    ExportFontAsZei();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // The expected text is in the DOS code page, where \x84 is "ä", and has to be converted before
    // it can be found in the box text.
    EXPECT_NE(script::BoxesShown()[0].text.find(DosTextToAnsi("Zeichen enth\x84lt unerlaubte Funktionen!")),
              std::string::npos);
    LoadZeiFont(Path("OUT.ZEI"));
    EXPECT_TRUE(ZeiCharHasStrokes(48));   // "P"
    EXPECT_TRUE(ZeiCharHasStrokes(49));   // "Q": its lines were stored, its width set
    EXPECT_FLOAT_EQ(GetZeiCharWidth(49), 5.81f);
    EXPECT_FALSE(ZeiCharHasStrokes(50));  // "R" is never reached
    // Width and strokes are both missing from "R" on, because the export ends with the character
    // that held the curve.
    EXPECT_FLOAT_EQ(GetZeiCharWidth(50), 0.0f);
}

TEST_F(ZeiFontExportTest, WithoutAFontMessage390) {
    // WriteFont is not called here, so the editor still has no font; the one scripted answer
    // closes the message.
    script::PushBoxAnswer(platform::IDOK);
    ExportFontAsZei();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(390, -39)));
}

}  // namespace
}  // namespace zevo

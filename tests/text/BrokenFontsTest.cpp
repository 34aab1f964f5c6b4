// Deliberately damaged fonts (tests/fixtures/broken/fonts): what loading them leaves, and
// that every glyph extracts and renders without a read outside the data.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "core/CharacterSetFile.h"
#include "core/GeneralSettings.h"
#include "core/VectorChannels.h"
#include "support/TestSupport.h"
#include "text/GlyphCoding.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"

namespace zevo {
namespace {

// An empty fixture: what the test needs from ProgramFolderTest is a program folder of its own,
// where the damaged copies and the work files can be written.
class BrokenFontsTest : public test::ProgramFolderTest {};

TEST_F(BrokenFontsTest, EachDamagedFontLoadsAsFarAsItHolds) {
    std::istringstream table(test::ReadFileText(test::FixturePath("broken/fonts/expected.txt")));
    std::string line;
    int cases = 0;
    CurveResolution = 10;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file;
        // The columns after the file name tell whether the font becomes current (1), how many
        // codes from 32 to 255 have a glyph, the kerning table's Present value and the file size
        // after loading.
        int current = 0, glyphs = 0, present = 0;
        size_t size = 0;
        fields >> file >> current >> glyphs >> present >> size;
        ++cases;
        std::filesystem::copy_file(test::FixturePath("broken/fonts/" + file), Path(file),
                                   std::filesystem::copy_options::overwrite_existing);
        // Drops the previous line's font, so that a file that fails to load cannot pass with
        // glyphs left in memory.
        ReleaseFont();
        LoadFont(file);
        EXPECT_EQ(!CurrentFontFile.empty(), current == 1) << file;
        int found = 0;
        for (uint16_t c = 32; c <= 255; ++c) found += HasGlyph(c);
        EXPECT_EQ(found, glyphs) << file;
        // Asserted because the next line dereferences the table.
        ASSERT_TRUE(KerningTable) << file;
        EXPECT_EQ(KerningTable->Present, present) << file;
        // Measured after LoadFont on the copy, so a load that lengthens or cuts the file shows
        // here.
        EXPECT_EQ(test::ReadFileBytes(Path(file)).size(), size) << file;
        for (uint16_t c = 32; c <= 255; ++c) {
            ExtractGlyph("OUT.TMP", c);
            if (!HasGlyph(c)) {
                EXPECT_TRUE(test::ReadFileBytes(Path("OUT.TMP")).empty()) << file << " " << c;
            }
            uint8_t channel = 0;
            OpenChannel("REN.TMP", 2, channel, 2);
            TGlyphPlacement p{};
            p.Channel = channel;
            p.Code = c;
            p.Scale = 1.0f;
            p.WidthFactor = 1.0f;
            RenderGlyph(p);
            CloseChannel(channel);
        }
    }
    // A table cut short would otherwise pass with fewer fonts tried.
    EXPECT_EQ(cases, 10);
}

}  // namespace
}  // namespace zevo

// Deliberately damaged ".BIN" fonts and ".LZ1" archives (tests/fixtures/broken/binfont and
// lz1font): each converts as far as it holds, with the glyphs and the advance of "A" its
// table names, and never reads outside the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/TestSupport.h"
#include "text/BinFontImport.h"
#include "text/HzeFont.h"
#include "text/Lz1FontImport.h"

namespace zevo {
namespace {

class BrokenBinLz1FontsTest : public test::ProgramFolderTest {
protected:
    template <typename Convert>
    void RunTable(const std::string& folder, Convert convert) {
        std::istringstream table(test::ReadFileText(test::FixturePath("broken/" + folder + "/expected.txt")));
        std::string line;
        int cases = 0;
        while (std::getline(table, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string file;
            int glyphs = -1, advance = -1;
            fields >> file >> glyphs >> advance;
            ++cases;
            std::filesystem::copy_file(test::FixturePath("broken/" + folder + "/" + file), Path(file),
                                       std::filesystem::copy_options::overwrite_existing);
            convert(file);
            int found = 0;
            for (uint16_t c = 32; c <= 255; ++c) found += HasGlyph(c);
            EXPECT_EQ(found, glyphs) << file;
            EXPECT_EQ(CurrentFontHeader.Glyphs['A' - 32].Width, advance) << file;
        }
        EXPECT_GT(cases, 0);
    }
};

TEST_F(BrokenBinLz1FontsTest, EachDamagedBinFontConvertsAsFarAsItHolds) {
    RunTable("binfont", [](const std::string& file) {
        TBinFontImport settings;
        settings.FileName = file;
        ImportBinFont(settings);
    });
}

TEST_F(BrokenBinLz1FontsTest, EachDamagedArchiveConvertsAsFarAsItHolds) {
    RunTable("lz1font", [](const std::string& file) {
        TFontEditorState font;
        font.FontFile = file;
        ConvertLz1Font(font);
    });
}

}  // namespace
}  // namespace zevo

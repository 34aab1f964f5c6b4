// The relief workspace's scale, mirror and tilt menu and the ruled-surface chooser speak
// the language of the message file in use: the German texts with the German file, and no
// German caption left with the English one.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/WorkFiles.h"
#include "reliefmill/ReliefTransformMenu.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// Both menus are run once for each language, and the captions they were about to show are compared
// with the expected ones. SetUp hangs a function into each menu's test seam, which copies the
// captions into a shared record and sets the choice to 0 in place of a user. The test then
// exchanges the message file and calls the two menus. The record is compared only after both have
// run, since each fills its own part of it.
struct Shown {
    std::string title, scale, reduce, tilt;
    std::string ruledTitle, ruledInfo, firstSurface, saddle;
};
// The seam functions capture nothing and so need a global to write to. SetUp empties it, so
// captions of the language before cannot satisfy a check.
Shown g_shown;

struct LanguageCase {
    const char* messageFile;  // put over the message file
    Shown expected;
};

// Umlauts and the degree sign are DOS code page bytes. The literal is split after \x84 because the
// c that follows is a hexadecimal digit and would be read as part of the escape; the h in the next
// text is not one.
const LanguageCase kCases[] = {
    {"ZEVO_DE.TX0",
     {"skalieren/spiegeln/neigen", "skalieren x,y,z[%]:", "reduzieren xy[%]:", "neigen x,y[\xF8]:",
      "Regelfl\x84" "chen", "W\x84hlen Sie eine", "Radius/Zylinder", "Sattel"}},
    {"ZEVO_EN.TX0",
     {"scale/mirror/tilt", "scale x,y,z[%]:", "reduce xy[%]:", "tilt x,y[\xF8]:", "Ruled surfaces",
      "Choose a", "Radius/cylinder", "Saddle"}},
};

// GoogleTest finds this by the argument's namespace and prints the file name instead of raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.messageFile; }

class ReliefMenuLanguageTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<LanguageCase> {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        CalcErrorCode = 0;  // the store was made afresh: no file to load
        g_shown = Shown{};
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(4, 4, 0, 3), std::vector<int16_t>(16, 1));
        ReliefTransformMenuTestSeam = [](TChoiceMenu& menu) {
            g_shown.title = menu.Title.str();
            g_shown.scale = menu.Items[0].str();
            g_shown.reduce = menu.Items[1].str();
            g_shown.tilt = menu.Items[8].str();
            menu.Choice = 0;
        };
        RuledSurfaceMenuTestSeam = [](TChoiceMenu& menu) {
            g_shown.ruledTitle = menu.Title.str();
            // The info lines may be absent; an empty text then fails the comparison instead of
            // crashing the test.
            g_shown.ruledInfo = menu.InfoLines ? (*menu.InfoLines)[0].str() : std::string();
            g_shown.firstSurface = menu.Items[0].str();
            g_shown.saddle = menu.Items[2].str();
            menu.Choice = 0;
        };
    }
    void TearDown() override {
        // The seams outlive the fixture; left set, they would take over these menus in later tests
        // of the same program.
        ReliefTransformMenuTestSeam = nullptr;
        RuledSurfaceMenuTestSeam = nullptr;
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
};

TEST_P(ReliefMenuLanguageTest, TheMenusShowTheTextsOfTheMessageFile) {
    const LanguageCase& c = GetParam();
    // Closed before the copy and opened after it, so that the texts come from the new file.
    // Without overwrite_existing the copy fails on the file already there.
    CloseMessageFile();
    std::filesystem::copy_file(Path(c.messageFile), Path(kMessageFile),
                               std::filesystem::copy_options::overwrite_existing);
    OpenMessageFile();
    RunReliefScaleMirrorTilt();
    ShowRuledSurfaceMenu();
    const Shown& e = c.expected;
    EXPECT_EQ(g_shown.title, e.title);
    // A search from position 0 backwards matches only at the start, so more text may follow the
    // caption.
    EXPECT_EQ(g_shown.scale.rfind(e.scale, 0), 0u) << g_shown.scale;
    EXPECT_EQ(g_shown.reduce.rfind(e.reduce, 0), 0u) << g_shown.reduce;
    EXPECT_EQ(g_shown.tilt.rfind(e.tilt, 0), 0u) << g_shown.tilt;
    EXPECT_EQ(g_shown.ruledTitle, e.ruledTitle);
    EXPECT_EQ(g_shown.ruledInfo, e.ruledInfo);
    EXPECT_EQ(g_shown.firstSurface, e.firstSurface);
    EXPECT_EQ(g_shown.saddle, e.saddle);
}

INSTANTIATE_TEST_SUITE_P(Languages, ReliefMenuLanguageTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             // Takes "DE" out of "ZEVO_DE.TX0"; test names may not contain the
                             // dot.
                             return std::string(info.param.messageFile).substr(5, 2);
                         });

}  // namespace
}  // namespace zevo

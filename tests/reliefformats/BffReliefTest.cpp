// .BFF reliefs: numpy writes the files (tests/fixtures/bff/make_bff.py); the import picks
// the Z step for the range of the depths and measures every cell down from the highest
// value; damaged files change nothing.
#include "reliefformats/BffRelief.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/FixtureTables.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Runs .BFF files through the import and reads back the working relief, its undo copy and the
// boxes shown. Each test starts from the 2 x 2 relief of sevens that SetUp writes, so four sevens
// afterwards mean the import left it alone, and a missing RELAR0.BAK means it was never replaced.
// The good, flat and short files come from a Python script run by the tests that need them; the
// damaged ones are stored fixtures listed in a table with their outcome.
class BffReliefTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        // The refusal boxes are compared with GetMessageText, so the messages are opened before
        // any test body runs.
        OpenMessageFile();
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(2, 2), {7, 7, 7, 7});
    }
    // numpy writes the import fixtures into the program folder.
    void WriteFixtures() {
        const test::ToolRun run =
            test::RunTool({test::SystemPython(), test::FixturePath("bff/make_bff.py"), Folder()});
        // A failed ASSERT leaves only this helper; the calling test still goes on.
        ASSERT_EQ(run.exitCode, 0) << run.output << " (python3-numpy is in the Makefile's package list)";
    }
};

TEST_F(BffReliefTest, DepthsBecomeRawHeightsBelowTheShallowestPoint) {
    WriteFixtures();
    ImportBffRelief(Path("DEPTHS.BFF"), "From DEPTHS.BFF");
    const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
    // The plus makes a plain value of the field, so that EXPECT_EQ does not bind a reference to
    // the header's member.
    EXPECT_EQ(+h.Rows, 3);
    EXPECT_EQ(+h.Columns, 4);
    EXPECT_EQ(+h.MinRaw, 0);
    // The depths span 0 to 1, and 1 / 0.0001 gives 10000 raw steps, which fits an int16_t.
    EXPECT_EQ(+h.MaxRaw, 10000);
    EXPECT_FLOAT_EQ(+h.ZStep, 0.0001f);
    EXPECT_FLOAT_EQ(+h.CellSizeX, 0.2f);
    EXPECT_FLOAT_EQ(+h.CellSizeY, 0.3f);
    EXPECT_EQ(h.Title.str(), "From DEPTHS.BFF");
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[0], 10000);  // depth 0, the deepest raw height
    EXPECT_EQ(cells[2], 7500);   // depth 0.25
    EXPECT_EQ(cells[11], 0);     // depth 1, the shallowest point
    // These cells hold depth k / 11: for k = 1, (1 - 0.0909) / 0.0001 rounds to 9091. Cell 2 is
    // left out because its depth is 0.25 and not 2 / 11.
    for (int k : {1, 3, 4, 5, 6, 7, 8, 9, 10})
        EXPECT_EQ(cells[static_cast<size_t>(k)], static_cast<int16_t>(std::nearbyint((1.0f - k / 11.0f) / 0.0001f))) << k;
    // The undo copy must hold the relief that stood there before the import.
    EXPECT_EQ(test::ReadReliefCells(Path("RELAR0.BAK")), (std::vector<int16_t>{7, 7, 7, 7}));
    EXPECT_TRUE(script::BoxesShown().empty());
}

// A file of one depth only gives no relief, and one with fewer values than its header
// names is refused: each says so, naming the file, and nothing changes.
TEST_F(BffReliefTest, EqualValuesImportNothingAndTooFewValuesAreRefused) {
    WriteFixtures();
    // The answer is queued first, because the box opens inside the import call.
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ImportBffRelief(Path("FLAT.BFF"), "flat"));
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), (std::vector<int16_t>{7, 7, 7, 7}));
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.BAK")));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(kMsgBffNotReadable, -39) + "\r\n" + Path("FLAT.BFF"));

    // SHORT.BFF names 2 x 4 cells and holds 5 values: refused by the size check.
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ImportBffRelief(Path("SHORT.BFF"), "short"));
    // The list of boxes grows over the whole test, so the second refusal is entry 1.
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(script::BoxesShown()[1].text, GetMessageText(kMsgBffNotReadable, -39) + "\r\n" + Path("SHORT.BFF"));
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), (std::vector<int16_t>{7, 7, 7, 7}));
}

TEST_F(BffReliefTest, DamagedFilesChangeNothing) {
    // Each row names a file and either "refused" or the number of rows the imported relief must
    // have.
    const int cases = test::ForEachFixtureRow(test::FixturePath("broken/bff/expected.txt"), [&](std::istringstream& f) {
        std::string name, result;
        f >> name >> result;
        SCOPED_TRACE(name);
        const size_t boxes = script::BoxesShown().size();
        // An accepted file replaces the relief and leaves an undo copy, so both are reset for
        // every row; otherwise a later refusal would be judged by an earlier import.
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(2, 2), {7, 7, 7, 7});
        DeleteFileIfExists("RELAR0.BAK");
        if (result == "refused") script::PushBoxAnswer(platform::IDOK);
        ImportBffRelief(test::FixturePath("broken/bff/" + name), "t");
        if (result == "refused") {
            // back() below needs at least one box. A failure here ends only this row, since the
            // ASSERT returns from the lambda.
            ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
            EXPECT_NE(script::BoxesShown().back().text.find(name), std::string::npos);
            EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), (std::vector<int16_t>{7, 7, 7, 7}));
            EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.BAK")));
        } else {
            EXPECT_EQ(script::BoxesShown().size(), boxes);
            EXPECT_EQ(+test::ReadHeaderBytes(Path(kReliefWorkFile)).Rows, std::stoi(result));
        }
    });
    // Guards against a table that is empty or cut short, which would otherwise pass without
    // testing anything.
    EXPECT_GE(cases, 5);
}

TEST_F(BffReliefTest, TheCommandTitlesTheReliefWithTheFileNameAndExtension) {
    WriteFixtures();
    const std::string folder = Path("baublys/");
    std::filesystem::create_directories(folder);
    // The copy has another name, with a space in it, and lies in a subfolder, so the expected
    // title can only come from the chosen path with its folder removed.
    std::filesystem::copy_file(Path("DEPTHS.BFF"), folder + "Plate A.BFF");
    script::FileDialogAccept(folder + "Plate A.BFF");
    ChooseAndImportBff();
    EXPECT_EQ(test::ReadHeaderBytes(Path(kReliefWorkFile)).Title.str(), "From Plate A.BFF");
    ASSERT_EQ(script::FileDialogsShown().size(), 1u);
    EXPECT_NE(script::FileDialogsShown()[0].filter.find("BFF"), std::string::npos);
}

}  // namespace
}  // namespace zevo

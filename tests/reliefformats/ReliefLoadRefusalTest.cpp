// Relief files and pictures that are cut short or damaged (tests/fixtures/broken/reliefload)
// never replace the working relief: the relief load (command 1751) and the picture import
// read them beside the working relief, refuse them with a message naming the file, and
// leave the working relief, its backup, the second relief and the snapshots byte for byte.
// The good files the damaged ones were cut from load, and the relief they replace is kept
// as the backup.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ReliefWorkFiles.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefLoadSave.h"
#include "reliefformats/PictureReliefs.h"
#include "support/FixtureTables.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "ui/Pictures.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Bytes = std::vector<uint8_t>;

class ReliefLoadRefusalTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
    }
    // The working relief and the files beside it, each with its own bytes.
    void WriteWorkFiles() {
        std::vector<int16_t> cells;
        for (int16_t k = 0; k < 12; ++k) cells.push_back(static_cast<int16_t>(3 * k));
        test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(3, 4, 0, 33), cells);
        test::WriteReliefFile(Path("RELAR0.BAK"), test::Relief16Header(2, 2, 1, 1), {1, 1, 1, 1});
        test::WriteReliefFile(Path("RELAR1.TMR"), test::Relief16Header(1, 2, 5, 6), {5, 6});
        test::WriteFileBytes(Path("RO000001.TMR"), Bytes(200, 3));
    }
    std::map<std::string, Bytes> WorkFiles() {
        std::map<std::string, Bytes> files;
        for (const char* name : {"RELAR0.TMR", "RELAR0.BAK", "RELAR1.TMR", "RO000001.TMR"})
            files[name] = test::ReadFileBytes(Path(name));
        return files;
    }
};

TEST_F(ReliefLoadRefusalTest, ADamagedFileIsRefusedByNameAndEveryWorkFileStays) {
    const std::string folder = test::FixturePath("broken/reliefload/");
    const int rows = test::ForEachFixtureRow(folder + "expected.txt", [&](std::istringstream& fields) {
        std::string file;
        int16_t message = 0;
        fields >> file >> message;
        SCOPED_TRACE(file);
        WriteWorkFiles();
        const std::map<std::string, Bytes> before = WorkFiles();
        // The file is copied into the program folder under its own name.
        test::WriteFileBytes(Path(file), test::ReadFileBytes(folder + file));
        for (int k = 0; k < 3; ++k) script::PushBoxAnswer(platform::IDOK);
        const size_t boxes = script::BoxesShown().size();
        const bool picture = UpperExtension(file) != ".HRL" && UpperExtension(file) != ".HRP";
        if (picture) {
            EXPECT_EQ(ImportPictureAsRelief(Path(file)), message == 0);
        } else {
            script::FileDialogAccept(Path(file));
            ChooseAndLoadRelief();
        }
        if (message == 0) {
            EXPECT_EQ(script::BoxesShown().size(), boxes);
            EXPECT_TRUE(ReliefFileWhole(Path("RELAR0.TMR")));
            EXPECT_NE(test::ReadFileBytes(Path("RELAR0.TMR")), before.at("RELAR0.TMR"));
            EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before.at("RELAR0.TMR")) << "the undo step brings it back";
        } else {
            EXPECT_EQ(WorkFiles(), before);
            ASSERT_GT(script::BoxesShown().size(), boxes);
            const std::string& text = script::BoxesShown().back().text;
            EXPECT_EQ(text.substr(0, text.find('\r')), GetMessageText(message, -39));
            EXPECT_NE(text.find(file), std::string::npos) << text;
        }
        EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.TMR~")));
    });
    EXPECT_EQ(rows, 14);
}

}  // namespace
}  // namespace zevo

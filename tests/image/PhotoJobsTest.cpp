// The one-step photo jobs on a fixture photo: the line-engraving job writes its program in
// dialect 107 (code 1791) or 111 (code 1794), the NC settings are the same bytes after the
// job, and a No to the output question writes nothing and empties the collected file.
// The picture comes through the file dialog, the size panel and the job's dialog through
// their seams, the questions and boxes through scripted answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/ImageSections.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/PhotoDialogs.h"
#include "image/PhotoDots.h"
#include "image/PhotoJobs.h"
#include "nc/NcGenerator.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "toolpath/LayerWorkFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::deque<int16_t> g_choices;

void AnswerMenu(TChoiceMenu& menu) {
    ASSERT_FALSE(g_choices.empty()) << "a photo menu asked more answers than the test gave";
    menu.Choice = g_choices.front();
    g_choices.pop_front();
}

void SizeTwentyFourBySixteen(float& x, float& y, uint8_t& exitCode) {
    x = 24.0f;
    y = 16.0f;
    exitCode = 8;
}

// A program without its export line, which carries the time of writing.
std::string WithoutTime(const std::string& program) {
    std::string out;
    size_t at = 0;
    while (at < program.size()) {
        size_t end = program.find('\n', at);
        end = end == std::string::npos ? program.size() : end + 1;
        const std::string line = program.substr(at, end - at);
        if (line.find("(Export") == std::string::npos) out += line;
        at = end;
    }
    return out;
}

class PhotoJobsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        RunPhotoMenuTestSeam = AnswerMenu;
        EditPictureSizeTestSeam = SizeTwentyFourBySixteen;
        g_choices.clear();
        test::WriteFileBytes(Path("PHOTO.BMP"), test::ReadFileBytes(test::FixturePath("photo/portrait-24x16.bmp")));
        TPhotoSettings s = ReadPhotoSettings();
        s.SimulationMode = 0;
        WritePhotoSettings(s);
    }
    void TearDown() override {
        RunPhotoMenuTestSeam = nullptr;
        EditPictureSizeTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    std::vector<uint8_t> NcSection() {
        std::vector<uint8_t> bytes(ParamSectionSize[kNcParamSection]);
        ReadParamSection(kNcParamSection, bytes.data(), static_cast<uint16_t>(bytes.size()));
        return bytes;
    }
    // One run of the line-engraving job with the answer to the output question.
    void RunLineJob(uint16_t code, int answer, const std::string& ncFile) {
        script::FileDialogAccept(Path("PHOTO.BMP"));
        g_choices = {7};                         // the power dialog's OK
        script::PushBoxAnswer(platform::IDOK);   // the simulation is not available yet
        script::PushBoxAnswer(answer);
        if (answer == platform::IDYES) script::FileDialogAccept(Path(ncFile));
        RunLineEngravingJob(code);
    }
};

TEST_F(PhotoJobsTest, TheLineJobWritesDialect107Or111AndLeavesTheNcSettingsAsTheyWere) {
    const std::vector<uint8_t> before = NcSection();
    RunLineJob(1791, platform::IDYES, "JOB107.NC");
    EXPECT_EQ(NcSection(), before);
    EXPECT_TRUE(g_choices.empty());
    ASSERT_TRUE(test::PosixFileExists(Path("JOB107.NC")));
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)).size(), 0u);
    ASSERT_GT(GetRecordCount(WLayerFileName(0)), 13);

    // The same collected paths written directly in each dialect.
    CollectLayerWorkFiles(kActiveObjectsFile, 257);
    script::FileDialogAccept(Path("DIRECT107.NC"));
    ASSERT_TRUE(OutputNcWithDialect(kActiveObjectsFile, 107));
    script::FileDialogAccept(Path("DIRECT111.TAP"));
    ASSERT_TRUE(OutputNcWithDialect(kActiveObjectsFile, 111));
    WriteParamSection(kNcParamSection, before.data(), static_cast<uint16_t>(before.size()));
    // Dialect 111 writes ".TAP" programs, 107 ".NC".
    EXPECT_EQ(script::FileDialogsShown().back().filter, "TAP|*.TAP|");
    EXPECT_EQ(WithoutTime(test::ReadFileText(Path("JOB107.NC"))), WithoutTime(test::ReadFileText(Path("DIRECT107.NC"))));
    EXPECT_NE(WithoutTime(test::ReadFileText(Path("DIRECT107.NC"))),
              WithoutTime(test::ReadFileText(Path("DIRECT111.TAP"))));

    RunLineJob(1794, platform::IDYES, "JOB111.TAP");
    EXPECT_EQ(NcSection(), before);
    ASSERT_TRUE(test::PosixFileExists(Path("JOB111.TAP")));
    EXPECT_EQ(WithoutTime(test::ReadFileText(Path("JOB111.TAP"))),
              WithoutTime(test::ReadFileText(Path("DIRECT111.TAP"))));
}

TEST_F(PhotoJobsTest, AnsweringNoWritesNoProgramAndEmptiesTheCollectedFile) {
    const std::vector<uint8_t> before = NcSection();
    const size_t dialogs = script::FileDialogsShown().size();
    RunLineJob(1791, platform::IDNO, "");
    EXPECT_EQ(script::FileDialogsShown().size(), dialogs + 1);  // only the picture's
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)).size(), 0u);
    EXPECT_EQ(NcSection(), before);
    EXPECT_GT(GetRecordCount(WLayerFileName(0)), 13);
}

TEST_F(PhotoJobsTest, AStoneBlasterJobOutputsDialect58AndPutsTheNcStartBack) {
    test::WriteFileBytes(Path("TWO.BMP"), test::ReadFileBytes(test::FixturePath("photo/two-tone-12x8.bmp")));
    const std::vector<uint8_t> before = NcSection();
    script::FileDialogAccept(Path("TWO.BMP"));
    g_choices = {4};  // the stone-blaster dialog's OK
    script::PushBoxAnswer(platform::IDYES);
    script::FileDialogAccept(Path("BLAST.NC"));
    RunStoneBlasterJob();
    EXPECT_TRUE(g_choices.empty());
    EXPECT_EQ(NcSection(), before);
    ASSERT_TRUE(test::PosixFileExists(Path("BLAST.NC")));
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)).size(), 0u);
    // Half the 96 cells are white: one dip of two records each behind header and start.
    EXPECT_EQ(GetRecordCount(WLayerFileName(0)), 12 + 1 + 2 * 48 + 1);
}

}  // namespace
}  // namespace zevo

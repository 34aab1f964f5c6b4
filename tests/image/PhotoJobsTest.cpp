// The one-step photo jobs on a fixture photo: the line-engraving job writes its program in
// dialect 107 (code 1791) or 111 (code 1794), the NC settings are the same bytes after the
// job, and a No to the output question writes nothing and empties the collected file.
// The picture comes through the file dialog, the size panel and the job's dialog through
// their seams, the questions and boxes through scripted answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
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
#include "support/ExternalTool.h"
#include "support/MachiningFixture.h"
#include "nc/NcTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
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

// One feed of the interpreter with the spindle speed in force.
struct Feed {
    double x = 0, y = 0, z = 0, s = 0;
};

// The feeds of a program as LinuxCNC reads it. Lines the interpreter refuses (words of the
// controller that LinuxCNC does not know) are named with the dialect, left out, and the
// rest is read again.
std::vector<Feed> InterpretFeeds(const std::string& folder, const std::string& program, int dialect) {
    std::string text = test::ForLinuxCnc(program, false);
    for (int attempt = 0; attempt < 8; ++attempt) {
        test::WriteFileText(folder + "tool.tbl", "T1 P1 D3 Z0\n");
        test::WriteFileText(folder + "p.ngc", text);
        const test::ToolRun run =
            test::RunRs274({"rs274", "-t", folder + "tool.tbl", "-g", folder + "p.ngc", folder + "canon.txt"});
        if (run.exitCode == 0) break;
        std::string refused = run.output;
        while (!refused.empty() && (refused.back() == '\n' || refused.back() == '\r')) refused.pop_back();
        refused = refused.substr(refused.find_last_of('\n') + 1);
        std::cout << "dialect " << dialect << ": rs274 refuses the line \"" << refused << "\"\n";
        const size_t at = refused.empty() ? std::string::npos : text.find(refused);
        if (at == std::string::npos) {
            ADD_FAILURE() << "dialect " << dialect << " cannot be read: " << run.output;
            return {};
        }
        const size_t end = text.find('\n', at);
        text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    std::vector<Feed> feeds;
    double speed = 0;
    const std::string canon = test::ReadFileText(folder + "canon.txt");
    size_t start = 0;
    while (start < canon.size()) {
        size_t end = canon.find('\n', start);
        if (end == std::string::npos) end = canon.size();
        const std::string line = canon.substr(start, end - start);
        start = end + 1;
        size_t at = line.find("SET_SPINDLE_SPEED(0, ");
        if (at != std::string::npos) speed = std::atof(line.c_str() + at + 21);
        at = line.find("STRAIGHT_FEED(");
        Feed f;
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "STRAIGHT_FEED(%lf, %lf, %lf", &f.x, &f.y, &f.z) == 3) {
            f.s = speed;
            feeds.push_back(f);
        }
    }
    return feeds;
}

double Nearest(const std::vector<TVectorRecord>& points, double x, double y) {
    double best = 1e9;
    for (const TVectorRecord& r : points) best = std::min(best, std::hypot(x - r.X, y - r.Y));
    return best;
}

// The power path of "WLayer0.TMP" and the program agree: every feed ends on a path point,
// every powered point is reached by a feed, and the spindle speed follows the power.
void ExpectProgramFollowsPowerPath(const std::string& folder, const std::string& program, int dialect) {
    std::vector<TVectorRecord> points;
    for (const TVectorRecord& r : test::ReadRecordFile(folder + "WLayer0.TMP"))
        if (r.Op >= op::Point && r.Op <= op::Point3D) points.push_back(r);
    const std::vector<Feed> feeds = InterpretFeeds(folder, program, dialect);
    ASSERT_FALSE(feeds.empty());
    double topSpeed = 0;
    float topPower = 0;
    for (const Feed& f : feeds) {
        EXPECT_LE(Nearest(points, f.x, f.y), 0.002) << "dialect " << dialect << ": " << f.x << " " << f.y;
        topSpeed = std::max(topSpeed, f.s);
    }
    for (const TVectorRecord& r : points) {
        const float power = r.Z;
        topPower = std::max(topPower, power);
        if (power <= 0) continue;
        bool reached = false;
        for (const Feed& f : feeds) reached = reached || std::hypot(f.x - r.X, f.y - r.Y) <= 0.002;
        EXPECT_TRUE(reached) << "dialect " << dialect;
    }
    ASSERT_GT(topSpeed, 0);
    ASSERT_GT(topPower, 0.0f);
    // Each powered feed's speed is its point's power on the program's scale.
    for (const Feed& f : feeds) {
        if (f.s <= 0) continue;
        double power = -1;
        for (const TVectorRecord& r : points)
            if (std::hypot(f.x - r.X, f.y - r.Y) <= 0.002 && r.Z > 0) power = r.Z;
        if (power < 0) continue;  // the speed switched on before the move to the point
        EXPECT_NEAR(f.s / topSpeed, power / topPower, 0.01) << "dialect " << dialect << " at " << f.x << " " << f.y;
    }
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

    ASSERT_TRUE(test::RunRs274({"rs274", "-g", "/dev/null"}).exitCode != -1)
        << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    ExpectProgramFollowsPowerPath(Folder(), test::ReadFileText(Path("JOB107.NC")), 107);
    ExpectProgramFollowsPowerPath(Folder(), test::ReadFileText(Path("JOB111.TAP")), 111);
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

    // In the interpreter every dip goes down at a white cell; the dips span the picture
    // (24 x 16 mm, cells of about 2 mm) within one cell.
    ASSERT_TRUE(test::RunRs274({"rs274", "-g", "/dev/null"}).exitCode != -1)
        << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    const std::vector<Feed> feeds = InterpretFeeds(Folder(), test::ReadFileText(Path("BLAST.NC")), 58);
    ASSERT_FALSE(feeds.empty());
    double lowest = 1e9, highest = -1e9;
    for (const Feed& f : feeds) lowest = std::min(lowest, f.z), highest = std::max(highest, f.z);
    std::vector<TVectorRecord> dips;
    for (const TVectorRecord& r : test::ReadRecordFile(Path("WLayer0.TMP")))
        if (r.Op == op::Point3D && r.Z < 0) dips.push_back(r);
    int down = 0;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const Feed& f : feeds) {
        if (std::fabs(f.z - lowest) > 1e-4) continue;
        ++down;
        EXPECT_LE(Nearest(dips, f.x, f.y), 0.002) << f.x << " " << f.y;
        minX = std::min(minX, f.x), maxX = std::max(maxX, f.x);
        minY = std::min(minY, f.y), maxY = std::max(maxY, f.y);
    }
    EXPECT_EQ(down, 48);
    EXPECT_NEAR(highest - lowest, 0.2, 0.002);
    EXPECT_NEAR(maxX - minX, 24.0, 24.0 / 11 + 0.01);
    EXPECT_NEAR(maxY - minY, 16.0, 16.0 / 7 + 0.01);
}

}  // namespace
}  // namespace zevo

// Include files: the user's text files of the program folder copied into the NC program
// as numbered blocks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/CheckedFiles.h"
#include "nc/NcIncludeFiles.h"
#include "nc/NcTestSupport.h"

namespace zevo {
namespace {

// Each test writes a small text file with WriteFileText, builds a generator state through State,
// runs EmitIncludeFile on it and compares the whole text buffered in that state. State stores the
// numbering mode in block_ before MakeNcState reads it, so a state is built per mode and dialect.
// Emits on one state add to the same buffer.
class NcIncludeFileTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
    }
    std::unique_ptr<TNcGeneratorState> State(int dialect, int16_t mode) {
        block_.NumberingMode = mode;
        return test::MakeNcState(dialect, block_);
    }
    TNcParamBlock block_{};
};

TEST_F(NcIncludeFileTest, LinesBecomeBlocksNumberedAsTheDialectNumbers) {
    // The blank line takes no number, the leading space goes, and the user's own N7 stays as plain
    // text behind the block number.
    test::WriteFileText(Path("ErgaenzStart.TXT"), "G90 G17\r\n N7 M8\r\n\r\nG0 Z50\r\n");
    auto s = State(0, 1);
    EmitIncludeFile(kIncludeStartFile, *s);
    EXPECT_EQ(test::BufferedText(*s), "N1 G90 G17\r\nN2 N7 M8\r\nN3 G0 Z50\r\n");

    auto t = State(1, 0);
    EmitIncludeFile(kIncludeStartFile, *t);
    EXPECT_EQ(test::BufferedText(*t), "G90 G17 *\r\nN7 M8 *\r\nG0 Z50 *\r\n");
}

TEST_F(NcIncludeFileTest, AMissingOrEmptyFileWritesNothingAndReportsNothing) {
    auto s = State(0, 1);
    EmitIncludeFile("Zyklus.PGM", *s);
    test::WriteFileText(Path("ErgaenzEnde.TXT"), "");
    EmitIncludeFile(kIncludeEndFile, *s);
    EXPECT_EQ(test::BufferedText(*s), "");
    EXPECT_EQ(CalcErrorCode, 0);
    // The counter still stands at its first number, so the next block written would leave no gap.
    EXPECT_EQ(s->BlockCounter, 1);
}

TEST_F(NcIncludeFileTest, ALongLineIsCutAndItsRestSkipped) {
    // 253 characters plus CR and LF make 255. The other 47 must not turn up as a block of their
    // own before G80.
    test::WriteFileText(Path("Zyklus.PGM"), std::string(300, 'A') + "\r\nG80\r\n");
    auto s = State(0, 0);
    EmitIncludeFile(kIncludeDrillCycleFile, *s);
    // The line keeps room for its end of block.
    EXPECT_EQ(test::BufferedText(*s), std::string(253, 'A') + "\r\nG80\r\n");
}

TEST_F(NcIncludeFileTest, TheNameIsMatchedWithoutRegardToCase) {
    test::WriteFileText(Path("zyklus.pgm"), "G81\r\n");
    auto s = State(0, 0);
    EmitIncludeFile(kIncludeDrillCycleFile, *s);
    EXPECT_EQ(test::BufferedText(*s), "G81\r\n");
}

// The file is looked up in the program folder, not in the folder the process happens to
// stand in.
TEST_F(NcIncludeFileTest, TheFileIsTakenFromTheProgramFolderWhateverTheCurrentFolder) {
    namespace fs = std::filesystem;
    const std::string other = Path("elsewhere/");
    fs::create_directories(other);
    test::WriteFileText(other + "ErgaenzStart.TXT", "WRONG\r\n");
    test::WriteFileText(Path("ErgaenzStart.TXT"), "RIGHT\r\n");
    ASSERT_EQ(chdir(other.c_str()), 0);
    auto s = State(0, 0);
    EmitIncludeFile(kIncludeStartFile, *s);
    EXPECT_EQ(test::BufferedText(*s), "RIGHT\r\n");

    // With the right file gone, the namesake in the current folder must not step in, so the buffer
    // stays as it was.
    fs::remove(Path("ErgaenzStart.TXT"));
    EmitIncludeFile(kIncludeStartFile, *s);
    EXPECT_EQ(test::BufferedText(*s), "RIGHT\r\n");
    // The working folder belongs to the whole process, so it is moved out of the subfolder before
    // the test ends.
    ASSERT_EQ(chdir(Folder().c_str()), 0);
}

}  // namespace
}  // namespace zevo

// Baublys files: the ".3" command streams of both dialects, the program files (mode,
// extents, tool records, reading back with a pen per tool), the DIG point lists (joined
// contours, repeated points, rounding, 3D points, damaged files), the free-space check and the
// mode the export names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/BaublysDot3.h"
#include "formats/BaublysProgram.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// Stands before each command of the expected streams; only the title at the front has none.
const std::string kCmd = "\x1C\xC7";
// The literal is split before the 0 because a hex escape takes in every hex digit that follows it;
// written together, A30 would be read as one value. The "\xC2" "3 JOB" literals below are split
// for the same reason.
const std::string kEnd = std::string("\x1C\xA3") + "0\x1C\xFF\x1A\r\n";

// The tests set globals such as CurrentLayer and the test seams, so SetUp gives them a known start
// and TearDown removes the free-space seam even when an assertion has left a test early.
class BaublysFilesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        test::OpenTestWindow(800, 600);
        CurrentLayer = 0;
        // The questions of a file cut short are answered as a user closes them (No).
        platform::script::SetCrawl([] {});
    }
    void TearDown() override {
        BaublysDiskFreeTestSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }
};

// Reduces records to their op codes in file order, for tests that check the sequence and only pick
// out single coordinates.
std::vector<int> Ops(const Records& records) {
    std::vector<int> ops;
    for (const TVectorRecord& r : records) ops.push_back(r.Op);
    return ops;
}

TEST_F(BaublysFilesTest, Dot3StreamsOfBothDialects) {
    // The start at (9, 9) has no point before the pen record, so neither dialect writes it, and
    // the pen record itself leaves no command. The depth -7 is missing from the SMAT stream and
    // appears as -1 in the other one, which also repeats each start as a DA at 0.
    const Records drawing = {{11, 1, 2, 0}, {10, 3.5f, 2, 0}, {12, 3.5f, -0.25f, -7}, {11, 9, 9, 0},
                             {128, 1, 0, 0}, {11, 5, 5, 0},   {10, 6, 5, 0}};
    test::WriteRecordFile(Path("paths.TMP"), drawing);
    ASSERT_TRUE(WriteBaublysDot3(Path("paths.TMP"), Path("JOB.3"), BaublysDialect::Smat));
    EXPECT_EQ(test::ReadFileText(Path("JOB.3")), "\xC2" "3 JOB" + kCmd + "EAO 1 2" + kCmd + "EA 3.5 2" + kCmd +
                                                     "EA 3.5 -0.25" + kCmd + "EAO 5 5" + kCmd + "EA 6 5" + kEnd);
    ASSERT_TRUE(WriteBaublysDot3(Path("paths.TMP"), Path("JOB.3"), BaublysDialect::Dc));
    EXPECT_EQ(test::ReadFileText(Path("JOB.3")), "\xC2" "3 JOB" + kCmd + "EAO 1 2" + kCmd + "DA 1 2 0" + kCmd +
                                                     "DA 3.5 2 0" + kCmd + "DA 3.5 -0.25 -1" + kCmd + "EAO 5 5" +
                                                     kCmd + "DA 5 5 0" + kCmd + "DA 6 5 0" + kEnd);
    // A source without records still gives a complete file: the title, taken from the file name
    // without its extension, and the end sequence.
    test::WriteRecordFile(Path("empty.TMP"), {});
    ASSERT_TRUE(WriteBaublysDot3(Path("empty.TMP"), Path("E.3"), BaublysDialect::Dc));
    EXPECT_EQ(test::ReadFileText(Path("E.3")), "\xC2" "3 E" + kEnd);
}

TEST_F(BaublysFilesTest, Dot3OfASourceThatCannotBeOpenedShowsMessage28AndWritesNothing) {
    script::PushBoxAnswer(platform::IDOK);  // the channel's file error
    script::PushBoxAnswer(platform::IDOK);  // message 28
    EXPECT_FALSE(WriteBaublysDot3(Path("missing.TMP"), Path("M.3"), BaublysDialect::Smat));
    EXPECT_FALSE(test::PosixFileExists(Path("M.3")));
    EXPECT_FALSE(script::BoxesShown().empty());
    // The error code is global, so whatever this failed call left in it would otherwise reach
    // later tests.
    CalcErrorCode = 0;
}

TEST_F(BaublysFilesTest, TheDialectMenuPicksTheDialect) {
    test::WriteRecordFile(Path("paths.TMP"), {{11, 1, 2, 0}, {10, 3.5f, 2, 0}});
    // The seam stands in for the user at the menu. Choice counts from 1 while Items counts from 0,
    // so Choice 2 is the entry checked as Items[1].
    RunBaublysMenuTestSeam = [](TChoiceMenu& menu) {
        EXPECT_EQ(menu.Items[1].str(), "SMAT");
        menu.Choice = 2;
    };
    script::SetDeliverOnWait(true);
    script::FileDialogAccept(Path("MENU.3"));
    ExportBaublysDot3(Path("paths.TMP"));
    RunBaublysMenuTestSeam = nullptr;
    // EA is the SMAT form of the move; the other dialect would have written DA 3.5 2 0 and the
    // search would fail.
    EXPECT_NE(test::ReadFileText(Path("MENU.3")).find(kCmd + "EA 3.5 2"), std::string::npos);
}

TEST_F(BaublysFilesTest, TheProgramModeFollowsToolHeadersAndDepths) {
    // A tool header alone gives mode 1, and so does a point at Z 0.5. A Z of exactly 1 or a
    // negative Z leaves the mode at 0.
    const struct {
        const char* name;
        Records records;
        uint8_t mode;
    } cases[] = {
        {"flat drawing", {{11, 0, 0, 0}, {10, 1, 1, 0}}, 0},
        {"Z of 1", {{11, 0, 0, 0}, {10, 1, 1, 1.0f}}, 0},
        {"Z of 0.5", {{11, 0, 0, 0}, {12, 1, 1, 0.5f}}, 1},
        {"negative Z", {{11, 0, 0, 0}, {12, 1, 1, -2}}, 0},
        {"tool header", {{157, 0, 0, 3}, {11, 0, 0, 0}, {10, 1, 1, 0}}, 1},
    };
    for (const auto& c : cases) {
        test::WriteRecordFile(Path("m.TMP"), c.records);
        EXPECT_EQ(BaublysProgramMode(Path("m.TMP")), c.mode) << c.name;
    }
}

// The status line names the mode of the program whole in either language.
TEST_F(BaublysFilesTest, TheStatusLineNamesTheModeWhole) {
    const struct {
        const char* language;
        std::string line;  // Windows code page
    } cases[] = {
        {"DE", "Baublys-Programm: Bahnen (Modus 1)"},
        {"EN", "Baublys program: paths (mode 1)"},
    };
    test::WriteRecordFile(Path("m.TMP"), {{11, 0, 0, 0}, {12, 1, 1, 0.5f}});
    for (const auto& c : cases) {
        test::UseMessagesOf(c.language);
        std::string drawn;
        // The pieces are joined in the order they are drawn, so the line is found even if it is
        // drawn in several parts.
        platform::script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text; });
        // Cancelling the file dialog keeps the export from writing a program; the mode must be on
        // the status line all the same.
        script::FileDialogCancel();
        ExportBaublysProgram(Path("m.TMP"), 2);
        // The watcher holds a reference to drawn, which ends with this pass of the loop, so it has
        // to be removed here.
        platform::script::SetTextDrawnWatcher({});
        EXPECT_NE(drawn.find(c.line), std::string::npos) << c.language << ": " << drawn;
    }
    // Switches back from the English that the last row has set.
    test::UseMessagesOf("DE");
}

TEST_F(BaublysFilesTest, AProgramHoldsModeExtentsToolsAndPointsAndReadsBack) {
    // The op 13 record at (50, 50) is neither written nor counted in the extents, which run from
    // (-4, -1, -0.5) to (3.5, 2, 0). The second header of tool 4 gives no second tool record, and
    // the pen record 128 is left out. Ops 11, 10 and 12 become 10, 11 and 20.
    const Records drawing = {
        {150, 1, 0.1f, 30}, {156, 500, -0.2f, 2}, {157, 0, 0, 4}, {11, 1, 2, 0}, {10, 3.5f, 2, 0},
        {128, 3, 0, 0},     {157, 0, 0, 4},       {12, 3, -1, -0.5f}, {13, 50, 50, 0}, {156, 500, -0.3f, 2},
        {157, 0, 0, 6},     {11, -4, 0, 0},
    };
    test::WriteRecordFile(Path("paths.TMP"), drawing);
    ASSERT_TRUE(WriteBaublysProgram(Path("paths.TMP"), Path("JOB.VX3"), BaublysProgramMode(Path("paths.TMP"))));
    const Records program = test::ReadRecordFile(Path("JOB.VX3"));
    const Records want = {
        {0, 1, 0, 0},   {1, -4, -1, -0.5f}, {2, 3.5f, 2, 0}, {5, 0.1f, 30, 0}, {3, -0.2f, 2, 0}, {4, 4, 0, 0},
        {10, 1, 2, 0},  {11, 3.5f, 2, 0},   {20, 3, -1, -0.5f}, {3, -0.3f, 2, 0}, {4, 6, 0, 0}, {10, -4, 0, 0},
    };
    ASSERT_EQ(program.size(), want.size());
    // A bytewise comparison demands the exact floats, with no tolerance.
    EXPECT_EQ(std::memcmp(program.data(), want.data(), want.size() * sizeof(TVectorRecord)), 0);

    MaxLayer = 2;
    test::WriteRecordFile(Path("back.TMP"), {});
    ReadBaublysProgram(Path("JOB.VX3"), Path("back.TMP"));
    const Records back = test::ReadRecordFile(Path("back.TMP"));
    // A pen record 128 comes back in front of each tool although the program holds none: pen 0 for
    // tool 4 and pen 1 for tool 6.
    EXPECT_EQ(Ops(back), (std::vector<int>{150, 128, 156, 157, 11, 10, 12, 128, 156, 157, 11}));
    // The unary plus passes a copy of the value, so the macro's reference parameters do not bind
    // to the field inside the record.
    EXPECT_EQ(+back[0].Y, 0.1f);
    EXPECT_EQ(+back[1].X, 0.0f);
    // The program's record keeps only -0.2 and 2 of the source's 156 record. The 500 is lost and
    // reading back puts 10 in its place.
    EXPECT_EQ(+back[2].X, 10.0f);
    EXPECT_EQ(+back[2].Y, -0.2f);
    EXPECT_EQ(+back[7].X, 1.0f);  // each tool its pen
    EXPECT_EQ(+back[6].Z, -0.5f);
}

TEST_F(BaublysFilesTest, AProgramWithoutPointsHasZeroExtentsAndNoRoomWritesNothing) {
    // Neither record counts as a point, so the program consists of the mode and the two extents,
    // and these must be 0 rather than the starting values of a minimum and maximum search.
    test::WriteRecordFile(Path("paths.TMP"), {{128, 1, 0, 0}, {13, 5, 5, 0}});
    ASSERT_TRUE(WriteBaublysProgram(Path("paths.TMP"), Path("P.VX3"), 0));
    const Records program = test::ReadRecordFile(Path("P.VX3"));
    ASSERT_EQ(program.size(), 3u);
    EXPECT_EQ(+program[1].X, 0.0f);
    EXPECT_EQ(+program[2].Z, 0.0f);

    // One byte less than the program needs. Both writers have to check the space before they
    // create their file, as the tests for the files show.
    BaublysDiskFreeTestSeam = [](const std::string&) -> int64_t { return 25; };
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(WriteBaublysProgram(Path("paths.TMP"), Path("FULL.VX3"), 0));  // 26 bytes needed
    EXPECT_FALSE(test::PosixFileExists(Path("FULL.VX3")));
    BeginCommandMessages();  // one file error box per command
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(WriteBaublysDig(Path("paths.TMP"), Path("FULL.DIG")));
    EXPECT_FALSE(test::PosixFileExists(Path("FULL.DIG")));
    EXPECT_EQ(script::BoxesShown().size(), 2u);
}

// Builds one 30-byte point record: the letter G, x and y as 32-bit integers in hundredths from
// bytes 1 and 5, zeros, and in the last byte 1 for a move or 0 for a cut.
std::string DigPoint(int32_t x, int32_t y, uint8_t move) {
    std::string r(30, '\0');
    r[0] = 'G';
    std::memcpy(&r[1], &x, 4);
    std::memcpy(&r[5], &y, 4);
    r[29] = static_cast<char>(move);
    return r;
}

TEST_F(BaublysFilesTest, ADigFileJoinsContoursDropsRepeatsAndWarnsOf3DPoints) {
    // 12.345 becomes 1235 hundredths. (12.3451, 0.0005) rounds to the same point and is dropped.
    // The op 11 after it starts where the last contour ended, so no move is written and the
    // contour goes on to (1235, -400). The depth of -1 on that point causes the warning.
    const Records drawing = {{11, 0, 0, 0},       {10, 12.345f, 0, 0}, {10, 12.3451f, 0.0005f, 0}, {11, 12.345f, 0, 0},
                             {12, 12.345f, -4, -1}, {128, 2, 0, 0},    {11, 1, 1, 0}};
    test::WriteRecordFile(Path("paths.TMP"), drawing);
    script::PushBoxAnswer(platform::IDOK);  // the warning 2485
    ASSERT_TRUE(WriteBaublysDig(Path("paths.TMP"), Path("JOB.DIG")));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string want = DigPoint(0, 0, 1) + DigPoint(1235, 0, 0) + DigPoint(1235, -400, 0) +
                             DigPoint(100, 100, 1) + "#" + std::string(29, '\0');
    EXPECT_EQ(test::ReadFileText(Path("JOB.DIG")), want);

    test::WriteRecordFile(Path("back.TMP"), {});
    ReadBaublysDig(Path("JOB.DIG"), Path("back.TMP"));
    const Records back = test::ReadRecordFile(Path("back.TMP"));
    EXPECT_EQ(Ops(back), (std::vector<int>{11, 10, 10, 11}));
    // The file holds hundredths, so the 12.345 of the drawing comes back as 12.35.
    EXPECT_FLOAT_EQ(+back[1].X, 12.35f);
    EXPECT_FLOAT_EQ(+back[2].Y, -4.0f);
}

TEST_F(BaublysFilesTest, DamagedDigFilesReadWhatTheyHold) {
    // A record shorter than 30 bytes is ignored, whether it is the whole file or the cut end of
    // one. A lower-case g counts as G, a record of other bytes is skipped without ending the read,
    // and a last byte of 7 is a move like 1.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<int> ops;
    } cases[] = {
        {"29 bytes", std::string(29, 'G'), {}},
        {"end record only", "#" + std::string(29, '\0'), {}},
        {"a point and a cut one", DigPoint(5, 5, 1) + DigPoint(6, 6, 0).substr(0, 20), {11}},
        {"lower case and junk", "g" + DigPoint(1, 1, 0).substr(1) + std::string(30, '\xFF') + DigPoint(2, 2, 7), {10, 11}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFileText(Path("in.DIG"), c.bytes);
        // Starts each case with an empty target, so only its own records are counted.
        test::WriteRecordFile(Path("out.TMP"), {});
        ReadBaublysDig(Path("in.DIG"), Path("out.TMP"));
        EXPECT_EQ(Ops(test::ReadRecordFile(Path("out.TMP"))), c.ops);
    }
}

}  // namespace
}  // namespace zevo

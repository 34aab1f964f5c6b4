/*
 * Checks how a path file is surveyed before it is run: the tool headers found in it become the
 * table of tools with path lengths, depths and extents, and SurveyStatus tells whether the run can
 * start. Each test writes records to RUN.NCV, surveys them into one shared context and reads the
 * results there. A file without a header is offered a default tool, which is put in front of the
 * path by rewriting the file. Questions are answered from a queue and the tool list is replaced by
 * a seam, so both must be set up before the survey that needs them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "machine/PathRunContext.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolHeader.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr int kIdOk = 1;

// In these tests op 11 starts a contour, 10 continues it in the plane and 12 is a 3D point with a
// Z of its own.
TVectorRecord R(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// Depth goes into FEt and clearance into Off, the two values whose sum gives the Z extent. The
// feeds must not be 0, as a tool without feed counts as incomplete.
TToolRecord Tool(uint16_t number, float depth, float clearance, const std::string& name = "T") {
    TToolRecord t = test::MakeTool(number, 0.1f, depth);
    t.Off = clearance;
    t.Name = name;
    t.VXY = 1.2f;
    t.EVZ = 0.6f;
    t.Spd = 10000;
    return t;
}

class PathRunContextTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        // Frees the survey's arrays and takes out the seam, which is global and would otherwise
        // answer for the next test too.
        FreePathRunContext(context);
        ChooseRunToolTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Replaces the file and points the context at it, but leaves results of an earlier survey in
    // the context.
    void Write(const std::vector<TVectorRecord>& records) {
        path = WorkFolder + "RUN.NCV";
        test::WriteRecordFile(Path("RUN.NCV"), records);
        context.PathFile = path;
    }
    std::string path;
    TPathRunContext context;
};

TEST_F(PathRunContextTest, ToolHeadersBecomeTheToolTableWithTheirStatistics) {
    TToolRecord t1 = Tool(105, 1.0f, 0.5f, "Fraeser-12345678-Zwei");  // 21 characters
    TToolRecord t2 = Tool(9001, 2.0f, 0.25f, "Kugel");
    // A block starts with the 12 records of its tool header, so the first path point of the file
    // is record 12.
    const auto block1 = test::ToolPathBlock(0, t1, {R(11, 10, 10), R(10, 20, 10), R(10, 20, 20)});
    const auto block2 = test::ToolPathBlock(1, t2, {R(11, 30, 5), R(12, 30, 5, 1), R(12, 40, 5, 2)});
    std::vector<TVectorRecord> file = block1;
    file.insert(file.end(), block2.begin(), block2.end());
    Write(file);

    // A last argument of 0 leaves each tool the clearance from its header; any other value
    // replaces it, as the second survey below shows.
    SurveyRunPathFile(context, false, 0);
    ASSERT_EQ(context.SurveyStatus, kSurveyUsable);
    ASSERT_EQ(context.ToolCount, 2);
    EXPECT_EQ(context.HighNumberTools, 1);
    const TToolRecord& a = context.Tools[0];
    const TToolRecord& b = context.Tools[1];
    EXPECT_EQ(+a.WSt, 5) << "T word 105 is tool 5";
    EXPECT_EQ(+b.WSt, 1) << "T word 9001 is tool 1";
    // The name parts of the header hold ten characters each.
    EXPECT_EQ(a.Name.str(), "Fraeser-12345678-Zwe");
    EXPECT_EQ(b.Name.str(), "Kugel" + std::string(15, ' ')) << "each part as the header pads it";
    EXPECT_FLOAT_EQ(+a.FEt, 1.0f);
    EXPECT_FLOAT_EQ(+a.Off, 0.5f);
    EXPECT_FLOAT_EQ(+a.VXY, 1.2f);
    EXPECT_FLOAT_EQ(+a.EVZ, 0.6f);
    EXPECT_FLOAT_EQ(+a.Spd, 10000);
    // Path length: the plunge (FEt) and the two XY moves of the contour; the 3D tool the
    // plunge from the contour start and the slope.
    EXPECT_FLOAT_EQ(+a.PathUsed, 1.0f + 10 + 10);
    // The plunge from 0 to 1 counts 1, the slope from (30, 5, 1) to (40, 5, 2) the root of 10² +
    // 1², about 10.05, together 11.05.
    EXPECT_NEAR(+b.PathUsed, 1.0f + std::sqrt(100.0f + 1.0f), 1e-4);
    EXPECT_EQ(context.ToolStats[0].FirstRecord, 4);
    // Counted from the start of the file, not of the block: the length of the first block plus the
    // same 4.
    EXPECT_EQ(context.ToolStats[1].FirstRecord, static_cast<int32_t>(block1.size()) + 4);
    EXPECT_EQ(context.ToolStats[0].Contours, 1);
    EXPECT_EQ(context.ToolStats[1].Contours, 1);
    EXPECT_FLOAT_EQ(+context.ToolStats[0].MaxDepth, 1.0f);
    EXPECT_FLOAT_EQ(+context.ToolStats[1].MaxDepth, 2.0f);
    // All five values take the tool's depth, 1 for the first tool and 2 for the second.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(+a.ExtraValues[i], 1.0f);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(+b.ExtraValues[i], 2.0f);
    // Extents: XY of the points; Z from the 3D points at Z + Off and FEt + Off.
    EXPECT_FLOAT_EQ(+context.Extents.Min.X, 10);
    EXPECT_FLOAT_EQ(+context.Extents.Max.X, 40);
    EXPECT_FLOAT_EQ(+context.Extents.Min.Y, 5);
    EXPECT_FLOAT_EQ(+context.Extents.Max.Y, 20);
    EXPECT_FLOAT_EQ(+context.Extents.Min.Z, 0);
    // The deeper tool decides: 2 + 0.25, against 1 + 0.5 for the first.
    EXPECT_FLOAT_EQ(+context.Extents.Max.Z, 2.25f);
    // The start point of a whole run.
    EXPECT_EQ(context.StartRecord, 12);
    // The largest value means no end record is set, so the run goes to the end of the file.
    EXPECT_EQ(context.EndRecord, INT32_MAX);
    EXPECT_EQ(context.StartTool, 1);
    EXPECT_EQ(context.ResetRecord, 12);
    EXPECT_EQ(context.StartColumn, 1);

    // A second survey replaces the arrays, with the clearance given by the caller.
    SurveyRunPathFile(context, false, 2.0f);
    EXPECT_FLOAT_EQ(+context.Tools[0].Off, 2.0f);
    EXPECT_FLOAT_EQ(+context.Tools[1].Off, 2.0f);
    // Depth 2 of the second tool plus the new clearance of 2.
    EXPECT_FLOAT_EQ(+context.Extents.Max.Z, 4.0f);
}

TEST_F(PathRunContextTest, OnlyEqualXAndEqualYTogetherMakeTheExtentsEmpty) {
    const TToolRecord t = Tool(1, 1, 0.5f);
    // A straight line along Y: X is 10 throughout, but Y runs from 0 to 30, which is enough for a
    // usable box.
    Write(test::ToolPathBlock(0, t, {R(11, 10, 0), R(10, 10, 30)}));
    SurveyRunPathFile(context, false, 0);
    EXPECT_EQ(context.SurveyStatus, kSurveyUsable);
    EXPECT_TRUE(script::BoxesShown().empty());

    FreePathRunContext(context);
    // Both points are the same, so neither axis has any width, and the survey ends with a message.
    Write(test::ToolPathBlock(0, t, {R(11, 10, 7), R(10, 10, 7)}));
    script::PushBoxAnswer(kIdOk);
    SurveyRunPathFile(context, false, 0);
    EXPECT_EQ(context.SurveyStatus, kSurveyEmptyExtents);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(42, -39)), std::string::npos);

    // With the header extents the same file has a box (the header's corners are 0).
    SurveyRunPathFile(context, true, 0);
    EXPECT_EQ(context.SurveyStatus, kSurveyUsable);
}

TEST_F(PathRunContextTest, AtMostTwoHundredToolsAreSurveyed) {
    std::vector<TVectorRecord> file;
    // The X of each block is one more than its index, so the largest X shows how far the survey
    // went: 200 for a stop after the 200th block, 205 without the limit.
    for (int i = 0; i < 205; ++i) {
        const auto block = test::ToolPathBlock(static_cast<uint16_t>(i % 200), Tool(static_cast<uint16_t>(i % 90 + 1), 1, 0.5f),
                                               {R(11, 0, 0), R(10, float(i + 1), 1)});
        file.insert(file.end(), block.begin(), block.end());
    }
    Write(file);
    SurveyRunPathFile(context, false, 0);
    EXPECT_EQ(context.ToolCount, kRunToolCount);
    EXPECT_EQ(context.SurveyStatus, kSurveyUsable);
    // The last entry has index 199, and 199 % 90 + 1 is tool 20.
    EXPECT_EQ(+context.Tools[199].WSt, 199 % 90 + 1);
    EXPECT_FLOAT_EQ(+context.Extents.Max.X, 200) << "nothing after the 200th tool is surveyed";
}

// The result is the index right behind the 12 header records: 2 + 12 = 14 with two records in
// front, 12 without. A file with no header also gives 12, so the number alone does not tell
// whether a header was found.
TEST_F(PathRunContextTest, FirstToolStartIsTheRecordAfterTheFirstHeader) {
    const TToolRecord t = Tool(1, 1, 0.5f);
    std::vector<TVectorRecord> file = {R(11, 1, 1), R(10, 2, 2)};
    const auto block = test::ToolPathBlock(0, t, {R(11, 5, 5), R(10, 6, 6)});
    file.insert(file.end(), block.begin(), block.end());
    Write(file);
    EXPECT_EQ(FindFirstToolStart(context), 14);
    Write(block);
    EXPECT_EQ(FindFirstToolStart(context), 12);
    Write({R(11, 1, 1), R(10, 2, 2)});
    EXPECT_EQ(FindFirstToolStart(context), 12);
}

// A file without tool header: the default tool is offered, edited in the tool list and
// written in front of the path.
TEST_F(PathRunContextTest, AFileWithoutHeaderGetsTheDefaultToolInFront) {
    const std::vector<TVectorRecord> body = {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)};
    Write(body);
    // Static, so that the lambda can store what it was given without capturing anything.
    static int16_t seenTitle = 0;
    static uint8_t seenMode = 0;
    // Stands in for the operator at the tool list. A last index of 0 means one tool is offered,
    // and the changes made to it here go on into the survey and the file.
    ChooseRunToolTestSeam = [](int16_t title, TToolRecord* tools, int16_t& index, int16_t lastIndex, uint8_t mode) {
        seenTitle = title;
        seenMode = mode;
        EXPECT_EQ(lastIndex, 0);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(tools[0].Name.str(), "Export Grafik");
        tools[0].FEt = 2.0f;  // the operator deepens it
        return true;
    };
    script::PushBoxAnswer(kIdYes);
    SurveyRunPathFile(context, false, 0);
    EXPECT_EQ(seenTitle, kMsgToolTableCaption);
    EXPECT_EQ(seenMode, 128);
    ASSERT_EQ(context.SurveyStatus, kSurveyUsable);
    EXPECT_EQ(context.ToolCount, 1);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(+context.Tools[0].ExtraValues[i], 2.0f);
    // The depth of 2 entered above plus the default tool's clearance.
    EXPECT_FLOAT_EQ(+context.Extents.Max.Z, 3.0f);

    const std::vector<TVectorRecord> written = test::ReadRecordFile(Path("RUN.NCV"));
    TToolHeader header;
    // Rebuilt from the tool in the context, so that the records on disk can be compared byte for
    // byte with it, the changed depth included.
    BuildToolHeader(0, context.Tools[0], header, 0);
    // Twelve header records in front and one end record behind the unchanged path.
    ASSERT_EQ(written.size(), body.size() + 13);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(test::RecordBytes({written[i]}), test::RecordBytes({header.Records[i]})) << i;
    for (size_t i = 0; i < body.size(); ++i) EXPECT_EQ(test::RecordBytes({written[12 + i]}), test::RecordBytes({body[i]}));
    EXPECT_EQ(written.back().Op, op::PathEnd);
    // The rewrite keeps the old file under a backup name while it works and must remove it on
    // success.
    EXPECT_FALSE(FileOrMatchExists(MakeBackupName(path)));

    // Surveyed again, the file is an ordinary one-tool path.
    SurveyRunPathFile(context, false, 0);
    EXPECT_EQ(context.SurveyStatus, kSurveyUsable);
    // Cut to 13 characters, the length of the name, because a name read back from a header is
    // padded with blanks.
    EXPECT_EQ(context.Tools[0].Name.str().substr(0, 13), "Export Grafik");
    EXPECT_FLOAT_EQ(+context.Tools[0].FEt, 2.0f);
}

TEST_F(PathRunContextTest, DecliningOrAnIncompleteToolLeavesTheFileAlone) {
    const std::vector<TVectorRecord> body = {R(11, 0, 0), R(10, 10, 0)};
    Write(body);
    // Taken from the records themselves; comparing bytes also shows changes a comparison of values
    // could miss.
    const std::vector<uint8_t> before = test::RecordBytes(body);
    script::PushBoxAnswer(kIdNo);
    SurveyRunPathFile(context, false, 0);
    EXPECT_EQ(context.SurveyStatus, kSurveyNoToolHeader);
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("RUN.NCV"))), before);

    ChooseRunToolTestSeam = [](int16_t, TToolRecord* tools, int16_t&, int16_t, uint8_t) {
        // The operator accepts, but the tool cannot be used, which must end like a refusal: the
        // same status and an untouched file.
        tools[0].VXY = 0;  // no feed: not usable
        return true;
    };
    script::PushBoxAnswer(kIdYes);
    SurveyRunPathFile(context, false, 0);
    EXPECT_EQ(context.SurveyStatus, kSurveyNoToolHeader);
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("RUN.NCV"))), before);
}

TEST_F(PathRunContextTest, AFailedRewritePutsThePathFileBack) {
    std::vector<TVectorRecord> body;
    // Enough records for the rewrite to need several blocks, so that the fault hits after part of
    // the new file has already been written.
    for (int i = 0; i < 12000; ++i) body.push_back(R(i % 7 == 0 ? 11 : 10, float(i % 100), float(i / 100)));
    Write(body);
    const std::vector<uint8_t> before = test::RecordBytes(body);
    // Filled in by hand because PrependToolHeader is called directly, without the survey that
    // would otherwise provide the table and the tool.
    context.Tools = std::make_unique<TToolRecord[]>(kRunToolCount);
    InitToolRecord(context.Tools[0], 1);
    // The second block written into the new file fails.
    platform::InjectFault(platform::FileOp::Write, 2, 112, "RUN.NCV");
    EXPECT_FALSE(PrependToolHeader(context));
    platform::ClearFaults();
    EXPECT_NE(CalcErrorCode, 0);
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("RUN.NCV"))), before);
    // The old content is back under its own name and no backup is left beside it, so a second
    // attempt starts from the same state as the first.
    EXPECT_FALSE(FileOrMatchExists(MakeBackupName(path)));

    // The error of the failed attempt stays set until it is cleared, and the retry should start
    // without it.
    CalcErrorCode = 0;
    EXPECT_TRUE(PrependToolHeader(context));
    // Exactly 13 records more than the original path: nothing of the failed attempt has stayed in
    // the file.
    EXPECT_EQ(test::ReadRecordFile(Path("RUN.NCV")).size(), body.size() + 13);
}

}  // namespace
}  // namespace zevo

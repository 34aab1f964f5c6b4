// The machine job index, its counters and the two rewrites (from a start position, one
// tool's block), on jobs of tool blocks built from real tool headers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "machine/MachineJobIndex.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolHeader.h"

namespace zevo {
namespace {

namespace script = platform::script;

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// The 12 header records of tool number n.
std::vector<TVectorRecord> Header(int n) {
    // The tool number goes into WSt, which is how the tool choice test further down recognises
    // tool 2.
    TToolRecord tool{};
    InitToolRecord(tool, 12);
    tool.WSt = static_cast<uint16_t>(n);
    TToolHeader header{};
    BuildToolHeader(0, tool, header, 80);
    return std::vector<TVectorRecord>(header.Records, header.Records + 12);
}

// Tool t (1..) with `objects` squares of side 10 (one op-11 start and four op-10 lines,
// each object 40 mm long) starting at x = 100 t, and its op-9 end.
std::vector<TVectorRecord> Block(int t, int objects) {
    // The block has 12 + 5 * objects + 1 records. The squares are stacked in Y with a gap of 10
    // between them, so a pick point near one edge has a single nearest line.
    std::vector<TVectorRecord> r = Header(t);
    for (int o = 0; o < objects; ++o) {
        const float x = 100.0f * static_cast<float>(t), y = 20.0f * static_cast<float>(o);
        r.push_back(Rec(11, x, y));
        r.push_back(Rec(10, x + 10, y));
        r.push_back(Rec(10, x + 10, y + 10));
        r.push_back(Rec(10, x, y + 10));
        // The fourth line returns to the start point, which makes the length 4 * 10 = 40.
        r.push_back(Rec(10, x, y));
    }
    r.push_back(Rec(9, 0, 0));
    return r;
}

// The blocks have 18, 23 and 28 records, 69 in all. Each tool has a different number of objects,
// so a length or an object credited to the wrong tool changes an expected value.
std::vector<TVectorRecord> ThreeTools() {
    std::vector<TVectorRecord> job;
    for (int t = 1; t <= 3; ++t) {
        const std::vector<TVectorRecord> b = Block(t, t);  // tool t has t objects
        job.insert(job.end(), b.begin(), b.end());
    }
    return job;
}

// Compares bytes and not float values, because the op-1 record of a header carries an integer
// count in the bytes of its Z.
bool SameRecord(const TVectorRecord& a, const TVectorRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class MachineJobIndexTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        LoadParamStore();
        // CalcErrorCode is global; an error left by an earlier test would otherwise be taken for
        // one of this test.
        CalcErrorCode = 0;
    }
    // Faults and the tool choice seam are global too. They are cleared here and not just in the
    // tests, because a failed ASSERT leaves a test before its own clean-up.
    void TearDown() override {
        platform::ClearFaults();
        ChooseJobToolTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

// Block of tool t in ThreeTools: 12 + 5 t + 1 records; the first record numbers.
constexpr int32_t kBlock1 = 0, kBlock2 = 18, kBlock3 = 41, kRecords = 69;

TEST_F(MachineJobIndexTest, TheIndexOfThreeTools) {
    test::WriteRecordFile(Path("JOB.TMP"), ThreeTools());
    TMachineJobIndex ix;
    BuildMachineJobIndex(Path("JOB.TMP"), ix);
    EXPECT_EQ(ix.RecordCount, kRecords);
    EXPECT_EQ(ix.ToolCount, 3);
    EXPECT_EQ(ix.ObjectCount, 6);
    // Six squares of 40 mm each.
    EXPECT_FLOAT_EQ(ix.TotalLength, 240.0f);
    // At least 3 and not exactly 3: the table may hold one more entry than there are finished
    // blocks, since the end of a block opens the next entry.
    ASSERT_GE(ix.ToolBlocks.size(), 3u);
    const int32_t blockStarts[] = {kBlock1, kBlock2, kBlock3};
    const int32_t blockEnds[] = {kBlock2 - 1, kBlock3 - 1, kRecords - 1};
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(ix.ToolBlocks[t].FirstRecord, blockStarts[t]);
        EXPECT_EQ(ix.ToolBlocks[t].LastRecord, blockEnds[t]);
        EXPECT_FLOAT_EQ(ix.ToolBlocks[t].Length, 40.0f * static_cast<float>(t + 1));
    }
    // The second object is the first of tool 2: its op-11 record after the header, its last
    // line four records on.
    EXPECT_EQ(ix.Objects[1].FirstRecord, kBlock2 + 12);
    EXPECT_EQ(ix.Objects[1].LastRecord, kBlock2 + 16);
    EXPECT_FLOAT_EQ(ix.Objects[1].Length, 40.0f);
}

TEST_F(MachineJobIndexTest, AFileWithoutObjectStartsHasOneEmptyObject) {
    test::WriteRecordFile(Path("JOB.TMP"), {Rec(10, 1, 1), Rec(10, 2, 2), Rec(9, 0, 0)});
    TMachineJobIndex ix;
    BuildMachineJobIndex(Path("JOB.TMP"), ix);
    ASSERT_EQ(ix.ObjectCount, 1);
    EXPECT_EQ(ix.Objects[0].FirstRecord, 0);
    EXPECT_EQ(ix.ToolCount, 0);
    // The op-9 record is no drawing record, so the object ends at record 1 and not at 2.
    EXPECT_EQ(ix.Objects[0].LastRecord, 1);
}

TEST_F(MachineJobIndexTest, AJobOf150000ObjectsAnd250ToolsIsIndexedWhole) {
    std::vector<TVectorRecord> job;
    for (int t = 1; t <= 250; ++t) {
        const std::vector<TVectorRecord> h = Header(t);
        job.insert(job.end(), h.begin(), h.end());
        // Each object is a start and one line of 1 mm, so a block has 12 + 1200 + 1 = 1213 records
        // and a length of 600.
        for (int o = 0; o < 600; ++o) {
            job.push_back(Rec(11, static_cast<float>(o), 0));
            job.push_back(Rec(10, static_cast<float>(o), 1));
        }
        job.push_back(Rec(9, 0, 0));
    }
    test::WriteRecordFile(Path("BIG.TMP"), job);
    TMachineJobIndex ix;
    BuildMachineJobIndex(Path("BIG.TMP"), ix);
    EXPECT_EQ(ix.ObjectCount, 150000);
    EXPECT_EQ(ix.ToolCount, 250);
    EXPECT_EQ(ix.RecordCount, static_cast<int32_t>(job.size()));
    EXPECT_NEAR(ix.TotalLength, 150000.0f, 1.0f);
    ASSERT_GE(ix.ToolBlocks.size(), 250u);
    EXPECT_EQ(ix.ToolBlocks[249].LastRecord, static_cast<int32_t>(job.size()) - 1);
    EXPECT_FLOAT_EQ(ix.ToolBlocks[249].Length, 600.0f);
    // The job ends with op 11, op 10 and op 9, so the last object starts three records before the
    // end.
    EXPECT_EQ(ix.Objects[149999].FirstRecord, static_cast<int32_t>(job.size()) - 3);
    // The last tool's counters derive from the table.
    TMachineJobCounters c;
    // Tool indexes count from 0: 249 is the last of the 250 tools.
    c.ToolIndex = 249;
    SyncMachineJobCounters(Path("BIG.TMP"), ix, c, 1);
    EXPECT_EQ(c.Position, ix.ToolBlocks[249].FirstRecord);
    // The 249 tools before it have 600 objects each, 249 * 600 = 149400, which is the index of
    // this tool's first object.
    EXPECT_EQ(c.ObjectIndex, 149400);
}

// The index as one pass from the first record to the last builds it.
TMachineJobIndex IndexReadInOnePass(const std::vector<TVectorRecord>& job) {
    // This is the reference the chunked builds are compared with, so its rules have to match those
    // of the real index, including the order in which the lengths are added.
    TMachineJobIndex ix;
    ix.RecordCount = static_cast<int32_t>(job.size());
    // One entry is always open ahead of the blocks read so far; a job with three op-9 records ends
    // with four entries.
    ix.ToolBlocks.resize(1);
    // Measuring starts at the origin: a first line to (3, 4) counts 5, even though no record has
    // led there.
    TVectorRecord previous{0, 0, 0, 0};
    int32_t lastDrawing = 0, block = 0;
    bool open = false;
    TMachineJobObject current{};
    // lastDrawing is not reset when an object starts. An object without drawing records therefore
    // gets the number of an earlier drawing record as its LastRecord, which lies before its
    // FirstRecord.
    auto close = [&] {
        current.LastRecord = lastDrawing;
        ix.TotalLength += current.Length;
        // The length goes to the block in which the object started, even when an op-9 record has
        // moved BlockIndex on since then.
        ix.ToolBlocks[static_cast<size_t>(block)].Length += current.Length;
        ix.Objects.push_back(current);
        ++ix.ObjectCount;
    };
    for (int32_t n = 0; n < static_cast<int32_t>(job.size()); ++n) {
        const TVectorRecord& r = job[static_cast<size_t>(n)];
        switch (r.Op) {
            case 1: ix.ToolBlocks[static_cast<size_t>(ix.BlockIndex)].FirstRecord = n; break;
            case 9:
                ix.ToolBlocks[static_cast<size_t>(ix.BlockIndex)].LastRecord = n;
                ++ix.BlockIndex;
                ix.ToolBlocks.emplace_back();
                break;
            // Tools are counted by their op-157 records, independently of the op-1 and op-9
            // records that delimit the blocks, so the two counts can differ.
            case 157: ++ix.ToolCount; break;
            case 10:
            case 12:
                // The distance is taken in X and Y alone; a change of Z adds nothing to the
                // length.
                current.Length += PointDistance2D(previous, r);
                previous = r;
                lastDrawing = n;
                break;
            case 11:
            case 13:
            case 27:
                // Drawing records before the first object start are not closed as an object. Their
                // length is dropped when current is replaced below, and only lastDrawing remembers
                // them.
                if (open) close();
                open = true;
                current = TMachineJobObject{n, n, 0};
                block = ix.BlockIndex;
                previous = r;
                break;
            default: break;
        }
    }
    // The last object has no following start to close it. The call is unconditional, so a job
    // without any object start still gives one object, running from record 0 to the last drawing
    // record.
    close();
    return ix;
}

void ExpectSameIndex(const TMachineJobIndex& got, const TMachineJobIndex& want) {
    EXPECT_EQ(got.RecordCount, want.RecordCount);
    EXPECT_EQ(got.ToolCount, want.ToolCount);
    EXPECT_EQ(got.BlockIndex, want.BlockIndex);
    // The lengths are compared exactly. A float sum depends on the order of its additions, so
    // adding up subtotals of chunks could round differently and fail here.
    EXPECT_EQ(got.TotalLength, want.TotalLength);
    ASSERT_EQ(got.ObjectCount, want.ObjectCount);
    // Sizes are asserted before the loops, which index both tables with the same number.
    ASSERT_EQ(got.Objects.size(), want.Objects.size());
    for (size_t i = 0; i < want.Objects.size(); ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        EXPECT_EQ(got.Objects[i].FirstRecord, want.Objects[i].FirstRecord);
        EXPECT_EQ(got.Objects[i].LastRecord, want.Objects[i].LastRecord);
        EXPECT_EQ(got.Objects[i].Length, want.Objects[i].Length);
    }
    ASSERT_EQ(got.ToolBlocks.size(), want.ToolBlocks.size());
    for (size_t i = 0; i < want.ToolBlocks.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_EQ(got.ToolBlocks[i].FirstRecord, want.ToolBlocks[i].FirstRecord);
        EXPECT_EQ(got.ToolBlocks[i].LastRecord, want.ToolBlocks[i].LastRecord);
        EXPECT_EQ(got.ToolBlocks[i].Length, want.ToolBlocks[i].Length);
    }
}

// A job of every kind of record in a random order: drawing records before the first object
// start, objects of ops 11, 13 and 27 with and without drawing records, tool and block
// records between them, other records between drawing records, repeated points, and a long
// stretch without an object start.
std::vector<TVectorRecord> MixedJob() {
    // The fixed seed gives the same job in every run, so a failure can be repeated.
    std::mt19937 random(104);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<TVectorRecord> job = {Rec(10, 3, 4), Rec(12, 6, 8), Rec(155, 1, 1)};
    TVectorRecord last = job[1];
    for (int i = 0; i < 2400; ++i) {
        // In records 1200 to 1349 of the loop the remainder keeps p below 60, which leaves only
        // ops 10 and 12 and repeated points. These 150 records are longer than two chunks of 64,
        // so some chunks contain no object start at all.
        const int p = i >= 1200 && i < 1350 ? pick(random) % 60 : pick(random);
        TVectorRecord r = Rec(10, coordinate(random), coordinate(random));
        if (p < 30) r.Op = 10;
        else if (p < 55) r.Op = 12;
        else if (p < 60) r = last;  // the same point again
        else if (p < 70) r.Op = 11;
        else if (p < 74) r.Op = 13;
        else if (p < 78) r.Op = 27;
        else if (p < 81) r.Op = 1;
        else if (p < 84) r.Op = 9;
        else if (p < 87) r.Op = 157;
        else if (p < 91) r.Op = 19;
        else if (p < 95) r.Op = 156;
        else r.Op = 0;
        // Remembers drawing records only, so a repeated point is a line of length 0 unless an
        // object start came in between.
        if (r.Op == 10 || r.Op == 12) last = r;
        job.push_back(r);
    }
    return job;
}

// The file is read in chunks that threads scan while the next ones are read; however it is
// cut and however many threads there are, the index is the one of a single pass, bit for
// bit, also when built again into the same index.
TEST_F(MachineJobIndexTest, ChunksAndThreadsGiveTheIndexOfOnePass) {
    const std::vector<TVectorRecord> job = MixedJob();
    test::WriteRecordFile(Path("MIXED.TMP"), job);
    test::WriteRecordFile(Path("JOB.TMP"), ThreeTools());
    const TMachineJobIndex want = IndexReadInOnePass(job);
    // Guards the test data: a job with few objects would hardly test the cuts between chunks.
    ASSERT_GT(want.ObjectCount, 300);
    TMachineJobIndex ix;
    for (int workers : {0, 1, 3}) {
        // With chunks of 1 every line has its start point in an earlier chunk. The job has 2403
        // records, so 1000 cuts it into three chunks and 5000 takes it whole.
        for (int32_t chunk : {1, 2, 3, 7, 64, 1000, 5000}) {
            SCOPED_TRACE("workers " + std::to_string(workers) + ", chunks of " + std::to_string(chunk));
            // The other job is indexed first to leave its objects, blocks and totals in ix; the
            // build after it has to start from nothing.
            BuildMachineJobIndexInChunks(Path("JOB.TMP"), ix, chunk, workers);
            BuildMachineJobIndexInChunks(Path("MIXED.TMP"), ix, chunk, workers);
            ExpectSameIndex(ix, want);
        }
    }
    TMachineJobIndex fresh;
    BuildMachineJobIndex(Path("MIXED.TMP"), fresh);
    ExpectSameIndex(fresh, want);
}

TEST_F(MachineJobIndexTest, CountersFollowTheOneThatWasSet) {
    test::WriteRecordFile(Path("JOB.TMP"), ThreeTools());
    TMachineJobIndex ix;
    BuildMachineJobIndex(Path("JOB.TMP"), ix);
    struct Case {
        const char* name;
        // Tells which counter was set: 1 the tool, 2 the object, 3 the position, 4 the length. The
        // others are derived from it, so the zeros in set are not read as wishes.
        int kind;
        TMachineJobCounters set;
        int32_t tool, object, position;
        float length;
    } cases[] = {
        // A tool puts the position on its op-1 header record.
        {"tool 2", 1, {1, 0, 0, 0, 0}, 1, 1, kBlock2, 40},
        {"tool 3", 1, {2, 0, 0, 0, 0}, 2, 3, kBlock3, 120},
        {"object 4", 2, {0, 3, 0, 0, 0}, 2, 3, kBlock3 + 12, 120},
        // Two lines into the first object of tool 2.
        {"position", 3, {0, 0, kBlock2 + 14, 0, 0}, 1, 1, kBlock2 + 14, 60},
        // 65 mm: 40 of object 1, then 20 of object 2 whole lines; the third line would pass.
        {"length", 4, {0, 0, 0, 65, 0}, 1, 1, kBlock2 + 14, 65},
    };
    for (const Case& k : cases) {
        // Works on a copy, because the call writes the derived counters into it.
        TMachineJobCounters c = k.set;
        SyncMachineJobCounters(Path("JOB.TMP"), ix, c, k.kind);
        EXPECT_EQ(c.ToolIndex, k.tool) << k.name;
        EXPECT_EQ(c.ObjectIndex, k.object) << k.name;
        EXPECT_EQ(c.Position, k.position) << k.name;
        // A length that was set is kept and not rounded down to a whole line: 65 stays 65, while
        // the same position set directly gives 40 + 2 * 10 = 60.
        EXPECT_FLOAT_EQ(c.LengthPosition, k.length) << k.name;
    }
}

TEST_F(MachineJobIndexTest, APickFindsTheNearestSegment) {
    test::WriteRecordFile(Path("JOB.TMP"), ThreeTools());
    // Kind 1 asks for the record and kind 2 for the object; the output not asked for keeps its -1.
    // Each point lies 1 mm from its line. For (205, 11) that line runs from (210, 10) to (200, 10)
    // and is named by the record it ends at, three after the op-11 record.
    struct Case {
        float x, y;
        int kind;
        int32_t object, position;
    } cases[] = {
        {205, -1, 2, 1, -1},            // below the first line of tool 2's object
        {311, 25, 2, 4, -1},            // right of tool 3's second square
        {205, 11, 1, -1, kBlock2 + 15}, // above the top line of tool 2's first square
    };
    for (const Case& k : cases) {
        int32_t object = -1, position = -1;
        FindNearestJobSegment(Path("JOB.TMP"), k.x, k.y, k.kind, object, position);
        EXPECT_EQ(object, k.object);
        EXPECT_EQ(position, k.position);
    }
    // Both outputs start at 7, because a file that cannot be read has to set both to 0, whatever
    // the kind.
    int32_t object = 7, position = 7;
    FindNearestJobSegment(Path("MISSING.TMP"), 0, 0, 1, object, position);
    EXPECT_EQ(object, 0);
    EXPECT_EQ(position, 0);
}

TEST_F(MachineJobIndexTest, ARewriteStartsWithTheHeaderAndAMoveToThePosition) {
    const std::vector<TVectorRecord> job = ThreeTools();
    // The record at the start position is replaced by an op-11 move to the same point. For the
    // op-10 case this is (210, 0), and the job goes on with the line after it. Everything behind
    // is kept, the block of tool 3 included, while tool 1 is dropped.
    struct Case {
        const char* name;
        int32_t position;
        std::vector<TVectorRecord> first;  // what follows the header
        int32_t from;                      // then the job from this record on
    } cases[] = {
        {"op 10", kBlock2 + 13, {Rec(11, 210, 0)}, kBlock2 + 14},
        {"op 11", kBlock2 + 12, {Rec(11, 200, 0)}, kBlock2 + 13},
        // The header record itself: the path starts after the header.
        {"header", kBlock2, {Rec(11, 200, 0)}, kBlock2 + 13},
    };
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("JOB.TMP"), job);
        ASSERT_TRUE(RewriteMachineJobFromPosition(Path("JOB.TMP"), kBlock2, c.position)) << c.name;
        const std::vector<TVectorRecord> out = test::ReadRecordFile(Path("JOB.TMP"));
        std::vector<TVectorRecord> expected(job.begin() + kBlock2, job.begin() + kBlock2 + 12);
        expected.insert(expected.end(), c.first.begin(), c.first.end());
        expected.insert(expected.end(), job.begin() + c.from, job.end());
        // The op-1 record counts the records up to the first op-9 record.
        const int32_t count = 12 + static_cast<int32_t>(c.first.size()) + (kBlock3 - c.from);
        // The count is copied as the bytes of an integer, not converted to a float. In the op-10
        // case it is 12 + 1 + (41 - 32) = 22, with the op-9 record included.
        std::memcpy(&expected[0].Z, &count, sizeof count);
        ASSERT_EQ(out.size(), expected.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameRecord(out[i], expected[i])) << c.name << " " << i;
        // The rewrite may not leave a backup file behind.
        EXPECT_FALSE(test::PosixFileExists(Path("JOB.BAK")));
    }
}

TEST_F(MachineJobIndexTest, ARewriteFromAPointInSpaceMovesThereFirst) {
    std::vector<TVectorRecord> job = Header(1);
    // After the 12 header records these are numbers 12 to 15, so position 14 is the op-12 record
    // at (4, 5, 6).
    job.insert(job.end(), {Rec(27, 0, 0, -5), Rec(12, 1, 2, 3), Rec(12, 4, 5, 6), Rec(9, 0, 0)});
    test::WriteRecordFile(Path("JOB.TMP"), job);
    ASSERT_TRUE(RewriteMachineJobFromPosition(Path("JOB.TMP"), 0, 14));
    const std::vector<TVectorRecord> out = test::ReadRecordFile(Path("JOB.TMP"));
    ASSERT_EQ(out.size(), 12u + 3u);
    // Unlike an op-10 record, the op-12 record is not replaced: the move to its point is put in
    // front of it and the record itself follows. That makes 12 + 3 records.
    EXPECT_TRUE(SameRecord(out[12], Rec(11, 4, 5, 6)));
    EXPECT_TRUE(SameRecord(out[13], Rec(12, 4, 5, 6)));
    EXPECT_TRUE(SameRecord(out[14], Rec(9, 0, 0)));
}

TEST_F(MachineJobIndexTest, AFailedRewriteLeavesTheJobFileAsItWas) {
    test::WriteRecordFile(Path("JOB.TMP"), ThreeTools());
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("JOB.TMP"));
    // The fault hits the first, second and third write in turn, so the rewrite breaks off at
    // different stages; the file has to be unchanged, byte for byte, after each.
    for (int nth : {1, 2, 3}) {
        platform::InjectFault(platform::FileOp::Write, nth, 28, "JOB.TMP");
        EXPECT_FALSE(RewriteMachineJobFromPosition(Path("JOB.TMP"), kBlock2, kBlock2 + 13)) << nth;
        // The fault is taken away before the file is read back for the comparison.
        platform::ClearFaults();
        EXPECT_NE(CalcErrorCode, 0);
        // Reset for the next round, whose check would otherwise pass on the code left by this one.
        CalcErrorCode = 0;
        EXPECT_EQ(test::ReadFileBytes(Path("JOB.TMP")), before) << nth;
        EXPECT_FALSE(test::PosixFileExists(Path("JOB.BAK")));
    }
    // Extracting a block rewrites the same file and has to keep it on a failed write as well.
    platform::InjectFault(platform::FileOp::Write, 1, 28, "JOB.TMP");
    EXPECT_FALSE(ExtractMachineJobBlock(Path("JOB.TMP"), kBlock2));
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path("JOB.TMP")), before);
}

TEST_F(MachineJobIndexTest, TheToolExtractKeepsTheChosenBlockOnly) {
    const std::vector<TVectorRecord> job = ThreeTools();
    test::WriteRecordFile(Path("JOB.TMP"), job);
    // Stands in for the choice dialog. It gets the tools of the job in file order and the index of
    // the last one, 2 for three tools; index 1 picks tool 2, whose block is records 18 to 40.
    ChooseJobToolTestSeam = [](int16_t, TToolRecord* tools, int16_t& index, int16_t last, uint8_t) {
        EXPECT_EQ(last, 2);
        EXPECT_EQ(tools[1].WSt, 2);
        index = 1;
        return true;
    };
    StartFileAtToolObject(Path("JOB.TMP"));
    const std::vector<TVectorRecord> out = test::ReadRecordFile(Path("JOB.TMP"));
    ASSERT_EQ(out.size(), static_cast<size_t>(kBlock3 - kBlock2));
    for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameRecord(out[i], job[kBlock2 + i])) << i;
    // No choice: nothing changes.
    test::WriteRecordFile(Path("JOB.TMP"), job);
    // The first half has cut the file down, so the whole job was written again before this
    // refusal.
    ChooseJobToolTestSeam = [](int16_t, TToolRecord*, int16_t&, int16_t, uint8_t) { return false; };
    StartFileAtToolObject(Path("JOB.TMP"));
    EXPECT_EQ(test::ReadRecordFile(Path("JOB.TMP")).size(), job.size());
}

TEST_F(MachineJobIndexTest, TheToolExtractOfAFileWithoutToolsShowsMessage42) {
    test::WriteRecordFile(Path("JOB.TMP"), {Rec(11, 0, 0), Rec(10, 1, 1)});
    // The boxes are counted before the call, so that just the new one is checked.
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    StartFileAtToolObject(Path("JOB.TMP"));
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_EQ(test::ReadRecordFile(Path("JOB.TMP")).size(), 2u);
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// A function-local static that both the tests and the menu seam reach, so the seam's lambda needs
// no capture. It is used as a queue: each menu shown takes the choice at the front.
std::vector<int16_t>& MenuChoices() {
    static std::vector<int16_t> choices;
    return choices;
}

class MachineJobListTest : public MachineJobIndexTest {
protected:
    void SetUp() override {
        MachineJobIndexTest::SetUp();
        MenuChoices().clear();
        // Answers the menu in place of a user. The ASSERT returns from the lambda before front()
        // is called on an empty list, which would be undefined behaviour.
        RunJobListMenuTestSeam = [](TChoiceMenu& menu) {
            ASSERT_FALSE(MenuChoices().empty()) << "the job list menu was shown once more than scripted";
            menu.Choice = MenuChoices().front();
            MenuChoices().erase(MenuChoices().begin());
        };
    }
    void TearDown() override {
        // The seam is global and would otherwise answer the menus of later tests.
        RunJobListMenuTestSeam = nullptr;
        MachineJobIndexTest::TearDown();
    }
};

TEST_F(MachineJobListTest, ASteppedObjectIsConfirmedAndTheFileStartsThere) {
    const std::vector<TVectorRecord> job = ThreeTools();
    test::WriteRecordFile(Path("JOB.TMP"), job);
    // "No" to the question shows the menu again; the object counter is typed in its panel.
    MenuChoices() = {7, 4, 7};
    // Answers are queued in the order they are used: No for the first choice of 7, then the 5
    // typed for choice 4, then Yes for the second 7.
    script::PushBoxAnswer(platform::IDNO);
    script::TypeText("5");
    script::TypeChar('\r');
    script::PushBoxAnswer(platform::IDYES);
    ShowMachineHpglJobList(Path("JOB.TMP"));
    EXPECT_TRUE(MenuChoices().empty());
    // Object 5 is the second of tool 3.
    const std::vector<TVectorRecord> out = test::ReadRecordFile(Path("JOB.TMP"));
    // The second square of tool 3 starts at record 41 + 12 + 5 = 58, which leaves 12 + (69 - 58) =
    // 23 records. Its op-11 record is replaced by an equal move, so the next check can compare it
    // with the job's own.
    ASSERT_EQ(out.size(), 12u + static_cast<size_t>(kRecords - (kBlock3 + 17)));
    EXPECT_TRUE(SameRecord(out[12], job[kBlock3 + 17]));
    EXPECT_EQ(out[1].Op, job[kBlock3 + 1].Op);
}

// The menu's side lines, its items and its question show their texts whole in either
// language.
TEST_F(MachineJobListTest, TheMenuAndItsQuestionShowTheirTextsWhole) {
    struct Case {
        const char* language;
        std::string info, lengthItem;  // side line 1, item 6 up to its counter; DOS code page
        std::string question;          // Windows code page
    };
    const Case cases[] = {
        {"DE", "Startpunkt des Auftrags w\x84hlen:", "+/- Konturen als Fr\x84sweg ",
         "Datei ab Position neu schreiben?"},
        {"EN", "Choose where the job starts:", "+/- Contours as milling path ", "Rewrite the file from here?"},
    };
    test::WriteRecordFile(Path("JOB.TMP"), ThreeTools());
    // Static, so that the lambda can write to them without a capture.
    static std::string info, lengthItem;
    // Replaces the seam of SetUp to keep the texts of the menu; each showing overwrites those of
    // the one before.
    RunJobListMenuTestSeam = [](TChoiceMenu& menu) {
        info = (*menu.InfoLines)[0].str();
        lengthItem = menu.Items[5].str();
        menu.Choice = MenuChoices().front();
        MenuChoices().erase(MenuChoices().begin());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        // Choice 7 brings up the question, No leads back to the menu, and 0 leaves it.
        MenuChoices() = {7, 0};
        script::PushBoxAnswer(platform::IDNO);
        ShowMachineHpglJobList(Path("JOB.TMP"));
        EXPECT_EQ(info, c.info);
        // Only the start of the item is compared, since the value of the counter follows it.
        EXPECT_EQ(lengthItem.substr(0, c.lengthItem.size()), c.lengthItem);
        ASSERT_FALSE(script::BoxesShown().empty());
        // A find result of 0 means that the box text begins with the question; more text may
        // follow.
        EXPECT_EQ(script::BoxesShown().back().text.find(c.question), 0u) << script::BoxesShown().back().text;
    }
    // The language is global, so it is set back for the tests that follow.
    test::UseMessagesOf("DE");
}

TEST_F(MachineJobListTest, ACancelledMenuLeavesTheFile) {
    test::WriteRecordFile(Path("JOB.TMP"), ThreeTools());
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("JOB.TMP"));
    // Choice 0 leaves the menu without a question, so no box answer is queued.
    MenuChoices() = {0};
    ShowMachineHpglJobList(Path("JOB.TMP"));
    EXPECT_EQ(test::ReadFileBytes(Path("JOB.TMP")), before);
}

}  // namespace
}  // namespace zevo

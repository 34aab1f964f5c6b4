/*
 * Checks what SurveyPathFile gathers from a path file into the generator state: extents, first
 * move, tool list, first-tool values and flags. Helpers build record vectors, the fixture writes
 * them to PATH.TMP in its program folder, and the survey reads them back from there. Results come
 * back in the state and in the global CalcErrorCode. The later tests cover limits: an unclosed
 * tool header, more tools than list entries, out-of-range tool numbers, a path that fills a read
 * block, and a missing file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ToolRecordDecode.h"
#include "nc/NcTestSupport.h"
#include "nc/PathSurvey.h"
#include "platform/Files.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

TVectorRecord Rec(uint8_t op, float x, float y, float z) { return TVectorRecord{op, x, y, z}; }

// A name record as tool headers write it: a counted text in the 12 value bytes.
TVectorRecord NameRecord(uint8_t op, const std::string& part) {
    uint8_t bytes[12] = {};
    // The count byte holds the full length although at most 11 characters are copied, so a
    // 12-character part yields a record whose count exceeds its text.
    bytes[0] = static_cast<uint8_t>(part.size());
    std::memcpy(bytes + 1, part.data(), std::min<size_t>(part.size(), 11));
    TVectorRecord r{op, 0, 0, 0};
    // The value bytes are taken to follow the op byte directly, so this relies on a record layout
    // without padding.
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 1, bytes, 12);
    return r;
}

// The header records of one tool (ops 150 to 157).
std::vector<TVectorRecord> ToolHeader(const std::string& name, float depth, float clearance, float speed,
                                      float number, bool closed = true) {
    // Both name records are always full: "Fraeser 3mm" becomes "Fraeser 3m" and "m" with nine
    // blanks. The appended NUL makes each count 11, and the expected names show that 10 characters
    // are kept from each.
    std::string padded = name;
    padded.resize(21, ' ');
    std::vector<TVectorRecord> records = {
        Rec(op::ToolGeometry, 3.0f, 0.5f, 30.0f),
        Rec(op::ToolBall, 0.25f, 0.0f, 0.0f),
        NameRecord(op::ToolName1, padded.substr(0, 10) + '\0'),
        NameRecord(op::ToolName2, padded.substr(10, 10) + '\0'),
        Rec(op::ToolZero, 0, 0, 0),
        Rec(op::ToolFunction, 50.0f, 0.0f, 0.8f),
        Rec(op::ToolFeed, 2.4f, depth, clearance),
    };
    // Without this record the tool is not counted, which the test of the unclosed header uses.
    if (closed) records.push_back(Rec(op::ToolSpeed, speed, 100.0f, number));
    return records;
}

class PathSurveyTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        state_ = test::MakeNcState(0, test::FactoryNcParamBlock());
    }
    // Replaces PATH.TMP but keeps the same state, so a second call in one test surveys into a
    // state that has already been used.
    void Survey(const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path("PATH.TMP"), records);
        SurveyPathFile(*state_);
    }
    std::unique_ptr<TNcGeneratorState> state_;
};

TEST_F(PathSurveyTest, ExtentsFirstMoveAndToolsOfAPath) {
    // The Point at (-4, 7) widens the extents but is not the first move; that is the contour start
    // at (10, 20). Depths are positive in the records and negative in the extents, so 2.5 gives
    // -2.5, below the first tool's 1.5.
    Survey(test::Joined({ToolHeader("Fraeser 3mm", 1.5f, 2.0f, 18000.0f, 5.0f),
                         {Rec(op::Point, -4, 7, 0), Rec(op::ContourStart, 10, 20, 0), Rec(op::Point, 30, -5, 0),
                          Rec(op::Point3D, 12, 14, 2.5f), Rec(op::RotaryAngles, 0, 0, 0.5f)},
                         ToolHeader("V-Stichel", 0.3f, 1.0f, 24000.0f, 1003.0f),
                         {Rec(op::RapidMove, 50, 60, -1), Rec(op::ZCorrection, 0, 0, 0.1f),
                          Rec(op::ZCorrection, 0, 0, 0.2f)}}));
    const TNcGeneratorState& s = *state_;
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(s.PathExtents.Min.Op, op::ExtentsMin);
    EXPECT_EQ(s.PathExtents.Max.Op, op::ExtentsMax);
    EXPECT_EQ(float(s.PathExtents.Min.X), -4.0f);
    EXPECT_EQ(float(s.PathExtents.Max.X), 50.0f);
    EXPECT_EQ(float(s.PathExtents.Min.Y), -5.0f);
    EXPECT_EQ(float(s.PathExtents.Max.Y), 60.0f);
    EXPECT_EQ(float(s.PathExtents.Min.Z), -2.5f);  // the deepest 3D point
    EXPECT_EQ(float(s.PathExtents.Max.Z), 0.0f);
    EXPECT_EQ(s.FirstMove.Op, op::ContourStart);
    EXPECT_EQ(float(s.FirstMove.X), 10.0f);
    EXPECT_EQ(s.ToolCount, 2);
    EXPECT_EQ(s.ToolList[0].Name.str(), "Fraeser 3mm         ");
    EXPECT_EQ(int(s.ToolList[0].WSt), 5);
    EXPECT_EQ(float(s.ToolList[0].SnR), 3.0f);
    EXPECT_EQ(float(s.ToolList[0].FrK), 0.25f);
    EXPECT_EQ(float(s.ToolList[0].EVZ), 0.8f);
    EXPECT_EQ(int(s.ToolList[1].WSt), 1003);
    EXPECT_EQ(float(s.ToolList[1].FEt), 0.3f);
    EXPECT_EQ(float(s.ToolList[1].Spd), 24000.0f);
    EXPECT_EQ(s.ApproachDepth, 1.5f);
    EXPECT_EQ(s.FirstToolClearance, 2.0f);
    EXPECT_EQ(s.FirstToolSpeed, 18000.0f);
    EXPECT_EQ(s.FirstToolNumber, 5);
    EXPECT_EQ(s.ToolName.str(), "Fraeser 3mm         ");
    EXPECT_EQ(s.HasRotaryRecords, 1);
    // Of the two corrections, 0.1 and 0.2, the last one stays.
    EXPECT_EQ(s.ZCorrection, 0.2f);
    // Entries not reached keep the defaults of their slot.
    EXPECT_EQ(int(s.ToolList[2].WSt), 0);
    EXPECT_EQ(float(s.ToolList[2].SnR), 2.0f);
}

TEST_F(PathSurveyTest, PathWithoutMovesKeepsStartExtentsAndDepthOfTheFirstTool) {
    // A value that no record contains, so FirstToolSpeed can only have taken it from here.
    state_->CurrentSpeed = 1234.0f;
    Survey(ToolHeader("", 0.7f, 1.0f, 9000.0f, 3.0f, false));
    const TNcGeneratorState& s = *state_;
    EXPECT_EQ(float(s.FirstMove.X), 0.0f);
    EXPECT_EQ(float(s.FirstMove.Y), 0.0f);
    EXPECT_EQ(float(s.FirstMove.Z), 0.0f);
    // The extents start inverted, minimum above maximum, so that the first point can replace both;
    // without moves X and Y stay that way, while Z still takes the tool's depth.
    EXPECT_EQ(float(s.PathExtents.Min.X), 10000.0f);
    EXPECT_EQ(float(s.PathExtents.Max.Y), -10000.0f);
    EXPECT_EQ(float(s.PathExtents.Min.Z), -0.7f);
    // The header was not closed by an op 157: its fields stay in entry 0, not counted.
    EXPECT_EQ(s.ToolCount, 0);
    EXPECT_EQ(float(s.ToolList[0].FEt), 0.7f);
    EXPECT_EQ(s.FirstToolSpeed, 1234.0f);
    EXPECT_EQ(s.HasRotaryRecords, 0);
}

TEST_F(PathSurveyTest, ToolNameSplitOverTwoRecordsKeepsTenCharactersOfEach) {
    std::vector<TVectorRecord> header = ToolHeader("", 1.0f, 1.0f, 1000.0f, 2.0f);
    // Indexes 2 and 3 are the name records in the order ToolHeader builds them.
    header[2] = NameRecord(op::ToolName1, "ABCDEFGHIJXY");  // a damaged length of 12: 10 are taken
    header[3] = NameRecord(op::ToolName2, "KLMNO");
    Survey(header);
    EXPECT_EQ(state_->ToolList[0].Name.str(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(state_->ToolName.str(), "ABCDEFGHIJKLMNO");
}

TEST_F(PathSurveyTest, FromThe200thToolAllToolsShareTheLastEntry) {
    std::vector<TVectorRecord> records;
    for (int i = 1; i <= 205; ++i) {
        const auto header = ToolHeader("T", 1.0f, 1.0f, 1000.0f, static_cast<float>(i));
        records.insert(records.end(), header.begin(), header.end());
    }
    Survey(records);
    // Tools 1 to 199 fill entries 0 to 198 and the count stops there. Tools 200 to 205 each
    // overwrite entry 199, so it ends with number 205.
    EXPECT_EQ(state_->ToolCount, 199);
    EXPECT_EQ(int(state_->ToolList[198].WSt), 199);
    EXPECT_EQ(int(state_->ToolList[199].WSt), 205);
}

TEST_F(PathSurveyTest, ToolNumbersAreClampedBeforeTheyBecomeIntegers) {
    EXPECT_EQ(ToolNumberOfRecord(7.4f), 7);
    EXPECT_EQ(ToolNumberOfRecord(2.5f), 2);
    EXPECT_EQ(ToolNumberOfRecord(-5.0f), 0);
    EXPECT_EQ(ToolNumberOfRecord(70000.0f), 65535);
    // Converting a float outside the integer's range is undefined in C++, so the limits 0 and
    // 65535 must be applied first. NaN, which no comparison orders, has to give 0.
    EXPECT_EQ(ToolNumberOfRecord(1e30f), 65535);
    EXPECT_EQ(ToolNumberOfRecord(INFINITY), 65535);
    EXPECT_EQ(ToolNumberOfRecord(-INFINITY), 0);
    EXPECT_EQ(ToolNumberOfRecord(std::nanf("")), 0);
    Survey(ToolHeader("X", 1.0f, 1.0f, 1000.0f, std::nanf("")));
    EXPECT_EQ(state_->FirstToolNumber, 0);
}

TEST_F(PathSurveyTest, FullBlockIsFollowedByASecondRead) {
    // The second read is made to fail: that it is made at all shows in CalcErrorCode.
    for (const auto& [count, secondRead] : {std::pair{5000, true}, std::pair{4999, false}}) {
        // The code is global, so an error from the round with 5000 records would otherwise show in
        // the next one.
        CalcErrorCode = 0;
        std::vector<TVectorRecord> records(count, Rec(op::Point, 1, 2, 0));
        test::WriteRecordFile(Path("PATH.TMP"), records);
        platform::InjectFault(platform::FileOp::Read, 2, platform::kErrAccessDenied, "PATH.TMP");
        SurveyPathFile(*state_);
        // With 4999 records the fault is never reached and would stay armed, failing the second
        // read of the 5001-record survey below.
        platform::ClearFaults();
        EXPECT_EQ(CalcErrorCode, secondRead ? kErrBlock : 0) << count;
    }
    // 5001 records: the second read brings the last one.
    std::vector<TVectorRecord> records(5000, Rec(op::Point, 1, 2, 0));
    // The angles are all zero: the presence of the record sets the flag, not its values. The
    // surveys before this one held only points, so the flag cannot stem from them.
    records.push_back(Rec(op::RotaryAngles, 0, 0, 0));
    Survey(records);
    EXPECT_EQ(state_->HasRotaryRecords, 1);
}

TEST_F(PathSurveyTest, MissingFileLeavesTheStartValues) {
    // The survey takes the file name from the state, and no file of this name is written.
    state_->PathFileName = "NONE.TMP";
    SurveyPathFile(*state_);
    EXPECT_EQ(CalcErrorCode, kErrReset);
    EXPECT_EQ(state_->ToolCount, 0);
    EXPECT_EQ(float(state_->FirstMove.X), 0.0f);
}

}  // namespace
}  // namespace zevo

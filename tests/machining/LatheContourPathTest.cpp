// The lathe contour path (796): the placement check of the profile (moved to Y 0 or kept,
// refused above 0 or with several contours), the three strategies' records behind the tool
// header, and the whole command with its form, its NC question and the lathe dialect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "machining/LatheContourPath.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/HookRegistry.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTable.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// Builds one record from its raw op number: 11 starts a contour, 10 adds a point, and 12 is the
// point with a depth in Z that brings up the 3D question. Z stays 0 unless given.
TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// A turned profile from the right end inwards: its top at Y 0, its lowest point at Y -3.
const Records kProfile = {Rec(11, 40, 0), Rec(10, 30, 0), Rec(10, 30, -2), Rec(10, 15, -3), Rec(10, 0, -3)};

// Filled in by the hook that SetUp installs. A dialect of -1 means the hook has not been called,
// so a test can prove that no NC output was asked for.
std::string LastNcFile;
int16_t LastNcDialect = -1;

// Tests reach the code in two ways. Built calls the profile check and the path builder directly on
// a file, while Pick and Store prepare the picked objects and the form's stored values for a run
// of the whole command.
class LatheContourPathTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        script::MoveMouse(1000, 700);
        test::SetPlate(100, 100);
        StoreToolRecord(test::EndMill(), 0);
        CurrentLayer = 0;
        CalcErrorCode = 0;
        LastNcFile.clear();
        LastNcDialect = -1;
        // Stands in for the real NC output and only records what it was handed. Returning true
        // reports success to the command.
        LatheNcOutputHook = [](const std::string& file, int16_t dialect) {
            LastNcFile = file;
            LastNcDialect = dialect;
            return true;
        };
    }
    // The hook is global and outlives the fixture, so the hooks are registered again here;
    // otherwise later tests would still call the recording lambda.
    void TearDown() override {
        RegisterAllHooks();
        test::ProgramFolderTest::TearDown();
    }
    void Pick(const Records& records) {
        test::WriteRecordFile(Path(kActiveObjectsFile), records);
        ActiveBufferInUse = 1;
    }
    // The stored values are what the form starts with, so a test only has to accept or cancel it.
    // The braces fill the record in field order, which must stay in step with TLatheParams.
    void Store(int16_t placement, int16_t strategy, float step) {
        TLatheParams p{0, placement, strategy, step};
        WriteParamSection(kLatheContourSection, &p, sizeof p);
    }
    // The path records behind the twelve header records, without the end record.
    static Records PathOf(const Records& file) {
        // Twelve header records and one end record make 13. A shorter file has no complete frame,
        // and the iterators below would cross or leave the vector; exactly 13 records give an
        // empty path.
        if (file.size() < 13) return {};
        return Records(file.begin() + kToolHeaderRecords, file.end() - 1);
    }
    // Checks the profile with placement kept, so it must already have its top at Y 0 or lower,
    // then builds the path and reads it back. The path file is emptied first so that no records of
    // an earlier build can be mistaken for this one's.
    Records Built(int16_t strategy, float step, const Records& profile) {
        test::WriteRecordFile(Path("PROFILE.TMP"), profile);
        TExtentsPair2D bounds{};
        CheckLatheProfile(Path("PROFILE.TMP"), bounds, true);
        EXPECT_TRUE(LatheBoundsUsable(bounds));
        test::WriteRecordFile(Path(kLathePathFile), {});
        TToolRecord tool = test::EndMill();
        BuildLathePath(Path("PROFILE.TMP"), bounds, strategy, tool, Path(kLathePathFile), step);
        return test::ReadRecordFile(Path(kLathePathFile));
    }
};

// ---- The profile check ------------------------------------------------------------------------

TEST_F(LatheContourPathTest, AProfileWithItsTopAtZeroIsUsedUnchangedWithEitherPlacement) {
    // With the top already at 0 the shift is 0, so moving and keeping must give the same file,
    // compared with a tolerance of 0.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        test::WriteRecordFile(Path("PROFILE.TMP"), kProfile);
        TExtentsPair2D bounds{};
        CheckLatheProfile(Path("PROFILE.TMP"), bounds, keep);
        EXPECT_TRUE(LatheBoundsUsable(bounds));
        EXPECT_FLOAT_EQ(+bounds.Max.Y, 0);
        EXPECT_FLOAT_EQ(+bounds.Min.Y, -3);
        test::ExpectRecordsNear(test::ReadRecordFile(Path("PROFILE.TMP")), kProfile, 0);
        EXPECT_TRUE(script::BoxesShown().empty());
    }
}

// The highest Y, 5, is taken off every point: 5, 2 and 1 become 0, -3 and -4, while X stays. The
// op 12 point comes back as op 10, and the bounds returned are those after the move.
TEST_F(LatheContourPathTest, PlacementOneMovesTheTopToZeroAndFlattensDepths) {
    test::WriteRecordFile(Path("PROFILE.TMP"), {Rec(11, 10, 5), Rec(12, 5, 2, 1.5f), Rec(10, 0, 1)});
    script::PushBoxAnswer(platform::IDYES);  // go on with 3D points
    TExtentsPair2D bounds{};
    CheckLatheProfile(Path("PROFILE.TMP"), bounds, false);
    EXPECT_TRUE(LatheBoundsUsable(bounds));
    EXPECT_FLOAT_EQ(+bounds.Max.Y, 0);
    EXPECT_FLOAT_EQ(+bounds.Min.Y, -4);
    test::ExpectRecordsNear(test::ReadRecordFile(Path("PROFILE.TMP")),
                            {Rec(11, 10, 0), Rec(10, 5, -3), Rec(10, 0, -4)}, 1e-6f);
}

TEST_F(LatheContourPathTest, UnusableProfilesWarnAndAreRefused) {
    // fileAfter pins down what a refusal leaves behind. Keeping the placement leaves the file
    // untouched; moving shifts it before the contours are refused, here by -1, so Y 1, -2, 1, 0
    // become 0, -3, 0, -1.
    struct Case {
        const char* name;
        Records profile;
        bool keep;
        Records fileAfter;
    };
    const Case cases[] = {
        {"placement 2 above Y 0", {Rec(11, 10, 1), Rec(10, 0, -2)}, true, {Rec(11, 10, 1), Rec(10, 0, -2)}},
        {"placement 1 with two contours (moved all the same)",
         {Rec(11, 10, 1), Rec(10, 0, -2), Rec(11, 20, 1), Rec(10, 30, 0)},
         false,
         {Rec(11, 10, 0), Rec(10, 0, -3), Rec(11, 20, 0), Rec(10, 30, -1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one box, so the boxes of the case before must be dropped. The
        // delivery setting and the answer are given after the reset, before the check that shows
        // the box.
        script::Reset();
        script::SetDeliverOnWait(true);
        script::PushBoxAnswer(platform::IDOK);
        test::WriteRecordFile(Path("PROFILE.TMP"), c.profile);
        TExtentsPair2D bounds{};
        CheckLatheProfile(Path("PROFILE.TMP"), bounds, c.keep);
        EXPECT_FALSE(LatheBoundsUsable(bounds));
        EXPECT_EQ(script::BoxesShown().size(), 1u);
        test::ExpectRecordsNear(test::ReadRecordFile(Path("PROFILE.TMP")), c.fileAfter, 1e-6f);
    }
}

// Answering No is enough to make the bounds unusable, and no second warning follows the question.
TEST_F(LatheContourPathTest, ThreeDPointsAskAndNoRefusesTheProfile) {
    WarnOn3DPoints = 1;
    test::WriteRecordFile(Path("PROFILE.TMP"), {Rec(11, 10, 0), Rec(12, 0, -2, 1)});
    script::PushBoxAnswer(platform::IDNO);
    TExtentsPair2D bounds{};
    CheckLatheProfile(Path("PROFILE.TMP"), bounds, false);
    EXPECT_FALSE(LatheBoundsUsable(bounds));
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

// ---- The strategies ---------------------------------------------------------------------------

TEST_F(LatheContourPathTest, ProfileParallelPassesScaleTheProfileAndEndWithIt) {
    // A depth of 3 at step 1.0 gives three passes of five records, so the file holds 12 + 15 + 1 =
    // 28 records.
    const Records file = Built(3, 1.0f, kProfile);
    ASSERT_EQ(file.size(), 12u + 3 * kProfile.size() + 1);
    EXPECT_EQ(+file[0].Op, op::ExtentsMin);
    int32_t count = 0;
    // The header keeps the record count as integer bits inside the float Z, so it is copied out
    // bytewise; a numeric conversion would give a wrong count.
    std::memcpy(&count, &file[0].Z, sizeof count);
    EXPECT_EQ(count, static_cast<int32_t>(file.size()));
    EXPECT_FLOAT_EQ(+file[9].X, kLatheFunctionCode);
    EXPECT_EQ(+file.back().Op, op::PathEnd);
    const Records path = PathOf(file);
    // Pass k scales each Y by (k + 1) / 3 and leaves X alone: the point at Y -3 is cut at -1, -2
    // and -3, the one at -2 at about -0.667, -1.333 and -2. The last pass is therefore the profile
    // itself.
    for (size_t k = 0; k < 3; ++k)
        for (size_t i = 0; i < kProfile.size(); ++i) {
            const TVectorRecord& r = path[k * kProfile.size() + i];
            EXPECT_EQ(+r.Op, +kProfile[i].Op);
            EXPECT_FLOAT_EQ(+r.X, +kProfile[i].X);
            EXPECT_NEAR(+r.Y, kProfile[i].Y * (k + 1) / 3.0, 1e-5) << k << " " << i;
        }
}

// A flat profile has no depth to divide into passes, yet it must still be written once. Strategy 1
// writes the profile once as well, although its depth of 3 is three times the step.
TEST_F(LatheContourPathTest, ProfileParallelOnAFlatProfileAndTheProfileAloneWriteItOnce) {
    const Records flat = {Rec(11, 10, 0), Rec(10, 0, 0)};
    test::ExpectRecordsNear(PathOf(Built(3, 1.0f, flat)), flat, 0);
    test::ExpectRecordsNear(PathOf(Built(1, 1.0f, kProfile)), kProfile, 0);
}

TEST_F(LatheContourPathTest, LineRoughingFillsTheMaterialAboveTheProfileThenTracesIt) {
    const float step = 0.5f;
    const Records path = PathOf(Built(2, step, kProfile));
    ASSERT_GT(path.size(), kProfile.size());
    // The closing outline: a quarter step beyond both X ends, 0.001 above the top, turning
    // on the side where the profile starts (X 40, the maximum), and closed.
    const std::vector<TVectorRecord2D> outline = test::ReadRecord2DFile(Path(kHatchSourceFile));
    ASSERT_EQ(outline.size(), kProfile.size() + 5);
    const float q = step / 4;
    // With step 0.5, q is 0.125. From the profile's end at (0, -3) the outline goes out to X
    // -0.125, up to 0.001, across to X 40.125, down to Y 0 and back to the start at (40, 0).
    const TVectorRecord2D expected[] = {{10, -q, -3}, {10, -q, 0.001f}, {10, 40 + q, 0.001f}, {10, 40 + q, 0},
                                        {10, 40, 0}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(+outline[kProfile.size() + i].X, +expected[i].X, 1e-5) << i;
        EXPECT_NEAR(+outline[kProfile.size() + i].Y, +expected[i].Y, 1e-5) << i;
        EXPECT_EQ(+outline[kProfile.size() + i].Op, +expected[i].Op) << i;
    }
    // The lines (linked into zig-zags) lie between the profile and Y 0 and the profile
    // follows. The horizontal pieces lie on levels at most a step apart.
    const Records lines(path.begin(), path.end() - static_cast<long>(kProfile.size()));
    test::ExpectRecordsNear(Records(path.end() - static_cast<long>(kProfile.size()), path.end()), kProfile, 0);
    ASSERT_FALSE(lines.empty());
    std::vector<float> levels;
    // Only the roughing records are examined. The profile's own flat pieces at Y 0 and -3 were
    // split off above, so they cannot pass for roughing levels.
    for (size_t i = 0; i < lines.size(); ++i) {
        const TVectorRecord& b = lines[i];
        EXPECT_LE(+b.Y, 0.001f) << i;
        EXPECT_GE(+b.Y, -3.0f) << i;
        EXPECT_GE(+b.X, -q - 1e-4f) << i;
        EXPECT_LE(+b.X, 40 + q + 1e-4f) << i;
        // A level counts only where a cut runs horizontally: the record must be a point, since a
        // contour start is a jump, and its Y must match the record before it. The links between
        // zig-zag lines drop out this way.
        if (i > 0 && b.Op == op::Point && std::fabs(lines[i - 1].Y - b.Y) < 1e-4f) levels.push_back(+b.Y);
    }
    ASSERT_GE(levels.size(), 3u);
    // No gap between neighbouring levels is wider than a step.
    std::sort(levels.begin(), levels.end());
    // unique merges neighbours only, so it relies on the sort before it.
    levels.erase(std::unique(levels.begin(), levels.end(), [](float a, float b) { return std::fabs(a - b) < 1e-3f; }),
                 levels.end());
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_LE(levels[i] - levels[i - 1], step + 1e-3f) << levels[i];
    // The profile drops to -2 at X 30 and on to -3 further in. A level below -2 shows that the
    // roughing also reaches that deeper part.
    EXPECT_LT(*std::min_element(levels.begin(), levels.end()), -2.0f);
}

// ---- The command --------------------------------------------------------------------------------

TEST_F(LatheContourPathTest, TheCommandWritesThePathAndHandsItToTheLatheDialectOnYes) {
    // Both answers must leave the same path file; the answer decides only whether the hook is
    // called. The profile is picked again and the dialect reset to -1 for each run, so neither run
    // depends on the other.
    for (const int answer : {platform::IDNO, platform::IDYES}) {
        SCOPED_TRACE(answer);
        Pick(kProfile);
        Store(1, 1, 1.0f);
        LastNcDialect = -1;
        script::PressKey(platform::VK_F1);
        script::PushBoxAnswer(answer);
        RunLatheContourPath();
        EXPECT_EQ(CalcErrorCode, 0);
        const Records file = test::ReadRecordFile(Path(kLathePathFile));
        test::ExpectRecordsNear(PathOf(file), kProfile, 0);
        if (answer == platform::IDYES) {
            EXPECT_EQ(LastNcDialect, kLatheDialect);
            EXPECT_TRUE(LastNcFile.ends_with(kLathePathFile)) << LastNcFile;
        } else {
            EXPECT_EQ(LastNcDialect, -1);
        }
    }
}

TEST_F(LatheContourPathTest, PlacementTwoAboveZeroWarnsAndWritesNothing) {
    Pick({Rec(11, 10, 2), Rec(10, 0, -1)});
    Store(2, 3, 1.0f);
    // A marker record that belongs to no real path: if the refused command emptied or rewrote the
    // file, the comparison below would fail.
    test::WriteRecordFile(Path(kLathePathFile), {Rec(11, 7, 7)});
    script::PressKey(platform::VK_F1);
    script::PushBoxAnswer(platform::IDOK);
    RunLatheContourPath();
    // The single box is the placement warning, so the NC question was never reached. The refusal
    // also leaves CalcErrorCode at 0.
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    test::ExpectRecordsNear(test::ReadRecordFile(Path(kLathePathFile)), {Rec(11, 7, 7)}, 0);
    EXPECT_EQ(LastNcDialect, -1);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(LatheContourPathTest, TheFormStoresItsValuesAndACancelDoesNothing) {
    Pick(kProfile);
    Store(2, 3, 0.25f);
    // Character 27 is Escape, which cancels the form. The section must still read back as Store
    // wrote it, with no path records written and no question asked.
    script::TypeChar(27);
    RunLatheContourPath();
    TLatheParams p{};
    ReadParamSection(kLatheContourSection, &p, sizeof p);
    EXPECT_EQ(p.Placement, 2);
    EXPECT_EQ(p.Strategy, 3);
    EXPECT_FLOAT_EQ(p.Step, 0.25f);
    EXPECT_EQ(test::ReadRecordFile(Path(kLathePathFile)).size(), 0u);
    EXPECT_TRUE(script::BoxesShown().empty());
}

}  // namespace
}  // namespace zevo

/*
 * Runs the relief milling commands from start to finish on a small hemisphere and checks which
 * message boxes appear, which path files remain and what was stored. A test puts its cutters and
 * pass settings into the parameter store, queues the user's keys and box answers, and only then
 * starts the command, because the dialogs take their input from those queues. The first, second
 * and finishing passes leave their paths in "PLayer2.TMP", "PLayer1.TMP" and "PLayer0.TMP". Old
 * path files are planted in some tests to show whether a run got as far as deleting them.
 */
#include "reliefmill/ReliefMilling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmill/ReliefPassDialog.h"
#include "support/DialogTestScript.h"
#include "support/HemisphereRelief.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Key;

// The answer queued for a message box; it has to be pushed before the run that shows the box.
constexpr int kIdOk = 1;

// A cutter with both feeds and a spindle speed set, so that a test can spoil just one value. SnR
// is kept at FrS + FrK: a flat tip of 1 with no ball gives 1, a ball of 0.5 with no flat gives
// 0.5.
TToolRecord MillTool(float frs, float frk, float flank, int16_t number) {
    TToolRecord t;
    InitToolRecord(t, 1);
    t.FrS = frs;
    t.FrK = frk;
    t.FWi = flank;
    t.SnR = frs + frk;
    t.FEt = 10.0f;
    t.VXY = 2.0f;
    t.EVZ = 1.0f;
    t.Spd = 12000;
    t.WSt = number;
    return t;
}

// Holds the stored tool table in memory and gives the tests helpers for the store, the boxes and
// the path files.
class ReliefMillingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        OpenMessageFile();
        // These are globals, so a value left by an earlier test would carry over into this one.
        CalcErrorCode = 0;
        ReliefZAbsolute = 0;
        tools = ReadToolTable();
        test::WriteHemisphereRelief(Path(kReliefWorkFile), 3.0f, 0.2f, 0.001f, 2);
    }
    // The tools and passes a test wrote are dropped here, before the next SetUp reads the tool
    // table.
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    // The section is written as a whole table. Because the change is made in the member copy
    // first, tools set by earlier calls stay in it.
    void SetTool(int16_t n, const TToolRecord& t) {
        tools[static_cast<size_t>(n)] = t;
        WriteParamSection(kToolTableSection, tools.data(), kToolTableBytes);
    }
    // A tool of -1 switches the pass off. The stored section is read first, so fields not set
    // here, such as the level count, keep their stored values.
    static void StorePasses(int16_t first, int16_t second, int16_t finishing, char letter = 'R') {
        TReliefPasses s{};
        ReadParamSection(kReliefPassSection, &s, sizeof s);
        const int16_t t[3] = {first, second, finishing};
        for (int i = 0; i < 3; ++i) {
            s.Passes[i].Tool = t[i];
            s.Passes[i].StrategyLetter = static_cast<uint8_t>(letter);
            s.Passes[i].StepoverPercent = 50;
        }
        WriteParamSection(kReliefPassSection, &s, sizeof s);
    }
    static TReliefPasses Stored() {
        TReliefPasses s{};
        ReadParamSection(kReliefPassSection, &s, sizeof s);
        return s;
    }
    // Compares only the first 12 characters of the message, and is false when fewer boxes were
    // shown than the index asks for.
    static bool BoxSaid(size_t index, int16_t message) {
        const auto& boxes = script::BoxesShown();
        if (index >= boxes.size()) return false;
        return boxes[index].text.find(GetMessageText(message, -40).substr(0, 12)) != std::string::npos;
    }
    // The stages must be queued before the command starts. None may be left afterwards: a leftover
    // stage means that the command ended before it took all the input meant for it.
    void Run(void (*run)(), const std::vector<test::UserStage>& stages) {
        test::QueueStages(stages);
        run();
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
    }
    bool PathFile(int n) { return test::PosixFileExists(Path("PLayer" + std::to_string(n) + ".TMP")); }
    std::vector<TToolRecord> tools;
};

// The first pass has a flank angle of 20 and the finishing pass 30. One box appears, and after its
// OK both passes still write their paths.
TEST_F(ReliefMillingTest, ASmallerFlankAngleFirstWarnsOnceAndTheRunGoesOn) {
    SetTool(10, MillTool(1.0f, 0.0f, 20.0f, 1));
    SetTool(11, MillTool(0.0f, 0.5f, 30.0f, 2));
    StorePasses(10, -1, 11, 'B');
    script::PushBoxAnswer(kIdOk);
    Run(&RunReliefMilling, {Key(platform::VK_F1)});
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxSaid(0, kMsgFlankAngleWarning)) << script::BoxesShown()[0].text;
    ASSERT_TRUE(PathFile(2));
    ASSERT_TRUE(PathFile(0));
    EXPECT_GT(test::ReadRecordFile(Path("PLayer2.TMP")).size(), 12u);
    EXPECT_GT(test::ReadRecordFile(Path("PLayer0.TMP")).size(), 12u);
    EXPECT_TRUE(IsProjectionType(kPLayersByReliefMachining));
}

// From 30 to 20 the angle falls, which raises nothing; the second pass's 20 before the finishing
// pass's 30 brings the single warning.
TEST_F(ReliefMillingTest, TheFlankWarningNamesTheSecondPassWhenTheFirstIsFine) {
    SetTool(10, MillTool(1.5f, 0.0f, 30.0f, 1));
    SetTool(11, MillTool(1.0f, 0.0f, 20.0f, 2));
    SetTool(12, MillTool(0.0f, 0.5f, 30.0f, 3));
    StorePasses(10, 11, 12, 'B');
    script::PushBoxAnswer(kIdOk);
    Run(&RunReliefMilling, {Key(platform::VK_F1)});
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxSaid(0, kMsgFlankAngleWarning)) << script::BoxesShown()[0].text;
    EXPECT_TRUE(PathFile(1));
}

// Both flank angles are 0, so no warning box comes between the runs being compared.
TEST_F(ReliefMillingTest, TheFinishingPassTakesItsOwnLevelCountOnlyWithoutAFirstPass) {
    SetTool(10, MillTool(1.0f, 0.0f, 0.0f, 1));
    SetTool(11, MillTool(0.0f, 0.5f, 0.0f, 2));
    // The records of "PLayer0.TMP" after a run with the first pass on or off and the
    // finishing pass in the given number of levels.
    auto finishingRecords = [&](bool firstOn, int16_t levels) {
        // StorePasses leaves the level count alone, so the count is written in a second step,
        // after the passes are stored.
        StorePasses(firstOn ? 10 : -1, -1, 11, 'R');
        TReliefPasses s = Stored();
        s.Passes[2].LevelCount = levels;
        WriteParamSection(kReliefPassSection, &s, sizeof s);
        Run(&RunReliefMilling, {Key(platform::VK_F1)});
        EXPECT_TRUE(script::BoxesShown().empty());
        return test::ReadRecordFile(Path("PLayer0.TMP")).size();
    };
    const size_t aloneInOne = finishingRecords(false, 1);
    const size_t aloneInThree = finishingRecords(false, 3);
    const size_t afterFirstInOne = finishingRecords(true, 1);
    const size_t afterFirstInThree = finishingRecords(true, 3);
    EXPECT_GT(aloneInOne, 12u);
    EXPECT_GT(aloneInThree, aloneInOne);
    // With the first pass on, asking for 3 levels gives as many records as asking for 1. Without
    // it, 3 levels give more.
    EXPECT_EQ(afterFirstInThree, afterFirstInOne);
}

// The feed VXY of 0 is found after the dialog has closed. The 70 typed there is therefore already
// stored when the run stops, while the planted "PLayer5.TMP" has not yet been deleted.
TEST_F(ReliefMillingTest, AToolWithoutFeedsStopsTheRunButTheSettingsAreKept) {
    TToolRecord noFeed = MillTool(1.0f, 0.0f, 0.0f, 1);
    noFeed.VXY = 0.0f;
    SetTool(10, noFeed);
    StorePasses(10, -1, -1, 'B');
    test::WriteRecordFile(Path("PLayer5.TMP"), std::vector<TVectorRecord>(20, TVectorRecord{op::Point3D, 1, 1, 1}));
    script::PushBoxAnswer(kIdOk);
    // The stepover becomes 70 in the dialog (row 1 -> 3 -> 4 -> 5).
    Run(&RunReliefMilling, {test::Type(13), test::Type(13), test::Type(13), test::Type('7'), test::Type('0'),
                            Key(platform::VK_F1)});
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string text = script::BoxesShown()[0].text;
    EXPECT_NE(text.find(GetMessageText(kMsgFirstPassName, -16)), std::string::npos) << text;
    EXPECT_NE(text.find(GetMessageText(1033, -40).substr(0, 10)), std::string::npos) << text;
    EXPECT_FALSE(PathFile(2));
    EXPECT_TRUE(PathFile(5));  // the old paths stay when a check stops the run
    EXPECT_EQ(+Stored().Passes[0].StepoverPercent, 70);
}

// Here the accepted dialog has no pass to mill, yet the old paths still go.
TEST_F(ReliefMillingTest, ASinglePassRunWithThePassOffDeletesTheOldPathsAndMarksThem) {
    StorePasses(-1, -1, -1);
    for (int n : {0, 2, 12, 15})
        test::WriteRecordFile(Path("PLayer" + std::to_string(n) + ".TMP"),
                              std::vector<TVectorRecord>(20, TVectorRecord{op::Point3D, 1, 1, 1}));
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    // The maker is set to another value first, so the last check can hold only if the run itself
    // changed it.
    r.PLayerMaker = kPLayersByProjection;
    WriteParamSection(kProjectionSection, &r, sizeof r);
    Run(&RunReliefMillingLastPass, {Key(platform::VK_F1)});
    EXPECT_TRUE(script::BoxesShown().empty());
    for (int n : {0, 2, 12, 15}) EXPECT_FALSE(PathFile(n)) << n;
    EXPECT_TRUE(IsProjectionType(kPLayersByReliefMachining));
}

// The angle of 95 gets through the dialog and fails later, in the offset, which must end in
// message 58.
TEST_F(ReliefMillingTest, AFailedToolShapeOffsetIsReportedNotTakenAsSuccess) {
    SetTool(11, MillTool(0.0f, 0.5f, 95.0f, 2));  // a flank angle the offset refuses
    StorePasses(-1, -1, 11, 'B');
    script::PushBoxAnswer(kIdOk);
    Run(&RunReliefMillingLastPass, {Key(platform::VK_F1)});
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxSaid(0, 58)) << script::BoxesShown()[0].text;
}

// The lines (1, 1)-(8, 8) and (8, 1)-(1, 8) cross at (4.5, 4.5). The run must stop before it
// writes "PLayer2.TMP" or deletes "PLayer5.TMP".
TEST_F(ReliefMillingTest, CrossingBoundaryContoursStopTheRingClearingBeforeOldPathsGo) {
    SetTool(10, MillTool(1.0f, 0.0f, 0.0f, 1));
    StorePasses(10, -1, -1, 'E');
    // A figure of eight: its two diagonals cross.
    test::WriteRecordFile(Path("VekArZw.TMP"), {{op::ContourStart, 1, 1, 0},
                                                {op::Point, 8, 8, 0},
                                                {op::Point, 8, 1, 0},
                                                {op::Point, 1, 8, 0},
                                                {op::Point, 1, 1, 0}});
    test::WriteRecordFile(Path("PLayer5.TMP"), std::vector<TVectorRecord>(20, TVectorRecord{op::Point3D, 1, 1, 1}));
    // Four answers are queued because the number of boxes is not what is tested; message 1616 may
    // be in whichever of them.
    for (int i = 0; i < 4; ++i) script::PushBoxAnswer(kIdOk);
    Run(&RunReliefMilling, {Key(platform::VK_F1)});
    EXPECT_FALSE(script::BoxesShown().empty());
    bool crossingsReported = false;
    for (size_t i = 0; i < script::BoxesShown().size(); ++i) crossingsReported = crossingsReported || BoxSaid(i, 1616);
    EXPECT_TRUE(crossingsReported);
    EXPECT_FALSE(PathFile(2));
    EXPECT_TRUE(PathFile(5));
}

// Each of the three command codes must have a routine behind it.
TEST_F(ReliefMillingTest, TheRunsAreTheReliefCommands) {
    for (int16_t code : {kReliefMillingCommand, kReliefMillingFirstPassCommand, kReliefMillingLastPassCommand})
        EXPECT_TRUE(HasReliefCommandRoutine(code)) << code;
}

// SetUp has written a relief, so it is removed here. No stages are queued, since the message must
// come before a dialog asks for input.
TEST_F(ReliefMillingTest, WithoutAReliefMessage3178) {
    std::remove(Path(kReliefWorkFile).c_str());
    script::PushBoxAnswer(kIdOk);
    RunReliefMilling();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxSaid(0, 3178));
}

}  // namespace
}  // namespace zevo

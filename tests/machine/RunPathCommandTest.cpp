/*
 * Checks what happens between choosing to run a surveyed tool path and the bytes reaching the
 * machine: the questions and refusals that come first, the preview, and the run itself. The check
 * functions get small contexts built in memory by MakeTools, while the preview and the run survey
 * a real file written by SurveyOneTool and talk to a PtyPeer in place of the serial port. Box
 * answers and typed text are queued before the call that asks for them, because that call does not
 * return until it has its answer. What a command saved is read back through Stored.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "machine/MachineDispatcher.h"
#include "machine/PathRun.h"
#include "machine/PathRunContext.h"
#include "machine/RunPathCommand.h"
#include "machine/SerialLink.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/McgController.h"
#include "support/PtyPeer.h"
#include "support/RunMachines.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint32_t kStart = 100000;
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();

TVectorRecord R(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// A context of tools with the T numbers given, each FirstRecord 100 after the last.
void MakeTools(TPathRunContext& c, const std::vector<uint16_t>& numbers) {
    c.Tools = std::make_unique<TToolRecord[]>(kRunToolCount);
    c.ToolStats = std::make_unique<TToolPathStats[]>(kRunToolCount);
    c.ToolCount = static_cast<int16_t>(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        c.Tools[i] = test::MakeTool(numbers[i], 0.1f, 1);
        // This gives 4, 104, 204 and so on, so an EndRecord of 150 lies after the start of the
        // second tool and before that of the third.
        c.ToolStats[i].FirstRecord = static_cast<int32_t>(4 + 100 * i);
        c.ToolStats[i].MaxDepth = 1;
    }
    c.StartTool = 1;
    c.EndRecord = kLargest;
}

// The LANG MCG on the peer, ready for a run of stored tool lengths: zero point
// (100, 50, 5), 100 mm of Z travel, tool 1 in the spindle.
TMachineRecord Mcg() {
    TMachineRecord m = test::McgOnPeer();
    test::SetRunMachine(m);
    m.EndX = 10;
    m.EndY = 20;
    m.KeepPortOpen = 'N';
    return m;
}

class RunPathCommandTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, kStart);
        test::SetUpDialogScreen();
        LoadParamStore();
        MachineError = 0;
    }
    void TearDown() override {
        // The seams, the port and the dispatcher outlive the fixture object, so they are put back
        // here; otherwise the next test could preview into this test's lambdas or find the port
        // still open.
        RunPreviewRapidTestSeam = nullptr;
        RunPreviewLineTestSeam = nullptr;
        CloseSerialPort();
        ResetMachineDispatcher();
        FreePathRunContext(context);
        ProgramFolderTest::TearDown();
    }
    // One tool (T 1): a square contour at depth 1.
    void SurveyOneTool() {
        TToolRecord t = test::MakeTool(1, 0.1f, 1.0f);
        t.Off = 0.5f;
        t.VXY = 1.2f;
        t.EVZ = 0.6f;
        t.Spd = 10000;
        // The block puts 12 header records (0 to 11) before the body, so the contour has its move
        // at 12 and its lines at 13 and 14, and the closing record is 15. The tests below use
        // these indexes.
        test::WriteRecordFile(Path("RUN.NCV"), test::ToolPathBlock(0, t, {R(11, 10, 10), R(10, 20, 10), R(10, 20, 20)}));
        context.PathFile = WorkFolder + "RUN.NCV";
        SurveyRunPathFile(context, false, 0);
        ASSERT_EQ(context.SurveyStatus, kSurveyUsable);
    }
    // Reads the section back from the parameter store, so a test sees what was saved and not just
    // what changed in its own record.
    static TMachineRecord Stored() {
        TMachineRecord m{};
        ReadParamSection(kMachineSection, &m, sizeof m);
        return m;
    }
    TPathRunContext context;
};

TEST_F(RunPathCommandTest, ToolChangesCountEveryNewTNumberUpToTheEnd) {
    // The first tool counts as a change too, hence 1 for a single tool, and a T number that
    // returns counts again: 1, 2, 1 gives 3, while 1, 1, 2 gives 2. With EndRecord 150 the third
    // tool, starting at 204, is left out and 2 remain.
    struct Case {
        const char* what;
        std::vector<uint16_t> numbers;
        int16_t startTool;
        int32_t endRecord;
        int32_t changes;
    } cases[] = {
        {"1, 2, 1", {1, 2, 1}, 1, kLargest, 3},
        {"the same tool twice in a row", {1, 1, 2}, 1, kLargest, 2},
        {"from the second tool", {1, 2, 1}, 2, kLargest, 2},
        {"a run that ends before tool 3", {1, 2, 1}, 1, 150, 2},
        {"one tool", {5}, 1, kLargest, 1},
    };
    for (const Case& c : cases) {
        TPathRunContext ctx;
        MakeTools(ctx, c.numbers);
        ctx.StartTool = c.startTool;
        ctx.EndRecord = c.endRecord;
        EXPECT_EQ(CountToolChanges(ctx), c.changes) << c.what;
    }
}

// A nonzero offset allows two tools from the start, but refuses a chosen start and a run of three,
// in both cases with a box that needs an answer. Offset 0 lifts both limits, so the last two calls
// have no answer queued.
TEST_F(RunPathCommandTest, ASecondSpindleRefusesAChosenStartOfTwoTools) {
    TMachineRecord m = Mcg();
    m.SecondSpindleOffsetX = 12.5f;
    MakeTools(context, {1, 2});
    EXPECT_TRUE(CheckSecondSpindleRun(m, context, CountToolChanges(context))) << "two tools run from the start";
    script::PushBoxAnswer(kIdOk);
    EXPECT_FALSE(CheckSecondSpindleStart(m, context));
    MakeTools(context, {1, 2, 3});
    script::PushBoxAnswer(kIdOk);
    EXPECT_FALSE(CheckSecondSpindleRun(m, context, 3));
    m.SecondSpindleOffsetX = 0;
    EXPECT_TRUE(CheckSecondSpindleStart(m, context));
    EXPECT_TRUE(CheckSecondSpindleRun(m, context, 3));
}

TEST_F(RunPathCommandTest, AVhfWithoutSetUpAsksBeforeSeveralChanges) {
    TMachineRecord m = Mcg();
    m.MachineType = kMachineVhf;
    m.MachineSetupDone = 0;
    MakeTools(context, {1, 2, 1});
    const int32_t changes = CountToolChanges(context);
    ASSERT_EQ(changes, 3);
    // The question comes when three things meet: the VHF type, no set-up done and more than one
    // change. The later calls take away one of them at a time and must pass without a box, which
    // the total of two boxes at the end confirms.
    script::PushBoxAnswer(kIdNo);
    EXPECT_FALSE(ConfirmVhfToolChanges(m, changes));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text.rfind("3 ", 0), 0u) << script::BoxesShown()[0].text;
    script::PushBoxAnswer(kIdYes);
    EXPECT_TRUE(ConfirmVhfToolChanges(m, changes));
    EXPECT_TRUE(ConfirmVhfToolChanges(m, 1));
    m.MachineSetupDone = 1;
    EXPECT_TRUE(ConfirmVhfToolChanges(m, changes));
    m.MachineType = kMachineLangMcg;
    m.MachineSetupDone = 0;
    EXPECT_TRUE(ConfirmVhfToolChanges(m, changes));
    EXPECT_EQ(script::BoxesShown().size(), 2u);
}

TEST_F(RunPathCommandTest, ToolLengthChecks) {
    struct Case {
        const char* what;
        std::function<void(TMachineRecord&, TPathRunContext&)> set;
        bool passes;
        bool box;
    } cases[] = {
        {"stored lengths", [](TMachineRecord&, TPathRunContext&) {}, true, false},
        {"measured lengths without a reference length",
         [](TMachineRecord& m, TPathRunContext&) {
             m.ToolLengthMode = 2;
             m.ReferenceTool = 1;
             m.MeasureReferenceZ = 1;  // station 1 holds 2
         },
         false, true},
        {"a reference tool without a station",
         [](TMachineRecord& m, TPathRunContext&) {
             m.ToolLengthMode = 2;
             m.ReferenceTool = 0;
             m.MeasureReferenceZ = 50;
         },
         false, true},
        {"a known reference length",
         [](TMachineRecord& m, TPathRunContext&) {
             m.ToolLengthMode = 2;
             m.ReferenceTool = 1;
             m.MeasureReferenceZ = 50;
         },
         true, false},
        {"no tool", [](TMachineRecord&, TPathRunContext& c) { c.ToolCount = 0; }, false, true},
        {"the zero point's Z and the depth beyond the travel",
         [](TMachineRecord&, TPathRunContext& c) { c.Extents.Max.Z = 96; }, false, true},
        {"a T number without a station is not looked up",
         [](TMachineRecord& m, TPathRunContext& c) {
             m.MachineSetupDone = 1;
             c.Tools[0].WSt = 150;
         },
         true, false},
        {"types without tool lengths pass",
         [](TMachineRecord& m, TPathRunContext& c) {
             m.MachineType = kMachineRoland3D;
             // No tools is a refusal for the MCG above, so passing here shows that this machine
             // type is exempt from the tool count check.
             c.ToolCount = 0;
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script::Reset();
        script::SetScripted(true);
        TMachineRecord m = Mcg();
        TPathRunContext ctx;
        MakeTools(ctx, {1});
        // Zero point Z 5 and depth 1 need 6 of the 100 mm travel and pass. The travel case
        // replaces the depth with 96, and 5 + 96 = 101 is too much.
        ctx.Extents.Max.Z = 1;
        c.set(m, ctx);
        if (c.box) script::PushBoxAnswer(kIdOk);
        EXPECT_EQ(CheckToolLengths(m, ctx), c.passes);
        EXPECT_EQ(!script::BoxesShown().empty(), c.box);
        EXPECT_EQ(MachineError, 0) << "a travel error is shown at once";
    }
}

TEST_F(RunPathCommandTest, TheToolChangeCommandIsIgnoredByMachinesWithoutControl) {
    TMachineRecord stored = Mcg();
    // LastX 1 marks the saved record and 99 the one passed in. If the command saved for a type
    // without control, 1 would become 99.
    stored.LastX = 1;
    WriteParamSection(kMachineSection, &stored, sizeof stored);
    for (uint8_t type : {kMachineNone, kMachineDinIso}) {
        TMachineRecord m = Mcg();
        m.MachineType = type;
        m.LastX = 99;
        RunPathCommand(m, context, kToolChangeRun);
        EXPECT_FLOAT_EQ(+Stored().LastX, 1) << "nothing stored for type " << int(type);
    }
    TMachineRecord m = Mcg();
    m.MachineType = kMachineGravograph;
    m.SpindleTool = 4;
    script::TypeText("7\r");
    RunPathCommand(m, context, kToolChangeRun);
    EXPECT_EQ(+Stored().SpindleTool, 7) << "the spindle tool is stored";
}

TEST_F(RunPathCommandTest, APreviewSendsNothingAndLeavesTheStartAsItWas) {
    SurveyOneTool();
    context.StartRecord = 14;
    context.StartContour = 2;
    context.EndRecord = 15;
    context.StartTool = 1;
    TMachineRecord m = Mcg();
    test::PtyPeer peer;
    peer.AttachAs(1);
    static int lines;
    lines = 0;
    RunPreviewLineTestSeam = [](float, float, float) { ++lines; };
    RunPreviewRapidTestSeam = [](float, float, float) {};
    RunPathCommand(m, context, kPreviewWhole);
    EXPECT_GT(lines, 0) << "the whole path is previewed";
    EXPECT_EQ(peer.Settled(), "");
    EXPECT_EQ(context.StartRecord, 14);
    EXPECT_EQ(context.StartContour, 2);
    EXPECT_EQ(context.EndRecord, 15);
    EXPECT_EQ(+m.RunPreview, 'N');
}

TEST_F(RunPathCommandTest, ARunFromTheStartDrivesTheMachineAndStoresItsEndPosition) {
    SurveyOneTool();
    context.StartRecord = 14;  // a start chosen earlier is not used
    test::PtyPeer peer;
    peer.AttachAs(1);
    test::McgController mcg;
    // std::ref lets the peer call this mcg object instead of a copy, so the controller keeps one
    // state through the run.
    peer.AnswerWith(std::ref(mcg));
    TMachineRecord m = Mcg();
    RunPathCommand(m, context, kRunFromStart);
    const std::string sent = peer.Settled();
    // Guards the lines below: back on an empty string is undefined, and the first four bytes are
    // compared as a block. The third is the byte value 1, not the digit.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent.substr(0, 4), std::string({'U', 'a', 1, 'b'}));
    EXPECT_EQ(sent.back(), 'T');
    EXPECT_EQ(MachineError, 0);
    EXPECT_EQ(context.StartRecord, 12);
    EXPECT_FLOAT_EQ(+Stored().LastX, 10);
    EXPECT_FLOAT_EQ(+Stored().LastY, 20);
    EXPECT_FALSE(SerialPortOpen);
}

}  // namespace
}  // namespace zevo

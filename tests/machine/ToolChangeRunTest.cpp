/*
 * Runs whole tool changes against a simulated MCG controller behind a pseudo-terminal and checks
 * the text sent, the machine record and that the port is closed afterwards. Expected moves are
 * built as text by Rapid and searched for in what the peer received. Keys and box answers are
 * queued before each call, because the call takes them while it runs. MachineError is a global
 * that keeps its value, so the tests clear it between runs that set it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/Messages.h"
#include "machine/MachineDispatcher.h"
#include "machine/PathRunContext.h"
#include "machine/SerialLink.h"
#include "machine/ToolChangeRun.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/McgController.h"
#include "support/PtyPeer.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint32_t kStart = 100000;
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// The absolute rapid of the LANG MCG to (x, y, z) mm at 0.01 mm a step.
std::string Rapid(float x, float y, float z) {
    // 200 mm become 20000 steps. The casts cut fractions off, which the whole millimetres used
    // here do not have.
    return "0" + test::McgController::Position(static_cast<int32_t>(x * 100), static_cast<int32_t>(y * 100),
                                               static_cast<int32_t>(z * 100));
}

class ToolChangeRunTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        platform::UseTestClock(true, kStart);
        peer_.AttachAs(1);
        // std::ref makes the peer answer through mcg_ itself; a copy would miss the value a test
        // later puts into mcg_.measured.
        peer_.AnswerWith(std::ref(mcg_));
        m = test::McgOnPeer();
        m.ToolLengthMode = 3;
        m.ToolChanger = 'J';
        m.StationSafeZ = 5;
        m.MeasureX = 10;
        m.MeasureY = 20;
        m.LastX = 30;
        m.LastY = 40;
        m.EndX = 50;
        m.EndY = 60;
        m.ReturnToEndPosition = 'N';
        // Stations count from 1 and are stored from 0. Station 4 stands at (400, 10, 20) with
        // length 44, station 2 at (200, 10, 20) with length 42, so X alone tells in the sent text
        // which one was visited.
        for (int s : {2, 4}) {
            TToolStation& t = m.ToolStations[s - 1];
            t = TToolStation{100.0f * s, 10, 20, 100.0f * s, 30, 40.0f + s};
        }
        MachineError = 0;
    }
    void TearDown() override {
        CloseSerialPort();
        ResetMachineDispatcher();
        FreePathRunContext(context);
        ProgramFolderTest::TearDown();
    }
    // The tool form answered with the number, Enter.
    static void AnswerTool(const std::string& number) { script::TypeText(number + "\r"); }

    test::PtyPeer peer_;
    test::McgController mcg_;
    TMachineRecord m{};
    TPathRunContext context;
};

TEST_F(ToolChangeRunTest, TheSameToolWithStoredLengthsOnlyWarns) {
    m.SpindleTool = 4;
    AnswerTool("4");
    script::PushBoxAnswer(kIdOk);
    RunToolChange(context, m, true, true);
    EXPECT_EQ(peer_.Written(), "") << "no driver is opened";
    EXPECT_FALSE(SerialPortOpen);
    // The unary plus hands the macro a copy of the value, where the bare field would be bound by
    // reference.
    EXPECT_EQ(+m.SpindleTool, 4);
    EXPECT_FLOAT_EQ(+m.LastX, 30);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(ToolChangeRunTest, ACancelledFormOrADeclinedQuestionOpensNoDriver) {
    m.SpindleTool = 4;
    script::TypeChar(27);
    RunToolChange(context, m, true, true);
    EXPECT_EQ(peer_.Written(), "");
    // With this mode the number of the tool already in the spindle raises a question, where mode 3
    // only warns.
    m.ToolLengthMode = 2;
    AnswerTool("4");
    script::PushBoxAnswer(kIdNo);
    RunToolChange(context, m, true, true);
    EXPECT_EQ(peer_.Written(), "") << "the same tool again only after Yes";
    EXPECT_FALSE(SerialPortOpen);
}

// Tool 2 has a station, 0 means that there is no tool to put back, and 150 lies beyond the 99
// stations. In all three cases the new tool is still fetched from station 4.
TEST_F(ToolChangeRunTest, TheChangerPutsBackTheOldToolOnlyWhenItHasAStation) {
    struct Case {
        int16_t old;
        bool putBack;
    } cases[] = {{2, true}, {0, false}, {150, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old);
        m.SpindleTool = c.old;
        // Drops the moves of the round before, which the searches below would otherwise find
        // again.
        peer_.ClearWritten();
        AnswerTool("4");
        RunToolChange(context, m, false, false);
        EXPECT_EQ(MachineError, 0);
        const std::string sent = peer_.Written();
        const size_t atOld = sent.find(Rapid(200, 10, 20));
        const size_t atNew = sent.find(Rapid(400, 10, 20));
        ASSERT_NE(atNew, std::string::npos) << "station 4 is visited at its clamp height";
        EXPECT_NE(sent.find(Rapid(400, 10, 5)), std::string::npos) << "over the station at the safe Z";
        EXPECT_EQ(atOld != std::string::npos, c.putBack);
        if (c.putBack) {
            EXPECT_LT(atOld, atNew) << "the old tool goes back first";
        }
        EXPECT_EQ(+m.SpindleTool, 4);
        EXPECT_FLOAT_EQ(+m.LastX, 10) << "the measuring position";
        EXPECT_FLOAT_EQ(+m.LastY, 20);
        EXPECT_FALSE(SerialPortOpen) << "the driver is closed";
    }
}

// The tool has already been changed when the length turns out to be impossible, so the number and
// the position must follow the machine. Only the length is refused, and station 4 keeps its 40 + 4
// = 44.
TEST_F(ToolChangeRunTest, AnImpossibleMeasuredLengthStillStoresTheToolAndClosesTheDriver) {
    m.ToolLengthMode = 1;  // the LANG MCG measures
    m.MeasureZ = 30;
    m.MeasureReferenceZ = 0;  // any measured Z gives a length not above 0
    m.SpindleTool = 2;
    mcg_.measured = 1000;
    AnswerTool("4");
    script::PushBoxAnswer(kIdOk);  // the error box of the impossible length
    RunToolChange(context, m, false, false);
    EXPECT_EQ(MachineError, 0) << "shown at the end";
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(+m.SpindleTool, 4);
    EXPECT_FLOAT_EQ(+m.LastX, 10);
    EXPECT_FLOAT_EQ(+m.ToolStations[3].Length, 44) << "no impossible length is kept";
    EXPECT_FALSE(SerialPortOpen);
}

// With 'J' the run ends at EndX and EndY, (50, 60), and not at the measuring position (10, 20),
// and the stored last position follows.
TEST_F(ToolChangeRunTest, TheEndPositionIsUsedWhenAskedFor) {
    m.SpindleTool = 2;
    m.ReturnToEndPosition = 'J';
    AnswerTool("4");
    RunToolChange(context, m, false, true);
    EXPECT_NE(peer_.Written().find(Rapid(50, 60, 0)), std::string::npos);
    EXPECT_FLOAT_EQ(+m.LastX, 50);
    EXPECT_FLOAT_EQ(+m.LastY, 60);
}

TEST_F(ToolChangeRunTest, TheSpindleNumberOfTheSimpleMachinesIsOnlyAsked) {
    m.MachineType = kMachineGravograph;
    m.SpindleTool = 3;
    // The change from 3 to 0 shows that 0 is taken as a valid entry and not as a cancel.
    AnswerTool("0");
    AskSpindleToolNumber(m);
    EXPECT_EQ(+m.SpindleTool, 0);
    script::TypeChar(27);
    AskSpindleToolNumber(m);
    EXPECT_EQ(+m.SpindleTool, 0) << "cancelled";
    EXPECT_EQ(peer_.Written(), "");
}

// The first run fails because 10 cannot fit the stored length of 44. The second has a fitting 100
// but tool 0 has no station. The third uses mode 3 and passes without a reference tool.
TEST_F(ToolChangeRunTest, ProbingWithoutAKnownReferenceLengthWarnsAndStops) {
    m.ToolLengthMode = 2;
    m.ReferenceTool = 4;
    m.MeasureReferenceZ = 10;  // station 4 holds 44: no plausible reference length
    script::PushBoxAnswer(kIdOk);
    ChangeToolForProbing(context, m, false);
    EXPECT_EQ(MachineError, kMachineErrorSilent);
    EXPECT_EQ(peer_.Written(), "");
    MachineError = 0;
    m.ReferenceTool = 0;  // no station at all
    m.MeasureReferenceZ = 100;
    script::PushBoxAnswer(kIdOk);
    ChangeToolForProbing(context, m, false);
    EXPECT_EQ(MachineError, kMachineErrorSilent);
    MachineError = 0;
    m.ToolLengthMode = 3;
    ChangeToolForProbing(context, m, false);
    EXPECT_EQ(MachineError, 0) << "stored lengths need no reference tool";
}

// The reference Z of 100 fits station 4's length of 44, so the run gets as far as the question. No
// leaves MachineError at 0, so a caller cannot tell from it that the reference tool was not
// fetched; SpindleTool still shows 2.
TEST_F(ToolChangeRunTest, ProbingAsksBeforeTheReferenceToolIsChanged) {
    m.ToolLengthMode = 2;
    m.ReferenceTool = 4;
    m.MeasureReferenceZ = 100;
    m.SpindleTool = 2;
    script::PushBoxAnswer(kIdNo);
    ChangeToolForProbing(context, m, false);
    EXPECT_EQ(peer_.Written(), "");
    EXPECT_EQ(+m.SpindleTool, 2);
    EXPECT_EQ(MachineError, 0);
}

}  // namespace
}  // namespace zevo

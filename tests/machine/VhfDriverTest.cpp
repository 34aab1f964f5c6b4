// The vhf driver against the pseudo-terminal peer (every byte recorded) and with port 0
// (the command log): moves, speeds, tools, arcs from held moves, the init file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SystemServices.h"
#include "machine/MachineDispatcher.h"
#include "machine/SerialLink.h"
#include "machine/VhfDriver.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/PtyPeer.h"
#include "support/SerialDriverFixture.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Drives a machine record through open, moves, tool changes and close, then compares the command
// text that reached the peer, or the log file when the port number is 0, character by character.
// The driver reports failure through the global MachineError and takes its request for the init
// file from the global VhfInitFilePending, so the fixture sets that flag before and after each
// test. Sent() yields just the text since its previous call, which makes the order of calls and
// checks part of every expectation. A tolerance of 0 lets each move out at once; a positive one
// makes the driver hold moves back to look for arcs.
constexpr double kPi = 3.14159265358979323846;

class VhfDriverTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        peer_.AnswerWith([](uint8_t) { return std::string(); });  // the controller stays silent
        // With no init request pending, opening the port sends nothing, so a test sees its own
        // commands alone. Tests of the init file call RequestVhfInit() themselves.
        VhfInitFilePending = 0;
        SetTolerance(0);
        machine_ = PlainMachineOnPeer(kMachineVhf);
        machine_.MinimumMove = 0.005f;
        machine_.MaxFeed = 3.6f;
        // CloseMachine then really closes the port, and a second OpenMachine in the same test is a
        // full open.
        machine_.KeepPortOpen = 'N';
    }
    void TearDown() override {
        // The flag is global and outlives the fixture, so it is put back to pending whatever the
        // test left in it.
        VhfInitFilePending = 1;
        SerialDriverTest::TearDown();
    }
    TMachineRecord machine_{};
};

// The rows form one continuous path: each expectation depends on the position and speed left by
// the row before, so rows can't be reordered or removed singly. Coordinates go out in hundredths
// of a millimetre. X and Y together use PA, while X with Z needs the three-axis A3, which repeats
// the unchanged Y. The rapid speed is 3.6 m/min = 60 mm/s = 60000 micrometres per second, sent
// with a minus sign.
TEST_F(VhfDriverTest, MovesSendOnlyTheAxesThatChangeAfterTheSpeed) {
    OpenMachine(machine_, nullptr);
    ASSERT_EQ(MachineError, 0);
    EXPECT_EQ(Sent(), "");
    struct Step {
        bool rapid;
        float x, y, z;
        const char* sent;
    };
    const Step steps[] = {
        {false, 1, 2, 3, "VS16666;A3100,200,300;"},  // the first feed move: 1 m/min first
        {false, 1.002f, 2, 3, ""},                  // below MinimumMove: dropped
        {false, 1, 2, 4, "ZA400;"},
        {false, 5, 2, 5, "A3500,200,500;"},
        {false, 6, 7, 5, "PA600,700;"},
        {false, 6.5f, 7, 5, "XA650;"},
        {false, 6.5f, 7.25f, 5, "YA725;"},
        {true, 0, 0, 0, "VS-60000;A30,0,0;"},        // rapid at MaxFeed 3.6 m/min
        {false, 1, 0, 0, "VS16666;XA100;"},          // the feed speed again after the rapid
    };
    for (const Step& s : steps) {
        MoveMachine(machine_, s.rapid, s.x, s.y, s.z);
        EXPECT_EQ(Sent(), s.sent) << s.x << " " << s.y << " " << s.z;
    }
    // The feed is in mm/s: 20 becomes VS20000, ahead of the next move.
    SetFeedXY(machine_, 20.0f);
    MoveMachine(machine_, false, 2, 0, 0);
    EXPECT_EQ(Sent(), "VS20000;XA200;");
    CloseMachine(machine_, 0);
    EXPECT_EQ(MachineError, 0);
}

// Steps, speeds and the spindle are rounded to the nearest whole number with halves to the
// even one: with half-millimetre steps 1.25 mm is 2.5 steps and goes out as 2.
TEST_F(VhfDriverTest, HalvesGoToTheEvenNeighbour) {
    // The inputs are exact in binary, so they are true ties: 1.75 / 0.5 = 3.5 goes up to 4, -1.25
    // / 0.5 = -2.5 goes to -2, and 62.5 goes down to 62.
    machine_.StepX = machine_.StepY = machine_.StepZ = 0.5f;
    OpenMachine(machine_, nullptr);
    ASSERT_EQ(MachineError, 0);
    SetFeedXY(machine_, 0.0625f);  // 62.5 micrometres per second
    MoveMachine(machine_, false, 1.25f, 1.75f, -1.25f);
    EXPECT_EQ(Sent(), "VS62;A32,4,-2;");
    SetSpindleSpeed(machine_, 18000.5f);
    SetSpindleSpeed(machine_, 18001.5f);
    EXPECT_EQ(Sent(), "RV18000;RV18002;");
    CloseMachine(machine_, 0);
}

TEST_F(VhfDriverTest, ToolChangesAndTheSpindle) {
    OpenMachine(machine_, nullptr);
    // Tool numbers go out one lower, so tool 3 is SP2. The spindle was not running, hence no RM1
    // follows the change.
    ChangeMachineTool(3, machine_);
    EXPECT_EQ(Sent(), "RM0;SP2,1;!H0;!H0;");
    SetSpindleSpeed(machine_, 18000);
    // Repeating the same speed adds no second RV command.
    SetSpindleSpeed(machine_, 18000);
    SwitchSpindleOn(machine_);
    EXPECT_EQ(Sent(), "RV18000;RM1;");
    // Tool 0 sends SP without a number. As the spindle was running, it is switched on again
    // afterwards and its speed sent anew.
    ChangeMachineTool(0, machine_);
    EXPECT_EQ(Sent(), "RM0;SP;!H0;!H0;RM1;RV18000;");
    MoveMachine(machine_, false, 1, 1, 1);  // no position is known after a change: all three axes
    EXPECT_EQ(Sent(), "VS16666;A3100,100,100;");
    EXPECT_EQ(MeasureToolLength(machine_), 0.0f);
    EXPECT_FALSE(MachineSupportsFeature(machine_, kFeatureTeachIn));
    CloseMachine(machine_, 0);
}

TEST_F(VhfDriverTest, AQuarterCircleGoesOutAsOneArcBeforeThePortCloses) {
    SetTolerance(0.01f);
    machine_.AuxiliaryOutput1 = 'J';
    OpenMachine(machine_, nullptr);
    EXPECT_EQ(Sent(), "!O3,1;");
    // 51 points run counterclockwise from (70, 50) to (50, 70) about the centre (50, 50).
    for (int i = 0; i <= 50; ++i) {
        const double a = kPi / 2 * i / 50;
        MoveMachine(machine_, false, static_cast<float>(50 + 20 * std::cos(a)), static_cast<float>(50 + 20 * std::sin(a)), 1);
    }
    EXPECT_EQ(Sent(), "VS16666;A37000,5000,100;") << "only the first point goes out before the close";
    // Closing must flush the held arc before output 3 is switched off; the text after the arc's
    // semicolon checks that order.
    CloseMachine(machine_, 0);
    const std::string sent = Sent();
    ASSERT_EQ(sent.rfind("AA5000,5000,", 0), 0u) << sent;
    const size_t end = sent.find(';');
    ASSERT_NE(end, std::string::npos);
    // The prefix "AA5000,5000," is 12 characters long, so the angle starts at index 12. A
    // counterclockwise quarter has a negative angle.
    EXPECT_NEAR(std::stod(sent.substr(12, end - 12)), -90.0, 0.001) << sent;
    EXPECT_EQ(sent.substr(end + 1), "!O3,0;");
    EXPECT_EQ(MachineError, 0);
}

// A brace left open ends with its line, so the A3 command on the next line survives.
TEST_F(VhfDriverTest, TheInitFileIsSentWithoutBlanksLineEndsAndComments) {
    // The name is found without regard to case.
    test::WriteFileText(Path("vhf.dev"), "VS100; {a comment left open\r\nA3 1, 2,3;{x}RM1;\n{only a comment}\nRV5;");
    RequestVhfInit();
    OpenMachine(machine_, nullptr);
    EXPECT_EQ(Sent(), "VS100;A31,2,3;RM1;RV5;");
    EXPECT_EQ(VhfInitFilePending, 0);
    CloseMachine(machine_, 0);
    OpenMachine(machine_, nullptr);
    EXPECT_EQ(Sent(), "") << "sent once until asked for again";
    CloseMachine(machine_, 0);
}

TEST_F(VhfDriverTest, AMissingInitFileIsReportedAndTheOpenGoesOn) {
    RequestVhfInit();
    // The answer is queued before the open because the message box appears during it.
    script::PushBoxAnswer(1);
    OpenMachine(machine_, nullptr);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, "Ini-Datei VHF.DEV fehlt.");
    // The request stays pending after the failure, unlike after a successful send.
    EXPECT_EQ(VhfInitFilePending, 1);
    MoveMachine(machine_, false, 1, 0, 0);
    EXPECT_EQ(Sent(), "VS16666;A3100,0,0;");
    CloseMachine(machine_, 0);
}

// With no port, an init request writes a heading line to the log and counts as done, without a
// missing-file message.
TEST_F(VhfDriverTest, PortZeroWritesEveryCommandToTheLog) {
    machine_.PortNumber = 0;
    RequestVhfInit();
    OpenMachine(machine_, nullptr);
    MoveMachine(machine_, false, 1, 2, 3);
    ChangeMachineTool(1, machine_);
    CloseMachine(machine_, 0);
    EXPECT_EQ(Sent(), "") << "nothing goes to the port";
    EXPECT_EQ(test::ReadFileText(Path(kVhfCommandLog)),
              "Steuerungs-Initialisierung\r\nVS16666;\r\nA3100,200,300;\r\nRM0;\r\nSP0,1;\r\n!H0;\r\n!H0;\r\n");
    EXPECT_EQ(VhfInitFilePending, 0);
}

TEST_F(VhfDriverTest, APeerThatGoesAwayStopsEverythingThatFollows) {
    OpenMachine(machine_, nullptr);
    MoveMachine(machine_, false, 1, 0, 0);
    ASSERT_EQ(MachineError, 0);
    peer_.CloseMaster();
    // The test doesn't fix which move notices the closed peer; it needs the error to be set by the
    // end of the loop.
    for (int i = 2; i < 40; ++i) MoveMachine(machine_, false, static_cast<float>(i), 0, 0);
    // Just the low byte holds the error kind compared here.
    EXPECT_EQ(MachineError & 0xFF, kMachineErrorInterface);
    const std::string before = Sent();
    ChangeMachineTool(2, machine_);
    CloseMachine(machine_, 0);
    EXPECT_EQ(Sent(), "") << "nothing is sent once MachineError is set: " << before;
}

}  // namespace
}  // namespace zevo

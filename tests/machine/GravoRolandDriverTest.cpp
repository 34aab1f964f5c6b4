// The Gravograph and Roland drivers against the pseudo-terminal peer (a silent controller)
// and with port 0 (the command log, offered for viewing at the close).
#include <gtest/gtest.h>

#include <string>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "machine/GravoRolandDriver.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineErrors.h"
#include "machine/SerialLink.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/PtyPeer.h"
#include "support/SerialDriverFixture.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

class GravoRolandDriverTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        peer_.AnswerWith([](uint8_t) { return std::string(); });
    }
    TMachineRecord Machine(uint8_t type) {
        TMachineRecord m = PlainMachineOnPeer(type);
        m.MaxFeed = 3.6f;
        m.MinimumMove = 0.005f;
        m.SpindleControl = 'J';
        m.MinSpindleSpeed = 5000;
        m.MaxSpindleSpeed = 20000;
        m.ToolChangeCommand = 'J';
        m.KeepPortOpen = 'N';
        return m;
    }
};

TEST_F(GravoRolandDriverTest, GravographStartsMovesInStepsAndChangesTools) {
    TMachineRecord m = Machine(kMachineGravograph);
    m.StopBetweenRepeats = 'J';
    OpenMachine(m, nullptr);
    ASSERT_EQ(MachineError, 0);
    EXPECT_EQ(Sent(), "^DF!NRV 60");
    MoveMachine(m, false, 1, 2, 1.25f);
    EXPECT_EQ(Sent(), "Z 100 200 -125");
    MoveMachine(m, false, 1.002f, 2, 1.25f);  // below MinimumMove in every axis
    EXPECT_EQ(Sent(), "");
    SetFeedXY(m, 20);
    MoveMachine(m, false, 3, 2, 0);
    EXPECT_EQ(Sent(), "V 20Z 300 200 0");
    MoveMachine(m, true, 3, 2, -5);  // the rapid speed, then the feed again
    MoveMachine(m, false, 4, 2, 0);
    EXPECT_EQ(Sent(), "V 60Z 300 200 500V 20Z 400 200 0");
    SetFeedZ(m, 80);  // limited to 50
    MoveMachine(m, false, 4, 2, 1);
    EXPECT_EQ(Sent(), "V 50Z 400 200 -100");
    SwitchSpindleOn(m);
    SwitchSpindleOn(m);
    EXPECT_EQ(Sent(), "! 1");
    ChangeMachineTool(2, m);  // asked for at open: nothing
    EXPECT_EQ(Sent(), "");
    MoveMachine(m, false, 4, 2, 1);  // all axes again after a change
    EXPECT_EQ(Sent(), "Z 400 200 -100");
    ChangeMachineTool(3, m);
    EXPECT_EQ(Sent(), "! 0!NR! 1");
    EXPECT_EQ(MeasureToolLength(m), 0.0f);
    CloseMachine(m, 0);
    EXPECT_EQ(Sent(), "H");
    EXPECT_EQ(CurrentGravoRolandState(), nullptr);
}

// Steps, speeds and the spindle are rounded to the nearest whole number with halves to the
// even one: with half-millimetre steps 1.25 mm is 2.5 steps and goes out as 2.
TEST_F(GravoRolandDriverTest, HalvesGoToTheEvenNeighbour) {
    TMachineRecord m = Machine(kMachineRoland3D);
    m.StepX = m.StepY = m.StepZ = 0.5f;
    OpenMachine(m, nullptr);
    ASSERT_EQ(MachineError, 0);
    Sent();
    SetSpindleSpeed(m, 12000.5f);
    SwitchSpindleOn(m);
    EXPECT_EQ(Sent(), "!RC 12000!MC 1");
    SetFeedXY(m, 20.5f);
    MoveMachine(m, false, 1.25f, 1.75f, 1.25f);
    EXPECT_EQ(Sent(), "V 20F 20Z 2 4 -2");
    CloseMachine(m, 0);
}

TEST_F(GravoRolandDriverTest, Roland3DSendsSpeedsTwiceAndItsSpindle) {
    TMachineRecord m = Machine(kMachineRoland3D);
    OpenMachine(m, nullptr);
    EXPECT_EQ(Sent(), "V 60F 60");
    SetSpindleSpeed(m, 30000);
    SwitchSpindleOn(m);
    EXPECT_EQ(Sent(), "!RC 20000!MC 1");
    SetFeedXY(m, 60);  // the speed already sent: nothing follows
    MoveMachine(m, false, 0, 0, 2.5f);
    EXPECT_EQ(Sent(), "Z 0 0 -250");
    ChangeMachineTool(1, m);
    EXPECT_EQ(Sent(), "!MC 0!NR");
    CloseMachine(m, 0);
    EXPECT_EQ(Sent(), "!ZM 0!ZM 0");
}

TEST_F(GravoRolandDriverTest, Roland2DWritesItsLogAndOffersToShowIt) {
    TMachineRecord m = Machine(kMachineRoland2D);
    m.PortNumber = 0;
    OpenMachine(m, nullptr);
    MoveMachine(m, true, 1, 2, 5);
    SetFeedXY(m, 10);
    MoveMachine(m, false, 3, 2, 0);
    script::PushBoxAnswer(platform::IDNO);
    CloseMachine(m, 0);
    EXPECT_EQ(Sent(), "") << "nothing goes to the port";
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("\"MKontr_Roland.DAT\""), std::string::npos);
    EXPECT_EQ(test::ReadFileText(Path("MKontr_Roland.DAT")),
              "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;\r\n!RC20000;!MC1;\r\n!PZ0,4250;\r\n!PZ-100,200;\r\n"
              "^VS60\r\n!VZ60\r\n^PU100,200;\r\n^VS10\r\n!VZ10\r\n^PD300,200;\r\n^PU;!MC0;\r\n!PZ0,4250;^PU;\r\n");
}

// A device that refuses the Roland's set-up: the error names the device the port maps to
// and the settings it was asked for, not only the interface error's number.
TEST_F(GravoRolandDriverTest, ARefusedSetUpNamesTheDeviceAndTheSettings) {
    TMachineRecord m = Machine(kMachineRoland3D);
    m.MachineParity = 'E';
    m.MachineByteSize = 9;  // no device takes nine data bits
    m.MachineStopBits = 1;
    OpenMachine(m, nullptr);
    EXPECT_EQ(MachineError & 0xFF, kMachineErrorInterface);
    EXPECT_EQ(MachineError >> 8, kSerialSettingsRefused);
    script::PushBoxAnswer(platform::IDOK);
    ShowMachineError();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string& text = script::BoxesShown()[0].text;
    EXPECT_NE(text.find(GetMessageText(kMsgInterfaceError, -40) + "7"), std::string::npos) << text;
    EXPECT_NE(text.find("COM" + std::to_string(m.PortNumber) + " = " + peer_.SlavePath()), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(m.MachineBaud) + " 9E1"), std::string::npos) << text;
    CloseMachine(m, 0);
}

TEST_F(GravoRolandDriverTest, APeerThatGoesAwayStopsEverythingThatFollows) {
    TMachineRecord m = Machine(kMachineGravograph);
    OpenMachine(m, nullptr);
    Sent();
    peer_.CloseMaster();
    for (int i = 1; i < 40; ++i) MoveMachine(m, false, static_cast<float>(i), 0, 0);
    EXPECT_EQ(MachineError & 0xFF, kMachineErrorInterface);
    Sent();
    CloseMachine(m, 0);
    EXPECT_EQ(Sent(), "");
}

}  // namespace
}  // namespace zevo

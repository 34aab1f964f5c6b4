/*
 * Checks the text commands the Mimaki driver writes to the serial port, and how it behaves when
 * the port cannot be opened or the other end disappears. Operations go through the machine
 * dispatcher to a peer that collects the bytes, and the tests compare the whole stream since the
 * open rather than single answers. MachineError is shared by all operations: an interface error
 * stays in it until it is shown. Time comes from a test clock, so delays and the moment of a
 * disconnection can be set exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/SystemServices.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineErrors.h"
#include "machine/MimakiDriver.h"
#include "machine/SerialLink.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/PtyPeer.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// An arbitrary start for the test clock; elapsed time is measured against it.
constexpr uint32_t kStart = 100000;
const std::string kOpenCommand = "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\r";

class MimakiDriverTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Must run before a test opens the port, so that the delays it schedules and measures are
        // all on the test clock.
        platform::UseTestClock(true, kStart);
        peer_.AttachAs(1);
    }
    void TearDown() override {
        // Closed here as well, because a test that stops at a failed ASSERT does not reach its own
        // close. The peer is still alive at this point.
        CloseSerialPort();
        ProgramFolderTest::TearDown();
    }
    test::PtyPeer peer_;
};

TEST_F(MimakiDriverTest, EachOperationSendsItsCommandWithACarriageReturn) {
    const TMachineRecord m = test::MimakiOnPeer();
    OpenMachine(m, nullptr);
    ASSERT_EQ(MachineError, 0);
    EXPECT_TRUE(SerialPortOpen);
    // Grows with each step and is compared whole, so a wrong or extra byte also shows up in the
    // comparisons that follow.
    std::string expected = kOpenCommand;
    EXPECT_EQ(peer_.WaitForBytes(expected.size()), expected);

    // A plain function pointer is enough, since the lambdas below capture nothing and get the
    // record as an argument.
    struct Step {
        void (*run)(const TMachineRecord&);
        std::string sent;
    };
    // The Z feed has two decimals, while the XY feed is rounded to a whole number: 12.6 becomes
    // 13. Moves count steps of 0.01 mm, rounded, so 12.346 mm is 1235. The rapid flag makes no
    // difference to the command, and suspend and resume send the same texts as spindle off and on.
    const Step steps[] = {
        {[](const TMachineRecord& r) { SetFeedZ(r, 4.25f); }, "!VZ4.25;\r"},
        {[](const TMachineRecord& r) { SetFeedZ(r, 2.5f); }, "!VZ2.50;\r"},
        {[](const TMachineRecord& r) { SetFeedXY(r, 12.6f); }, "VS13;\r"},
        {[](const TMachineRecord& r) { MoveMachine(r, false, 12.346f, 0, -1); }, "ZM1235,0,-100;\r"},
        {[](const TMachineRecord& r) { MoveMachine(r, true, 1, 2, 3); }, "ZM100,200,300;\r"},
        {[](const TMachineRecord& r) { SwitchSpindleOn(r); }, "!MC1;\r"},
        {[](const TMachineRecord& r) { SwitchSpindleOff(r); }, "!MC0;\r"},
        {[](const TMachineRecord& r) { SuspendMachineOutputs(r); }, "!MC0;\r"},
        {[](const TMachineRecord& r) { ResumeMachineOutputs(r); }, "!MC1;\r"},
        // Operations the Mimaki has no command for send nothing.
        {[](const TMachineRecord& r) { SetSpindleSpeed(r, 12000); }, ""},
        {[](const TMachineRecord& r) { SetMachineOutput(r, 1, 3); }, ""},
        {[](const TMachineRecord& r) { ReleaseMachineTool(r); }, ""},
        {[](const TMachineRecord& r) { ChangeMachineTool(2, r); }, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sent);
        step.run(m);
        expected += step.sent;
        EXPECT_EQ(peer_.WaitForBytes(expected.size()), expected);
    }
    EXPECT_FALSE(MachineSupportsFeature(m, kFeatureToolMeasuring));
    CloseMachine(m, 0);
    EXPECT_FALSE(SerialPortOpen);
    // Nothing was added to the expected text for the close, so this also shows that closing sends
    // no command.
    EXPECT_EQ(peer_.Settled(), expected);
    EXPECT_EQ(MachineError, 0);
}

TEST_F(MimakiDriverTest, MoveStepsOutsideTheIntegerRangeAreHeldAtItsEnds) {
    TMachineRecord m = test::MimakiOnPeer();
    m.StepX = m.StepY = m.StepZ = 1e-9f;
    // 100,000 mm at 1e-9 mm a step would be 1e14 steps, far outside 32 bits. The text has no
    // carriage return, which is added on sending.
    EXPECT_EQ(MimakiMoveCommand(m, 100000, -100000, 100000), "ZM2147483647,-2147483648,2147483647;");
    // A step of 0 in a damaged record: 0 / 0 gives 0, -5 / 0 the lower end.
    m.StepX = 0;
    m.StepY = 0;
    m.StepZ = 0.001f;
    EXPECT_EQ(MimakiMoveCommand(m, 0, -5, 0.005f), "ZM0,-2147483648,5;");
}

TEST_F(MimakiDriverTest, APortThatCannotBeOpenedBecomesAnInterfaceError) {
    TMachineRecord m = test::MimakiOnPeer();
    m.PortNumber = 0;
    OpenMachine(m, nullptr);
    // The low byte 3 is the kind, an interface error, and the high byte 8 the cause from the
    // serial link.
    EXPECT_EQ(MachineError, 0x0803);
    EXPECT_FALSE(SerialPortOpen);
    // Each command still runs through the link, which writes nothing.
    MoveMachine(m, false, 1, 1, 1);
    EXPECT_EQ(MachineError, 0x0803);
    // The peer is still attached as port 1, so a byte written there in spite of the error would be
    // seen.
    EXPECT_EQ(peer_.Settled(), "");
}

TEST_F(MimakiDriverTest, APeerThatGoesAwayDuringARunIsReportedOnceAsAnInterfaceError) {
    TMachineRecord m = test::MimakiOnPeer();
    // Sending each character takes time on the test clock, so that the run is still going when the
    // peer leaves 20 ms later.
    m.MachineCharDelay = 1;
    OpenMachine(m, nullptr);
    ASSERT_EQ(MachineError, 0);
    platform::AtTestTick(GetTickCountMs() + 20, [&] { peer_.CloseMaster(); });
    for (int i = 0; i < 50; ++i) MoveMachine(m, false, static_cast<float>(i), 0, 0);
    SwitchSpindleOff(m);
    CloseMachineDriver(m);
    // With the line gone, the remaining moves must not each wait for a time-out of their own; the
    // whole run stays below one second.
    EXPECT_LT(GetTickCountMs() - kStart, 1000u);
    EXPECT_EQ(MachineError, 0x0803);
    // One answer for two calls: the second ShowMachineError must find the error already reported
    // and open no box.
    script::PushBoxAnswer(1);
    ShowMachineError();
    ShowMachineError();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // The 8 at the end is the high byte of the error, added to the message as a number.
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(kMsgInterfaceError, -40)) + "8");
}

}  // namespace
}  // namespace zevo

/*
 * Calls the dispatcher's free functions with machine records that differ mainly in their type, and
 * checks what comes back for types that have no driver behind them. The functions share global
 * state: an open resets MachineError and may free MachineDriverState, and SerialLinkMachineError
 * makes an error number from SerialStatus. ShowMachineError then turns MachineError into a message
 * box and clears it. An error number holds its kind in the low byte and a detail in the high byte.
 * Boxes are scripted, so an expected box has its answer queued before the call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineErrors.h"
#include "machine/SerialLink.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/PtyPeer.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint32_t kStart = 100000;

// Value-initialised, so a field that is not set here does not hold leftover stack data. The
// callers vary the type alone; port, serial format and steps are the same for all of them.
TMachineRecord MachineOfType(uint8_t type) {
    TMachineRecord m{};
    m.MachineType = type;
    m.PortNumber = 1;
    m.MachineBaud = 9600;
    m.MachineParity = 'N';
    m.MachineStopBits = 1;
    m.MachineByteSize = 8;
    m.MachineHandshake = kHandshakeNone;
    m.StepX = m.StepY = m.StepZ = 0.01f;
    return m;
}

class MachineDispatcherTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, kStart);
    }
    // The port is closed before the base fixture is taken down, the reverse of the order in SetUp,
    // so a port left open does not reach the next test.
    void TearDown() override {
        CloseSerialPort();
        ProgramFolderTest::TearDown();
    }
    static std::string Message(int16_t n) { return GetMessageText(n, -40); }
    // A message as the boxes show it (Windows code page).
    static std::string Shown(const std::string& dosText) { return DosTextToAnsi(dosText); }
};

// ---- Defaults of the types ----------------------------------------------------------------------------

TEST_F(MachineDispatcherTest, TypesWithoutADriverGiveTheDefaults) {
    struct Case {
        uint8_t type;
        float toolLength;
    };
    // Mimaki and DIN/ISO measure nothing (-1), isel's empty driver gives 0; types without
    // a driver, no machine and types beyond 10 give the default -1.
    const Case cases[] = {{kMachineMimaki, -1.0f}, {kMachineNone, -1.0f}, {kMachineDinIso, -1.0f},
                          {kMachineIsel, 0.0f},    {11, -1.0f},          {255, -1.0f}};
    for (const Case& c : cases) {
        // Without the cast the uint8_t would be printed as a character instead of a number.
        SCOPED_TRACE(static_cast<int>(c.type));
        const TMachineRecord m = MachineOfType(c.type);
        EXPECT_EQ(MeasureToolLength(m), c.toolLength);
        EXPECT_EQ(ProbeMachineZ(m, 1, 2, 3), 0.0f);
        EXPECT_FALSE(MachineSupportsFeature(m, kFeatureTeachIn));
        EXPECT_FALSE(MachineSupportsFeature(m, kFeatureToolMeasuring));
        // The start values are not 0, so a call that resets its outputs instead of leaving them
        // alone is noticed.
        float x = 5, y = 6;
        int16_t failures = 2;
        EXPECT_FALSE(ReadTeachInPosition(m, x, y, failures));
        EXPECT_EQ(x, 5);
        EXPECT_EQ(y, 6);
        EXPECT_EQ(failures, 2);
    }
}

TEST_F(MachineDispatcherTest, ARunOnATypeWithoutDriverMovesAndReportsNothing) {
    const TMachineRecord m = MachineOfType(kMachineNone);
    OpenMachine(m, nullptr);
    MoveMachine(m, true, 1, 2, 3);
    SwitchSpindleOn(m);
    CloseMachineDriver(m);
    EXPECT_FALSE(SerialPortOpen);
    EXPECT_EQ(MachineError, 0);
    ShowMachineError();
    // No box answer was queued: with MachineError at 0 nothing may come up.
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(MachineDispatcherTest, OpenMachineStartsWithoutTheEarlierError) {
    MachineError = 0x0803;
    OpenMachine(MachineOfType(kMachineIsel), nullptr);
    EXPECT_EQ(MachineError, 0);
}

struct ForeignState : TMachineDriverState {
    // The flag is held by reference so that it can be read after the state is gone; it has to
    // outlive the state.
    explicit ForeignState(uint8_t type, bool& freed) : TMachineDriverState(type), freed_(freed) {}
    ~ForeignState() override { freed_ = true; }
    bool& freed_;
};

TEST_F(MachineDispatcherTest, AnOpenOfAnotherTypeFreesTheStateOfTheFormer) {
    bool freed = false;
    // The planted state carries the type of the first open, which therefore keeps it. The isel
    // open has another type, so it frees the state and puts none of its own in its place.
    MachineDriverState = std::make_unique<ForeignState>(kMachineNone, freed);
    OpenMachine(MachineOfType(kMachineNone), nullptr);
    EXPECT_FALSE(freed);
    OpenMachine(MachineOfType(kMachineIsel), nullptr);
    EXPECT_TRUE(freed);
    EXPECT_EQ(MachineDriverState, nullptr);
}

TEST_F(MachineDispatcherTest, TheSerialErrorIsKindThreeWithTheStatusAsDetail) {
    struct Case {
        int16_t status;
        int16_t error;
    };
    for (const Case c : {Case{kSerialEscape, 0x6803}, Case{kSerialTimeOut, 0x0503}, Case{kSerialNotOpen, 0x0803}}) {
        // The status moves into the high byte above kind 3: a status of 5 gives 5 * 256 + 3 =
        // 0x0503.
        SerialStatus = c.status;
        EXPECT_EQ(SerialLinkMachineError(), c.error);
    }
}

// ---- Showing the error ----------------------------------------------------------------------------------

TEST_F(MachineDispatcherTest, ShowMachineErrorShowsTheMessageOfTheKindAndClearsIt) {
    struct Case {
        int16_t error;
        bool shown;
        std::string caption;
        std::string text;
    };
    // Kind 3 appends its detail as a number, but details 9 and 0x68 stay silent. Kind 4 adds a
    // line naming the limit for details 1 and 6, the ZMax line cut to 20 characters, and none for
    // detail 7. 0x0300 has kind 0 but is not 0 as a whole, so it still gets the general message.
    const Case cases[] = {
        {0, false, "", ""},
        {0x0903, false, "", ""},
        {0x6803, false, "", ""},
        {0x0803, true, kErrorCaption, Message(kMsgInterfaceError) + "8"},
        {0x0003, true, kErrorCaption, Message(kMsgInterfaceError) + "0"},
        {0x0704, true, kProductWord, Message(kMsgTravelExceeded)},
        {0x0104, true, kProductWord, Message(kMsgTravelExceeded) + "\r\nXMin < 0!"},
        {0x0604, true, kProductWord,
         Message(kMsgTravelExceeded) + "\r\n" + ("ZMax > " + Message(kMsgTravelWord) + "!").substr(0, 20)},
        {0x0001, true, kErrorCaption, Message(kMsgPathRecordUnreadable)},
        {0x0002, true, kErrorCaption, Message(kMsgNoUsableData)},
        {0x0005, false, "", ""},
        {0x0008, true, kErrorCaption, Message(kMsgToolLengthImpossible)},
        {0x000A, true, kErrorCaption, Message(kMsgMachineZBelowZero)},
        {0x000B, false, "", ""},
        {0x0014, true, kErrorCaption, Message(kMsgMachineErrorOther)},
        {0x0300, true, kErrorCaption, Message(kMsgMachineErrorOther)},
    };
    for (const Case& c : cases) {
        // The trace prints the error in decimal: 0x0803 appears as 8 * 256 + 3 = 2051.
        SCOPED_TRACE(c.error);
        // Drops the boxes of the former case, so that the count and index 0 below belong to this
        // one.
        script::Reset();
        script::SetScripted(true);
        if (c.shown) script::PushBoxAnswer(1);
        MachineError = c.error;
        ShowMachineError();
        // The silent kinds are cleared as well, not only those that show a box.
        EXPECT_EQ(MachineError, 0);
        ASSERT_EQ(script::BoxesShown().size(), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        EXPECT_EQ(script::BoxesShown()[0].caption, c.caption);
        EXPECT_EQ(script::BoxesShown()[0].text, Shown(c.text));
    }
}

}  // namespace
}  // namespace zevo

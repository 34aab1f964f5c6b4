/*
 * Drives the serial link over a pseudo-terminal that plays the device on COM1, and checks the
 * bytes that reach it, the status the link reports and how long a call waits. The tests measure
 * time on a test clock, so a hold of ten minutes costs no ten real minutes. Actions of the peer or
 * the user are queued with AtTestTick before the blocking call they are meant to interrupt.
 * SerialStatus, SerialPortOpen and CalcErrorCode are globals shared with the link, so each test
 * starts its own port and the fixture closes it.
 */
#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/SystemServices.h"
#include "machine/SerialLink.h"
#include "platform/Script.h"
#include "platform/SerialPort.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/PtyPeer.h"
#include "support/TestSupport.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Tick at which the test clock starts; the tests subtract it to get the milliseconds that have
// passed.
constexpr uint32_t kStart = 100000;
constexpr int16_t kHeaderHeight = 52;
constexpr int16_t kStripEnd = 700;
// The values a Windows message box returns for Yes and No.
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

class SerialLinkTest : public test::ProgramFolderTest {
protected:
    // Attaching the peer as 1 makes COM1 lead to the pseudo-terminal, so it has to come before a
    // test opens the port.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, kStart);
        peer_.AttachAs(1);
    }
    // The port is global and would outlive the test. It is closed here while peer_ still exists,
    // as members are destroyed only after TearDown.
    void TearDown() override {
        CloseSerialPort();
        ProgramFolderTest::TearDown();
    }

    // COM1 with 8 data bits, no parity, one stop bit and the handshake and delay given.
    static void OpenPort(uint8_t handshake, uint8_t charDelay = 0) {
        OpenSerialPort(1, 9600, 'N', 1, 8, handshake, charDelay);
        // A failed ASSERT returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_EQ(SerialStatus, kSerialOk);
    }

    // A window whose status line runs from 0 to kStripEnd, filled with a pattern.
    static void OpenScreen() {
        test::SetUpDialogScreen();
        HeaderHeight = kHeaderHeight;
        StatusLineEnd = kStripEnd;
        test::FillPattern();
    }
    // Copies rows 17 to 51 and columns 0 to 700 row by row, 35 * 701 = 24535 pixels, so that two
    // strips can be compared with a single ==.
    static std::vector<uint32_t> GrabStrip() {
        std::vector<uint32_t> pixels;
        for (int y = 17; y < kHeaderHeight; ++y)
            for (int x = 0; x <= kStripEnd; ++x) pixels.push_back(test::ScreenPixel(x, y));
        return pixels;
    }
    // The strip as the wait notice leaves it: the message and the device waited for.
    std::vector<uint32_t> NoticeStrip() {
        // The expected picture is drawn on the real screen and stays there, so a caller has to
        // fill the pattern again before the call it checks. The background counts in the
        // comparison too, hence the same pattern under the text.
        test::FillPattern();
        WriteStatusLine(-1, GetMessageText(kMsgSerialBusy, -40) + " " + peer_.SlavePath(), 261, 12);
        return GrabStrip();
    }

    test::PtyPeer peer_;
};

// ---- Opening --------------------------------------------------------------------------------------------

TEST_F(SerialLinkTest, PortZeroIsNotOpened) {
    OpenSerialPort(0, 9600, 'N', 1, 8, kHandshakeNone, 0);
    EXPECT_EQ(SerialStatus, kSerialNotOpen);
    EXPECT_FALSE(SerialPortOpen);
}

// A refused parity or stop bit value leaves the port open, so SerialPortOpen alone does not tell a
// caller that the open succeeded; SerialStatus does. Parity letters are case-sensitive: 'e' is
// refused although 'E' is known. Each case has one wrong value beside a valid one.
TEST_F(SerialLinkTest, UnknownParityOrStopBitsLeaveThePortOpenAndUnconfigured) {
    struct Case {
        char parity;
        uint8_t stopBits;
    };
    // Each round leaves COM1 open, so from the second round on the open also has to cope with a
    // port that is already open.
    for (const Case c : {Case{'e', 1}, Case{'M', 1}, Case{'N', 3}, Case{'E', 0}}) {
        SCOPED_TRACE(std::string(1, c.parity) + " " + std::to_string(c.stopBits));
        OpenSerialPort(1, 9600, c.parity, c.stopBits, 8, kHandshakeNone, 0);
        EXPECT_EQ(SerialStatus, kSerialSettingsRefused);
        EXPECT_TRUE(SerialPortOpen);
    }
}

// Here the values are passed on and the device says no, which closes the port, unlike an unknown
// parity letter. The first pair fails on its 9 data bits, the second on its rate of 12345 baud.
TEST_F(SerialLinkTest, SettingsTheDeviceRefusesCloseThePort) {
    for (const auto& [baud, byteSize] : {std::pair{9600, 9}, std::pair{12345, 8}}) {
        OpenSerialPort(1, baud, 'N', 1, static_cast<uint8_t>(byteSize), kHandshakeNone, 0);
        EXPECT_EQ(SerialStatus, kSerialSettingsRefused);
        EXPECT_FALSE(SerialPortOpen);
    }
}

TEST_F(SerialLinkTest, ParityStopBitsAndHandshakeReachTheDevice) {
    struct Case {
        char parity;
        uint8_t stopBits, byteSize, handshake;
        tcflag_t parityBits;
    };
    // The last column holds the termios flags of each parity: PARENB alone is even, PARODD makes
    // it odd, and CMSPAR without PARODD is space parity, chosen by ' '.
    const Case cases[] = {
        {' ', 1, 7, kHandshakeNone, PARENB | CMSPAR},
        {'E', 2, 7, kHandshakeXonXoff, PARENB},
        {'O', 1, 8, kHandshakeCts, PARENB | PARODD},
        {'N', 2, 8, kHandshakeDsr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.parity));
        OpenSerialPort(1, 19200, c.parity, c.stopBits, c.byteSize, c.handshake, 0);
        ASSERT_EQ(SerialStatus, kSerialOk);
        termios t{};
        // Settings belong to the terminal and not to one descriptor, so the peer's own descriptor
        // of the slave side reads what the link has set.
        ASSERT_EQ(tcgetattr(peer_.SlaveFd(), &t), 0);
        // A pseudo-terminal keeps the parity kind (odd, space) but always reads 8 data
        // bits without a parity bit: it clears PARENB and CSIZE.
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.parityBits & (PARODD | CMSPAR));
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stopBits == 2);
        EXPECT_EQ(cfgetospeed(&t), B19200);
        EXPECT_EQ((t.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.handshake == kHandshakeXonXoff);
        // 17 and 19 are the ASCII codes of XON and XOFF. They are expected with every handshake,
        // not just with XON/XOFF.
        EXPECT_EQ(t.c_cc[VSTART], 17);
        EXPECT_EQ(t.c_cc[VSTOP], 19);
        // Without ICANON input is delivered without waiting for a line end, and without ECHO the
        // terminal does not send the peer's bytes back to it.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    }
}

// The settings made before the open differ from those the open applies: 4800 baud against 9600,
// and ICANON on against off. Finding both again shows that they were saved at the open and put
// back.
TEST_F(SerialLinkTest, RestoreSerialPortStatePutsBackTheSettingsFoundAtOpen) {
    termios before{};
    ASSERT_EQ(tcgetattr(peer_.SlaveFd(), &before), 0);
    cfsetospeed(&before, B4800);
    cfsetispeed(&before, B4800);
    before.c_lflag |= ICANON;
    ASSERT_EQ(tcsetattr(peer_.SlaveFd(), TCSANOW, &before), 0);
    OpenPort(kHandshakeNone);
    RestoreSerialPortState();
    termios after{};
    ASSERT_EQ(tcgetattr(peer_.SlaveFd(), &after), 0);
    EXPECT_EQ(cfgetospeed(&after), B4800);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
}

// ---- Sending ----------------------------------------------------------------------------------------------

TEST_F(SerialLinkTest, SendSerialStringAppendsTheTerminatorWithinTwoHundredFiftyFiveCharacters) {
    OpenPort(kHandshakeNone);
    SendSerialString("ZM1,2,3;", 13);
    EXPECT_EQ(peer_.WaitForBytes(9), "ZM1,2,3;\r");
    // 255 characters use up the whole limit, so the terminator is dropped and not the last
    // character. WaitForBytes returns everything since the start, hence the substr past the first
    // 9 bytes; a terminator sent after all would be byte 265.
    const std::string full(255, 'A');
    SendSerialString(full, 13);
    EXPECT_EQ(peer_.WaitForBytes(9 + 255).substr(9), full);
    EXPECT_EQ(peer_.Settled().size(), 9u + 255u);
    EXPECT_EQ(SerialStatus, kSerialOk);
}

// Sending on a closed port leaves SerialStatus as it was, whereas a read sets kSerialNotOpen. A
// caller therefore cannot learn from the status of a send alone that nothing went out.
TEST_F(SerialLinkTest, SendingOnAClosedPortDoesNothing) {
    SendSerialString("ABC", 13);
    SendSerialByte('x');
    EXPECT_EQ(peer_.Settled(), "");
    EXPECT_EQ(SerialStatus, kSerialOk);
}

// The character delay stretches the send over the clock, so the XOFF at tick 5 falls in the middle
// of the text. At tick 2100 the hold has lasted 2095 ms and the notice must be up; the strip is
// grabbed before Escape is typed, and the queued Yes answers the question that Escape raises.
TEST_F(SerialLinkTest, AnXoffHoldLongerThanTheThresholdShowsTheNoticeAndEndsOnEscape) {
    OpenScreen();
    const std::vector<uint32_t> notice = NoticeStrip();
    // NoticeStrip has left its notice on the screen. Without this refill a send that draws nothing
    // would pass the comparison as well.
    test::FillPattern();
    OpenPort(kHandshakeXonXoff, 1);
    std::vector<uint32_t> shown;
    platform::AtTestTick(kStart + 5, [&] { peer_.SendXoff(); });
    platform::AtTestTick(kStart + 2100, [&] {
        shown = GrabStrip();
        script::TypeChar(27);
        script::PushBoxAnswer(kIdYes);
    });
    SendSerialString(std::string(40, 'A'), 13);
    EXPECT_EQ(SerialStatus, kSerialEscape);
    EXPECT_TRUE(shown == notice) << "the status line does not show message 759";
    // The confirmed Escape is a cancel (CalcErrorCode 1), which the wait leaves standing.
    EXPECT_EQ(CalcErrorCode, 1);
    // The whole text would be 40 characters and the terminator, 41 bytes; fewer show that Escape
    // stopped the send.
    EXPECT_LT(peer_.Settled().size(), 41u);
    EXPECT_LT(GetTickCountMs() - kStart, 3000u);
}

// The hold lasts from tick 5 to tick 1500, 1495 ms, and stays below the threshold. The send then
// goes on where it stopped, with no byte lost or doubled.
TEST_F(SerialLinkTest, AnXoffHoldShorterThanTheThresholdShowsNothing) {
    OpenScreen();
    const std::vector<uint32_t> before = GrabStrip();
    OpenPort(kHandshakeXonXoff, 1);
    platform::AtTestTick(kStart + 5, [&] { peer_.SendXoff(); });
    platform::AtTestTick(kStart + 1500, [&] { peer_.SendXon(); });
    const std::string text(40, 'B');
    SendSerialString(text, 13);
    EXPECT_EQ(SerialStatus, kSerialOk);
    EXPECT_EQ(peer_.WaitForBytes(41), text + "\r");
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_TRUE(GrabStrip() == before);
    // Shows that the send really was held; otherwise it could have ended before the XOFF took
    // effect.
    EXPECT_GE(GetTickCountMs() - kStart, 1500u);
}

// A hold of 2495 ms passes the threshold. The text still arrives complete and the status is good,
// but CalcErrorCode stays at -1, the mark that the notice has overwritten part of the screen.
TEST_F(SerialLinkTest, AHoldThatOutlastsTheThresholdMarksTheScreenAsWritten) {
    OpenScreen();
    OpenPort(kHandshakeXonXoff, 1);
    platform::AtTestTick(kStart + 5, [&] { peer_.SendXoff(); });
    platform::AtTestTick(kStart + 2500, [&] { peer_.SendXon(); });
    const std::string text(20, 'C');
    SendSerialString(text, 13);
    EXPECT_EQ(SerialStatus, kSerialOk);
    EXPECT_EQ(peer_.WaitForBytes(21), text + "\r");
    EXPECT_EQ(CalcErrorCode, -1);
}

// The question comes after each 600000 ms of waiting. No starts another ten minutes and Yes gives
// up, so two answers make a little over 1200000 ms in all. The answers are used in the order they
// were pushed.
TEST_F(SerialLinkTest, TheTenMinuteQuestionGivesUpOnYesAndWaitsOnNo) {
    OpenScreen();
    OpenPort(kHandshakeXonXoff);
    peer_.SendXoff();
    script::PushBoxAnswer(kIdNo);
    script::PushBoxAnswer(kIdYes);
    WaitForSerialHandshake();
    EXPECT_EQ(SerialStatus, kSerialGivenUp);
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(kMsgSerialBusy, -40) + "\r\n" +
                                                GetMessageText(kMsgCancelCalculation, -40));
    const uint32_t waited = GetTickCountMs() - kStart;
    EXPECT_GT(waited, 2u * 600000u);
    EXPECT_LT(waited, 2u * 600000u + 100u);
}

// The peer leaves at tick 10, while most of the 200 characters are still to go. The send has to
// notice this itself, close the port and drop the rest.
TEST_F(SerialLinkTest, APeerThatGoesAwayEndsTheSendWithAClosedPort) {
    OpenPort(kHandshakeXonXoff, 1);
    platform::AtTestTick(kStart + 10, [&] { peer_.CloseMaster(); });
    SendSerialString(std::string(200, 'D'), 13);
    EXPECT_EQ(SerialStatus, kSerialNotOpen);
    EXPECT_FALSE(SerialPortOpen);
    EXPECT_LT(GetTickCountMs() - kStart, 300u);
}

// Once the master is closed no XON can come any more, so the wait must watch for the lost peer and
// not just for the release. It ends well before the notice would be due.
TEST_F(SerialLinkTest, APeerGoneDuringAnXoffHoldEndsTheWait) {
    OpenPort(kHandshakeXonXoff, 1);
    platform::AtTestTick(kStart + 5, [&] { peer_.SendXoff(); });
    platform::AtTestTick(kStart + 100, [&] { peer_.CloseMaster(); });
    SendSerialString(std::string(50, 'E'), 13);
    EXPECT_EQ(SerialStatus, kSerialNotOpen);
    EXPECT_FALSE(SerialPortOpen);
    EXPECT_LT(GetTickCountMs() - kStart, 1000u);
}

// ---- Modem lines (the fake; a pseudo-terminal has none) -----------------------------------------------------

TEST_F(SerialLinkTest, CtsAndDsrHoldsAreWaitedForAndHandshakeFourIsNone) {
    struct Case {
        uint8_t handshake;
        uint32_t heldLine;
        bool waits;
    };
    // The first two cases hold the line their handshake watches. The third holds DSR under a CTS
    // handshake, and the last two hold a line although no handshake is in use, so none of these
    // three may wait.
    const Case cases[] = {
        {kHandshakeCts, platform::kModemCts, true},
        {kHandshakeDsr, platform::kModemDsr, true},
        {kHandshakeCts, platform::kModemDsr, false},
        {kHandshakeNoneChoice, platform::kModemDsr, false},
        {kHandshakeNone, platform::kModemCts, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.handshake));
        const uint32_t released = GetTickCountMs() + 1000;
        // released is copied because it ends with the loop round, while c refers to an element of
        // cases, which lives until the test ends.
        platform::SetModemLinesFake([&c, released](uint32_t& lines) {
            lines = platform::kModemCts | platform::kModemDsr;
            if (GetTickCountMs() < released) lines &= ~c.heldLine;
            return true;
        });
        OpenPort(c.handshake);
        // The check for 1000 ms counts on the open taking no test time, so that start equals
        // released - 1000.
        const uint32_t start = GetTickCountMs();
        // The peer's bytes add up over the rounds, so each round expects one more than it found.
        const size_t before = peer_.Received().size();
        SendSerialByte('x');
        EXPECT_EQ(SerialStatus, kSerialOk);
        EXPECT_EQ(peer_.WaitForBytes(before + 1).size(), before + 1);
        EXPECT_EQ(GetTickCountMs() - start >= 1000, c.waits);
        platform::UseTestClock(true, GetTickCountMs() + 5000);
    }
}

// CTS never comes on, so only the Escape ends the wait. The byte is written all the same; that it
// arrives does not mean the handshake was given, which only SerialStatus tells.
TEST_F(SerialLinkTest, SendSerialByteWaitingWritesItsByteEvenAfterEscape) {
    OpenScreen();  // the window takes the Escape key
    platform::SetModemLinesFake([](uint32_t& lines) {
        lines = platform::kModemDsr;  // CTS off for good
        return true;
    });
    OpenPort(kHandshakeCts);
    platform::AtTestTick(kStart + 50, [] {
        script::TypeChar(27);
        script::PushBoxAnswer(kIdYes);
    });
    SendSerialByteWaiting('q');
    EXPECT_EQ(SerialStatus, kSerialEscape);
    EXPECT_EQ(peer_.WaitForBytes(1), "q");
}

// ---- Reading -------------------------------------------------------------------------------------------------

TEST_F(SerialLinkTest, ReadsTheBytesThePeerSent) {
    OpenPort(kHandshakeNone);
    peer_.Send("OK");
    // The bytes cross the pseudo-terminal in real time.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The limit runs on the real clock and only keeps a failing test from hanging.
    while (GetSerialInputCount() < 2 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(GetSerialInputCount(), 2);
    EXPECT_EQ(ReadSerialByte(), 'O');
    EXPECT_EQ(ReadSerialByteShort(), 'K');
    EXPECT_EQ(SerialStatus, kSerialOk);
}

// What a read returns when nothing comes differs: ' ' from two of them and 0 from the short one.
// Only the timed read reports kSerialReadGivenUp. These values could also be real input, so a
// caller has to look at SerialStatus.
TEST_F(SerialLinkTest, ASilentPeerEndsEachReadAfterItsTime) {
    OpenScreen();
    OpenPort(kHandshakeNone);
    struct Case {
        const char* name;
        // A plain function pointer without arguments; the timed read is wrapped in a lambda
        // without captures, which converts to one.
        uint8_t (*read)();
        uint8_t result;
        int16_t status;
        uint32_t waited;
    };
    const Case cases[] = {
        {"ReadSerialByte", ReadSerialByte, ' ', kSerialTimeOut, 30000},
        {"ReadSerialByteShort", ReadSerialByteShort, 0, kSerialTimeOut, 500},
        {"ReadSerialByteTimed", [] { return ReadSerialByteTimed(800); }, ' ', kSerialReadGivenUp, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialStatus = kSerialOk;
        const uint32_t start = GetTickCountMs();
        EXPECT_EQ(c.read(), c.result);
        EXPECT_EQ(SerialStatus, c.status);
        const uint32_t waited = GetTickCountMs() - start;
        // A read ends only after its time has been exceeded, by at most 2 ms: the short one after
        // 501 or 502 ms.
        EXPECT_GT(waited, c.waited);
        EXPECT_LE(waited, c.waited + 2);
    }
}

TEST_F(SerialLinkTest, ReadsOnAClosedPortGiveStatusEight) {
    EXPECT_EQ(ReadSerialByte(), ' ');
    EXPECT_EQ(SerialStatus, kSerialNotOpen);
    // Reset so that the second read has to set the status itself.
    SerialStatus = 0;
    EXPECT_EQ(ReadSerialByteShort(), 0);
    EXPECT_EQ(SerialStatus, kSerialNotOpen);
    EXPECT_EQ(GetSerialInputCount(), 0);
}

// The wait ends soon after the peer leaves at tick 200 and does not run on to the 30000 ms of a
// silent peer.
TEST_F(SerialLinkTest, APeerGoneWhileTheLinkWaitsForInputEndsTheWait) {
    OpenPort(kHandshakeNone);
    platform::AtTestTick(kStart + 200, [&] { peer_.CloseMaster(); });
    EXPECT_EQ(ReadSerialByte(), ' ');
    EXPECT_EQ(SerialStatus, kSerialNotOpen);
    EXPECT_FALSE(SerialPortOpen);
    EXPECT_LT(GetTickCountMs() - kStart, 1000u);
}

// Two Escapes are typed but one Yes is queued. Had the first one counted, the read would have
// ended long before tick 2500.
TEST_F(SerialLinkTest, EscapeEndsTheInputWaitOnlyAfterTheNotice) {
    OpenScreen();
    OpenPort(kHandshakeNone);
    // A key pressed before the notice is dropped with the key queue.
    script::TypeChar(27);
    platform::AtTestTick(kStart + 2500, [] {
        script::TypeChar(27);
        script::PushBoxAnswer(kIdYes);
    });
    EXPECT_EQ(ReadSerialByte(), ' ');
    EXPECT_EQ(SerialStatus, kSerialEscape);
    EXPECT_GE(GetTickCountMs() - kStart, 2500u);
    EXPECT_LT(GetTickCountMs() - kStart, 2600u);
}

}  // namespace
}  // namespace zevo

/*
 * Checks serial devices against plain files and a real pseudo terminal, and timed callbacks
 * against a clock the test moves itself. A port number becomes a device path, opening the path
 * yields a descriptor or refuses what is no terminal, and configuring, reading and writing use
 * that descriptor until it is closed. The port table and the test clock outlast a single call, so
 * the tests put both back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/SerialPort.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "support/TestSupport.h"

namespace zevo::platform {
namespace {

class SerialPortTest : public test::ProgramFolderTest {};

TEST_F(SerialPortTest, ComPortsMapToTheirDevices) {
    // The device number is one less than the port number, so port 12 is ttyS11 and port 0 has no
    // device.
    EXPECT_EQ(SerialDeviceOfPort(0), "");
    EXPECT_EQ(SerialDeviceOfPort(1), "/dev/ttyS0");
    EXPECT_EQ(SerialDeviceOfPort(12), "/dev/ttyS11");
    SetSerialDevice(1, "/dev/ttyUSB0");
    EXPECT_EQ(SerialDeviceOfPort(1), "/dev/ttyUSB0");
    SetSerialDevice(1, "");
    EXPECT_EQ(SerialDeviceOfPort(1), "/dev/ttyS0");
}

TEST_F(SerialPortTest, OnlyTerminalsOpenAsSerialPorts) {
    EXPECT_LT(OpenSerialDevice(""), 0);
    EXPECT_LT(OpenSerialDevice(Path("missing")), 0);
    test::WriteFileText(Path("plain.txt"), "x");
    EXPECT_LT(OpenSerialDevice(Path("plain.txt")), 0);
}

TEST_F(SerialPortTest, ATerminalWhosePeerClosedReportsThePeerGone) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const int port = OpenSerialDevice(name);
    ASSERT_GE(port, 0);
    ASSERT_TRUE(ConfigureSerialDevice(port, SerialSettings{}));
    EXPECT_FALSE(SerialPeerGone(port));
    EXPECT_EQ(WriteSerialDeviceByte(port, 'a'), SerialIo::Done);
    uint8_t b = 0;
    EXPECT_EQ(ReadSerialDeviceByte(port, b), SerialIo::WouldBlock);
    // Closing the master hangs up the terminal although the test still holds the slave open, so
    // reads turn from WouldBlock to Gone.
    close(master);
    EXPECT_TRUE(SerialPeerGone(port));
    EXPECT_EQ(WriteSerialDeviceByte(port, 'b'), SerialIo::Gone);
    EXPECT_EQ(ReadSerialDeviceByte(port, b), SerialIo::Gone);
    EXPECT_FALSE(SerialOutputHeld(port));
    CloseSerialDevice(port);
    close(slave);
}

TEST_F(SerialPortTest, TheTestClockMovesOnlyWhenTheProgramSleeps) {
    UseTestClock(true, 5000);
    EXPECT_EQ(TickCountMs(), 5000u);
    std::vector<std::string> order;
    AtTestTick(5030, [&] { order.push_back("b"); });
    AtTestTick(5010, [&] {
        order.push_back("a");
        AtTestTick(5010, [&] { order.push_back("a2"); });  // already reached: runs in the same sleep
    });
    AtTestTick(5030, [&] { order.push_back("c"); });
    SleepMs(20);
    EXPECT_EQ(TickCountMs(), 5020u);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a2"}));
    SleepMs(10);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a2", "b", "c"}));
    // Across the wrap of the 32-bit count.
    UseTestClock(true, 0xFFFFFFF0u);
    // 0xFFFFFFF0 plus 0x10 wraps to 0, which is still before tick 0x10: the first sleep runs
    // nothing, the second runs the callback.
    AtTestTick(0x10, [&] { order.push_back("wrapped"); });
    SleepMs(0x10);
    EXPECT_EQ(order.size(), 4u);
    SleepMs(0x10);
    EXPECT_EQ(order.back(), "wrapped");
    UseTestClock(false);
    EXPECT_NE(TickCountMs(), 0x10u);
}

}  // namespace
}  // namespace zevo::platform

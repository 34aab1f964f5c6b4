// COM n stands for the device the user chose by its name: the choice is kept in the user's
// settings file, the link opens that device, and a device that cannot be opened is named to
// the user while nothing is sent.
#include <gtest/gtest.h>

#include <string>

#include "machine/SerialDeviceChoice.h"
#include "machine/SerialLink.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SerialPort.h"
#include "platform/UserSettings.h"
#include "support/PtyPeer.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

class SerialDeviceChoiceTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::SetUserSettingsFolder(Folder() + "config");
    }
    void TearDown() override {
        CloseSerialPort();
        ProgramFolderTest::TearDown();
    }
};

// A pseudo-terminal stored as the device of COM2 by its name: a job sent to COM2 reaches it.
TEST_F(SerialDeviceChoiceTest, ThePortStoredByItsDeviceNameReceivesTheJobsFirstBytes) {
    test::PtyPeer peer;
    peer.AttachAs(4);  // the peer reads; COM2 learns of it only through the settings file
    platform::StoreSerialDevice(2, peer.SlavePath());
    EXPECT_EQ(platform::SerialDeviceOfPort(2), peer.SlavePath());
    OpenSerialPort(2, 9600, 'N', 1, 8, kHandshakeNone, 0);
    ASSERT_EQ(SerialStatus, kSerialOk);
    SendSerialString("IN;SP1", ';');
    EXPECT_EQ(peer.WaitForBytes(7), "IN;SP1;");
    EXPECT_TRUE(script::BoxesShown().empty());
}

// A stored device that is not there: the open names COM2 and the device in a warning, the
// port stays closed and what follows sends nothing.
TEST_F(SerialDeviceChoiceTest, AMissingDeviceIsNamedToTheUserAndNothingIsSent) {
    const std::string missing = Path("ttyUSB7");
    platform::StoreSerialDevice(2, missing);
    script::PushBoxAnswer(platform::IDOK);
    OpenSerialPort(2, 9600, 'N', 1, 8, kHandshakeNone, 0);
    EXPECT_EQ(SerialStatus, kSerialNotOpen);
    EXPECT_FALSE(SerialPortOpen);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("COM2 = " + missing), std::string::npos)
        << script::BoxesShown()[0].text;
    SendSerialString("IN", ';');
    EXPECT_EQ(SerialStatus, kSerialNotOpen);
    EXPECT_FALSE(SerialPortOpen);
}

// Storing an empty name gives COM n its default again.
TEST_F(SerialDeviceChoiceTest, AnEmptyChoiceGivesThePortItsDefaultAgain) {
    platform::StoreSerialDevice(3, "/dev/ttyUSB0");
    EXPECT_EQ(platform::SerialDeviceOfPort(3), "/dev/ttyUSB0");
    platform::StoreSerialDevice(3, "");
    EXPECT_EQ(platform::SerialDeviceOfPort(3), "/dev/ttyS2");
}

}  // namespace
}  // namespace zevo

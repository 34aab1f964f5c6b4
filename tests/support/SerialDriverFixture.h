// The fixture of the serial machine driver tests: a program folder with the message file
// open, the test clock running and the pseudo-terminal peer attached as port 1; the port
// is closed and the dispatcher reset afterwards. Sent() takes what the peer has read.
#pragma once

#include <cstdint>
#include <string>

#include "core/GeneralSettings.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "machine/MachineDispatcher.h"
#include "machine/SerialLink.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/PtyPeer.h"
#include "support/TestSupport.h"

namespace zevo::test {

class SerialDriverTest : public ProgramFolderTest {
protected:
    static constexpr uint32_t kStart = 100000;

    void SetUp() override {
        ProgramFolderTest::SetUp();
        StartDialogTest();
        OpenMessageFile();
        platform::UseTestClock(true, kStart);
        peer_.AttachAs(1);
    }
    void TearDown() override {
        CloseSerialPort();
        ResetMachineDispatcher();
        ProgramFolderTest::TearDown();
    }
    // The machine of the given type on the peer: 8 data bits, no parity, no handshake.
    static TMachineRecord PlainMachineOnPeer(uint8_t type) {
        TMachineRecord m = MimakiOnPeer();
        m.MachineType = type;
        m.MachineParity = 'N';
        m.MachineByteSize = 8;
        m.MachineHandshake = kHandshakeNone;
        return m;
    }
    // The arc fitting tolerance of the general settings.
    static void SetTolerance(float t) {
        TGeneralSettings g{};
        ReadParamSection(kGeneralSection, &g, sizeof g);
        g.ArcFitTolerance = t;
        WriteParamSection(kGeneralSection, &g, sizeof g);
    }
    std::string Sent() {
        const std::string s = peer_.Written();
        peer_.ClearWritten();
        return s;
    }
    PtyPeer peer_;
};

}  // namespace zevo::test

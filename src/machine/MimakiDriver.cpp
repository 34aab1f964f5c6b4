/*
 * Turns dispatcher operations for the engraver into short text commands on the serial link. The
 * text builders are pure functions, so a text can be checked without a port; the operations pass
 * it to SendMimakiCommand, which sends it and takes the link's status over into MachineError.
 * Nothing is remembered between calls except what the serial link itself holds, so the port must
 * be open before any other operation.
 */
#include "machine/MimakiDriver.h"

#include <charconv>
#include <cmath>

#include "machine/MachineDispatcher.h"
#include "machine/MotorSteps.h"
#include "machine/SerialLink.h"

namespace zevo {

namespace {

constexpr char kCarriageReturn = 13;
constexpr size_t kMoveCommandLength = 40;

// The status is taken over after each text, so a failure shows in MachineError as soon as the
// command that met it returns.
void SendMimakiCommand(const std::string& text) {
    SendSerialString(text, kCarriageReturn);
    TakeSerialStatusIntoMachineError();
}

std::string Fixed(double value, int decimals) {
    // Large enough for any float: 39 digits, a sign, the point and two decimals make 43
    // characters.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

}  // namespace

// With a step of 0.01 mm on each axis, (10, 5, 1) becomes "ZM1000,500,100;".
std::string MimakiMoveCommand(const TMachineRecord& machine, float x, float y, float z) {
    std::string text = "ZM" + std::to_string(MotorSteps(x, machine.StepX)) + "," + std::to_string(MotorSteps(y, machine.StepY)) +
                       "," + std::to_string(MotorSteps(z, machine.StepZ)) + ";";
    // Three values of -2147483648 still give only 2 + 33 + 3 = 38 characters, so 32-bit steps stay
    // within the limit.
    if (text.size() > kMoveCommandLength) text.resize(kMoveCommandLength);
    return text;
}

std::string MimakiFeedXYCommand(float feed) {
    // A feed of 12.5 gives "VS12;", one of 13.5 "VS14;"; an infinite feed or one that is no number
    // is sent as 0.
    const double f = std::nearbyint(static_cast<double>(feed));
    return "VS" + Fixed(std::isfinite(f) ? f : 0.0, 0) + ";";
}

std::string MimakiFeedZCommand(float feed) {
    return "!VZ" + Fixed(std::isfinite(feed) ? static_cast<double>(feed) : 0.0, 2) + ";";
}

void OpenMimaki(const TMachineRecord& machine) {
    // Cleared first, because the test after the open would otherwise take an old status for a
    // failed open.
    SerialStatus = kSerialOk;
    OpenSerialPort(machine.PortNumber, machine.MachineBaud, static_cast<char>(machine.MachineParity),
                   machine.MachineStopBits, machine.MachineByteSize, machine.MachineHandshake,
                   machine.MachineCharDelay);
    if (SerialStatus > 0) {
        TakeSerialStatusIntoMachineError();
        return;
    }
    SendMimakiCommand("DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;");
}

// The job's last commands (the spindle off among them) must reach the machine: the port
// closes once the device has sent them.
void CloseMimaki(const TMachineRecord& /*machine*/) { CloseSerialPortAfterSending(); }

void MoveMimaki(const TMachineRecord& machine, bool /*rapid*/, float x, float y, float z) {
    SendMimakiCommand(MimakiMoveCommand(machine, x, y, z));
}

void SwitchMimakiSpindleOn(const TMachineRecord& /*machine*/) { SendMimakiCommand("!MC1;"); }

void SwitchMimakiSpindleOff(const TMachineRecord& /*machine*/) { SendMimakiCommand("!MC0;"); }

void SetMimakiFeedXY(const TMachineRecord& /*machine*/, float feed) { SendMimakiCommand(MimakiFeedXYCommand(feed)); }

void SetMimakiFeedZ(const TMachineRecord& /*machine*/, float feed) { SendMimakiCommand(MimakiFeedZCommand(feed)); }

}  // namespace zevo

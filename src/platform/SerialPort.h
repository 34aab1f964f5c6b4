// Serial ports on termios, without hidden buffering: the program opens one port by its
// classic name "COM<n>", sets it up (raw bytes, baud, data bits, parity including space
// and mark, stop bits, XON/XOFF), raises DTR and RTS, reads the modem lines and the
// number of bytes waiting, and moves single bytes in both directions. The port is opened
// non-blocking: a byte the system cannot take now (the peer holds the line with XOFF) is
// reported as such instead of blocking, and a peer that went away (hang-up, I/O error)
// is reported as gone.
//
// Which device stands for "COM<n>": the choice made by SetSerialDevice in this process,
// else the setting "Serial/COM<n>" of the user's settings file (INI, "ZEVO/ZEVO.ini" in
// the desktop's configuration folder; StoreSerialDevice writes it), else "/dev/ttyS<n-1>".
//
// Pseudo-terminals, on which the tests run, have no modem lines: a test puts its own
// line states in with SetModemLinesFake.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zevo::platform {

// ---- Which device is "COM<n>" ----------------------------------------------------------

// The device path of COM<port>; "" for port 0.
std::string SerialDeviceOfPort(uint8_t port);
// Makes COM<port> the device for this process (in place of the settings and the
// default); an empty path removes the choice.
void SetSerialDevice(uint8_t port, const std::string& device);
// Makes COM<port> the device in the user's settings file, for this and later runs; an
// empty path removes the setting (the default holds again).
void StoreSerialDevice(uint8_t port, const std::string& device);
// The serial devices of this machine a user may choose from: the stable names of USB
// adapters under /dev/serial/by-id, then /dev/ttyUSB*, /dev/ttyACM* and those /dev/ttyS*
// that open (a port without hardware behind it does not), each group sorted.
std::vector<std::string> ListSerialDevices();

// ---- Opening and settings ----------------------------------------------------------------

// Opens the device for reading and writing, exclusively, without becoming its
// controlling terminal; -1 when it cannot be opened.
int OpenSerialDevice(const std::string& device);
void CloseSerialDevice(int handle);

// The whole set-up of a port as the system keeps it, to be put back later.
struct SerialDeviceState {
    bool valid = false;
    std::array<uint8_t, 64> bytes{};
};
SerialDeviceState GetSerialDeviceState(int handle);
// False when the state was never read or the system refuses it.
bool SetSerialDeviceState(int handle, const SerialDeviceState& state);

// Parity: 'N' none, 'E' even, 'O' odd, 'S' space (always 0), 'M' mark (always 1).
struct SerialSettings {
    int32_t baud = 9600;
    uint8_t byteSize = 8;  // 5..8
    char parity = 'N';
    uint8_t stopBits = 1;  // 1 or 2
    bool xonXoff = false;  // flow control by XON 17 / XOFF 19 both ways
};
// Sets the port to raw bytes with these settings (no hardware flow control, modem
// lines ignored for receiving, no timeouts). False when a value has no termios form (a
// baud rate without a standard speed, a byte size outside 5..8, an unknown parity or
// stop-bit count) or the system refuses the set-up.
bool ConfigureSerialDevice(int handle, const SerialSettings& settings);

// Raises DTR and RTS; false when the device has no modem lines.
bool RaiseSerialDtrRts(int handle);

// Modem lines read: bit values as on the desktop's modem status.
inline constexpr uint32_t kModemCts = 0x10;
inline constexpr uint32_t kModemDsr = 0x20;
// The CTS and DSR lines; false when the device has no modem lines (a pseudo-terminal)
// and no fake is set.
bool GetSerialModemLines(int handle, uint32_t& lines);
// Tests: the modem lines every port reports (the routine gives false for "no lines").
// nullptr removes the fake.
void SetModemLinesFake(std::function<bool(uint32_t& lines)> fake);

// ---- Bytes --------------------------------------------------------------------------------

enum class SerialIo { Done, WouldBlock, Gone };

// Bytes waiting to be read; -1 when the count cannot be had.
int32_t SerialInputCount(int handle);
// Bytes handed to the device that it has not sent yet; -1 when the count cannot be had.
int32_t SerialOutputQueued(int handle);
// Whether the peer went away (hang-up or an error on the device).
bool SerialPeerGone(int handle);
// One byte out with one system call.
SerialIo WriteSerialDeviceByte(int handle, uint8_t byte);
// Tests: called with every byte written, once it is written, before the write returns (a
// peer that answers at once gives its answer before the program reads). nullptr removes it.
void SetSerialWriteObserver(std::function<void(int handle, uint8_t byte)> observer);
// One byte in with one system call; WouldBlock when none is waiting.
SerialIo ReadSerialDeviceByte(int handle, uint8_t& byte);
// Whether the peer holds the transmission by XOFF: the device takes no byte now, or
// the bytes already handed to it stay in its output queue without draining for 50 ms.
bool SerialOutputHeld(int handle);
// Drops what waits in the output and/or input queue.
void PurgeSerialDevice(int handle, bool output, bool input);

// Forgets the device choices, the fake lines and the output-queue watch.
void ResetSerialPorts();

}  // namespace zevo::platform

// The serial link to a machine: the one COM port of the process, single bytes in and out,
// flow control tested by the link itself before every byte, and waits with time-outs, a
// wait notice in the status line and Escape.
//
// Outcomes are not results but the status word SerialStatus, which callers test after
// each step:
//    0  ok (OpenSerialPort on success; the drivers set 0 before they open)
//    5  read time-out: WaitForSerialInput after 30 s, ReadSerialByteShort after 500 ms
//    6  WaitForSerialHandshake: the user gave up at the ten-minute question
//    7  OpenSerialPort: the port was opened but its settings were refused
//    8  port not open: OpenSerialPort could not open it; a read on a closed port; and
//       the peer went away (hang-up or I/O error) during any operation, which closes it
//    9  ReadSerialByteUntilKey ended by Escape, ReadSerialByteTimed timed out
// 1000  Escape during a wait (WaitForSerialInput, WaitForSerialHandshake,
//       SendSerialByteWaiting)
// CloseSerialPort leaves the status as it is; only OpenSerialPort sets it to 0.
//
// States of the port: closed (SerialPortOpen false) -> OpenSerialPort -> open and set up
// (status 0), or open but unconfigured (status 7 after an unknown parity or stop-bit
// count), or closed again (status 7 when the set-up was refused, 8 when the device could
// not be opened). An open port goes back to closed by CloseSerialPort, by the next
// OpenSerialPort, or when the peer goes away (status 8).
//
// Every wait polls: it sleeps a millisecond between polls (the platform's sleep, which
// serves the desktop), shows message 759 in the status line once it has run
// SerialBusyThreshold ms, and from then on ends on a confirmed Escape. A wait that
// showed the notice sets CalcErrorCode from 0 to -1 (WaitForSerialHandshake) so that the
// caller knows the screen was written to.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SerialPort.h"

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgSerialBusy = 759;
inline constexpr int16_t kMsgSerialNotOpened = 765;
inline constexpr int16_t kMsgSerialDeviceChoice = 766;
// "The device refused the settings:" and "It cannot keep this parity." (the reason
// given with interface error 7).
inline constexpr int16_t kMsgSerialSettingsRefused = 5673;
inline constexpr int16_t kMsgSerialParityRefused = 5674;

// Serial statuses (see above).
inline constexpr int16_t kSerialOk = 0;
inline constexpr int16_t kSerialTimeOut = 5;
inline constexpr int16_t kSerialGivenUp = 6;
inline constexpr int16_t kSerialSettingsRefused = 7;
inline constexpr int16_t kSerialNotOpen = 8;
inline constexpr int16_t kSerialReadGivenUp = 9;
inline constexpr int16_t kSerialEscape = 1000;

// Handshakes.
inline constexpr uint8_t kHandshakeCts = 1;
inline constexpr uint8_t kHandshakeDsr = 2;
inline constexpr uint8_t kHandshakeXonXoff = 3;
// Offered by the direct output settings as "no handshake".
inline constexpr uint8_t kHandshakeNoneChoice = 4;
inline constexpr uint8_t kHandshakeNone = 255;

// Waits, in milliseconds.
inline constexpr int32_t kSerialInputTimeOutMs = 30000;
inline constexpr int32_t kSerialShortReadMs = 500;
inline constexpr int32_t kSerialHoldQuestionMs = 600000;
inline constexpr int32_t kSerialBusyThresholdStart = 2000;

// ---- Module state ---------------------------------------------------------------------------

extern bool SerialPortOpen;
// The open device (-1 when none).
extern int SerialPortHandle;
extern int16_t SerialStatus;
// 1 CTS, 2 DSR, 3 XON/XOFF, 255 (and 4) none.
extern uint8_t SerialHandshake;
// Milliseconds slept before each byte sent.
extern uint8_t SerialCharDelay;
// Milliseconds a wait runs silently before its notice (2000; the Kuhlmann start
// sequence sets 20000 for a while).
extern int32_t SerialBusyThreshold;
// The port's set-up as it was found at open; RestoreSerialPortState puts it back.
extern platform::SerialDeviceState SavedSerialDcb;
// Why the last OpenSerialPort ended with status 7, for the user: the device, the settings
// asked for ("COM1 = /dev/ttyUSB0  9600 7E1") and, when the device took them without the
// parity, that the parity is what it cannot keep. Empty after any other outcome.
extern std::string SerialSetupFailure;

// ---- Opening and closing ----------------------------------------------------------------------

// Opens COM<port> (the device the platform maps it to) and sets it up: parity ' ' space,
// (a device that cannot be opened is named to the user in a warning, message 765),
// 'E' even, 'N' none, 'O' odd; stop bits 1 or 2; XON/XOFF both ways for handshake 3; then
// both queues purged and DTR and RTS raised. An open port is closed first (unpurged).
// Status 8: not opened. Status 7 with the port left open and unconfigured: another parity
// character or stop-bit count. Status 7 with the port closed: the set-up was refused
// (baud rate or byte size the device cannot take). Status 0: ready. The set-up found on
// the device is kept in SavedSerialDcb. Status 7 leaves its reason in SerialSetupFailure.
void OpenSerialPort(uint8_t port, int32_t baud, char parity, uint8_t stopBits, uint8_t byteSize, uint8_t handshake,
                    uint8_t charDelay);
// When open: both queues purged, the device closed.
void CloseSerialPort();
// When open: waits until the device has sent what it was given (at most 30 s, less when
// the peer goes away).
void WaitSerialOutputSent();
// WaitSerialOutputSent, then the input purged and the device closed: the end of a job
// whose last bytes must not be dropped.
void CloseSerialPortAfterSending();
// Puts the set-up saved at open back on the open port (the result is not reported).
void RestoreSerialPortState();
void PurgeSerialPort();
void PurgeSerialInput();

// ---- Reading ------------------------------------------------------------------------------------

// Bytes waiting in the receive queue, taken as 16 bits; 0 when the port is closed.
int16_t GetSerialInputCount();
// Waits until a byte waits: status 5 after 30 s, 1000 on a confirmed Escape once the
// notice is shown, 8 when the port is closed or the peer went away.
void WaitForSerialInput();
// One byte of the receive queue (only when GetSerialInputCount is above 0).
uint8_t ReadSerialByteRaw();
// Port closed: status 8 and ' '. Else WaitForSerialInput; ' ' when it set a status.
uint8_t ReadSerialByte();
// Port closed: status 8 and 0. A byte arriving within 500 ms, else status 5 and 0.
uint8_t ReadSerialByteShort();
// A byte, waiting without limit; Escape (confirmed) gives status 9 and ' '. On a port
// that was closed before the call only Escape ends it.
uint8_t ReadSerialByteUntilKey();
// A byte arriving within ms milliseconds, else status 9 and ' '.
uint8_t ReadSerialByteTimed(int32_t ms);

// ---- Flow control ---------------------------------------------------------------------------------

// Whether the peer holds the transmission: XON/XOFF: an XOFF stopped it; CTS (1) or
// DSR (other values) off. False on a closed port and for handshakes 255 and 4.
bool IsSerialHandshakeHolding();
// Waits while the peer holds: after ten minutes the question 759 / 29 (yes: status 6;
// no: ten more minutes); after the busy threshold the notice and Escape (status 1000).
// A shown notice sets CalcErrorCode from 0 to -1.
void WaitForSerialHandshake();

// ---- Writing ----------------------------------------------------------------------------------------

// Port closed: nothing. Else one byte; a byte the device does not take now is retried
// after the peer's hold is waited for, until written or a status is set.
void WriteSerialByte(uint8_t b);
// The text with the terminator appended (cut to 255 characters, so a text of 255 loses
// it), each character after the character delay and the handshake wait; once a status
// is set the rest is neither waited for nor written.
void SendSerialString(const std::string& text, char terminator);
// The character delay and the handshake wait; true when the status is 0.
bool WaitSerialReady();
// The character delay, the handshake wait, then the byte when the status is 0.
void SendSerialByte(uint8_t b);
// The character delay, then waits while the peer holds (Escape: status 1000, no notice
// and no question), then writes the byte in every case.
void SendSerialByteWaiting(uint8_t b);

// Closes an open port and puts the link's cells back to their start values.
void ResetSerialLink();

}  // namespace zevo

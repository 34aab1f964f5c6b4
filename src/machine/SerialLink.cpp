#include "machine/SerialLink.h"

#include <string>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/SystemServices.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"

namespace zevo {

bool SerialPortOpen = false;
int SerialPortHandle = -1;
int16_t SerialStatus = 0;
uint8_t SerialHandshake = kHandshakeNone;
uint8_t SerialCharDelay = 0;
int32_t SerialBusyThreshold = kSerialBusyThresholdStart;
platform::SerialDeviceState SavedSerialDcb;
std::string SerialSetupFailure;

namespace {

// Colours of the wait notice: field and text.
constexpr uint16_t kNoticeField = 261;
constexpr uint16_t kNoticeText = 12;
// Milliseconds between two polls of a wait.
constexpr uint32_t kPollMs = 1;
// Milliseconds between two polls of a hold that has lasted long enough to show the wait
// notice: the peer is not about to let go, and ten minutes of polling stay cheap.
constexpr uint32_t kLongHoldPollMs = 10;

// The peer went away: the device is closed (nothing is left to purge) and the link
// reports a port that is not open.
void LoseSerialPort() {
    if (SerialPortOpen) platform::CloseSerialDevice(SerialPortHandle);
    SerialPortOpen = false;
    SerialPortHandle = -1;
    SerialStatus = kSerialNotOpen;
}

bool PeerGone() { return SerialPortOpen && platform::SerialPeerGone(SerialPortHandle); }

uint32_t Elapsed(uint32_t since) { return GetTickCountMs() - since; }

// The device of the open port, for the user.
std::string OpenDevice;

// The notice, with the device waited for; keys typed before it (still queued as messages
// or already in the key queue) are dropped, so that only an Escape pressed while it shows
// ends the wait.
void ShowBusyNotice() {
    WriteStatusLine(-1, GetMessageText(kMsgSerialBusy, -40) + " " + OpenDevice, kNoticeField, kNoticeText);
    PumpMessages();
    ClearKeyQueue();
}

void CharDelay() {
    if (SerialCharDelay != 0) SleepMs(SerialCharDelay);
}

// WaitForSerialHandshake; with deviceFull the wait also lasts while the device takes no
// byte (a write found it full), whatever the handshake, so that a peer holding a port
// set up without handshake is waited for with notice and Escape instead of in a silent
// loop.
void WaitWhileHeld(bool deviceFull) {
    auto holding = [deviceFull] {
        if (IsSerialHandshakeHolding()) return true;
        return deviceFull && SerialPortOpen && platform::SerialOutputHeld(SerialPortHandle);
    };
    if (!holding()) return;
    uint32_t since = GetTickCountMs();
    const uint32_t start = since;
    bool notice = false;
    while (holding()) {
        if (PeerGone()) {
            LoseSerialPort();
            break;
        }
        if (Elapsed(since) > static_cast<uint32_t>(kSerialHoldQuestionMs)) {
            const std::string question =
                GetMessageText(kMsgSerialBusy, -40) + "\r\n" + GetMessageText(kMsgCancelCalculation, -40);
            if (AskYesNo(question)) {
                SerialStatus = kSerialGivenUp;
                break;
            }
            since = GetTickCountMs();
        } else if (!notice && Elapsed(start) > static_cast<uint32_t>(SerialBusyThreshold)) {
            ShowBusyNotice();
            notice = true;
        }
        if (notice && EscapePressed()) {
            SerialStatus = kSerialEscape;
            break;
        }
        SleepMs(notice ? kLongHoldPollMs : kPollMs);
    }
    if (notice) {
        ClearStatusLine();
        if (CalcErrorCode == 0) CalcErrorCode = -1;
    }
}

// The settings in the usual short form: baud, data bits, parity letter, stop bits
// ("9600 7E1"; space parity as S).
std::string SettingsText(int32_t baud, char parity, uint8_t stopBits, uint8_t byteSize) {
    const char letter = parity == ' ' ? 'S' : parity;
    return std::to_string(baud) + " " + std::to_string(byteSize) + std::string(1, letter) + std::to_string(stopBits);
}

// The reason of a status 7 for the user; the port is named with its device.
void NoteSetupFailure(uint8_t port, int32_t baud, char parity, uint8_t stopBits, uint8_t byteSize,
                      bool parityIsTheCause) {
    SerialSetupFailure = GetMessageText(kMsgSerialSettingsRefused, -39) + "\r\nCOM" + std::to_string(port) + " = " +
                         OpenDevice + "  " + SettingsText(baud, parity, stopBits, byteSize);
    if (parityIsTheCause) SerialSetupFailure += "\r\n" + GetMessageText(kMsgSerialParityRefused, -39);
}

}  // namespace

// ---- Opening and closing -------------------------------------------------------------------------

void OpenSerialPort(uint8_t port, int32_t baud, char parity, uint8_t stopBits, uint8_t byteSize, uint8_t handshake,
                    uint8_t charDelay) {
    if (SerialPortOpen) {
        platform::CloseSerialDevice(SerialPortHandle);
        SerialPortOpen = false;
        SerialPortHandle = -1;
    }
    SerialStatus = kSerialNotOpen;
    SerialSetupFailure.clear();
    OpenDevice = platform::SerialDeviceOfPort(port);
    const int handle = platform::OpenSerialDevice(OpenDevice);
    if (handle < 0) {
        // Nothing is sent: the user learns which device failed and where it is chosen.
        if (port != 0)
            ShowWarning(GetMessageText(kMsgSerialNotOpened, -80) + " COM" + std::to_string(port) + " = " + OpenDevice);
        return;
    }
    SerialPortOpen = true;
    SerialPortHandle = handle;
    SerialStatus = kSerialSettingsRefused;
    SerialCharDelay = charDelay;
    SavedSerialDcb = platform::GetSerialDeviceState(handle);

    platform::SerialSettings settings;
    settings.baud = baud;
    settings.byteSize = byteSize;
    switch (parity) {
        case ' ': settings.parity = 'S'; break;
        case 'E': settings.parity = 'E'; break;
        case 'N': settings.parity = 'N'; break;
        case 'O': settings.parity = 'O'; break;
        default:  // open and unconfigured, status 7
            NoteSetupFailure(port, baud, parity, stopBits, byteSize, false);
            return;
    }
    if (stopBits != 1 && stopBits != 2) {
        NoteSetupFailure(port, baud, parity, stopBits, byteSize, false);
        return;
    }
    settings.stopBits = stopBits;
    settings.xonXoff = handshake == kHandshakeXonXoff;
    SerialHandshake = handshake;
    if (!platform::ConfigureSerialDevice(handle, settings)) {
        // Whether the same settings without parity would do tells the user what to change
        // (an adapter that has no parity bit refuses every parity but none).
        platform::SerialSettings plain = settings;
        plain.parity = 'N';
        const bool parityIsTheCause = settings.parity != 'N' && platform::ConfigureSerialDevice(handle, plain);
        NoteSetupFailure(port, baud, parity, stopBits, byteSize, parityIsTheCause);
        CloseSerialPort();
        return;
    }
    platform::PurgeSerialDevice(handle, true, true);
    platform::RaiseSerialDtrRts(handle);  // a device without modem lines has none to raise
    SerialStatus = kSerialOk;
}

void CloseSerialPort() {
    if (!SerialPortOpen) return;
    PurgeSerialPort();
    platform::CloseSerialDevice(SerialPortHandle);
    SerialPortOpen = false;
    SerialPortHandle = -1;
}

void WaitSerialOutputSent() {
    if (!SerialPortOpen) return;
    const uint32_t start = GetTickCountMs();
    while (platform::SerialOutputQueued(SerialPortHandle) > 0 && !platform::SerialPeerGone(SerialPortHandle) &&
           Elapsed(start) < static_cast<uint32_t>(kSerialInputTimeOutMs))
        SleepMs(1);
}

void CloseSerialPortAfterSending() {
    if (!SerialPortOpen) return;
    WaitSerialOutputSent();
    PurgeSerialInput();
    platform::CloseSerialDevice(SerialPortHandle);
    SerialPortOpen = false;
    SerialPortHandle = -1;
}

void RestoreSerialPortState() {
    if (SerialPortOpen) platform::SetSerialDeviceState(SerialPortHandle, SavedSerialDcb);
}

void PurgeSerialPort() {
    if (SerialPortOpen) platform::PurgeSerialDevice(SerialPortHandle, true, true);
}

void PurgeSerialInput() {
    if (SerialPortOpen) platform::PurgeSerialDevice(SerialPortHandle, false, true);
}

// ---- Reading ----------------------------------------------------------------------------------------

int16_t GetSerialInputCount() {
    if (!SerialPortOpen) return 0;
    const int32_t n = platform::SerialInputCount(SerialPortHandle);
    return n > 0 ? static_cast<int16_t>(n) : 0;
}

void WaitForSerialInput() {
    if (GetSerialInputCount() > 0) return;
    const uint32_t start = GetTickCountMs();
    bool notice = false;
    while (GetSerialInputCount() <= 0) {
        if (!SerialPortOpen || PeerGone()) {
            LoseSerialPort();
            break;
        }
        if (Elapsed(start) > static_cast<uint32_t>(kSerialInputTimeOutMs)) {
            SerialStatus = kSerialTimeOut;
            break;
        }
        if (!notice && Elapsed(start) > static_cast<uint32_t>(SerialBusyThreshold)) {
            ShowBusyNotice();
            notice = true;
        }
        if (notice && EscapePressed()) {
            SerialStatus = kSerialEscape;
            break;
        }
        SleepMs(kPollMs);
    }
    if (notice) ClearStatusLine();
}

uint8_t ReadSerialByteRaw() {
    uint8_t b = 0;
    if (!SerialPortOpen) return 0;
    if (platform::ReadSerialDeviceByte(SerialPortHandle, b) == platform::SerialIo::Gone) {
        LoseSerialPort();
        return 0;
    }
    return b;
}

uint8_t ReadSerialByte() {
    if (!SerialPortOpen) {
        SerialStatus = kSerialNotOpen;
        return ' ';
    }
    WaitForSerialInput();
    if (SerialStatus != kSerialOk) return ' ';
    return ReadSerialByteRaw();
}

uint8_t ReadSerialByteShort() {
    if (!SerialPortOpen) {
        SerialStatus = kSerialNotOpen;
        return 0;
    }
    const uint32_t start = GetTickCountMs();
    for (;;) {
        if (Elapsed(start) > static_cast<uint32_t>(kSerialShortReadMs)) {
            SerialStatus = kSerialTimeOut;
            return 0;
        }
        if (GetSerialInputCount() > 0) return ReadSerialByteRaw();
        if (PeerGone()) {
            LoseSerialPort();
            return 0;
        }
        SleepMs(kPollMs);
    }
}

uint8_t ReadSerialByteUntilKey() {
    for (;;) {
        if (EscapePressed()) {
            SerialStatus = kSerialReadGivenUp;
            return ' ';
        }
        if (GetSerialInputCount() > 0) return ReadSerialByteRaw();
        if (PeerGone()) {
            LoseSerialPort();
            return ' ';
        }
        SleepMs(kPollMs);
    }
}

uint8_t ReadSerialByteTimed(int32_t ms) {
    const uint32_t start = GetTickCountMs();
    while (ms >= 0 && Elapsed(start) <= static_cast<uint32_t>(ms)) {
        if (GetSerialInputCount() > 0) return ReadSerialByteRaw();
        if (PeerGone()) {
            LoseSerialPort();
            return ' ';
        }
        SleepMs(kPollMs);
    }
    SerialStatus = kSerialReadGivenUp;
    return ' ';
}

// ---- Flow control --------------------------------------------------------------------------------------

bool IsSerialHandshakeHolding() {
    if (!SerialPortOpen || SerialHandshake == kHandshakeNone || SerialHandshake == kHandshakeNoneChoice) return false;
    if (SerialHandshake == kHandshakeXonXoff) return platform::SerialOutputHeld(SerialPortHandle);
    uint32_t lines = 0;
    if (!platform::GetSerialModemLines(SerialPortHandle, lines)) return false;
    const uint32_t line = SerialHandshake == kHandshakeCts ? platform::kModemCts : platform::kModemDsr;
    return (lines & line) == 0;
}

void WaitForSerialHandshake() { WaitWhileHeld(false); }

// ---- Writing -----------------------------------------------------------------------------------------------

void WriteSerialByte(uint8_t b) {
    while (SerialPortOpen) {
        switch (platform::WriteSerialDeviceByte(SerialPortHandle, b)) {
            case platform::SerialIo::Done: return;
            case platform::SerialIo::Gone: LoseSerialPort(); return;
            case platform::SerialIo::WouldBlock: break;
        }
        WaitWhileHeld(true);
        if (SerialStatus != kSerialOk) return;
        // The device was full only for a moment: give it that moment.
        SleepMs(kPollMs);
    }
}

void SendSerialString(const std::string& text, char terminator) {
    std::string s = text + terminator;
    if (s.size() > 255) s.resize(255);
    for (char c : s) {
        // Once a status is set nothing more is written; the remaining characters neither
        // wait for the delay nor for the peer, so that one Escape ends the whole text.
        if (SerialStatus != kSerialOk) break;
        CharDelay();
        WaitForSerialHandshake();
        if (SerialStatus == kSerialOk) WriteSerialByte(static_cast<uint8_t>(c));
    }
}

bool WaitSerialReady() {
    CharDelay();
    WaitForSerialHandshake();
    return SerialStatus == kSerialOk;
}

void SendSerialByte(uint8_t b) {
    CharDelay();
    WaitForSerialHandshake();
    if (SerialStatus == kSerialOk) WriteSerialByte(b);
}

void SendSerialByteWaiting(uint8_t b) {
    CharDelay();
    while (IsSerialHandshakeHolding()) {
        if (PeerGone()) {
            LoseSerialPort();
            break;
        }
        if (EscapePressed()) {
            SerialStatus = kSerialEscape;
            break;
        }
        SleepMs(kPollMs);
    }
    WriteSerialByte(b);
}

void ResetSerialLink() {
    if (SerialPortOpen) platform::CloseSerialDevice(SerialPortHandle);
    SerialPortOpen = false;
    SerialPortHandle = -1;
    SerialStatus = 0;
    SerialHandshake = kHandshakeNone;
    SerialCharDelay = 0;
    SerialBusyThreshold = kSerialBusyThresholdStart;
    SavedSerialDcb = platform::SerialDeviceState{};
    SerialSetupFailure.clear();
    OpenDevice.clear();
}

}  // namespace zevo

/*
 * Turns open, move, feed and close calls into CR-ended text commands on the serial port. The
 * driver state keeps the last position, from which feed moves work out their relative words, and
 * two flags that choose between a full absolute move and a short one. OpenPcnc must come first,
 * since moves and feed changes do nothing without that state. While MachineError is set, Send and
 * ReadAnswer return at once.
 */
#include "machine/PcncDriver.h"

#include <cmath>

#include "machine/SerialLink.h"

namespace zevo {

namespace {

// The nearest whole number as text, halves to the even one.
std::string Int(double v) { return std::to_string(static_cast<long long>(std::nearbyint(v))); }

// Moves a link failure into MachineError and clears SerialStatus, so that one failure is taken
// over once.
void TakeStatus() {
    if (SerialStatus != kSerialOk) {
        MachineError = SerialLinkMachineError();
        SerialStatus = kSerialOk;
    }
}

// The status is checked before each byte, so a failure stops the rest of the command; the last
// check covers the CR.
void Send(const std::string& command) {
    if (MachineError != 0 || command.empty()) return;
    for (char c : command + "\r") {
        TakeStatus();
        if (MachineError != 0) return;
        SendSerialByteWaiting(static_cast<uint8_t>(c));
    }
    TakeStatus();
}

// The input was purged before the command went out: a purge here would throw away an
// answer that came at once.
void ReadAnswer() {
    if (MachineError != 0) return;
    for (;;) {
        const uint8_t b = ReadSerialByte();
        TakeStatus();
        if (b == '\r' || MachineError != 0) return;
    }
}

}  // namespace

PcncState* CurrentPcncState() {
    if (!MachineDriverState || MachineDriverState->MachineType != kMachinePcNc) return nullptr;
    return static_cast<PcncState*>(MachineDriverState.get());
}

void OpenPcnc(const TMachineRecord& m) {
    if (!CurrentPcncState()) MachineDriverState = std::make_unique<PcncState>();
    PcncState& s = *CurrentPcncState();
    s.LastX = s.LastY = s.LastZ = 0;
    s.NeedAbsolute = 1;
    s.ModeChanged = 1;
    SerialStatus = kSerialOk;
    OpenSerialPort(m.PortNumber, m.MachineBaud, static_cast<char>(m.MachineParity), m.MachineStopBits,
                   m.MachineByteSize, m.MachineHandshake, m.MachineCharDelay);
    TakeStatus();
    Send("@M0");
    Send("#G0," + Int(m.RapidFeed / 0.06));
    Send("#G9,17");
    Send("#C7,1");
    if (MachineError == 0) PurgeSerialPort();
    Send("@M1");
    Send("$Hzxy");
    ReadAnswer();
    Send("@M2");
    if (MachineError == 0) PurgeSerialPort();
}

// With MachineError set the "@M0" is not sent, but the port is still closed and the state
// released.
void ClosePcnc() {
    if (!CurrentPcncState()) return;
    Send("@M0");
    CloseSerialPort();
    MachineDriverState.reset();
}

void MovePcnc(bool rapid, float x, float y, float z) {
    PcncState* s = CurrentPcncState();
    if (s == nullptr) return;
    const std::string X = Int(x * 1000.0), Y = Int(y * 1000.0), Z = Int(z * 1000.0);
    if (rapid || s->NeedAbsolute) {
        Send(std::string(rapid ? "V0," : "V9,") + "X" + X + "Y" + Y + "Z" + Z);
        s->LastX = x;
        s->LastY = y;
        s->LastZ = z;
        if (rapid) {
            s->ModeChanged = 1;
        } else {
            s->NeedAbsolute = 0;
            s->ModeChanged = 0;
        }
        return;
    }
    std::string w;
    // From 12 to 12.345 the step 345 is shorter than 12345, so x345 is sent; from 0.5 to 0.7 both
    // texts have three digits and the absolute X700 is taken.
    auto axis = [&](char lower, char upper, float value, float& last, const std::string& absolute) {
        const auto d = static_cast<long long>(std::nearbyint((double(value) - last) * 1000.0));
        if (d == 0) return;
        const std::string r = std::to_string(d);
        if (r.size() < absolute.size())
            w += lower + r;
        else
            w += upper + absolute;
        // Last advances by the rounded step, not to the target, so remainders are carried on: a
        // move from 0 to 0.0004 sends nothing, and the next to 0.0008 still counts from 0 and
        // gives 1.
        last = static_cast<float>(last + d / 1000.0);
    };
    axis('x', 'X', x, s->LastX, X);
    axis('y', 'Y', y, s->LastY, Y);
    axis('z', 'Z', z, s->LastZ, Z);
    if (w.empty()) return;
    if (s->ModeChanged) {
        Send("V9," + w);
        s->ModeChanged = 0;
    } else {
        Send(w);
    }
}

void SetPcncFeed(float feed) {
    PcncState* s = CurrentPcncState();
    if (s == nullptr) return;
    Send("G9," + Int(feed * 1000.0));
    s->ModeChanged = 1;
    if (MachineError == 0) PurgeSerialPort();
}

void MarkPcncModeChanged(bool purge) {
    PcncState* s = CurrentPcncState();
    if (s == nullptr) return;
    s->ModeChanged = 1;
    if (purge && MachineError == 0) PurgeSerialPort();
}

}  // namespace zevo

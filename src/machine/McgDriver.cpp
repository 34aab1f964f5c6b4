/*
 * Drives a machine controller over a serial link: it turns positions into motor steps, sends
 * moves, speeds and output switching, and reads back inputs, positions and measuring counts.
 * Commands pass through two small helpers that send nothing once MachineError is set, so a longer
 * sequence can run on to its end after a failure without sending more. One McgState, held in
 * MachineDriverState, remembers the last commanded position, the last speed settings and a set of
 * flags, which a status panel on the screen mirrors. OpenMcg comes before the moves, because it
 * starts the transfer and makes the remembered speed settings invalid; CloseMcg switches outputs
 * off, ends the transfer and removes the panel.
 */
#include "machine/McgDriver.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ScreenPixels.h"
#include "machine/MotorSteps.h"
#include "machine/SerialLink.h"
#include "platform/Dc.h"
#include "ui/PanelFaces.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kCmdStart = 'U';
constexpr int16_t kMsgMcgTransfer = 5247;
constexpr uint8_t kCmdEnd = 'T';
constexpr uint8_t kCmdReset = 'A';
constexpr uint8_t kCmdParameterA = 'a';
constexpr uint8_t kCmdParameterB = 'b';
constexpr uint8_t kCmdSpeedCode = '`';
constexpr uint8_t kCmdSpeedSource = 'f';
constexpr uint8_t kCmdOutputOff = 'g';
constexpr uint8_t kCmdOutputOn = 'h';
constexpr uint8_t kCmdOutputMode3 = '{';
constexpr uint8_t kCmdDwell = 't';
constexpr uint8_t kCmdSpindleSpeed = 128;
constexpr uint8_t kCmdAbsoluteMove = '0';
constexpr uint8_t kCmdShortMove = 0x10;
constexpr uint8_t kCmdLongMove = 0x20;
constexpr uint8_t kCmdStatusPoll = 'l';
constexpr uint8_t kCmdReadInputs = 142;
constexpr uint8_t kCmdReadPosition = '5';
constexpr uint8_t kCmdMeasure = '7';
constexpr uint8_t kCmdMeasureEnd = '3';
constexpr uint8_t kCmdTeachOn = 'D';
constexpr uint8_t kCmdTeachOff = 'E';

// Outputs the driver switches itself.
constexpr uint8_t kOutSpray = 0;
constexpr uint8_t kOutClamp = 1;
constexpr uint8_t kOutFlapA = 2;
constexpr uint8_t kOutFlapB = 7;
constexpr uint8_t kOutExtraction = 8;
constexpr uint8_t kOutSpindleA = 12;
constexpr uint8_t kOutSpindleB = 13;

constexpr uint8_t kProbeInput = 0x20;  // E5
// The largest positive number in 24-bit two's complement, the format of the absolute move.
constexpr int32_t kMaxAbsoluteSteps = 8388607;
// The largest distance that fits the two bytes per axis of the long relative move.
constexpr int32_t kMaxRelativeSteps = 65535;
constexpr int kErrorMessageSuspend = 58;
// Used from left to right by McgProbeAlong; the last entry sets how finely the contact point is
// found, and the search ends when the table is used up.
constexpr float kProbeSteps[] = {1.0f, 0.2f, 0.04f, 0.008f, 0.001f};

// The status panel: its place, its rows and their texts.
constexpr int kPanelWidth = 176;
constexpr int kPanelHeight = 194;
constexpr int kPanelRows = 13;
// The nine switch rows take rows 0 to 8, so the speed source comes right after them; a further
// switch row has to move this number.
constexpr int kSourceRow = 9;
constexpr uint16_t kRowText = 274;
constexpr uint16_t kRowField = 260;
constexpr uint16_t kSourceOn = 12;
constexpr uint16_t kSourceOff = 10;
constexpr uint16_t kStatusField = 261;
constexpr uint16_t kStatusText = 12;

// Each switch row shows the message of its on or its off text.
struct PanelRow {
    uint16_t bit;
    int16_t on, off;
};
const PanelRow kPanelRowTexts[] = {
    {kMcgTransfer, 5111, 5124},   {kMcgSpindle, 5112, 5125},  {kMcgClampOpen, 5113, 5126},
    {kMcgFlapOpen, 5114, 5127},   {kMcgTeaching, 5115, 5128}, {kMcgSpray, 5116, 5129},
    {kMcgExtraction, 5117, 5130}, {kMcgMeasuring, 5118, 5131}, {kMcgWaiting, 5119, 5132},
};
// The speed source's row shows the message of the source (0 ... 3).
const int16_t kSourceTexts[] = {5150, 5151, 5152, 5153};

// The status line after a probing move without a contact (cancelled, the link failed, the
// travel exceeded), and the input test's texts.
constexpr int16_t kMsgProbeCancelled = 5154;
constexpr int16_t kMsgProbeLinkError = 5155;
constexpr int16_t kMsgProbeDistanceExceeded = 5156;
constexpr int16_t kMsgInputTest = 5157;
constexpr int16_t kMsgCancelWithEsc = 185;
constexpr int16_t kMsgNoContact = 5158;
constexpr int16_t kMsgContact = 5159;

// Creates the state on first use and replaces the state of another machine type if the shared
// pointer holds one. The type check is what makes the cast below valid.
McgState& State() {
    if (!MachineDriverState || MachineDriverState->MachineType != kMachineLangMcg)
        MachineDriverState = std::make_unique<McgState>();
    return static_cast<McgState&>(*MachineDriverState);
}

bool Failed() { return MachineError != 0; }

// One command: nothing while an error is set; the bytes, each after the handshake wait;
// then a failure of the link becomes the error.
void Command(std::initializer_list<uint8_t> bytes) {
    if (Failed()) return;
    // The link's status is looked at after the last byte, not between the bytes of one command.
    for (const uint8_t b : bytes) SendSerialByteWaiting(b);
    TakeSerialStatusIntoMachineError();
}

// Start and end: the handshake wait with its notice and ten-minute question.
void FramingCommand(uint8_t b) {
    if (Failed()) return;
    SendSerialByte(b);
    TakeSerialStatusIntoMachineError();
}

// The on or off text of a row, filled with blanks to the longer of the two, so that the
// text drawn covers the one before.
std::string RowText(const PanelRow& r, bool on) {
    const std::string onText = GetMessageText(r.on, -39), offText = GetMessageText(r.off, -39);
    std::string text = on ? onText : offText;
    text.resize(std::max(onText.size(), offText.size()), ' ');
    return text;
}

// The text of a speed source, filled with blanks to the longest of the four, so that the
// text drawn covers the one before.
std::string SourceText(int source) {
    size_t width = 0;
    for (const int16_t n : kSourceTexts) width = std::max(width, GetMessageText(n, -39).size());
    std::string text = GetMessageText(kSourceTexts[source], -39);
    text.resize(width, ' ');
    return text;
}

void RefreshPanel() {
    McgState& s = State();
    TPopupPanel& p = s.StatusPanel;
    // A closed panel returns before ShownFlags is updated, so flag changes made meanwhile are not
    // taken as drawn.
    if (p.SavedScreen == nullptr || s.Flags == s.ShownFlags) return;
    // Exclusive or leaves just the bits that differ from the last drawing; rows whose bit is
    // unchanged are not drawn again.
    const uint16_t changed = s.Flags ^ s.ShownFlags;
    // Text rows are 16 pixels high. With a screen height of 768 the panel's Y1 is 568, so 568 / 16
    // + 2 gives row 37 as the first one.
    const int firstRow = p.Y1 / 16 + 2;
    for (int row = 0; row < static_cast<int>(std::size(kPanelRowTexts)); ++row) {
        const PanelRow& r = kPanelRowTexts[row];
        if (!(changed & r.bit)) continue;
        const bool on = (s.Flags & r.bit) != 0;
        DrawBitmapResource(p.X1 + 5, 16 * (firstRow + row) + 2, 25, 25, on ? "AktionEin" : "AktionAus",
                           platform::SRCCOPY);
        WriteTextCell(static_cast<int16_t>(p.X1 / 8 + 4), static_cast<int16_t>(firstRow + row), RowText(r, on),
                      kRowText, kRowField);
    }
    if (changed & kMcgSourceMask) {
        const int source = s.Flags & kMcgSourceMask;
        const int row = firstRow + kSourceRow;
        const int cx = p.X1 + 12, cy = 16 * row + 10;
        // Four small squares, two by two, stand for the sources 0 to 3; the one whose index equals
        // the current source gets the other colour.
        const int corners[4][2] = {{cx - 6, cy - 6}, {cx + 1, cy - 6}, {cx - 6, cy + 1}, {cx + 1, cy + 1}};
        for (int i = 0; i < 4; ++i)
            FillRectangleRgb(corners[i][0], corners[i][1], corners[i][0] + 4, corners[i][1] + 4,
                             ColourNumberToColorRef(i == source ? kSourceOn : kSourceOff));
        WriteTextCell(static_cast<int16_t>(p.X1 / 8 + 4), static_cast<int16_t>(row), SourceText(source), kRowText,
                      kRowField);
    }
    s.ShownFlags = s.Flags;
}

void ShowPanel() {
    McgState& s = State();
    TPopupPanel& p = s.StatusPanel;
    if (p.SavedScreen == nullptr) {
        p.X1 = static_cast<int16_t>(ScreenWidth - kPanelWidth);
        p.X2 = ScreenWidth;
        p.Y1 = static_cast<int16_t>((ScreenHeight / 16 - 12) * 16 - 8);
        p.Y2 = static_cast<int16_t>(p.Y1 + kPanelHeight);
        p.Rows = kPanelRows;
        OpenPanel(p);
        DrawPanelBox(p.X1, p.Y1, p.X2, p.Y2, GetMessageText(kMsgMcgTransfer, -39));
        // Set bits here against cleared Flags make every bit count as changed, so the first
        // RefreshPanel draws all rows.
        s.ShownFlags = 65535;
        // Opening the panel clears the flags, which is why OpenMcg shows it before it sets the
        // transfer flag.
        s.Flags = 0;
    }
    RefreshPanel();
}

// Changes the remembered flag alone: nothing is sent, and the panel follows at the next
// RefreshPanel.
void SetFlag(uint16_t bit, bool on) {
    McgState& s = State();
    s.Flags = static_cast<uint16_t>(on ? s.Flags | bit : s.Flags & ~bit);
}

// The output number is laid over 0x30 to form the second byte: output 8 goes out as 0x38, output
// 12 as 0x3C.
void Output(bool on, uint8_t n) { Command({on ? kCmdOutputOn : kCmdOutputOff, static_cast<uint8_t>(0x30 | n)}); }

// The length is a single byte, so longer waits are split: 500 units become one command with 255
// and one with 245. Zero or negative units send nothing.
void Dwell(int32_t units) {
    while (units > 0 && !Failed()) {
        const int32_t n = std::min<int32_t>(units, 255);
        Command({kCmdDwell, static_cast<uint8_t>(n)});
        units -= n;
    }
}

// Milliseconds (or seconds times 1000) of a record field as whole dwell units.
int32_t DwellUnits(double value) {
    const double v = std::nearbyint(value);
    // Written as a negation so that NaN gives 0 too, along with zero and negative values. The cap
    // in the next line keeps the conversion within the range of int32_t.
    if (!(v > 0)) return 0;
    return static_cast<int32_t>(std::min(v, 1e9));
}

// Sends a code only when it differs from the remembered one, so callers can set the speed before
// each move without extra traffic.
void SendSpeedCode(uint8_t code) {
    McgState& s = State();
    if (Failed() || code == s.SpeedCode) return;
    Command({kCmdSpeedCode, static_cast<uint8_t>(code & 127)});
    s.SpeedCode = code;
}

void SendSpeedSource(uint8_t source) {
    McgState& s = State();
    if (Failed() || source == s.SpeedSource) return;
    Command({kCmdSpeedSource, static_cast<uint8_t>(0x30 + source)});
    s.SpeedSource = source;
    // The source also sits in the low bits of the flags, from which RefreshPanel picks the square
    // and the text to show.
    s.Flags = static_cast<uint16_t>((s.Flags & ~kMcgSourceMask) | source);
    RefreshPanel();
}

void SendSpindleSpeed(double rpm) {
    const double limited = std::clamp(std::isfinite(rpm) ? rpm : 0.0, 0.0, 50000.0);
    // The speed goes out in hundreds of revolutions, rounded down, high byte first: 12345 becomes
    // 123, and the limit of 50000 becomes 500, sent as 1 and 244. A speed that is not finite has
    // become 0 above.
    const auto value = static_cast<uint16_t>(static_cast<int32_t>(limited) / 100);
    Command({kCmdSpindleSpeed, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 255)});
}

// Writes three bytes per value, high byte first, in two's complement: -1 becomes FF FF FF. The
// caller provides a buffer of three times the number of values; nothing here checks its size.
void AppendBytes24(std::initializer_list<int32_t> values, uint8_t* out) {
    for (int32_t v : values) {
        v = std::clamp(v, -kMaxAbsoluteSteps, kMaxAbsoluteSteps);
        const auto u = static_cast<uint32_t>(v) & 0xFFFFFF;
        *out++ = static_cast<uint8_t>(u >> 16);
        *out++ = static_cast<uint8_t>(u >> 8);
        *out++ = static_cast<uint8_t>(u);
    }
}

void SendAbsoluteMove(int32_t x, int32_t y, int32_t z) {
    uint8_t b[9];
    AppendBytes24({x, y, z}, b);
    Command({kCmdAbsoluteMove, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]});
}

void SendRelativeMove(int32_t dx, int32_t dy, int32_t dz) {
    // Bit 3 is set in each direction number, and 4, 2 and 1 mark a negative x, y and z. With x and
    // z negative it is 8 + 4 + 1 = 13, so the short move's command byte is 0x1D and the long one's
    // 0x2D.
    const uint8_t d = static_cast<uint8_t>(8 + (dx < 0 ? 4 : 0) + (dy < 0 ? 2 : 0) + (dz < 0 ? 1 : 0));
    // Taken in 64 bits, because the absolute value of the smallest int32_t does not fit into 32.
    int64_t m[3] = {std::abs(static_cast<int64_t>(dx)), std::abs(static_cast<int64_t>(dy)),
                    std::abs(static_cast<int64_t>(dz))};
    while ((m[0] > 0 || m[1] > 0 || m[2] > 0) && !Failed()) {
        const int64_t largest = std::max({m[0], m[1], m[2]});
        // The number of pieces still needed, rounded up, so that the longest axis fits two bytes.
        // All axes are divided by it, which keeps the pieces close to the straight line. For
        // 100001 and 3 steps, k is 2 and the first piece is 50000 and 1; the rest, 50001 and 2,
        // goes in one piece with k = 1, so no remainder is lost.
        const int64_t k = largest / kMaxRelativeSteps + (largest % kMaxRelativeSteps != 0 ? 1 : 0);
        const int64_t c[3] = {m[0] / k, m[1] / k, m[2] / k};
        // The short form has one byte per axis, so a single axis above 255 forces the long form
        // for all three.
        if (c[0] <= 255 && c[1] <= 255 && c[2] <= 255) {
            Command({static_cast<uint8_t>(kCmdShortMove | d), static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                     static_cast<uint8_t>(c[2])});
        } else {
            Command({static_cast<uint8_t>(kCmdLongMove | d), static_cast<uint8_t>(c[0] >> 8),
                     static_cast<uint8_t>(c[0] & 255), static_cast<uint8_t>(c[1] >> 8), static_cast<uint8_t>(c[1] & 255),
                     static_cast<uint8_t>(c[2] >> 8), static_cast<uint8_t>(c[2] & 255)});
        }
        for (int i = 0; i < 3; ++i) m[i] -= c[i];
    }
}

void Reset() {
    McgState& s = State();
    Command({kCmdReset, '0'});
    // Relative moves are worked out from these values, so they return to zero together with the
    // reset command.
    s.LastX = s.LastY = s.LastZ = 0;
    // Keeps the next OpenMcg from resetting on this account; SendControllerInit 'J' still resets
    // at each opening.
    s.FirstOpen = 0;
    SleepMs(500);
}

bool TakesSpindleSpeeds(const TMachineRecord& m) { return m.SpindleSpeedCommands > 0 && m.SpindleControl == 'J'; }

// The way out after a failure: no end command is sent, and MachineError is left set for the
// caller.
void ClosePortAndPanel() {
    McgState& s = State();
    CloseSerialPort();
    s.Flags = 0;
    CloseMcgStatusPanel();
}

// A float as the shortest decimal that reads back as it, in double precision.
double AsTyped(float v) {
    char buffer[32];
    // One byte of the buffer is held back because to_chars writes no closing zero, and strtod
    // needs one.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, v);
    if (ec != std::errc()) return static_cast<double>(v);
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

// A reading command's answer byte: without a time-out, Escape ends it.
uint8_t ReadAnswer() { return ReadSerialByteUntilKey(); }

}  // namespace

// Unlike State, this never creates a state, so closing and freeing do not make one just to throw
// it away.
McgState* CurrentMcgState() {
    if (!MachineDriverState || MachineDriverState->MachineType != kMachineLangMcg) return nullptr;
    return static_cast<McgState*>(MachineDriverState.get());
}

uint8_t McgSpeedCode(float feed, float step) {
    // The record's values are decimals the user typed, stored in single precision: taken
    // as those decimals, 14 mm/s at 0.001 mm is exactly half the top speed, code 63.5,
    // which goes to the even 64 (the float 0.001 alone would give 63.49999).
    double q = AsTyped(feed) / (28000.0 * AsTyped(step));
    // A feed at or above the top speed, or an infinite quotient from a step of zero, gives the
    // full code 127; NaN gives 0, which the next line lifts to code 1. The result therefore lies
    // between 1 and 127. At a step of 0.001 the top is 28 mm/s, so 7 mm/s gives 31.75 and code 32.
    if (!(q < 1.0)) q = std::isnan(q) ? 0.0 : 1.0;
    const double c = std::max(q * 127.0, 1.0);
    return static_cast<uint8_t>(std::nearbyint(c));
}

void OpenMcg(const TMachineRecord& machine, bool extraction, bool spray) {
    // Clears the status left by an earlier transfer. MachineError is not cleared, and one still
    // set ends the call after the panel is shown.
    SerialStatus = kSerialOk;
    McgState& s = State();
    // A transfer already running keeps its port; the start command and the settings below are sent
    // again all the same.
    if (!(s.Flags & kMcgTransfer)) {
        OpenSerialPort(machine.PortNumber, machine.MachineBaud, static_cast<char>(machine.MachineParity),
                       machine.MachineStopBits, machine.MachineByteSize, machine.MachineHandshake,
                       machine.MachineCharDelay);
        if (SerialStatus > 0) TakeSerialStatusIntoMachineError();
    }
    ShowPanel();
    if (Failed()) return;
    FramingCommand(kCmdStart);
    if (Failed()) {
        ClosePortAndPanel();
        return;
    }
    SetFlag(kMcgTransfer, true);
    Command({kCmdParameterA, 1});
    Command({kCmdParameterB, static_cast<uint8_t>(machine.McgParameterB & 255)});
    // No speed code exceeds 127 and no source exceeds 3, so 255 differs from both and forces the
    // first code and source to be sent.
    s.SpeedCode = 255;
    SendSpeedCode(127);
    s.SpeedSource = 255;
    SendSpeedSource(1);
    if (machine.SendControllerInit == 'J' || s.FirstOpen == 1) Reset();
    Dwell(100);
    if (spray) {
        Output(true, kOutSpray);
        SetFlag(kMcgSpray, true);
    }
    if (extraction) {
        Output(true, kOutExtraction);
        SetFlag(kMcgExtraction, true);
    }
    if (TakesSpindleSpeeds(machine)) SendSpindleSpeed(0);
    Dwell(255);
    RefreshPanel();
}

void CloseMcg(const TMachineRecord& machine) {
    McgState& s = State();
    // Commands would send nothing now, so the port and the panel are closed directly.
    if (Failed()) {
        ClosePortAndPanel();
        return;
    }
    // The outputs go off and the spindle speed goes to 0 before the end command, while the
    // transfer is still running.
    Output(false, kOutSpray);
    SetFlag(kMcgSpray, false);
    Output(false, kOutClamp);
    SetFlag(kMcgClampOpen, false);
    Output(false, kOutExtraction);
    SetFlag(kMcgExtraction, false);
    Output(false, kOutSpindleA);
    Output(false, kOutSpindleB);
    SetFlag(kMcgSpindle, false);
    if (TakesSpindleSpeeds(machine)) SendSpindleSpeed(0);
    FramingCommand(kCmdEnd);
    SetFlag(kMcgTransfer, false);
    RefreshPanel();
    TakeSerialStatusIntoMachineError();
    CloseSerialPortAfterSending();
    s.Flags = 0;
    CloseMcgStatusPanel();
}

// A rapid move goes to absolute steps at full speed; a feed move sends the difference from the
// last position at whatever speed was set last. After an earlier error neither the machine nor the
// remembered position changes.
void MoveMcg(const TMachineRecord& machine, bool rapid, float x, float y, float z) {
    if (Failed()) return;
    McgState& s = State();
    const int32_t sx = MotorSteps(x, machine.StepX), sy = MotorSteps(y, machine.StepY), sz = MotorSteps(z, machine.StepZ);
    if (rapid) {
        SendSpeedSource(1);
        SendSpeedCode(127);
        s.LastX = sx, s.LastY = sy, s.LastZ = sz;
        SendAbsoluteMove(sx, sy, sz);
        return;
    }
    // The difference is taken between whole step positions, so the rounding of one move does not
    // add up over the following ones.
    SendRelativeMove(sx - s.LastX, sy - s.LastY, sz - s.LastZ);
    s.LastX = sx, s.LastY = sy, s.LastZ = sz;
}

// A rapid move leaves source 1 and code 127 behind, so the feed has to be set again before the
// next feed move. StepX stands for both axes here.
void SetMcgFeedXY(const TMachineRecord& machine, float feed) {
    SendSpeedSource(2);
    SendSpeedCode(McgSpeedCode(feed, machine.StepX));
}

void SetMcgFeedZ(const TMachineRecord& machine, float feed) {
    SendSpeedSource(0);
    SendSpeedCode(McgSpeedCode(feed, machine.StepZ));
}

void SetMcgSpindleSpeed(const TMachineRecord& machine, float rpm) {
    // The minimum is applied last: it lifts a speed of 0 and wins if the record's minimum lies
    // above its maximum. With a minimum of 5000, 3000 is sent as 5000.
    const double limited = std::max(std::min(static_cast<double>(rpm), static_cast<double>(machine.MaxSpindleSpeed)),
                                    static_cast<double>(machine.MinSpindleSpeed));
    if (machine.SpindleSpeedCommands > 0) SendSpindleSpeed(machine.SpindleControl == 'J' ? std::nearbyint(limited) : 0.0);
    // The record holds seconds: 1.5 becomes 1500 units, which Dwell sends as five times 255 and
    // once 225.
    Dwell(DwellUnits(static_cast<double>(machine.SpindleDwell) * 1000.0));
}

void SwitchMcgSpindleOn(const TMachineRecord& /*machine*/) {
    McgState& s = State();
    // The spindle is not started while the tool clamp is open. The caller gets no message, only an
    // unchanged spindle flag.
    if (s.Flags & kMcgClampOpen) return;
    Output(true, kOutSpindleA);
    Output(true, kOutSpindleB);
    SetFlag(kMcgSpindle, true);
    RefreshPanel();
}

void SwitchMcgSpindleOff(const TMachineRecord& machine) {
    Output(false, kOutSpindleA);
    Output(false, kOutSpindleB);
    Dwell(DwellUnits(static_cast<double>(machine.SpindleDwell) * 1000.0));
    SetFlag(kMcgSpindle, false);
    RefreshPanel();
}

void ReleaseMcgTool(const TMachineRecord& machine) {
    // The spindle is switched off, with its dwell, before the clamp opens. The order matters,
    // because the clamp would otherwise let go of a turning tool.
    if (State().Flags & kMcgSpindle) SwitchMcgSpindleOff(machine);
    Output(true, kOutClamp);
    SetFlag(kMcgClampOpen, true);
    RefreshPanel();
    // The clamp dwell is in milliseconds already, so it is not multiplied as the spindle dwell is.
    Dwell(DwellUnits(machine.ClampDwell));
}

void ClampMcgTool(const TMachineRecord& machine) {
    Output(false, kOutClamp);
    SetFlag(kMcgClampOpen, false);
    RefreshPanel();
    Dwell(DwellUnits(machine.ClampDwell));
}

void SetMcgOutput(const TMachineRecord& /*machine*/, float mode, float output) {
    const double n = std::nearbyint(static_cast<double>(output));
    // The negated comparison turns away NaN as well as numbers out of range, before the conversion
    // to a byte.
    if (!(n >= 0 && n <= 16)) return;
    const auto controllerOutput = static_cast<uint8_t>(n + 2);
    const double m = std::nearbyint(static_cast<double>(mode));
    if (m == 1) Output(true, controllerOutput);
    else if (m == 2) Output(false, controllerOutput);
    else if (m == 3 && controllerOutput <= 7) Command({kCmdOutputMode3, controllerOutput});
}

void McgSuspendOutputs(const TMachineRecord& machine, bool openFlap) {
    McgWaitReady();
    McgState& s = State();
    // Taken before the first output is switched, since ResumeMcgOutputs restores from this copy
    // and the lines below change Flags.
    s.SavedFlags = s.Flags;
    if (s.SavedFlags & kMcgSpindle) SwitchMcgSpindleOff(machine);
    if (s.SavedFlags & kMcgSpray) {
        Output(false, kOutSpray);
        SetFlag(kMcgSpray, false);
    }
    // A flap that is already open is left alone and needs no dwell.
    if (openFlap && !(s.SavedFlags & kMcgFlapOpen)) {
        Output(true, kOutFlapA);
        Output(true, kOutFlapB);
        Dwell(500);
        SetFlag(kMcgFlapOpen, true);
    }
    if (s.SavedFlags & kMcgExtraction) {
        Output(false, kOutExtraction);
        SetFlag(kMcgExtraction, false);
    }
    RefreshPanel();
    if (s.SavedFlags & (kMcgClampOpen | kMcgTeaching)) ShowErrorMessage(kErrorMessageSuspend);
}

void ResumeMcgOutputs(const TMachineRecord& machine) {
    McgState& s = State();
    const uint16_t saved = s.SavedFlags;
    if (saved & kMcgSpindle) SwitchMcgSpindleOn(machine);
    // A flap that was closed at the suspend is closed again here, whether or not the suspend was
    // asked to open it; one that was open stays open.
    if (!(saved & kMcgFlapOpen)) {
        Output(false, kOutFlapA);
        Output(false, kOutFlapB);
        SetFlag(kMcgFlapOpen, false);
    }
    if (saved & kMcgSpray) {
        Output(true, kOutSpray);
        SetFlag(kMcgSpray, true);
    }
    if (saved & kMcgExtraction) {
        Output(true, kOutExtraction);
        SetFlag(kMcgExtraction, true);
    }
    RefreshPanel();
}

// Polls the controller until one of three answers reports it ready; another answer leads to a new
// poll, without a limit on their number. If an error is set beforehand there is no poll and the
// result rests on SerialStatus alone, so callers that use the result test Failed first.
bool McgWaitReady() {
    SetFlag(kMcgWaiting, true);
    RefreshPanel();
    SleepMs(10);
    PurgeSerialPort();
    if (!Failed()) {
        bool ready = false;
        do {
            PurgeSerialPort();
            Command({kCmdStatusPoll});
            if (Failed()) break;
            const uint8_t answer = ReadAnswer();
            ready = SerialStatus == kSerialOk && (answer == 32 || answer == 36 || answer == 69);
            PurgeSerialPort();
            TakeSerialStatusIntoMachineError();
        } while (!ready && !Failed());
    }
    SetFlag(kMcgWaiting, false);
    RefreshPanel();
    return SerialStatus == kSerialOk;
}

bool McgReadPosition(int32_t& x, int32_t& y, int32_t& z) {
    x = y = z = 0;
    if (Failed()) return false;
    SleepMs(10);
    PurgeSerialPort();
    Command({kCmdReadPosition});
    int32_t v[3] = {0, 0, 0};
    for (int i = 0; i < 3 && !Failed(); ++i) {
        uint8_t b[3];
        for (uint8_t& byte : b) {
            byte = ReadSerialByteShort();
            if (SerialStatus != kSerialOk) break;
        }
        TakeSerialStatusIntoMachineError();
        if (Failed()) break;
        // Three bytes, high byte first, with the top bit as the sign: FF FF FF gives 8388607 -
        // 8388608 = -1.
        v[i] = ((b[0] & 127) << 16 | b[1] << 8 | b[2]) - (b[0] > 127 ? 8388608 : 0);
    }
    PurgeSerialPort();
    if (Failed()) return false;
    // The results are handed over only when all three axes were read; after a failure they stay 0.
    x = v[0], y = v[1], z = v[2];
    return true;
}

uint8_t McgReadInputs() {
    Command({kCmdReadInputs});
    // An unsent command also yields 0, which looks like no input set, so callers have to look at
    // Failed as well.
    if (Failed()) return 0;
    const uint8_t inputs = ReadAnswer();
    TakeSerialStatusIntoMachineError();
    return inputs;
}

// The measuring move: '7', the 16-bit count of steps travelled; false after a failure.
bool Measure(int32_t& count) {
    count = 0;
    Command({kCmdMeasure});
    if (Failed()) return false;
    const uint8_t hi = ReadAnswer();
    // The second byte is awaited only if the first came without trouble; otherwise a cancelled
    // read would wait once more.
    const uint8_t lo = SerialStatus == kSerialOk ? ReadAnswer() : 0;
    TakeSerialStatusIntoMachineError();
    if (Failed()) return false;
    // The count is unsigned, 0 to 65535: bytes 1 and 44 are 300 steps, or 0.3 at a step of 0.001.
    count = hi << 8 | lo;
    return true;
}

// Goes to the measuring place at Z 0, down to MeasureZ, and then lets the controller travel until
// it answers with a step count. The result is the distance travelled from MeasureZ, not a finished
// tool length. It is 0 when the link's status is not in order.
float MeasureMcgToolLength(const TMachineRecord& machine) {
    MoveMcg(machine, true, machine.MeasureX, machine.MeasureY, 0);
    MoveMcg(machine, false, machine.MeasureX, machine.MeasureY, machine.MeasureZ);
    SendSpeedSource(3);
    // Dividing by 0.06 turns metres per minute into millimetres per second: 0.6 becomes 10.
    SendSpeedCode(McgSpeedCode(machine.MeasureFeed / 0.06f, machine.StepZ));
    SleepMs(100);
    PurgeSerialPort();
    McgWaitReady();
    SetFlag(kMcgMeasuring, true);
    RefreshPanel();
    SleepMs(100);
    PurgeSerialPort();
    int32_t count = 0;
    if (Measure(count)) {
        PurgeSerialPort();
        Command({kCmdMeasureEnd});
    }
    SetFlag(kMcgMeasuring, false);
    RefreshPanel();
    // An absolute move, so it reaches its place whatever distance the measuring travel has added
    // to the remembered position.
    if (!Failed()) MoveMcg(machine, true, machine.MeasureX, machine.MeasureY, 0);
    return SerialStatus == kSerialOk ? static_cast<float>(count) * machine.StepZ : 0.0f;
}

// Starts measuring at the given point and returns the distance travelled in Z. A count is never
// negative, so -1 marks a failure and 0 remains a valid result. The measuring runs with the speed
// code of the rapid move, and Z is not raised afterwards.
float ProbeMcgZ(const TMachineRecord& machine, float x, float y, float z) {
    MoveMcg(machine, true, x, y, z);
    SendSpeedSource(3);
    int32_t count = 0;
    if (!Measure(count)) return -1.0f;
    Command({kCmdMeasureEnd});
    if (Failed()) return -1.0f;
    return static_cast<float>(count) * machine.StepZ;
}

void BeginMcgTeachIn(const TMachineRecord& machine) {
    OpenMcg(machine, false, false);
    if (Failed() || !McgWaitReady()) return;
    SleepMs(100);
    PurgeSerialPort();
    Command({kCmdTeachOn});
    if (Failed()) return;
    SleepMs(100);
    PurgeSerialPort();
    Command({kCmdReadPosition});
    if (!Failed()) {
        // The values read are not used; a failure to read them becomes the error, and the repeated
        // purging below drops what else arrives during the next 250 ms.
        ReadSerialByteShort();
        if (SerialStatus == kSerialOk) ReadSerialByteShort();
        TakeSerialStatusIntoMachineError();
    }
    for (int i = 0; i < 5; ++i) {
        SleepMs(50);
        PurgeSerialPort();
    }
    PurgeSerialPort();
    SetFlag(kMcgTeaching, true);
    RefreshPanel();
}

bool ReadMcgTeachInPosition(const TMachineRecord& machine, float& x, float& y, int16_t& failures) {
    int32_t sx = 0, sy = 0, sz = 0;
    if (!Failed() && McgReadPosition(sx, sy, sz)) {
        x = static_cast<float>(sx) * machine.StepX;
        y = static_cast<float>(sy) * machine.StepY;
        // Successes count the failures down again, never below 0, so single dropouts fade while
        // lasting trouble adds up: two failures and one success leave 1.
        if (failures > 0) --failures;
        return true;
    }
    ++failures;
    x = y = 0;
    return false;
}

void EndMcgTeachIn(const TMachineRecord& /*machine*/) {
    Command({kCmdTeachOff});
    SetFlag(kMcgTeaching, false);
    RefreshPanel();
}

void CloseMcgStatusPanel() {
    McgState* s = CurrentMcgState();
    if (s && s->StatusPanel.SavedScreen != nullptr) ClosePanel(s->StatusPanel);
}

// Makes one feed move and then asks for the inputs; true means the probe's input bit is set. False
// can also mean a failure, so the caller has to test Failed.
bool McgProbeStep(const TMachineRecord& machine, float x, float y, float z) {
    MoveMcg(machine, false, x, y, z);
    PurgeSerialInput();
    const uint8_t inputs = McgReadInputs();
    return !Failed() && (inputs & kProbeInput) != 0;
}

void McgProbeAlong(bool alongZ, uint8_t liftMode, const TMachineRecord& machine, float& x, float& y, float& z,
                   float startX, float startY, float startZ, float angle, float maximum) {
    // The start point is the result unless a contact is found, so a cancelled or failed search
    // returns it unchanged.
    x = startX, y = startY, z = startZ;
    OpenMcg(machine, false, false);
    if (Failed() || !McgWaitReady()) return;
    // Lift mode 0 passes through Z 0 both before and after probing, 1 only after it and 2 only
    // before it; other values skip both.
    if (liftMode == 0 || liftMode == 2) MoveMcg(machine, true, startX, startY, 0);
    MoveMcg(machine, true, startX, startY, startZ);
    SendSpeedSource(3);
    SleepMs(100);
    PurgeSerialPort();
    ClearStatusLine();
    const double a = static_cast<double>(angle) * std::numbers::pi / 180.0;
    auto pointAt = [&](double d, float& px, float& py, float& pz) {
        px = startX, py = startY, pz = startZ;
        // With alongZ the distance is added to Z and the angle has no effect. Otherwise the angle
        // is in degrees in the XY plane: 0 probes towards +X, 90 towards +Y.
        if (alongZ) pz = static_cast<float>(startZ + d);
        else px = static_cast<float>(startX + d * std::cos(a)), py = static_cast<float>(startY + d * std::sin(a));
    };
    // Coarse to fine: each contact (or a step past the maximum) goes back to the last point
    // without contact and goes on with the next finer step.
    double d = 0;
    size_t i = 0;
    bool escape = false, touched = false;
    float cx = startX, cy = startY, cz = startZ;
    for (;;) {
        // A surface at 2.37 is touched at 3, then from 2 at 2.4, from 2.2 at 2.4 again, from 2.36
        // at 2.376 and from 2.368 at about 2.37, which is the point returned.
        d += kProbeSteps[i];
        // A step past the maximum is not travelled, but it switches to the next finer step, so the
        // remaining distance is still searched. With a maximum of 2.5 the step to 3 is left out
        // and the search goes on at 2.2.
        const bool beyond = d > maximum;
        bool contact = false;
        if (!beyond) {
            float px = 0, py = 0, pz = 0;
            pointAt(d, px, py, pz);
            contact = McgProbeStep(machine, px, py, pz);
            // Each later contact replaces the one before, so the point kept comes from the finest
            // step that touched.
            if (contact) touched = true, cx = px, cy = py, cz = pz;
            // Escape is not asked for after a failure, so the link error's text is the one shown
            // then.
            if (!Failed()) escape = EscapePressed();
        }
        if (beyond || contact || Failed() || escape) {
            d -= kProbeSteps[i];
            if (++i >= std::size(kProbeSteps) || Failed() || escape) break;
        }
    }
    // Nothing touched within the maximum is a distance exceeded, not a touched point.
    if (escape) {
        WriteStatusLine(1, GetMessageText(kMsgProbeCancelled, -39), kStatusField, kStatusText);
    } else if (Failed()) {
        WriteStatusLine(1, GetMessageText(kMsgProbeLinkError, -39), kStatusField, kStatusText);
    } else if (!touched) {
        WriteStatusLine(1, GetMessageText(kMsgProbeDistanceExceeded, -39), kStatusField, kStatusText);
    } else {
        x = cx, y = cy, z = cz;
    }
    // After a failure these moves return at once, and CloseMcg then only closes the port and the
    // panel.
    MoveMcg(machine, true, startX, startY, startZ);
    if (liftMode == 0 || liftMode == 1) MoveMcg(machine, true, startX, startY, 0);
    CloseMcg(machine);
}

void TestMcgInputs(const TMachineRecord& machine) {
    WriteStatusLine(0, GetMessageText(kMsgInputTest, -39) + " - " + GetMessageText(kMsgCancelWithEsc, -39),
                    kStatusField, kStatusText);
    OpenMcg(machine, false, false);
    if (!Failed() && McgWaitReady()) {
        SleepMs(100);
        PurgeSerialPort();
        // Both texts as long as each other, so that the one drawn covers the one before.
        const std::string noContact = GetMessageText(kMsgNoContact, -39), contact = GetMessageText(kMsgContact, -39);
        const int width = static_cast<int>(std::max(noContact.size(), contact.size()));
        do {
            const uint8_t inputs = McgReadInputs();
            std::string bits;
            // The highest bit is written first, so an input byte of 0x20 shows as 00100000.
            for (int bit = 7; bit >= 0; --bit) bits += (inputs >> bit & 1) ? '1' : '0';
            bits += ' ';
            bits += PadRight(inputs == 255 ? noContact : contact, width);
            WriteTextCell(1, 2, bits, kStatusField, kStatusText);
        } while (!EscapePressed() && SerialStatus <= 0 && !Failed());
    }
    // Reached after a failed opening too, so the port and the panel are closed on each path.
    CloseMcg(machine);
    ClearStatusLine();
}

void FreeMcgState() {
    // The panel belongs to the state, so it is closed before the state is destroyed.
    CloseMcgStatusPanel();
    if (CurrentMcgState()) MachineDriverState.reset();
}

void FreeMcgDriverState() {
    if (CurrentMcgState()) FreeMcgState();
}

}  // namespace zevo

/*
 * Turns moves, feeds, spindle and tool commands into text commands and sends them over the serial
 * line, or appends them to a log file when the port number is 0. OpenVhf has to come first: it
 * creates the state in MachineDriverState, and without that state the other commands return at
 * once. Moves pass through an arc hold that may join points into arcs, or go straight out when the
 * tolerance is not above zero. Since points can be held back, a spindle, tool or changed feed
 * command flushes them first to keep the order of the job.
 */
#include "machine/VhfDriver.h"

#include <cmath>
#include <cstdio>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "machine/SerialLink.h"
#include "platform/Window.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

// Starts at 1, so the first OpenVhf sends the initialisation file even if the machine record does
// not ask for it.
uint8_t VhfInitFilePending = 1;

namespace {

constexpr const char* kInitCaption = "Steuerungs-Initialisierung";  // the log's line
constexpr int16_t kMsgInitCaption = 5606;  // the same on the status line, in the chosen language

// The position in motor steps as text, the nearest whole number (halves to the even one).
std::string Steps(float mm, float step) {
    // A step of 0 gives position 0 instead of a division by zero. Otherwise 2.5 with a step of
    // 0.01 becomes "250".
    const double v = step != 0 ? double(mm) / step : 0.0;
    return std::to_string(static_cast<long long>(std::nearbyint(v)));
}

void AppendToLog(const std::string& line) {
    TFileVar f;
    AssignFile(f, WorkFilePath(kVhfCommandLog));
    const uint8_t mode = FileMode;
    // The global FileMode governs how ResetFile opens the file; it is set for read and write here
    // and put back afterwards. If the log does not exist yet, it is created instead.
    FileMode = 2;
    ResetFile(f, 1);
    if (TakeIOResult() != 0) {
        AssignFile(f, WorkFilePath(kVhfCommandLog));
        RewriteFile(f, 1);
    }
    FileMode = mode;
    SeekFile(f, FileSizeOf(f));
    const std::string bytes = line + "\r\n";
    uint32_t done = 0;
    BlockWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size()), done);
    CloseFile(f);
    TakeIOResult();
}

void Send(VhfState& s, const std::string& command) {
    // While MachineError is set, commands are dropped in both modes.
    if (MachineError != 0 || command.empty()) return;
    // This is the driver's own switch, not the global FileMode used for opening files.
    if (s.FileMode) {
        AppendToLog(command);
        return;
    }
    SendSerialCommandBytes(command);
}

void SendSpeed(VhfState& s) {
    if (s.SpeedWanted == s.SpeedSent) return;
    Send(s, "VS" + std::to_string(s.SpeedWanted) + ";");
    s.SpeedSent = s.SpeedWanted;
}

void Output(VhfState& s, int output, bool on) {
    // Output 1 is sent as number 3 and any other as number 1, so switching output 2 on sends
    // "!O1,1;".
    Send(s, std::string("!O") + (output == 1 ? "3" : "1") + "," + (on ? "1" : "0") + ";");
}

void Straight(VhfState& s, const TVectorRecord& p) {
    const TMachineRecord& m = s.Machine;
    const bool rapid = p.Op == 11;
    if (s.LastMoveKind != 0) {
        bool significant;
        if (s.LastWasStraight)
            significant = std::fabs(p.X - s.LastX) >= m.MinimumMove || std::fabs(p.Y - s.LastY) >= m.MinimumMove ||
                          std::fabs(p.Z - s.LastZ) >= m.MinimumMove;
        else
            significant = std::fabs(p.X - s.LastX) >= m.StepX || std::fabs(p.Y - s.LastY) >= m.StepY ||
                          std::fabs(p.Z - s.LastZ) >= m.StepZ;
        // A dropped point leaves the last position alone, so small moves add up: with a
        // MinimumMove of 0.05, X values of 0.02 and 0.04 are dropped and 0.06 is sent. After an
        // arc the motor step is the threshold instead. The first move after opening skips this
        // test.
        if (!significant) return;
    }
    const std::string X = Steps(p.X, m.StepX), Y = Steps(p.Y, m.StepY), Z = Steps(p.Z, m.StepZ);
    if (rapid) {
        s.LastMoveKind = 11;
        // A MaxFeed of 3 gives 3 / 0.06 * 1000 = 50000.
        s.SpeedWanted = static_cast<int32_t>(std::nearbyint(double(m.MaxFeed) / 0.06 * 1000.0));
        if (s.SpeedWanted != s.SpeedSent) {
            Send(s, "VS-" + std::to_string(s.SpeedWanted) + ";");
            s.SpeedSent = s.SpeedWanted;
        }
    } else {
        s.LastMoveKind = 12;
        // A rapid move overwrites SpeedWanted, so the working feed is taken again from
        // FeedSpeedWanted.
        s.SpeedWanted = s.FeedSpeedWanted;
        SendSpeed(s);
    }
    const bool cx = std::fabs(s.LastX - p.X) >= m.StepX;
    const bool cy = std::fabs(s.LastY - p.Y) >= m.StepY;
    const bool cz = std::fabs(s.LastZ - p.Z) >= m.StepZ;
    // The command names just the axes that moved by at least one step, except that a Z move
    // together with X or Y sends all three. The last branch also takes a move in which no axis
    // reaches a full step.
    if ((cx || cy) && cz)
        Send(s, "A3" + X + "," + Y + "," + Z + ";");
    else if (cx && cy)
        Send(s, "PA" + X + "," + Y + ";");
    else if (cx)
        Send(s, "XA" + X + ";");
    else if (cy)
        Send(s, "YA" + Y + ";");
    else
        Send(s, "ZA" + Z + ";");
    s.LastWasStraight = 1;
    s.LastX = p.X;
    s.LastY = p.Y;
    s.LastZ = p.Z;
}

void ArcCommand(VhfState& s, const TArcSpan& a) {
    const TMachineRecord& m = s.Machine;
    s.SpeedWanted = s.FeedSpeedWanted;
    SendSpeed(s);
    // The sweep is converted from radians to degrees with its sign reversed: a quarter turn of
    // +1.5708 is sent as -90. The command carries no Z, so LastZ stays as it was.
    Send(s, "AA" + Steps(a.CentreX, m.StepX) + "," + Steps(a.CentreY, m.StepY) + "," +
                VhfAngleText(-a.Sweep / 0.017453292519943295) + ";");
    s.LastWasStraight = 0;
    s.LastX = a.End.X;
    s.LastY = a.End.Y;
}

void SendInitFile(VhfState& s) {
    if (s.FileMode) {
        AppendToLog(kInitCaption);
        VhfInitFilePending = 0;
        return;
    }
    TFileVar f;
    AssignFile(f, WorkFilePath(kVhfInitFile));
    const uint8_t mode = FileMode;
    FileMode = 0;
    ResetFile(f, 1);
    FileMode = mode;
    if (TakeIOResult() != 0) {
        ShowWarning(GetMessageText(kMsgVhfInitFile, -39) + " " + kVhfInitFile + " " +
                    GetMessageText(kMsgVhfInitMissing, -29));
        // The pending flag stays set, so the next OpenVhf tries the file again.
        return;
    }
    WriteStatusLine(0, GetMessageText(kMsgInitCaption, -39), 261, 274);
    PurgeSerialInput();
    // Declared outside the loop so that a comment may run across two blocks.
    bool comment = false;
    char block[1000];
    for (;;) {
        uint32_t got = 0;
        BlockRead(f, block, sizeof block, got);
        for (uint32_t i = 0; i < got; ++i) {
            if (SerialStatus != kSerialOk) {
                MachineError = SerialLinkMachineError();
                break;
            }
            const char c = block[i];
            // Comments in braces, blanks and line ends are not sent: "PA 1,2;{x}" goes out as
            // "PA1,2;". A line end also closes a comment that has no closing brace.
            if (c == '\r' || c == '\n' || c == '}') comment = false;
            else if (c == ' ') continue;
            else if (c == '{') comment = true;
            else if (!comment) SendSerialByteWaiting(static_cast<uint8_t>(c));
        }
        if (got < sizeof block || SerialStatus != kSerialOk) break;
    }
    // Catches a failure on the last byte, after which the check inside the loop does not run
    // again.
    if (SerialStatus != kSerialOk && MachineError == 0) MachineError = SerialLinkMachineError();
    CloseFile(f);
    TakeIOResult();
    ClearStatusLine();
    VhfInitFilePending = 0;
}

}  // namespace

VhfState* CurrentVhfState() {
    // The type is checked before the cast, because MachineDriverState may hold the state of
    // another machine type.
    if (!MachineDriverState || MachineDriverState->MachineType != kMachineVhf) return nullptr;
    return static_cast<VhfState*>(MachineDriverState.get());
}

void RequestVhfInit() { VhfInitFilePending = 1; }

void ResetVhfDriver() { VhfInitFilePending = 1; }

void ShowVhfSetupNotice() {
    auto t = [](int16_t n) { return GetMessageText(n, -39); };
    std::string text;
    for (int16_t n = 3159; n <= 3165; n += 2) text += t(n) + " " + t(static_cast<int16_t>(n + 1)) + " ";
    text += t(3167) + " " + t(3168) + "\r\n\r\n" + t(3169) + "\r\n";
    for (int16_t n = 3170; n <= 3174; n += 2) text += t(n) + " " + t(static_cast<int16_t>(n + 1)) + " ";
    text += t(3176);
    ShowWarning(text);
}

std::string VhfAngleText(double degrees) {
    char text[64];
    std::snprintf(text, sizeof text, "%9.4f", degrees);
    std::string n = text;
    while (n.back() == '0') n.pop_back();
    // Four decimals are cut to what is needed: "-90.0000" becomes "-90" and "12.5000" becomes
    // "12.5". The decimal point stops the removal of zeros, so "100.0000" keeps its hundred.
    if (n.back() == '.') n.pop_back();
    n.erase(0, n.find_first_not_of(' '));
    // A tiny negative angle such as -0.00001 rounds to "-0.0000" and would otherwise be sent as
    // "-0".
    if (n == "-0") n = "0";
    return n;
}

void OpenVhf(const TMachineRecord& m) {
    if (!CurrentVhfState()) MachineDriverState = std::make_unique<VhfState>();
    VhfState& s = *CurrentVhfState();
    s.Machine = m;
    // The arc hold is set up once for each state, so the tolerance is not read again while the
    // same state is reopened.
    if (!s.HasBuffer) {
        s.HasBuffer = true;
        s.Hold = TArcHold{};
        s.Hold.Variant = TArcHold::Kind::Vhf;
        TGeneralSettings g{};
        ReadParamSection(kGeneralSection, &g, sizeof g);
        s.Hold.Tolerance = g.ArcFitTolerance;
        // The callbacks look up the current state on each call instead of keeping a pointer, which
        // would dangle once CloseVhf has released it.
        s.Hold.Straight = [](const TVectorRecord& p) {
            if (VhfState* v = CurrentVhfState()) Straight(*v, p);
        };
        s.Hold.Arc = [](const TArcSpan& a) {
            if (VhfState* v = CurrentVhfState()) ArcCommand(*v, a);
        };
    }
    // The two speeds differ by one so that the first feed move sends a speed even if no feed was
    // set.
    s.SpeedSent = 16667;
    s.SpeedWanted = s.FeedSpeedWanted = 16666;
    s.LastMoveKind = 0;
    s.LastX = s.LastY = s.LastZ = kVhfNoPosition;
    s.LastWasStraight = 1;
    s.RpmSent = 0;
    SerialStatus = kSerialOk;
    if (m.PortNumber == 0) {
        s.FileMode = 1;
        WriteStatusLine(1, GetMessageText(kMsgExportToFile, -39), 261, 274);
        TFileVar f;
        AssignFile(f, WorkFilePath(kVhfCommandLog));
        // Empties the log, so it holds the commands since the latest opening.
        RewriteFile(f, 1);
        CloseFile(f);
        TakeIOResult();
    } else {
        s.FileMode = 0;
        OpenSerialPort(m.PortNumber, m.MachineBaud, static_cast<char>(m.MachineParity), m.MachineStopBits,
                       m.MachineByteSize, m.MachineHandshake, m.MachineCharDelay);
        if (SerialStatus > 0) TakeSerialStatusIntoMachineError();
    }
    // Comes after the port or log is ready and before the outputs are switched, so the
    // initialisation goes out first.
    if (m.SendControllerInit == 'J' || VhfInitFilePending == 1) SendInitFile(s);
    if (m.AuxiliaryOutput1 == 'J') Output(s, 1, true);
    if (m.AuxiliaryOutput2 == 'J') Output(s, 2, true);
}

void FlushVhfHeld() {
    if (VhfState* s = CurrentVhfState(); s && s->HasBuffer) ArcHoldFlush(s->Hold);
}

void CloseVhf(const TMachineRecord& m) {
    VhfState* sp = CurrentVhfState();
    if (sp == nullptr) return;
    FlushVhfHeld();  // the end of the job goes out before the close
    VhfState& s = *sp;
    if (m.AuxiliaryOutput1 == 'J') Output(s, 1, false);
    if (m.AuxiliaryOutput2 == 'J') Output(s, 2, false);
    if (m.PortNumber != 0 && m.KeepPortOpen == 'N') CloseSerialPort();
    if (s.FileMode) {
        SignalError();
        platform::SleepMs(500);
        ClearStatusLine();
    }
    // Must stay last, because s refers to the object released here.
    MachineDriverState.reset();
}

void MoveVhf(const TMachineRecord& m, bool rapid, float x, float y, float z) {
    VhfState* s = CurrentVhfState();
    if (s == nullptr) return;
    s->Machine = m;
    const TVectorRecord p{static_cast<uint8_t>(rapid ? 11 : 12), x, y, z};
    // With a tolerance the point goes to the hold, which sends it later through Straight or
    // ArcCommand.
    if (s->Hold.Tolerance > 0)
        ArcHoldAddPoint(s->Hold, p);
    else if (MachineError == 0)
        Straight(*s, p);
}

void SetVhfSpindleSpeed(float rpm) {
    VhfState* s = CurrentVhfState();
    if (s == nullptr) return;
    const auto r = static_cast<int32_t>(std::nearbyint(rpm));
    if (r == s->RpmSent) return;
    // Held points belong to the old speed and must go out before the new one.
    FlushVhfHeld();
    s->RpmSent = r;
    Send(*s, "RV" + std::to_string(r) + ";");
}

void ChangeVhfTool(int16_t n) {
    VhfState* s = CurrentVhfState();
    if (s == nullptr) return;
    FlushVhfHeld();
    Send(*s, "RM0;");
    // The command counts tools from 0, so tool 5 is sent as "SP4,1;"; 0 or less sends "SP;"
    // without a number.
    Send(*s, n >= 1 ? "SP" + std::to_string(n - 1) + ",1;" : std::string("SP;"));
    Send(*s, "!H0;");
    Send(*s, "!H0;");
    // The position before the change no longer counts, so the next move is measured against
    // kVhfNoPosition.
    s->LastX = s->LastY = s->LastZ = kVhfNoPosition;
    if (s->RpmSent > 0) {
        Send(*s, "RM1;");
        // Sent directly, because SetVhfSpindleSpeed would skip a value equal to RpmSent.
        Send(*s, "RV" + std::to_string(s->RpmSent) + ";");
    }
}

void SwitchVhfSpindle(bool on) {
    VhfState* s = CurrentVhfState();
    if (s == nullptr) return;
    FlushVhfHeld();
    Send(*s, on ? "RM1;" : "RM0;");
}

void SetVhfFeed(float feed) {
    VhfState* s = CurrentVhfState();
    if (s == nullptr) return;
    const auto a = static_cast<int32_t>(std::nearbyint(double(feed) * 1000.0));
    // Held points are sent at the old feed. The new one goes out with the next feed move, not
    // here.
    if (a != s->SpeedSent) FlushVhfHeld();
    s->SpeedWanted = s->FeedSpeedWanted = a;
}

}  // namespace zevo

/*
 * Translates moves, feeds, spindle and tool calls into the text commands of three machine types
 * and passes them through Send, which writes them to the log or to the serial port.
 * OpenGravoRoland places the state in MachineDriverState and CloseGravoRoland deletes it; the
 * calls in between do nothing when no state of these types is there. Feed calls just note the
 * wanted speed, and the next move sends it if it differs from the last one sent. The state also
 * remembers the last position sent, so that moves too short for the machine can be dropped.
 */
#include "machine/GravoRolandDriver.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "machine/SerialLink.h"
#include "platform/Window.h"
#include "ui/StatusLine.h"
#include "ui/TextLists.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// The question after a run into the log file: the word "file", the name, the question.
constexpr int16_t kMsgFile = 692, kMsgOpenQuestion = 5518;

GravoRolandState* S() { return CurrentGravoRolandState(); }

// The nearest whole number as text, halves to the even one.
std::string Whole(double v) { return std::to_string(static_cast<long long>(std::nearbyint(v))); }

// An empty command or a set MachineError drops the command without a report, so callers need no
// check of their own. In file mode the log is opened, extended and closed again for each command,
// which leaves it complete up to the last one if the run breaks off.
void Send(const GravoRolandState& s, const std::string& command) {
    if (MachineError != 0 || command.empty()) return;
    if (s.FileMode) {
        TFileVar f;
        const std::string name = WorkFilePath(GravoRolandLogName(s.MachineType));
        AssignFileChecked(f, name);
        // The plain FileMode is the global open mode, not the state's member of the same name. It
        // is set to 2, reading and writing, for this one reset and then put back, because other
        // file code depends on it.
        const uint8_t mode = FileMode;
        FileMode = 2;
        ResetFileChecked(f, 1, 2);
        FileMode = mode;
        if (!f.IsOpen()) return;
        // The file was opened with records of 1 byte, so its size is also the position just behind
        // the last byte.
        SeekFile(f, FileSizeOf(f));
        const std::string bytes = command + "\r\n";
        uint16_t done = 0;
        BlockWriteChecked(f, bytes.data(), static_cast<uint16_t>(bytes.size()), done);
        CloseFileChecked(f);
        return;
    }
    SendSerialCommandBytes(command);
}

// The upper limit is raised to at least the lower one because std::clamp is undefined for crossed
// limits. With a minimum of 5000 and a maximum of 0, a request for 8000 gives 5000.
int32_t LimitedRpm(const TMachineRecord& m, float rpm) {
    const float low = m.MinSpindleSpeed, high = m.MaxSpindleSpeed;  // copies of packed fields
    const float r = std::clamp(rpm, low, std::max(low, high));
    return static_cast<int32_t>(std::nearbyint(r));
}

// Sends SpeedWanted but leaves SpeedSent alone; the caller has to set it afterwards, or the same
// speed goes out again before the next move.
void SpeedCommands(GravoRolandState& s) {
    const std::string n = Whole(s.SpeedWanted);
    if (s.MachineType == kMachineRoland2D) {
        Send(s, "^VS" + n);
        Send(s, "!VZ" + n);
    } else {
        Send(s, "V " + n);
        if (s.MachineType == kMachineRoland3D) Send(s, "F " + n);
    }
}

}  // namespace

// The type number is checked before the cast, since MachineDriverState may hold the state of
// another driver.
GravoRolandState* CurrentGravoRolandState() {
    if (!MachineDriverState || !IsGravoRoland(MachineDriverState->MachineType)) return nullptr;
    return static_cast<GravoRolandState*>(MachineDriverState.get());
}

std::string GravoRolandLogName(uint8_t type) {
    return type == kMachineGravograph ? "MKontr_Gravo.DAT" : "MKontr_Roland.DAT";
}

void OpenGravoRoland(const TMachineRecord& m) {
    // A state of the same type left from an earlier opening is kept, which is why the fields are
    // set again below instead of relying on their initial values.
    if (!S() || S()->MachineType != m.MachineType) MachineDriverState = std::make_unique<GravoRolandState>(m.MachineType);
    GravoRolandState& s = *S();
    s.SpeedSent = m.MaxFeed / 0.06f;
    s.SpeedWanted = s.FeedWanted = s.SpeedSent;
    // Kind 0 means that no move has been sent yet; MoveGravoRoland then skips its minimum distance
    // test.
    s.LastMoveKind = 0;
    s.LastX = s.LastY = s.LastZ = -10000.0f;
    s.SpindleIsOn = 0;
    if (m.PortNumber == 0) {
        s.FileMode = 1;
        WriteStatusLine(1, GetMessageText(kMsgExportToFile, -39), 261, 274);
        TFileVar f;
        AssignFileChecked(f, WorkFilePath(GravoRolandLogName(m.MachineType)));
        // Creates the log or empties an old one. Send opens it with a reset and appends, so the
        // file has to exist before the first command.
        RewriteFileChecked(f, 1);
        if (f.IsOpen()) CloseFileChecked(f);
    } else {
        s.FileMode = 0;
    }
    // Cleared first so that a status left by an earlier connection is not taken for a failure of
    // this one.
    SerialStatus = kSerialOk;
    if (m.PortNumber != 0) {
        OpenSerialPort(m.PortNumber, m.MachineBaud, static_cast<char>(m.MachineParity), m.MachineStopBits,
                       m.MachineByteSize, m.MachineHandshake, m.MachineCharDelay);
        if (SerialStatus > 0) TakeSerialStatusIntoMachineError();
    }
    const bool stop = m.StopBetweenRepeats == 'J';
    const std::string n = Whole(s.SpeedWanted);
    switch (m.MachineType) {
        case kMachineGravograph:
            Send(s, "^DF");
            if (stop) Send(s, "!NR");
            // With the stop wanted, 1 makes the first call of ChangeGravoRolandTool pass without
            // commands.
            s.FirstToolDone = stop ? 1 : 0;
            // The starting speed goes out here because SpeedSent already holds it; the first move
            // at this speed would not send it.
            Send(s, "V " + n);
            break;
        case kMachineRoland3D:
            if (stop) Send(s, "!NR");
            s.FirstToolDone = stop ? 1 : 0;
            Send(s, "V " + n);
            Send(s, "F " + n);
            break;
        default:
            s.FirstToolDone = stop ? 1 : 0;
            Send(s, "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;");
            Send(s, "!RC20000;!MC1;");
            Send(s, "!PZ0,4250;");
            Send(s, "!PZ-100,200;");
            Send(s, "^VS" + n);
            Send(s, "!VZ" + n);
            break;
    }
}

void MoveGravoRoland(const TMachineRecord& m, bool rapid, float x, float y, float z) {
    GravoRolandState* sp = S();
    if (sp == nullptr) return;
    GravoRolandState& s = *sp;
    const bool flat = s.MachineType == kMachineRoland2D;
    // A dropped move does not change the stored position, so short steps add up: with a
    // MinimumMove of 0.01 and steps of 0.004 along X, the third one is 0.012 away and goes out.
    // The 2D type ignores Z here, as its commands carry none.
    if (s.LastMoveKind != 0) {
        const bool moved = std::fabs(s.LastX - x) >= m.MinimumMove || std::fabs(s.LastY - y) >= m.MinimumMove ||
                           (!flat && std::fabs(s.LastZ - z) >= m.MinimumMove);
        if (!moved) return;
    }
    // Positions become whole motor steps: 10 with a StepX of 0.01 gives 1000. The step sizes must
    // not be 0.
    const std::string X = Whole(double(x) / m.StepX), Y = Whole(double(y) / m.StepY);
    if (!flat) {
        const std::string Z = z == 0.0f ? std::string("0") : Whole(-double(z) / m.StepZ);
        if (rapid) {
            s.LastMoveKind = 11;
            s.SpeedWanted = m.MaxFeed / 0.06f;
        } else {
            s.LastMoveKind = 12;
            // Taken from FeedWanted, not from the last speed, so cutting resumes at its own feed
            // after a rapid move.
            s.SpeedWanted = s.FeedWanted;
        }
        // The speed command must come before the move it applies to. Repeating an unchanged speed
        // is avoided.
        if (s.SpeedWanted != s.SpeedSent) {
            SpeedCommands(s);
            s.SpeedSent = s.SpeedWanted;
        }
        Send(s, "Z " + X + " " + Y + " " + Z);
    } else {
        std::string prefix;
        // On the 2D type a rapid move is a pen-up move and sends no speed, so SpeedSent still
        // describes the last cutting feed.
        if (rapid) {
            s.LastMoveKind = 11;
            prefix = "^PU";
        } else {
            s.SpeedWanted = s.FeedWanted;
            if (s.SpeedWanted != s.SpeedSent) {
                SpeedCommands(s);
                s.SpeedSent = s.SpeedWanted;
            }
            s.LastMoveKind = 10;
            prefix = "^PD";
        }
        Send(s, prefix + X + "," + Y + ";");
    }
    s.LastX = x;
    s.LastY = y;
    s.LastZ = z;
}

void SetGravoRolandFeed(const TMachineRecord& /*machine*/, float feed, bool alongZ) {
    GravoRolandState* s = S();
    if (s == nullptr) return;
    if (s->MachineType == kMachineRoland2D) {
        s->SpeedWanted = s->FeedWanted = feed;
        return;
    }
    // Feeds along Z are limited to 50 on the 3D types; the 2D branch above has returned by then
    // and takes the feed unchanged.
    if (alongZ) feed = std::min(feed, 50.0f);
    s->FeedWanted = feed;
    if (feed != s->SpeedSent) s->SpeedWanted = feed;
}

void SetGravoRolandSpindleSpeed(const TMachineRecord& m, float rpm) {
    GravoRolandState* s = S();
    if (s == nullptr || m.SpindleControl != 'J') return;
    if (s->MachineType == kMachineRoland3D) Send(*s, "!RC " + std::to_string(LimitedRpm(m, rpm)));
    else if (s->MachineType == kMachineRoland2D) Send(*s, "!RC" + std::to_string(LimitedRpm(m, rpm)));
}

void SwitchGravoRolandSpindle(const TMachineRecord& m, bool on) {
    GravoRolandState* s = S();
    if (s == nullptr) return;
    switch (s->MachineType) {
        case kMachineGravograph:
            // This type alone keeps track of the spindle, so repeated calls send one command.
            // Switching off is not tied to SpindleControl, but needs an earlier switch-on from
            // here.
            if (on && m.SpindleControl == 'J' && !s->SpindleIsOn) {
                Send(*s, "! 1");
                s->SpindleIsOn = 1;
            } else if (!on && s->SpindleIsOn) {
                Send(*s, "! 0");
                s->SpindleIsOn = 0;
            }
            break;
        case kMachineRoland3D: Send(*s, on ? "!MC 1" : "!MC 0"); break;
        default: Send(*s, on ? "!MC1" : "!MC0"); break;
    }
}

void ChangeGravoRolandTool(const TMachineRecord& m) {
    GravoRolandState* s = S();
    if (s == nullptr) return;
    if (m.ToolChangeCommand == 'J' && s->FirstToolDone == 0) {
        switch (s->MachineType) {
            case kMachineGravograph:
                // The spindle is switched around the stop through the function, so it restarts
                // only where SpindleControl allows it. The two Roland branches leave it off, and
                // the caller has to start it again.
                SwitchGravoRolandSpindle(m, false);
                Send(*s, "!NR");
                SwitchGravoRolandSpindle(m, true);
                break;
            case kMachineRoland3D:
                Send(*s, "!MC 0");
                Send(*s, "!NR");
                break;
            default:
                Send(*s, "!MC0");
                Send(*s, "^PU");
                Send(*s, "!NR");
                break;
        }
    }
    // Only one change can be skipped after opening. The far-off position makes the next move go
    // out even if it leads to the place where the last one ended.
    s->FirstToolDone = 0;
    s->LastX = s->LastY = s->LastZ = -10000.0f;
}

void CloseGravoRoland(const TMachineRecord& m) {
    GravoRolandState* sp = S();
    if (sp == nullptr) return;
    GravoRolandState& s = *sp;
    switch (s.MachineType) {
        case kMachineGravograph: Send(s, "H"); break;
        case kMachineRoland3D:
            Send(s, "!ZM 0");
            Send(s, "!ZM 0");
            break;
        default:
            Send(s, "^PU;!MC0;");
            Send(s, "!PZ0,4250;^PU;");
            break;
    }
    // Done after the closing commands above, which still need the port.
    if (m.PortNumber != 0 && m.KeepPortOpen == 'N') CloseSerialPort();
    if (s.FileMode) {
        const std::string log = GravoRolandLogName(s.MachineType);
        ClearStatusLine();
        SignalError();
        platform::SleepMs(500);
        if (AskYesNo(GetMessageText(kMsgFile, -39) + " \"" + log + "\"\r\n" + GetMessageText(kMsgOpenQuestion, -39)))
            OpenTextFileIfExists(WorkFilePath(log));
    }
    // Comes last, because s refers to the object that is deleted here.
    MachineDriverState.reset();
}

}  // namespace zevo

/*
 * Turns machine moves, spindle, tool and output requests into controller commands on the serial
 * link, and reads back probe and position answers. OpenKuhlmann creates the shared state that the
 * other entry points look up through CurrentKuhlmannState, and Close or Abort destroys it. Moves
 * either go straight to the line or wait in the arc hold, whose callbacks later send them, so
 * calls that change feed, spindle or outputs generally flush the hold first to keep the order of
 * the job. Link errors are latched in MachineError, which lets a chain of sends run without a
 * check after each one.
 */
#include "machine/KuhlmannDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "machine/SerialLink.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

// Entry k is the highest rpm of code k + 1, so the named bound at index 121 belongs to code 122.
// The values must stay ascending, because the search takes the first one that is large enough.
constexpr int32_t kBounds[126] = {
    7250,  7300,  7350,  7400,  7450,  7500,  7550,  7600,  7650,  7700,  7760,  7820,  7880,  7940,  8000,  8100,
    8200,  8300,  8400,  8500,  8560,  8620,  8680,  8740,  8800,  8880,  8960,  9040,  9120,  9200,  9240,  9280,
    9320,  9360,  9400,  9480,  9560,  9640,  9720,  9800,  9900,  10000, 10120, 10260, 10300, 10460, 10620, 10780,
    10940, 11100, 11220, 11340, 11460, 11580, 11700, 11840, 11980, 12120, 12260, 12400, 12560, 12720, 12880, 13040,
    13200, 13380, 13560, 13740, 13920, 14100, 14320, 14540, 14760, 14980, 15200, 15520, 15840, 16180, 16500, 16800,
    17080, 17360, 17640, 17920, 18200, 18540, 18880, 19220, 19560, 19900, 20320, 20740, 21160, 21580, 22000, 22200,
    22400, 22600, 22800, 23000, 23540, 24080, 24620, 25160, 25700, 26420, 27140, 27860, 28580, 29300, 30900, 32500,
    33550, 34600, 35800, 37000, 38350, 39700, 41200, 43000, 44700, kKuhlmannCode122Bound, 48700, 51300, 53800, 58500};

std::string Number(float v) { return TrimLeading(FormatNumber(0, 3, v)); }

bool Failed() { return MachineError != 0; }

// Moves a link error into MachineError and clears the link's own status. MachineError then stays
// set until the next OpenKuhlmann resets it.
void TakeStatus() {
    if (SerialStatus != kSerialOk) {
        MachineError = SerialLinkMachineError();
        SerialStatus = kSerialOk;
    }
}

// The status is taken before each byte, so a failure in the middle of a text drops the rest of it.
void Send(const std::string& text) {
    for (char c : text) {
        if (Failed()) return;
        TakeStatus();
        if (Failed()) return;
        SendSerialByteWaiting(static_cast<uint8_t>(c));
    }
    // Picks up a failure of the last byte, which the loop has no later pass to notice.
    TakeStatus();
}

// Gives 0 once the link has failed, so a loop waiting for a certain byte must test Failed() as
// well or it would not end.
uint8_t ReadByte() {
    if (Failed()) return 0;
    const uint8_t b = ReadSerialByte();
    TakeStatus();
    return b;
}

void Output(int n, bool on) { Send("FK" + std::to_string(n) + (on ? "E" : "A") + " "); }
void Dwell(float seconds) { Send("FT " + FormatNumber(4, 2, seconds) + " "); }

void SendSpeed(KuhlmannState& s) {
    if (s.SpeedWanted == s.SpeedSent) return;
    Send("V " + Number(s.SpeedWanted) + "\r\n");
    s.SpeedSent = s.SpeedWanted;
}

// Drops a move that is less than one step away on all three axes. The distance counts from the
// last position sent, so small moves add up: with a step of 0.01, X 0.004 and 0.008 are dropped
// and 0.012 goes out.
void Straight(KuhlmannState& s, const TVectorRecord& p) {
    const TMachineRecord& m = s.Machine;
    if (Failed()) return;
    if (!(std::fabs(s.LastX - p.X) >= m.StepX || std::fabs(s.LastY - p.Y) >= m.StepY ||
          std::fabs(s.LastZ - p.Z) >= m.StepZ))
        return;
    // The rapid feed stays in SpeedWanted, so a cutting move that follows runs at it unless
    // SetKuhlmannFeed is called in between.
    if (p.Op == 11) s.SpeedWanted = m.RapidFeed;
    SendSpeed(s);
    Send("Z " + Number(p.X) + " " + Number(p.Y) + " " + Number(-p.Z) + "\r\n");
    s.LastX = p.X;
    s.LastY = p.Y;
    s.LastZ = p.Z;
}

// The span's angles are in radians and go out in degrees: a sweep of pi/2 becomes 90. The command
// names neither centre nor end, so the machine must already stand at the arc's start. LastZ stays,
// as an arc does not change the height.
void ArcCommand(KuhlmannState& s, const TArcSpan& a) {
    SendSpeed(s);
    constexpr double kDeg = 0.017453292519943295;
    Send("AB " + Number(static_cast<float>(a.StartAngle / kDeg)) + " " + Number(static_cast<float>(a.Sweep / kDeg)) +
         " " + Number(a.Radius) + "\r\n");
    s.LastX = a.End.X;
    s.LastY = a.End.Y;
}

// Steps per millimetre, the inverse of the step size: 0.01 gives 100. An axis with step 0 gets 0
// instead of a division by zero.
std::string Resolutions(const TMachineRecord& m) {
    auto r = [](float step) { return TrimLeading(FormatNumber(10, 5, step != 0 ? 1.0f / step : 0.0f)); };
    return r(m.StepX) + " " + r(m.StepY) + " " + r(m.StepZ) + " " + r(m.StepA);
}

// Op 12 keeps the speed set by the caller, and the direct call bypasses the arc hold, so the move
// is sent before the probe input is asked.
void Probe(KuhlmannState& s, float x, float y, float z) {
    Straight(s, TVectorRecord{12, x, y, z});
}

}  // namespace

// The type is tested before the cast because MachineDriverState may belong to another driver; the
// result is then null, as it is with no driver open.
KuhlmannState* CurrentKuhlmannState() {
    if (!MachineDriverState || MachineDriverState->MachineType != kMachineKuhlmann) return nullptr;
    return static_cast<KuhlmannState*>(MachineDriverState.get());
}

// An rpm between two bounds takes the higher one: 10,050 lies above 10,000 (code 42) and gets code
// 43, whose bound is 10,120.
int KuhlmannSpeedCode(int32_t rpm) {
    if (rpm <= 7200) return 0;
    if (rpm > 58500) return 127;
    for (int k = 0; k < 126; ++k)
        if (kBounds[k] >= rpm) return k + 1;
    return 127;
}

// A number that is absent from the answer leaves 0 in its place, so an empty answer gives 0, 0, 0.
TVectorRecord ParseKuhlmannPosition(const std::string& answer) {
    float values[3] = {0, 0, 0};
    auto isNumberChar = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; };
    size_t at = 0;
    for (float& v : values) {
        while (at + 1 < answer.size() && !isNumberChar(answer[at])) ++at;
        size_t end = at;
        while (end < answer.size() && isNumberChar(answer[end])) ++end;
        const std::string run = answer.substr(at, end - at);
        char* stop = nullptr;
        const float value = std::strtof(run.c_str(), &stop);
        // The whole run must be one number: "1-2" counts as 0, not as 1.
        v = (!run.empty() && stop == run.c_str() + run.size()) ? value : 0.0f;
        at = end;
    }
    return TVectorRecord{10, values[0], values[1], values[2]};
}

void FlushKuhlmannHeld() {
    if (KuhlmannState* s = CurrentKuhlmannState(); s && s->HasBuffer) ArcHoldFlush(s->Hold);
}

// An already open state is kept, together with its arc hold. The arc tolerance is therefore read
// once per state, and a changed setting takes effect only after a close or abort.
void OpenKuhlmann(const TMachineRecord& m) {
    if (!CurrentKuhlmannState()) MachineDriverState = std::make_unique<KuhlmannState>();
    KuhlmannState& s = *CurrentKuhlmannState();
    s.Machine = m;
    if (!s.HasBuffer) {
        s.HasBuffer = true;
        s.Hold = TArcHold{};
        s.Hold.Variant = TArcHold::Kind::Kuhlmann;
        TGeneralSettings g{};
        ReadParamSection(kGeneralSection, &g, sizeof g);
        s.Hold.Tolerance = g.ArcFitTolerance;
        // The callbacks look up the state when they run instead of capturing it, so they do
        // nothing once it has been destroyed.
        s.Hold.Straight = [](const TVectorRecord& p) {
            if (KuhlmannState* k = CurrentKuhlmannState()) Straight(*k, p);
        };
        s.Hold.Arc = [](const TArcSpan& a) {
            if (KuhlmannState* k = CurrentKuhlmannState()) ArcCommand(*k, a);
        };
    }
    // Old errors are cleared before the port is opened, so that a failure to open is not wiped
    // out.
    SerialStatus = kSerialOk;
    MachineError = 0;
    s.SpeedSent = 0;
    s.SpeedWanted = 1.0f;
    // Far outside normal travel, so the first move passes the step test in Straight; the 0 in
    // SpeedSent likewise makes the first speed go out.
    s.LastX = s.LastY = s.LastZ = -10000.0f;
    OpenSerialPort(m.PortNumber, m.MachineBaud, static_cast<char>(m.MachineParity), m.MachineStopBits,
                   m.MachineByteSize, m.MachineHandshake, m.MachineCharDelay);
    TakeStatus();
    if (Failed()) return;
    SerialBusyThreshold = 20000;
    Send(std::string(30, '\x04') + " GN ZD ");
    if (Failed()) return;
    Send(Resolutions(m) + "\r\n");
    if (Failed()) return;
    auto travel = [](float v) { return TrimLeading(FormatNumber(10, 3, v)); };
    Send(travel(m.TravelX) + " " + travel(m.TravelY) + " " + travel(m.TravelZ) + " " + travel(m.TravelA) + "\r\n");
    if (Failed()) return;
    Send(std::string(1, '\x03'));
    if (Failed()) return;
    Send("OE");
    // Waits for the complete answer line and discards it; the remaining setup is sent only after
    // the controller has replied.
    while (!Failed() && ReadByte() != '\n') {}
    if (Failed()) return;
    Send("KD " + Resolutions(m) + " 3 1000\r\n");
    if (Failed()) return;
    Send("KS ");
    Output(9, false);
    Output(8, false);
    Send("KB 0 0 R 0\r\n");
    Send("VV\r\n");
    if (Failed()) return;
    SerialBusyThreshold = 2000;
    if (m.AuxiliaryOutput1 == 'J') Output(8, true);
    if (m.AuxiliaryOutput2 == 'J') Output(9, true);
}

void CloseKuhlmann(const TMachineRecord& m) {
    if (CurrentKuhlmannState()) {
        FlushKuhlmannHeld();  // the end of the job goes out before the close
        Output(8, false);
        Output(9, false);
        if (!Failed() && m.StopAtClose == 'J') Send("STOP");
        MachineDriverState.reset();
    }
    CloseSerialPort();
}

// Moves still in the arc hold are discarded with the state, not sent. The port stays open; a later
// CloseKuhlmann finds no state and just closes it.
void AbortKuhlmann() {
    if (!CurrentKuhlmannState()) return;
    if (!Failed()) Send("\x1b O*H\n");
    Output(8, false);
    Output(9, false);
    MachineDriverState.reset();
    if (!Failed()) Send("\x1b O*A\n");
}

// With a tolerance the move may be sent only later, by the hold's callbacks. They read steps and
// rapid feed from the state, which is why the machine record is copied on each call.
void MoveKuhlmann(const TMachineRecord& m, bool rapid, float x, float y, float z) {
    KuhlmannState* s = CurrentKuhlmannState();
    if (s == nullptr || Failed()) return;
    s->Machine = m;
    const TVectorRecord p{static_cast<uint8_t>(rapid ? 11 : 12), x, y, z};
    if (s->Hold.Tolerance > 0)
        ArcHoldAddPoint(s->Hold, p);
    else
        Straight(*s, p);
}

void SetKuhlmannSpindleSpeed(float rpm) {
    if (!CurrentKuhlmannState()) return;
    FlushKuhlmannHeld();
    const int32_t r = static_cast<int32_t>(std::lround(rpm));
    // Values up to 127 are taken as ready speed codes: 100 sends code 100, while 10,000 is looked
    // up and sends 42. From 128 to 7,200 the code is 0.
    const int code = rpm <= 127 ? r : KuhlmannSpeedCode(r);
    Send("FD " + std::to_string(code) + "\r\n");
}

void ChangeKuhlmannTool(const TMachineRecord& m, int16_t tool) {
    if (!CurrentKuhlmannState()) return;
    if (m.ToolChanger != 'J') Send("WZ " + std::to_string(tool) + "\n");
}

void ReleaseKuhlmannTool(const TMachineRecord& m) {
    if (!CurrentKuhlmannState()) return;
    FlushKuhlmannHeld();
    Send("FKSA\r\n");
    Output(6, true);
    // ClampDwell is in milliseconds and the dwell in seconds: 1500 waits 1.5.
    Dwell(m.ClampDwell / 1000.0f);
}

void ClampKuhlmannTool(const TMachineRecord& m) {
    if (!CurrentKuhlmannState()) return;
    Output(6, false);
    Dwell(m.ClampDwell / 1000.0f);
}

void SwitchKuhlmannSpindle(bool on) {
    if (!CurrentKuhlmannState()) return;
    FlushKuhlmannHeld();
    Send(on ? "FKT 11 E 3.00 0.00 FKSE\r\n" : "FKSA\r\n");
}

void SetKuhlmannFeed(float feed) {
    KuhlmannState* s = CurrentKuhlmannState();
    if (s == nullptr) return;
    // From mm/s to m/min: 50 becomes 3.
    const float f = feed * 0.06f;
    // Held moves take SpeedWanted at the time they are sent, so they must go out before it
    // changes.
    if (f != s->SpeedSent) FlushKuhlmannHeld();
    s->SpeedWanted = f;
}

void SuspendKuhlmannOutputs(const TMachineRecord& m) {
    if (!CurrentKuhlmannState() || Failed()) return;
    FlushKuhlmannHeld();
    Send("FKSA\r\n");
    Output(8, false);
    Output(9, false);
    Output(7, true);
    // SpindleDwell is already in seconds; the wait lasts at least one second even when it is set
    // to 0.
    Dwell(std::max(m.SpindleDwell, 1.0f));
    if (m.SendWaitCommands == 'J') Send("LW 1 0 3 ");
}

void ResumeKuhlmannOutputs(const TMachineRecord& m) {
    if (!CurrentKuhlmannState() || Failed()) return;
    Send("FKT 11 E 3.00 0.00 FKSE\r\n");
    Output(7, false);
    if (m.AuxiliaryOutput1 == 'J') Output(8, true);
    if (m.AuxiliaryOutput2 == 'J') Output(9, true);
    Dwell(std::max(m.SpindleDwell, 1.0f));
    if (m.SendWaitCommands == 'J') Send("LW 2 0 3 ");
}

// Searches downwards from MeasureZ with ever finer steps. On contact it goes back one step and
// continues with the next size. With MeasureZ 0 and contact from 3.328, it touches at 4, 3.5, 3.4,
// 3.34 and 3.33, and returns 3.33.
float MeasureKuhlmannToolLength(const TMachineRecord& m) {
    KuhlmannState* s = CurrentKuhlmannState();
    if (s == nullptr) return 0.0f;
    s->Machine = m;
    FlushKuhlmannHeld();
    Straight(*s, TVectorRecord{11, m.MeasureX, m.MeasureY, 0});
    const float remembered = s->SpeedSent;
    s->SpeedWanted = m.MeasureFeed;
    Probe(*s, m.MeasureX, m.MeasureY, m.MeasureZ);
    float z = m.MeasureZ, travel = 0;
    int i = 0;
    bool touched = false;
    while (!Failed()) {
        z += kKuhlmannProbeSteps[i];
        travel += kKuhlmannProbeSteps[i];
        // Tested before the move, so the probe is not sent deeper than MeasureTravel below
        // MeasureZ.
        if (travel > m.MeasureTravel) break;
        Probe(*s, m.MeasureX, m.MeasureY, z);
        Send("LI 5 ");
        uint8_t b = 0;
        // Skips other bytes of the answer, such as line ends, until the input's digit arrives.
        do b = ReadByte();
        while (!Failed() && b != '0' && b != '1');
        if (b == '1' && !Failed()) continue;  // no contact yet
        touched = touched || b == '0';
        // Back to the last depth without contact; the next probe starts from there with the finer
        // step.
        z -= kKuhlmannProbeSteps[i];
        travel -= kKuhlmannProbeSteps[i];
        ++i;
        if (i > 4) break;
    }
    MoveKuhlmann(m, true, m.MeasureX, m.MeasureY, 0);
    s->SpeedWanted = remembered;
    // A probe that touched nothing within the travel measured nothing: 0, as after a failure.
    return Failed() || !touched ? 0.0f : z + 0.005f;
}

// The point stays untouched when no state is open or the link has already failed. Otherwise it is
// overwritten, even if the query ends without a proper answer.
void ReadKuhlmannPosition(TVectorRecord& point) {
    if (!CurrentKuhlmannState() || Failed()) return;
    std::string answer;
    for (int tries = 0;; ++tries) {
        Send("OT");
        answer.clear();
        while (!Failed()) {
            const uint8_t b = ReadSerialByteUntilKey();
            TakeStatus();
            if (Failed() || b == '\n') break;
            answer += static_cast<char>(b);
        }
        ClearStatusLine();
        // An answer that does not begin with "OT" is thrown away and the query repeated, until a
        // failure, Escape or 1,001 queries.
        if (answer.rfind("OT", 0) == 0 || Failed() || tries >= 1000 || EscapePressed()) break;
    }
    point = ParseKuhlmannPosition(answer);
}

}  // namespace zevo

// The direct HP-GL output: whole jobs sent to the pseudo-terminal peer of the serial-link
// tests (which records every byte), the dialect writers on their own, the channel's
// buffer and destinations, and hp2xx reading what dialects -1 and 2 write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "machine/HpglChannel.h"
#include "machine/HpglDialects.h"
#include "machine/HpglOutput.h"
#include "machine/OutputSettingsPages.h"
#include "machine/SerialLink.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/Hp2xx.h"
#include "support/PtyPeer.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kPi = std::numbers::pi_v<float>;

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// A tool-header record of op 152 or 153 holding a short text.
TVectorRecord TextRec(uint8_t op, const std::string& text) {
    // The text travels in the twelve bytes of the record's three coordinates: a length byte first,
    // then up to eleven characters, the rest zero. "V60" becomes 3, 'V', '6', '0' and eight zero
    // bytes, so the floats of such a record mean nothing as numbers.
    TVectorRecord r{op, 0, 0, 0};
    char data[12] = {};
    data[0] = static_cast<char>(text.size());
    std::memcpy(data + 1, text.data(), std::min<size_t>(text.size(), 11));
    std::memcpy(&r.X, data, sizeof data);
    return r;
}

// Reads the settings from the parameter store each time instead of keeping a copy, so a check on
// the result sees what the code under test has stored. The usual pattern is to read, change one
// member and hand the record to Store, which leaves the other members as they were.
TOutputSettings Stored() {
    TOutputSettings s{};
    ReadParamSection(kOutputSettingsSection, &s, sizeof s);
    return s;
}
void Store(const TOutputSettings& s) { WriteParamSection(kOutputSettingsSection, &s, sizeof s); }

// CR LF shown as a line end, the control character 3 as "<ETX>".
std::string Transcript(const std::string& bytes) {
    std::string out;
    // Only a CR directly followed by LF is folded; a lone CR or LF passes through unchanged and
    // would show up in a comparison. The bound on i + 1 keeps a CR at the very end from reading
    // past the string.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else if (bytes[i] == '\x03') {
            out += "<ETX>";
        } else {
            out += bytes[i];
        }
    }
    return out;
}

// Fixture for two kinds of test. Whole jobs go through WriteMachineHpgl to the peer, a file or the
// spooler. The writers are also called on their own between StartWriterRun and Written, where they
// work on the global HpglRun and leave their bytes in its buffer.
class HpglOutputTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        script::MoveMouse(1000, 700);
        // The store has to be loaded before Stored can read the section that is changed below.
        LoadParamStore();
        TOutputSettings s = Stored();
        // Destination 'N' sends a job to the serial port; the tests of the other destinations
        // switch to 'J' for a file or 'D' for the printer. Port 1 is the number the peer is
        // attached as. With a step of 0.01 mm a coordinate of 10 mm is written as 1000, the scale
        // of most expected streams.
        s.OutputPort = 1;
        s.OutputHandshake = kHandshakeNoneChoice;
        s.OutputDestination = 'N';
        s.CoordinateSeparator = ',';
        s.PlotterStep = 0.01f;
        Store(s);
    }
    void TearDown() override {
        // A test that ends early may leave the port open, so it is closed here, while peer_ still
        // exists: members are destroyed after TearDown.
        CloseSerialPort();
        ProgramFolderTest::TearDown();
    }

    // A run with the buffer as destination (no file open: nothing is flushed).
    static void StartWriterRun(int16_t dialect, float step, char separator = ',') {
        // The reset comes first because it would otherwise undo the members set below. It also
        // clears what an earlier run left in HpglRun, such as the last move and the last speed, on
        // which the writers decide whether to write anything.
        ResetHpglChannel();
        HpglRun.Dialect = dialect;
        HpglRun.Settings = Stored();
        HpglRun.Settings.PlotterStep = step;
        HpglRun.Settings.CoordinateSeparator = static_cast<uint8_t>(separator);
        HpglRun.Destination = kHpglToFile;
    }
    // The length is taken from Fill, not from a terminating zero. Reading does not empty the
    // buffer, so a test that wants only the next output sets Fill to 0 first.
    static std::string Written() { return Transcript(std::string(HpglRun.Buffer, HpglRun.Fill)); }

    // A job of the records sent to the peer; the stream as received.
    std::string JobToPeer(const std::vector<TVectorRecord>& records, int16_t dialect) {
        test::WriteRecordFile(Path("JOB.TMP"), records);
        WriteMachineHpgl("JOB.TMP", "", dialect);
        EXPECT_FALSE(SerialPortOpen);
        // The result holds everything the peer has received since it was attached, not just this
        // job. A test that sends several jobs has to cut off the earlier bytes itself.
        return Transcript(peer_.Settled());
    }

    test::PtyPeer peer_;
};

// ---- The small job in every dialect --------------------------------------------------------------

// Two tools, lines, an arc, points in space, a move in space, both include markers (only
// the start file exists, named in other case) and a rotary value.
std::vector<TVectorRecord> SmallJob() {
    // The numbers can be followed into the streams. Feeds are in m/min: 1.5 is 25 mm/s and 0.6 is
    // 10 mm/s, which dialect 7 writes as VS25 and VS10. Depths add up: 0.3 + 1.0 of record 156
    // gives 130 steps, and the point in space at 0.5 gives 150. The arc turns half a circle about
    // (20, 15) from (20, 10) to (20, 20); dialects 4, 9 and 14 write it as AA, the others as a
    // straight line to its end. The rotary 90 appears in dialect 17 alone, as 9000.
    return {
        TextRec(152, "V60"),
        Rec(155, 0, 0, 0.6f),
        Rec(156, 1.5f, 0.3f, 1.0f),
        Rec(157, 18000, 0, 0),
        Rec(11, 10, 10),
        Rec(10, 20, 10),
        Rec(19, 20, 15, kPi),
        Rec(10, 20, 20),
        Rec(128, 0, 1),
        TextRec(152, "K30"),
        Rec(157, 24000, 0, 2),
        Rec(11, 30, 30),
        Rec(12, 31, 30, 0.5f),
        Rec(12, 32, 31, 0.8f),
        Rec(27, 40, 40, -2),
        Rec(128, 0, 2),
        Rec(128, -1, 90),
    };
}

// One expected stream per dialect, in the form Transcript gives it, together with the plotter step
// it was worked out for. Dialect 4 has 0.0025, so 10 mm is 4000 there: a stored step too far from
// that value is replaced with a warning box, which this job does not answer.
struct DialectCase {
    int16_t dialect;
    float step;
    const char* stream;
};

// clang-format off
const DialectCase kDialectCases[] = {
{-1, 0.01f,
"IN;PA;\n"
"PU1000,1000;\n"
"VS2;\n"
"PD2000,1000;\n"
"PD2000,2000;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"PU2000,2000;\n"
"SP2;\n"
"PU3000,3000;\n"
"PD3100,3000;\n"
"PD3200,3100;\n"
"PU4000,4000;\n"
"PU0,0;\n"
"SP0;\n"},
{0, 0.01f,
";IN;MC1;\n"
"MR1000,1000,-50;\n"
"MR0,0,50;\n"
"MR0,0,130;\n"
"MR1000,0,0;\n"
"MR0,1000,0;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"MR0,0,-130;\n"
"MR1000,1000,0;\n"
"MR100,0,150;\n"
"MR100,100,30;\n"
"MR800,900,-380;\n"
"MR0,0,150;\n"
"MR-4000,-4000,0;\n"
"MC0\n"},
{2, 0.01f,
"IN;PU;MC1;\n"
"PR 1000,1000;\n"
"PD; PR 0,0;\n"
"PR 1000,0;\n"
"PR 0,1000;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"PU; PR 0,0;\n"
"PU;SW1;ZS1;130;SP1;\n"
"PR 1000,1000;\n"
"PD; PR 100,0;\n"
"PR 100,100;\n"
"800,900;\n"
"PU; PR 0,0;\n"
"PR -4000,-4000;\n"
"MC0\n"},
{5, 0.01f,
":P50,0,1667,0,1667,W0,R1000,1000,P100,30,1000,0,1000,V0,0,130,P100,30,2500,0,2500,V1000,0,0,V0,1000,0,"
"IN-START\n"
"ZWEITE ZEILE\n"
"W0,R2000,2000,W0,S0,DK30,T,S1,W0,R3000,3000,V100,0,150,V100,100,30,"
"<ETX>D1,1,0,P300,100,1500,0,800,B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S10000,10000,;;;;;;;;;;;;;"},
{1, 0.01f,
"PA;\n"
"PU1000,1000;\n"
"PU1000,1000;\n"
"VS60;\n"
"Z1000,1000,-130;\n"
"VS150;\n"
"Z2000,1000,-130;\n"
"Z2000,2000,-130;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"PU2000,2000;\n"
"PU2000,2000;\n"
"N;\n"
"PU3000,3000;\n"
"VS150;\n"
"Z3100,3000,-150;\n"
"Z3200,3100,-180;\n"
"Z4000,4000,200;\n"
"PU4000,4000;\n"
"PU0,0;\n"
"SP;\n"},
{3, 0.01f,
"PA;\n"
"PU1000,1000;\n"
"PU1000,1000;\n"
"VS60;\n"
"Z1000,1000,-130;\n"
"VS150;\n"
"Z2000,1000,-130;\n"
"Z2000,2000,-130;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"PU2000,2000;\n"
"PU2000,2000;\n"
"SP2;\n"
"PU3000,3000;\n"
"VS150;\n"
"Z3100,3000,-150;\n"
"Z3200,3100,-180;\n"
"Z4000,4000,200;\n"
"PU4000,4000;\n"
"PU0,0;\n"
"SP;\n"},
{4, 0.0025f,
"IN5000;KO2;NS100;@E;I3;SM0010;SS0011;\n"
"BT0,1,0;\n"
"E3;RS0,18000;I3;\n"
"PU;PA4000,4000,-200;\n"
"PA4000,4000,0;\n"
"VS10;\n"
"PD;PA4000,4000,520;\n"
"VS25;\n"
"PD;PA8000,4000,520;\n"
"AA8000,6000,180;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"PU;PA8000,8000,0;\n"
"BT2,1,0;\n"
"PA8000,8000,-200;\n"
"E3;RS2,24000;I3;\n"
"PA12000,12000,0;\n"
"PD;PA12400,12000,600;\n"
"PA12800,12400,720;\n"
"16000,16000,-800;\n"
"E3;EJ0,0;\n"},
{6, 0.01f,
"PA;SP1;ZT1;VF16.6;\n"
"MF1000,1000,-50;\n"
"MF1000,1000,-100;\n"
"VW1.0;\n"
"MW1000,1000,30;\n"
"VW2.5;\n"
"MW2000,1000,30;\n"
"MW2000,2000,30;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"MF2000,2000,-100;\n"
"MF3000,3000,-100;\n"
"VW2.5;\n"
"MW3100,3000,50;\n"
"MW3200,3100,80;\n"
"MW4000,4000,-200;\n"
"MF4000,4000,-50;\n"
"MF0,0,-50;\n"
"ZT0;\n"},
{7, 0.01f,
"DF;IN;ZP0;IP;SC;IW;RO;VS;!MC1;\n"
"ZM1000,1000,-50;\n"
"ZM1000,1000,0;\n"
"VS10;\n"
"!VZ10;\n"
"ZM1000,1000,130;\n"
"VS25;\n"
"!VZ25;\n"
"ZM2000,1000,130;\n"
"ZM2000,2000,130;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"ZM2000,2000,0;\n"
"ZM2000,2000,-50;\n"
"!MC0;SP2;!MC1;\n"
"ZM3000,3000,0;\n"
"ZM3100,3000,150;\n"
"ZM3200,3100,180;\n"
"ZM4000,4000,-200;\n"
"ZM4000,4000,-50;\n"
"ZM0,0,-50;\n"
"!MC0;\n"},
{8, 0.01f,
"!MC 1\n"
"!RC 20000\n"
"!MC 0\n"
"!ZM 0\n"
"!NR\n"
"!MC 1\n"
"!RC 18000\n"
"V 100\n"
"F 100\n"
"Z 1000,1000,50\n"
"Z 1000,1000,100\n"
"V 10\n"
"F 10\n"
"Z 1000,1000,-30\n"
"V 25\n"
"F 25\n"
"Z 2000,1000,-30\n"
"Z 2000,2000,-30\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"V 100\n"
"F 100\n"
"Z 2000,2000,100\n"
"!MC 0\n"
"!ZM 0\n"
"!NR\n"
"!MC 1\n"
"!RC 24000\n"
"Z 3000,3000,100\n"
"V 25\n"
"F 25\n"
"Z 3100,3000,-50\n"
"Z 3200,3100,-80\n"
"Z 4000,4000,200\n"
"V 100\n"
"F 100\n"
"Z 4000,4000,50\n"
"!MC 0\n"
"Z 0,0,50\n"
"!ZM 0\n"
"!ZM 0\n"},
{9, 0.01f,
";IN;ZZ1;PA;\n"
"PU1000,1000,-50;\n"
"SF100;\n"
"PD1000,1000,-100;\n"
"SF10;\n"
"PD1000,1000,30;\n"
"SF25;\n"
"PD2000,1000,30;\n"
"AA2000,1500,180;\n"
"PD2000,2000,30;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"PU2000,2000,-100;\n"
"PU2000,2000,-50;\n"
"SP2;\n"
"ZO100,24000;\n"
"SF100;\n"
"PD3000,3000,-100;\n"
"SF25;\n"
"PD3100,3000,50;\n"
"PD3200,3100,80;\n"
"4000,4000,-200;\n"
"PU4000,4000,-50;\n"
"PU0,0,-50;\n"
"SP0;\n"},
{10, 0.01f,
"T0;\n"
"/T0 FrS=0 FWi=0 SnR=0 FEt=0.3 VXY=1500 VEZ=600 Spd=18000  V60\\;\n"
"GA1000,-1000;\n"
"RVS18000;\n"
"GA1000,-1000,-50;\n"
"OS2,1;\n"
"OS3,1;\n"
"GA1000,-1000,-100;\n"
"VS10000;\n"
"PA1000,-1000,30;\n"
"VS25000;\n"
"PA2000,-1000,30;\n"
"PA2000,-2000,30;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"GA2000,-2000,-100;\n"
"T2;\n"
"/T2 FrS=0 FWi=0 SnR=0 FEt=0.3 VXY=1500 VEZ=600 Spd=24000  K30\\;\n"
"GA3000,-3000;\n"
"RVS24000;\n"
"GA3000,-3000,-100;\n"
"OS2,1;\n"
"OS3,1;\n"
"PA3100,-3000,50;\n"
"PA3200,-3100,80;\n"
"GA4000,-4000,-200;\n"
"GA4000,-4000,-50;\n"
"RVS0;\n"
"OS2,0;\n"
"OS3,0;\n"
"T0;\n"
"GA0,0,-50;\n"},
{11, 0.01f,
"IN;\n"
"PU;\n"
"!MC1;\n"
"!PZ0,100;\n"
"!VZ5;\n"
"PA1000,1000;\n"
"VS10\n"
"PD;ZM1000,1000,30;\n"
"VS25\n"
"ZM2000,1000,30;\n"
"ZM2000,2000,30;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"PU;PA2000,2000;\n"
"SP2;\n"
"PA3000,3000;\n"
"PD;ZM3100,3000,50;\n"
"ZM3200,3100,80;\n"
"!PZ0,1000;\n"
"SP;\n"},
{12, 0.01f,
"IN;PA;\n"
"!MC1;\n"
"!DR 0;\n"
"PU 0,0;\n"
"VS0;\n"
"PU1000,1000;\n"
"VS25;\n"
"PD2000,1000;\n"
"PD2000,2000;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"PU2000,2000;\n"
"SP2;\n"
"VS25;!VZ10;!PZ30;\n"
"PU3000,3000;\n"
"PD3100,3000;\n"
"PD3200,3100;\n"
"PU4000,4000;\n"
"PU0,0;\n"
"SP0;\n"},
{13, 0.01f,
"^DF\n"
"!NR\n"
"! 0\n"
"V 38\n"
"PU 1000,1000\n"
"PU 1000,1000\n"
"V 10\n"
"Z 1000,1000,-30\n"
"V 25\n"
"Z 2000,1000,-30\n"
"Z 2000,2000,-30\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"V 38\n"
"PU 2000,2000\n"
"! 0\n"
"!NR\n"
"! 2\n"
"V 38\n"
"PU 3000,3000\n"
"V 25\n"
"Z 3100,3000,-50\n"
"Z 3200,3100,-80\n"
"V 38\n"
"PU 4000,4000\n"
"PU 0,0\n"
"! 0\n"
"H\n"},
{14, 0.01f,
"IN;\n"
"ZD0;\n"
"PA;\n"
"VS30\n"
"VZ30\n"
"PU1000,1000\n"
"VS9\n"
"VZ9\n"
"PZ1000,1000,30\n"
"VS23\n"
"VZ23\n"
"PZ2000,1000,30\n"
"AA2000,1500,180;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"NR;\n"
"VS30\n"
"VZ30\n"
"PU3000,3000\n"
"VS23\n"
"VZ23\n"
"PZ3100,3000,50\n"
"PZ3200,3100,80\n"
"VS30\n"
"VZ30\n"
"PU3200,3100\n"
"PU0,0\n"
"XP;\n"},
{15, 0.01f,
"DS1;\n"
"PA;PU;\n"
"PB2,0;\n"
"PB4,1;\n"
"AS1,1;\n"
"ZP100,30;\n"
"PA1000,1000;\n"
"VS1.0;\n"
"PD1000,1000;\n"
"VS2.5;\n"
"PA2000,1000;\n"
"PA2000,2000;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"PU2000,2000;\n"
"SP2;\n"
"ZT1;\n"
"SD0;\n"
"ZP100,30;\n"
"PA3000,3000;\n"
"VS2.5;\n"
"PD3100,3000;\n"
"PA3200,3100;\n"
"ZP100,30;\n"
"PU4000,4000;\n"
"PA0,0;\n"
"ZT0;\n"
"PB2,0;PB4,0;\n"
"SD0;\n"},
{16, 0.01f,
"^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;\n"
"!RC20000;!MC1;\n"
"!PZ0,4250;\n"
"!MC 0\n"
"^PU\n"
"!NR\n"
"!MC 1\n"
"!RC18000\n"
"!PZ-100,200;\n"
"^PU1000,1000;\n"
"^VS10\n"
"!VZ10\n"
"^PD1000,1000;\n"
"^VS25\n"
"!VZ25\n"
"^PD2000,1000;\n"
"^PD2000,2000;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"^PU2000,2000;\n"
"!MC 0\n"
"^PU\n"
"!NR\n"
"!MC 1\n"
"!RC24000\n"
"^PU3000,3000;\n"
"^PD3100,3000;\n"
"^PD3200,3100;\n"
"^PU4000,4000;\n"
"^PU0,0;\n"
"^PU;!MC0;\n"
"!PZ0,4250;^PU;\n"},
{17, 0.01f,
"/Blank# -1\\;\n"
"/\\;\n"
"T10;\n"
"OS4,1;\n"
"T0;\n"
"/T0 FrS=0 FWi=0 SnR=0 FEt=0.3 VXY=1500 VEZ=600 Spd=18000  V60\\;\n"
"GA0,0;\n"
"GA-1000,-1000;\n"
"OS2,1;\n"
"RVS18000;\n"
"GA-1000,-1000,-50;\n"
"GA,,-100;\n"
"VS10000;\n"
"PA,,30;\n"
"VS25000;\n"
"PA-2000;\n"
"PA,-2000;\n"
"IN-START\n"
"ZWEITE ZEILE\n"
"GA,,-100;\n"
"T2;\n"
"/T2 FrS=0 FWi=0 SnR=0 FEt=0.3 VXY=1500 VEZ=600 Spd=24000  K30\\;\n"
"GA0,0;\n"
"GA-3000,-3000;\n"
"OS2,1;\n"
"RVS24000;\n"
"GA-3000,-3000;\n"
"PA-3100,,50;\n"
"PA-3200,-3100,80;\n"
"GA-4000,-4000,-200;\n"
"GV,,0;\n"
"GA,,,9000;\n"
"GV,,0;\n"
"RVS0;\n"
"OS2,0;\n"
"T0;\n"
"OS4,0;\n"
"T20;\n"},
};
// clang-format on

TEST_F(HpglOutputTest, EachDialectWritesTheSmallJobAsItsCommandSet) {
    // The number must match OutputPort as stored by SetUp.
    peer_.AttachAs(1);
    // The start file answers the marker 128, 0, 1. No end file is written, so the marker 128, 0, 2
    // adds nothing to the streams.
    test::WriteFileText(Path("ERGAENZSTART.PLT"), "IN-START\r\nZWEITE ZEILE\r\n");
    for (const DialectCase& c : kDialectCases) {
        SCOPED_TRACE(c.dialect);
        TOutputSettings s = Stored();
        s.PlotterStep = c.step;
        Store(s);
        // The option forms of dialects 4, 6, 9, 10 and 15 are taken as they stand.
        if (c.dialect == 4 || c.dialect == 6 || c.dialect == 9 || c.dialect == 10 || c.dialect == 15)
            script::PressKey(platform::VK_F1);
        // The peer goes on collecting across the loop, so the length before the job marks where
        // its own stream begins. The key for the option form is already queued at this point,
        // because the form opens inside the job.
        const size_t before = peer_.Received().size();
        JobToPeer(SmallJob(), c.dialect);
        EXPECT_EQ(SerialStatus, 0);
        const std::string stream = Transcript(peer_.Settled().substr(before));
        EXPECT_EQ(stream, c.stream) << "dialect " << c.dialect << ":\n" << stream;
    }
}


// ---- Moves, speeds and number forms -------------------------------------------------------------------

TEST_F(HpglOutputTest, SmallStepsAreSkippedKeepingOrUpdatingTheLastMove) {
    // Dialect -1 keeps the last move on a skip: the second step is measured from 0.
    StartWriterRun(-1, 0.01f);
    // The step is 0.01 mm. The move to 0.008 is shorter and is dropped; 0.017 is then 1.7 steps
    // from the kept position 0 and is written as 2.
    WriteHpglMove(10, 0, 0, 0);
    WriteHpglMove(10, 0.008f, 0, 0);
    WriteHpglMove(10, 0.017f, 0, 0);
    EXPECT_EQ(Written(), "PD0,0;\nPD2,0;\n");
    // Dialect 15 takes the skipped position all the same: neither step is written.
    StartWriterRun(15, 0.01f);
    // The same three moves: 0.008 is dropped but becomes the last position, so the next move
    // measures 0.017 - 0.008 = 0.009, again under the step. Small moves therefore never add up to
    // a written one here, while LastMove still follows the true position.
    WriteHpglMove(10, 0, 0, 0);
    WriteHpglMove(10, 0.008f, 0, 0);
    WriteHpglMove(10, 0.017f, 0, 0);
    EXPECT_EQ(Written(), "PD0,0;\n");
    EXPECT_FLOAT_EQ(HpglRun.LastMove.X, 0.017f);
}

TEST_F(HpglOutputTest, MoveAndSpeedFormsOfSingleDialects) {
    // Each run is a lambda without captures, which converts to a plain function pointer. It needs
    // no arguments because the writers take their state from the global HpglRun.
    struct Case {
        const char* name;
        int16_t dialect;
        float step;
        void (*run)();
        const char* written;
    };
    // Speeds are given in m/min. 1.5 is 25 mm/s for the Mimaki, while 5.0 would be about 83 mm/s
    // and is cut to 30 for VISION. In the case of halves, 0.025 and 0.035 mm are 2.5 and 3.5 steps
    // and go to 2 and 4. In dialect 17 a coordinate that has not changed leaves its place between
    // the commas empty, so only the 1 mm in Z is written.
    const Case cases[] = {
        {"vhf writes Y negated", 10, 0.001f, [] { WriteHpglMove(10, 1, 2.5f, 0.25f); }, "PA1000,-2500,250;\n"},
        {"Mimaki speed in mm/s", 7, 0.01f, [] { WriteHpglSpeed(1.5f); }, "VS25;\n!VZ25;\n"},
        {"equal speed writes nothing", 7, 0.01f, [] { WriteHpglSpeed(1.5f); WriteHpglSpeed(1.5f); },
         "VS25;\n!VZ25;\n"},
        {"VISION speed limited to 30", 14, 0.01f, [] { WriteHpglSpeed(5.0f); }, "VS30\nVZ30\n"},
        {"halves to even", -1, 0.01f, [] { WriteHpglMove(11, 0.025f, 0.035f, 0); }, "PU2,4;\n"},
        {"relative moves never skip", 0, 0.01f, [] { WriteHpglMove(10, 0, 0, 0); }, "MR0,0,0;\n"},
        {"only Z changed leaves X and Y empty", 17, 0.01f, [] { WriteHpglMove(10, 0, 0, 1); }, "PA,,100;\n"},
        {"Portatec after a speed change", 4, 0.0025f,
         [] {
             // The first move writes nothing here. The speed 1.2 m/min gives VS20, and the move
             // after it carries an extra PD; ahead of its own PU;. The last move has no speed
             // change before it and gets the plain PD; form. At 0.0025 mm per step 1 mm is 400.
             WriteHpglMove(11, 0, 0, 0);
             WriteHpglSpeed(1.2f);
             WriteHpglMove(11, 1, 0, 0);
             WriteHpglMove(10, 2, 0, 0);
         },
         "VS20;\nPD;PU;PA400,0,0;\nPD;PA800,0,0;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run for each case, since the last speed and position would otherwise carry over:
        // the VS25 of one Mimaki case would silence the same speed in the next.
        StartWriterRun(c.dialect, c.step);
        c.run();
        EXPECT_EQ(Written(), c.written);
    }
    // Both neighbours are covered: 2.5 goes down and 3.5 goes up, each to the even number, and the
    // sign makes no difference. Rounding halves upwards would give 3 for the first.
    EXPECT_EQ(FormatRoundedInt(2.5f), "2");
    EXPECT_EQ(FormatRoundedInt(3.5f), "4");
    EXPECT_EQ(FormatRoundedInt(-2.5f), "-2");
    // Trailing zeros go only behind the decimal point, and the point goes with them when nothing
    // is left: 90 must not become 9.
    EXPECT_EQ(FormatTrimmed4(1.25f), "1.25");
    EXPECT_EQ(FormatTrimmed4(90.0f), "90");
    EXPECT_EQ(FormatTrimmed4(-12.5f), "-12.5");
}

TEST_F(HpglOutputTest, ArcsOfDialectNineEndAboutTheRoundedCentre) {
    StartWriterRun(9, 0.01f);
    // Puts the tool at (10, 0), the point the arc starts from; the arc record itself holds only
    // the centre and the angle.
    WriteHpglMove(10, 10, 0, 0);
    // The centre X of 0.004 mm is 0.4 steps and is written as 0. The controller turns about what
    // it was sent, so the position kept must use that centre too. A quarter turn from (10, 0)
    // about (0, 0) ends at (0, 10); about the unrounded centre it would end at (0.004, 9.996),
    // which the tolerance of 1e-4 below rejects.
    HpglRun.ArcMarker = Rec(19, 0.004f, 0, kPi / 2);
    WriteHpglArc();
    // The centre is written as 0,0 and the position goes a quarter turn about it.
    EXPECT_EQ(Written(), "PD1000,0,0;\nAA0,0,90;\n");
    // An Op of 0 means that no arc is waiting. The marker has to be cleared once it is used, or
    // the same arc would be pending again.
    EXPECT_EQ(HpglRun.ArcMarker.Op, 0);
    EXPECT_NEAR(HpglRun.LastMove.X, 0, 1e-4);
    EXPECT_NEAR(HpglRun.LastMove.Y, 10, 1e-4);
    // Other dialects drop the arc.
    StartWriterRun(-1, 0.01f);
    // The marker is cleared here as well, although dialect -1 writes nothing for it, so that a
    // dropped arc cannot stay pending.
    HpglRun.ArcMarker = Rec(19, 1, 1, 1);
    WriteHpglArc();
    EXPECT_EQ(Written(), "");
    EXPECT_EQ(HpglRun.ArcMarker.Op, 0);
}

TEST_F(HpglOutputTest, ToolChangesOfRolandAndMultiCam) {
    // Roland 3D limits the spindle to 8000..30000 and keeps the limited value.
    StartWriterRun(8, 0.01f);
    // Calling for the tool that is already current writes only the spindle speed, with no stop and
    // no tool command. The request of 45000 is cut to 30000, and the limited value replaces the
    // one in HpglRun.
    HpglRun.CurrentTool = 1;
    HpglRun.Spindle = 45000;
    WriteHpglToolChange(1);
    EXPECT_EQ(Written(), "!RC 30000\n");
    EXPECT_EQ(HpglRun.Spindle, 30000);
    // Empties the buffer so that the second check sees only the second change. This one goes from
    // tool 1 to 2 and brings the full sequence: spindle off, lift, tool command, spindle on and
    // the speed, raised from 6000 to 8000.
    HpglRun.Fill = 0;
    HpglRun.Spindle = 6000;
    WriteHpglToolChange(2);
    EXPECT_EQ(Written(), "!MC 0\n!ZM 0\n!NR\n!MC 1\n!RC 8000\n");
    // MultiCam with its switch off names the tool.
    StartWriterRun(9, 0.01f);
    // With the switch at 'N' the change adds a TCInsert line with the tool's name, whose trailing
    // blanks are cut off. The SP number is not the argument: 3 is passed and SP1 is written.
    HpglRun.Settings.Dialect9Switch = 'N';
    HpglRun.ToolName = "V60  ";
    HpglRun.Spindle = 18000;
    HpglRun.LastMove.Op = 0;
    WriteHpglToolChange(3);
    EXPECT_EQ(Written(), "SP1;\nTCInsert V60;\nZO100,18000;\n");
    // The change also leaves word for the next move, which is why the flag is checked besides the
    // text.
    EXPECT_TRUE(HpglRun.FirstMovePending);
}

// ---- The channel ------------------------------------------------------------------------------------

TEST_F(HpglOutputTest, ALineThatWouldNotFitIsPrecededByAFlush) {
    StartWriterRun(-1, 0.01f);
    HpglRun.OutputName = Path("FLUSH.PLT");
    // The flush needs an open file to go to; StartWriterRun alone leaves the bytes in the buffer.
    OpenHpglDestination();
    ASSERT_TRUE(HpglRun.FileOpen);
    // Fills the buffer in pieces of at most 255 bytes: nineteen whole ones make 4845, and the last
    // is shortened to 55 so that the fill lands on exactly 4900.
    WriteHpglRaw(std::string(255, 'a'));
    while (HpglRun.Fill < 4900) WriteHpglRaw(std::string(std::min(255, 4900 - HpglRun.Fill), 'a'));
    ASSERT_EQ(HpglRun.Fill, 4900);
    WriteHpglLine(std::string(97, 'b'));  // 99 bytes: 4900 < 5000 - 99, no flush
    EXPECT_EQ(HpglRun.Fill, 4999);
    // Setting the fill back drops the 99 bytes just added, so both lines are tried from the same
    // level.
    HpglRun.Fill = 4900;
    WriteHpglLine(std::string(99, 'b'));  // 101 bytes: 4900 >= 5000 - 101, the buffer goes first
    EXPECT_EQ(HpglRun.Fill, 101);
    CloseHpglDestination();
    // The file holds the 4900 bytes written by the flush and the 101 bytes written at the close.
    // The dropped line is not part of the count.
    EXPECT_EQ(test::ReadFileBytes(Path("FLUSH.PLT")).size(), 4900u + 101u);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(HpglOutputTest, ShortWritesSetError102InBothChannels) {
    StartWriterRun(-1, 0.01f);
    HpglRun.OutputName = Path("SHORT.PLT");
    OpenHpglDestination();
    // The short line stays in the buffer, so the first write to the file happens at the close. The
    // fault is set after the open and therefore meets that write.
    WriteHpglLine("IN;");
    platform::InjectFault(platform::FileOp::Write, 1, 112, "SHORT.PLT");
    // The answer must be queued before the close, which shows its box and waits for a reply before
    // it returns.
    script::PushBoxAnswer(platform::IDOK);  // the closing report
    CloseHpglDestination();
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    platform::ClearFaults();

    TLaserChannel laser;
    laser.OutputName = Path("LASER.TXT");
    OpenLaserDestination(laser);
    WriteLaserLine(laser, "LASER");
    // Clears what the first half may have left, so that the 102 checked below can only come from
    // the laser flush.
    CalcErrorCode = 0;
    platform::InjectFault(platform::FileOp::Write, 1, 112, "LASER.TXT");
    FlushLaserBuffer(laser);
    EXPECT_EQ(CalcErrorCode, 102);
    // The fault is lifted before the close, so that closing the laser file is not disturbed by it.
    platform::ClearFaults();
    CloseLaserDestination(laser);
}

// ---- Jobs ------------------------------------------------------------------------------------------

TEST_F(HpglOutputTest, AJobOfOneRecordWritesTheStartBlockAlone) {
    peer_.AttachAs(1);
    // With a single record neither a move nor the end block follows the start block: there is no
    // PU0,0; and no SP0;.
    EXPECT_EQ(JobToPeer({Rec(157, 1000, 0, 1)}, -1), "IN;PA;\n");
    // The job also remembers its dialect in the stored settings, even when it writes so little.
    // The unary plus passes the macro a plain value instead of a reference to the record's member.
    EXPECT_EQ(+Stored().LastHpglDialect, -1);
}

TEST_F(HpglOutputTest, DialectSeventeenTurnsACopyAndLeavesTheInputAlone) {
    peer_.AttachAs(1);
    const std::vector<TVectorRecord> job = {Rec(11, 1, 2), Rec(10, 3, 4), Rec(12, 5, 6, 1)};
    test::WriteRecordFile(Path("JOB.TMP"), job);
    // The bytes are kept for comparison because the half turn negates X and Y; done in place, it
    // would spoil the caller's job file. The turned copy is a working file and must be gone once
    // the job ends.
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("JOB.TMP"));
    WriteMachineHpgl("JOB.TMP", "", 17);
    const std::string stream = Transcript(peer_.Settled());
    EXPECT_EQ(test::ReadFileBytes(Path("JOB.TMP")), before);
    EXPECT_FALSE(test::PosixFileExists(Path(kHpglNegatedFile)));
    // The half turn: the first contour start at (-1, -2).
    EXPECT_NE(stream.find("GA-100,-200;"), std::string::npos) << stream;
}

TEST_F(HpglOutputTest, PortatecKeepsAStepNearItsOwnAndForcesAnother) {
    // A stored step of 0.0028 is 0.0003 away from Portatec's 0.0025 and stays. 0.0032 is 0.0007
    // away and is replaced, with a message box that names the new value.
    const struct {
        float stored;
        float kept;
        bool warned;
    } cases[] = {{0.0028f, 0.0028f, false}, {0.0032f, 0.0025f, true}};
    test::WriteRecordFile(Path("JOB.TMP"), {Rec(11, 0, 0), Rec(10, 1, 0)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TOutputSettings s = Stored();
        s.PlotterStep = c.stored;
        Store(s);
        // The list of shown boxes grows over both cases, so the number is compared with the count
        // before the job.
        const size_t boxes = script::BoxesShown().size();
        if (c.warned) script::PushBoxAnswer(platform::IDOK);
        // Cancelling the form stops the output but not the correction of the step, which is stored
        // in either case. That is what the next check relies on.
        script::TypeChar(27);  // the option form is cancelled: nothing is written
        WriteMachineHpgl("JOB.TMP", "", 4);
        EXPECT_FLOAT_EQ(+Stored().PlotterStep, c.kept);
        ASSERT_EQ(script::BoxesShown().size(), boxes + (c.warned ? 1 : 0));
        if (c.warned) {
            EXPECT_NE(script::BoxesShown().back().text.find("0.0025"), std::string::npos);
        }
    }
}

TEST_F(HpglOutputTest, APeerThatGoesAwayEndsTheJobWithMessage1612) {
    peer_.AttachAs(1);
    std::vector<TVectorRecord> job = {Rec(128, 0, 0), Rec(11, 0, 0)};
    // Lines through a grid 100 points wide. Neighbouring points are at least 1 mm apart, so none
    // is dropped as a small step, and the stream is far longer than the 300 bytes after which the
    // peer leaves: the break falls in the middle of the job.
    for (int i = 0; i < 20000; ++i) job.push_back(Rec(10, static_cast<float>(i % 100), static_cast<float>(i / 100)));
    test::WriteRecordFile(Path("JOB.TMP"), job);
    // The job blocks this thread until it ends, so the peer has to be closed from another one.
    std::thread closer([this] {
        peer_.WaitForBytes(300);
        peer_.CloseMaster();
    });
    script::PushBoxAnswer(platform::IDOK);
    WriteMachineHpgl("JOB.TMP", "", -1);
    // Joined before the peer's data is read, so that the two threads no longer share it.
    closer.join();
    // A failed job must still give the port back, or the next one could not open it.
    EXPECT_FALSE(SerialPortOpen);
    const std::string received = peer_.Received();
    EXPECT_EQ(received.find("SP0;"), std::string::npos) << "no end block";
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_NE(script::BoxesShown().back().text.find("Schnittstelle"), std::string::npos);
}

TEST_F(HpglOutputTest, FileAndPrinterDestinations) {
    test::WriteRecordFile(Path("JOB.TMP"), {Rec(11, 1, 1), Rec(10, 2, 1)});
    // A file: named in the save dialog, whose folder is remembered.
    TOutputSettings s = Stored();
    s.OutputDestination = 'J';
    Store(s);
    // The dialog's answer is queued beforehand, since the job opens the dialog and waits for it.
    script::FileDialogAccept(Path("OUT.PLT"));
    WriteMachineHpgl("JOB.TMP", "", -1);
    EXPECT_EQ(Transcript(test::ReadFileText(Path("OUT.PLT"))),
              "IN;PA;\nPU100,100;\nVS1;\nPD200,100;\nPU200,100;\nPU0,0;\nSP0;\n");
    // The printer: the spool file in the program folder is handed over and deleted; a name
    // the caller gives is handed over and kept.
    s.OutputDestination = 'D';
    Store(s);
    // Static, because the lambda below captures nothing and can still use variables of static
    // storage.
    static std::vector<std::string> spooled;
    static std::vector<std::string> contents;
    SpoolFileToPrinterTestSeam = [](const std::string& name) {
        spooled.push_back(name);
        // The program's names use backslashes.
        std::string posix = name;
        std::replace(posix.begin(), posix.end(), '\\', '/');
        // The contents are read during the hand-over; the spool file no longer exists once the job
        // returns.
        contents.push_back(test::ReadFileText(posix));
    };
    WriteMachineHpgl("JOB.TMP", "", -1);
    WriteMachineHpgl("JOB.TMP", Path("GIVEN.PRN"), -1);
    // The hook is global and would otherwise catch the print jobs of later tests.
    SpoolFileToPrinterTestSeam = nullptr;
    ASSERT_EQ(spooled.size(), 2u);
    EXPECT_EQ(spooled[0], ProgramFolder + kHpglSpoolFile);
    EXPECT_EQ(spooled[1], Path("GIVEN.PRN"));
    // This text has not gone through Transcript, so the line end counts as two bytes.
    EXPECT_EQ(contents[0].substr(0, 8), "IN;PA;\r\n");
    EXPECT_FALSE(test::PosixFileExists(Path(kHpglSpoolFile)));
    EXPECT_TRUE(test::PosixFileExists(Path("GIVEN.PRN")));
    // Command 3109 turns the printer back into a file.
    script::FileDialogAccept(Path("AGAIN.PLT"));
    // Starts from the stored 'D' and needs a file name all the same, so the destination is changed
    // to 'J' and stays so in the settings.
    ExportMachineHpgl("JOB.TMP");
    EXPECT_EQ(Stored().OutputDestination, 'J');
    EXPECT_TRUE(test::PosixFileExists(Path("AGAIN.PLT")));
}

// ---- The settings pages ------------------------------------------------------------------------------

TEST_F(HpglOutputTest, PortPageStoresKnownParitiesInUpperCase) {
    // A known letter is stored as a capital. An unknown one such as x is not taken, and the 'E'
    // set before the page opens remains.
    const struct {
        const char* typed;
        uint8_t stored;
    } cases[] = {{"o", 'O'}, {"x", 'E'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TOutputSettings s = Stored();
        // Set anew for each case; the 'O' stored by the first would otherwise be what the second
        // starts from.
        s.OutputParity = 'E';
        Store(s);
        // The whole input is queued before the page opens. Two Enters pass the fields ahead of the
        // parity, Ctrl+Y empties the field, and F1 ends the form and takes its values.
        script::TypeChar('\r');
        script::TypeChar('\r');
        script::TypeControlLetter('y');
        script::TypeText(c.typed);
        script::TypeChar('\r');
        script::PressKey(platform::VK_F1);
        EditOutputPortSettings();
        EXPECT_EQ(Stored().OutputParity, c.stored);
    }
}

TEST_F(HpglOutputTest, OptionsPageUpperCasesTheExtensionAndNormalisesThePrinter) {
    // One Enter leads to the extension here. The field is emptied first, so that the typed text
    // replaces the old extension and is not added to it.
    script::TypeChar('\r');
    script::TypeControlLetter('y');
    script::TypeText("hpg");
    script::TypeChar('\r');
    script::PressKey(platform::VK_F1);
    EditHpglOutputOptions();
    EXPECT_EQ(Stored().OutputFileExtension.str(), "HPG");
    // A stored printer destination becomes a file as the page opens, also when cancelled.
    TOutputSettings s = Stored();
    s.OutputDestination = 'D';
    Store(s);
    // Esc is queued first, so the page closes without taking its fields. The change of 'D' to 'J'
    // must then come from opening the page.
    script::TypeChar(27);
    EditHpglOutputOptions();
    EXPECT_EQ(Stored().OutputDestination, 'J');
}

// ---- hp2xx reads dialects -1 and 2 ---------------------------------------------------------------------

using test::Hp2xxPolylines;
using test::Polyline;

// Letters "ZEVO" as engraving strokes, every point at or above the origin.
std::vector<TVectorRecord> LetteringJob(std::vector<Polyline>& cuts) {
    // Coordinates are in millimetres and multiples of 0.5, which is 20 steps of 0.025, so rounding
    // moves none of them. The E needs two strokes, which makes five polylines for four letters.
    // The O repeats its first point to close.
    const std::vector<Polyline> strokes = {
        {{0, 10}, {6, 10}, {0, 0}, {6, 0}},                        // Z
        {{14, 10}, {8, 10}, {8, 0}, {14, 0}}, {{8, 5}, {12.5, 5}},  // E
        {{16, 10}, {19, 0}, {22, 10}},                             // V
        {{24, 0}, {30, 0}, {30, 10}, {24, 10}, {24, 0}},           // O
    };
    // The feed and depth record comes before the first contour, so the cuts have values to work
    // with.
    std::vector<TVectorRecord> job = {Rec(128, 0, 0), Rec(156, 1.5f, 0.2f, 1.0f)};
    for (const Polyline& stroke : strokes) {
        // A stroke of n points becomes one contour start and n - 1 lines. The start lifts the pen
        // on the way from the stroke before, which keeps the strokes separate polylines when the
        // file is read back.
        job.push_back(Rec(11, static_cast<float>(stroke[0].first), static_cast<float>(stroke[0].second)));
        for (size_t i = 1; i < stroke.size(); ++i)
            job.push_back(Rec(10, static_cast<float>(stroke[i].first), static_cast<float>(stroke[i].second)));
    }
    cuts = strokes;
    return job;
}

TEST_F(HpglOutputTest, Hp2xxReadsThePenDownPolylinesOfTheLettering) {
    std::vector<Polyline> cuts;
    test::WriteRecordFile(Path("JOB.TMP"), LetteringJob(cuts));
    TOutputSettings s = Stored();
    s.OutputDestination = 'J';
    // With this step a written number means the same length to the reader as to the writer: 12.5
    // mm goes out as 500 and comes back as 12.5. A step of 0.01 would make the drawing two and a
    // half times as large.
    s.PlotterStep = 0.025f;  // hp2xx's plotter unit
    Store(s);
    // Dialect -1 writes absolute positions and dialect 2 relative ones, so the second run also
    // shows that the increments add up to the same points.
    for (int16_t dialect : {int16_t{-1}, int16_t{2}}) {
        SCOPED_TRACE(dialect);
        // Adding 1 keeps a minus sign out of the name: the files are LETTERS0.PLT and
        // LETTERS3.PLT.
        const std::string name = "LETTERS" + std::to_string(dialect + 1) + ".PLT";
        WriteMachineHpgl("JOB.TMP", Path(name), dialect);
        // -t asks for true size, so the output is not scaled to fit a page, and -m gpt gives plain
        // coordinates that can be parsed.
        const test::ToolRun run = test::RunTool({"hp2xx", "-t", "-m", "gpt", "-f", Path("letters.gpt"), Path(name)});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::vector<Polyline> drawn = Hp2xxPolylines(test::ReadFileText(Path("letters.gpt")));
        // Both counts are asserted and not just expected, since the loops index drawn by the sizes
        // of cuts. A travel move drawn as a cut would join two strokes or add one and so change
        // the counts.
        ASSERT_EQ(drawn.size(), cuts.size()) << test::ReadFileText(Path("letters.gpt"));
        // hp2xx puts its origin at the lowest corner of the drawing, which is (0, 0) here.
        for (size_t i = 0; i < cuts.size(); ++i) {
            ASSERT_EQ(drawn[i].size(), cuts[i].size()) << "polyline " << i;
            for (size_t k = 0; k < cuts[i].size(); ++k) {
                // The tolerance is one plotter unit.
                EXPECT_NEAR(drawn[i][k].first, cuts[i][k].first, 0.025) << i << "/" << k;
                EXPECT_NEAR(drawn[i][k].second, cuts[i][k].second, 0.025) << i << "/" << k;
            }
        }
    }
}

}  // namespace
}  // namespace zevo

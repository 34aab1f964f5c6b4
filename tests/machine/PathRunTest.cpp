#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SystemServices.h"
#include "core/ToolRecord.h"
#include "machine/JogPanel.h"
#include "machine/MachineDispatcher.h"
#include "machine/PathRun.h"
#include "machine/PathRunContext.h"
#include "machine/SerialLink.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/PtyPeer.h"
#include "support/RunMachines.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint32_t kStart = 100000;
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;

TVectorRecord R(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// What the preview was asked to draw, with the run state at that moment.
struct TSample {
    bool line;
    float x, y, z;
    float ratio;
    int16_t copy;
    int16_t error;
};
std::vector<TSample>& Samples() {
    static std::vector<TSample> samples;
    return samples;
}
void Take(bool line, float x, float y, float z) {
    Samples().push_back({line, x, y, z, PathRun.Ratio, PathRun.Status.CopyNumber, MachineError});
}
void TakeRapid(float x, float y, float z) { Take(false, x, y, z); }
void TakeLine(float x, float y, float z) { Take(true, x, y, z); }

TToolRecord Tool(uint16_t number, float depth, float clearance, float feed, float plunge, float rpm) {
    TToolRecord t = test::MakeTool(number, 0.1f, depth);
    t.Off = clearance;
    t.VXY = feed;
    t.EVZ = plunge;
    t.Spd = rpm;
    return t;
}

// The Mimaki on COM1 with 0.01 mm steps, the zero point (100, 50, 5), the tool lengths
// of stations 1 and 2, and a lower-case x: machine X = 100 - path x.
TMachineRecord Mimaki() {
    TMachineRecord m = test::MimakiOnPeer();
    test::SetRunMachine(m);
    m.AxisLetters[0] = 'x';
    m.ToolStations[1].Length = 3;
    m.SpindleControl = 'J';
    m.KeepPortOpen = 'J';
    return m;
}

// The peer of the pty tests; the driver's close lets it read everything first (the close
// purges what is still queued).
test::PtyPeer*& Peer() {
    static test::PtyPeer* peer = nullptr;
    return peer;
}

std::string Commands(const std::vector<std::string>& commands) {
    std::string s;
    for (const std::string& c : commands) s += c + "\r";
    return s;
}

class PathRunTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, kStart);
        test::SetUpDialogScreen();
        Samples().clear();
    }
    void TearDown() override {
        RunPreviewRapidTestSeam = nullptr;
        RunPreviewLineTestSeam = nullptr;
        Peer() = nullptr;
        CloseSerialPort();
        FreePathRunContext(context);
        ProgramFolderTest::TearDown();
    }
    void Survey(const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path("RUN.NCV"), records);
        context.PathFile = WorkFolder + "RUN.NCV";
        SurveyRunPathFile(context, false, 0);
        ASSERT_EQ(context.SurveyStatus, kSurveyUsable);
    }
    // Two tools: a 2D contour at depth 1, and 3D points down to 2 in two passes (1, 2).
    void SurveyTwoTools() {
        const TToolRecord t1 = Tool(1, 1.0f, 0.5f, 1.2f, 0.6f, 10000);
        const TToolRecord t2 = Tool(2, 2.0f, 0.5f, 1.8f, 0.3f, 12000);
        std::vector<TVectorRecord> file = test::ToolPathBlock(0, t1, {R(11, 10, 10), R(10, 20, 10), R(10, 20, 20)});
        const auto block2 = test::ToolPathBlock(1, t2, {R(11, 30, 5), R(12, 30, 5, 1), R(12, 40, 5, 2)});
        file.insert(file.end(), block2.begin(), block2.end());
        Survey(file);
        context.Tools[1].ExtraValues[0] = 1.0f;
    }
    // Preview of one tool's 3D slope down to 3 with the five pass depths given.
    void SurveySlope(const float (&passes)[5]) {
        const TToolRecord t = Tool(1, 3.0f, 0.5f, 1.2f, 0.6f, 10000);
        Survey(test::ToolPathBlock(0, t, {R(11, 0, 0), R(12, 10, 0, 3)}));
        for (int i = 0; i < 5; ++i) context.Tools[0].ExtraValues[i] = passes[i];
    }
    void PreviewInMachineCoordinates(TMachineRecord& m) {
        m.RunPreview = 'J';
        m.PreviewInMachineCoordinates = 'J';
        RunPreviewRapidTestSeam = TakeRapid;
        RunPreviewLineTestSeam = TakeLine;
    }
    // A run with m on the context, as the record loop leaves it when it starts.
    void BeginRun(TMachineRecord& m) {
        PathRun = TPathRunState{};
        PathRun.Machine = &m;
        PathRun.Context = &context;
    }
    // The tool changer with tools 2 and 4 in their stations (lengths 4.5 and 5.25).
    static TMachineRecord StationChanger(uint8_t toolLengthMode) {
        TMachineRecord m = Mimaki();
        m.ToolChanger = 'J';
        m.ToolLengthMode = toolLengthMode;
        m.SpindleControl = 'N';
        m.ToolStations[1] = TToolStation{200, 10, 30, 200, 40, 4.5f};
        m.ToolStations[3] = TToolStation{260, 10, 30, 260, 40, 5.25f};
        return m;
    }
    // A run on the machine about to change from tool 2 in the spindle to tool 4.
    void BeginChangeFrom2To4(TMachineRecord& m) {
        BeginRun(m);
        PathRun.WithMachine = true;
        PathRun.ToolNumber = 4;
        PathRun.SpindleToolNow = 2;
        PathRun.CurrentTool = 2;
        PathRun.RapidSpeed = 50;
    }
    std::vector<float> Ratios() const {
        std::vector<float> ratios;
        for (const TSample& s : Samples())
            if (s.line && (ratios.empty() || ratios.back() != s.ratio)) ratios.push_back(s.ratio);
        return ratios;
    }
    TPathRunContext context;
};

TEST_F(PathRunTest, ATwoToolRunSendsTheExpectedCommands) {
    test::PtyPeer peer;
    peer.AttachAs(1);
    Peer() = &peer;
    SurveyTwoTools();
    TMachineRecord m = Mimaki();
    script::PushBoxAnswer(kIdOk);  // the manual change from tool 1 to tool 2
    RunPathOnMachine(context, true, m);

    const std::string expected = Commands({
        "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;",
        "ZM0,0,0;", "!MC1;",
        // Tool 1: the contour at 1.5 below the clearance plane (Off 0.5 + FEt 1), tool length 2.
        "ZM9000,6000,0;", "ZM9000,6000,300;", "ZM9000,6000,350;", "!VZ10.00;", "ZM9000,6000,450;", "VS20;",
        "ZM8000,6000,450;", "ZM8000,7000,450;",
        // Tool 2 by hand: up, spindle off, rapid feeds, to the end position and back.
        "ZM8000,7000,0;", "!MC0;", "VS50;", "!VZ50.00;", "ZM8000,7000,0;", "ZM0,0,0;", "ZM0,0,0;", "ZM8000,7000,0;",
        "!MC1;", "!MC1;",
        // Pass 1 (Ratio 0.5), tool length 3.
        "ZM7000,5500,0;", "ZM7000,5500,200;", "ZM7000,5500,200;", "ZM7000,5500,250;", "!VZ5.00;",
        "ZM7000,5500,300;", "VS30;", "ZM6000,5500,350;",
        // Pass 2 (Ratio 1).
        "VS50;", "!VZ50.00;", "ZM6000,5500,200;", "ZM7000,5500,200;", "ZM7000,5500,200;", "ZM7000,5500,250;",
        "!VZ5.00;", "ZM7000,5500,350;", "VS30;", "ZM6000,5500,450;",
        // Up, the end position, spindle off.
        "VS50;", "!VZ50.00;", "ZM6000,5500,200;", "ZM6000,5500,0;", "ZM0,0,0;", "!MC0;",
    });
    EXPECT_EQ(peer.WaitForBytes(expected.size()), expected);
    EXPECT_EQ(peer.Settled(), expected);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("2"), std::string::npos);
    EXPECT_EQ(MachineError, 0);
    EXPECT_EQ(+m.SpindleTool, 2);
    EXPECT_FLOAT_EQ(+m.LastX, 0);
    EXPECT_FLOAT_EQ(+m.LastY, 0);
    EXPECT_FALSE(SerialPortOpen);
}

TEST_F(PathRunTest, PassDepthsRunTheToolOncePerLevel) {
    TMachineRecord m = Mimaki();
    PreviewInMachineCoordinates(m);
    SurveySlope({1, 2, 3, 3, 3});
    RunPathOnMachine(context, false, m);
    const std::vector<float> ratios = Ratios();
    ASSERT_EQ(ratios.size(), 3u);
    EXPECT_FLOAT_EQ(+ratios[0], 1.0f / 3);
    EXPECT_FLOAT_EQ(+ratios[1], 2.0f / 3);
    EXPECT_FLOAT_EQ(+ratios[2], 1.0f);
    // The deepest machine Z of each pass: the slope's end at 3 x Ratio + 0.5 + 5 - 2.
    float deepest = 0;
    for (const TSample& s : Samples()) deepest = std::max(deepest, s.z);
    EXPECT_FLOAT_EQ(+deepest, 6.5f);

    Samples().clear();
    SurveySlope({3, 3, 3, 3, 3});
    RunPathOnMachine(context, false, m);
    ASSERT_EQ(Ratios().size(), 1u);
    EXPECT_FLOAT_EQ(+Ratios()[0], 1.0f);

    // A level no more than 0.001 above the previous one is no pass of its own.
    Samples().clear();
    SurveySlope({1, 1.0005f, 3, 3, 3});
    RunPathOnMachine(context, false, m);
    EXPECT_EQ(Ratios().size(), 2u);
}

TEST_F(PathRunTest, ACopyGridStartedInsideRunsTheRemainingCopies) {
    TMachineRecord m = Mimaki();
    PreviewInMachineCoordinates(m);
    m.CopyGrid = 'J';
    m.CopiesX = 3;
    m.CopiesY = 2;
    m.CopyPitchX = 100;
    m.CopyPitchY = 50;
    SurveySlope({3, 3, 3, 3, 3});
    context.StartColumn = 2;
    context.StartRow = 1;
    RunPathOnMachine(context, false, m);
    std::vector<int16_t> copies;
    std::vector<float> firstX;
    for (const TSample& s : Samples())
        if (s.line && (copies.empty() || copies.back() != s.copy)) {
            copies.push_back(s.copy);
            firstX.push_back(s.x);
        }
    EXPECT_EQ(copies, (std::vector<int16_t>{2, 3, 4, 5, 6}));
    // A lower-case x: the copies step towards smaller machine X.
    ASSERT_EQ(firstX.size(), 5u);
    EXPECT_FLOAT_EQ(+firstX[0] - firstX[1], 100);
    EXPECT_FLOAT_EQ(+firstX[2], firstX[0] + 100);
    EXPECT_EQ(PathRun.Status.CopyTotal, 6);
    EXPECT_EQ(context.StartColumn, 1);
}

TEST_F(PathRunTest, RepetitionsRunTheFileAgainAndEndTheCopyGrid) {
    TMachineRecord m = Mimaki();
    m.MachineType = kMachineIsel;  // a driver that sends nothing and asks nothing
    PreviewInMachineCoordinates(m);
    m.RepeatCount = 2;
    m.CopyGrid = 'J';
    m.StopBetweenRepeats = 'J';
    SurveySlope({3, 3, 3, 3, 3});
    RunPathOnMachine(context, true, m);
    std::vector<int16_t> copies;
    for (const TSample& s : Samples())
        if (s.line && (copies.empty() || copies.back() != s.copy)) copies.push_back(s.copy);
    EXPECT_EQ(copies, (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(PathRun.Status.CopyTotal, 3);
    EXPECT_EQ(m.CopyGrid, 'N');
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(PathRunTest, TheCopyFrameGoesRoundThePathWhereverTheAxesPoint) {
    TMachineRecord m = Mimaki();
    PreviewInMachineCoordinates(m);
    m.CopyGrid = 'J';
    m.CopiesX = m.CopiesY = 1;
    m.CopyFrameMode = 1;
    m.CopyFrameTool = 3;
    SetAllParamDefaults();
    StoreToolRecord(Tool(7, 0.25f, 0.5f, 1, 1, 9000), 3);  // the frame tool of the tool table
    SurveyTwoTools();
    context.StartColumn = context.StartRow = 1;
    RunPathOnMachine(context, false, m);
    std::vector<TSample> lines;
    for (const TSample& s : Samples())
        if (s.line) lines.push_back(s);
    ASSERT_GE(lines.size(), 5u);
    // Path box (10, 5)-(40, 20); machine X = 100 - x, Y = y + 50; Z = Off 0.5 + FEt 0.25 + 5 - 2.
    const float corners[5][2] = {{90, 55}, {60, 55}, {60, 70}, {90, 70}, {90, 55}};
    for (int k = 0; k < 5; ++k) {
        const TSample& s = lines[lines.size() - 5 + k];
        EXPECT_FLOAT_EQ(s.x, corners[k][0]) << k;
        EXPECT_FLOAT_EQ(s.y, corners[k][1]) << k;
        EXPECT_FLOAT_EQ(s.z, 3.75f) << k;
    }
}

TEST_F(PathRunTest, TravelBeyondTheMachineIsRefusedBeforeAnyByte) {
    test::PtyPeer peer;
    peer.AttachAs(1);
    Peer() = &peer;
    SurveyTwoTools();
    TMachineRecord m = Mimaki();
    m.CheckTravelLimits = 'J';
    m.TravelY = 60;  // maximum Y 20 + zero point 50 = 70
    test::FillPattern();
    script::PushBoxAnswer(kIdOk);
    RunPathOnMachine(context, true, m);
    EXPECT_EQ(peer.Settled(), "");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string text = script::BoxesShown()[0].text;
    EXPECT_NE(text.find(DosTextToAnsi(GetMessageText(836, -39))), std::string::npos) << text;
    EXPECT_NE(text.find("YMax"), std::string::npos) << text;
    EXPECT_TRUE(test::ChangedArea().any) << "the travel picture is drawn";
    EXPECT_EQ(MachineError, 0) << "shown and cleared";
}

TEST_F(PathRunTest, AClickOnTheStatusPanelCancelsAndRetracts) {
    test::PtyPeer peer;
    peer.AttachAs(1);
    Peer() = &peer;
    const TToolRecord t = Tool(1, 1.0f, 0.5f, 1.2f, 0.6f, 10000);
    std::vector<TVectorRecord> body = {R(11, 10, 10)};
    for (int i = 1; i <= 40; ++i) body.push_back(R(10, 10.0f + i, 10));
    Survey(test::ToolPathBlock(0, t, body));
    TMachineRecord m = Mimaki();
    PreviewInMachineCoordinates(m);
    // At the tenth feed move the operator clicks on the panel, and answers Yes.
    RunPreviewLineTestSeam = [](float x, float y, float z) {
        TakeLine(x, y, z);
        if (Samples().size() != 10) return;
        const TPopupPanel& p = PathRun.Status.Panel;
        const int cx = (p.X1 + p.X2) / 2, cy = (p.Y1 + p.Y2) / 2;
        script::MoveMouse(cx, cy);
        script::MouseDown(script::Button::Left, cx, cy);
        script::SetDeliverOnWait(true);
        script::MouseUp(script::Button::Left, cx, cy);
        script::SetDeliverOnWait(false);
        script::PushBoxAnswer(kIdYes);
    };
    RunPathOnMachine(context, true, m);
    // The retract moves were drawn with the cancel set.
    ASSERT_GE(Samples().size(), 2u);
    const TSample& up = Samples()[Samples().size() - 2];
    const TSample& end = Samples().back();
    EXPECT_EQ(up.error, kMachineErrorCancel);
    EXPECT_FLOAT_EQ(+up.z, 0);
    EXPECT_FLOAT_EQ(+end.x, 0);
    EXPECT_FLOAT_EQ(+end.y, 0);
    const std::string sent = peer.Settled();
    const std::string tail = "ZM0,0,0;\r!MC0;\r";
    ASSERT_GE(sent.size(), tail.size());
    EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail) << sent;
    EXPECT_EQ(sent.find("ZM5000"), std::string::npos) << "the contour was not finished";
    EXPECT_EQ(MachineError, 0);
}

TEST_F(PathRunTest, AChangeThroughTheStationsVisitsBothAndTakesTheNewLength) {
    test::PtyPeer peer;
    peer.AttachAs(1);
    Peer() = &peer;
    SurveyTwoTools();
    TMachineRecord m = StationChanger(3);
    m.StationSafeZ = 1;
    OpenMachine(m, &context);
    const std::string open = "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\r";
    ASSERT_EQ(peer.WaitForBytes(open.size()), open);

    BeginChangeFrom2To4(m);
    PathRun.CurX = 50;
    PathRun.CurY = 60;
    StartToolOnMachine();
    const std::string expected = open + Commands({
        "!MC0;", "VS50;", "!VZ50.00;", "ZM5000,6000,0;", "ZM20000,4000,0;",
        // Station 2: the old tool released.
        "ZM20000,4000,100;", "ZM20000,1000,100;", "ZM20000,1000,3000;", "ZM20000,1000,100;", "ZM20000,4000,100;",
        // Station 4: the new tool clamped.
        "ZM26000,4000,100;", "ZM26000,1000,100;", "ZM26000,1000,3000;", "ZM26000,1000,100;", "ZM26000,4000,100;",
        "ZM26000,4000,0;", "ZM5000,6000,0;", "!MC1;",
    });
    EXPECT_EQ(peer.WaitForBytes(expected.size()), expected);
    EXPECT_EQ(peer.Settled(), expected);
    EXPECT_EQ(MachineError, 0);
    EXPECT_FLOAT_EQ(+PathRun.ToolLength, 5.25f);
    EXPECT_EQ(+m.SpindleTool, 4);
    EXPECT_EQ(PathRun.SpindleToolNow, 4);

    // A spindle tool without a station (0) is not put back anywhere; a tool above 99 is
    // confirmed by the operator and keeps the length it had.
    PathRun.ToolNumber = 3;
    PathRun.SpindleToolNow = 0;
    m.ToolStations[2] = TToolStation{230, 10, 30, 230, 40, 6};
    StartToolOnMachine();
    const std::string more = Commands({"!MC0;", "ZM5000,6000,0;", "ZM23000,4000,100;", "ZM23000,1000,100;",
                                       "ZM23000,1000,3000;", "ZM23000,1000,100;", "ZM23000,4000,100;",
                                       "ZM23000,4000,0;", "ZM5000,6000,0;", "!MC1;"});
    EXPECT_EQ(peer.WaitForBytes(expected.size() + more.size()), expected + more);
    EXPECT_FLOAT_EQ(+PathRun.ToolLength, 6);

    PathRun.ToolNumber = 150;
    script::PushBoxAnswer(kIdYes);
    StartToolOnMachine();
    EXPECT_EQ(MachineError, 0);
    EXPECT_FLOAT_EQ(+PathRun.ToolLength, 6);
    EXPECT_EQ(+m.SpindleTool, 150);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("150"), std::string::npos);
}

// ToolLengthMode 2: after the change the operator touches the tool off with the jog panel;
// the length is the reference Z less the Z taken, and the station keeps it.
TEST_F(PathRunTest, ATouchOffGivesTheToolLengthAndStoresIt) {
    test::PtyPeer peer;
    peer.AttachAs(1);
    SurveyTwoTools();
    TMachineRecord m = StationChanger(2);
    m.JogRefreshInterval = 30000;
    m.MeasureX = 10;
    m.MeasureY = 10;
    m.MeasureZ = 50;
    m.MeasureReferenceZ = 60;
    OpenMachine(m, &context);
    BeginChangeFrom2To4(m);
    int16_t x1 = 0, y1 = 0;
    JogPanelOrigin(x1, y1);
    auto click = [&](int b) {
        const TScreenRect r = JogButtonRect(b, x1, y1);
        return test::ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    };
    // Z+ by one step of 2 mm (down onto the tool), take Z, OK.
    test::QueueStages({click(20), click(25), click(22)});
    StartToolOnMachine();
    test::FinishStages();
    EXPECT_EQ(MachineError, 0);
    EXPECT_FLOAT_EQ(PathRun.ToolLength, 8);
    EXPECT_FLOAT_EQ(m.ToolStations[3].Length, 8);
    EXPECT_EQ(+m.SpindleTool, 4);
    // The touch-off ends with a rapid to the taken X/Y at Z 0 and the way back.
    const std::string sent = peer.Settled();
    EXPECT_NE(sent.find("ZM1000,1000,5200;\r"), std::string::npos) << sent;
    const std::string tail = "ZM1000,1000,0;\rZM1000,1000,0;\rZM0,0,0;\r!MC1;\r";
    ASSERT_GE(sent.size(), tail.size());
    EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail) << sent;
}

// Path point to machine point: copy shift or centring, axis letters, zero point, tool
// length by machine type, the lift to Z 0.
TEST_F(PathRunTest, PathPointsBecomeMachinePoints) {
    struct Case {
        const char* name;
        uint8_t type;
        const char* letters;
        bool zToZero;
        float x, y, z;
    };
    const Case cases[] = {
        {"Mimaki subtracts the tool length", kMachineMimaki, "XYZA", false, 110, 70, 5.5f},
        {"DIN/ISO measures from the tip", kMachineDinIso, "XYZA", false, 110, 70, 7.5f},
        {"isel measures from the tip", kMachineIsel, "XYZA", false, 110, 70, 7.5f},
        {"lower-case x and y negate", kMachineMimaki, "xyZA", false, 90, 30, 5.5f},
        {"axes swapped", kMachineMimaki, "YXZA", false, 120, 60, 5.5f},
        {"an unknown letter keeps the axis", kMachineMimaki, "?YZA", false, 110, 70, 5.5f},
        {"lifted to Z 0", kMachineMimaki, "XYZA", true, 110, 70, 0},
    };
    for (const Case& c : cases) {
        TMachineRecord m = Mimaki();
        m.MachineType = c.type;
        for (int i = 0; i < 4; ++i) m.AxisLetters[i] = static_cast<uint8_t>(c.letters[i]);
        BeginRun(m);
        PathRun.ZeroX = 100;
        PathRun.ToolLength = 2;
        MachineError = 0;
        MovePathPoint(true, c.zToZero, 10, 20, 2.5f);
        EXPECT_FLOAT_EQ(+PathRun.CurX, c.x) << c.name;
        EXPECT_FLOAT_EQ(+PathRun.CurY, c.y) << c.name;
        EXPECT_FLOAT_EQ(+PathRun.CurZ, c.z) << c.name;
        EXPECT_FLOAT_EQ(+PathRun.PathZ, 2.5f) << c.name;
    }
    // Centring outside a copy grid; nothing at all once an error is set.
    TMachineRecord m = Mimaki();
    m.AxisLetters[0] = 'X';
    BeginRun(m);
    PathRun.CentringX = -5;
    MovePathPoint(false, false, 10, 20, 0);
    EXPECT_FLOAT_EQ(+PathRun.CurX, 5);
    EXPECT_FLOAT_EQ(+PathRun.PathLength, std::hypot(10.0f, 20.0f));
    MachineError = 5;
    MovePathPoint(false, false, 30, 30, 0);
    EXPECT_FLOAT_EQ(+PathRun.PathX, 10);
    MachineError = 0;
}

TEST_F(PathRunTest, SegmentsAreClippedAtThePassDepth) {
    struct Case {
        float x0, y0, z0, x1, y1, z1, level, x, y;
    };
    const Case cases[] = {
        {0, 0, 0, 10, 0, 4, 1, 2.5f, 0},   // along X
        {0, 0, 0, 0, 10, 4, 2, 0, 5},      // along Y
        {0, 0, 0, 10, 20, 4, 1, 2.5f, 5},  // oblique
        {1, 1, 2, 7, 9, 2, 1, 7, 9},       // level segment: its end
    };
    for (const Case& c : cases) {
        float x = 0, y = 0;
        ClipSegmentAtPassDepth(c.x0, c.y0, c.z0, c.x1, c.y1, c.z1, c.level, x, y);
        EXPECT_FLOAT_EQ(+x, c.x);
        EXPECT_FLOAT_EQ(+y, c.y);
    }
}

TEST_F(PathRunTest, AnUnusableSurveyIsRefused) {
    TMachineRecord m = Mimaki();
    context.SurveyStatus = kSurveyNoToolHeader;
    script::PushBoxAnswer(kIdOk);
    RunPathOnMachine(context, false, m);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(DosTextToAnsi(GetMessageText(42, -39))), std::string::npos);
    EXPECT_EQ(MachineError, 0);
}

}  // namespace
}  // namespace zevo

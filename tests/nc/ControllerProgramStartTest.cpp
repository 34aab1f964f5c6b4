// The program starts of the Heidenhain, Siemens, Eckelmann and other machine-tool
// controllers: one small path (two tools, lines, an arc and a drill plunge) surveyed as the
// driver does it, the start of single dialects under the settings that change it compared
// line by line with the lines written out by hand, together with the state it leaves for
// the main loop; the preamble ends with that start; and the rotary parameter of the
// Eckelmann controls in a whole program.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "nc/EckelmannProgramStart.h"
#include "nc/HeidenhainProgramStart.h"
#include "nc/MachineToolProgramStart.h"
#include "nc/NcGenerator.h"
#include "nc/NcPreamble.h"
#include "nc/NcTestSupport.h"
#include "nc/PathSurvey.h"
#include "nc/SiemensProgramStart.h"
#include "support/DialogTestScript.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using test::Rec;

// ---- The fixed path ------------------------------------------------------------------------------

// A V-cutter (clearance 5) cuts two lines and a quarter arc from the contour start (20, 15);
// an end mill then plunges 3 mm at (80, 30). Extents: X 20..80, Y 15..40, Z -3..0.
std::vector<TVectorRecord> FixedPath() {
    return test::Joined({{Rec(op::ToolGeometry, 3.0f, 0.1f, 30.0f), test::ToolNameRecord(op::ToolName1, "V-Stichel"),
                          Rec(op::ToolFunction, 0.0f, 0.0f, 0.4f), Rec(op::ToolFeed, 1.2f, 0.2f, 5.0f),
                          Rec(op::ToolSpeed, 18000.0f, 0.0f, 3.0f)},
                         {Rec(op::ContourStart, 20, 15), Rec(op::Point, 50, 15), Rec(op::CentreArc, 50, 25, 1),
                          Rec(op::Point, 60, 25), Rec(op::Point, 60, 40)},
                         {Rec(op::ToolGeometry, 2.0f, 0.0f, 0.0f), test::ToolNameRecord(op::ToolName1, "Bohrer 4"),
                          Rec(op::ToolFunction, 0.0f, 0.0f, 0.5f), Rec(op::ToolFeed, 2.5f, 1.5f, 3.0f),
                          Rec(op::ToolSpeed, 12000.0f, 0.0f, 12.0f)},
                         {Rec(op::ContourStart, 80, 30), Rec(op::Point3D, 80, 30, 3.0f)}});
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string FixedDateTime() { return "24.12.12  14:03:05 h "; }

using BlockChange = std::function<void(TNcParamBlock&)>;
using StateChange = std::function<void(TNcGeneratorState&)>;

struct StartCase {
    const char* name;
    int dialect;
    BlockChange block;
    StateChange state;
    std::vector<std::string> lines;
    float lastX, lastY, lastZ;  // LastPosition after the start
    StateChange check;          // further state the start leaves
};

class ControllerProgramStartTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::ProgramTestNcParamBlock();
        block_.ArcForm = 0;
        for (TNcDialectRecord& r : block_.DialectRecords) r.ToolChangeCode = 1;
        NcDateTimeTestSeam = FixedDateTime;
        test::WriteRecordFile(Path("PATH.TMP"), FixedPath());
    }
    void TearDown() override {
        NcDateTimeTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // The surveyed state of a case, its changes made, as the driver hands it to the preamble.
    std::unique_ptr<TNcGeneratorState> Prepared(const StartCase& c) {
        TNcParamBlock block = block_;
        if (c.block) c.block(block);
        auto s = test::MakeNcState(c.dialect, block);
        SurveyPathFile(*s);
        if (c.state) c.state(*s);
        return s;
    }
    // The program start alone: the start position held as the last position, as the
    // preamble does before it, then the dialect's sequence.
    static std::string Start(TNcGeneratorState& s) {
        s.LastPosition.X = s.ParamBlock.StartX;
        s.LastPosition.Y = s.ParamBlock.StartY;
        s.LastPosition.Z = -s.ParamBlock.SafeZ;
        if (s.RotaryActive && s.RotaryParallelAxis == 1) s.LastPosition.X = kNoPosition;
        if (s.RotaryActive && s.RotaryParallelAxis == 2) s.LastPosition.Y = kNoPosition;
        if (const ProgramStartSequence sequence = ProgramStartSequenceOf(s.Dialect)) sequence(s);
        return test::BufferedText(s);
    }
    TNcParamBlock block_{};
};

void NoStartPosition(TNcParamBlock& b) { b.StartX = -9999.0f; }
void RotaryOnY(TNcGeneratorState& s) {
    s.RotaryActive = 1;
    s.RotaryParallelAxis = 2;
}

const std::vector<StartCase>& StartCases() {
    static const std::vector<StartCase> cases = {
        // ---- Heidenhain: the blank form's top 1.1 times the clearance above the path.
        {"TNC407 clearance 3", 47, nullptr, [](TNcGeneratorState& s) { s.FirstToolClearance = 3.0f; },
         {"BEGIN PGM OUT MM", "BLK FORM 0.1 Z X20 Y15 Z-3", "BLK FORM 0.2 X80 Y40 Z3.3", "TOOL DEF 3 L0 R0",
          "TOOL CALL 3 W S18000", "L R F M06", "L X5 Y7.5 R FMAX M", "L Z10 R FMAX M03"},
         5, 7.5f, -10, nullptr},
        {"Dialog clearance 3", 22, nullptr, [](TNcGeneratorState& s) { s.FirstToolClearance = 3.0f; },
         {"BEGIN PGM OUT MM", "BLK FORM0.1 Z X20 Y15 Z-3", "BLK FORM0.2 X80 Y40 Z3.3", "TOOL CALL 3 Z S18000",
          "L R F M06", "L X5 Y7.5 R FMAX M", "L Z10 R FMAX M"},
         5, 7.5f, -10, nullptr},
        {"DIN/ISO", 1, nullptr, nullptr,
         {"%OUT G71 *", "G30 G17 X20 Y15 Z-3 *", "G31 G90 X80 Y40 Z5.5 *", "T3 G17 S18000 M06 *",
          "G00 G40 G90 X5 Y7.5 *", "G00 Z10 *"},
         5, 7.5f, -10, nullptr},
        // The blank's bottom 5 mm lower and its top at the path's top; the coolant comes with
        // M13, so the first feed move writes none.
        {"TNC426 Auto.WW", 73, nullptr, nullptr,
         {"BLK FORM 0.1 Z X20 Y15 Z-8", "BLK FORM 0.2 X80 Y40 Z0", "TOOL CALL 3 W S18000", "L M6",
          "L Z10 F MAX M03", "L X5 Y7.5 F MAX M13"},
         5, 7.5f, -10, [](TNcGeneratorState& s) { EXPECT_EQ(s.CoolantPending, 0); }},
        {"TNC426 Auto.WW without change code", 73, [](TNcParamBlock& b) { b.DialectRecords[73].ToolChangeCode = 0; },
         nullptr,
         {"BLK FORM 0.1 Z X20 Y15 Z-8", "BLK FORM 0.2 X80 Y40 Z0", "TOOL CALL 3 W S18000", "L Z10 F MAX M03",
          "L X5 Y7.5 F MAX M13"},
         5, 7.5f, -10, [](TNcGeneratorState& s) { EXPECT_EQ(s.CoolantPending, 0); }},
        // No Z positioning: the first approach brings the tool down.
        {"TNC320 without start", 93, NoStartPosition, nullptr,
         {"BLK FORM 0.1 Z X20 Y15 Z-3", "BLK FORM 0.2 X80 Y40 Z5.5", "TOOL DEF 3 L0 R0", "TOOL CALL 3 W S18000",
          "L M06", "M13", "L X20 Y15 F MAX"},
         20, 15, -10, nullptr},
        // With the rotary axis on Y and no start position: X of the first move and Y0; the
        // last position stays as it was.
        {"iTNC530-DMU50 rotary", 99, NoStartPosition, RotaryOnY,
         {"BLK FORM 0.1 Z X20 Y15 Z-3", "BLK FORM 0.2 X80 Y40 Z5.5", "M126", "TOOL CALL 3 Z S18000", "M3", "M8",
          "L X20 Y0 FMAX", "L Z10 FMAX"},
         -9999, kNoPosition, -10, nullptr},
        {"TNC426_1 rotary B", 105, nullptr,
         [](TNcGeneratorState& s) {
             RotaryOnY(s);
             s.RotaryLetter = 2;
         },
         {"BLK FORM 0.1 Z X20 Y15 Z-3", "BLK FORM 0.2 X80 Y40 Z5.5", "TOOL CALL 3 Z S18000", "M3 M7", "M126",
          "L X5 Y7.5 F MAX", "L Z10 F MAX M03", "L B0 F MAX"},
         5, kNoPosition, -10, nullptr},
        // ---- Siemens
        {"840D cylinder 40 at (10, 5)", 74,
         [](TNcParamBlock& b) {
             b.CylinderDiameter = 40.0f;
             b.StartX = 10.0f;
             b.StartY = 5.0f;
         },
         nullptr,
         {"G0 X300 D0", "G0 Z150 D0", "G19 T03 D1 M7", "SPOS[1]=0", "TRACYL(40)", "G54", "TRANS X20", "DIAMOF",
          "G0 G40 G90 G94 Z0 Y0 S2=18000 M2=3", "M7", "G0 Z10 Y-5"},
         10, 5, -10, nullptr},
        {"840D cylinder 35.5", 74, [](TNcParamBlock& b) { b.CylinderDiameter = 35.5f; }, nullptr,
         {"G0 X300 D0", "G0 Z150 D0", "G19 T03 D1 M7", "SPOS[1]=0", "TRACYL(35.5)", "G54", "TRANS X17.75", "DIAMOF",
          "G0 G40 G90 G94 Z0 Y0 S2=18000 M2=3", "M7", "G0 Z5 Y-7.5"},
         5, 7.5f, -10, nullptr},
        {"810", 51, nullptr, nullptr, {"G55 G00 Z10", "G00 X5 Y7.5", "T=\"V-Stichel\" M6", "S18000 M3"}, 5, 7.5f, -10,
         nullptr},
        {"810 without start", 51, NoStartPosition, nullptr,
         {"G55 G00 Z10", "G0 X20 Y15", "T=\"V-Stichel\" M6", "S18000 M3"}, 20, 15, -10, nullptr},
        {"8M subprogram", 35, nullptr, nullptr, {"M6"}, kNoPosition, kNoPosition, -10, nullptr},
        {"840D subprogram", 64, nullptr, [](TNcGeneratorState& s) { s.ZCorrection = 1.5f; },
         {"TRANS Z1.5", "T3 D1", "L06", "S18000 M3", "G0 X20 Y15"}, 20, 15, -10, nullptr},
        // ---- Eckelmann: the cylinder radius goes to the control, which wraps itself.
        {"ME rotary", 20, [](TNcParamBlock& b) { b.CylinderDiameter = 80.0f; }, nullptr,
         {":P2011=40", "N3 T3 M6", "G17", "G60 X0", "G40", "G90", "P2000=18000 M03", "G4 X3", "G0 X5 Y7.5",
          "G0 Z10", "M8", "G115 X0 A40"},
         5, kNoPosition, -10, [](TNcGeneratorState& s) { EXPECT_EQ(s.RotaryActive, 0); }},
        {"ME numbered", 20, [](TNcParamBlock& b) { b.NumberingMode = 1; }, nullptr,
         {"N1 :P2011=0", "N2 T3 M6", "N3 G17", "N4 G60 X0", "N5 G40", "N6 G90", "N7 P2000=18000 M03", "N8 G4 X3",
          "N9 G0 X5 Y7.5", "N10 G0 Z10", "N11 M8"},
         5, 7.5f, -10, nullptr},
        {"MAchsen rotary", 39, [](TNcParamBlock& b) { b.CylinderDiameter = 80.0f; }, nullptr,
         {":P2011=0", "N3 T3 M6", "G17", "G60 X0", "G40", "G90", "P2000=18000 M03", "G4 X3", "G0 X5 Y7.5 C0",
          "G0 Z10 B0", "M8", "M114"},
         5, 7.5f, -10, [](TNcGeneratorState& s) { EXPECT_EQ(s.RotaryActive, 1); }},
        {"NCMind centring", 55,
         [](TNcParamBlock& b) {
             b.CylinderDiameter = 80.0f;
             b.RotaryCentring = 1;
         },
         nullptr,
         {":P2011=40", "P2091=20", "P2092=80", "P2093=15", "P2094=40", "P2095=-3", "P2096=5.5", "T3 M6", "G17",
          "G60 X0", "G40", "G90", "P2000=18000 M03", "G0 X5 Y7.5", "G0 Z10", "M8"},
         5, kNoPosition, -10, nullptr},
        {"ExC66", 101, nullptr, nullptr,
         {"G17", "G90", "M160", "G0 Z0", "S2T0", "G0 X0 Y-1", "G22 L9055", "S0T0", "(HIER NULLPUNKTE EINGEBEN)",
          "G0 X5 Y7.5", "G193 X0 Y0 S1", "S1T1", "G1 F=P711 E=P713", "M70", "M15"},
         5, 7.5f, -10, [](TNcGeneratorState& s) { EXPECT_EQ(s.M15State, 0); }},
        {"ExC66 M15 known off", 101, nullptr, [](TNcGeneratorState& s) { s.M15State = 0; },
         {"G17", "G90", "M160", "G0 Z0", "S2T0", "G0 X0 Y-1", "G22 L9055", "S0T0", "(HIER NULLPUNKTE EINGEBEN)",
          "G0 X5 Y7.5", "G193 X0 Y0 S1", "S1T1", "G1 F=P711 E=P713", "M70"},
         5, 7.5f, -10, nullptr},
        {"PASO axes rotary", 108, nullptr, [](TNcGeneratorState& s) { s.HasRotaryRecords = 1; },
         {"G150 Y8999 E63 Z1", "T3 M6", "G17", "G40", "G114 K=P781 B0 L2", "E18000 M03", "G60 X0 K1 E6",
          "G0 X5 Y7.5", "G0 Z10 B0", "M8"},
         5, 7.5f, -10, nullptr},
        {"PASO three axes rotary", 109, nullptr, [](TNcGeneratorState& s) { s.HasRotaryRecords = 1; },
         {"G150 Y8999 E63 Z1", "T3 M6", "G17", "G40", "E18000 M03", "G60 X0 K1 E6", "G0 X5 Y7.5", "G0 Z10 B0", "M8"},
         5, 7.5f, -10, nullptr},
        // ---- Other machine tools
        // The include head between G90 and G52; down to the clearance at 0.85 m/min.
        {"KOERNER with head", 2, nullptr, nullptr,
         {"G90", "G71", "M11", "G17", "G52", "T3", "S18000", "G0 X5 Y7.5", "G0 Z10", "G1 Z5 F850"}, 5, 7.5f, -5,
         [](TNcGeneratorState& s) { EXPECT_FLOAT_EQ(s.LastFeed, 0.85f); }},
        {"EBERLE", 3, nullptr, nullptr, {"%", "T3 S18000", "G0 Z10", "G0 X5 Y7.5"}, 5, 7.5f, -10,
         [](TNcGeneratorState& s) {
             EXPECT_EQ(s.LastFeed, 0.0f);
             EXPECT_EQ(s.CoolantPending, 1);
         }},
        {"MAHO 432 at (20, 30)", 11,
         [](TNcParamBlock& b) {
             b.StartX = 20.0f;
             b.StartY = 30.0f;
         },
         nullptr, {"%PM", "N9001", "N1 G90", "N2 G18 T3 M6", "N3 G40 S18000 M3", "N4 G0 X-20 Z30"}, 20, 30, -10,
         nullptr},
        // On the cylinder surface: the C angle is minus the rotary factor times StartY, and the
        // last position holds that Y (the main loop's H words are increments from it).
        {"Mazak turret on the cylinder", 32, [](TNcParamBlock& b) { b.CylinderDiameter = -80.0f; },
         [](TNcGeneratorState& s) {
             s.Dialect32Rotary = 1;
             s.RotaryFactor = 2.0f;
         },
         {"G40 G80 G90 G97 G98", "G28 U0 W0", "M201", "T0300.1", "S18000 M203", "G50 W0. H0. U-80.", "G0 X10.",
          "G0 Z5. C-15.", "M211"},
         5, 7.5f, -10, nullptr},
        {"Mazak turret on the face", 32, nullptr, nullptr,
         {"G40 G80 G90 G97 G98", "G28 U0 W0", "M201", "T0300.0", "S18000 M203", "G50 H0.", "G0 C0.", "G12.1",
          "G0 Z10.", "G0 X5. Y7.5", "M211"},
         5, 7.5f, -10, nullptr},
        {"Mazak turret without start position", 32, [](TNcParamBlock& b) { b.StartY = -9999.0f; }, nullptr,
         {"G40 G80 G90 G97 G98", "G28 U0 W0", "M201", "T0300.0", "S18000 M203", "G50 H0.", "G0 C0.", "G12.1",
          "G0 Z10.", "G0 X5. Y-9999.", "M211"},
         5, 0, -10, nullptr},
        {"ANDRONIC KM2060 laser", 77,
         [](TNcParamBlock& b) {
             b.ToolMeasuring = 1;
             b.ZeroOffsetChoice = 3;
         },
         nullptr, {";OUT", "G90 G17", "T3 M6", "G383", "G79", "G54 P1", "S18000 M3", "G0 Z10", "G0 X5 Y7.5"}, 5,
         7.5f, -10, nullptr},
        {"ANDRONIC KM2060 load cell", 77,
         [](TNcParamBlock& b) {
             b.ToolMeasuring = 2;
             b.ZeroOffsetChoice = 7;
         },
         nullptr, {";OUT", "G90 G17", "T3 M6", "G188", "G79", ";G59 P3", "S18000 M3", "G0 Z10", "G0 X5 Y7.5"}, 5,
         7.5f, -10, nullptr},
        {"ANDRONIC KM2060 no measuring", 77,
         [](TNcParamBlock& b) {
             b.ToolMeasuring = 3;
             b.ZeroOffsetChoice = 1;
         },
         nullptr, {";OUT", "G90 G17", "T3 M6", "S18000 M3", "G0 Z10", "G0 X5 Y7.5"}, 5, 7.5f, -10, nullptr},
        // The positioning once before the tool block and again after it.
        {"S&H without start", 79, NoStartPosition, nullptr,
         {"G0 X20 Y15", "T3 G17 S18000 M6", "G68 P3", "G0 Z10", "G0 X20 Y15"}, 20, 15, -10, nullptr},
        // No positioning: the first move writes X and Y wherever the tool stood.
        {"Walter-Seibu", 23, nullptr, nullptr, {"G90", "G01 G42"}, kNoPosition, kNoPosition, -10,
         [](TNcGeneratorState& s) { EXPECT_EQ(s.CurrentToolNumber, 3); }},
        {"SELCA without start", 52, NoStartPosition, nullptr,
         {"O1", "G00 Z10", "G0 X20 Y15", "T3 M6", "S18000 M3", "M8"}, 20, 15, -10, nullptr},
    };
    return cases;
}

TEST_F(ControllerProgramStartTest, StartOfSingleDialectsAsWrittenOutByHand) {
    test::WriteFileText(Path("ErgaenzKopf.PGM"), "G71\r\nM11\r\nG17\r\n");
    for (const StartCase& c : StartCases()) {
        SCOPED_TRACE(c.name);
        auto s = Prepared(c);
        EXPECT_EQ(test::NcTranscript(Start(*s)), test::NcTranscript(Lines(c.lines)));
        EXPECT_FLOAT_EQ(s->LastPosition.X, c.lastX);
        EXPECT_FLOAT_EQ(s->LastPosition.Y, c.lastY);
        EXPECT_FLOAT_EQ(s->LastPosition.Z, c.lastZ);
        EXPECT_EQ(s->WriteError, 0);
        if (c.check) c.check(*s);
    }
}

// The preamble writes the header, then exactly the start above; the main loop then finds
// the called tool as the next tool.
TEST_F(ControllerProgramStartTest, ThePreambleEndsWithTheStart) {
    test::SetUpDialogScreen();
    test::WriteFileText(Path("ErgaenzKopf.PGM"), "G71\r\nM11\r\nG17\r\n");
    for (const StartCase& c : StartCases()) {
        SCOPED_TRACE(c.name);
        auto alone = Prepared(c);
        auto whole = Prepared(c);
        const std::string start = Start(*alone);
        // Dialect 35 offers its extra lines first: left with Esc.
        if (c.dialect == 35) test::QueueStages({test::Type(27)});
        WriteNcPreamble(*whole);
        if (c.dialect == 35) test::FinishStages();
        const std::string text = test::BufferedText(*whole);
        ASSERT_GE(text.size(), start.size());
        EXPECT_EQ(text.substr(text.size() - start.size()), start);
        EXPECT_EQ(whole->NextToolNumber, whole->CurrentToolNumber);
        EXPECT_EQ(whole->CurrentToolNumber, 3);
        EXPECT_FLOAT_EQ(whole->ApproachSafeZ, 10.0f);
    }
}

TEST_F(ControllerProgramStartTest, EveryDialectOfTheFamiliesRunsItsOwnSequence) {
    const struct {
        ProgramStartSequence sequence;
        std::vector<int> dialects;
    } families[] = {
        {&WriteHeidenhainProgramStart, {1, 22, 47, 54, 68, 69, 70, 71, 73, 93, 99, 105}},
        {&WriteSiemensProgramStart, {34, 35, 36, 51, 64, 72, 74, 75, 83}},
        {&WriteEckelmannProgramStart, {20, 39, 55, 59, 66, 88, 91, 101, 108, 109}},
        {&WriteMachineToolProgramStart,
         {2, 3, 4, 6, 7, 11, 12, 14, 16, 23, 32, 49, 52, 53, 63, 67, 77, 78, 79, 87, 97, 98}},
    };
    for (const auto& family : families) {
        for (int dialect : family.dialects) {
            SCOPED_TRACE(dialect);
            EXPECT_EQ(ProgramStartSequenceOf(dialect), family.sequence);
        }
        // A dialect of another family is left alone.
        auto s = test::MakeNcState(0, block_);
        SurveyPathFile(*s);
        family.sequence(*s);
        EXPECT_EQ(s->BufferFill, 0);
        EXPECT_EQ(s->CurrentToolNumber, 0);
    }
}

// With the rotary axis, dialect 20 hands the radius to the control and writes the path
// unwrapped; dialect 39 keeps the axis and writes its rotary words.
TEST_F(ControllerProgramStartTest, TheEckelmannControlWrapsThePathItself) {
    block_.CylinderDiameter = 80.0f;
    for (int dialect : {20, 39}) {
        block_.DialectRecords[dialect].AxisLetter = 1;
        block_.DialectRecords[dialect].AxisParallel = 2;
    }
    WriteParamSection(kNcParamSection, &block_, sizeof(TNcParamBlock));
    ASSERT_TRUE(GenerateNcProgram(Path("PATH.TMP"), Path("E20.NC"), "OUT", 1, 20));
    ASSERT_TRUE(GenerateNcProgram(Path("PATH.TMP"), Path("E39.NC"), "OUT", 1, 39));
    const std::string e20 = test::ReadFileText(Path("E20.NC"));
    const std::string e39 = test::ReadFileText(Path("E39.NC"));
    EXPECT_NE(e20.find("\r\n:P2011=40\r\n"), std::string::npos) << e20;
    EXPECT_NE(e20.find("\r\nG0 X20 Y15\r\n"), std::string::npos) << e20;
    EXPECT_NE(e20.find("\r\nG1 Y40\r\n"), std::string::npos) << e20;
    // The only A words are the radius of the homing, at the start and at each tool change.
    ASSERT_NE(e20.find("G115 X0 A40"), std::string::npos) << e20;
    for (size_t a = e20.find(" A"); a != std::string::npos; a = e20.find(" A", a + 1))
        EXPECT_EQ(e20.compare(a - 7, 11, "G115 X0 A40"), 0) << e20.substr(e20.rfind('\n', a) + 1, 30);
    EXPECT_NE(e39.find("\r\n:P2011=0\r\n"), std::string::npos) << e39;
    EXPECT_NE(e39.find("\r\nG1 A57.296\r\n"), std::string::npos) << e39;
}

// The turret lathe on the cylinder surface: the start turns C to the angle of StartY, and
// the first move's H word turns on from there to the angle of the contour start.
TEST_F(ControllerProgramStartTest, TheTurretLatheTurnsOnFromTheStartAngle) {
    block_.CylinderDiameter = 80.0f;
    block_.DialectRecords[32].AxisParallel = 2;
    WriteParamSection(kNcParamSection, &block_, sizeof(TNcParamBlock));
    ASSERT_TRUE(GenerateNcProgram(Path("PATH.TMP"), Path("T32.NC"), "OUT", 1, 32));
    const std::string program = test::ReadFileText(Path("T32.NC"));
    // 7.5 mm round the cylinder of 80 is 10.743 degrees; the contour start at 15 mm is
    // 21.486 degrees, 10.743 on from the start.
    EXPECT_NE(program.find("\r\nG0 Z5. C-10.743\r\nM211\r\n"), std::string::npos) << program;
    EXPECT_NE(program.find("\r\nG0 Z20. H-10.743\r\n"), std::string::npos) << program;
}

}  // namespace
}  // namespace zevo

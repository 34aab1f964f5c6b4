// The program starts of the PC-based, engraving and routing controllers: one small path
// (two tools, lines, an arc and a drill plunge) surveyed as the driver does it, each
// dialect's start compared line by line with the lines written out by hand, together with
// the state it leaves for the main loop; the preamble ends with that start; the tool
// called by its name; and the G-code dialects of the family run through LinuxCNC's
// "rs274 -g".
#include "nc/PcControlProgramStart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "nc/NcGenerator.h"
#include "nc/NcPreamble.h"
#include "nc/NcProgramEnd.h"
#include "nc/NcTestSupport.h"
#include "nc/PathSurvey.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Rec;

// ---- The fixed path ------------------------------------------------------------------------------

// A V-cutter (tip radius 0.1, flank 30 degrees, cutting radius 3, 0.2 deep) cuts two lines
// and a quarter arc from the contour start (20, 15); an end mill then plunges 3 mm at
// (80, 30). Extents: X 20..80, Y 15..40, Z -3..0.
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

using BlockChange = void (*)(TNcParamBlock&);
using StateChange = void (*)(TNcGeneratorState&);

// The plate of every case unless a case moves it.
const TWorldRect kPlate{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};

struct StartCase {
    const char* name;
    int dialect;
    BlockChange block;
    StateChange state;
    std::vector<std::string> lines;
    float lastX, lastY;  // LastPosition after the start
    int tool;            // CurrentToolNumber after the start
};

class PcControlProgramStartTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::ProgramTestNcParamBlock();
        block_.RapidFeed = 10.0f;  // the rapid speed of the isel dialects, m/min
        block_.ArcForm = 0;
        for (TNcDialectRecord& r : block_.DialectRecords) {
            r.ToolChangeCode = 1;
            r.UseVariables = 2;
            r.DwellTime = 0.0f;
        }
        block_.DialectRecords[5].DwellTime = 2.5f;
        savedPlate_ = PlateRect;
        PlateRect = kPlate;
        NcDateTimeTestSeam = FixedDateTime;
        test::WriteRecordFile(Path("PATH.TMP"), FixedPath());
    }
    void TearDown() override {
        NcDateTimeTestSeam = nullptr;
        PlateRect = savedPlate_;
        ProgramFolderTest::TearDown();
    }
    // A pass state for the dialect with the path surveyed, as the driver hands it to the
    // preamble.
    std::unique_ptr<TNcGeneratorState> Surveyed(int dialect, const TNcParamBlock& block) {
        auto s = test::MakeNcState(dialect, block);
        SurveyPathFile(*s);
        return s;
    }
    // The program start alone: the start position held as the last position, as the
    // preamble does before it, then the dialect's sequence.
    std::string Start(TNcGeneratorState& s) {
        s.LastPosition.X = s.ParamBlock.StartX;
        s.LastPosition.Y = s.ParamBlock.StartY;
        s.LastPosition.Z = -s.ParamBlock.SafeZ;
        if (s.RotaryActive && s.RotaryParallelAxis == 2) s.LastPosition.Y = kNoPosition;
        const ProgramStartSequence sequence = ProgramStartSequenceOf(s.Dialect);
        EXPECT_EQ(sequence, &WritePcControlProgramStart);
        if (sequence) sequence(s);
        return test::BufferedText(s);
    }
    // The surveyed state of a case, its changes made; dialect 5's warning about the speed
    // limit of 127 answered.
    std::unique_ptr<TNcGeneratorState> Prepared(const StartCase& c) {
        TNcParamBlock block = block_;
        if (c.block) c.block(block);
        PlateRect = kPlate;
        auto s = Surveyed(c.dialect, block);
        if (c.state) c.state(*s);
        if (c.dialect == 5) script::PushBoxAnswer(platform::IDOK);
        return s;
    }
    TNcParamBlock block_{};
    TWorldRect savedPlate_{};
};

// ---- Every dialect of the family --------------------------------------------------------------------

void NoStartPosition(TNcParamBlock& b) { b.StartX = -9999.0f; }

// Speeds and numbers by dialect: 5 limits the speed to 127 (with a warning), 48 writes it
// as "U", 76 as "M3 S", 107 and 111 as "S0" (their speed rides on Z); 9 and 106 write
// micrometres, 25, 45 and 81 keep the point of a whole number, 31 two decimals, 80 inches.
const std::vector<StartCase>& StartCases() {
    static const std::vector<StartCase> cases = {
        {"Kuhlmann", 5, nullptr, nullptr,
         {"G98 X0 Y0 Z-3 I100 J60 K5.5", "G54", "T3 M6", "S127 M3", "G04 X2.5", "G0 G40 G90 X20 Y15"}, 20, 15, 3},
        {"isel", 9, nullptr, nullptr, {"FASTVEL 166667", "FASTABS X5000 Y7500", "FASTABS Z10000"}, 5, 7.5f, 0},
        {"isel rapid 4.5", 9, [](TNcParamBlock& b) { b.RapidFeed = 4.5f; }, nullptr,
         {"FASTVEL 75000", "FASTABS X5000 Y7500", "FASTABS Z10000"}, 5, 7.5f, 0},
        {"isel without start", 9, NoStartPosition, nullptr,
         {"FASTVEL 166667", "FASTABS X20000 Y15000", "FASTABS Z10000"}, 20, 15, 0},
        // The rotary axis left Y unwritten; the positioning wrote it.
        {"isel rotary", 9, nullptr,
         [](TNcGeneratorState& s) {
             s.RotaryActive = 1;
             s.RotaryParallelAxis = 2;
         },
         {"FASTVEL 166667", "FASTABS X5000 Y7500", "FASTABS Z10000"}, 5, 7.5f, 0},
        {"isel coolant", 106, nullptr, nullptr,
         {"FASTVEL 166667", "COOLANT OFF", "FASTABS X5000 Y7500", "FASTABS Z10000"}, 5, 7.5f, 0},
        {"MultiCam", 25, nullptr, nullptr, {"G17", "G90", "G75", "G0 X5. Y7.5", "G00 T3", "G97 S18000"}, 5, 7.5f, 3},
        {"MultiCam drill head", 25, nullptr, [](TNcGeneratorState& s) { s.FirstToolNumber = 1001; },
         {"G17", "G90", "G75", "G0 X5. Y7.5"}, 5, 7.5f, 0},
        {"MultiCam by name", 25, [](TNcParamBlock& b) { b.DialectRecords[25].ToolChangeCode = 2; }, nullptr,
         {"G17", "G90", "G75", "G0 X5. Y7.5", "G00 CV-Stichel", "G97 S18000"}, 5, 7.5f, 3},
        {"Multicam G41/42", 81, NoStartPosition, nullptr,
         {"G17", "G90", "G75", "G0 X20. Y15.", "G00 T3", "G97 S18000"}, 20, 15, 3},
        {"Cobalm", 31, nullptr, nullptr,
         {"!1 SBC 0 0", "$1", "VEL X10000 Y10000 Z2000", "SCZ X0.00 Y0.00 ZVV32", "MOV X5.00 Y7.50", "MOV Z-10.00",
          "SEV VV99 18000", "SEO 99", "WTT 99", "SEO 110", "WTT 110", "TIM 2500"},
         5, 7.5f, 3},
        {"Cobalm scaled", 31, nullptr, [](TNcGeneratorState& s) { s.CobalmScaleAnswer = 1; },
         {"!1 SBC 0 0", "$1", "VEL X10000 Y10000 Z2000", "SCZ XVV30 YVV31 ZVV32", "MOV X5.00 Y7.50", "MOV Z-10.00",
          "SEV VV99 18000", "SEO 99", "WTT 99", "SEO 110", "WTT 110", "TIM 2500"},
         5, 7.5f, 3},
        {"BES-Grav", 37, nullptr, nullptr,
         {"G98 X0 Y0 Z-3 I100 J60 K3", "G0 G17 G90 Z10", "T3 M6", "S18000 M3", "G0 X5 Y7.5"}, 5, 7.5f, 3},
        // The blank is the plate: its first corner and its size, whatever the path covers.
        {"BES-Grav, plate off the origin", 37, nullptr,
         [](TNcGeneratorState&) { PlateRect = TWorldRect{0, -10.0f, 5.0f, 0, 110.0f, 65.5f}; },
         {"G98 X-10 Y5 Z-3 I120 J60.5 K3", "G0 G17 G90 Z10", "T3 M6", "S18000 M3", "G0 X5 Y7.5"}, 5, 7.5f, 3},
        // Tool diameter 2 x 0.1; at 0.2 deep the flank widens the tip to 0.1 + 0.2 tan 30.
        {"Roeders", 40, nullptr, nullptr,
         {"if $nutze1==1", "TT=3 M6", "S18000 M3", "//", "$Tooldia=0.2", "$Tooltip=0", "$Toolangle=30",
          "$Tooldia2=0.431", "$ZTIEFE=0.2", "IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))", " Xcall $laenge",
          "ENDIF", "SH", "G0 X5 Y7.5"},
         5, 7.5f, 3},
        {"AutoGrav", 41, nullptr, nullptr,
         {"%12345*%", "G64 G17 G90 S18000 M3 T3", "T3 M6", "S18000 M3", "G0 Z10", "G0 X5 Y7.5"}, 5, 7.5f, 3},
        {"KUKA", 44, nullptr, nullptr,
         {";--------- Deklarationsteil ---------", "EXT BAS (BAS_COMMAND :IN,REAL :IN )", "DECL AXIS HOME", "",
          ";---------- Initialisierung ---------", "BAS (#INITMOV,0 )", ";Initialisierung von Geschwindigkeiten,",
          ";Beschleunigungen, $BASE, $TOOL, etc.", "HOME={AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0}", "",
          ";------------- Hauptteil ------------", "PTP HOME  ; SAK-Fahrt, Homeposition", "",
          "PTP {X 5 Y 7.5 Z 10}"},
         5, 7.5f, 0},
        {"FlexiCAM", 45, nullptr, nullptr, {"G17", "G90", "G75", "S18000", "G00 T3", "G00 X5. Y7.5"}, 5, 7.5f, 3},
        {"MICROGRAV", 46, NoStartPosition, nullptr, {"T3 S18000 M3", "G0 G40 G90 X20 Y15"}, 20, 15, 3},
        {"KOSY", 48, nullptr, nullptr,
         {"G74", "M06 T3", "M25 U18000", "M10 O6.1", "M10 O2.1", "G0 Z10", "G0 X5 Y7.5"}, 5, 7.5f, 3},
        {"CHARLYROBOT", 50, nullptr, nullptr, {"T3 M6", "S18000 M3", "G0 X20 Y15"}, 20, 15, 3},
        {"CHARLYROBOT without start", 50, NoStartPosition, nullptr, {"T3 M6", "S18000 M3"}, -9999, 7.5f, 3},
        {"isel MM2000", 56, nullptr, nullptr,
         {"G17", "G90", "T3 M6", "S18000 M3", "M8", "G0 X5 Y7.5", "G0 Z10"}, 5, 7.5f, 3},
        {"WinPC-NC", 58, nullptr, nullptr,
         {"%12345*%", "G64 G17 G90 ", "T3 M6", "S18000 M3", "M8", "G0 X5 Y7.5"}, 5, 7.5f, 3},
        {"WinPC-NC without start", 58, NoStartPosition, nullptr,
         {"%12345*%", "G64 G17 G90 ", "T3 M6", "S18000 M3", "M8", "G0 X20 Y15"}, 20, 15, 3},
        {"BEAMICON", 76, nullptr, nullptr,
         {"%", "G55", "G0 X5 Y7.5", "G0 Z10", "T3 M6", "G54", "G43", "M3 S18000", "M8"}, 5, 7.5f, 3},
        {"BEAMICON without coolant", 76, [](TNcParamBlock& b) { b.CoolantOn = 0; }, nullptr,
         {"%", "G55", "G0 X5 Y7.5", "G0 Z10", "T3 M6", "G54", "G43", "M3 S18000"}, 5, 7.5f, 3},
        // 5 mm and 7.5 mm in inches, Y and the safe height negated.
        {"Xenetech", 80, nullptr, nullptr, {"M90", "G75", "G0 X0.1969 Y-0.2953", "G0 C3", "M12", "G0 Z-0.3937"}, 5,
         7.5f, 3},
        {"Step Four", 82, nullptr, nullptr, {"G71 //in mm", "S18000", "G0 Z10", "G0 X5 Y7.5"}, 5, 7.5f, 3},
        {"Mach3", 86, nullptr, nullptr,
         {"G17", "G40 G50 G80 G90 G91.1", "T3 M6", "S18000 M3", "G0 X5 Y7.5", "M8"}, 5, 7.5f, 3},
        {"PowerCut", 94, nullptr, nullptr, {"G90 G17", "T3 M6", "S18000 M03", "G0 X5 Y7.5"}, 5, 7.5f, 3},
        {"VicCam", 95, NoStartPosition, nullptr, {"G90 G17", "T3 M6", "S18000 M03", "G0 X20 Y15"}, 20, 15, 3},
        {"AXYZ", 96, nullptr, nullptr, {"G90 G21 G17", "T3 M6", "S18000 M03", "G0 X5 Y7.5"}, 5, 7.5f, 3},
        {"WinPC-NC lathe", 100, nullptr, nullptr,
         {"%12345*%", "G64 G17 G90 ", "T3 M6", "S18000 M3", "M8", "G0 X5 Y7.5"}, 5, 7.5f, 3},
        {"WinPC-NC lathe without start", 100, NoStartPosition, nullptr,
         {"%12345*%", "G64 G17 G90 ", "T3 M6", "S18000 M3", "M8", "G0 X20 Y0"}, 20, 0, 3},
        {"WinPC-NC S=Z", 107, nullptr, nullptr,
         {"%12345*%", "G64 G17 G90 ", "T3 M6", "S0 M3", "M8", "G0 X5 Y7.5"}, 5, 7.5f, 3},
        {"cncGraF", 110, nullptr, nullptr, {"G90 G40 G17", "T3 M6", "S18000 M3", "G0 Z10", "G0 X5 Y7.5"}, 5, 7.5f, 3},
        {"Mach3 S=Z", 111, nullptr, nullptr,
         {"G17", "G40 G50 G80 G90 G91.1", "T3 M6", "S0 M3", "G0 X5 Y7.5", "M8"}, 5, 7.5f, 3},
        {"cncGraF EAS", 112, nullptr, nullptr, {"G90 G40 G17", "T3 M6", "S18000 M3", "G0 Z10", "G0 X5 Y7.5"}, 5,
         7.5f, 3},
        {"cncGraF EAS speed 0", 112, nullptr, [](TNcGeneratorState& s) { s.FirstToolSpeed = 0.0f; },
         {"G90 G40 G17", "T3 M6", "S0 M22", "G0 Z10", "G0 X5 Y7.5"}, 5, 7.5f, 3},
    };
    return cases;
}

TEST_F(PcControlProgramStartTest, StartOfEveryDialectAsWrittenOutByHand) {
    for (const StartCase& c : StartCases()) {
        SCOPED_TRACE(c.name);
        auto s = Prepared(c);
        EXPECT_EQ(test::NcTranscript(Start(*s)), test::NcTranscript(Lines(c.lines)));
        EXPECT_FLOAT_EQ(s->LastPosition.X, c.lastX);
        EXPECT_FLOAT_EQ(s->LastPosition.Y, c.lastY);
        EXPECT_FLOAT_EQ(s->LastPosition.Z, -10.0f);
        EXPECT_EQ(s->CurrentToolNumber, c.tool);
        EXPECT_EQ(s->WriteError, 0);
    }
}

// The preamble writes the header, then exactly the start above; the main loop then finds
// the called tool as the next tool.
TEST_F(PcControlProgramStartTest, ThePreambleEndsWithTheStart) {
    for (const StartCase& c : StartCases()) {
        SCOPED_TRACE(c.name);
        auto alone = Prepared(c);
        auto whole = Prepared(c);
        const std::string start = Start(*alone);
        WriteNcPreamble(*whole);
        const std::string text = test::BufferedText(*whole);
        ASSERT_GE(text.size(), start.size());
        EXPECT_EQ(text.substr(text.size() - start.size()), start);
        EXPECT_EQ(whole->NextToolNumber, c.tool);
        EXPECT_FLOAT_EQ(whole->ApproachSafeZ, 10.0f);
    }
}

TEST_F(PcControlProgramStartTest, NoDialectOfTheFamilyIsRefused) {
    for (int dialect : {5, 9, 25, 31, 37, 40, 41, 44, 45, 46, 48, 50, 56, 58, 76, 80, 81, 82, 86, 94, 95, 96, 100, 106,
                        107, 110, 111, 112}) {
        SCOPED_TRACE(dialect);
        EXPECT_EQ(ProgramStartSequenceOf(dialect), &WritePcControlProgramStart);
    }
    EXPECT_TRUE(script::BoxesShown().empty());
    // A dialect of another family is left alone.
    auto s = Surveyed(0, block_);
    WritePcControlProgramStart(*s);
    EXPECT_EQ(s->BufferFill, 0);
    EXPECT_EQ(s->CurrentToolNumber, 0);
}

// The tool called by its name: the whole name without its trailing blanks, also when it
// fills the field; the field keeps the name so trimmed.
TEST_F(PcControlProgramStartTest, ToolByNameKeepsTheWholeName) {
    const std::string longName = "Schaftfraeser 6 mm Hartmetall 3-schneid";  // 39 characters
    for (int dialect : {25, 81}) {
        for (const std::string& name : {std::string("V-Stichel   "), longName + " "}) {
            SCOPED_TRACE(dialect);
            SCOPED_TRACE(name);
            TNcParamBlock block = block_;
            block.DialectRecords[dialect].ToolChangeCode = 2;
            auto s = Surveyed(dialect, block);
            s->ToolName = name;
            std::string trimmed = name;
            trimmed.erase(trimmed.find_last_not_of(' ') + 1);
            EXPECT_EQ(test::NcTranscript(Start(*s)),
                      test::NcTranscript(Lines({"G17", "G90", "G75", "G0 X5. Y7.5", "G00 C" + trimmed, "G97 S18000"})));
            EXPECT_EQ(s->ToolName.str(), trimmed);
        }
    }
}

// ---- LinuxCNC ------------------------------------------------------------------------------------

// The family's G-code dialects run in "rs274 -g" without error, first as the preamble
// followed directly by the program end, then (where the main loop writes what LinuxCNC
// reads) as the whole program of the fixed path: the first tool is selected and the tool
// goes to the start position at (5, 7.5) (50: to the first move at (20, 15)).
// Whole program not read: 46 turns the points of its path by 90 degrees but not the
// centres of its arcs; 100, the lathe, writes the path's Y as Z with arcs in I and J.
// Checked by their lines alone: 9, 106 (isel FASTVEL), 31 (Cobalm MOV), 44 (KUKA PTP),
// 5 and 37 (G98 blank form), 25, 81 (M90), 40 (Roeders variables), 45 (G75), 48 (G74
// and M10 with O words), 80 (C tool call, inches), 82 ("//" comments), 86 and 111 (G50).
TEST_F(PcControlProgramStartTest, GCodeProgramsRunInLinuxCnc) {
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    test::WriteFileText(Path("tool.tbl"), "T3 P3 D6 Z0\nT12 P12 D4 Z0\n");
    WriteParamSection(kNcParamSection, &block_, sizeof(TNcParamBlock));
    const struct {
        int dialect;
        const char* firstTraverse;  // to the start position; 50 goes to the first move
        bool absoluteCentres;       // arcs with I and J absolute
        bool whole;                 // the whole program is read too
    } cases[] = {
        {41, "5.0000, 7.5000", false, true},   {46, "5.0000, 7.5000", false, false},
        {50, "20.0000, 15.0000", true, true},  {56, "5.0000, 7.5000", false, true},
        {58, "5.0000, 7.5000", false, true},   {76, "5.0000, 7.5000", false, true},
        {94, "5.0000, 7.5000", false, true},   {95, "5.0000, 7.5000", false, true},
        {96, "5.0000, 7.5000", false, true},   {100, "5.0000, 7.5000", false, false},
        {107, "5.0000, 7.5000", false, true},  {110, "5.0000, 7.5000", false, true},
        {112, "5.0000, 7.5000", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialect);
        std::vector<std::string> programs;
        // The preamble and the end, from the last point of the first contour.
        auto s = Surveyed(c.dialect, block_);
        test::OpenNcFile(*s, Path("FRAME.NC"));
        WriteNcPreamble(*s);
        s->LastPosition = TVectorRecord{op::Point, 60.0f, 40.0f, 0.2f};
        WriteNcProgramEnd(*s);
        programs.push_back(test::CloseNcFile(*s, Path("FRAME.NC")));
        if (c.whole) {
            ASSERT_TRUE(GenerateNcProgram(Path("PATH.TMP"), Path("OUT.NC"), "OUT", 1, c.dialect));
            programs.push_back(test::ReadFileText(Path("OUT.NC")));
        }
        for (const std::string& text : programs) {
            const std::string program = test::ForLinuxCnc(text, c.absoluteCentres);
            test::WriteFileText(Path("p.ngc"), program);
            const test::ToolRun run =
                test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("p.ngc"), Path("canon.txt")}, false);
            ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
            const std::string canon = test::ReadFileText(Path("canon.txt"));
            EXPECT_NE(canon.find("SELECT_TOOL(3)"), std::string::npos) << canon;
            EXPECT_NE(canon.find(std::string("STRAIGHT_TRAVERSE(") + c.firstTraverse), std::string::npos) << canon;
        }
    }
}

}  // namespace
}  // namespace zevo

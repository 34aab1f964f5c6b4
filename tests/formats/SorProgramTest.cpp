// SOR programs: the reader's grammar (keywords, numbers with commas, titles), subprogram
// calls with their transforms, calls that never end, corner rounding, the writer's lines
// and number format, a round trip, and the import into the layers by tool.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/SorCommands.h"
#include "formats/SorProgram.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/FixtureTables.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// Tests share one path through the folder: Run writes program text to p.sor, the reader turns it
// into records in out.TMP and fills title and status, and the records come back for comparison.
// out.TMP stays in place afterwards, so the import tests call Run first and then hand that file to
// InsertSorImport.
class SorProgramTest : public test::ProgramFolderTest {
protected:
    std::string title;
    // Starts at a value that is none of the statuses compared here, so a reader that never sets it
    // cannot pass for kSorOk.
    uint16_t status = 0xEEEE;

    // The reader must return true even for a faulty program: false is for a file that cannot be
    // opened, while grammar and run errors come back in status. Tests of an error therefore call
    // Run and look at status afterwards.
    Records Run(const std::string& program) {
        test::WriteFileText(Path("p.sor"), program);
        EXPECT_TRUE(ReadSorProgram(Path("p.sor"), Path("out.TMP"), title, status, 255));
        return test::BytesToRecords(test::ReadFileBytes(Path("out.TMP")));
    }
    // Only text closed by CR LF counts as a line. An END without its line end would be missing
    // from the result, so comparing with a full list also checks the last line end.
    std::vector<std::string> Lines(const std::string& path) {
        const std::string text = test::ReadFileText(path);
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
            lines.push_back(text.substr(start, p - start));
        return lines;
    }
};

// The op must match exactly and x and y within the tolerance; z is not compared.
void ExpectPoint(const TVectorRecord& r, uint8_t op, float x, float y, float tolerance = 1e-4f) {
    EXPECT_EQ(r.Op, op);
    EXPECT_NEAR(r.X, x, tolerance);
    EXPECT_NEAR(r.Y, y, tolerance);
}

TEST_F(SorProgramTest, NumbersTakeACommaAsDecimalPointAndAWordWithoutBlankGoesToTheTitle) {
    // D10 has no blank after the keyword, so it is a title word and draws nothing. Only the first
    // word of such a line is kept, in upper case and with a blank behind it: "D10 20" and "Hello
    // world" give "D10 HELLO ". The line with the semicolon adds nothing.
    Records r = Run("PR MAIN\r\nM 0 0\r\nD 10,5 20\r\nD10 20\r\nHello world\r\n; note\r\nEND\r\n");
    EXPECT_EQ(status, kSorOk);
    ASSERT_EQ(r.size(), 2u);
    ExpectPoint(r[0], 11, 0, 0);
    ExpectPoint(r[1], 10, 10.5f, 20);
    EXPECT_EQ(title, "D10 HELLO ");
    // One comma is the decimal point, so a second one in the same number is an error and not a
    // thousands separator. A missing second coordinate, as in the next program, has its own
    // status.
    Run("PR MAIN\r\nD 1,000,5 2\r\nEND\r\n");
    EXPECT_EQ(status, kSorBadNumber);
    Run("PR MAIN\r\nD 1\r\nEND\r\n");
    EXPECT_EQ(status, kSorNoNumber);
    // Keywords are upper-cased, names are not.
    r = Run("pr MAIN\r\nd X1 Y2\r\nend\r\n");
    EXPECT_EQ(status, kSorOk);
    // "d" draws like "D" (the letters before the numbers are skipped): no title word.
    ASSERT_EQ(r.size(), 1u);
    ExpectPoint(r[0], 10, 1, 2);
    // The first program left "D10 HELLO " in this same string, so the empty title also shows that
    // reading does not append to an older one.
    EXPECT_EQ(title, "");
    Run("PR main\r\nEND\r\n");
    EXPECT_EQ(status, kSorNoMain);
}

TEST_F(SorProgramTest, ToolChangesCirclesAndRectangles) {
    // WZ 3 becomes a record 128 with 3 in x. RQ takes a corner and the side lengths, so the
    // opposite corner is (1 + 3, 2 + 4) = (4, 6), and the outline closes at r[5]. M 10 10 leaves
    // no record of its own here: it sets the centre for OK 5, whose outline starts at (10 + 5,
    // 10).
    Records r = Run("PR MAIN\r\nWZ 3\r\nRQ 1 2 3 4\r\nM 10 10\r\nOK 5\r\nEND\r\n");
    ASSERT_GE(r.size(), 8u);
    EXPECT_EQ(r[0].Op, 128);
    EXPECT_FLOAT_EQ(r[0].X, 3);
    ExpectPoint(r[1], 11, 1, 2);
    ExpectPoint(r[3], 10, 4, 6);
    ExpectPoint(r[5], 10, 1, 2);
    ExpectPoint(r[6], 11, 15, 10);
    for (size_t i = 7; i < r.size(); ++i) EXPECT_NEAR(std::hypot(r[i].X - 10, r[i].Y - 10), 5, 1e-3);
    ExpectPoint(r.back(), 10, 15, 10, 1e-3f);
}

TEST_F(SorProgramTest, ArcsByEndPointAndByThreePoints) {
    // "O" with the end point equal to the start: a full circle, clockwise without "+".
    Records r = Run("PR MAIN\r\nM 10 0\r\nO 0 0 10 10 0 -\r\nEND\r\n");
    // With start and end at the same point the arc could also be taken as empty; the number of
    // points tells the full circle from that.
    ASSERT_GT(r.size(), 8u);
    // The angle of a point on the circle is found through the arc tangent of the program,
    // which keeps a few hundredths of a millimetre away from the axis.
    ExpectPoint(r.back(), 10, 10, 0, 0.05f);
    // The end point is the same in both directions, so only an early point can show the turn:
    // clockwise from (10, 0) goes below the x axis first. The braces pass a copy of the coordinate
    // to the macro, which takes its arguments by reference.
    EXPECT_LT(float{r[2].Y}, 0);  // clockwise
    Run("PR MAIN\r\nM 10 0\r\nO 0 0 10 10 0\r\nEND\r\n");
    EXPECT_EQ(status, kSorNoSign);
    // Three collinear points draw nothing; three on a circle draw through the middle one.
    EXPECT_TRUE(Run("PR MAIN\r\nOP 0 0 1 1 2 2\r\nEND\r\n").empty());
    // The three points lie on the circle of radius 10 around the origin, with the middle one at
    // the top. The arc must keep to the upper half; the other way round would reach y = -10.
    r = Run("PR MAIN\r\nOP -10 0 0 10 10 0\r\nEND\r\n");
    ASSERT_GT(r.size(), 3u);
    ExpectPoint(r[0], 11, -10, 0.001f, 1e-3f);
    ExpectPoint(r.back(), 10, 10, 0, 0.05f);
    for (const auto& p : r) EXPECT_GE(float{p.Y}, -0.01);
}

TEST_F(SorProgramTest, CallsScaleRotateMirrorAndRepeat) {
    // The last 3 counts repeats after the first run, so A runs four times. With the record of M
    // that makes five, and the ends lie at y = 2, 4, 6 and 8.
    Records r = Run("PR MAIN\r\nM 0 0\r\nCALL A 2 1 90 0 X 3\r\nEND\r\nPR A\r\nD 1 0\r\nEND\r\n");
    EXPECT_EQ(status, kSorOk);
    // Each run: (1, 0) scaled by 2, turned by 90 degrees to (0, 2), mirrored in x: (0, 2);
    // the next run starts where the last ended.
    ASSERT_EQ(r.size(), 5u);
    ExpectPoint(r[0], 11, 0, 0);
    for (int i = 1; i <= 4; ++i) ExpectPoint(r[static_cast<size_t>(i)], 10, 0, 2.0f * i);
    // "3" is taken as the mirror option: one run.
    r = Run("PR MAIN\r\nM 0 0\r\nCALL A 1 1 0 0 3\r\nEND\r\nPR A\r\nD 1 0\r\nEND\r\n");
    EXPECT_EQ(r.size(), 2u);
}

TEST_F(SorProgramTest, CallsThatNeverEndStopWithAnErrorStatus) {
    // A and B call each other, so the loop shows only after two levels; a check for a program that
    // calls itself directly would miss it.
    Run("PR MAIN\r\nCALL A 1 1 0 0 N 0\r\nEND\r\nPR A\r\nCALL B 1 1 0 0 N 0\r\nEND\r\nPR B\r\nCALL A 1 1 0 0 N 0\r\n"
        "END\r\n");
    EXPECT_EQ(status, kSorRecursiveCall);
    // A is empty, so a billion repeats produce no records at all. The stop must come from counting
    // the work done and not from the size of the output.
    Run("PR MAIN\r\nCALL A 1 1 0 0 N 1000000000\r\nEND\r\nPR A\r\nEND\r\n");
    EXPECT_EQ(status, kSorTooLong);
}

TEST_F(SorProgramTest, CornersAreRoundedOrRefused) {
    // The rounding replaces the corner (10, 0) by an arc around (8, 2) that touches the edges at
    // (8, 0) and (10, 2). So the first line ends at 8 instead of 10, and the points between it and
    // the final (10, 10) lie 2 from that centre.
    Records r = Run("PR MAIN\r\nM 0 0\r\nD 10 0\r\nR 2\r\nD 10 10\r\nEND\r\n");
    EXPECT_EQ(status, kSorOk);
    ExpectPoint(r[1], 10, 8, 0, 1e-3f);
    ExpectPoint(r.back(), 10, 10, 10);
    for (size_t i = 2; i + 1 < r.size(); ++i) EXPECT_NEAR(std::hypot(r[i].X - 8, r[i].Y - 2), 2, 1e-3);
    // At a right angle the arc begins one radius before the corner. Radius 20 does not fit on
    // edges of length 10, so the reader gives an error instead of a smaller arc.
    Run("PR MAIN\r\nM 0 0\r\nD 10 0\r\nR 20\r\nD 10 10\r\nEND\r\n");
    EXPECT_EQ(status, kSorRoundingError);
    EXPECT_EQ(SorStatusText(kSorRoundingError), "Verrundungsfehler");
}

// The status texts come from the message file: English shows English; statuses 0 and 1
// have none.
TEST_F(SorProgramTest, StatusTextsFollowTheLanguage) {
    // The German texts hold DOS code page bytes: \x81 is u umlaut and \x84 is a umlaut. A hex
    // escape takes in all hex digits that follow, so a text with a letter from a to f right after
    // it would have to be split into two literals. Status 12 stands for a number without a text,
    // which must give an empty string.
    const struct {
        uint16_t status;
        const char* german;
        const char* english;
    } cases[] = {
        {kSorOk, "", ""},
        {kSorEscape, "", ""},
        {kSorNestedProgram, "Schleifenfehler im SOR-Format", "Loop error in SOR format"},
        {kSorTooManyPrograms, "zu viele Unterprogramme", "too many subprograms"},
        {kSorNoMain, "Schl\x81sselwort MAIN nicht gefunden", "keyword MAIN not found"},
        {kSorWriteError, "Datei Schreibfehler", "file write error"},
        {kSorNoNumber, "keine Zahl", "not a number"},
        {kSorBadNumber, "Lesefehler in ZahlString", "read error in number string"},
        {kSorRoundingError, "Verrundungsfehler", "rounding error"},
        {kSorRecursiveCall, "Unterprogramm ruft sich selbst auf", "subprogram calls itself"},
        {kSorTooLong, "SOR-Programm l\x84uft zu lange", "SOR program runs too long"},
        {kSorNoSign, "Vorzeichen fehlt nach O", "sign missing after O"},
        {12, "", ""},
    };
    test::UseMessagesOf("EN");
    for (const auto& c : cases) EXPECT_EQ(SorStatusText(c.status), c.english) << c.status;
    // German comes last, so the test ends in the language whose texts other tests in this file
    // compare with.
    test::UseMessagesOf("DE");
    for (const auto& c : cases) EXPECT_EQ(SorStatusText(c.status), c.german) << c.status;
}

TEST_F(SorProgramTest, TooManySubprogramsAndNestedPrograms) {
    std::string program = "PR MAIN\r\nEND\r\n";
    // Together with MAIN this makes 1001 programs, more than the reader takes.
    for (int i = 0; i < 1000; ++i) program += "PR S" + std::to_string(i) + "\r\nEND\r\n";
    Run(program);
    EXPECT_EQ(status, kSorTooManyPrograms);
    // A second PR before the END of the first is nesting, which is refused; subprograms stand one
    // after the other.
    Run("PR MAIN\r\nPR A\r\nEND\r\n");
    EXPECT_EQ(status, kSorNestedProgram);
}

TEST_F(SorProgramTest, TheWriterFormatsNumbersAndClampsRadii) {
    // Numbers have at most three decimals, no trailing zeros and no exponent. A small negative
    // value that rounds to zero must lose its sign too, so "-0" never reaches the program.
    EXPECT_EQ(FormatSorNumber(1.25), "1.25");
    EXPECT_EQ(FormatSorNumber(-3), "-3");
    EXPECT_EQ(FormatSorNumber(0.0004), "0");
    EXPECT_EQ(FormatSorNumber(-0.0004), "0");
    EXPECT_EQ(FormatSorNumber(123456.5), "123456.5");
    // The radius 12000 is cut to 9999.999, and the angle 0.5 is written in degrees: 0.5 * 180 / pi
    // = 28.648. The second arc, with an angle of only 0.0004, leaves no line. A move followed by a
    // line to the same point becomes a single PIK.
    test::WriteRecordFile(Path("src.TMP"), {{11, 0, 0, 0}, {13, 12000, 0, 0.5f}, {13, 5, 0, 0.0004f},
                                            {11, 1, 1, 0}, {10, 1, 1, 0}});
    bool depth = false;
    WriteKuhlmannSor(Path("src.TMP"), Path("out.SOR"), false, 0, depth);
    EXPECT_FALSE(depth);
    EXPECT_EQ(Lines(Path("out.SOR")),
              (std::vector<std::string>{"PR MAIN", "M 0 0", "OB 0 28.648 9999.999", "PIK 1 1", "END"}));
}

TEST_F(SorProgramTest, DepthModeWritesDepthsToolChangesAndLifts) {
    // The expected depths agree with the factor 2 passed below: (1.5 + 0.5) * 2 = 4 for the flat
    // path and (2 + 0.5) * 2 = 5 for the 3D point. A path ends with a D3A to depth 0 at its last
    // point, so the tool is up before the next M. The 128 after the last path adds no line behind
    // that lift.
    test::WriteRecordFile(Path("src.TMP"), {{156, 0, 1.5f, 0.5f}, {157, 0, 0, 4}, {11, 0, 0, 0}, {10, 10, 0, 0},
                                            {11, 20, 0, 0}, {12, 25, 0, 2}, {128, 3, 0, 0}});
    // Starts as true, so the false checked below can only come from the writer.
    bool depth = true;
    WriteKuhlmannSor(Path("src.TMP"), Path("out.SOR"), true, 2, depth);
    EXPECT_FALSE(depth);
    EXPECT_EQ(Lines(Path("out.SOR")),
              (std::vector<std::string>{"PR MAIN", "RE", "WZ 4", "M 0 0", "D3A 0 0 4", "D 10 0", "D3A 10 0 0", "M 20 0",
                                        "D3A 25 0 5", "D3A 25 0 0", "RA", "END"}));
}

TEST_F(SorProgramTest, AWrittenDrawingReadsBackToTheSamePoints) {
    // 1.2344 and 10.0004 have more decimals than the writer keeps; they come back as 1.234 and 10,
    // within the tolerance of 0.001 used below.
    Records source = {{11, 1.2344f, 2, 0}, {10, 10.0004f, 2, 0}, {10, 10, 12.5f, 0}, {10, -3.25f, 7, 0},
                      {11, 100, 100, 0}, {10, 120, 80.125f, 0}};
    test::WriteRecordFile(Path("src.TMP"), source);
    bool depth = false;
    WriteKuhlmannSor(Path("src.TMP"), Path("out.SOR"), false, 0, depth);
    const Records back = Run(test::ReadFileText(Path("out.SOR")));
    EXPECT_EQ(status, kSorOk);
    ASSERT_EQ(back.size(), source.size());
    for (size_t i = 0; i < source.size(); ++i) ExpectPoint(back[i], source[i].Op, source[i].X, source[i].Y, 0.001f);
}

TEST_F(SorProgramTest, TheImportPutsToolsOnLayersModuloTheLayerCount) {
    MaxLayer = 15;
    CurrentLayer = 2;
    // The x values repeat the tool number, so a point found in a layer tells which tool drew it.
    // The layer is the tool modulo MaxLayer: 18 % 15 = 3 joins tool 3, and 15 % 15 = 0 goes to
    // layer 0. Points before the first WZ go to the current layer, here 2.
    Run("PR MAIN\r\nM 0 0\r\nD 1 0\r\nWZ 3\r\nM 3 0\r\nD 4 0\r\nWZ 18\r\nM 18 0\r\nD 19 0\r\nWZ 15\r\nM 15 0\r\n"
        "D 16 0\r\nEND\r\n");
    uint16_t insertStatus = 0;
    InsertSorImport(Path("out.TMP"), insertStatus);
    EXPECT_EQ(insertStatus, kSorOk);
    const Records layer2 = test::ReadRecordFile(Path("Layer2.TMP"));
    const Records layer3 = test::ReadRecordFile(Path("Layer3.TMP"));
    const Records layer0 = test::ReadRecordFile(Path("Layer0.TMP"));
    ASSERT_EQ(layer2.size(), 2u);
    ASSERT_EQ(layer3.size(), 4u);
    EXPECT_FLOAT_EQ(layer3[2].X, 18);
    ASSERT_EQ(layer0.size(), 2u);
    EXPECT_FLOAT_EQ(layer0[0].X, 15);
    // A single layer takes every tool.
    MaxLayer = 0;
    InsertSorImport(Path("out.TMP"), insertStatus);
    // The layer keeps its 2 records and gains all 8 points, also the two before the first WZ,
    // although CurrentLayer is still 2. Tool changes only choose the layer and are not stored.
    // MaxLayer 0 cannot serve as a divisor, so this case needs its own path.
    EXPECT_EQ(test::ReadRecordFile(Path("Layer0.TMP")).size(), 2u + 8u);
}

TEST_F(SorProgramTest, AWriteThatFallsShortInALayerGivesStatusFive) {
    MaxLayer = 15;
    CurrentLayer = 2;
    Run("PR MAIN\r\nM 0 0\r\nD 1 0\r\nWZ 3\r\nM 3 0\r\nD 4 0\r\nEND\r\n");
    // The fault is tied to the name Layer3, so writing layer 2, which comes first, still succeeds.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "Layer3");
    uint16_t insertStatus = kSorOk;
    InsertSorImport(Path("out.TMP"), insertStatus);
    platform::ClearFaults();
    EXPECT_EQ(insertStatus, kSorWriteError);
    // The layer before the failing one has its records.
    EXPECT_EQ(test::ReadRecordFile(Path("Layer2.TMP")).size(), 2u);
    EXPECT_TRUE(test::ReadRecordFile(Path("Layer3.TMP")).empty());
}

TEST_F(SorProgramTest, AProgramThatCannotBeOpenedIsReportedAndInsertsNothing) {
    // A work file of an earlier import must not come back.
    test::WriteRecordFile(Path("VekAR2.TMP"), {{11, 5, 5, 0}, {10, 6, 6, 0}});
    // The answer must be queued before the import, which shows its box during the call.
    script::PushBoxAnswer(platform::IDOK);
    ImportSorFile(Path("missing.sor"));
    const std::string layer = LayerFileName(CurrentLayer);
    EXPECT_TRUE(!test::PosixFileExists(layer) || test::ReadRecordFile(layer).empty());
    ASSERT_EQ(test::Boxes().size(), 1u);
    EXPECT_NE(ReliefStatus, 0);
    // Hides the member of the same name. The marked values show that a failed open leaves both
    // outputs untouched and does not even create the output file.
    std::string title = "kept";
    uint16_t s = 77;
    EXPECT_FALSE(ReadSorProgram(Path("missing.sor"), Path("o.TMP"), title, s, 255));
    EXPECT_EQ(title, "kept");
    EXPECT_EQ(s, 77);
    EXPECT_FALSE(test::PosixFileExists(Path("o.TMP")));
}

TEST_F(SorProgramTest, TheImportInsertsAProgramOrShowsTheReadersError) {
    test::OpenTestWindow(800, 600);
    MaxLayer = 15;
    CurrentLayer = 1;
    // The title line between PR and M must not disturb the drawing; only the two points reach the
    // layer.
    test::WriteFileText(Path("ok.sor"), "PR MAIN\r\nSchild Nummer\r\nM 0 0\r\nD 5 5\r\nEND\r\n");
    ImportSorFile(Path("ok.sor"));
    EXPECT_TRUE(test::Boxes().empty());
    EXPECT_EQ(test::ReadRecordFile(Path("Layer1.TMP")).size(), 2u);
    // A reader error leaves the layers alone and names the error.
    test::WriteFileText(Path("bad.sor"), "PR MAIN\r\nM 0 0\r\nD 1,000,5 2\r\nEND\r\n");
    script::PushBoxAnswer(platform::IDOK);
    ImportSorFile(Path("bad.sor"));
    ASSERT_EQ(test::Boxes().size(), 1u);
    EXPECT_EQ(test::Boxes()[0].text, "Lesefehler in ZahlString\r\n" + Path("bad.sor"));
    // M 0 0 came before the bad number, yet it is not inserted: a program goes in as a whole or
    // not at all.
    EXPECT_EQ(test::ReadRecordFile(Path("Layer1.TMP")).size(), 2u);
}

TEST_F(SorProgramTest, DepthInformationIsAZAboveZeroOtherThanOneOrAToolHeader) {
    struct Case {
        const char* name;
        Records records;
        bool depth;
    };
    // A z of 1 is tried on records 11, 10 and 12, so it must not count for any of them. The header
    // 150 counts by its op alone, since its z is 0.
    const std::vector<Case> cases = {
        {"flat", {{11, 0, 0, 0}, {10, 1, 1, 0}}, false},
        {"z of exactly 1", {{11, 0, 0, 1}, {10, 1, 1, 1}, {12, 2, 2, 1}}, false},
        {"a 3D point", {{11, 0, 0, 0}, {12, 1, 1, 0.5f}}, true},
        {"a negative z", {{11, 0, 0, 0}, {12, 1, 1, -2}}, false},
        {"a tool header", {{150, 0, 0, 0}, {11, 0, 0, 0}}, true},
    };
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("src.TMP"), c.records);
        EXPECT_EQ(HasDepthInformation(Path("src.TMP")), c.depth) << c.name;
    }
}

TEST_F(SorProgramTest, TheExportAsksForTheBracketsAndTheFactorOfADrawingWithoutDepths) {
    test::OpenTestWindow(1024, 768);
    LoadParamStore();
    TExportSettings settings{};
    // The section is read before it is changed and written back, so the other settings keep their
    // loaded values. Value4 is the factor that the export offers and stores again.
    ReadParamSection(kExportProgramSection, &settings, sizeof settings);
    settings.Value4 = 1;
    WriteParamSection(kExportProgramSection, &settings, sizeof settings);
    test::WriteRecordFile(Path("paths.TMP"),
                          {{128, 0, 0, 0}, {11, 0, 0, 0}, {10, 5, 0, 0}, {128, 2, 0, 0}, {11, 1, 1, 0}, {10, 2, 2, 0}});
    script::SetDeliverOnWait(true);
    // The answers are queued in the order in which the export asks: file name, brackets, factor. A
    // new question in the export needs its own entry at the right place, or the later keys answer
    // the wrong one.
    script::FileDialogAccept(Path("out.SOR"));
    script::TypeChar('\r');  // brackets: yes
    script::TypeChar('\r');  // factor 1
    ExportKuhlmannSor(Path("paths.TMP"));
    ReadParamSection(kExportProgramSection, &settings, sizeof settings);
    // The plus turns the member into a plain value, so the macro does not bind a reference to it.
    EXPECT_EQ(+settings.Value4, 1);
    // Tools are counted from 0 in the records and from 1 in the program, so 0 and 2 become WZ 1
    // and WZ 3. RE and RA are the brackets that were accepted.
    EXPECT_EQ(Lines(Path("out.SOR")), (std::vector<std::string>{"PR MAIN", "RE", "WZ 1", "M 0 0", "D 5 0", "WZ 3",
                                                                "M 1 1", "D 2 2", "RA", "END"}));
    // Cancelled: nothing is written.
    script::FileDialogAccept(Path("none.SOR"));
    // The file name has been accepted and Esc comes at the question after it, so the file must not
    // be created before the questions are answered.
    script::TypeChar(27);
    ExportKuhlmannSor(Path("paths.TMP"));
    EXPECT_FALSE(test::PosixFileExists(Path("none.SOR")));
}

// The programs of tests/fixtures/broken/sor, each with the status it must give and the box
// its import shows; a program that is not taken leaves the current layer byte for byte.
TEST_F(SorProgramTest, DamagedProgramsGiveTheirStatusAndAreNamed) {
    test::OpenTestWindow(800, 600);
    const std::string table = test::FixturePath("broken/sor/expected.txt");
    // A row holds the file name, the expected status and the box: "-" for none, "status" for the
    // reader's own text, or a message number.
    const int cases = test::ForEachFixtureRow(table, [&](std::istringstream& fields) {
        std::string name, box;
        int expected = -1;
        fields >> name >> expected >> box;
        SCOPED_TRACE(name);
        const std::string path = test::FixturePath("broken/sor/" + name);
        // The member is shared by all rows, so it is reset lest the status of the row before
        // should pass.
        status = 0xEEEE;
        EXPECT_TRUE(ReadSorProgram(path, Path("out.TMP"), title, status, 255));
        EXPECT_EQ(status, expected);

        const std::string layer = platform::MapPath(CurrentLayerFileName());
        // Two known records go in first, so a refused program can be checked byte for byte and an
        // accepted one by the number of records added.
        test::WriteRecordFile(layer, {{11, 1, 1, 0}, {10, 2, 2, 0}});
        const std::vector<uint8_t> before = test::ReadFileBytes(layer);
        // Boxes pile up over the rows, so the count is compared with the one before this import.
        const size_t boxes = test::Boxes().size();
        // Queued only when a box is due; an unused answer would stay behind for a later row.
        if (box != "-") script::PushBoxAnswer(platform::IDOK);
        ImportSorFile(path);
        if (box == "-") {
            EXPECT_EQ(test::Boxes().size(), boxes);
        } else {
            // A failed ASSERT leaves only this lambda, so the remaining rows are still run.
            ASSERT_EQ(test::Boxes().size(), boxes + 1);
            const std::string text = box == "status" ? SorStatusText(static_cast<uint16_t>(expected))
                                                     : GetMessageText(static_cast<int16_t>(std::stoi(box)), -39);
            // The box begins with the message and the name (a question goes on below them).
            EXPECT_EQ(test::Boxes().back().text.rfind(DosTextToAnsi(text) + "\r\n" + path, 0), 0u)
                << test::Boxes().back().text;
        }
        // Counts the records of the direct read above. The sum below holds only for accepted
        // programs without WZ, since tool records are in out.TMP but are not stored in a layer.
        const size_t read = test::ReadRecordFile(Path("out.TMP")).size();
        if (expected == kSorOk) EXPECT_EQ(test::ReadRecordFile(layer).size(), 2 + read);
        else EXPECT_EQ(test::ReadFileBytes(layer), before);
    });
    // Guards against a table that is empty or cut short, which would otherwise pass without
    // testing anything.
    EXPECT_GE(cases, 14);
}

}  // namespace
}  // namespace zevo

// The DIN/ISO import: the reader's words and motion codes as a table of programs and the
// records they give, arcs by centre and by radius, the clamped tool number, whole files
// through ImportDinIsoFile (options form, clean-up, flattening into the target, the stop
// states), and the damaged programs of tests/fixtures/broken/diniso.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "formats/DinIsoImport.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/FixtureTables.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;
constexpr double kPi = 3.14159265358979323846;

// Feeds the text line by line until it ends or the reader stops. The finishing step runs only for
// a reader that is still running, so after a stop the buffer is returned just as the reader left
// it. The caller can ask for the stop state through the optional pointer.
Records ReadProgram(const std::string& text, uint8_t options, uint8_t* stop = nullptr) {
    TDinIsoReader r;
    StartDinIsoReader(r, options, "DIN/ISO P.NC");
    std::istringstream in(text);
    std::string line;
    while (r.Stop == kDinIsoRunning && std::getline(in, line)) ReadDinIsoLine(r, line);
    if (r.Stop == kDinIsoRunning) FinishDinIsoReader(r);
    if (stop) *stop = r.Stop;
    return r.Buffer;
}

struct ReaderCase {
    const char* name;
    const char* program;
    uint8_t options;
    Records expected;
};

// Shortens the tables. Z is 0 unless given, which is what the 2D records need.
TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// Import runs a program through the complete file path with form and target, while ReadProgram
// above tests the reader alone without touching a drawing.
class DinIsoImportTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        MaxLayer = 10;
        CurrentLayer = 0;
    }
    // Reads the section, changes the one field and writes the section back, so the other general
    // settings keep their values.
    void StoreOptions(uint8_t options) {
        TGeneralSettings s{};
        ReadParamSection(kGeneralSection, &s, sizeof s);
        s.IsoImportOptions = options;
        WriteParamSection(kGeneralSection, &s, sizeof s);
    }
    uint8_t StoredOptions() {
        TGeneralSettings s{};
        ReadParamSection(kGeneralSection, &s, sizeof s);
        return s.IsoImportOptions;
    }
    // Imports the program with the stored options confirmed in the form (F1).
    Records Import(const std::string& program, uint8_t options, uint8_t flags = 0) {
        StoreOptions(options);
        test::WriteFileText(Path("PROG.NC"), program);
        // With fixed options no form appears, so no key may be queued for it.
        if ((flags & kDinIsoFixedOptions) == 0) script::PressKey(platform::VK_F1);
        ImportDinIsoFile(Path("PROG.NC"), Path("TARGET.TMP"), flags);
        // Returns the whole target, so with the append flag the records that were there before
        // come first.
        return test::ReadRecordFile(Path("TARGET.TMP"));
    }
    size_t BoxesWith(const std::string& text) {
        size_t n = 0;
        for (const script::ShownBox& box : script::BoxesShown()) n += box.text.find(text) != std::string::npos;
        return n;
    }
};

// ---- The reader ---------------------------------------------------------------------------

TEST_F(DinIsoImportTest, WordsAndMotionCodesGiveTheirRecords) {
    const uint8_t abs2D = kDinIsoCentreAbsolute;
    const uint8_t abs3D = kDinIsoCentreAbsolute | kDinIso3D;
    // In 2D a linear move becomes op 10 and a rapid op 11, both with Z 0. In 3D they become 12 and
    // 27 with the sign of Z turned: Z-1 is stored as 1 and Z2 as -2. Inches are multiplied by
    // 25.4. A tool number too large to hold is limited to 9999, and the pen is its remainder by
    // 10, here 9.
    const ReaderCase cases[] = {
        {"a numbered block with a feed", "N10 G1 X10 Y5 Z-1 F2000", abs2D, {Rec(10, 10, 5)}},
        {"the same in 3D keeps the depth", "N10 G1 X10 Y5 Z-1 F2000", abs3D, {Rec(12, 10, 5, 1)}},
        {"a rapid to the start point writes nothing", "G0 X0 Y0 Z0", abs2D, {}},
        {"a rapid before any Z writes nothing", "G0 X5 Y5", abs2D, {}},
        {"a rapid in 3D", "G0 X5 Y5 Z2", abs3D, {Rec(27, 5, 5, -2)}},
        {"comment and percent lines are skipped", "%\n(G1 X9 Y9 Z0)\nG1 X5 Y0 Z0 ;Y7", abs2D, {Rec(10, 5, 0)}},
        {"a bracket ends what is read", "G1 X5 Y1 Z0 [Y7]", abs2D, {Rec(10, 5, 1)}},
        {"G17 leaves the mode, G1 sets it", "G0 X0 Y0 Z0\nG17 G1 X5", abs2D, {Rec(10, 5, 0)}},
        {"G98 drops the rest of the line", "G0 X1 Y1 Z0\nG98 G81 X10 Y10 Z-2 R1", abs2D, {Rec(11, 1, 1)}},
        {"S after a linear move is the same point", "G1 X3 Y4 Z0\nM3 S1000", abs2D, {Rec(10, 3, 4)}},
        {"S in linear mode after a rapid writes a linear record there", "G0 X3 Y4 Z0\nG1\nM3 S1000", abs2D,
         {Rec(11, 3, 4), Rec(10, 3, 4)}},
        {"a comma is a decimal point", "G1 X1,5 Y2 Z0", abs2D, {Rec(10, 1.5f, 2)}},
        {"lower-case letters are read", "g1 x5 y6 z0\ng0 x1 y1", abs2D, {Rec(10, 5, 6), Rec(11, 1, 1)}},
        {"G00 and G01 with leading zeros", "G00 X1 Y1 Z0\nG01 X2", abs2D, {Rec(11, 1, 1), Rec(10, 2, 1)}},
        {"G04 changes nothing", "G0 X1 Y1 Z0\nG04 X2", abs2D, {Rec(11, 1, 1), Rec(11, 2, 1)}},
        {"G30 stops moving", "G1 X1 Y1 Z0\nG30 X2", abs2D, {Rec(10, 1, 1)}},
        {"inches", "G1 X1 Y1 Z0", abs2D | kDinIsoInches, {Rec(10, 25.4f, 25.4f)}},
        {"a pen record per tool in 2D", "T3\nG1 X1 Y1 Z0", abs2D, {Rec(128, 3, 0), Rec(10, 1, 1)}},
        {"T0 is tool 1", "T0\nG1 X1 Y1 Z0", abs2D, {Rec(128, 1, 0), Rec(10, 1, 1)}},
        {"a negative tool is tool 1", "T-7\nG1 X1 Y1 Z0", abs2D, {Rec(128, 1, 0), Rec(10, 1, 1)}},
        {"a huge tool is clamped", "T99999999999999999999999\nG1 X1 Y1 Z0", abs2D,
         {Rec(128, 9999 % 10, 0), Rec(10, 1, 1)}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a value that is no expected state, so the check proves that ReadProgram has
        // set it.
        uint8_t stop = 99;
        const Records got = ReadProgram(c.program, c.options, &stop);
        EXPECT_EQ(stop, kDinIsoRunning);
        test::ExpectRecordsNear(got, c.expected, 1e-4f);
    }
}

TEST_F(DinIsoImportTest, ALineLongerThan255CharactersIsReadWhole) {
    // The blanks push X7 far beyond column 255. A later X in the same block replaces the earlier
    // one, so reading the whole line gives (7, 2), while a reader that cut it would give (1, 2).
    const std::string line = "G1 X1 Y2 Z0" + std::string(400, ' ') + "X7";
    test::ExpectRecordsNear(ReadProgram(line, kDinIsoCentreAbsolute), {Rec(10, 7, 2)}, 1e-4f);
}

TEST_F(DinIsoImportTest, NumbersThatCannotBeReadStopTheReader) {
    // A second decimal point, letters without a number, a minus inside a number, two minus signs
    // and a point without digits. Each stops the reader, and the block writes no record even when
    // its other words are good.
    for (const char* program : {"G1 X1.2.3 Y0 Z0", "G1 X Y", "G1 X1-2", "G1 X--1", "G1 X."}) {
        SCOPED_TRACE(program);
        uint8_t stop = 0;
        const Records got = ReadProgram(program, kDinIsoCentreAbsolute, &stop);
        EXPECT_EQ(stop, kDinIsoBadNumber);
        EXPECT_TRUE(got.empty());
    }
}

TEST_F(DinIsoImportTest, FeedAboveThirtyIsMillimetresPerMinute) {
    TDinIsoReader r;
    StartDinIsoReader(r, kDinIsoCentreAbsolute, "");
    ReadDinIsoLine(r, "G1 F2000");
    // 2000 is above 30 and is divided by 1000; the 12 below is not and is kept as it stands.
    EXPECT_DOUBLE_EQ(r.F, 2.0);
    ReadDinIsoLine(r, "G1 F12");
    EXPECT_DOUBLE_EQ(r.F, 12.0);
}

TEST_F(DinIsoImportTest, AToolChangeIn3DClosesThePathAndWritesAHeader) {
    // S and F stand after T on the line and must still reach the header of that tool: F1500 is 1.5
    // in record 10 and S9000 is the speed in record 11.
    const Records got = ReadProgram("T2 S9000 F1500\nG1 X1 Y1 Z-1\nT3\nG1 X2 Y2 Z-1", kDinIsoCentreAbsolute | kDinIso3D);
    // header 12, point, op 9, header 12, point, op 9 at the end
    ASSERT_EQ(got.size(), 12u + 1 + 1 + 12 + 1 + 1);
    EXPECT_EQ(+got[0].Op, op::ExtentsMin);
    EXPECT_EQ(+got[12].Op, op::Point3D);
    EXPECT_EQ(+got[13].Op, op::PathEnd);
    EXPECT_EQ(+got[14].Op, op::ExtentsMin);
    EXPECT_EQ(+got[27].Op, op::PathEnd);
    EXPECT_EQ(+got[4].Op, op::ToolGeometry);
    EXPECT_FLOAT_EQ(+got[4].X, 3.0f);   // SnR
    EXPECT_FLOAT_EQ(+got[10].X, 1.5f);  // VXY
    EXPECT_FLOAT_EQ(+got[11].X, 9000);  // Spd
}

// ---- Arcs ---------------------------------------------------------------------------------

struct ArcCase {
    const char* name;
    const char* program;
    uint8_t options;
    float radius, start, sweep;
};

TEST_F(DinIsoImportTest, ArcsByCentreAndByRadius) {
    const float pi = static_cast<float>(kPi);
    // From (20, 0) to (30, 0) with I5, an absolute centre (5, 0) would lie 15 and 25 away, so
    // automatic takes the relative one at (25, 0), 5 from both ends. An end equal to the start
    // means a full circle, not an empty arc. With R-10 and a chord of 10 the short way is a sixth
    // of a circle, so the long way sweeps 5/6 of it, 5 pi / 3, about the centre (5, 8.66).
    const ArcCase cases[] = {
        {"relative I/J, clockwise half circle", "G1 X0 Y0 Z0\nG2 X10 Y0 I5 J0", kDinIsoCentreRelative, 5, pi, -pi},
        {"absolute I/J", "G1 X0 Y0 Z0\nG2 X10 Y0 I5 J0", kDinIsoCentreAbsolute, 5, pi, -pi},
        {"automatic takes a fitting absolute centre", "G1 X0 Y0 Z0\nG3 X10 Y0 I5 J0", kDinIsoCentreAuto, 5, pi, pi},
        {"automatic takes relative when absolute does not fit", "G1 X20 Y0 Z0\nG3 X30 Y0 I5 J0",
         kDinIsoCentreAuto, 5, pi, pi},
        {"a full circle counter-clockwise", "G1 X10 Y0 Z0\nG3 X10 Y0 I-5 J0", kDinIsoCentreRelative, 5, 0, 2 * pi},
        {"a full circle clockwise", "G1 X10 Y0 Z0\nG2 X10 Y0 I-5 J0", kDinIsoCentreRelative, 5, 0, -2 * pi},
        {"a quarter counter-clockwise", "G1 X10 Y0 Z0\nG3 X0 Y10 I-10 J0", kDinIsoCentreRelative, 10, 0, pi / 2},
        {"radius arc, short way", "G1 X0 Y0 Z0\nG2 X10 Y0 R5", kDinIsoCentreAbsolute, 5, pi, -pi},
        {"radius arc of more than a half, negative R", "G1 X0 Y0 Z0\nG2 X10 Y0 R-10", kDinIsoCentreAbsolute, 10,
         static_cast<float>(4 * kPi / 3), static_cast<float>(-5 * kPi / 3)},
        {"inches scale the radius, not the angles", "G1 X0 Y0 Z0\nG2 X10 Y0 I5 J0",
         kDinIsoCentreRelative | kDinIsoInches, 5 * 25.4f, pi, -pi},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Records got = ReadProgram(c.program, c.options);
        // Record 0 is the G1 to the start point, which is written even at (0, 0), and record 1 is
        // the arc.
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(+got[1].Op, op::Arc);
        EXPECT_NEAR(+got[1].X, c.radius, 1e-4);
        EXPECT_NEAR(+got[1].Y, c.start, 1e-5);
        EXPECT_NEAR(+got[1].Z, c.sweep, 1e-5);
    }
}

TEST_F(DinIsoImportTest, ArcsWithoutAUsableCentreWriteNothing) {
    const char* programs[] = {
        "G1 X0 Y0 Z0\nG2 X30 Y0 R5",     // the chord exceeds 2 |R|
        "G1 X3 Y3 Z0\nG2 X3 Y3 R5",      // a radius arc without chord
        "G1 X0 Y0 Z0\nG2 X1 Y0 I0 J0",   // radius 0 (relative)
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        // Only the G1 point may remain; the arc must not be replaced by a straight line to its
        // end. For the first program the chord is 30 while 2 |R| is 10.
        const Records got = ReadProgram(program, kDinIsoCentreRelative);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(+got[0].Op, op::Point);
    }
}

TEST_F(DinIsoImportTest, MixedCentreEvidenceIsCountedBothWays) {
    TDinIsoReader r;
    StartDinIsoReader(r, kDinIsoCentreAuto, "");
    // The first arc starts at the origin, where both readings give the centre (5, 0), and it is
    // counted as absolute only. The second fits only as relative: 20 + 5 = 25 is 5 away from both
    // ends.
    for (const char* line : {"G1 X0 Y0 Z0", "G3 X10 Y0 I5 J0", "G1 X20 Y0", "G3 X30 Y0 I5 J0"}) ReadDinIsoLine(r, line);
    EXPECT_EQ(r.CentreDecision, 2);
    EXPECT_EQ(r.AbsoluteArcs, 1);
    EXPECT_EQ(r.RelativeArcs, 1);
}

// ---- Whole files ----------------------------------------------------------------------------

TEST_F(DinIsoImportTest, AFileIsCleanedFlattenedAndAppendedToTheTarget) {
    test::WriteRecordFile(Path("TARGET.TMP"), {Rec(11, 100, 100), Rec(10, 101, 100)});
    // The drawing is 2D, so the heights disappear and only x and y reach the target. The two
    // records in front are kept because of the append flag.
    const Records got = Import("%\r\nG0 X0 Y0 Z5\r\nT1\r\nG0 X0 Y0\r\nG1 Z-1\r\nG1 X10 Y0\r\nG1 X10 Y10\r\n"
                               "G0 Z5\r\nG0 X20 Y20\r\nM30\r\n",
                               kDinIsoCentreAbsolute, kDinIsoAppend | kDinIsoNoZShift);
    // The path that leaves the origin gets its start there instead of going on from the
    // target's last point; the rapid to (20, 20) is a start without points and the pen
    // record goes.
    test::ExpectRecordsNear(got,
                            {Rec(11, 100, 100), Rec(10, 101, 100), Rec(11, 0, 0), Rec(10, 0, 0), Rec(10, 10, 0),
                             Rec(10, 10, 10)},
                            1e-4f);
    // The options confirmed in the form are stored for the next import.
    EXPECT_EQ(StoredOptions(), kDinIsoCentreAbsolute);
}

TEST_F(DinIsoImportTest, AnArcIsFlattenedIntoPoints) {
    // I-10 from (10, 0) puts the centre at the origin, so every flattened point must lie 10 from
    // it. The end point is checked ten times more closely than the points between.
    const Records got = Import("G0 X10 Y0 Z0\nG3 X-10 Y0 I-10 J0\n", kDinIsoCentreRelative, kDinIsoNoZShift);
    ASSERT_GT(got.size(), 4u);
    EXPECT_EQ(+got.front().Op, op::ContourStart);
    for (const TVectorRecord& r : got) EXPECT_NEAR(std::hypot(+r.X, +r.Y), 10.0, 0.01);
    EXPECT_NEAR(+got.back().X, -10, 1e-3);
    EXPECT_NEAR(+got.back().Y, 0, 1e-3);
}

// An unreadable number and a program without a move leave the target (the current layer)
// as it was, each with its own message naming the program.
TEST_F(DinIsoImportTest, AnUnreadableNumberOrNoMoveLeavesTheTargetAndNamesTheFile) {
    // The first program has a good move before the bad number. It must not reach the target
    // either, so nothing may be written until the whole program has been read.
    const struct {
        const char* what;
        const char* program;
        std::string text;
    } kCases[] = {
        {"an unreadable number", "G1 X1 Y1 Z0\nG1 X1.2.3\n",
         GetMessageText(kMsgDinIsoBadNumber, -39) + "\r\n" + Path("PROG.NC")},
        {"no move", "(only a comment)\n%\n",
         GetMessageText(kMsgDinIsoNoMove1, 39) + "\r\n" + Path("PROG.NC") + "\r\n" +
             GetMessageText(kMsgDinIsoNoMove2, 39)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const Records before = {Rec(11, 1, 1), Rec(10, 2, 2)};
        test::WriteRecordFile(Path("TARGET.TMP"), before);
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("TARGET.TMP"));
        script::PushBoxAnswer(platform::IDOK);
        const size_t boxes = script::BoxesShown().size();
        // The append flag is not set, so a successful import would replace the records; the target
        // has to be left alone, not just added to.
        Import(c.program, kDinIsoCentreAbsolute, kDinIsoFixedOptions);
        EXPECT_EQ(test::ReadFileBytes(Path("TARGET.TMP")), bytes);
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(script::BoxesShown().back().text, c.text);
    }
    EXPECT_NE(GetMessageText(kMsgDinIsoBadNumber, -39), GetMessageText(58, -39));
}

// Coordinates beyond any machine (a 20-digit X, an arc of a radius of a million metres)
// are never clamped into the drawing: their blocks are left out; a program of nothing else
// is refused by name, and the moves of one that has others are kept only when the user
// says so.
TEST_F(DinIsoImportTest, CoordinatesBeyondAnyMachineAreLeftOutAndTheRestIsTheUsersChoice) {
    // For the huge radius that is kept, the arc block is left out and the start and the two linear
    // moves make 3 records. In the inch row 50000 * 25.4 is 1270000 mm. When the question is
    // answered with No, the good moves are dropped as well.
    const struct {
        const char* what;
        const char* program;
        int answer;       // the answer to the question; 0: no question, the file is refused
        size_t appended;  // records the target gains
    } kCases[] = {
        {"only absurd", "G1 X99999999999999999999 Y1\nG1 X1 Y-9999999999\n", 0, 0},
        {"a huge radius, kept", "G0 X0 Y0 Z0\nG1 X10\nG2 X20 Y0 R1000000000000\nG1 Y10\n", platform::IDYES, 3},
        {"a huge X, dropped", "G0 X0 Y0 Z0\nG1 X10\nG1 X99999999999999999999\nG1 Y10\n", platform::IDNO, 0},
        {"a huge inch value", "G0 X0 Y0 Z0\nG1 X1\nG1 X50000\n", platform::IDNO, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Clears the boxes of the previous row, so exactly one can be expected below. The delivery
        // setting is made again after it, as in SetUp's scripted dialogs.
        script::Reset();
        script::SetDeliverOnWait(true);
        const Records before = {Rec(11, 1, 1), Rec(10, 2, 2)};
        test::WriteRecordFile(Path("TARGET.TMP"), before);
        if (c.answer != 0) script::PushBoxAnswer(c.answer);
        else script::PushBoxAnswer(platform::IDOK);
        // The row's text decides the unit: a row whose description contains "inch" is read in
        // inches, so rewording it changes the test.
        const uint8_t options = kDinIsoCentreAbsolute | (std::string(c.what).find("inch") != std::string::npos ? kDinIsoInches : 0);
        const Records after = Import(c.program, options, kDinIsoAppend);
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        const std::string& box = script::BoxesShown().back().text;
        EXPECT_NE(box.find(Path("PROG.NC")), std::string::npos) << box;
        EXPECT_NE(box.find(GetMessageText(kMsgDinIsoBeyondMachine, -39)), std::string::npos) << box;
        ASSERT_EQ(after.size(), before.size() + c.appended);
        // A clamped coordinate would still be a large number, so the limit shows that the block
        // was left out and not cut down to some maximum.
        for (const TVectorRecord& r : after) EXPECT_LE(std::fabs(+r.X), 1000.0f) << "a coordinate beyond the machine";
    }
}

TEST_F(DinIsoImportTest, KWordsAreAskedAboutOnceAndMakeTheirBlockInvalid) {
    // One answer is enough for both K words, because the question comes only at the first.
    script::PushBoxAnswer(platform::IDYES);
    // The blocks with X5 and X6 are dropped whole, and X7 is read again in linear mode with y
    // still 1.
    const Records got = ReadProgram("G1 X1 Y1 Z0\nX5 K1\nX6 K2\nX7", kDinIsoCentreAbsolute);
    test::ExpectRecordsNear(got, {Rec(10, 1, 1), Rec(10, 7, 1)}, 1e-4f);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(DinIsoImportTest, AnsweringNoToTheKQuestionCancelsSilently) {
    test::WriteRecordFile(Path("TARGET.TMP"), {Rec(11, 1, 1)});
    script::PushBoxAnswer(platform::IDNO);
    // After No, even the good move before the K word is not imported. The question is the only
    // box: no error message follows it.
    const Records got = Import("G1 X1 Y1 Z0\nG1 X2 K3\nG1 X5\n", kDinIsoCentreAbsolute, kDinIsoFixedOptions);
    test::ExpectRecordsNear(got, {Rec(11, 1, 1)}, 0);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(DinIsoImportTest, ACancelledOptionsFormStoresTheOptionsAndImportsNothing) {
    StoreOptions(kDinIsoCentreRelative | kDinIso3D);
    test::WriteFileText(Path("PROG.NC"), "G1 X1 Y1 Z0\n");
    test::WriteRecordFile(Path("TARGET.TMP"), {Rec(11, 1, 1)});
    // Escape closes the form without a change to its fields, so the options stored afterwards must
    // equal those set at the start.
    script::TypeChar(27);
    ImportDinIsoFile(Path("PROG.NC"), Path("TARGET.TMP"), kDinIsoAppend);
    EXPECT_EQ(test::ReadRecordFile(Path("TARGET.TMP")).size(), 1u);
    EXPECT_EQ(StoredOptions(), kDinIsoCentreRelative | kDinIso3D);
}

// The damaged programs of tests/fixtures/broken/diniso: the number of records the target
// holds afterwards (it starts with 2; "kept" leaves it as it was) and the boxes shown.
TEST_F(DinIsoImportTest, DamagedProgramsGiveTheirResult) {
    const std::string table = test::FixturePath("broken/diniso/expected.txt");
    const int cases = test::ForEachFixtureRow(table, [&](std::istringstream& fields) {
        // The result column holds either the word "kept" or a number, so it is read as text and
        // converted only in the second case.
        std::string name, result;
        size_t boxes = 0;
        fields >> name >> result >> boxes;
        SCOPED_TRACE(name);
        script::Reset();
        script::SetDeliverOnWait(true);
        // Three answers are queued so that a program with several boxes does not run out; the
        // number really shown is compared with the table.
        for (int i = 0; i < 3; ++i) script::PushBoxAnswer(platform::IDOK);
        const Records before = {Rec(11, 1, 1), Rec(10, 2, 2)};
        test::WriteRecordFile(Path("TARGET.TMP"), before);
        // Fixed options keep the form away, and without the append flag a number in the table
        // counts the records of the new drawing alone, not the 2 from before.
        ImportDinIsoFile(test::FixturePath("broken/diniso/" + name), Path("TARGET.TMP"), kDinIsoFixedOptions);
        const Records after = test::ReadRecordFile(Path("TARGET.TMP"));
        if (result == "kept") test::ExpectRecordsNear(after, before, 0);
        else EXPECT_EQ(after.size(), std::stoul(result));
        EXPECT_EQ(script::BoxesShown().size(), boxes);
    });
    // A table that is missing or too short must fail instead of passing without cases.
    EXPECT_GE(cases, 5);
}

}  // namespace
}  // namespace zevo

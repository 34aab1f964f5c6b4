// DATRON programs: the lines of a tool header, the moves, plunges and lifts, arcs, the
// tool-number option, and the export command with its option form.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/TimeFormat.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "formats/DatronMcr.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolHeader.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;
using Lines = std::vector<std::string>;

constexpr float kPi = std::numbers::pi_v<float>;

// The 13 records of a tool header: tool number, clearance, cutting depth, tip radius.
Records Header(uint16_t number, float clearance, float depth, float tipRadius, float speed = 18000) {
    // The tool starts from the defaults of InitToolRecord and only the values the tests look for
    // are set, so every expected number can be traced to one of these assignments.
    TToolRecord tool{};
    InitToolRecord(tool, 1);
    tool.WSt = number;
    tool.Off = clearance;
    tool.FEt = depth;
    tool.FrS = tipRadius;
    tool.VXY = 2.5f;
    tool.EVZ = 0.5f;
    tool.Spd = speed;
    tool.Name = "V-CUT";
    TToolHeader header{};
    BuildToolHeader(number, tool, header, 80);
    // Copies the records with index 0 to 11 of the built header.
    return Records(header.Records, header.Records + 12);
}

// Fixes the two things outside the drawing that reach the program text: the clock, printed in the
// first line, and the plate, printed in the wdef line.
class DatronMcrTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        // 7 March 2026, 09:05:02 appears in the first line as 07.03.2609:05:02, the two-digit year
        // running straight into the hour.
        SetFixedClock(ClockMoment{2026, 3, 7, 9, 5, 2, 0});
        PlateRect.X1 = 0;
        PlateRect.Y1 = 0;
        PlateRect.X2 = 100;
        PlateRect.Y2 = 50;
    }
    Lines Write(const Records& records, bool toolNumbers = true) {
        test::WriteRecordFile(Path("paths.TMP"), records);
        WriteDatronMcr(Path("paths.TMP"), Path("out.MCR"), toolNumbers);
        return ReadLines(Path("out.MCR"));
    }
    // Splits at CR LF. Text after the last line end is not returned, but then start falls short of
    // the text's size and the check after the loop fails.
    static Lines ReadLines(const std::string& path) {
        const std::string text = test::ReadFileText(path);
        Lines lines;
        size_t start = 0;
        for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
            lines.push_back(text.substr(start, p - start));
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return lines;
    }
    // The lines after "wdef".
    static Lines Body(const Lines& lines) {
        // rfind with position 0 only tests whether the line begins with the word.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind("wdef ", 0) == 0) return Lines(lines.begin() + static_cast<long>(i) + 1, lines.end());
        ADD_FAILURE() << "no wdef line";
        return {};
    }
};

TEST_F(DatronMcrTest, AToolHeaderPlungesToItsDepthAndAnArcFollowsTheCut) {
    // The tip radius 1.5 gives the 3 in Fdurch, the speed 18000 gives 18 in Drehzahl, and the
    // depth of 1 gives the height -1. The clearance of 2 is the height of the rapid before the
    // plunge and of the lift after the last cut.
    Records r = Header(4, 2, 1, 1.5f);
    // The arc starts at (20, 5) with radius 5, start angle 0 and a sweep of -90 degrees, so its
    // centre is (15, 5) and it ends at (15, 0). Kreis carries the diameter 10 and the angle -90.
    // The next record names that same end point and would be a move of no length.
    const Records path = {{11, 10, 5, 0}, {10, 20, 5, 0}, {13, 5, 0, -kPi / 2}, {10, 15, 0, 0}, {10, 15, -5, 0}, {9, 0, 0, 0}};
    r.insert(r.end(), path.begin(), path.end());
    const Lines lines = Write(r);
    // The checks below index up to lines[8], so a shorter program must stop the test here.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "!ZEVO  07.03.2609:05:02!");
    EXPECT_EQ(lines[1], "!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\xE4"
                        "che!");
    EXPECT_EQ(Lines(lines.begin() + 2, lines.begin() + 6), (Lines{" ", "_sprache 0;", "Dimension 1;", " "}));
    EXPECT_EQ(lines[6].substr(0, 4), ";!(T");
    EXPECT_EQ(lines[6].substr(lines[6].size() - 2), ")!");
    EXPECT_NE(lines[6].find("V-CUT"), std::string::npos);
    EXPECT_EQ(lines[7], " ");
    // The plate is 100 x 50 at (0, 0); the thickness 1.01 times the depth of 1.
    EXPECT_EQ(lines[8], "wdef 100, 50, 1.01, 0, 0, 1, 0");
    EXPECT_EQ(Body(lines), (Lines{
                               "Axyz 1,0,0,15,0,0;",
                               "Werkzeug 4, 0, 0, 1;",
                               "Fdurch 3, 0.2, 1;",
                               "Axyz 1,10,5,2,0,0;",
                               "Vorschub 2.5, 0.5, 2.5, 2.5;",
                               "Drehzahl 3, 18, 0, 0;",
                               "Axyz 0,10,5,-1,0,0;",
                               "Axyz 0,20,5,-1,0,0;",
                               "Kreis 10,0,0,-360,0,-90,0,0,2,1,0;",
                               // The line to the arc's end (15, 0) is dropped.
                               "Axyz 0,15,-5,-1,0,0;",
                               "Axyz 1,15,-5,2,0,0;",
                               "Axyz 1,0,0,15,0,0;",
                               " ; !Programmende!",
                           }));
}

TEST_F(DatronMcrTest, WithoutToolHeadersPointsStayAtTheStartClearance) {
    // No header: clearance 15, depth 0, so no plunge; a 3D point is cut at its own depth.
    const Lines body = Body(Write({{11, 1, 2, 0}, {10, 3, 2, 0}, {12, 3, 4, 0.5f}}));
    EXPECT_EQ(body, (Lines{
                        "Axyz 1,0,0,15,0,0;",
                        "Axyz 1,1,2,15,0,0;",
                        "Vorschub 1, 1, 1, 1;",
                        "Drehzahl 3, 30, 0, 0;",
                        "Axyz 0,3,2,15,0,0;",
                        "Axyz 0,3,4,-0.5,0,0;",
                        "Axyz 1,3,4,15,0,0;",
                        "Axyz 1,0,0,15,0,0;",
                        " ; !Programmende!",
                    }));
}

TEST_F(DatronMcrTest, ToolChangesLiftFirstAndCarryTheNumberOnlyWithTheOption) {
    struct Case {
        const char* name;
        bool toolNumbers;
        Lines changes;
    };
    const std::vector<Case> cases = {
        {"numbers", true, {"Werkzeug 7, 0, 0, 1;"}},
        {"zero", false, {"Werkzeug 0, 0, 0, 1;"}},
    };
    // Tool 0 at the start writes no change; tool 7 after it does, lifting the pen first.
    Records r = Header(0, 2, 1, 1.5f);
    for (const TVectorRecord& p : Records{{11, 0, 0, 0}, {10, 5, 0, 0}, {9, 0, 0, 0}}) r.push_back(p);
    for (const TVectorRecord& p : Header(7, 3, 0.5f, 1)) r.push_back(p);
    for (const TVectorRecord& p : Records{{11, 5, 5, 0}, {10, 6, 6, 0}, {9, 0, 0, 0}}) r.push_back(p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the option off, the change to tool 7 is still written and only its number becomes
        // 0, so a change is recognised by the real number.
        const Lines body = Body(Write(r, c.toolNumbers));
        Lines changes;
        for (size_t i = 0; i < body.size(); ++i) {
            if (body[i].rfind("Werkzeug", 0) != 0) continue;
            changes.push_back(body[i]);
            // The neighbouring lines are checked at the first change only. The body opens with the
            // move to the start height, so i - 1 exists.
            if (changes.size() == 1) {
                // The pen was down at depth 1 under clearance 2 (height -1): it lifts to the
                // clearance of the header before the change, which is then 3.
                EXPECT_EQ(body[i - 1], "Axyz 1,5,0,3,0,0;");
                EXPECT_EQ(body[i + 1], "Fdurch 2, 0.2, 1;");
            }
        }
        // Comparing the whole list also proves that tool 0 wrote no change.
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(DatronMcrTest, TheExportStoresTheOptionAndACancelWritesNothing) {
    test::OpenTestWindow(1024, 768);
    LoadParamStore();
    Records r = Header(4, 2, 1, 1.5f);
    for (const TVectorRecord& p : Records{{11, 0, 0, 0}, {10, 5, 0, 0}, {9, 0, 0, 0}}) r.push_back(p);
    test::WriteRecordFile(Path("paths.TMP"), r);
    script::SetDeliverOnWait(true);
    script::FileDialogAccept(Path("a.MCR"));
    // The file name is accepted first, then the option form gets N and Enter. N must end up in the
    // stored settings and also take effect in this export: the header has tool 4, yet the program
    // says Werkzeug 0.
    script::TypeChar('N');
    script::TypeChar('\r');
    ExportDatronMcr(Path("paths.TMP"));
    EXPECT_EQ(ReadOutputSettings().Dialect9Switch, 'N');
    const std::string text = test::ReadFileText(Path("a.MCR"));
    EXPECT_NE(text.find("Werkzeug 0, 0, 0, 1;"), std::string::npos);
    EXPECT_NE(text.find(" ; !Programmende!"), std::string::npos);

    script::FileDialogAccept(Path("b.MCR"));
    // Escape in the form comes after the file name was accepted, so the export must not create the
    // file before the form is confirmed.
    script::TypeChar(27);
    ExportDatronMcr(Path("paths.TMP"));
    EXPECT_FALSE(test::PosixFileExists(Path("b.MCR")));
}

}  // namespace
}  // namespace zevo

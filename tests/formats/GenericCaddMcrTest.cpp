// Macro files of the CAD program: the lines of the export (header, pen changes, segments,
// trailer), a short write, and the import of segments, points, circles and arcs, with a
// missing value and a missing line, and an export read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/GenericCaddMcr.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// The export is compared byte for byte, so blanks and line ends count: the header pads YC,  0 and
// LC, 15 to one width, while a later pen change keeps two blanks even before three digits, as in
// YC,  199.
const std::string kHeader = "UN,M;\r\nOD,--,RB,--,MO,OR,--,TS,J,L,!;\r\nYC,  0;\r\nLC, 15;\r\nLT,  0;\r\nLW,  0;\r\n";
const std::string kTrailer = "PU;\r\nRB,++;\r\nOD,++;\r\nOR,--;\r\nTS,J,L,!;\r\nUN,M;\r\n";

class GenericCaddMcrTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        test::OpenTestWindow(800, 600);
        CurrentLayer = 0;
        // The circle test's numbers rest on this value: 2 pi times 4 is 25.13, cut to 25 steps of
        // 0.25 rad.
        ArcPrecision = 4;
        // The questions of a file cut short are answered as a user closes them (No).
        platform::script::SetCrawl([] {});
    }
    // The target is emptied on every call, so a test that calls this repeatedly sees only the
    // records of its latest text.
    Records Read(const std::string& text) {
        test::WriteFileText(Path("in.MCR"), text);
        test::WriteRecordFile(Path("out.TMP"), {});
        ReadGenericCaddMcr(Path("in.MCR"), Path("out.TMP"));
        return test::ReadRecordFile(Path("out.TMP"));
    }
};

// Op 11 starts a contour and op 10 carries it on; the coordinates are dropped, so comparisons
// through this check structure and not position.
std::vector<int> Ops(const Records& records) {
    std::vector<int> ops;
    for (const TVectorRecord& r : records) ops.push_back(r.Op);
    return ops;
}

TEST_F(GenericCaddMcrTest, TheExportWritesPenChangesAndSegmentsBetweenHeaderAndTrailer) {
    // The repeated pen 7 gives one YC line. The first op 10 has no start before it and is drawn
    // from 0, 0. Op 13 writes nothing and leaves the position alone, so op 12 draws from 1, 1 and
    // not from 5, 5. Pen numbers are held to 0 to 199: 250 becomes 199 and -3 becomes 0.
    test::WriteRecordFile(Path("paths.TMP"), {{128, 7, 0, 0},
                                              {10, 12.5f, 3, 0},
                                              {128, 7, 0, 0},
                                              {11, 1, 1, 0},
                                              {13, 5, 5, 0},
                                              {12, 2, -1.25f, -1},
                                              {128, 250, 0, 0},
                                              {128, -3, 0, 0}});
    ASSERT_TRUE(WriteGenericCaddMcr(Path("paths.TMP"), Path("out.MCR")));
    EXPECT_EQ(test::ReadFileText(Path("out.MCR")),
              kHeader + "YC,  7;\r\nLI, 0, 0;\r\n    12.5, 3;\r\nLI, 1, 1;\r\n    2, -1.25;\r\nYC,  199;\r\nYC,  0;\r\n" +
                  kTrailer);
}

TEST_F(GenericCaddMcrTest, AnExportedSquareReadsBackAsOneContour) {
    const Records square = {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}};
    test::WriteRecordFile(Path("paths.TMP"), square);
    ASSERT_TRUE(WriteGenericCaddMcr(Path("paths.TMP"), Path("sq.MCR")));
    const std::string text = test::ReadFileText(Path("sq.MCR"));
    // Each segment repeats its start in the file, so five records become four LI commands; the
    // import has to join them again where one start equals the previous end.
    EXPECT_NE(text.find("LI, 0, 0;\r\n    10, 0;\r\nLI, 10, 0;\r\n    10, 10;\r\n"), std::string::npos);
    test::WriteRecordFile(Path("back.TMP"), {});
    ReadGenericCaddMcr(Path("sq.MCR"), Path("back.TMP"));
    const Records back = test::ReadRecordFile(Path("back.TMP"));
    ASSERT_EQ(back.size(), square.size());
    for (size_t i = 0; i < square.size(); ++i) {
        // The unary plus passes a copy of the field, because the macro's reference parameters
        // cannot bind to a member of a packed record.
        EXPECT_EQ(+back[i].Op, +square[i].Op) << i;
        EXPECT_EQ(+back[i].X, +square[i].X) << i;
        EXPECT_EQ(+back[i].Y, +square[i].Y) << i;
    }
}

TEST_F(GenericCaddMcrTest, AShortWriteKeepsTheOldFileAndShowsMessage8) {
    Records many;
    // Each record gives two lines, so the export reaches roughly 80 KB before the disk-full fault
    // lets it finish.
    for (int i = 0; i < 3000; ++i) many.push_back({10, static_cast<float>(i), 1, 0});
    test::WriteRecordFile(Path("paths.TMP"), many);
    test::WriteFileText(Path("old.MCR"), "old");
    platform::InjectFault(platform::FileOp::Write, 2, platform::kErrDiskFull, "old.MCR");
    // Queued ahead of the export, because the message box opens inside that call.
    script::PushBoxAnswer(platform::IDOK);
    CalcErrorCode = 0;
    EXPECT_FALSE(WriteGenericCaddMcr(Path("paths.TMP"), Path("old.MCR")));
    platform::ClearFaults();
    EXPECT_NE(CalcErrorCode, 0);
    EXPECT_FALSE(script::BoxesShown().empty());
    // The old content must survive, so the export may not replace its target until the writing has
    // succeeded.
    EXPECT_EQ(test::ReadFileText(Path("old.MCR")), "old");
}

TEST_F(GenericCaddMcrTest, CommandsReadAsContours) {
    // A segment that starts where the last one ended adds a single 10, as at 5, 0; one that starts
    // at 6, 0 opens a new contour. A PO gives a start and one point. Where a value or line is
    // missing, the contour read before it stays.
    const struct {
        const char* name;
        std::string text;
        std::vector<int> ops;
    } cases[] = {
        {"joined segments", "LI, 0, 0;\r\n    5, 0;\r\nli,5,0;\r\n 5,5;\r\n", {11, 10, 10}},
        {"apart", "LI, 0, 0;\r\n    5, 0;\r\nLI, 6, 0;\r\n    7, 0;\r\n", {11, 10, 11, 10}},
        {"point and others", "UN,M;\nYC,  3;\nPO, 1.5, 2;\nXX, 1;\nPU;\n", {11, 10}},
        {"blank lines", "LI,0,0\n\n1,1\n", {11, 10}},
        {"arc on a line", "A3, 0, 0;\n 1, 1;\n 2, 2;\nPO, 1, 1;\n", {11, 10}},
        {"values missing", "PO, 1, 1;\nLI, 1;\n2, 2;\nPO, 3, 3;\n", {11, 10}},
        {"no value of YC", "PO, 1, 1;\nYC;\nPO, 3, 3;\n", {11, 10}},
        {"last line of A3 missing", "PO, 1, 1;\nA3, 0, 0;\n 1, 1;\n", {11, 10}},
        {"not a number", "LI, 1-2, 0;\n 1, 1;\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ops(Read(c.text)), c.ops);
    }
}

TEST_F(GenericCaddMcrTest, ACircleThroughTwoOppositePointsStartsAtAngleZero) {
    const Records r = Read("C2, -5, -5;\r\n    5, 5;\r\n");
    // Stops the test here if records are missing, since the indexing below would run past the end.
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(+r[0].Op, 11);
    EXPECT_NEAR(+r[0].X, 7.0711, 1e-4);
    EXPECT_NEAR(+r[0].Y, 0, 1e-6);
    // 2 pi times the precision 4: 25 steps, 24 points at 0.25 rad and the end point.
    EXPECT_EQ(r.size(), 1u + 24u + 1u);
    // The two points are the ends of a diameter, so the centre is 0, 0 and the radius is the root
    // of 50, 7.0711.
    for (const TVectorRecord& p : r) EXPECT_NEAR(std::hypot(+p.X, +p.Y), 7.0711, 1e-4);
    EXPECT_NEAR(std::atan2(+r[1].Y, +r[1].X), 0.25, 1e-5);
    // The 24 points reach 6 rad, and the end point closes the remaining 0.283 rad back to the
    // start.
    EXPECT_NEAR(+r.back().X, 7.0711, 1e-4);
    EXPECT_NEAR(+r.back().Y, 0, 1e-4);
}

TEST_F(GenericCaddMcrTest, AnArcThroughThreePointsTurnsTheirWay) {
    // Counter-clockwise from (10, 0) over (0, 10) to (-10, 0): a half turn about the origin
    // (P1's height is raised by 0.001 off P3's).
    Records r = Read("A3, 10, 0;\n 0, 10;\n -10, 0;\n");
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(+r[0].Op, 11);
    EXPECT_NEAR(+r[0].X, 10, 1e-6);
    // This tells the two ways round apart: an arc through the lower half would reach down to -10.
    // The small tolerance leaves room for the raised start.
    for (size_t i = 1; i < r.size(); ++i) EXPECT_GE(+r[i].Y, -1e-3) << i;
    EXPECT_NEAR(+r.back().X, -10, 1e-3);
    EXPECT_NEAR(+r.back().Y, 0, 1e-3);
    // Clockwise: from (-10, 0) over (0, 10) to (10, 0), the same half.
    r = Read("A3, -10, 0;\n 0, 10;\n 10, 0;\n");
    ASSERT_GE(r.size(), 3u);
    for (size_t i = 1; i < r.size(); ++i) EXPECT_GE(+r[i].Y, -1e-3) << i;
    EXPECT_NEAR(+r.back().X, 10, 1e-3);
    // A short arc writes its middle and its end.
    r = Read("A3, 1, 0;\n 0.995004, 0.0998334;\n 0.980067, 0.198669;\n");
    // The points lie at 0, 0.1 and 0.2 rad on the unit circle, so the whole sweep is shorter than
    // one step of 0.25 rad and still gets a middle point.
    EXPECT_EQ(Ops(r), (std::vector<int>{11, 10, 10}));
}

}  // namespace
}  // namespace zevo

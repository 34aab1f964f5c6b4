// G-code checked both ways with LinuxCNC's interpreter ("rs274 -g"):
// - programs written for the test (lines, relative and absolute I/J arcs, R arcs, full
//   circles, inches, comments, a G98 line, a tool change) are read by the DIN/ISO reader in
//   3D, and the end point of every record it writes is the end point of the interpreter's
//   STRAIGHT_TRAVERSE, STRAIGHT_FEED or ARC_FEED in the same order, within 0.001 mm;
// - a lathe path written in the lathe dialect 100 runs through the interpreter (its
//   tape-start line left out), and its feeds end on the points of the path (X as X, the
//   profile's Y as Z).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "formats/DinIsoImport.h"
#include "machining/LatheContourPath.h"
#include "nc/NcGenerator.h"
#include "nc/NcTestSupport.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

struct EndPoint {
    char kind;  // 'T' traverse, 'F' feed, 'A' arc
    double x, y, z;
};

// The end points of the interpreter's moves, in millimetres (inches converted).
std::vector<EndPoint> Rs274Ends(const std::string& canon) {
    std::vector<EndPoint> ends;
    std::istringstream in(canon);
    std::string line;
    double unit = 1.0;
    while (std::getline(in, line)) {
        if (line.find("USE_LENGTH_UNITS(CANON_UNITS_INCHES)") != std::string::npos) unit = 25.4;
        if (line.find("USE_LENGTH_UNITS(CANON_UNITS_MM)") != std::string::npos) unit = 1.0;
        EndPoint e{};
        size_t at = line.find("STRAIGHT_TRAVERSE(");
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "STRAIGHT_TRAVERSE(%lf, %lf, %lf", &e.x, &e.y, &e.z) == 3) {
            e.kind = 'T';
        } else if ((at = line.find("STRAIGHT_FEED(")) != std::string::npos &&
                   std::sscanf(line.c_str() + at, "STRAIGHT_FEED(%lf, %lf, %lf", &e.x, &e.y, &e.z) == 3) {
            e.kind = 'F';
        } else if ((at = line.find("ARC_FEED(")) != std::string::npos) {
            double cx = 0, cy = 0;
            int turn = 0;
            if (std::sscanf(line.c_str() + at, "ARC_FEED(%lf, %lf, %lf, %lf, %d, %lf", &e.x, &e.y, &cx, &cy, &turn,
                            &e.z) != 6)
                continue;
            e.kind = 'A';
        } else {
            continue;
        }
        e.x *= unit;
        e.y *= unit;
        e.z *= unit;
        ends.push_back(e);
    }
    return ends;
}

// The end points of the reader's records: rapid and linear records at (X, Y, -Z), an arc
// at the end of its sweep around the centre behind the point before it, at that point's Z.
std::vector<EndPoint> ReaderEnds(const std::vector<TVectorRecord>& records) {
    std::vector<EndPoint> ends;
    double x = 0, y = 0, z = 0;
    for (const TVectorRecord& r : records) {
        if (r.Op == op::RapidMove || r.Op == op::Point3D) {
            x = r.X;
            y = r.Y;
            z = -r.Z;
            ends.push_back({r.Op == op::RapidMove ? 'T' : 'F', x, y, z});
        } else if (r.Op == op::Arc) {
            const double cx = x - r.X * std::cos(r.Y), cy = y - r.X * std::sin(r.Y);
            x = cx + r.X * std::cos(r.Y + r.Z);
            y = cy + r.X * std::sin(r.Y + r.Z);
            ends.push_back({'A', x, y, z});
        }
    }
    return ends;
}

class DinIsoRs274Test : public test::ProgramFolderTest {
protected:
    test::ToolRun Interpret(const std::string& program) {
        test::WriteFileText(Path("p.ngc"), program);
        test::WriteFileText(Path("tool.tbl"), "T1 P1 D3 Z0\nT2 P2 D6 Z0\n");
        return test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("p.ngc"), Path("canon.txt")}, false);
    }
};

struct ProgramCase {
    const char* name;
    uint8_t options;
    const char* program;
};

TEST_F(DinIsoRs274Test, EveryMoveOfTheReaderEndsWhereTheInterpreterSaysSo) {
    ASSERT_NE(test::RunRs274({"rs274", "-g", "/dev/null"}).exitCode, -1)
        << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    const uint8_t relative = kDinIsoCentreRelative | kDinIso3D;
    const ProgramCase cases[] = {
        {"lines, comments and a tool change", relative,
         "(a test program)\nG21 G90 G17\nG0 X0 Y0 Z5\nT1 M6\nG0 X10 Y5 Z5 ; above the start\nG1 Z-1.5 F300\n"
         "G1 X40.25 Y5\nG1 X40.25 Y25.125 Z-2\nX10\nG0 Z5\nM2\n"},
        {"relative I/J arcs both ways and a full circle", relative,
         "G21 G90\nG0 X0 Y0 Z5\nG1 Z-1 F200\nG1 X20 Y0\nG3 X30 Y10 I0 J10\nG2 X40 Y20 I10 J0\n"
         "G1 X50 Y20\nG3 X50 Y20 I-5 J0\nG2 X43.21 Y12.345 I-3.395 J-3.8275\nG0 Z5\nM2\n"},
        {"absolute I/J arcs", kDinIsoCentreAbsolute | kDinIso3D,
         "G21 G90 G90.1\nG0 X10 Y0 Z5\nG1 Z-1 F200\nG3 X0 Y10 I0 J0\nG2 X-10 Y0 I-5 J5\nG1 X-10 Y-7\nG0 Z5\nM2\n"},
        {"R arcs, short and long", relative,
         "G21 G90\nG0 X0 Y0 Z3\nG1 Z-0.5 F100\nG2 X10 Y0 R5\nG2 X20 Y0 R7.5\nG3 X30 Y0 R-8\nG0 Z3\nM2\n"},
        {"inches", relative | kDinIsoInches,
         "G20 G90\nG0 X0 Y0 Z0.2\nG1 Z-0.05 F10\nG1 X1.5 Y0.25\nG3 X2 Y0.75 I0 J0.5\nG0 Z0.2\nM2\n"},
        {"a G98 line and automatic centres", kDinIsoCentreAuto | kDinIso3D,
         "G21 G90\nG0 X5 Y5 Z5\nG98 G80\nG1 Z-1 F100\nG2 X15 Y5 I5 J0\nG2 X25 Y5 I5 J0\nG0 Z5\nM2\n"},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ToolRun run = Interpret(c.program);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::vector<EndPoint> expected = Rs274Ends(test::ReadFileText(Path("canon.txt")));

        TDinIsoReader reader;
        StartDinIsoReader(reader, c.options, "DIN/ISO p.ngc");
        std::istringstream in(c.program);
        std::string line;
        while (reader.Stop == kDinIsoRunning && std::getline(in, line)) ReadDinIsoLine(reader, line);
        FinishDinIsoReader(reader);
        ASSERT_EQ(reader.Stop, kDinIsoRunning);
        // The interpreter's first traverse leaves the origin at Z 0 for the program's start,
        // which the reader takes as a rapid like any other.
        const std::vector<EndPoint> got = ReaderEnds(reader.Buffer);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, expected[i].kind) << i;
            EXPECT_NEAR(got[i].x, expected[i].x, 0.001) << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 0.001) << i;
            EXPECT_NEAR(got[i].z, expected[i].z, 0.001) << i;
        }
    }
}

TEST_F(DinIsoRs274Test, ALathePathInTheLatheDialectRunsInLinuxCnc) {
    ASSERT_NE(test::RunRs274({"rs274", "-g", "/dev/null"}).exitCode, -1)
        << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    test::SetUpMachiningDialogs();
    TNcParamBlock block = test::FactoryNcParamBlock();
    block.NumberingMode = 0;
    block.SafeZ = 10.0f;
    block.ArcForm = 0;
    WriteParamSection(kNcParamSection, &block, sizeof block);
    const std::vector<TVectorRecord> profile = {{11, 40, 0, 0}, {10, 30, 0, 0}, {10, 30, -2, 0}, {10, 15, -3, 0},
                                                {10, 0, -3, 0}};
    test::WriteRecordFile(Path("PROFILE.TMP"), profile);
    TExtentsPair2D bounds{};
    CheckLatheProfile(Path("PROFILE.TMP"), bounds, true);
    ASSERT_TRUE(LatheBoundsUsable(bounds));
    test::WriteRecordFile(Path("LATHE.TMP"), {});
    BuildLathePath(Path("PROFILE.TMP"), bounds, 3, test::EndMill(), Path("LATHE.TMP"), 1.0f);
    script::FileDialogAccept(Path("LATHE.NC"));
    ASSERT_TRUE(OutputNcWithDialect(Path("LATHE.TMP"), kLatheDialect));
    const std::string program = test::ForLinuxCnc(test::ReadFileText(Path("LATHE.NC")), false);
    const test::ToolRun run = Interpret(program);
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
    const std::vector<EndPoint> moves = Rs274Ends(test::ReadFileText(Path("canon.txt")));
    // Every feed ends on a point of one of the three passes: the lathe dialect turns the
    // profile's Y into the machine's Z. Before each pass the tool backs off to the safe
    // distance in Z and then rapids to the pass start at Z 0, never through the part.
    const std::vector<TVectorRecord> path = test::ReadRecordFile(Path("LATHE.TMP"));
    size_t feeds = 0, lifts = 0;
    for (size_t i = 0; i < moves.size(); ++i) {
        const EndPoint& c = moves[i];
        if (c.kind != 'F') {
            if (i + 1 < moves.size() && moves[i + 1].kind == 'F') {
                EXPECT_NEAR(c.z, 0.0, 0.001) << "pass entry " << c.x << " " << c.z << "\n" << program;
                ASSERT_GT(i, 0u);
                EXPECT_NEAR(moves[i - 1].z, 0.5, 0.001) << "no lift before the pass entry\n" << program;
                ++lifts;
            }
            continue;
        }
        ++feeds;
        double nearest = 1e9;
        for (const TVectorRecord& r : path)
            if (r.Op == op::Point || r.Op == op::ContourStart) nearest = std::min(nearest, std::hypot(c.x - r.X, c.z - r.Y));
        EXPECT_LE(nearest, 0.001) << c.x << " " << c.z << "\n" << program;
        EXPECT_NEAR(c.y, 0.0, 0.001);
    }
    EXPECT_EQ(lifts, 3u) << program;
    EXPECT_EQ(feeds, 3 * 4u) << program;
}

}  // namespace
}  // namespace zevo

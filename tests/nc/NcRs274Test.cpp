// The main loop's G-code checked by LinuxCNC's interpreter: a path of lines and arcs
// (both directions and a full circle) written in dialect 0 with centres relative to the
// start is run through "rs274 -g"; it must run without error (the interpreter refuses an
// arc whose start and end radii differ), and its cutting moves must be the path's records
// within 0.001 mm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "nc/NcMainLoop.h"
#include "nc/NcTestSupport.h"
#include "support/ExternalTool.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using test::Rec;

using Cut = test::Rs274Cut;

class NcRs274Test : public test::ProgramFolderTest {};

TEST_F(NcRs274Test, LinesAndArcsRunInLinuxCncAsThePathHasThem) {
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";

    // A radius that is not a round number: the ends of the last two arcs lie on a circle
    // around (43.21, 12.345) of radius 7.77, as 32-bit floats.
    const double r = 7.77, cx = 43.21, cy = 12.345;
    const auto on = [&](double angle) {
        return Rec(op::Point, float(cx + r * std::cos(angle)), float(cy + r * std::sin(angle)));
    };
    test::ToolSpec tool;
    tool.depth = 1.5f;
    const std::vector<TVectorRecord> moves = {
        Rec(op::ContourStart, 0, 0),
        Rec(op::Point, 20, 0),
        Rec(op::CentreArc, 20, 10, 1), Rec(op::Point, 30, 10),     // a quarter, counter-clockwise
        Rec(op::Point, 30, 30),
        Rec(op::CentreArc, 20, 30, 0), Rec(op::Point, 20, 20),     // a quarter, clockwise
        Rec(op::Point, 0, 20),
        Rec(op::CentreArc, 0, 10, 1), Rec(op::Point, 0, 20),       // a full circle
        Rec(op::ContourStart, float(cx + r), float(cy)),
        Rec(op::CentreArc, float(cx), float(cy), 1), on(2.1),
        Rec(op::CentreArc, float(cx), float(cy), 0), on(0.4),
        Rec(op::Point, 60, 5)};
    test::WriteRecordFile(Path("PATH.TMP"), test::Joined({test::ToolHeader(tool), moves}));

    TNcParamBlock block = test::FactoryNcParamBlock();
    block.NumberingMode = 0;
    block.ArcForm = 0;
    block.SafeZ = 10.0f;
    auto s = test::MakeNcState(0, block);
    s->CurrentToolNumber = s->NextToolNumber = tool.number;
    s->CurrentSpeed = s->NextSpeed = tool.speed;
    const test::FramedLoopRun run = test::RunMainLoopThroughRs274(*s, Path("path.ngc"), Path("canon.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << run.body;
    const std::vector<Cut> cuts = test::Rs274CutsOf(run.canon);

    // What the path asks for: the plunge at each contour start, then every line and arc.
    std::vector<Cut> expected;
    const double z = -tool.depth;
    bool arcPending = false;
    TVectorRecord marker{};
    for (const TVectorRecord& m : moves) {
        if (m.Op == op::ContourStart) {
            expected.push_back(Cut{false, m.X, m.Y, z});
        } else if (m.Op == op::CentreArc) {
            arcPending = true;
            marker = m;
        } else if (arcPending) {
            expected.push_back(Cut{true, m.X, m.Y, z, marker.X, marker.Y, marker.Z == 0.0f ? -1 : 1});
            arcPending = false;
        } else {
            expected.push_back(Cut{false, m.X, m.Y, z});
        }
    }
    test::ExpectCutsNear(cuts, expected, run.body);
}

}  // namespace
}  // namespace zevo

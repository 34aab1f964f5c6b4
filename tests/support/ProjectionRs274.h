// Checks of projected paths by LinuxCNC's interpreter ("rs274 -g"): the fixture, the flat
// tool the paths are cut with, the run of PLayer0 through the NC output and rs274, and a
// python3 script that reads the canonical output and prints "<feeds> <worst>".
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "nc/NcTestSupport.h"
#include "support/ExternalTool.h"
#include "support/ProjectionScreen.h"
#include "support/TestSupport.h"

namespace zevo::test {

// What a check script printed: the number of feeds it compared and the largest difference.
struct CanonCheck {
    ToolRun Run;
    bool Parsed = false;
    int Feeds = 0;
    double Worst = 1.0;
};

// The projection kinds' fixture that fails when rs274 cannot be started.
class ProjectionRs274Test : public ProjectionScreenTest {
protected:
    void SetUp() override {
        ProjectionScreenTest::SetUp();
        const ToolRun probe = RunRs274({"rs274", "-g", "/dev/null"});
        ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    }

    // Copies PLayer0.TMP to PATH.TMP, writes it through the NC output in dialect 0 (no
    // numbering, tool 3, speed 12000, safe Z 10) to path.ngc and runs rs274 on it into
    // canon.txt.
    FramedLoopRun RunPLayer0ThroughRs274() const {
        WriteFileBytes(Path("PATH.TMP"), ReadFileBytes(Path("PLayer0.TMP")));
        TNcParamBlock block = FactoryNcParamBlock();
        block.NumberingMode = 0;
        block.ArcForm = 0;
        block.SafeZ = 10.0f;
        auto s = MakeNcState(0, block);
        s->CurrentToolNumber = s->NextToolNumber = 3;
        s->CurrentSpeed = s->NextSpeed = 12000;
        return RunMainLoopThroughRs274(*s, Path("path.ngc"), Path("canon.txt"));
    }

    // Writes the script to check.py and runs it by python3 on canon.txt.
    CanonCheck RunCanonCheck(const char* script) const {
        WriteFileText(Path("check.py"), script);
        CanonCheck check;
        check.Run = RunTool({SystemPython(), Path("check.py"), Path("canon.txt")});
        check.Parsed = std::sscanf(check.Run.output.c_str(), "%d %lf", &check.Feeds, &check.Worst) == 2;
        return check;
    }

    // Runs PLayer0 through rs274 (more than minCuts feeds) and the script on its output:
    // every feed but the first `approaches` (the plunges onto the plate) was compared, and
    // none lies more than 0.001 mm from the surface.
    void ExpectFeedsOnTheSurface(size_t minCuts, const char* script, size_t approaches) const {
        const FramedLoopRun run = RunPLayer0ThroughRs274();
        ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << run.body;
        EXPECT_GT(Rs274CutsOf(run.canon).size(), minCuts) << run.body;
        const CanonCheck check = RunCanonCheck(script);
        ASSERT_EQ(check.Run.exitCode, 0) << check.Run.output;
        ASSERT_TRUE(check.Parsed) << check.Run.output;
        EXPECT_EQ(static_cast<size_t>(check.Feeds) + approaches, Rs274CutsOf(run.canon).size());
        EXPECT_LE(check.Worst, 0.001) << run.body;
    }
};

// Stores pen 0's tool as a flat 1.5 mm tip: no ball correction of radii, no lift on slopes.
inline void StoreFlatCheckTool() {
    TToolRecord tool{};
    DefaultToolRecord(tool, 0);
    tool.FrS = 1.5f;
    tool.FrK = 0.0f;
    tool.SnR = 1.5f;
    tool.VXY = 1.5f;
    tool.EVZ = 0.5f;
    tool.Spd = 12000;
    tool.WSt = 3;
    tool.Off = 5.0f;
    tool.FEt = 0.0f;
    StoreToolRecord(tool, 0);
}

}  // namespace zevo::test

// A whole run of the run engine on machine type 3: a milled contour becomes an NC program
// in dialect 0 that LinuxCNC's interpreter ("rs274 -g") reads without error and whose feed
// moves follow the contour in machine coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "machine/MachineDispatcher.h"
#include "machine/PathRun.h"
#include "machine/PathRunContext.h"
#include "machine/SerialLink.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/RunMachines.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

class IsoRunTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        OpenMessageFile();
    }
    void TearDown() override {
        FreePathRunContext(context);
        ResetMachineDispatcher();
        ProgramFolderTest::TearDown();
    }
    TPathRunContext context;
};

TEST_F(IsoRunTest, AMilledContourRunsAsAProgramThatRs274Follows) {
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    TToolRecord t = test::MakeTool(1, 0.1f, 1.0f);
    t.Off = 0.5f;
    t.VXY = 1.2f;
    t.EVZ = 0.6f;
    t.Spd = 10000;
    const std::vector<TVectorRecord> contour = {R(11, 10, 10), R(10, 20, 10), R(10, 20, 20), R(10, 10, 20), R(10, 10, 10)};
    test::WriteRecordFile(Path("RUN.NCV"), test::ToolPathBlock(0, t, contour));
    context.PathFile = WorkFolder + "RUN.NCV";
    SurveyRunPathFile(context, false, 0);
    ASSERT_EQ(context.SurveyStatus, kSurveyUsable);

    TMachineRecord m{};
    test::SetRunMachine(m);
    // The shared run machine, but zero point 1 at Z 0, no stored tool length and no
    // return to the end position.
    m.ZeroPoints[0].Z = 0;
    m.ToolStations[0].Length = 0;
    m.ToolLengthMode = 0;
    m.ReturnToEndPosition = 0;
    m.PreviewInMachineCoordinates = 0;
    m.MachineType = kMachineDinIso;
    m.IsoDialect = 0;
    m.OutputFileName = Path("run.nc");
    m.StepX = m.StepY = m.StepZ = 0.01f;
    m.EndZ = 5;
    m.SpindleControl = 'J';
    m.KeepPortOpen = 'J';
    RunPathOnMachine(context, true, m);
    ASSERT_EQ(MachineError, 0);
    ASSERT_TRUE(platform::script::BoxesShown().empty()) << platform::script::BoxesShown()[0].text;

    test::WriteFileText(Path("tool.tbl"), "T1 P1 D6 Z0\n");
    const test::ToolRun run =
        test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("run.nc"), Path("canon.txt")}, false);
    ASSERT_EQ(run.exitCode, 0) << run.output << test::ReadFileText(Path("run.nc"));
    const std::string canon = test::ReadFileText(Path("canon.txt"));
    ASSERT_EQ(canon.find("rror"), std::string::npos) << canon;
    // The feed moves in the plane: each corner of the contour in order, shifted by the zero point.
    std::vector<std::pair<double, double>> corners;
    std::istringstream lines(canon);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t p = line.find("STRAIGHT_FEED(");
        if (p == std::string::npos) continue;
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + p + 14, "%lf, %lf, %lf", &x, &y, &z), 3);
        if (corners.empty() || std::hypot(corners.back().first - x, corners.back().second - y) > 0.001)
            corners.push_back({x, y});
    }
    const std::vector<std::pair<double, double>> expected = {{110, 60}, {120, 60}, {120, 70}, {110, 70}, {110, 60}};
    ASSERT_EQ(corners.size(), expected.size()) << canon << test::ReadFileText(Path("run.nc"));
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(corners[i].first, expected[i].first, 0.001) << i;
        EXPECT_NEAR(corners[i].second, expected[i].second, 0.001) << i;
    }
}

}  // namespace
}  // namespace zevo

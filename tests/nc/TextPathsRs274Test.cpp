// Machinable paths made from a drawing and a path cut in depth passes, written in dialect 0
// by the NC main loop and run through LinuxCNC's interpreter ("rs274 -g"): they must run
// without error and their feed moves must reach the pass depths.
//
// The NC text is the main loop's between a fixed frame (units, plane and absolute
// coordinates before, M2 after), as the interpreter check of the main loop does it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/JobDatabase.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "machining/TextObjectsToPaths.h"
#include "nc/NcMainLoop.h"
#include "nc/NcTestSupport.h"
#include "reliefmodel/PropertyStore.h"
#include "support/ExternalTool.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "toolpath/CutDepth.h"

namespace zevo {
namespace {

// The depths (positive down) of the interpreter's straight feed moves.
std::vector<double> FeedDepths(const std::string& canon) {
    std::vector<double> depths;
    std::istringstream lines(canon);
    std::string line;
    while (std::getline(lines, line)) {
        double x = 0, y = 0, z = 0;
        const size_t at = line.find("STRAIGHT_FEED(");
        if (at != std::string::npos && std::sscanf(line.c_str() + at, "STRAIGHT_FEED(%lf, %lf, %lf", &x, &y, &z) == 3)
            depths.push_back(-z);
        const size_t arc = line.find("ARC_FEED(");
        double cx = 0, cy = 0;
        int turn = 0;
        if (arc != std::string::npos &&
            std::sscanf(line.c_str() + arc, "ARC_FEED(%lf, %lf, %lf, %lf, %d, %lf", &x, &y, &cx, &cy, &turn, &z) == 6)
            depths.push_back(-z);
    }
    return depths;
}

bool Reaches(const std::vector<double>& depths, double depth) {
    return std::any_of(depths.begin(), depths.end(), [&](double d) { return std::fabs(d - depth) < 0.001; });
}

class TextPathsRs274Test : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
        ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    }

    // The path file through the main loop in dialect 0 and the interpreter; the depths of
    // its feed moves.
    std::vector<double> RunThroughInterpreter(const std::string& pathFile) {
        test::WriteFileBytes(Path("PATH.TMP"), test::ReadFileBytes(Path(pathFile)));
        TNcParamBlock block = test::FactoryNcParamBlock();
        block.NumberingMode = 0;
        block.ArcForm = 0;
        block.SafeZ = 10.0f;
        auto s = test::MakeNcState(0, block);
        s->CurrentToolNumber = s->NextToolNumber = 3;
        s->CurrentSpeed = s->NextSpeed = 12000;
        const test::FramedLoopRun run = test::RunMainLoopThroughRs274(*s, Path("path.ngc"), Path("canon.txt"));
        EXPECT_EQ(run.exitCode, 0) << run.output << "\n" << run.body;
        return FeedDepths(run.canon);
    }
};

TEST_F(TextPathsRs274Test, MachinedDrawingRunsAndReachesItsPassDepths) {
    PlateRect = TWorldRect{1, -100, -100, 5, 200, 200};
    TMachiningProperties props{};
    ReadParamSection(kMachiningPropertySection, &props, sizeof props);
    props.Value32 = 0;
    props.Value45 = 0;
    WriteParamSection(kMachiningPropertySection, &props, sizeof props);
    TToolRecord tool = test::MakeTool(3, 1, 2, 1);
    tool.VXY = 1.5f;
    tool.EVZ = 0.5f;
    tool.Spd = 12000;
    tool.Off = 5;
    StoreToolRecord(tool, 1);
    TPropertyRecord record;
    record = "BOHRUN    3.000";
    WritePropertyRecord(1, record);
    float drill = 0;
    EncodePropertyNumber(drill, 1);
    test::WriteRecordFile(Path("Layer1.TMP"),
                          test::Joined({test::SquareContour(0, 0, 20, -2),
                                        {{op::ContourStart, 30, 0, -4}, {op::Point, 50, 0, 0}},
                                        {{op::ContourStart, 70, 10, drill}, {op::Point, 70, 10, 0}}}));
    TLayerList list{};
    list.fill(kLayerListEnd);
    list[0] = 1;
    WriteTextObjectsAsPaths(WorkFolder + kSignTextFile, WorkFolder + "Machined.TMP", list, true, false);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<double> depths = RunThroughInterpreter("Machined.TMP");
    ASSERT_FALSE(depths.empty());
    EXPECT_TRUE(Reaches(depths, 1.0));
    EXPECT_TRUE(Reaches(depths, 2.0));
    EXPECT_LE(*std::max_element(depths.begin(), depths.end()), 2.0 + 1e-3);
}

TEST_F(TextPathsRs274Test, PathCutInDepthPassesRunsAndReachesEachPass) {
    TToolRecord tool = test::MakeTool(3, 1, 3);
    tool.VXY = 1.5f;
    tool.EVZ = 0.5f;
    tool.Spd = 12000;
    tool.Off = 5;
    test::WriteRecordFile(Path("Full.TMP"), test::ToolPathBlock(1, tool, test::SquareContour(0, 0, 20, 0)));
    TGeneralSettings settings{};
    settings.DepthOfCutB = 1;
    settings.Value65 = 2;
    settings.ReliefRampAngle = 45;
    settings.Char93 = 'N';
    EnsureJobDatabase();
    ASSERT_TRUE(SliceContourPasses(WorkFolder + "Full.TMP", tool, settings));
    const std::vector<double> depths = RunThroughInterpreter(kScratchFile);
    for (double d : {1.0, 2.0, 3.0}) EXPECT_TRUE(Reaches(depths, d)) << d;
    EXPECT_LE(*std::max_element(depths.begin(), depths.end()), 3.0 + 1e-3);
}

}  // namespace
}  // namespace zevo

// A hemisphere relief (radius 30 mm, cells of 0.1 mm) milled in three passes without
// boundary contours: a flat end mill of 6 mm with 'B', a ball of 3 mm with 'Y', a ball of
// 1 mm with 'R'. The path layer files are collected, written by the NC output in dialect 0
// and run by LinuxCNC's interpreter ("rs274 -g"): the program runs without error, changes
// the tool three times, and no feed ends below the offset surface of its tool (the height
// its tip may reach over the sphere without the tool touching it) by more than the path
// tolerance and one Z step (the surface taken one cell diagonal further out, the raster's
// resolution in X and Y).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "nc/NcGenerator.h"
#include "nc/NcTestSupport.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefMilling.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/HemisphereRelief.h"
#include "support/TestSupport.h"
#include "toolpath/LayerWorkFiles.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

constexpr float kRadius = 30.0f;
constexpr float kCell = 0.1f;
constexpr float kZStep = 0.001f;
constexpr float kTolerance = 0.001f;  // the path tolerance of the factory settings

struct TCutter {
    int16_t number;
    float flat;  // FrS: the radius of the flat tip
    float ball;  // FrK
};
constexpr TCutter kCutters[3] = {{1, 3.0f, 0.0f}, {2, 0.0f, 1.5f}, {3, 0.0f, 0.5f}};

// The lowest tip height of the tool over the sphere at distance d from its centre (the
// floor round the sphere is at 0): the ball of radius b, moved out by the flat tip a,
// touches the sphere when its centre lies on the sphere of radius R + b.
double OffsetSurface(const TCutter& t, double d) {
    const double reach = std::max(0.0, d - t.flat);
    const double rb = kRadius + t.ball;
    if (reach >= rb) return 0.0;
    return std::max(0.0, std::sqrt(rb * rb - reach * reach) - t.ball);
}

class ReliefMillingRs274Test : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        OpenMessageFile();
        ReliefZAbsolute = 0;
        const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
        ASSERT_NE(probe.exitCode, -1)
            << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(ReliefMillingRs274Test, HemisphereInThreePassesStaysAboveTheOffsetSurfaces) {
    const test::THemisphere sphere = test::WriteHemisphereRelief(Path(kReliefWorkFile), kRadius, kCell, kZStep);
    std::vector<TToolRecord> table = ReadToolTable();
    for (int i = 0; i < 3; ++i) {
        TToolRecord& t = table[static_cast<size_t>(20 + i)];
        InitToolRecord(t, 1);
        t.FrS = kCutters[i].flat;
        t.FrK = kCutters[i].ball;
        t.SnR = kCutters[i].flat + kCutters[i].ball;
        t.FEt = 40.0f;
        t.Off = 5.0f;
        t.VXY = 2.0f;
        t.EVZ = 1.0f;
        t.Spd = 12000;
        t.WSt = kCutters[i].number;
    }
    WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
    TReliefPasses s{};
    ReadParamSection(kReliefPassSection, &s, sizeof s);
    const char letters[3] = {'B', 'Y', 'R'};
    for (int i = 0; i < 3; ++i) {
        s.Passes[i].Tool = static_cast<int16_t>(20 + i);
        s.Passes[i].StrategyLetter = static_cast<uint8_t>(letters[i]);
        s.Passes[i].DirectionLetter = 'A';
        s.Passes[i].StepoverPercent = 50;
        s.Passes[i].OutlinePercent = 0;
        s.Passes[i].LevelCount = 1;
        s.Passes[i].Angle = 30.0f;
    }
    WriteParamSection(kReliefPassSection, &s, sizeof s);

    test::QueueStages({test::Key(platform::VK_F1)});
    RunReliefMilling();
    test::FinishStages();
    ASSERT_TRUE(platform::script::BoxesShown().empty()) << platform::script::BoxesShown()[0].text;
    for (const char* name : {"PLayer2.TMP", "PLayer1.TMP", "PLayer0.TMP"})
        ASSERT_TRUE(test::PosixFileExists(Path(name))) << name;

    CollectLayerWorkFiles(Path("PATHS.TMP"), kCollectPathFiles);
    auto block = std::make_unique<TNcParamBlock>();
    ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    block->NumberingMode = 0;
    block->SafeZ = 10.0f;
    block->ArcForm = 0;
    WriteParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    ASSERT_TRUE(GenerateNcProgram(Path("PATHS.TMP"), Path("relief.ngc"), "RELIEF", 1, 0));
    test::WriteFileText(Path("tool.tbl"), "T1 P1 D6 Z0\nT2 P2 D3 Z0\nT3 P3 D1 Z0\n");
    const test::ToolRun run =
        test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("relief.ngc"), Path("canon.txt")}, false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string canon = test::ReadFileText(Path("canon.txt"));
    EXPECT_EQ(canon.find("rror"), std::string::npos);

    // Walk the canonical calls: the tool in the spindle and the end of every feed.
    const double top = kRadius;  // depths are measured from the relief's top
    std::istringstream lines(canon);
    std::string line;
    int changes = 0, cuts = 0, below = 0;
    int current = 0;
    double worst = 0;
    std::string worstAt;
    while (std::getline(lines, line)) {
        // Dialect 0 calls a tool with its T word alone (no M6): the selection is the change.
        if (line.find("SELECT_TOOL(") != std::string::npos) {
            current = std::atoi(line.c_str() + line.find("SELECT_TOOL(") + 12);
            ++changes;
            continue;
        }
        if (line.find("STRAIGHT_FEED(") == std::string::npos || current < 1 || current > 3) continue;
        const size_t p = line.find("STRAIGHT_FEED(") + 14;
        double x = 0, y = 0, z = 0;
        if (std::sscanf(line.c_str() + p, "%lf, %lf, %lf", &x, &y, &z) != 3) continue;
        ++cuts;
        const double d = std::hypot(x - sphere.CentreX, y - sphere.CentreY);
        // The relief knows the sphere only at its cells: a path point may stand for any
        // point within one cell diagonal, where the surface falls off steeply at the rim.
        const double lowest = OffsetSurface(kCutters[current - 1], d + std::sqrt(2.0) * kCell) - top;
        const double gap = z - lowest;
        if (gap < worst) {
            worst = gap;
            std::ostringstream where;
            where << " tool " << current << " at " << x << ", " << y << ", " << z << " (surface " << lowest << ")";
            worstAt = where.str();
        }
        if (gap < -(kTolerance + kZStep + 1e-6)) ++below;
    }
    EXPECT_EQ(changes, 3) << canon.substr(0, 2500);
    EXPECT_GT(cuts, 1000);
    EXPECT_EQ(below, 0) << "deepest " << worst << " mm below the offset surface," << worstAt;
}

}  // namespace
}  // namespace zevo

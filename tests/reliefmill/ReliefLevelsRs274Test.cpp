// The level commands' "PLayer0.TMP" on a dome relief (radius 5 mm, cells of 0.2 mm, a
// margin of 1 mm), written by the NC output in dialect 0 and run by LinuxCNC's interpreter:
// the program runs without error, every feed stays within the relief's box grown by the
// tool radius, and no feed goes below the relief's depth range.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "nc/NcGenerator.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefLayerPicture.h"
#include "reliefmill/ReliefLinePatterns.h"
#include "reliefmill/ReliefSingleLayer.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/HemisphereRelief.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// Each of the three commands goes through the same chain: a fresh dome relief and stored settings,
// the command itself, the NC generator, then the interpreter, whose canonical output is measured
// line by line. The stages share only the files in the program folder and the parameter store, so
// the sections have to be written before the command runs, and the NC block before the program is
// generated.
constexpr float kRadius = 5.0f;
constexpr float kCell = 0.2f;
constexpr float kToolRadius = 0.5f;

class ReliefLevelsRs274Test : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        OpenMessageFile();
        ReliefZAbsolute = 0;
        // A trial run on an empty program. Only -1 means that the interpreter did not start, so
        // other exit codes pass; the fatal assertion in SetUp keeps the test body from running.
        const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
        ASSERT_NE(probe.exitCode, -1)
            << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(ReliefLevelsRs274Test, LevelPathsStayInTheGrownBoxAndAboveTheDepthRange) {
    struct Case {
        const char* name;
        void (*run)();
        // 1785 has 0.25, half of the 0.5 in Value1 below, and not the 0.5 radius of tool 20.
        float radius;  // of the tool the paths are written for
    };
    for (const Case k : {Case{"1760", RunReliefLayerPicture, kToolRadius}, Case{"1761", RunReliefSingleLayer, kToolRadius},
                         Case{"1785", RunReliefLinePatterns, 0.25f}}) {
        const test::THemisphere dome = test::WriteHemisphereRelief(Path(kReliefWorkFile), kRadius, kCell, 0.001f, 5);
        // The relief starts at X 0 and Y 0, so twice the centre is its far edge; the same length
        // serves for Y.
        const float side = 2 * dome.CentreX;
        std::vector<TToolRecord> table = ReadToolTable();
        TToolRecord& t = table[20];
        InitToolRecord(t, 1);
        t.FrS = kToolRadius;
        t.SnR = kToolRadius;
        t.FEt = 10.0f;
        t.Off = 2.0f;
        t.VXY = 2.0f;
        t.EVZ = 1.0f;
        t.WSt = 1;
        WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
        TReliefPasses s{};
        ReadParamSection(kReliefPassSection, &s, sizeof s);
        // Must be the index of the record filled in above.
        s.Passes[0].Tool = 20;
        s.Passes[0].StepoverPercent = 50;
        s.Passes[0].LevelCount = 3;
        s.Passes[0].Flag22 = 'N';
        s.Passes[0].Flags11[1] = 'N';
        s.Passes[0].Value23 = 0;
        WriteParamSection(kReliefPassSection, &s, sizeof s);
        // Read by the line patterns: Value1 is the spacing, Byte7 the number of directions and
        // Value12 the Z step.
        TSingleLayerMillingSettings lines{};
        lines.Flag0 = 'N';
        lines.Byte5 = 1;
        lines.Flag6 = 'J';
        lines.Value1 = 0.5f;
        lines.Byte7 = 2;
        lines.Value12 = 1.5f;
        WriteParamSection(kSingleLayerMillingSection, &lines, sizeof lines);

        test::QueueStages({test::Key(platform::VK_F1)});
        k.run();
        test::FinishStages();
        ASSERT_TRUE(test::PosixFileExists(Path("PLayer0.TMP"))) << k.name;
        // Read, changed and written back, so that the fields not set here keep their stored
        // values.
        auto block = std::make_unique<TNcParamBlock>();
        ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
        block->NumberingMode = 0;
        block->SafeZ = 10.0f;
        block->ArcForm = 0;
        WriteParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
        ASSERT_TRUE(GenerateNcProgram(Path("PLayer0.TMP"), Path("levels.ngc"), "LEVELS", 1, 0)) << k.name;
        // Tool 1 with a Z offset of zero, so a length compensation cannot shift the depths checked
        // below.
        test::WriteFileText(Path("tool.tbl"), "T1 P1 D1 Z0\n");
        const test::ToolRun run =
            test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("levels.ngc"), Path("canon.txt")}, false);
        ASSERT_EQ(run.exitCode, 0) << k.name << run.output;
        std::istringstream canon(test::ReadFileText(Path("canon.txt")));
        std::string line;
        int feeds = 0, outside = 0, deep = 0;
        while (std::getline(canon, line)) {
            // Rapid moves have another name and are not measured. The 14 below is the length of
            // the searched text, so reading starts at the first coordinate.
            const size_t p = line.find("STRAIGHT_FEED(");
            if (p == std::string::npos) continue;
            double x = 0, y = 0, z = 0;
            if (std::sscanf(line.c_str() + p + 14, "%lf, %lf, %lf", &x, &y, &z) != 3) continue;
            ++feeds;
            // The tool radius and two cells of slack: 0.5 + 0.4 = 0.9 mm for 1760 and 1761, 0.25 +
            // 0.4 = 0.65 mm for 1785.
            const double grow = k.radius + 2 * kCell;
            if (x < -grow || y < -grow || x > side + grow || y > side + grow) ++outside;
            // The top of the dome is at Z 0 and its foot at -5; 0.01 mm is left for rounding, so
            // -5.02 counts as too deep.
            if (z < -(kRadius + 0.01)) ++deep;
        }
        // Without this a program with no feeds would pass the two checks below.
        EXPECT_GT(feeds, 10) << k.name;
        EXPECT_EQ(outside, 0) << k.name;
        EXPECT_EQ(deep, 0) << k.name;
    }
}

}  // namespace
}  // namespace zevo

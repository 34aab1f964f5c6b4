// Probe and mill from the machine window (command 3228) on the LANG MCG peer: the run of
// the projected paths, the saved projection and its repetition at the next opening.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "machine/MachineControlWindow.h"
#include "machine/MachineDispatcher.h"
#include "machine/PathRun.h"
#include "machine/SerialLink.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "probing/ProbeAndMill.h"
#include "shell/MenuText.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/McgController.h"
#include "support/PtyPeer.h"
#include "support/RunMachines.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "text/WorkspaceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint32_t kStart = 100000;
constexpr uint16_t kEnd = 9900;
constexpr float kTilt = 0.02f;  // the simulated surface rises 0.02 mm per mm of X

TVectorRecord R(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

std::deque<uint16_t>& Commands() {
    static std::deque<uint16_t> commands;
    return commands;
}
std::deque<int16_t>& Choices() {
    static std::deque<int16_t> choices;
    return choices;
}
float& SurfaceTop() {
    static float top = 0;
    return top;
}
int& Probings() {
    static int n = 0;
    return n;
}

// Stands in for the surface probing, with its output's record rules: every line starts
// with op 11 at Z 0 and op 12 at the same place, its points become op 12 with Z = the tool's depth (op 156 Y) plus
// the surface's depth below the top, here a surface sinking kTilt mm per mm of X.
void ProjectOntoTiltedSurface(std::string& fileName, TMachineRecord&, float& top) {
    ++Probings();
    std::vector<TVectorRecord> projected;
    float depth = 0;
    for (const TVectorRecord& r : test::ReadRecordFile(platform::MapPath(fileName))) {
        if (r.Op == 156) depth = r.Y;
        if (r.Op == 10 || r.Op == 11) {
            if (r.Op == 11) projected.push_back(TVectorRecord{11, r.X, r.Y, 0});
            projected.push_back(TVectorRecord{12, r.X, r.Y, depth + kTilt * r.X});
        } else {
            projected.push_back(r);
        }
    }
    test::WriteRecordFile(platform::MapPath(WorkFolder + "VekAR10.TMP"), projected);
    fileName = WorkFolder + "VekAR10.TMP";
    top = SurfaceTop();
}

// The moves from the first arrival over the lettering's first point on.
std::vector<std::array<int32_t, 3>> Lettering(const std::vector<std::array<int32_t, 3>>& moves) {
    for (size_t i = 0; i < moves.size(); ++i)
        if (moves[i][0] == 11000 && moves[i][1] == 8000) return {moves.begin() + static_cast<long>(i), moves.end()};
    return {};
}

class ProbeAndMillRunTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, kStart);
        test::StartDialogTest();
        OpenMessageFile();
        OpenMenuTextFile();
        script::SetDeliverOnWait(true);
        script::MoveMouse(10, 700);
        MachineError = 0;
        Commands().clear();
        Choices().clear();
        Probings() = 0;
        SurfaceTop() = 0;
        WaitForCommandHook = [] { CommandCode = Commands().empty() ? kEnd : Commands().front(); if (!Commands().empty()) Commands().pop_front(); };
        ProbeAndMillMenuTestSeam = [](TChoiceMenu& menu) {
            menu.Choice = Choices().empty() ? 0 : Choices().front();
            if (!Choices().empty()) Choices().pop_front();
        };
        ProbeSurfaceTestSeam = ProjectOntoTiltedSurface;
        TMachineRecord m = test::McgOnPeer();
        test::SetRunMachine(m);
        m.EndX = 10;
        m.EndY = 20;
        m.KeepPortOpen = 'N';
        m.MachineSetupDone = 1;
        m.LengthUnitFactor = 1.0f;
        WriteParamSection(kMachineSection, &m, sizeof m);
        TProbeSettings settings{};
        ReadParamSection(kProbeSettingsSection, &settings, sizeof settings);
        settings.ProbeLength = 30;
        WriteParamSection(kProbeSettingsSection, &settings, sizeof settings);
        peer_.AttachAs(1);
        peer_.AnswerWith(std::ref(mcg_));
    }
    void TearDown() override {
        WaitForCommandHook = nullptr;
        ProbeAndMillMenuTestSeam = nullptr;
        ProbeSurfaceTestSeam = nullptr;
        CloseSerialPort();
        ResetMachineDispatcher();
        CloseMenuTextFile();
        ProgramFolderTest::TearDown();
    }
    // A lettering path (an "L" and a "T" of tool 1, depth 0.3), the file's name.
    std::string LetteringFile() {
        TToolRecord t = test::MakeTool(1, 0.1f, 0.3f);
        t.VXY = 1.2f;
        t.EVZ = 0.6f;
        t.Spd = 10000;
        t.Name = "Gravur";
        test::WriteRecordFile(Path("LETTERS.NCV"),
                              test::ToolPathBlock(0, t, {R(11, 10, 30), R(10, 10, 10), R(10, 20, 10), R(11, 30, 30),
                                                         R(10, 50, 30), R(11, 40, 30), R(10, 40, 10)}));
        return WorkFolder + "LETTERS.NCV";
    }
    // The window on the file with the commands; the moves the peer received meanwhile.
    std::vector<std::array<int32_t, 3>> RunWindow(const std::string& file, std::vector<uint16_t> commands) {
        Commands().assign(commands.begin(), commands.end());
        mcg_.moves.clear();
        RunMachineControlWindow(file, -1);
        return mcg_.moves;
    }
    static TMachineRecord Stored() {
        TMachineRecord m{};
        ReadParamSection(kMachineSection, &m, sizeof m);
        return m;
    }
    test::PtyPeer peer_;
    test::McgController mcg_;
};

TEST_F(ProbeAndMillRunTest, TheProjectionRunsOnTheSurfaceAndIsRepeatedAtTheNextOpening) {
    const std::string file = LetteringFile();
    // First opening: "tasten + fräsen".
    Choices() = {kProbeMillRun};
    script::PushBoxAnswer(test::kIdOk);  // the tool change by hand
    const auto first = RunWindow(file, {3228});
    ASSERT_EQ(script::BoxesShown().size(), 1u) << "only the manual tool change from the probe to tool 1";
    EXPECT_EQ(Probings(), 1);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(test::PosixFileExists(Path(kMaschProFile)));
    EXPECT_FLOAT_EQ(Stored().ZeroPoints[0].Z, 5) << "the zero point's Z is put back";
    // The cutting moves follow the surface: at every corner of the lettering the deepest
    // Z, less the surface's depth there, is one and the same (to the motor step).
    const auto letters = Lettering(first);
    ASSERT_FALSE(letters.empty());
    std::vector<double> levels;
    for (const float x : {10.0f, 20.0f, 30.0f, 40.0f, 50.0f}) {
        int32_t deepest = INT32_MIN;
        for (const auto& p : letters)
            if (p[0] == static_cast<int32_t>((100 + x) * 100)) deepest = std::max(deepest, p[2]);
        ASSERT_NE(deepest, INT32_MIN) << x;
        levels.push_back(deepest * 0.01 - kTilt * x);
    }
    for (double level : levels) EXPECT_NEAR(level, levels[0], 0.01);
    EXPECT_GT(letters.size(), 10u);

    // Second opening: the saved projection is offered for repetition at once.
    Choices() = {kProbeMillRepeat};
    script::Reset();
    script::PushBoxAnswer(test::kIdYes);  // the saved projection
    script::PushBoxAnswer(test::kIdNo);   // no tool change
    const auto second = RunWindow(file, {3228});
    EXPECT_EQ(Probings(), 1) << "no probing for a repetition";
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_NE(script::BoxesShown()[0].text.find("EintOffs="), std::string::npos) << script::BoxesShown()[0].text;
    EXPECT_EQ(Lettering(second), letters) << "the repetition runs the same moves";
}

TEST_F(ProbeAndMillRunTest, TheSurfaceTopMovesTheZeroPointOfTheRunOnly) {
    const std::string file = LetteringFile();
    Choices() = {kProbeMillRun};
    script::PushBoxAnswer(test::kIdOk);
    const auto level = Lettering(RunWindow(file, {3228}));
    SurfaceTop() = -0.5f;
    Choices() = {kProbeMillRun};
    script::Reset();
    script::PushBoxAnswer(test::kIdOk);
    const auto raised = Lettering(RunWindow(file, {3228}));
    ASSERT_EQ(raised.size(), level.size());
    ASSERT_FALSE(level.empty());
    // Every move alike but for one shift of Z by the top (0.5 mm, 50 motor steps).
    const int32_t shift = raised[1][2] - level[1][2];
    EXPECT_EQ(std::abs(shift), 50);
    for (size_t i = 1; i < level.size(); ++i) {
        EXPECT_EQ(raised[i][0], level[i][0]);
        EXPECT_EQ(raised[i][1], level[i][1]);
        if (level[i][2] != 0) {
            EXPECT_EQ(raised[i][2] - level[i][2], shift) << i;
        }
    }
    EXPECT_FLOAT_EQ(Stored().ZeroPoints[0].Z, 5) << "the stored zero point keeps its Z";
}

}  // namespace
}  // namespace zevo

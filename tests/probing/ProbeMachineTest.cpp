/*
 * Checks the probing of a surface on a simulated LANG MCG: turning workpiece points into machine
 * points, choosing the next start height, running a point list and editing the settings in two
 * forms. The fixture puts a controller behind the serial peer, and the tests shape its surface,
 * drop one of its answers or count its measuring moves. Failures come back through the shared
 * MachineError and not as return values. A list run needs OpenProbeMachine before it, and keys for
 * a form have to be scripted before the form is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "machine/MachineDispatcher.h"
#include "probing/ProbeMachine.h"
#include "probing/ProbeSettings.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "support/DrawingTestSupport.h"
#include "support/McgController.h"
#include "support/SerialDriverFixture.h"

namespace zevo {
namespace {

namespace script = platform::script;

// A LANG MCG with a probe over a simulated surface: workpiece axes as the machine's,
// zero point 1 at the origin, tool 1 of length 0 in the spindle.
class ProbeMachineTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        // Passed by reference, so that the surface and the lost answer a test sets later reach the
        // controller that answers, and its counters can be read back here.
        peer_.AnswerWith(std::ref(mcg_));
        m = test::McgProbeOnPeer();
        m.EndX = 50;
        m.EndY = 60;
        list = std::make_unique<TProbePointList>();
        list->Count = 0;
        // The settings come from the parameter store, so tests that don't set a value, such as the
        // travel limits 3 and 10, rest on what the section holds.
        ReadParamSection(kProbeSettingsSection, &settings, sizeof settings);
    }
    // The probe touches at depth depth(x) mm below machine Z 0 (x in mm).
    void Surface(std::function<double(double x)> depth) {
        // The controller counts in hundredths of a millimetre: x = 1100 is passed to depth as 11
        // mm, and a depth of 2 mm goes back as 200. Rounding keeps a product just under a whole
        // step from losing that step.
        mcg_.surface = [depth](int32_t x, int32_t) {
            return static_cast<int32_t>(std::lround(depth(x * 0.01) / 0.01));
        };
    }
    test::McgController mcg_;
    TMachineRecord m{};
    TProbeSettings settings{};
    std::unique_ptr<TProbePointList> list;
};

TEST_F(ProbeMachineTest, WorkpiecePointsBecomeMachinePointsByAxisLettersZeroPointAndToolLength) {
    struct Case {
        const char* letters;
        float zx, zy, zz, length;
        float x, y, z;
        float mx, my, mz;
    };
    // A capital letter adds the coordinate to the zero point, a small one subtracts it, and the
    // tool length comes off Z. First row: X = 100 + 2 = 102, Y = 50 - 3 = 47, Z = 10 + 1 - 20 =
    // -9. In the third row the letters YX swap the two coordinates.
    const Case cases[] = {
        {"XyZ", 100, 50, 10, 20, 2, 3, 1, 102, 47, -9},
        {"XYZ", 10, 20, 5, 30, 1, 2, 0, 11, 22, -25},
        {"YXz", 0, 0, 0, 0, 1, 2, 3, 2, 1, -3},
        {"xQZ", 1, 1, 1, 1, 4, 5, 6, -3, 6, 6},  // an unknown letter keeps that axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        std::memcpy(m.AxisLetters, c.letters, 3);
        m.ZeroPoints[0].X = c.zx;
        m.ZeroPoints[0].Y = c.zy;
        m.ZeroPoints[0].Z = c.zz;
        m.ToolStations[0].Length = c.length;
        MachineError = 0;
        float x = c.x, y = c.y, z = c.z;
        WorkpieceToMachine(m, x, y, z);
        EXPECT_FLOAT_EQ(x, c.mx);
        EXPECT_FLOAT_EQ(y, c.my);
        EXPECT_FLOAT_EQ(z, c.mz);
        EXPECT_EQ(MachineError, 0);
    }
    std::memcpy(m.AxisLetters, "XYZ", 3);
    // The zero point is still (1, 1) from the last case, hence 7 + 1 = 8 and 8 + 1 = 9.
    SetLastPositionFromWorkpiece(m, 7, 8);
    EXPECT_FLOAT_EQ(m.LastX, 8);
    EXPECT_FLOAT_EQ(m.LastY, 9);
}

TEST_F(ProbeMachineTest, ASpindleToolWithoutStationIsRefusedBeforeAnyMove) {
    for (int16_t tool : {0, 100, 1099, -1}) {
        SCOPED_TRACE(tool);
        m.SpindleTool = tool;
        MachineError = 0;
        float x = 1, y = 2, z = 3;
        WorkpieceToMachine(m, x, y, z);
        EXPECT_EQ(MachineError, kMachineErrorToolLength);
        EXPECT_FLOAT_EQ(z, 3) << "no length is taken off";

        OpenProbeMachine(m);
        ASSERT_EQ(MachineError, 0);
        // Takes away what the opening sent, so that the check after the list run sees the output
        // of that run alone.
        Sent();
        ASSERT_TRUE(AppendProbePoint(*list, 1, 1));
        ProbePointList(m, settings, *list);
        EXPECT_EQ(MachineError, kMachineErrorToolLength);
        EXPECT_EQ(Sent(), "") << "nothing goes to the machine";
        EXPECT_EQ(mcg_.measures, 0);
        CloseMachineDriver(m);
        // The list is shared by all rounds; without the reset the next tool would start with the
        // point appended here.
        list->Count = 0;
    }
}

TEST_F(ProbeMachineTest, TheStartHeightFollowsTheTravelOutsideItsLimits) {
    struct Case {
        float zs, travel, next;
    };
    // Below the minimum of 3 the height changes by travel - 3, above the maximum of 10 by travel -
    // 10, and both limits themselves leave it alone. Examples: 0 + (2 - 3) = -1 and 2 + (12.5 -
    // 10) = 4.5. A negative travel follows the same rule: 0 + (-1 - 3) = -4.
    const Case cases[] = {{0, 2, -1}, {0, 3, 0}, {0, 10, 0}, {-1, 11, 0}, {2, 12.5f, 4.5f}, {0, -1, -4}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(NextProbeStartHeight(c.zs, c.travel, 3, 10), c.next) << c.travel;
}

// Travel limits 3 and 10: travels 2, 11 and 5 give the heights 2, 10 and 5 (the second
// move starts 1 mm higher, the third 1 mm lower again).
TEST_F(ProbeMachineTest, APointListIsProbedWithTheAdaptiveStartHeight) {
    // The zero point shifts the list's X of 0, 1 and 2 to machine X 10, 11 and 12, one on each
    // step of the surface.
    m.ZeroPoints[0].X = 10;
    Surface([](double x) { return x < 10.5 ? 2.0 : x < 11.5 ? 10.0 : 5.0; });
    for (float x : {0.0f, 1.0f, 2.0f}) ASSERT_TRUE(AppendProbePoint(*list, x, 0));
    // Both start at 4, between the lowest and highest result, so the run has to change both to
    // pass.
    settings.CornerZLow = 4;
    settings.CornerZHigh = 4;
    OpenProbeMachine(m);
    ASSERT_EQ(MachineError, 0);
    ProbePointList(m, settings, *list);
    EXPECT_EQ(MachineError, 0);
    EXPECT_EQ(mcg_.measures, 3);
    EXPECT_NEAR(list->Z[0], 2, 1e-4);
    EXPECT_NEAR(list->Z[1], 10, 1e-4);
    EXPECT_NEAR(list->Z[2], 5, 1e-4);
    EXPECT_NEAR(settings.CornerZLow, 2, 1e-4);
    EXPECT_NEAR(settings.CornerZHigh, 10, 1e-4);
    // Last, the machine stands at Z 0 above the last point of the list.
    EXPECT_EQ(mcg_.x, 1200);
    EXPECT_EQ(mcg_.z, 0);
    CloseProbeMachine(m);
    EXPECT_TRUE(script::BoxesShown().empty());
}

// The driver waits for a lost answer until Escape; the link's cancel is a machine error,
// which stops the list after that point.
TEST_F(ProbeMachineTest, ALostAnswerStopsTheListAfterThatPoint) {
    Surface([](double) { return 4.0; });
    for (float x : {0.0f, 1.0f, 2.0f}) ASSERT_TRUE(AppendProbePoint(*list, x, 0));
    // A marker no measurement here could give, as the surface lies at 4 everywhere.
    list->Z[2] = 77;
    mcg_.loseMeasure = 2;
    mcg_.afterMeasure = [](int n) {
        if (n != 2) return;
        script::TypeChar(27);
        script::PushBoxAnswer(test::kIdYes);
    };
    OpenProbeMachine(m);
    ProbePointList(m, settings, *list);
    EXPECT_EQ(MachineError & 255, kMachineErrorInterface);
    EXPECT_EQ(mcg_.measures, 2) << "no measuring move after the failure";
    EXPECT_NEAR(list->Z[0], 4, 1e-4);
    EXPECT_FLOAT_EQ(list->Z[2], 77) << "a point after the stop keeps its value";
    CloseProbeMachine(m);
    EXPECT_EQ(MachineError, 0) << "the close reports and clears the error";
}

TEST_F(ProbeMachineTest, AMachineOfAnotherTypeIsNeitherOpenedNorProbed) {
    m.MachineType = kMachineMimaki;
    EXPECT_FALSE(IsMcgMachine(m));
    OpenProbeMachine(m);
    EXPECT_EQ(Sent(), "");
    EXPECT_FLOAT_EQ(ProbeZAt(m, 1, 2, 3), 0);
    EXPECT_EQ(Sent(), "");
}

// ---- The forms --------------------------------------------------------------------------------

TEST_F(ProbeMachineTest, TheFieldFormKeepsMaxTravelAboveMinTravel) {
    // Six Enters pass the fields before the travels, then 5 is entered for both. The maximum must
    // be greater than the minimum, so an equal value is raised by 0.01.
    script::TypeText("\r\r\r\r\r\r5\r5\r");
    EditProbeField(settings);
    EXPECT_FLOAT_EQ(settings.MinTravel, 5);
    EXPECT_FLOAT_EQ(settings.MaxTravel, 5.01f);
    EXPECT_FLOAT_EQ(settings.FieldRight, 10) << "the fields passed keep their values";
}

TEST_F(ProbeMachineTest, ACancelledFormStoresNothing) {
    const TProbeSettings before = settings;
    script::TypeText("7\r4\r");
    script::TypeChar(27);
    EditProbeField(settings);
    EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);

    // This form loads and saves the section itself, so the check reads the store again; the copy
    // taken above came from the same section in SetUp.
    script::TypeText("7\r");
    script::TypeChar(27);
    RunProbeAndMillSettings();
    TProbeSettings stored{};
    ReadParamSection(kProbeSettingsSection, &stored, sizeof stored);
    EXPECT_EQ(std::memcmp(&stored, &before, sizeof stored), 0);
}

// The field form's title and captions read in the language of the message file.
TEST_F(ProbeMachineTest, TheFieldFormFollowsTheLanguage) {
    struct Case {
        const char* language;
        std::vector<std::string> texts;  // Windows code page
    };
    const Case cases[] = {
        {"EN", {"Probe limits", "Field left   (X) [mm]:", "Probe step Y [mm]", "max probe travel Z [mm]"}},
        {"DE", {"Tast-Grenzen", "Feld links  (X) [mm]:", "Tastaufl\xF6sung Y [mm]", "max Abtastweg Z [mm]"}},
    };
    for (const Case& c : cases) {
        test::UseMessagesOf(c.language);
        std::string drawn;  // field captions come a character at a time
        // The watcher refers to the local string and has to be removed before that string goes out
        // of scope at the end of the round.
        script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text; });
        script::TypeChar(27);
        EditProbeField(settings);
        script::SetTextDrawnWatcher(nullptr);
        for (const std::string& text : c.texts)
            EXPECT_NE(drawn.find(text), std::string::npos) << c.language << ": " << text;
    }
}

TEST_F(ProbeMachineTest, TheProbeAndMillFormWritesSection16) {
    script::TypeText("12.5\r\r\r4\r2\r30\r");
    RunProbeAndMillSettings();
    TProbeSettings stored{};
    ReadParamSection(kProbeSettingsSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(stored.CentreX, 12.5f);
    EXPECT_FLOAT_EQ(stored.MinTravel, 4);
    EXPECT_FLOAT_EQ(stored.MaxTravel, 4.01f) << "raised above the new MinTravel";
    EXPECT_FLOAT_EQ(stored.ProbeLength, 30);
}

}  // namespace
}  // namespace zevo

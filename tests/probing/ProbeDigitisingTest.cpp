#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefHeader.h"
#include "core/VectorRecords.h"
#include "machine/MachineDispatcher.h"
#include "probing/ProbeMachine.h"
#include "probing/RectangleProbe.h"
#include "platform/Script.h"
#include "support/DrawingTestSupport.h"
#include "support/ExternalTool.h"
#include "support/FixtureTables.h"
#include "support/McgController.h"
#include "support/SerialDriverFixture.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kStep = 0.01f;  // mm a motor step of the simulated machine

TEST(GridAxisCountTest, CountsStartAndStepOfAnAxis) {
    struct Case {
        float a, b, step;
        int32_t count;
        float start;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {2, 5.25f, 1, 4, 2},      // 3.25 rounds to 3, below it: 4
        {0, 7.5f, 0.5f, 15, 0},   // exactly 15
        {0, 10, 1, 10, 0},        // the far edge is not probed
        {0, 10.5f, 1, 11, 0},     // 10.5 rounds (to even) to 10: 11
        {0, 11.5f, 1, 12, 0},     // 11.5 rounds to 12
        {5, 0, 1, 5, 0},          // reversed: the smaller end starts
        {0, 3, 5, 1, 0},          // a step larger than the width: one point
        {4, 4, 1, 0, 4},          // no width: nothing
        {0, 10, 0, 0, 0},         // no step
        {0, 10, -1, 0, 0},
        {0, nan, 1, 0, 0},
        {-1e30f, 1e30f, 1e-3f, 0, -1e30f},  // beyond any count
    };
    for (const Case& c : cases) {
        const TGridAxis axis = GridAxisCount(c.a, c.b, c.step);
        EXPECT_EQ(axis.Count, c.count) << c.a << " " << c.b << " " << c.step;
        EXPECT_FLOAT_EQ(axis.Start, c.start) << c.a << " " << c.b;
    }
}

// A LANG MCG on the peer whose probe touches a simulated surface: depth(x, y) mm below
// machine Z 0 at machine (x, y), to the motor step.
class ProbeDigitisingTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        peer_.AnswerWith(std::ref(mcg_));
        m = test::McgOnPeer();
        m.AxisLetters[0] = 'X';
        m.AxisLetters[1] = 'Y';
        m.AxisLetters[2] = 'Z';
        m.EndX = 40;
        m.EndY = 30;
        ReadParamSection(kProbeSettingsSection, &s, sizeof s);
        ProbeMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = NextMenuChoice(); };
    }
    void TearDown() override {
        ProbeMenuTestSeam = nullptr;
        ProbePositionTestSeam = nullptr;
        MenuChoices().clear();
        SerialDriverTest::TearDown();
    }
    static std::vector<int16_t>& MenuChoices() {
        static std::vector<int16_t> choices;
        return choices;
    }
    // The menu answers with the queued choices, then cancels.
    static int16_t NextMenuChoice() {
        if (MenuChoices().empty()) return 0;
        const int16_t c = MenuChoices().front();
        MenuChoices().erase(MenuChoices().begin());
        return c;
    }
    void Surface(std::function<double(double x, double y)> depth) {
        mcg_.surface = [depth](int32_t x, int32_t y) {
            return static_cast<int32_t>(std::lround(depth(x * double{kStep}, y * double{kStep}) / kStep));
        };
    }
    void Field(float left, float bottom, float right, float top, float step) {
        s.FieldLeft = left;
        s.FieldBottom = bottom;
        s.FieldRight = right;
        s.FieldTop = top;
        s.ProbeStepX = s.ProbeStepY = step;
        s.CornerZLow = s.CornerZHigh = 0;
        WriteParamSection(kProbeSettingsSection, &s, sizeof s);
    }
    std::vector<float> ProbeFileRecords() {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(kProbeFile));
        std::vector<float> records(bytes.size() / 4);
        std::memcpy(records.data(), bytes.data(), records.size() * 4);
        return records;
    }
    TReliefHeader ReliefHead() {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(ReliefFileName));
        TReliefHeader h{};
        if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
        return h;
    }
    // A relief working file that must survive: any recognisable bytes.
    std::vector<uint8_t> OldRelief() {
        std::vector<uint8_t> old(300);
        for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 7 + 3);
        test::WriteFileBytes(Path(ReliefFileName), old);
        return old;
    }

    test::McgController mcg_;
    TMachineRecord m{};
    TProbeSettings s{};
};

// On the grids below (multiples of 0.5 mm) every depth is a whole number of motor steps.
double Depth(double x, double y) { return 1.0 + 0.3 * x + 0.04 * y * y; }

// The grid is probed in serpentine rows into the probe file, the machine ends at its end
// position, and numpy reads the relief as the simulated surface within one Z step.
TEST_F(ProbeDigitisingTest, AFieldIsDigitisedIntoTheProbeFileAndTheRelief) {
    Surface(Depth);
    Field(0, 0, 6, 4, 0.5f);
    OpenProbeMachine(m);
    ASSERT_EQ(MachineError, 0);
    ASSERT_TRUE(DigitiseRectangle(m, s));
    EXPECT_EQ(mcg_.measures, 12 * 8);
    EXPECT_EQ(mcg_.x, 4000);
    EXPECT_EQ(mcg_.y, 3000);
    EXPECT_EQ(mcg_.z, 0);

    const std::vector<float> r = ProbeFileRecords();
    ASSERT_EQ(r.size(), 15u + 96u);
    TProbeSettings head{};
    std::memcpy(&head, r.data(), sizeof head);
    EXPECT_FLOAT_EQ(head.CountX, 12);
    EXPECT_FLOAT_EQ(head.CountY, 8);
    EXPECT_FLOAT_EQ(head.CornerZLow, 0) << "the corner value stays in the range";
    EXPECT_NEAR(head.CornerZHigh, Depth(5.5, 3.5), 0.006);
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 12; ++k) {
            const int i = j % 2 == 0 ? k : 11 - k;
            EXPECT_NEAR(r[15 + j * 12 + k], Depth(i * 0.5, j * 0.5), 0.006) << "row " << j << " point " << k;
        }
    CloseProbeMachine(m);

    ASSERT_TRUE(ConvertProbeFileToRelief());
    const TReliefHeader h = ReliefHead();
    EXPECT_EQ(h.Rows, 8);
    EXPECT_EQ(h.Columns, 12);
    EXPECT_EQ(h.Title.str(), "RelTast");
    EXPECT_FLOAT_EQ(h.CellSizeX, 0.5f);
    EXPECT_FLOAT_EQ(h.OriginY, 0);
    const std::string script =
        "import numpy, struct\n"
        "head = open('RELAR0.TMR', 'rb').read(128)\n"
        "rows, cols = struct.unpack_from('<HH', head, 2)\n"
        "cx, cy, zs, x0, y0, z0 = struct.unpack_from('<6f', head, 10)\n"
        "raw = numpy.fromfile('RELAR0.TMR', '<i2', offset=128).reshape(rows, cols)\n"
        "z = raw * zs + z0\n"
        "x = x0 + cx * numpy.arange(cols)\n"
        "y = y0 + cy * numpy.arange(rows)[::-1]\n"
        "X, Y = numpy.meshgrid(x, y)\n"
        "want = 1.0 + 0.3 * X + 0.04 * Y * Y\n"
        "err = numpy.abs(z - want).max()\n"
        "assert err <= zs * 1.001, (err, zs)\n"
        "print('ok')\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

// Escape after the fourth point of 15: the probe file holds its head and four heights,
// the relief working file is untouched, the machine is lifted and parked.
TEST_F(ProbeDigitisingTest, EscapeStopsTheRunAndKeepsTheRelief) {
    Surface(Depth);
    Field(0, 0, 5, 3, 1);
    const std::vector<uint8_t> old = OldRelief();
    mcg_.afterMeasure = [](int n) {
        if (n != 4) return;
        script::TypeChar(27);
        script::PushBoxAnswer(test::kIdYes);
    };
    MenuChoices() = {kProbeMenuStart};
    RunReliefDigitizingMenu(m);
    EXPECT_EQ(mcg_.measures, 4);
    const std::vector<float> r = ProbeFileRecords();
    ASSERT_EQ(r.size(), 15u + 4u);
    TProbeSettings head{};
    std::memcpy(&head, r.data(), sizeof head);
    EXPECT_FLOAT_EQ(head.CountX, 5);
    EXPECT_FLOAT_EQ(head.CountY, 3);
    EXPECT_NEAR(head.CornerZHigh, Depth(3, 0), 0.006) << "the head holds the values reached";
    EXPECT_EQ(test::ReadFileBytes(Path(ReliefFileName)), old);
    EXPECT_FALSE(test::PosixFileExists(Path(std::string(ReliefFileName) + "~")));
    EXPECT_EQ(mcg_.x, 4000);
    EXPECT_EQ(mcg_.z, 0);
    TProbeSettings stored{};
    ReadParamSection(kProbeSettingsSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(stored.CountX, 5) << "section 16 is written after the menu";
}

// A lost answer: the driver waits until Escape, whose cancel of the link is a machine
// error; the run stops after that point, and the error outlives the lift for the close.
TEST_F(ProbeDigitisingTest, ALostAnswerStopsTheRunAndKeepsTheError) {
    Surface(Depth);
    Field(0, 0, 3, 2, 1);
    mcg_.loseMeasure = 5;
    mcg_.afterMeasure = [](int n) {
        if (n != 5) return;
        script::TypeChar(27);
        script::PushBoxAnswer(test::kIdYes);
    };
    OpenProbeMachine(m);
    EXPECT_FALSE(DigitiseRectangle(m, s));
    EXPECT_EQ(MachineError & 255, kMachineErrorInterface);
    EXPECT_EQ(mcg_.measures, 5);
    EXPECT_EQ(ProbeFileRecords().size(), 15u + 5u);
    CloseProbeMachine(m);
    EXPECT_EQ(MachineError, 0);
}

// The range of the relief is the union of the corner values and the heights.
TEST_F(ProbeDigitisingTest, TheCornerValuesWidenTheHeightRange) {
    Surface([](double x, double) { return 2.1 + 0.1 * x; });
    Field(0, 0, 4, 1, 1);
    s.CornerZLow = 2;
    s.CornerZHigh = 5;
    OpenProbeMachine(m);
    ASSERT_TRUE(DigitiseRectangle(m, s));
    CloseProbeMachine(m);
    EXPECT_NEAR(s.CornerZLow, 0.1, 1e-5);
    EXPECT_FLOAT_EQ(s.CornerZHigh, 5);
    ASSERT_TRUE(ConvertProbeFileToRelief());
    const TReliefHeader h = ReliefHead();
    EXPECT_NEAR(h.OriginZ, 0.1, 1e-5);
    EXPECT_NEAR(h.OriginZ + h.MaxRaw * h.ZStep, 5, h.ZStep);
    EXPECT_EQ(h.Columns, 4);
    EXPECT_EQ(h.Rows, 1);
}

TEST_F(ProbeDigitisingTest, AFieldWithoutWidthLeavesTheProbeFileAlone) {
    Field(3, 0, 3, 5, 1);
    test::WriteFileBytes(Path(kProbeFile), {1, 2, 3});
    OpenProbeMachine(m);
    EXPECT_FALSE(DigitiseRectangle(m, s));
    CloseProbeMachine(m);
    EXPECT_EQ(mcg_.measures, 0);
    EXPECT_EQ(test::ReadFileBytes(Path(kProbeFile)), (std::vector<uint8_t>{1, 2, 3}));
}

// ---- Probe files from elsewhere ------------------------------------------------------------

// The probe files of tests/fixtures/broken/probe: a refused head leaves the relief working
// file byte for byte; an accepted one replaces it with a relief of the head's counts.
TEST_F(ProbeDigitisingTest, ProbeFilesFromElsewhereAreCheckedBeforeUse) {
    const int rows = test::ForEachFixtureRow(test::FixturePath("broken/probe/expected.txt"), [&](std::istream& row) {
        std::string name, wantRows, wantColumns;
        int converted = -1;
        row >> name >> converted >> wantRows >> wantColumns;
        SCOPED_TRACE(name);
        const std::vector<uint8_t> old = OldRelief();
        test::WriteFileBytes(Path(kProbeFile), test::ReadFileBytes(test::FixturePath("broken/probe/" + name)));
        EXPECT_EQ(ConvertProbeFileToRelief(), converted == 1);
        if (converted != 1) {
            EXPECT_EQ(test::ReadFileBytes(Path(ReliefFileName)), old);
        } else {
            const TReliefHeader h = ReliefHead();
            EXPECT_EQ(std::to_string(h.Rows), wantRows);
            EXPECT_EQ(std::to_string(h.Columns), wantColumns);
            EXPECT_EQ(test::ReadFileBytes(Path(ReliefFileName)).size(), 128u + 2u * h.Rows * h.Columns);
        }
        EXPECT_FALSE(test::PosixFileExists(Path(std::string(ReliefFileName) + "~")));
    });
    EXPECT_GT(rows, 0);
    std::remove(Path(kProbeFile).c_str());
    EXPECT_FALSE(ConvertProbeFileToRelief()) << "no probe file";
}

// nan_heights.TMP: 2 rows of 3, range 0 .. 1. Heights that are not numbers become empty
// cells, heights outside the range are held to it; rows go top first, each ascending in X.
TEST_F(ProbeDigitisingTest, HeightsBecomeRawCellsRowByRow) {
    test::WriteFileBytes(Path(kProbeFile), test::ReadFileBytes(test::FixturePath("broken/probe/nan_heights.TMP")));
    ASSERT_TRUE(ConvertProbeFileToRelief());
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(ReliefFileName));
    ASSERT_EQ(bytes.size(), 128u + 12u);
    const TReliefHeader h = ReliefHead();
    std::vector<int16_t> cells(6);
    std::memcpy(cells.data(), bytes.data() + 128, 12);
    const auto raw = [&](float height) { return static_cast<int16_t>(std::nearbyint(height / h.ZStep)); };
    // The second probed row ran backwards: -2, NaN, 7 from left to right.
    const std::vector<int16_t> want = {0, -32767, h.MaxRaw, 0, raw(0.5f), h.MaxRaw};
    EXPECT_EQ(cells, want);
    EXPECT_EQ(h.MaxRaw, raw(1.0f));
}

// ---- The menu and the command ---------------------------------------------------------------------

TEST_F(ProbeDigitisingTest, TheCornersAreTakenAtTheMachineIntoTheFieldsTheAxisLettersName) {
    static std::vector<TVectorRecord> asked;
    asked.clear();
    ProbePositionTestSeam = [](const TMachineRecord&, TVectorRecord& point) {
        asked.push_back(point);
        point.X = 7 + static_cast<float>(asked.size());
        point.Y = 8;
        point.Z = 1.5f * static_cast<float>(asked.size());
    };
    m.AxisLetters[0] = 'x';
    Field(1, 2, 3, 4, 1);
    MenuChoices() = {kProbeMenuLowerLeft, kProbeMenuUpperRight};
    RunReliefDigitizingMenu(m);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FLOAT_EQ(asked[0].X, 3) << "lower left with a reversed X starts at the right edge";
    EXPECT_FLOAT_EQ(asked[0].Y, 2);
    EXPECT_FLOAT_EQ(asked[1].X, 1);
    EXPECT_FLOAT_EQ(asked[1].Y, 4);
    TProbeSettings stored{};
    ReadParamSection(kProbeSettingsSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(stored.FieldRight, 8);
    EXPECT_FLOAT_EQ(stored.FieldBottom, 8);
    EXPECT_FLOAT_EQ(stored.CornerZLow, 1.5f);
    EXPECT_FLOAT_EQ(stored.FieldLeft, 9);
    EXPECT_FLOAT_EQ(stored.FieldTop, 8);
    EXPECT_FLOAT_EQ(stored.CornerZHigh, 3);
}

// A corner entry cancelled in the jog panel (it hands back its start point, Z 0, with the
// cancel) takes nothing: the corner and its height stay as stored. The entry after it is
// taken whole, the cancel before it notwithstanding.
TEST_F(ProbeDigitisingTest, ACancelledCornerEntryKeepsTheCornerAndItsHeight) {
    static int entries = 0;
    entries = 0;
    ProbePositionTestSeam = [](const TMachineRecord&, TVectorRecord& point) {
        if (++entries == 1) {
            CalcErrorCode = kErrCancelled;
            return;
        }
        point.X = 9;
        point.Y = 8;
        point.Z = 2.5f;
    };
    Field(1, 2, 3, 4, 1);
    s.CornerZLow = 0.5f;
    s.CornerZHigh = 0.75f;
    WriteParamSection(kProbeSettingsSection, &s, sizeof s);
    MenuChoices() = {kProbeMenuLowerLeft, kProbeMenuUpperRight};
    RunReliefDigitizingMenu(m);
    EXPECT_EQ(entries, 2);
    TProbeSettings stored{};
    ReadParamSection(kProbeSettingsSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(stored.FieldLeft, 1);
    EXPECT_FLOAT_EQ(stored.FieldBottom, 2);
    EXPECT_FLOAT_EQ(stored.CornerZLow, 0.5f) << "the cancelled entry took the start point's Z";
    EXPECT_FLOAT_EQ(stored.FieldRight, 9);
    EXPECT_FLOAT_EQ(stored.FieldTop, 8);
    EXPECT_FLOAT_EQ(stored.CornerZHigh, 2.5f);
}

TEST_F(ProbeDigitisingTest, OnAnotherMachineTypeTheMachineEntriesLeaveWithoutSaving) {
    m.MachineType = kMachineMimaki;
    Field(0, 0, 2, 2, 1);
    MenuChoices() = {kProbeMenuStart};
    RunReliefDigitizingMenu(m);
    EXPECT_EQ(Sent(), "");
    TProbeSettings stored{};
    ReadParamSection(kProbeSettingsSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(stored.CentreX, 0);
    EXPECT_FLOAT_EQ(stored.CountX, 0);
}

// Command 3229 drives the stored machine as a LANG MCG without changing its record.
TEST_F(ProbeDigitisingTest, TheCommandDigitisesWithACopyOfTheMachineRecord) {
    Surface(Depth);
    TMachineRecord stored = m;
    stored.MachineType = kMachineMimaki;
    WriteParamSection(kMachineSection, &stored, sizeof stored);
    Field(0, 0, 3, 2, 1);
    MenuChoices() = {kProbeMenuStart};
    RunMcgRectangleProbe();
    EXPECT_EQ(mcg_.measures, 6);
    const TReliefHeader h = ReliefHead();
    EXPECT_EQ(h.Title.str(), "RelTast");
    EXPECT_EQ(h.Columns, 3);
    EXPECT_EQ(h.Rows, 2);
    TMachineRecord after{};
    ReadParamSection(kMachineSection, &after, sizeof after);
    EXPECT_EQ(after.MachineType, kMachineMimaki);
    EXPECT_TRUE(script::BoxesShown().empty());
}

}  // namespace
}  // namespace zevo

/*
 * Checks the spiral path builder by calling it with radii, pitch, angles and Z limits and
 * measuring the points it returns. SpiralZPerTurn comes first, because its result is an argument
 * of BuildSpiralPath. The builder returns true when it refuses the parameters and false when it
 * has filled the list; a separate flag tells that the list was cut off. The last test has a Python
 * script recompute the curve independently.
 */
#include "reliefpatterns/SpiralTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "support/ExternalTool.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

class SpiralToolTest : public test::ProgramFolderTest {};

// The default spiral: radius 10 inwards to 0, pitch 1, start angle 0, 2 degrees a point,
// Z from 0.1 to 4.
bool DefaultSpiral(std::vector<TVectorRecord>& records, char mode = 'N', float angleStepDeg = 2) {
    bool truncated = false;
    // The Z range is spread over the turns the radius needs: (4 - 0.1) / ((10 - 0) / 1) = 0.39.
    const float zPerTurn = SpiralZPerTurn(10, 0, 1, 0.1f, 4);
    return BuildSpiralPath(records, mode, 0, 0, 10, 0, 0, static_cast<float>(angleStepDeg * kDegree), 1, zPerTurn,
                           0.1f, 4, truncated);
}

TEST_F(SpiralToolTest, TheDefaultsRise039PerTurnWith180PointsPerTurn) {
    EXPECT_NEAR(SpiralZPerTurn(10, 0, 1, 0.1f, 4), 0.39, 1e-6);
    std::vector<TVectorRecord> records;
    ASSERT_FALSE(DefaultSpiral(records));
    ASSERT_GT(records.size(), 1500u);
    EXPECT_EQ(records[0].Op, op::Point3D);
    EXPECT_FLOAT_EQ(float{records[0].X}, 10);
    EXPECT_FLOAT_EQ(float{records[0].Z}, 0.1f);
    // One turn later: 180 points, the radius 1 smaller and Z 0.39 higher.
    const TVectorRecord& turn = records[180];
    EXPECT_NEAR(std::hypot(turn.X, turn.Y), 9.0, 1e-3);
    // Z runs one step behind the radius: at index 180 the radius has shrunk by 180 steps but Z has
    // risen by 179, to 0.4878 and not 0.49. The tolerance is tight enough to tell the two apart.
    EXPECT_NEAR(turn.Z, 0.1 + 0.39 * 179.0 / 180.0, 1e-4);
    for (size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i].Op, op::Point3D) << i;
    // It stops at the end radius, below the end Z.
    EXPECT_LE(std::hypot(records.back().X, records.back().Y), 0.01);
    EXPECT_LE(float{records.back().Z}, 4.0f);
}

TEST_F(SpiralToolTest, ParametersWithoutASpiralGiveNone) {
    std::vector<TVectorRecord> records;
    bool truncated = false;
    // 0.05 degrees is about 0.00087 rad, and the limit is about 0.00157.
    EXPECT_TRUE(DefaultSpiral(records, 'N', 0.05f)) << "an angle step below pi/2000";
    EXPECT_TRUE(records.empty());
    // Equal radii and a pitch of 0 give a Z per turn of 0 instead of a division by 0.
    EXPECT_EQ(SpiralZPerTurn(5, 5, 1, 0, 4), 0.0f);
    EXPECT_EQ(SpiralZPerTurn(10, 0, 0, 0, 4), 0.0f);
    // The angle step of 0.1 rad is large enough in both calls, so the refusals come from the equal
    // radii and from the pitch of 0. Mode K is refused too, although it adds circles.
    EXPECT_TRUE(BuildSpiralPath(records, 'K', 0, 0, 5, 5, 0, 0.1f, 1, SpiralZPerTurn(5, 5, 1, 0, 4), 0, 4, truncated));
    EXPECT_TRUE(BuildSpiralPath(records, 'N', 0, 0, 10, 0, 0, 0.1f, 0, SpiralZPerTurn(10, 0, 0, 0, 4), 0, 4, truncated));
}

TEST_F(SpiralToolTest, CircleModeKWithEndRadiusZeroDrawsOnlyTheStartCircle) {
    std::vector<TVectorRecord> plain, circles;
    ASSERT_FALSE(DefaultSpiral(plain, 'N'));
    ASSERT_FALSE(DefaultSpiral(circles, 'K'));
    // The start circle: 180 points at radius 10 before the spiral begins; no end circle.
    ASSERT_EQ(circles.size(), plain.size() + 180);
    for (size_t i = 1; i <= 180; ++i) {
        EXPECT_NEAR(std::hypot(circles[i].X, circles[i].Y), 10.0, 1e-4) << i;
        EXPECT_FLOAT_EQ(float{circles[i].Z}, 0.1f) << i;
    }
    EXPECT_NEAR(circles.back().X, plain.back().X, 1e-6);
    EXPECT_NEAR(circles.back().Y, plain.back().Y, 1e-6);
}

TEST_F(SpiralToolTest, AnEndZBelowTheStartGivesOnlyTheFirstPoint) {
    std::vector<TVectorRecord> records;
    bool truncated = false;
    // A falling Z range is not a refusal: the call returns false and the path ends at its first
    // point.
    EXPECT_FALSE(BuildSpiralPath(records, 'N', 0, 0, 10, 0, 0, 0.1f, 1, SpiralZPerTurn(10, 0, 1, 4, 0.1f), 4, 0.1f,
                                 truncated));
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(SpiralToolTest, APathLongerThanTheBufferIsCutThere) {
    std::vector<TVectorRecord> records;
    bool truncated = false;
    // The radius needs 10000 / 0.1 = 100000 turns of 3600 points, and Z needs as many turns to
    // reach 100, so the record limit stops the path first. The step of 0.1 degrees stays just
    // above the smallest one accepted, 0.09.
    EXPECT_FALSE(BuildSpiralPath(records, 'N', 0, 0, 10000, 0, 0, static_cast<float>(0.1 * kDegree), 0.1f, 0.001f, 0,
                                 100, truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(records.size(), static_cast<size_t>(kSpiralMaxRecords));
}

TEST_F(SpiralToolTest, ThePathPointsFollowThePolarFormula) {
    // An outward spiral with a start angle, centred off the origin, against numpy.
    std::vector<TVectorRecord> records;
    bool truncated = false;
    const float zPerTurn = SpiralZPerTurn(2, 12, 1.5f, 0.5f, 3);
    // From radius 2 to 12 at 1.5 a turn makes 6.67 turns of 120 points, about 800 in all; the
    // script asks for more than 750.
    ASSERT_FALSE(BuildSpiralPath(records, 'N', 30, -20, 2, 12, static_cast<float>(35 * kDegree),
                                 static_cast<float>(3 * kDegree), 1.5f, zPerTurn, 0.5f, 3, truncated));
    // Twelve bytes are three floats. The op code is left out so that numpy can read plain rows of
    // X, Y and Z.
    std::vector<uint8_t> bytes(records.size() * 12);
    for (size_t i = 0; i < records.size(); ++i) {
        const float v[3] = {records[i].X, records[i].Y, records[i].Z};
        std::memcpy(bytes.data() + 12 * i, v, 12);
    }
    test::WriteFileBytes(Path("spiral.f4"), bytes);
    // The step, start angle and pitch are rounded to float32 first, like the arguments above, and
    // the rest is computed in double. Otherwise the rounding error of the step would grow with k
    // and count as an error of the path.
    const std::string script =
        "import numpy\n"
        "p = numpy.fromfile('spiral.f4', '<f4').reshape(-1, 3).astype(numpy.float64)\n"
        "f = numpy.float32\n"
        "step = float(f(3 * numpy.pi / 180))\n"
        "k = numpy.arange(len(p))\n"
        "a = float(f(35 * numpy.pi / 180)) + k * step\n"
        "r = 2 + k * step * float(f(1.5)) / (2 * numpy.pi)\n"
        "x = 30 + r * numpy.cos(a)\n"
        "y = -20 + r * numpy.sin(a)\n"
        "err = numpy.hypot(x - p[:, 0], y - p[:, 1]).max()\n"
        "assert err <= 0.001, err\n"
        "assert abs(numpy.hypot(p[-1, 0] - 30, p[-1, 1] + 20) - 12) < 0.02\n"
        "assert len(p) > 750\n"
        "print('ok')\n";
    // The script opens the file by its bare name, so it has to run in the folder that Path writes
    // to.
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

}  // namespace
}  // namespace zevo

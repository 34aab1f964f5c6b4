/*
 * Checks the surface swept between two guide curves, from its helpers to the finished relief.
 * Guides are normalised, resampled to a common number of steps and paired by index; a profile from
 * the project folder is then laid across each pair, and an optional Z profile shifts its apex and
 * adds height. The surface tests pass these curves to ApplyGuideCurveSurface and read the relief
 * file, or the float relief when FloatReliefMode is set. Errors arrive in the global
 * CalcErrorCode, which tests that provoke one clear again so it does not carry over. A numpy
 * script recomputes one strip independently.
 */
#include "relieftools/GuideCurveSurfaceTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "relief/NewRelief.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "relieftools/GuideProfileEditor.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// Shortens the record lists below; z stays 0 for plain curves and is given only for the ridge.
TVectorRecord Rec(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

// Normalising adds to the two records given here: the object test below finds the end point of
// such a curve at index 2.
std::vector<TVectorRecord> Straight(float x1, float y1, float x2, float y2) {
    std::vector<TVectorRecord> c{Rec(op::ContourStart, x1, y1), Rec(op::Point, x2, y2)};
    NormaliseGuideCurve(c);
    return c;
}

// Levels -3 to 4 come from a table. Above that the level is itself the step count, capped at 1600,
// so 7 means 7 steps and 100000 means 1600. Anything below -3 falls back to 400, which is not the
// 200 of level 0.
TEST(GuideStepsTest, LevelsGiveTheirStepCountsWithinTheLimit) {
    const struct {
        int32_t level, steps;
    } cases[] = {{-3, 25}, {-2, 50},   {-1, 100}, {0, 200},  {1, 400},       {2, 800},
                 {3, 1200}, {4, 1600}, {7, 7},    {-4, 400}, {100000, 1600}, {-32768, 400}};
    for (const auto& c : cases) EXPECT_EQ(GuideStepCount(c.level), c.steps) << c.level;
    int32_t level = 0;
    std::vector<int32_t> cycle;
    // Each result is fed back in, so the list is one full round: 0, 1, 2, 4, -2, -1 and back to 0.
    // Levels 3 and -3 are not part of it, and starting from 3 returns to 0.
    for (int i = 0; i < 6; ++i) cycle.push_back(level = NextGuideResolution(level));
    EXPECT_EQ(cycle, (std::vector<int32_t>{1, 2, 4, -2, -1, 0}));
    EXPECT_EQ(NextGuideResolution(3), 0);
}

// The guides are 10 and 20 mm long. Level -1 asks for 100 steps, giving spacings of 0.1 and 0.2 mm
// and 101 points on both. The long guide's corner lies after 12 of its 20 mm, so it must fall on
// index 60, opposite x = 6 on the short one.
TEST(GuideStepsTest, GuidesOfDifferentLengthsAreResampledToOneStepCount) {
    const std::vector<TVectorRecord> shortGuide = Straight(0, 0, 10, 0);
    std::vector<TVectorRecord> longGuide{Rec(op::ContourStart, 0, 10), Rec(op::Point, 12, 10), Rec(op::Point, 12, 18)};
    NormaliseGuideCurve(longGuide);
    const double l1 = GuideCurveLength(shortGuide), l2 = GuideCurveLength(longGuide);
    EXPECT_DOUBLE_EQ(l2, 20.0);
    // With cells of 0.01 mm the longer guide would allow 20 / 0.02 = 1000 steps, so the level's
    // 100 is the smaller number and decides.
    const int32_t steps = GuideSweepSteps(l1, l2, -1, 0.01);
    ASSERT_EQ(steps, 100);
    const auto r1 = ResampleGuideCurve(shortGuide, l1 / steps), r2 = ResampleGuideCurve(longGuide, l2 / steps);
    EXPECT_EQ(r1.size(), 101u);
    EXPECT_EQ(r2.size(), 101u) << "points of equal index face each other";
    EXPECT_NEAR(r2[60].X, 12.0f, 1e-3f) << "60 % of the long guide is its corner";
    EXPECT_NEAR(r2[60].Y, 10.0f, 1e-3f);
    EXPECT_NEAR(r1[60].X, 6.0f, 1e-3f);
    // Short guides: fewer steps, the longer guide's length over two cells.
    EXPECT_EQ(GuideSweepSteps(3.0, 5.0, 0, 0.25), 10);
    // 0.2 mm over two cells of 0.25 mm is less than one step. The result is held at 1, which keeps
    // the division of a length by the step count valid.
    EXPECT_EQ(GuideSweepSteps(0.1, 0.2, 0, 0.25), 1);
}

class GuideCurvesTest : public test::ProgramFolderTest {};

// Three curves share one record list and are told apart only by the separator Z, so reading must
// restore each curve's own start and leave no separator value in it.
TEST_F(GuideCurvesTest, TheObjectKeepsItsThreeCurvesBehindSeparators) {
    const auto g1 = Straight(0, 0, 10, 0), g2 = Straight(0, 5, 10, 5), z = Straight(5, -1, 5, 6);
    const std::vector<TVectorRecord> object = JoinGuideCurves(g1, g2, z);
    EXPECT_EQ(std::count_if(object.begin(), object.end(), [](const TVectorRecord& r) { return r.Z == kGuideSeparatorZ; }), 2);
    const std::string file = Path("guide_object.TMP");
    test::WriteRecordFile(file, object);
    std::vector<TVectorRecord> a, b, c;
    // The Z profile is the second output although it is stored last, so c receives z and b
    // receives the second guide. All three are the same type, and swapped arguments would still
    // compile.
    ReadGuideCurveObject(file, a, c, b);
    EXPECT_EQ(a.size(), g1.size());
    EXPECT_EQ(b.size(), g2.size());
    EXPECT_EQ(c.size(), z.size());
    EXPECT_EQ(b[0].Op, op::ContourStart);
    // The unary plus makes a copy of the packed field, because the test macro binds its arguments
    // to references.
    EXPECT_EQ(+b[0].Z, 0.0f);
    EXPECT_EQ(+c[2].Y, 6.0f);
}

// The expected counts come from a table of file names and point numbers beside the fixtures. A
// damaged profile is not an error: its usable points are returned and must be finite. Only a file
// that cannot be read sets CalcErrorCode.
TEST(GuideProfileReadTest, DamagedProfilesGiveTheirExpectedPoints) {
    const std::string folder = std::string(ZEVO_FIXTURE_DIR) + "/broken/guideprofile/";
    std::ifstream table(folder + "expected.txt");
    ASSERT_TRUE(table.is_open());
    std::string line;
    int cases = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        size_t points = 0;
        fields >> name >> points;
        CalcErrorCode = 0;
        const std::vector<TVectorRecord> profile = LoadGuideProfile(folder + name);
        EXPECT_EQ(CalcErrorCode, 0) << name;
        EXPECT_EQ(profile.size(), points) << name;
        for (const TVectorRecord& r : profile) EXPECT_TRUE(std::isfinite(+r.X) && std::isfinite(+r.Y)) << name;
        ++cases;
    }
    // Without this a table holding nothing but comments would let the test pass with no profile
    // read.
    EXPECT_GT(cases, 0);
    CalcErrorCode = 0;
    EXPECT_TRUE(LoadGuideProfile(folder + "missing.PLI").empty());
    EXPECT_NE(CalcErrorCode, 0) << "a missing profile is the file layer's error";
    CalcErrorCode = 0;
}

// Supplies a flat relief from 0 to 40 mm in 0.5 mm cells and a symmetric profile in the project
// folder. Most surface tests lay it between straight guides at y = 10 and y = 30.
class GuideCurveSurfaceToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        ResetPropertyFile();
        std::filesystem::create_directory(Path("PROJECT"));
        TReliefHeader h = test::Relief16Header(81, 81, 0, 0);
        h.CellSizeX = h.CellSizeY = 0.5f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(81 * 81, 0));
        // The profile starts and ends at height 0, rises to 3 in the middle, is level there and
        // leaves both ends at 30 degrees. The expected heights further down rest on these values.
        profile_.HL = 0, profile_.EWL = 30, profile_.HS = 3, profile_.SWL = 0, profile_.SWR = 0, profile_.HR = 0,
        profile_.EWR = 30;
        // A fatal failure in SetUp keeps the test body from running without its profile.
        ASSERT_TRUE(WriteGuideProfile(profile_, ProjectFolderPath() + "LEITK0001.PLI"));
    }
    std::string ProfileFile() { return ProjectFolderPath() + "LEITK0001.PLI"; }
    TGuideProfileParams profile_;
};

// The profile itself is only 3 high, so reaching 20 mm, raw 2000, shows that the surface was
// scaled. The other tests on the raw relief pass 0 and keep the profile's own height.
TEST_F(GuideCurveSurfaceToolTest, ATargetHeightMakesTheHighestCellThatHigh) {
    ApplyGuideCurveSurface(Straight(5, 10, 35, 10), Straight(5, 30, 35, 30), ProfileFile(), {}, 0, false, 20.0f, 0.0f,
                           false, kCombineOr);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    EXPECT_NEAR(*std::max_element(cells.begin(), cells.end()) * 0.01, 20.0, 0.01);
}

TEST_F(GuideCurveSurfaceToolTest, AMissingProfileMergesNothing) {
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    ApplyGuideCurveSurface(Straight(5, 10, 35, 10), Straight(5, 30, 35, 30), ProjectFolderPath() + "NONE.PLI", {}, 0,
                           false, 0.0f, 0.0f, false, kCombineOr);
    EXPECT_NE(CalcErrorCode, 0);
    // Cleared before the comparison, so the expected error does not reach the next test.
    CalcErrorCode = 0;
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

// The profile's apex of 3 is placed where the ridge crosses, and the ridge's Z of 2 is added,
// giving 5 mm at y = 16.
TEST_F(GuideCurveSurfaceToolTest, AZProfileCarriesTheApexAndAddsItsHeight) {
    // The ridge crosses the strip's cross lines along y = 16 at Z 2, off the middle (y = 20).
    std::vector<TVectorRecord> ridge{Rec(op::ContourStart, 0, 16), Rec(op::Point3D, 0, 16, 2), Rec(op::Point3D, 40, 16, 2)};
    ApplyGuideCurveSurface(Straight(5, 10, 35, 10), Straight(5, 30, 35, 30), ProfileFile(), ridge, 0, false, 0.0f,
                           0.0f, false, kCombineOr);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    // Two cells per millimetre, with the highest row first: y = 16 is row 80 - 32 = 48.
    auto at = [&](float x, float y) { return cells[size_t(80 - static_cast<int>(y * 2)) * 81 + size_t(x * 2)]; };
    // The search starts from y = 0, outside the strip, where the relief is still 0. The strict
    // comparison keeps the lowest y if neighbouring cells tie.
    float highestY = 0;
    for (float y = 10; y <= 30; y += 0.5f)
        if (at(20, y) > at(20, highestY)) highestY = y;
    EXPECT_FLOAT_EQ(highestY, 16.0f) << "the apex follows the ridge";
    EXPECT_NEAR(at(20, 16) * 0.01, 5.0, 0.05) << "HS 3 on the ridge's Z 2";
}

// Both reliefs exist here, so the test can show that the mode picks one and leaves the other's
// bytes alone. Float cells hold millimetres without rounding to a Z step, hence the tighter
// tolerance than in the raw test.
TEST_F(GuideCurveSurfaceToolTest, InFloatReliefModeTheFloatReliefTakesTheSurfaceAndTheRawFileStays) {
    TReliefHeader h = test::FloatReliefHeader(81, 81, 0, 0);
    h.CellSizeX = h.CellSizeY = 0.5f;
    test::WriteFloatReliefFile(GetFloatReliefPath(), h, std::vector<float>(81 * 81, 0.0f));
    const std::vector<uint8_t> raw = test::ReadFileBytes(Path(kReliefWorkFile));
    // The mode is global. No fatal check stands between setting and resetting it, since an early
    // return would leave it on for later tests.
    FloatReliefMode = 1;
    ApplyGuideCurveSurface(Straight(5, 10, 35, 10), Straight(5, 30, 35, 30), ProfileFile(), {}, 0, false, 20.0f, 0.0f,
                           false, kCombineOr);
    FloatReliefMode = 0;
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(ReliefStatus, 0);
    const std::vector<float> cells = test::ReadFloatReliefCells(GetFloatReliefPath());
    EXPECT_NEAR(*std::max_element(cells.begin(), cells.end()), 20.0f, 1e-3f);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), raw);
}

// Two parallel straight guides and the editor's profile: the cells across the strip follow
// numpy's evaluation of the two Bezier halves.
TEST_F(GuideCurveSurfaceToolTest, AStripBetweenParallelGuidesMatchesTheBezierHalvesInNumpy) {
    // Probed first, so an absent numpy is reported as such and not as a wrong surface.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import numpy"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without numpy: " << probe.output;
    ApplyGuideCurveSurface(Straight(5, 10, 35, 10), Straight(5, 30, 35, 30), ProfileFile(), {}, 0, false, 0.0f, 0.0f,
                           false, kCombineOr);
    ASSERT_EQ(CalcErrorCode, 0);
    // The script maps y from 10 to 30 onto the profile's width of 6, so y = 20 is u = 3, the apex
    // at 3 mm. The tolerance is the height change to the steeper neighbour one cell away plus one
    // Z step. Strip ends and edges are left out, which leaves 37 rows of 53 cells, 1961 in all and
    // above the 1000 demanded.
    const std::string script = R"PY(
import math, struct, sys
import numpy as np
relief = sys.argv[1]
hl, ewl, hs, swl, swr, hr, ewr = map(float, sys.argv[2:9])
data = open(relief, 'rb').read()
rows, cols = struct.unpack_from('<HH', data, 2)
cx, cy, zstep, ox, oy, oz = struct.unpack_from('<6f', data, 10)
cells = np.frombuffer(data, dtype='<i2', count=rows * cols, offset=128).reshape(rows, cols)

def half(p0, p1, p2, a, b, start_y, end_y):
    # The cubic of one half: P0 (0, start), P3 (p2, end), handles by the angles.
    l = math.hypot(p0, p2) / 3
    hx, hy = min(l, p2), min(l, p0 - p1)
    a, b = math.radians(a), math.radians(b)
    P0 = np.array([0, start_y]); P3 = np.array([p2, end_y])
    P1 = P0 + [math.cos(a) * hx, math.sin(a) * hy]
    P2 = np.array([p2 - math.cos(b) * hx, end_y + math.sin(b) * hy])
    t = np.linspace(0, 1, 20001)[:, None]
    return ((1 - t) ** 3 * P0 + 3 * (1 - t) ** 2 * t * P1 + 3 * (1 - t) * t ** 2 * P2 + t ** 3 * P3)

left = half(hs, hl, 3.0, ewl, swl, hl, hs)
right = half(hs, hr, 3.0, swr, ewr, hs, hr)
right[:, 0] += 3.0
curve = np.vstack([left, right])
order = np.argsort(curve[:, 0], kind='stable')
xs, ys = curve[order, 0], curve[order, 1]

def profile(u):
    return float(np.interp(u, xs, ys))

bad = checked = 0
for r in range(rows):
    y = oy + (rows - 1 - r) * cy
    if not (11 <= y <= 29):
        continue
    for c in range(cols):
        x = ox + c * cx
        if not (7 <= x <= 33):
            continue
        u = (y - 10.0) / 20.0 * 6.0
        want = profile(u)
        du = cy / 20.0 * 6.0
        slope = max(abs(profile(u + du) - want), abs(profile(u - du) - want)) / cy
        got = cells[r, c] * zstep
        checked += 1
        if abs(got - want) > cy * slope + zstep:
            bad += 1
            print('cell', c, r, 'y', y, 'got', got, 'want', want)
print('checked', checked)
sys.exit(1 if bad or checked < 1000 else 0)
)PY";
    {
        // The inner block closes the stream, so the script is fully on disk before Python opens
        // it.
        std::ofstream out(Path("strip_check.py"));
        out << script;
    }
    auto text = [](float v) { return std::to_string(v); };
    // The seven values are read by position, so their order must match the unpacking at the top of
    // the script.
    const test::ToolRun run = test::RunTool({test::SystemPython(), Path("strip_check.py"), Path(kReliefWorkFile),
                                             text(profile_.HL), text(profile_.EWL), text(profile_.HS),
                                             text(profile_.SWL), text(profile_.SWR), text(profile_.HR),
                                             text(profile_.EWR)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
}  // namespace zevo

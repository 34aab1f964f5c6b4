// The relief machining passes: the tool header and the letters that make no paths, R in
// the finishing and the other passes, the slanted lines without ramps, the outline levels,
// failed offsets, the emptied pattern file, threads against one thread, and the finishing
// path of a hemisphere against the analytic offset sphere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MachiningSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "relief/ReliefResample.h"
#include "relief/ToolShapeOffset.h"
#include "reliefmill/DepthLevels.h"
#include "reliefmill/HatchPatterns.h"
#include "reliefmill/MachiningPatterns.h"
#include "reliefmill/ReliefDrop.h"
#include "reliefmill/ReliefPasses.h"
#include "support/HemisphereRelief.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

constexpr size_t kToolHeaderRecords = 12;

struct LevelCall {
    int32_t levels;
    float rampAngle;
    uint8_t useTolerance;
};
std::vector<LevelCall> g_levelCalls;

void RecordLevels(const std::string& source, const std::string& target, TExtentsPair box, int32_t levelCount,
                  float rampAngle, uint8_t useTolerance, float tolerance) {
    g_levelCalls.push_back({levelCount, rampAngle, useTolerance});
    WritePathInDepthLevels(source, target, box, levelCount, rampAngle, useTolerance, tolerance);
}

class ReliefPassesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        g_levelCalls.clear();
        tool_ = Ball(1.5f);
    }
    void TearDown() override {
        WritePathInDepthLevelsTestSeam = nullptr;
        RefineReliefFileHook = nullptr;
        ProgramFolderTest::TearDown();
    }

    static TToolRecord Ball(float radius) {
        TToolRecord t{};
        DefaultToolRecord(t, 0);
        t.FrS = 0;
        t.FWi = 0;
        t.FrK = radius;
        t.SnR = radius;
        return t;
    }

    // A 16-bit relief of rows x columns (Z step zStep) whose height in mm is f(x, y).
    template <class F>
    TReliefHeader WriteRelief(const std::string& name, int rows, int columns, float cell, float zStep, F f) {
        std::vector<int16_t> cells(static_cast<size_t>(rows) * columns);
        int16_t lo = 32767, hi = -32767;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const double x = c * static_cast<double>(cell), y = (rows - 1 - r) * static_cast<double>(cell);
                const auto v = static_cast<int16_t>(std::nearbyint(f(x, y) / zStep));
                cells[static_cast<size_t>(r) * columns + c] = v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        TReliefHeader h{};
        BuildReliefHeader(h, rows, columns, lo, hi, cell, cell, zStep, 0, 0, 0, "Test");
        test::WriteReliefFile(Path(name), h, cells);
        return h;
    }

    // 30 x 30 mm of flat ground (cells of 0.5 mm) with a round bump of 5 mm in the middle.
    void WriteBump() {
        WriteRelief("RELAR0.TMR", 61, 61, 0.5f, 0.01f, [](double x, double y) {
            const double d = std::hypot(x - 15.0, y - 15.0);
            return d < 5.0 ? std::sqrt(25.0 - d * d) : 0.0;
        });
    }

    void First(char strategy, char direction = 'I', int32_t outlinePercent = 0) {
        BuildFirstPassPaths("RELAR0.TMR", "VekArZw.TMP", tool_, 20.0f, 0, 0, 2, strategy, direction, outlinePercent,
                            0.1f, 30.0f, 1, 0.0174533f, 1.0f, 0.0f, job_, 0.001f);
    }
    void Finish(char strategy, char direction = 'I', uint8_t outlineFirst = 0, int32_t outlinePercent = 0) {
        BuildFinishingPassPaths("RELAR0.TMR", "VekArZw.TMP", tool_, 20.0f, 0, 0, 0, 2, outlineFirst, strategy,
                                direction, outlinePercent, 0.1f, 30.0f, 1, 0.0174533f, 1.0f, 0.0f, job_, 0.001f);
    }
    Records File(const std::string& name) { return test::ReadRecordFile(Path(name)); }

    // The pattern of the letter over the inset box of the relief, as the pass lays it.
    Records Expected(char letter, char direction) {
        TReliefHeader h{};
        ReadReliefHeaderQuiet(Path("RELAR0.TMR"), h);
        TExtentsPair box{};
        GetReliefHeaderBox(h, box);
        const float ix = 0.8f * h.CellSizeX, iy = 0.8f * h.CellSizeY;
        GenerateLinePattern(letter, direction, "EXP.TMP", box.Min.X + ix, box.Min.Y + iy, box.Max.X - ix,
                            box.Max.Y - iy, 0.3f, 0.0174533f);
        return File("EXP.TMP");
    }

    static bool Same(const Records& a, const Records& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& p, const auto& q) {
                   return p.Op == q.Op && p.X == q.X && p.Y == q.Y && p.Z == q.Z;
               });
    }

    TToolRecord tool_{};
    TSpecialCuttingParams job_{};
};

TEST_F(ReliefPassesTest, ContourGuidedLettersInTheFirstPassLeaveOnlyTheToolHeader) {
    WriteBump();
    for (char letter : {'G', 'Q', 'U', 'J'}) {
        First(letter);
        EXPECT_EQ(ReliefStatus, 0) << letter;
        EXPECT_EQ(File("PLayer2.TMP").size(), kToolHeaderRecords) << letter;
    }
    First('H');
    EXPECT_GT(File("PLayer2.TMP").size(), kToolHeaderRecords + 100);
    EXPECT_FALSE(test::PosixFileExists(Path("SRELAR1.TMR")));
    EXPECT_FALSE(test::PosixFileExists(Path("SRELAR1.BAK")));
}

TEST_F(ReliefPassesTest, RIsTheConvergingLinesInTheFinishingPassAndTheSpiralOtherwise) {
    WriteBump();
    Finish('R');
    EXPECT_TRUE(Same(File("VekAR1.TMP"), Expected('S', 'I')));
    EXPECT_GT(File("PLayer0.TMP").size(), kToolHeaderRecords);
    First('R');
    EXPECT_TRUE(Same(File("VekAR1.TMP"), Expected('R', 'I')));
    BuildSecondPassPaths("RELAR0.TMR", "VekArZw.TMP", tool_, 20.0f, 0, 0, 2, 'R', 'A', 0.1f, 30.0f, 1, 0.0174533f,
                         1.0f, 0.0f, job_, 0.001f);
    EXPECT_TRUE(Same(File("VekAR1.TMP"), Expected('R', 'A')));
    EXPECT_GT(File("PLayer1.TMP").size(), kToolHeaderRecords);
}

TEST_F(ReliefPassesTest, SlantedLinesAreCutWithoutRamps) {
    WriteBump();
    WritePathInDepthLevelsTestSeam = RecordLevels;
    First('r');
    First('s');
    Finish('s');
    First('H');
    ASSERT_EQ(g_levelCalls.size(), 4u);
    EXPECT_EQ(g_levelCalls[0].rampAngle, 90.0f);
    EXPECT_EQ(g_levelCalls[1].rampAngle, 90.0f);
    EXPECT_EQ(g_levelCalls[2].rampAngle, 90.0f);
    EXPECT_EQ(g_levelCalls[3].rampAngle, 30.0f);
}

TEST_F(ReliefPassesTest, OutlineLevelsFollowTheDeepestPointAndOnlyDirectionA) {
    WriteBump();
    WritePathInDepthLevelsTestSeam = RecordLevels;
    // The bump stands 5 mm above the ground the outline runs on: D = 5.
    First('H', 'A', 20);
    ASSERT_EQ(g_levelCalls.size(), 2u);
    EXPECT_EQ(g_levelCalls[0].levels, static_cast<int32_t>(std::trunc(5.0 / (0.2 * 1.5))) + 1);
    g_levelCalls.clear();
    First('H', 'A', 10);
    ASSERT_EQ(g_levelCalls.size(), 2u);
    EXPECT_EQ(g_levelCalls[0].levels, static_cast<int32_t>(std::trunc(5.0 / (0.1 * 1.5))) + 1);
    for (int32_t percent : {0, 9, 999}) {
        g_levelCalls.clear();
        First('H', 'A', percent);
        EXPECT_EQ(g_levelCalls.size(), 1u) << percent;
    }
    g_levelCalls.clear();
    First('H', 'I', 20);
    EXPECT_EQ(g_levelCalls.size(), 1u);
    // The finishing pass cuts the outline first only when asked.
    g_levelCalls.clear();
    Finish('H', 'A', 1, 20);
    EXPECT_EQ(g_levelCalls.size(), 2u);
    g_levelCalls.clear();
    Finish('H', 'A', 0, 20);
    EXPECT_EQ(g_levelCalls.size(), 1u);
}

TEST_F(ReliefPassesTest, OutlinePatternsOfTheLetters) {
    GenerateOutlinePattern('H', 'A', "O.TMP", 0, 0, 4, 2, 1);
    const Records rect = File("O.TMP");
    ASSERT_EQ(rect.size(), 5u);
    EXPECT_EQ(+rect[1].X, 0.0f);
    EXPECT_EQ(+rect[1].Y, 2.0f);
    GenerateOutlinePattern('K', 'A', "O.TMP", 0, 0, 4, 2, 1);
    const Records ellipse = File("O.TMP");
    ASSERT_EQ(ellipse.size(), 73u);
    EXPECT_FLOAT_EQ(+ellipse[0].X, 4.0f);
    EXPECT_LT(+ellipse[1].Y, 1.0f);  // clockwise
    GenerateOutlinePattern('S', 'A', "O.TMP", 0, 0, 4, 2, 1);
    EXPECT_TRUE(File("O.TMP").empty());
}

TEST_F(ReliefPassesTest, FailedOffsetKeepsItsStatusAndWritesNoPathFile) {
    First('H');  // no relief
    EXPECT_GT(ReliefStatus, 0);
    EXPECT_FALSE(test::PosixFileExists(Path("PLayer2.TMP")));
    Finish('H');
    EXPECT_GT(ReliefStatus, 0);
    EXPECT_FALSE(test::PosixFileExists(Path("PLayer0.TMP")));
    WriteBump();
    tool_.FWi = 95.0f;  // no tool: status 1105
    Finish('H');
    EXPECT_EQ(ReliefStatus, kReliefStatusBadMode);
}

TEST_F(ReliefPassesTest, ALetterWithoutAPatternNeverCutsTheLastPattern) {
    WriteBump();
    Finish('H');
    ASSERT_FALSE(File("VekAR1.TMP").empty());
    const size_t withPaths = File("PLayer0.TMP").size();
    Finish('x');
    EXPECT_TRUE(File("VekAR1.TMP").empty());
    EXPECT_LT(File("PLayer0.TMP").size(), withPaths);
    EXPECT_LE(File("PLayer0.TMP").size(), kToolHeaderRecords + 2);
    // G without boundary contours: status 2 and nothing cut.
    Finish('G');
    EXPECT_EQ(ReliefStatus, 2);
    EXPECT_EQ(File("PLayer0.TMP").size(), kToolHeaderRecords);
}

TEST_F(ReliefPassesTest, BoxDepthsFollowMillingZAbsolute) {
    TExtentsPair box{};
    box.Min.Z = 2.0f;
    box.Max.Z = 5.0f;
    TExtentsPair milled = box;
    MillingZAbsolute = 1;
    NormaliseBoxZ(milled);
    EXPECT_EQ(+milled.Min.Z, -5.0f);
    EXPECT_EQ(+milled.Max.Z, -2.0f);
    milled = box;
    MillingZAbsolute = 0;
    NormaliseBoxZ(milled);
    EXPECT_EQ(+milled.Min.Z, 0.0f);
    EXPECT_EQ(+milled.Max.Z, 3.0f);
}

TEST_F(ReliefPassesTest, OutlineOfAToolWithoutRadiusIsOneLevel) {
    WriteBump();
    WritePathInDepthLevelsTestSeam = RecordLevels;
    MillingZAbsolute = 0;
    WriteOutlinePass(Path("RELAR0.TMR"), Path("PLayer2.TMP"), 20, 'A', 'H', 0.0f, 0.0f, 20.0f, 0.1f, 30.0f, 0.001f);
    ASSERT_EQ(g_levelCalls.size(), 1u);
    EXPECT_EQ(g_levelCalls[0].levels, 1);
}

TEST_F(ReliefPassesTest, ToolEnlargementByTheCell) {
    float snr = 1, frs = 0;
    EnlargeToolByCell(snr, frs, 2, 0.1f, 0.2f);
    EXPECT_FLOAT_EQ(snr, 1.2f);
    EXPECT_FLOAT_EQ(frs, 0.2f);
    snr = 1, frs = 0;
    EnlargeToolByCell(snr, frs, 1, 0.1f, 0.2f);
    EXPECT_FLOAT_EQ(snr, 1.4f);
    EXPECT_FLOAT_EQ(frs, 0.4f);
}

// For other relief commands: without reduction the offset of the relief itself; with it
// the offset of the reduced copy (the relief itself while no reduction is filled in) by the
// tool enlarged by the cell, once in mode 2. The work file is deleted.
TEST_F(ReliefPassesTest, OffsetForOtherCommandsReducesAndEnlargesAsTheFirstPass) {
    WriteBump();
    OffsetReliefByTool(Path("RELAR0.TMR"), Path("PLAIN.TMR"), 2, 0.0f, 0.0f, 1.5f, 1.5f);
    ASSERT_EQ(ReliefStatus, 0);
    // Cells of 0.5 mm: the tip radius becomes 0.5, the cutting radius 2.
    OffsetReliefByTool(Path("RELAR0.TMR"), Path("ENLARGED.TMR"), 2, 0.5f, 0.0f, 1.5f, 2.0f);
    ASSERT_EQ(ReliefStatus, 0);
    const std::vector<int16_t> plain = test::ReadReliefCells(Path("PLAIN.TMR"));
    const std::vector<int16_t> enlarged = test::ReadReliefCells(Path("ENLARGED.TMR"));
    ASSERT_NE(plain, enlarged);

    OffsetReliefForTool("RELAR0.TMR", "OUT.TMR", 0.0f, 0.0f, 1.5f, 1.5f, 2, 0);
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(test::ReadReliefCells(Path("OUT.TMR")), plain);
    OffsetReliefForTool("RELAR0.TMR", "OUT.TMR", 0.0f, 0.0f, 1.5f, 1.5f, 2, 1);
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(test::ReadReliefCells(Path("OUT.TMR")), enlarged);
    EXPECT_FALSE(test::PosixFileExists(Path("SRELAR1.TMR")));
}

TEST_F(ReliefPassesTest, ThreadsGiveTheFilesOfOneThread) {
    WriteRelief("RELAR0.TMR", 241, 301, 0.1f, 0.001f,
                [](double x, double y) { return 4.0 + 3.0 * std::sin(x * 0.4) * std::cos(y * 0.3); });
    ToolOffsetThreads = 1;
    DropThreadCount = 1;
    Finish('H');
    ASSERT_EQ(ReliefStatus, 0);
    const std::vector<uint8_t> one = test::ReadFileBytes(Path("PLayer0.TMP"));
    ToolOffsetThreads = 0;
    DropThreadCount = 0;
    Finish('H');
    ASSERT_EQ(ReliefStatus, 0);
    const std::vector<uint8_t> all = test::ReadFileBytes(Path("PLayer0.TMP"));
    EXPECT_GT(one.size(), 13u * 1000);
    EXPECT_TRUE(one == all);
}

// A hemisphere of radius 40 mm on cells of 0.1 mm, finished with a ball of 3 mm: the tip
// follows the sphere of radius 41.5 mm, 1.5 mm lower. The finishing offset reads the
// relief between its cells, so every dropped point whose contact lies on the sphere at a
// slope up to 60 degrees lies within the path tolerance plus one Z step of it (the cell
// centres alone left up to 0.0068 mm there). Steeper, the ball's curvature seen from above
// grows as 1 / cos^3 of the slope: up to 70 degrees the points stay within 0.005 mm; beyond
// that the raster no longer holds the sphere (at the foot the cells step by millimetres).
TEST_F(ReliefPassesTest, FinishingPathOfAHemisphereFollowsTheOffsetSphere) {
    constexpr double kR = 40.0, kBall = 1.5, kCell = 0.1, kZStep = 0.002, kTolerance = 0.001;
    // 81 mm: the sphere and five cells of ground round it.
    const test::THemisphere sphere = test::WriteHemisphereRelief(
        Path("RELAR0.TMR"), static_cast<float>(kR), static_cast<float>(kCell), static_cast<float>(kZStep), 5);
    const double centre = sphere.CentreX;
    tool_ = Ball(static_cast<float>(kBall));
    BuildFinishingPassPaths("RELAR0.TMR", "VekArZw.TMP", tool_, 100.0f, 0, 0, 0, 2, 0, 'H', 'I', 0, 0.1f, 30.0f, 1,
                            0.0174533f, 1.0f, 0.0f, job_, static_cast<float>(kTolerance));
    ASSERT_EQ(ReliefStatus, 0);
    const Records dropped = File("VekAR2.TMP");
    ASSERT_GT(dropped.size(), 5000u);
    // Relative depths: the top of the offset relief (the sphere's top, 40 mm) is depth 0.
    const double upTo60 = (kR + kBall) * std::sqrt(3.0) / 2, upTo70 = (kR + kBall) * std::sin(70 * M_PI / 180);
    double worst60 = 0, worst70 = 0;
    size_t checked = 0;
    for (const TVectorRecord& r : dropped) {
        if (r.Op != op::Point3D) continue;
        const double rho = std::hypot(r.X - centre, r.Y - centre);
        if (rho > upTo70) continue;
        const double tip = std::sqrt((kR + kBall) * (kR + kBall) - rho * rho) - kBall;
        const double deviation = std::fabs(r.Z - (kR - tip));
        if (rho <= upTo60) {
            worst60 = std::max(worst60, deviation);
            ++checked;
        } else {
            worst70 = std::max(worst70, deviation);
        }
    }
    EXPECT_GT(checked, 7000u);
    EXPECT_LE(worst60, kTolerance + kZStep) << "worst deviation up to 60 degrees " << worst60;
    EXPECT_LE(worst70, 0.005) << "worst deviation from 60 to 70 degrees " << worst70;
}

// The refined finishing relief (doubled and smoothed) stays where the offset relief was: on
// both flanks of a hemisphere, across and along the rows, the path keeps to the offset
// sphere. A refined relief read half a cell to the right of its cells leaves a flank of 60
// degrees tan(60) x 0.05 = 0.087 mm off, too high on one side and too low on the other.
TEST_F(ReliefPassesTest, RefinedFinishingPathStaysOverTheOffsetSphere) {
    constexpr double kR = 20.0, kBall = 1.0, kCell = 0.1, kZStep = 0.002, kTolerance = 0.001;
    const test::THemisphere sphere = test::WriteHemisphereRelief(
        Path("RELAR0.TMR"), static_cast<float>(kR), static_cast<float>(kCell), static_cast<float>(kZStep), 5);
    const double centre = sphere.CentreX;
    tool_ = Ball(static_cast<float>(kBall));
    RefineReliefFileHook = RefineReliefFile;
    for (const char letter : {'H', 'V'}) {  // lines along X, then along Y
        SCOPED_TRACE(letter);
        BuildFinishingPassPaths("RELAR0.TMR", "VekArZw.TMP", tool_, 100.0f, 1, 0, 0, 2, 0, letter, 'I', 0, 0.1f,
                                30.0f, 1, 0.0174533f, 1.0f, 0.0f, job_, static_cast<float>(kTolerance));
        ASSERT_EQ(ReliefStatus, 0);
        const Records path = File("VekAR2.TMP");
        ASSERT_GT(path.size(), 1000u);
        const double upTo60 = (kR + kBall) * std::sqrt(3.0) / 2;
        double worstLeft = 0, worstRight = 0;
        for (const TVectorRecord& r : path) {
            if (r.Op != op::Point3D) continue;
            const double rho = std::hypot(r.X - centre, r.Y - centre);
            if (rho > upTo60) continue;
            const double tip = std::sqrt((kR + kBall) * (kR + kBall) - rho * rho) - kBall;
            const double deviation = r.Z - (kR - tip);
            double& worst = r.X < centre ? worstLeft : worstRight;
            if (std::fabs(deviation) > std::fabs(worst)) worst = deviation;
        }
        EXPECT_LE(std::fabs(worstLeft), 0.01) << "worst depth off the sphere left of its centre " << worstLeft;
        EXPECT_LE(std::fabs(worstRight), 0.01) << "worst depth off the sphere right of its centre " << worstRight;
    }
}

}  // namespace
}  // namespace zevo

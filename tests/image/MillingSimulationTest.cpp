// The milling simulation against shapes whose answer is known: a ball plunged into the
// block leaves a spherical cap, a V tool drawn along a line a groove 2 d tan(FWi) wide;
// each tool of a file cuts with its own profile; paths below Z 0 are lifted; paths too
// narrow give the flag; Escape in the second of six passes gives the relief being edited
// back byte for byte.
#include "image/MillingSimulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "image/SimulationCommands.h"
#include "core/VectorFileServices.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "support/ReliefTestFiles.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

constexpr float kCell = 0.05f;
constexpr float kZStep = 0.001f;

// The tool records of a path file: cutting radius, tip radius, flank angle, corner radius,
// depth and tool number.
std::vector<TVectorRecord> ToolRecords(float snr, float frs, float fwi, float frk, float depth, float number) {
    return {{150, snr, frs, fwi}, {151, frk, 0, 0}, {155, 0, 0, 1}, {156, 1, depth, 5}, {157, 10000, 0, number}};
}

class MillingSimulationTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        platform::UseTestClock(true);
        CalcErrorCode = 0;
    }
    void TearDown() override {
        SimulationMenuTestSeam = nullptr;
        CloseMessageFile();
        ProgramFolderTest::TearDown();
    }

    // A flat block of columns x rows cells of kCell at the origin as the working file, the
    // path file cut into it and subtracted; the cells (rows top first) come back in mm.
    std::vector<float> Cut(const std::vector<TVectorRecord>& path, uint16_t columns, uint16_t rows,
                                  float zOffset = 0.0f, uint8_t* cancel = nullptr) {
        TReliefHeader h = test::Relief16Header(rows, columns, 0, 0);
        h.CellSizeX = h.CellSizeY = kCell;
        h.ZStep = kZStep;
        test::WriteReliefFile(Path("RELAR0.TMR"), h, std::vector<int16_t>(size_t{rows} * columns, 0));
        test::WriteRecordFile(Path("PATH.TMP"), path);
        TReliefWork raster;
        int32_t snapshot = 0;
        OpenReliefWork(raster, snapshot);
        TToolRecord tool{};
        uint8_t cancelled = 0;
        CutToolpathIntoRelief(raster, tool, Path("PATH.TMP"), cancelled, 1, zOffset, TExtentsPair2D{},
                              snapshot);
        if (cancel) *cancel = cancelled;
        if (cancelled == 0) {
            CloseReliefWork(raster, -1, kCombineSub);
        } else {
            FreeReliefWork(raster);
        }
        std::vector<float> mm;
        for (int16_t raw : test::ReadReliefCells(Path("RELAR0.TMR"))) mm.push_back(raw * kZStep);
        return mm;
    }
    // The cell at column c and row r counted from the bottom.
    static float At(const std::vector<float>& cells, uint16_t columns, uint16_t rows, int c, int r) {
        return cells[static_cast<size_t>(rows - 1 - r) * columns + c];
    }
};

TEST_F(MillingSimulationTest, ABallPlungeLeavesASphericalCap) {
    // A 3 mm ball (radius 1.5) plunged 1 mm deep at (2, 2).
    std::vector<TVectorRecord> path = ToolRecords(1.5f, 0, 0, 1.5f, 1.0f, 1);
    path.push_back({11, 2, 2, 0});
    path.push_back({10, 2, 2, 0});
    const std::vector<float> cells = Cut(path, 81, 81);
    const float R = 1.5f, d = 1.0f;
    const float capRadius = std::sqrt(R * R - (R - d) * (R - d));
    for (int r = 0; r < 81; ++r) {
        for (int c = 0; c < 81; ++c) {
            const float dist = std::hypot(c * kCell - 2.0f, r * kCell - 2.0f);
            const float expected = dist < capRadius ? -(d - (R - std::sqrt(R * R - dist * dist))) : 0.0f;
            // Within one cell: the cap's slope times a cell, plus the stepped profile.
            const float slope = dist < capRadius ? dist / std::sqrt(R * R - dist * dist) : 0.0f;
            ASSERT_NEAR(At(cells, 81, 81, c, r), expected, kCell * std::max(1.0f, slope) + 2 * kZStep)
                << c << " " << r;
        }
    }
    EXPECT_NEAR(At(cells, 81, 81, 40, 40), -1.0f, 2 * kZStep);
}

TEST_F(MillingSimulationTest, AVToolAlongALineLeavesAGrooveOfTwiceDepthTimesTanFlank) {
    struct Case {
        float angle, depth;
    };
    for (const Case k : {Case{30, 0.5f}, Case{45, 0.8f}, Case{15, 1.0f}}) {
        std::vector<TVectorRecord> path = ToolRecords(3.0f, 0, k.angle, 0, k.depth, 2);
        path.push_back({11, 0.5f, 2, 0});
        path.push_back({10, 3.5f, 2, 0});
        const std::vector<float> cells = Cut(path, 81, 81);
        int cut = 0;
        for (int r = 0; r < 81; ++r) {
            if (At(cells, 81, 81, 40, r) < -0.0005f) ++cut;
        }
        const float width = 2 * k.depth * std::tan(k.angle * 3.14159265f / 180);
        EXPECT_NEAR(cut * kCell, width, 2 * kCell) << k.angle;
        EXPECT_NEAR(At(cells, 81, 81, 40, 40), -k.depth, 2 * kZStep) << k.angle;
    }
}

TEST_F(MillingSimulationTest, TwoToolsPartedByAPathEndCutWithTheirOwnProfiles) {
    // A flat 1 mm cutter at x = 1, then a 0.5 mm ball at x = 3, both 0.5 deep.
    std::vector<TVectorRecord> path = ToolRecords(0.5f, 0.5f, 0, 0, 0.5f, 1);
    path.push_back({11, 1, 1, 0});
    path.push_back({10, 1, 1, 0});
    path.push_back({9, 0, 0, 0});
    for (const TVectorRecord& r : ToolRecords(0.5f, 0, 0, 0.5f, 0.5f, 2)) path.push_back(r);
    path.push_back({11, 3, 1, 0});
    path.push_back({10, 3, 1, 0});
    const std::vector<float> cells = Cut(path, 81, 41);
    // 0.4 mm off the axis: the flat cutter is still at full depth, the ball 0.2 mm higher.
    EXPECT_NEAR(At(cells, 81, 41, 28, 20), -0.5f, 2 * kZStep);
    EXPECT_NEAR(At(cells, 81, 41, 68, 20), -(0.5f - (0.5f - std::sqrt(0.25f - 0.16f))), 5 * kZStep);
}

TEST_F(MillingSimulationTest, PointsBeforeAnyToolAreRefusedWithMessage508) {
    platform::script::PushBoxAnswer(1);
    uint8_t cancel = 0;
    Cut({{11, 1, 1, 0}, {12, 2, 1, 0.5f}, {12, 2, 2, 0.5f}}, 41, 41, 0.0f, &cancel);
    EXPECT_EQ(cancel, 1);
}

TEST_F(MillingSimulationTest, APathBelowZeroIsLiftedSoItsDeepestPointIsAtZero) {
    // 3D points at Z -0.5 and -0.2 with a 1 mm flat cutter: the offset is 0.5, so the
    // first point cuts nothing and the second 0.3 mm.
    std::vector<TVectorRecord> path = ToolRecords(0.5f, 0.5f, 0, 0, 1.0f, 1);
    path.push_back({11, 1, 1, 0});
    path.push_back({12, 1, 1, -0.5f});
    path.push_back({11, 3, 1, 0});
    path.push_back({12, 3, 1, -0.2f});
    test::WriteRecordFile(Path("LOW.TMP"), path);
    TExtentsPair box{};
    GetFileBounds3DBuffered(Path("LOW.TMP"), true, box);
    ASSERT_FLOAT_EQ(box.Min.Z, -0.5f);
    const std::vector<float> cells = Cut(path, 81, 41, -box.Min.Z);
    EXPECT_NEAR(At(cells, 81, 41, 20, 20), 0.0f, kZStep);
    EXPECT_NEAR(At(cells, 81, 41, 60, 20), -0.3f, 2 * kZStep);
}

class MillingSimulationRunTest : public MillingSimulationTest {
protected:
    void SetUp() override {
        MillingSimulationTest::SetUp();
        TProjectionRecord p{};
        ReadParamSection(kProjectionSection, &p, sizeof p);
        p.Value127 = 1;
        WriteParamSection(kProjectionSection, &p, sizeof p);
    }
};

TEST_F(MillingSimulationRunTest, ThePhotoSimulationOfAPathFileNotYetWrittenShowsNothing) {
    // The photo workspace's result display in a fresh program: the work layer's file is not
    // there yet, so the display ends quietly instead of with a file error box.
    const std::string missing = Path("WLAYER0.TMP");
    ASSERT_FALSE(std::filesystem::exists(missing));
    const size_t boxesBefore = platform::script::BoxesShown().size();
    SimulatePathsAsRelief(missing, 1, 20.0f);
    EXPECT_EQ(platform::script::BoxesShown().size(), boxesBefore);
}

TEST_F(MillingSimulationRunTest, PathsNarrowerThanATenthOfAMillimetreSetTheFlag) {
    struct Case {
        float dx, dy;
        uint8_t flag;
    };
    for (const Case k : {Case{0.05f, 5, 1}, Case{5, 0.05f, 1}, Case{5, 5, 0}}) {
        test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(4, 4), std::vector<int16_t>(16, 1));
        std::vector<TVectorRecord> path = ToolRecords(0.5f, 0.5f, 0, 0, 0.5f, 1);
        path.push_back({11, 1, 1, 0});
        path.push_back({10, 1 + k.dx, 1 + k.dy, 0});
        test::WriteRecordFile(Path("THIN.TMP"), path);
        uint8_t flag = 7;
        RunMillingSimulation(Path("THIN.TMP"), 1, 5, flag);
        EXPECT_EQ(flag, k.flag) << k.dx << " " << k.dy;
        RestoreRelief();
    }
}

TEST_F(MillingSimulationRunTest, EscapeInTheSecondOfSixPassesGivesTheReliefBackByteForByte) {
    TReliefHeader h = test::Relief16Header(30, 40, -5, 300);
    h.OriginZ = 2.5f;
    std::vector<int16_t> cells(1200);
    for (size_t k = 0; k < cells.size(); ++k) cells[k] = static_cast<int16_t>(k % 300);
    test::WriteReliefFile(Path("RELAR0.TMR"), h, cells);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("RELAR0.TMR"));

    std::vector<TVectorRecord> path = ToolRecords(0.5f, 0.5f, 0, 0, 0.5f, 1);
    path.push_back({11, 1, 1, 0});
    for (int k = 0; k < 20; ++k) path.push_back({12, 1.0f + k * 0.2f, 1.0f + (k % 2), -0.3f});
    test::WriteRecordFile(Path("SIX.TMP"), path);

    // Menu: resolution 6 (all), then run; Escape on the first poll of the second pass
    // (20 points in pass one, one poll between the passes); the view menu is left.
    static int menus, polls;
    menus = polls = 0;
    SimulationMenuTestSeam = [](TChoiceMenu& menu) {
        ++menus;
        menu.Choice = static_cast<int16_t>(menus == 1 ? 2 : menus == 2 ? 7 : menus == 3 ? 3 : 0);
    };
    SimulationEscapeTestSeam = [] {
        if (++polls != 22) return false;
        CalcErrorCode = 1;
        return true;
    };
    ShowMillingSimulation(Path("SIX.TMP"));
    SimulationEscapeTestSeam = nullptr;
    EXPECT_EQ(polls, 22);
    EXPECT_EQ(menus, 4);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), before);
}

TEST_F(MillingSimulationRunTest, TheExportCommandRendersTheBlockAndGivesTheReliefBack) {
    TReliefHeader h = test::Relief16Header(20, 30, 0, 200);
    std::vector<int16_t> cells(600);
    for (size_t k = 0; k < cells.size(); ++k) cells[k] = static_cast<int16_t>(k % 200);
    test::WriteReliefFile(Path("RELAR0.TMR"), h, cells);
    test::WriteReliefFile(Path("RELAR0.BAK"), h, std::vector<int16_t>(600, 7));
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("RELAR0.TMR"));
    std::vector<TVectorRecord> path = ToolRecords(0.5f, 0.5f, 0, 0, 0.5f, 1);
    path.push_back({11, 1, 1, 0});
    path.push_back({10, 4, 3, 0});
    CurrentLayer = 0;
    test::WriteRecordFile(Path("Layer0.TMP"), path);
    // The export menu: the drawing kind once (a new render), then closed.
    static int menus;
    menus = 0;
    SimulationMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = static_cast<int16_t>(menus++ == 0 ? 4 : 0); };
    RunSimulationExportCommand();
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), before);
}

}  // namespace
}  // namespace zevo

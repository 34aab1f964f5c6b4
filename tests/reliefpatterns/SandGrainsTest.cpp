// Sand grains: the grain file from the active contours, one ellipsoidal grain, the merge
// that changes only the cells under grains, and Escape during the generation.
#include "reliefpatterns/SandGrains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ParamStore.h"
#include "core/RandomGenerator.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

// A relief of 60 x 60 cells of 0.5 mm, every cell raw 100 (1 mm).
constexpr int kCells = 60;
constexpr float kCell = 0.5f;

class SandGrainsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        SandGrainSeedTestSeam = [] { SetRandomSeed(20261215); };
        TReliefHeader h = test::Relief16Header(kCells, kCells, 0, 400);
        h.CellSizeX = h.CellSizeY = kCell;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(kCells * kCells, 100));
        before_ = test::ReadFileBytes(Path(kReliefWorkFile));
        ActivateSquare();
    }
    // A closed square from 5 to 25 mm as the active objects.
    void ActivateSquare() {
        test::WriteRecordFile(Path(kActiveObjectsFile), {{op::ContourStart, 5, 5, 0},
                                                         {op::Point, 25, 5, 0},
                                                         {op::Point, 25, 25, 0},
                                                         {op::Point, 5, 25, 0},
                                                         {op::Point, 5, 5, 0}});
        ActiveBufferInUse = 1;
    }
    void TearDown() override {
        SandGrainSeedTestSeam = nullptr;
        SandGrainMenuTestSeam = nullptr;
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }

    struct TGrain {
        float x, y, h, a, b, t;
    };
    std::vector<TGrain> ReadGrains() {
        std::vector<TGrain> grains;
        const std::vector<TVectorRecord> r = test::ReadRecordFile(Path(kSandGrainFile));
        for (size_t i = 0; i + 2 < r.size(); ++i)
            if (r[i].Op == op::ContourStart && r[i + 1].Op == op::Point && r[i + 2].Op == op::SplinePoint)
                grains.push_back({r[i].X, r[i].Y, r[i + 1].Z, r[i + 2].X, r[i + 2].Y, r[i + 2].Z});
        return grains;
    }
    std::vector<uint8_t> before_;
};

TEST_F(SandGrainsTest, GrainsLieInsideTheContourWithTheirDrawnSizes) {
    TSandGrainSettings s;
    s.minHeight = 0.1f;
    s.maxHeight = 0.2f;
    GenerateSandGrains(s);
    const std::vector<TGrain> grains = ReadGrains();
    ASSERT_GT(grains.size(), 20u);
    for (const TGrain& g : grains) {
        // Centres from x1 + S/2 on, jittered by at most S/2.
        EXPECT_GE(g.x, 5.0f);
        EXPECT_LE(g.x, 25.0f);
        EXPECT_GE(g.y, 5.0f);
        EXPECT_LE(g.y, 25.0f);
        EXPECT_GE(g.h, 0.1f);
        EXPECT_LT(g.h, 0.2f);
        EXPECT_GT(g.a, 0.01f);
        EXPECT_LE(g.a, 0.5f);
        EXPECT_LE(g.b, g.a);
        EXPECT_GE(g.b, g.a - 0.25f);
        EXPECT_GE(g.t, 0.0f);
        EXPECT_LT(g.t, 6.2832f);
    }
    // The same seed gives the same grains.
    const std::vector<uint8_t> first = test::ReadFileBytes(Path(kSandGrainFile));
    GenerateSandGrains(s);
    EXPECT_EQ(test::ReadFileBytes(Path(kSandGrainFile)), first);
}

TEST_F(SandGrainsTest, ARoundGrainIsASphericalCapOfItsHeight) {
    TReliefWork raster;
    raster.Header = test::Relief16Header(40, 40, 0, 1000);
    raster.Header.CellSizeX = raster.Header.CellSizeY = 0.1f;
    raster.Header.ZStep = 0.001f;
    raster.Cells.assign(40 * 40, -32767);
    for (int r = 0; r < 40; ++r) raster.RowTable.push_back(raster.Cells.data() + r * 40);
    TVectorRecord centre{};
    centre.X = 2.0f;
    centre.Y = 2.0f;
    StampEllipsoidGrain(raster, centre, 0.0f, 1.0f, 1.0f, 0.5f);
    // Cap of a sphere of radius 1 whose top rises 0.5: z(d) = sqrt(1 - d^2) - 0.5.
    struct Case {
        int dc;
        float want;
    };
    for (const Case c : {Case{0, 0.5f}, Case{3, std::sqrt(1.0f - 0.09f) - 0.5f}, Case{6, std::sqrt(1.0f - 0.36f) - 0.5f}}) {
        EXPECT_NEAR(raster.RowTable[20][20 + c.dc] * 0.001f, c.want, 0.0011f) << c.dc;
        EXPECT_NEAR(raster.RowTable[20 + c.dc][20] * 0.001f, c.want, 0.0011f) << c.dc;
    }
    // Beyond the rim of the cap (d >= sqrt(0.75)) nothing is stamped.
    EXPECT_EQ(raster.RowTable[20][20 + 9], -32767);
    EXPECT_EQ(raster.RowTable[29][20], -32767);

    // A height above the semi-axes is held just below them.
    raster.Cells.assign(40 * 40, -32767);
    StampEllipsoidGrain(raster, centre, 0.0f, 1.0f, 1.0f, 3.0f);
    EXPECT_NEAR(raster.RowTable[20][20] * 0.001f, 1.0f, 0.0011f);
}

TEST_F(SandGrainsTest, CopyGrainsChangeOnlyTheCellsUnderGrains) {
    TSandGrainSettings s;
    s.mode = 0;  // COPY
    GenerateSandGrains(s);
    StampSandGrains(s.mode);
    const std::vector<TGrain> grains = ReadGrains();
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    ASSERT_EQ(cells.size(), static_cast<size_t>(kCells * kCells));
    int changed = 0;
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            if (cells[static_cast<size_t>(r * kCells + c)] == 100) continue;
            ++changed;
            // The file's rows run from the top: row r lies at y = (Rows - 1 - r) x cell.
            const float x = static_cast<float>(c) * kCell, y = static_cast<float>(kCells - 1 - r) * kCell;
            bool under = false;
            for (const TGrain& g : grains)
                if (std::hypot(x - g.x, y - g.y) <= std::max(g.a, g.b) + 0.01f) under = true;
            EXPECT_TRUE(under) << "cell " << r << "," << c << " changed outside every grain";
        }
    EXPECT_GT(changed, 20);
}

TEST_F(SandGrainsTest, EscapeDuringTheGenerationLeavesTheReliefAsItWas) {
    SandGrainMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 14; };
    // The key arrives once the generation has started.
    test::OpenTestWindow(320, 240);  // typed keys reach the key queue through the window
    SandGrainSeedTestSeam = [] {
        SetRandomSeed(20261215);
        script::TypeChar(27);
    };
    script::PushBoxAnswer(platform::IDYES);  // cancel the calculation?
    RunSandGrains();
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before_);
    // The contours went back to the relief objects waiting in "VekArZw.TMP".
    EXPECT_EQ(test::ReadRecordFile(Path(kParkingFile)).size(), 5u);
    EXPECT_EQ(ActiveBufferInUse, 0);
}

TEST_F(SandGrainsTest, ObjectsThatAreNotClosedGetNoGrains) {
    test::WriteRecordFile(Path(kActiveObjectsFile), {{op::ContourStart, 5, 5, 0}, {op::Point, 25, 5, 0}});
    script::PushBoxAnswer(platform::IDOK);
    RunSandGrains();
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before_);
    EXPECT_EQ(test::ReadRecordFile(Path(kParkingFile)).size(), 2u);
}

// The menu's title and size line, then its shape line each time the menu is shown; item 6
// (the next shape) is chosen until five texts are seen.
std::vector<std::string> g_menuTexts;
void RecordMenuTexts(TChoiceMenu& menu) {
    if (g_menuTexts.empty()) g_menuTexts = {menu.Title.str(), menu.Items[2].str()};
    g_menuTexts.push_back(menu.Items[5].str());
    menu.Choice = g_menuTexts.size() < 5 ? 6 : 0;
}

// The menu's title, the size line and the three shape names follow the message file.
TEST_F(SandGrainsTest, TheMenuShowsItsTextsInTheLanguageOfTheMessages) {
    struct Case {
        const char* language;
        std::vector<std::string> shown;  // title, size line, then the shape line as item 6 cycles
    };
    const Case cases[] = {
        {"EN", {"Ellipse points", "Extents 1", "Rotated", "Round", "Ellipse"}},
        {"DE", {"Ellipsen Punkte", "Ausdehnung 1", "gedreht", "Rund", "Ellipse"}},
    };
    for (const Case& c : cases) {
        test::UseMessagesOf(c.language);
        ActivateSquare();
        g_menuTexts.clear();
        SandGrainMenuTestSeam = RecordMenuTexts;
        RunSandGrains();
        EXPECT_EQ(g_menuTexts, c.shown) << c.language;
    }
}

}  // namespace
}  // namespace zevo

// The layer routines of relief machining: paths rewritten as 3D lines at a depth, files
// clamped to a box, the Z layers of a sliced relief (count limit, last layer, ramp angle),
// draping lines over a relief with empty cells, and the small computations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ProgramState.h"
#include "core/ParamStore.h"
#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "image/CentreLineTracer.h"
#include "reliefmill/ReliefLayerRoutines.h"
#include "reliefmill/ReliefPasses.h"
#include "support/ReliefTestFiles.h"
#include "core/ScreenLayout.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

class ReliefLayerRoutinesTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        SliceReliefLayerTestSeam = SliceReliefLayer;
        test::ProgramFolderTest::TearDown();
    }
};

TEST_F(ReliefLayerRoutinesTest, PathBecomesLinesAtTheDepth) {
    test::WriteRecordFile(Path("VekAR4.TMP"), {{11, 0, 0, 7}, {10, 5, 0, 0}, {10, 5, 5, 0}});
    ConvertPathToLines("VekAR4.TMP", "VekAR2.TMP", true, 13, -2.0f);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("VekAR2.TMP")),
                               {{11, 0, 0, 0}, {12, 0, 0, -2}, {12, 5, 0, -2}, {12, 5, 5, -2}});
}

TEST_F(ReliefLayerRoutinesTest, PathToLinesDropsOtherOpsAndLoneStartsAndAppendsWithoutReplace) {
    test::WriteRecordFile(Path("VekAR2.TMP"), {{11, 9, 9, 0}, {12, 9, 9, 1}});
    // A start without a point is held back and never written; op 1 and 5 records are dropped.
    test::WriteRecordFile(Path("VekAR4.TMP"),
                          {{1, 0, 0, 0}, {11, 3, 3, 0}, {11, 1, 1, 0}, {12, 2, 1, 4}, {5, 0, 0, 0}, {11, 8, 8, 0}});
    ConvertPathToLines("VekAR4.TMP", "VekAR2.TMP", false, 13, 0.5f);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("VekAR2.TMP")),
                               {{11, 9, 9, 0}, {12, 9, 9, 1}, {11, 1, 1, 0}, {12, 1, 1, 0.5f}, {12, 2, 1, 0.5f}});
}

TEST_F(ReliefLayerRoutinesTest, ClampLimitsPointOpsOnlyAcrossBlocks) {
    Records records;
    for (int i = 0; i < 12000; ++i) records.push_back({static_cast<uint8_t>(10 + i % 3), -5.0f + i % 20, 50, 3});
    records.push_back({156, -100, 100, 1});
    test::WriteRecordFile(Path("VekAR2.TMP"), records);
    const TExtentsPair box{{1, 0, 0, 0}, {5, 10, 20, 0}};
    ClampVectorFileToBox("VekAR2.TMP", box);
    const Records out = test::ReadRecordFile(Path("VekAR2.TMP"));
    ASSERT_EQ(out.size(), records.size());
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        EXPECT_EQ(float{out[i].X}, std::clamp(float{records[i].X}, 0.0f, 10.0f)) << i;
        ASSERT_EQ(float{out[i].Y}, 20.0f) << i;
        ASSERT_EQ(float{out[i].Z}, 3.0f);
    }
    EXPECT_EQ(float{out.back().X}, -100.0f);
    EXPECT_EQ(float{out.back().Y}, 100.0f);
}

TEST_F(ReliefLayerRoutinesTest, SmallComputations) {
    EXPECT_FLOAT_EQ(PercentOfSum(2, 3, 40), 2.0f);
    EXPECT_FLOAT_EQ(PercentOfSumB(2, 3, 40), 2.0f);
    struct Case {
        int16_t mode;
        float growth;
    } cases[] = {{0, 2 * 3.0f}, {1, 2 * 3.0f}, {2, 3.0f}, {3, 3.0f}};
    for (const Case& c : cases) {
        float a = 1, b = 10;
        WidenByToolSize(a, b, c.mode, 3, 2);
        EXPECT_FLOAT_EQ(a, 1 + c.growth) << c.mode;
        EXPECT_FLOAT_EQ(b, 10 + c.growth) << c.mode;
    }
}

TEST_F(ReliefLayerRoutinesTest, LayerToolHeaderHoldsTwelveRecordsWithFunctionCode40) {
    WriteLayerToolHeader(3, 1);
    const Records out = test::ReadRecordFile(Path("PLayer3.TMP"));
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(out[0].Op, 1);
    EXPECT_FLOAT_EQ(float{out[9].X}, 40.0f);
}

// The menu is asked for far right, so it stands at the screen's right edge, its top at 66.
class CutterCorrectionChoiceTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        platform::script::SetDeliverOnWait(true);
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(CutterCorrectionChoiceTest, ItemsGiveTheirModeAndACancelKeepsIt) {
    struct Case {
        const char* name;
        test::UserStage stage;
        int16_t want;
    } cases[] = {
        {"exact tool shape", test::ClickAt(ScreenWidth - 30, 66 + 24 + 4 + 10), kCutterCorrectionExact},
        {"tool tip", test::ClickAt(ScreenWidth - 30, 66 + 24 + 4 + 21 + 10), kCutterCorrectionTip},
        {"cancel", test::Type(27), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t mode = 7;
        test::QueueStages({c.stage});
        ChooseCutterCorrectionMode(200, mode);
        test::FinishStages();
        EXPECT_EQ(mode, c.want);
    }
}

// The menu says what it chooses: the correction mode and the tool tip (the numbers its table
// once named read "Feed" and "Sharp corners").
TEST_F(CutterCorrectionChoiceTest, CaptionAndItemsNameTheCorrectionMode) {
    std::string drawn;
    platform::script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text + "|"; });
    int16_t mode = 7;
    test::QueueStages({test::Type(27)});
    ChooseCutterCorrectionMode(200, mode);
    test::FinishStages();
    platform::script::SetTextDrawnWatcher({});
    for (const char* text : {"Korrekturart", "Exakte Werkzeugform", "Werkzeugspitze"})
        EXPECT_NE(drawn.find(text), std::string::npos) << text << " in " << drawn;
}

// ---- Layers -------------------------------------------------------------------------------

// A square slice contour around the box in every layer.
std::vector<float> gSliceLevels;
bool SquareSlice(float level, const std::string& target, float, float) {
    gSliceLevels.push_back(level);
    std::string path = target;
    std::replace(path.begin(), path.end(), '\\', '/');
    test::WriteRecordFile(path, {{11, 1, 1, 0}, {10, 9, 1, 0}, {10, 9, 9, 0}, {10, 1, 9, 0}, {10, 1, 1, 0}});
    return true;
}

class ReliefLayerClearingTest : public ReliefLayerRoutinesTest {
protected:
    std::set<float> LevelsOf(const Records& out) {
        std::set<float> levels;
        for (const TVectorRecord& r : out)
            if (r.Op == 12) levels.insert(float{r.Z});
        return levels;
    }
    Records Clear(int32_t layers, float lowZ, float highZ, float rampAngle = 45.0f) {
        TGeneralSettings general{};
        ReadParamSection(0, &general, sizeof(general));
        general.ReliefRampAngle = rampAngle;
        WriteParamSection(0, &general, sizeof(general));
        gSliceLevels.clear();
        SliceReliefLayerTestSeam = SquareSlice;
        TReliefHeader header = test::Relief16Header(10, 10);
        header.CellSizeX = header.CellSizeY = 0.5f;
        const TExtentsPair box{{1, 0, 0, lowZ}, {5, 10, 10, highZ}};
        BuildReliefLayerClearing("PLayer1.TMP", false, 'S', 1.0f, 0.0f, 0.0f, layers, box, header, 13);
        return test::ReadRecordFile(Path("PLayer1.TMP"));
    }
};

TEST_F(ReliefLayerClearingTest, LayerCountIsLimitedTo1000AndTheLastLiesAtTheHighestZ) {
    const Records out = Clear(1500, 0.0f, 3.7f);
    ASSERT_EQ(gSliceLevels.size(), 1000u);
    EXPECT_FLOAT_EQ(gSliceLevels.back(), 3.7f);
    const std::set<float> levels = LevelsOf(out);
    ASSERT_FALSE(levels.empty());
    EXPECT_FLOAT_EQ(*levels.rbegin(), 3.7f);
    EXPECT_GE(*levels.begin(), 0.0f);
    EXPECT_TRUE(levels.count(gSliceLevels[0]));
    EXPECT_EQ(CalcErrorCode, 0);
}

// The progress line names each layer with its whole caption in either language.
TEST_F(ReliefLayerClearingTest, TheProgressLineShowsItsCaptionWhole) {
    test::SetUpDialogScreen();
    struct Case {
        const char* language;
        std::string line;  // Windows code page
    };
    const Case cases[] = {{"DE", "Umriss in H\xF6he 1/2"}, {"EN", "Outline at level 1/2"}};
    for (const Case& c : cases) {
        test::UseMessagesOf(c.language);
        std::string drawn;
        platform::script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text; });
        Clear(2, 0.0f, 2.0f);
        platform::script::SetTextDrawnWatcher({});
        EXPECT_NE(drawn.find(c.line), std::string::npos) << c.language << ": " << drawn;
    }
    test::UseMessagesOf("DE");
}

TEST_F(ReliefLayerClearingTest, ALowestZAboveZeroSlicesFromZero) {
    const Records out = Clear(4, 2.0f, 4.0f);
    ASSERT_EQ(gSliceLevels.size(), 4u);
    EXPECT_FLOAT_EQ(gSliceLevels[0], 1.0f);
    EXPECT_FLOAT_EQ(gSliceLevels[3], 4.0f);
    // Each layer at its level; the ramps of its entries run between it and the level above.
    const std::set<float> levels = LevelsOf(out);
    for (float u : {1.0f, 2.0f, 3.0f, 4.0f}) EXPECT_TRUE(levels.count(u)) << u;
    EXPECT_FLOAT_EQ(*levels.rbegin(), 4.0f);
    EXPECT_GE(*levels.begin(), 0.0f);
}

TEST_F(ReliefLayerClearingTest, ARampAngleOfZeroGivesAFiniteRamp) {
    const Records out = Clear(2, 0.0f, 2.0f, 0.0f);
    ASSERT_FALSE(out.empty());
    for (const TVectorRecord& r : out) {
        ASSERT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z));
        ASSERT_LE(std::fabs(r.X), 1000.0f);
    }
}

TEST_F(ReliefLayerClearingTest, AnEmptyRangeMakesNoLayer) {
    EXPECT_TRUE(Clear(10, 0.0f, 0.0f).empty());
    EXPECT_TRUE(gSliceLevels.empty());
}

// ---- Draping ------------------------------------------------------------------------------

// The layer slicing itself: "RELAR1.TMR" with a 2-mm block on a floor at 0 is cut at a level
// inside the block; its traced contour runs round the block.
TEST_F(ReliefLayerRoutinesTest, TheLayerSliceTracesTheBlockOfTheReducedRelief) {
    TraceDiskFreeTestSeam = [](int16_t) { return int64_t{1} << 40; };
    TraceFreeMemoryTestSeam = [] { return int32_t{2000000000}; };
    TReliefHeader h = test::Relief16Header(20, 20, 0, 200);
    h.CellSizeX = h.CellSizeY = 0.5f;
    std::vector<int16_t> cells(400, 0);
    for (int r = 5; r < 15; ++r)
        for (int c = 5; c < 15; ++c) cells[static_cast<size_t>(r * 20 + c)] = 200;
    test::WriteReliefFile(Path("RELAR1.TMR"), h, cells);
    ReliefZAbsolute = 1;
    ASSERT_TRUE(SliceReliefLayer(-1.0f, WorkFilePath("OUT.TMP"), -0.5f, 0.0f));
    const Records out = test::ReadRecordFile(Path("OUT.TMP"));
    ASSERT_GE(out.size(), 4u);
    float x1 = 1e9f, x2 = -1e9f, y1 = 1e9f, y2 = -1e9f;
    for (const TVectorRecord& r : out) {
        x1 = std::min(x1, float{r.X});
        x2 = std::max(x2, float{r.X});
        y1 = std::min(y1, float{r.Y});
        y2 = std::max(y2, float{r.Y});
    }
    // The block spans 5 mm; the marks grow by one cell on each side before tracing.
    EXPECT_NEAR(x2 - x1, 6.0f, 0.15f);
    EXPECT_NEAR(y2 - y1, 6.0f, 0.15f);
    // No reduced relief: false.
    std::remove(Path("RELAR1.TMR").c_str());
    EXPECT_FALSE(SliceReliefLayer(-1.0f, WorkFilePath("OUT.TMP"), -0.5f, 0.0f));
    TraceDiskFreeTestSeam = nullptr;
    TraceFreeMemoryTestSeam = nullptr;
}

class DrapeTest : public ReliefLayerRoutinesTest {
protected:
    // 5 x 5 cells of 1 mm, raw 100 everywhere except the cells given as empty.
    TReliefHeader WriteFlatRelief(std::vector<std::pair<int, int>> empty, int16_t raw = 100) {
        std::vector<int16_t> cells(25, raw);
        for (auto [r, c] : empty) cells[static_cast<size_t>(r * 5 + c)] = -32767;
        TReliefHeader h = test::Relief16Header(5, 5, raw, raw);
        h.CellSizeX = h.CellSizeY = 1.0f;
        h.ZStep = 0.01f;
        test::WriteReliefFile(Path("RELAR1.TMR"), h, cells);
        return h;
    }
};

TEST_F(DrapeTest, ALineAcrossAnEmptyCellGoesNoDeeperThanTheLowestCell) {
    std::vector<int16_t> cells(25);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) cells[static_cast<size_t>(r * 5 + c)] = static_cast<int16_t>(100 + 10 * c);
    cells[2 * 5 + 2] = -32767;
    TReliefHeader h = test::Relief16Header(5, 5, 100, 140);
    h.CellSizeX = h.CellSizeY = 1.0f;
    h.ZStep = 0.01f;
    test::WriteReliefFile(Path("RELAR1.TMR"), h, cells);
    test::WriteRecordFile(Path("VekAR4.TMP"), {{11, 0.2f, 2.3f, 0}, {10, 3.9f, 2.3f, 0}});
    float deepest = -1;
    int16_t status = -1;
    DrapeLinesOverRelief("VekAR4.TMP", "VekAR5.TMP", "RELAR1.TMR", deepest, status, 0.0f, 0.0f, h);
    EXPECT_EQ(status, 0);
    const Records out = test::ReadRecordFile(Path("VekAR5.TMP"));
    ASSERT_GE(out.size(), 3u);
    // Depth below the highest cell: the lowest cell (raw 100) lies 0.4 mm down.
    const float lowest = (140 - 100) * 0.01f;
    for (const TVectorRecord& r : out) EXPECT_LE(float{r.Z}, lowest + 1e-5f) << r.X;
    EXPECT_LE(deepest, lowest + 1e-5f);
    EXPECT_GT(deepest, 0.3f);
}

TEST_F(DrapeTest, RunsOfEqualHeightKeepOnlyTheirEndsAndOutsideIsZero) {
    const TReliefHeader h = WriteFlatRelief({}, 100);
    // From inside the relief to 3 mm outside it on the right.
    test::WriteRecordFile(Path("VekAR4.TMP"), {{11, 0.5f, 2.5f, 0}, {10, 7.5f, 2.5f, 0}});
    float deepest = -1;
    int16_t status = -1;
    DrapeLinesOverRelief("VekAR4.TMP", "VekAR5.TMP", "RELAR1.TMR", deepest, status, 0.0f, 0.5f, h);
    const Records out = test::ReadRecordFile(Path("VekAR5.TMP"));
    // Relative depth of a flat relief is 0 everywhere: start, then the segment end only.
    test::ExpectRecordsFloatEq(out, {{11, 0.5f, 2.5f, 0}, {12, 0.5f, 2.5f, -0.5f}, {12, 7.5f, 2.5f, -0.5f}});
    EXPECT_EQ(deepest, 0.0f);
}

TEST_F(DrapeTest, AMissingReliefGivesAStatusAndNoPaths) {
    TReliefHeader h = test::Relief16Header(5, 5);
    test::WriteRecordFile(Path("VekAR4.TMP"), {{11, 0, 0, 0}, {10, 1, 1, 0}});
    float deepest = 0;
    int16_t status = 0;
    DrapeLinesOverRelief("VekAR4.TMP", "VekAR5.TMP", "RELAR1.TMR", deepest, status, 0, 0, h);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(FileExistsPlain(Path("VekAR5.TMP")));
}

}  // namespace
}  // namespace zevo

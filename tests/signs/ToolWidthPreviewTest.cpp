#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "core/MainWindow.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "reliefmodel/PropertyStore.h"
#include "signs/ToolWidthPreview.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

std::vector<uint8_t> Bytes(const std::string& name) { return test::ReadFileBytes(platform::MapPath(name)); }

void WriteLayer(int layer, const std::vector<TVectorRecord>& records) {
    test::WriteFileBytes(platform::MapPath(LayerFileName(layer)), test::RecordBytes(records));
}

void SetTool(int16_t n, uint16_t number, float tip) {
    TToolRecord tool{};
    GetToolRecord(tool, n);
    tool.WSt = number;
    tool.FrS = tip;
    StoreToolRecord(tool, n);
}

// The pixels in the screen box of the world rectangle that have the colour of the pixel at
// the world point (x, y), which lies on a thin line of the layer.
int CountLike(float x, float y, float x1, float y1, float x2, float y2) {
    const uint32_t rgb = platform::GetPixel(DrawDC, test::ScreenXOf(x), test::ScreenYOf(y));
    int count = 0;
    for (int x = test::ScreenXOf(x1); x <= test::ScreenXOf(x2); ++x)
        for (int y = test::ScreenYOf(y2); y <= test::ScreenYOf(y1); ++y)
            if (platform::GetPixel(DrawDC, x, y) == rgb) ++count;
    return count;
}

class ToolWidthPreviewTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
        test::WriteSignText({});
    }
};

TEST_F(ToolWidthPreviewTest, AToolNumberedZeroDrawsThinAndAToolWithATipDrawsWide) {
    struct Case {
        uint16_t number;
        float tip;
        bool wide;
    };
    for (const Case c : {Case{0, 4, false}, Case{1, 4, true}}) {
        SCOPED_TRACE(c.number);
        SetTool(1, c.number, c.tip);
        WriteLayer(1, {{11, 10, 50, 0}, {10, 90, 50, 0}});
        ShowToolWidthPreview();
        EXPECT_EQ(CalcErrorCode, 0);
        // 1.5 mm beside the line (3 pixels) lies inside a 4 mm stroke only.
        const int beside = CountLike(50, 50, 20, 51.5f, 80, 51.5f);
        if (c.wide)
            EXPECT_GT(beside, 100);
        else
            EXPECT_EQ(beside, 0);
        EXPECT_GT(CountLike(50, 50, 20, 50, 80, 50), 100);  // the thin line on top
        EXPECT_NE(platform::GetPixel(DrawDC, test::ScreenXOf(50), test::ScreenYOf(60)), platform::GetPixel(DrawDC, test::ScreenXOf(50), test::ScreenYOf(50)));
    }
}

TEST_F(ToolWidthPreviewTest, AClosedClearingContourShowsHatchedWithItsOffsetAndNothingIsWritten) {
    SetTool(2, 2, 2);
    // A square tagged -1 (its start's Z), counter-clockwise.
    WriteLayer(2, {{11, 10, 10, -1}, {10, 50, 10, 0}, {10, 50, 50, 0}, {10, 10, 50, 0}, {10, 10, 10, 0}});
    test::WriteSignText({test::MakeSignLine(60, 60, "A", 2)});
    std::vector<std::vector<uint8_t>> before;
    for (int n = 0; n <= MaxLayer; ++n) before.push_back(Bytes(LayerFileName(n)));
    const std::vector<uint8_t> signText = Bytes(SignTextFileName());

    ShowToolWidthPreview();
    EXPECT_EQ(CalcErrorCode, 0);
    // The offset outline lies 2 mm inside the contour.
    const std::vector<TVectorRecord> offset = test::BytesToRecords(Bytes(WorkFilePath(kPathBuildFile)));
    ASSERT_GE(offset.size(), 4u);
    float minX = 1e9f, maxX = -1e9f;
    for (const TVectorRecord& r : offset) {
        minX = std::min(minX, +r.X);
        maxX = std::max(maxX, +r.X);
    }
    EXPECT_NEAR(minX, 12, 0.05);
    EXPECT_NEAR(maxX, 48, 0.05);
    // The offset outline is drawn 2 mm wide: 0.8 mm beside it is covered, 1.5 mm is not.
    EXPECT_GT(CountLike(10, 30, 20, 12.8f, 40, 12.8f), 30);
    // The hatch: inside, some pixels but far from all.
    const int inside = CountLike(10, 30, 20, 20, 40, 40);
    EXPECT_GT(inside, 20);
    EXPECT_LT(inside, 41 * 41 / 2);

    for (int n = 0; n <= MaxLayer; ++n) EXPECT_EQ(Bytes(LayerFileName(n)), before[static_cast<size_t>(n)]) << n;
    EXPECT_EQ(Bytes(SignTextFileName()), signText);
}

TEST_F(ToolWidthPreviewTest, AnOpenContourTaggedForClearingIsAPlainStroke) {
    SetTool(2, 2, 2);
    WriteLayer(2, {{11, 10, 10, -1}, {10, 50, 10, 0}, {10, 50, 50, 0}});
    CreateEmptyFile(WorkFilePath(kPathBuildFile));
    ShowToolWidthPreview();
    EXPECT_EQ(GetRecordCount(WorkFilePath(kPathBuildFile)), 0);
    EXPECT_GT(CountLike(30, 10, 20, 10.8f, 40, 10.8f), 30);
    EXPECT_EQ(CountLike(30, 10, 20, 20, 40, 40), 0);
}

// Whether the pixel at the world point differs from the plate's background.
bool Drawn(float x, float y) {
    return platform::GetPixel(DrawDC, test::ScreenXOf(x), test::ScreenYOf(y)) !=
           platform::GetPixel(DrawDC, test::ScreenXOf(90), test::ScreenYOf(300));
}

void SetPreviewOptions(uint8_t options) {
    uint8_t section0[kPreviewOptionsByte + 1] = {};
    ReadParamSection(0, section0, sizeof section0);
    section0[kPreviewOptionsByte] = options;
    WriteParamSection(0, section0, sizeof section0);
}

TEST_F(ToolWidthPreviewTest, SplineRecordsAreDrawnAsTheirSmoothCurve) {
    SetTool(1, 1, 1);
    // From (10, 50) through (30, 60) to (50, 50): the handles (op 17) at (15, 55) and
    // (55, 45) give the directions only, the curve ends at (50, 50).
    WriteLayer(1, {{11, 10, 50, 0}, {17, 15, 55, 0}, {18, 30, 60, 0}, {18, 50, 50, 0}, {17, 55, 45, 0}});
    ShowToolWidthPreview();
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_TRUE(Drawn(30, 60));
    EXPECT_TRUE(Drawn(30, 60.8f));
    EXPECT_TRUE(Drawn(50, 50));
    // The curve leaves (30, 60) level: the chord to (50, 50) would pass 3 mm lower at x 40.
    EXPECT_TRUE(Drawn(40, 57.5f));
    EXPECT_FALSE(Drawn(40, 53.5f));
    // Nothing runs on to the end handle.
    EXPECT_FALSE(Drawn(54, 46));
}

TEST_F(ToolWidthPreviewTest, TheTurningSenseOptionFillsClosedContours) {
    SetTool(1, 1, 0.5f);
    WriteLayer(1, {{11, 10, 10, 0}, {10, 50, 10, 0}, {10, 50, 50, 0}, {10, 10, 50, 0}, {10, 10, 10, 0}});
    ShowToolWidthPreview();
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_FALSE(Drawn(30, 30));
    SetPreviewOptions(kPreviewTurningSense);
    ShowToolWidthPreview();
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_TRUE(Drawn(30, 30));
    EXPECT_FALSE(Drawn(60, 30));
}

TEST_F(ToolWidthPreviewTest, ADrillPropertyShowsTheHoleItWillCut) {
    StoreToolRecord(test::MakeTool(3, 1, 2, 1), 1);
    TPropertyRecord record;
    record = "BOHRUN    3.000";
    WritePropertyRecord(7, record);
    float tag = 0;
    EncodePropertyNumber(tag, 7);
    WriteLayer(1, {{11, 30, 30, tag}, {10, 30, 30, 0}});
    ShowToolWidthPreview();
    EXPECT_EQ(CalcErrorCode, 0);
    // The hole of radius 3 cut with a tool of radius 1: a ring from 1 to 3 about the centre.
    for (const auto& p : {std::pair{32.2f, 30.0f}, std::pair{30.0f, 27.8f}, std::pair{27.8f, 30.0f}})
        EXPECT_TRUE(Drawn(p.first, p.second)) << p.first << "," << p.second;
    EXPECT_FALSE(Drawn(34.5f, 30));
    EXPECT_EQ(GetRecordCount(WorkFilePath(kScratchFile)), 0);
}

TEST_F(ToolWidthPreviewTest, APocketPropertyShowsItsHatchedPasses) {
    StoreToolRecord(test::MakeTool(3, 1, 2, 1), 1);
    TPropertyRecord record;
    record = "TASCHE ";
    WritePropertyRecord(8, record);
    float tag = 0;
    EncodePropertyNumber(tag, 8);
    WriteLayer(1, {{11, 10, 10, tag}, {10, 50, 10, 0}, {10, 50, 50, 0}, {10, 10, 50, 0}, {10, 10, 10, 0}});
    ShowToolWidthPreview();
    EXPECT_EQ(CalcErrorCode, 0);
    // The passes clear the inside of the pocket: its middle is covered, hatched 1.8 mm apart
    // with strokes of radius 1.
    const int inside = CountLike(10, 30, 20, 20, 40, 40);
    EXPECT_GT(inside, 41 * 41 / 2);
    EXPECT_EQ(GetRecordCount(WorkFilePath(kScratchFile)), 0);
}

TEST_F(ToolWidthPreviewTest, APocketAfterAClearingContourLeavesItsOwnOffsetInThePathFile) {
    StoreToolRecord(test::MakeTool(3, 1, 2, 1), 1);
    TPropertyRecord record;
    record = "TASCHE ";
    WritePropertyRecord(8, record);
    float tag = 0;
    EncodePropertyNumber(tag, 8);
    SetPreviewOptions(0);  // the one-sided offset, held in memory
    // A square tagged -1 first, then a pocket to its right.
    WriteLayer(1, {{11, 10, 10, -1}, {10, 50, 10, 0}, {10, 50, 50, 0}, {10, 10, 50, 0}, {10, 10, 10, 0},
                   {11, 60, 10, tag}, {10, 100, 10, 0}, {10, 100, 50, 0}, {10, 60, 50, 0}, {10, 60, 10, 0}});
    ShowToolWidthPreview();
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<TVectorRecord> left = test::BytesToRecords(Bytes(WorkFilePath(kPathBuildFile)));
    ASSERT_FALSE(left.empty());
    for (const TVectorRecord& r : left) EXPECT_GT(+r.X, 59) << +r.Op << " " << +r.X << "," << +r.Y;
}

TEST_F(ToolWidthPreviewTest, TextLinesAreDrawnWithTheToolOfTheirLayer) {
    // "III" on layer 2 (a tool of radius 1.5) and on layer 3 (tool number 0).
    SetTool(2, 2, 1.5f);
    SetTool(3, 0, 1.5f);
    test::WriteSignText({test::MakeSignLine(20, 20, "III", 2), test::MakeSignLine(20, 60, "III", 3)});
    const std::vector<uint8_t> signText = Bytes(SignTextFileName());
    ShowToolWidthPreview();
    EXPECT_EQ(CalcErrorCode, 0);
    int wide = 0, none = 0;
    for (float x = 15; x <= 50; x += 0.5f)
        for (float y = 15; y <= 35; y += 0.5f) {
            wide += Drawn(x, y) ? 1 : 0;
            none += Drawn(x, y + 40) ? 1 : 0;
        }
    // The line without a tool shows only its thin outline.
    EXPECT_GT(none, 0);
    EXPECT_GT(wide, 4 * none);
    // The last outline is left in the scratch file; the sign text is untouched.
    EXPECT_GT(GetRecordCount(WorkFilePath(kScratchFile)), 4);
    EXPECT_EQ(Bytes(SignTextFileName()), signText);
}

TEST_F(ToolWidthPreviewTest, ToolWidthsAreWorkedOutOncePerCommand) {
    PreviewTools = ReadToolTable();
    PreviewOptions = 0;
    PreviewTools[3].WSt = 7;
    PreviewTools[3].FrS = 1.5f;
    EXPECT_FLOAT_EQ(PreviewToolWidth(3), 1.5f);
    PreviewTools[3].FrS = 9;  // the cached width stays
    EXPECT_FLOAT_EQ(PreviewToolWidth(3), 1.5f);
    PreviewTools[4].WSt = 0;
    PreviewTools[4].FrS = 3;
    EXPECT_FLOAT_EQ(PreviewToolWidth(4), 0);
    ResetToolWidthPreview();
}

}  // namespace
}  // namespace zevo

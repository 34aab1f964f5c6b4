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
#include "signs/ToolWidthPreview.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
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

/*
 * Checks which text line lies under a point and which line becomes the current one at program
 * start. The hit tests write a sign into HS01.TMP and ask for the number of the line at a point,
 * where 0 means no line and a layer of -1 sets no limit to one layer. Line boxes come from the
 * sizes stored in the records, through a measuring seam that stays set for the length of a test.
 * The last two tests load a line by its number and check the number, the current line and, where
 * the file must grow, its size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "platform/Script.h"
#include "support/ShellTestSupport.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLinePicking.h"

namespace zevo {
namespace {

void MeasureStoredWidth(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = line.Width;
}

class TextLinePickingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        MeasureTextLineTestSeam = MeasureStoredWidth;
    }
    void TearDown() override {
        // The seam is a global pointer, so without this reset a later test would still measure
        // with it.
        MeasureTextLineTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    int16_t Find(int16_t layer, float x, float y) { return FindTextLineAt(Path("HS01.TMP"), layer, x, y); }
};

TEST_F(TextLinePickingTest, AStraightLineIsHitInsideItsBoxOnly) {
    test::WriteSignText({test::MakeSignLine(10, 10)});  // left, bottom: 50 x 10 from (10, 10)
    EXPECT_EQ(Find(-1, 35, 15), 1);
    EXPECT_EQ(Find(-1, 9, 15), 0);
    EXPECT_EQ(Find(-1, 35, 21), 0);
}

TEST_F(TextLinePickingTest, OfOverlappingLinesTheLowerNumberWins) {
    // The boxes run from x 0 to 50 and from 10 to 60, so 20 lies in both and 55 only in the
    // second.
    test::WriteSignText({test::MakeSignLine(0, 0, "A", 1), test::MakeSignLine(10, 0, "B", 0)});
    EXPECT_EQ(Find(-1, 20, 5), 1);
    EXPECT_EQ(Find(0, 20, 5), 2);  // only the lines of layer 0
    EXPECT_EQ(Find(-1, 55, 5), 2);
}

TEST_F(TextLinePickingTest, AnArcLineIsHitBetweenItsArcsAndNotOutsideTheOuterOne) {
    TTextLine arc = test::MakeSignLine(100, 100);
    arc.ArcRadius = 50;
    arc.Alignment = 90;
    arc.Width = 60;
    test::WriteSignText({arc});
    TTextLineFrame frame{};
    LayoutTextLine(SignParams, arc, frame, 13, 0, false);
    ASSERT_EQ(frame.IsArc, 1);
    // The first corner lies on the base arc at the angle BaseStart, so going back by BaseRadius
    // along that angle reaches the centre.
    const double cx = frame.Corners[0] - frame.BaseRadius * std::cos(frame.BaseStart);
    const double cy = frame.Corners[1] - frame.BaseRadius * std::sin(frame.BaseStart);
    const double middle = frame.BaseStart + frame.BaseSweep / 2.0;
    const double inner = std::min(std::fabs(frame.BaseRadius), std::fabs(frame.TopRadius));
    const double outer = std::max(std::fabs(frame.BaseRadius), std::fabs(frame.TopRadius));
    const auto at = [&](double r) {
        return Find(-1, static_cast<float>(cx + r * std::cos(middle)), static_cast<float>(cy + r * std::sin(middle)));
    };
    EXPECT_EQ(at((inner + outer) / 2), 1);
    EXPECT_EQ(at(outer + 2), 0);
    EXPECT_EQ(at(inner - 2), 0);  // the bowl inside the inner arc is not the band
}

TEST_F(TextLinePickingTest, AClickWithTheRightButtonGivesMinusOneAndTheLeftButtonSearches) {
    // With no line in the sign the left button gives 0, which a caller can tell from the -1 of the
    // right button.
    test::WriteSignText({});
    float x = 0, y = 0;
    platform::script::TypeChar(27);  // Esc: the right button
    EXPECT_EQ(FindTextLineAtClick(Path("HS01.TMP"), x, y), -1);
    platform::script::TypeChar('\r');  // Enter: the left button, on no line
    EXPECT_EQ(FindTextLineAtClick(Path("HS01.TMP"), x, y), 0);
}

TEST_F(TextLinePickingTest, APointLevelWithACornerIsRaisedBeforeTheCount) {
    // A diamond: a ray level with the side corners would pass through two vertices.
    const std::vector<TPolygonPoint> diamond = {{0, 0}, {10, 10}, {0, 20}, {-10, 10}, {0, 0}};
    // Level with y 10 lie the corners (10, 10) and (-10, 10); raised a little, the ray meets one
    // edge instead, an odd count.
    EXPECT_TRUE(PointInPolygon(diamond, 0, 10));
    EXPECT_FALSE(PointInPolygon(diamond, 11, 10));
}

TEST_F(TextLinePickingTest, AtStartAHeaderThatCountsFewerLinesGivesADefaultLineAtTheNumber) {
    test::WriteSignText({test::MakeSignLine(10, 10, "ONE")});
    int16_t n = 3;
    LoadCurrentTextLine(n);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(CurrentTextLine.Text.empty());
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
    EXPECT_EQ(bytes.size(), static_cast<size_t>(kSignParamsSize + 3 * kTextLineRecordSize));
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), "ONE");
}

TEST_F(TextLinePickingTest, AtStartAStoredLineBecomesCurrent) {
    test::WriteSignText({test::MakeSignLine(10, 10, "ONE"), test::MakeSignLine(10, 30, "TWO")});
    int16_t n = 2;
    LoadCurrentTextLine(n);
    EXPECT_EQ(CurrentTextLine.Text.str(), "TWO");
    int16_t zero = 0;  // a number below 1 never writes over the header
    LoadCurrentTextLine(zero);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(CurrentTextLine.Text.str(), "ONE");
}

}  // namespace
}  // namespace zevo

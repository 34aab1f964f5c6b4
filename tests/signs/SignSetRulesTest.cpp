// The rules of the automatic sign sets that need no screen: the settings' defaults and
// derived sizes, the default row and column tables, the distribution of heights and gaps
// over the rows, the preview rectangles and the store's life.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/TextSections.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "signs/AutomaticSignDialog.h"
#include "signs/SignRowDistribution.h"
#include "signs/SignSetStore.h"
#include "support/DrawingTestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The tests start from the factory settings and their default rows. Of the usable height of 80,
// the text percent of 45 gives 36 to the heights and 44 to the gaps. The rules move space between
// the rows but keep these two totals, so most expected values below are shares of 36 or 44.
class SignSetRulesTest : public test::DrawingFolderTest {
protected:
    void SetUp() override {
        DrawingFolderTest::SetUp();
        OpenMessageFile();
        ReadParamSection(kSignLayoutSection, &p, sizeof p);
        rows.assign(kSignRowItems, TSignRowItem{});
        DefaultSignRows(p, rows.data());
    }
    void TearDown() override {
        CloseMessageFile();
        DrawingFolderTest::TearDown();
    }
    // Only the rows in use count. The table is longer and its other entries hold values too.
    float HeightSum() const {
        float s = 0;
        for (int i = 0; i < p.RowCount; ++i) s += rows[i].Height;
        return s;
    }
    float GapSum() const {
        float s = 0;
        for (int i = 0; i < p.RowCount; ++i) s += rows[i].Gap;
        return s;
    }
    // The 3831 boxes shown since the test began.
    static size_t UnmetBoxes() {
        const std::string text = DosTextToAnsi(GetMessageText(kMsgRowsUnmet, -39));
        size_t n = 0;
        for (const auto& box : script::BoxesShown()) n += box.text == text ? 1 : 0;
        return n;
    }
    TSignSetParams p{};
    std::vector<TSignRowItem> rows;
};

TEST_F(SignSetRulesTest, TheFactorySettingsDescribeAHundredMillimetrePlateOfFourRows) {
    // The settings are read from and written to their section as raw bytes of this size, so a
    // changed field would no longer match the stored section.
    EXPECT_EQ(sizeof(TSignSetParams), 162u);
    EXPECT_FLOAT_EQ(p.PlateWidth, 100);
    EXPECT_FLOAT_EQ(p.MarginBottom, 11);
    EXPECT_FLOAT_EQ(p.MarginTop, 9);
    EXPECT_EQ(p.FontFile.str(), "G1500010.HZE");
    EXPECT_EQ(+p.RowCount, 4);
    EXPECT_EQ(p.RowAlignment, 'Z');
    EXPECT_EQ(+p.ColumnCount, 3);
    EXPECT_EQ(+p.BorderLayer, 8);
    EXPECT_EQ(+p.SignCount, 1);
    EXPECT_EQ(+p.Arrangement, 1);
    EXPECT_FLOAT_EQ(SignUsableHeight(p), 80);
    EXPECT_FLOAT_EQ(SignUsableWidth(p), 80);
}

TEST_F(SignSetRulesTest, DefaultRowsFillTheUsableHeight) {
    const struct {
        int32_t count;
        float percent, height, gap, firstTop, firstBottom;
    } cases[] = {
        {4, 45, 9, 11, 85.5f, 76.5f},
        {5, 50, 8, 8, 87, 79},
    };
    for (const auto& c : cases) {
        p.RowCount = c.count;
        p.TextPercent = c.percent;
        DefaultSignRows(p, rows.data());
        SCOPED_TRACE(c.count);
        EXPECT_NEAR(rows[0].Height, c.height, 1e-4);
        // The defaults fill the whole table, past the rows in use, so a row count raised later
        // finds usable entries.
        EXPECT_NEAR(rows[kSignRowItems - 1].Gap, c.gap, 1e-4);
        EXPECT_NEAR(HeightSum() + GapSum(), 80, 1e-3);
        const std::vector<TWorldRect> rects = SignRowRects(p, rows.data());
        ASSERT_EQ(rects.size(), static_cast<size_t>(c.count));
        EXPECT_NEAR(rects[0].Y2, c.firstTop, 1e-4);
        EXPECT_NEAR(rects[0].Y1, c.firstBottom, 1e-4);
        EXPECT_FLOAT_EQ(rects[0].X1, 10);
        EXPECT_FLOAT_EQ(rects[0].X2, 90);
        EXPECT_NEAR(rects.back().Y1 - rows[0].Gap / 2, p.MarginBottom, 1e-3) << "the last gap ends on the margin";
    }
}

TEST_F(SignSetRulesTest, DefaultColumnsShareTheUsableWidth) {
    std::vector<TSignColumnItem> columns(kSignColumnItems);
    const struct {
        int32_t count, expectedCount;
        // A share of 0.8 gives 64 of the usable 80 to the columns and 16 to the gaps between them.
        // Three columns have two gaps of 8; a single column has none.
        float width, gap;
    } cases[] = {{3, 3, 21.3333f, 8}, {1, 1, 64, 0}, {0, 1, 64, 0}};
    for (const auto& c : cases) {
        p.ColumnCount = c.count;
        DefaultSignColumns(p, 0.8f, columns.data());
        SCOPED_TRACE(c.count);
        // A count of 0 is raised to 1 in the settings themselves.
        EXPECT_EQ(+p.ColumnCount, c.expectedCount);
        EXPECT_NEAR(columns[0].Width, c.width, 1e-3);
        EXPECT_NEAR(columns[100].Gap, c.gap, 1e-4);
        EXPECT_EQ(columns[0].Alignment, 'Z');
    }
}

TEST_F(SignSetRulesTest, ColumnSignsSplitTheColumnHeight) {
    // Five signs share 45 percent of 80, which is 7.2 each. The remaining 44 goes to the four gaps
    // between them, 11 each; unlike the rows, no half gaps lie at the ends.
    EXPECT_NEAR(ColumnSignHeightFromPercent(p), 7.2f, 1e-4);
    EXPECT_NEAR(ColumnSignGapFromPercent(p), 11.0f, 1e-4);
    p.HeaderHeight = 10;
    p.HeaderGap = 2;
    EXPECT_FLOAT_EQ(UsableColumnHeight(p), 68);
    p.HeaderHeight = 0;
    p.FooterGap = 3;
    EXPECT_FLOAT_EQ(UsableColumnHeight(p), 80) << "a gap without its field counts nothing";
    // With one sign the number of gaps is 0, so the result has to be 0 and not a division by it.
    p.SignsPerColumn = 1;
    EXPECT_FLOAT_EQ(ColumnSignGapFromPercent(p), 0) << "one sign per column has no gap to size";
}

TEST_F(SignSetRulesTest, ATypedGapTakesItsShareFromTheOtherFreeGaps) {
    // Row 1 becomes fixed at 20 and the other three share 44 - 20 = 24. The return value is true
    // only when the wish could not be met in full.
    EXPECT_FALSE(SetSignRowGap(p, rows.data(), 1, 20));
    EXPECT_FLOAT_EQ(rows[1].Gap, 20);
    EXPECT_EQ(rows[1].GapFixed, 1);
    for (int i : {0, 2, 3}) EXPECT_NEAR(rows[i].Gap, 8.0f, 1e-4) << i;
    EXPECT_NEAR(GapSum(), 44, 1e-3);
    // A second typed gap larger than what the fixed one leaves is cut to it.
    EXPECT_TRUE(SetSignRowGap(p, rows.data(), 3, 30));
    EXPECT_NEAR(rows[3].Gap, 24, 1e-4);
    EXPECT_FLOAT_EQ(rows[0].Gap, 0);
}

TEST_F(SignSetRulesTest, ATypedHeightScalesTheOtherRowsAndSetsFactorsAndGaps) {
    // The other three rows share 36 - 18 = 18, 6 each. The factors are then set anew from the
    // heights, 18 / 6 = 3 for row 0 and 1 for the others.
    EXPECT_FALSE(SetSignRowHeight(p, rows.data(), 0, 18));
    for (int i : {1, 2, 3}) {
        EXPECT_NEAR(rows[i].Height, 6.0f, 1e-4) << i;
        EXPECT_NEAR(rows[i].Factor, 1.0f, 1e-5) << i;
    }
    EXPECT_NEAR(rows[0].Factor, 3.0f, 1e-5);
    EXPECT_EQ(rows[0].HeightFixed, 1);
    // The gaps follow the factors 3, 1, 1, 1, so one unit is a sixth of 44, about 7.33, and row 0
    // gets 22.
    const float b = 44.0f / 6.0f;
    EXPECT_NEAR(rows[0].Gap, 3 * b, 1e-3);
    for (int i : {1, 2, 3}) EXPECT_NEAR(rows[i].Gap, b, 1e-4) << i;
    EXPECT_NEAR(HeightSum(), 36, 1e-3);
    EXPECT_NEAR(GapSum(), 44, 1e-3);
}

TEST_F(SignSetRulesTest, AHeightBeyondTheTextTotalIsCutAndWarned) {
    ASSERT_FALSE(SetSignRowHeight(p, rows.data(), 0, 12));  // fixed: 12 of the 36
    script::PushBoxAnswer(platform::IDYES);
    const bool unmet = SetSignRowHeight(p, rows.data(), 2, 30);
    WarnRowsUnmet(unmet);
    EXPECT_TRUE(unmet);
    EXPECT_NEAR(rows[2].Height, 24, 1e-4) << "36 less the fixed 12";
    EXPECT_FLOAT_EQ(rows[1].Height, 0);
    EXPECT_FLOAT_EQ(rows[3].Height, 0);
    // The rule only reports that the height was not met; the box comes from the separate warning
    // call, so there must be exactly one.
    EXPECT_EQ(UnmetBoxes(), 1u);
}

TEST_F(SignSetRulesTest, AFactorSharesTheHeightLeftByTheFixedRows) {
    // Fixing row 3 at 6 leaves 30 for the others, 10 each, which sets their factors to 10 / 6.
    ASSERT_FALSE(SetSignRowHeight(p, rows.data(), 3, 6));
    EXPECT_FALSE(SetSignRowFactor(p, rows.data(), 0, 2));
    // Free rows 0, 1, 2 with factors 2, f, f share 30 (factors were set to height / 6).
    const float f = rows[1].Factor;
    // The factor sum is 2 + 2 * 1.667 = 5.333 and the unit 5.625, so row 0 gets 11.25 and rows 1
    // and 2 get 9.375 each. With the fixed 6 that is 36 again.
    const float unit = 30.0f / (2 + 2 * f);
    EXPECT_NEAR(rows[0].Height, 2 * unit, 1e-4);
    EXPECT_NEAR(rows[1].Height, f * unit, 1e-4);
    EXPECT_NEAR(HeightSum(), 36, 1e-3);
    EXPECT_NEAR(GapSum(), 44, 1e-3);
    EXPECT_NEAR(rows[0].Gap / rows[1].Gap, rows[0].Height / rows[2].Height, 1e-4);
}

TEST_F(SignSetRulesTest, ANewRowCountAndPercentRedistributeTheRows) {
    rows[0].Factor = 3;
    p.RowCount = 3;
    SpreadSignRowsByFactor(p, rows.data());
    // The factors 3, 1 and 1 make five shares of 36, so row 0 gets 21.6. The gaps are spread
    // evenly here and do not follow the factors.
    EXPECT_NEAR(rows[0].Height, 36.0f / 5 * 3, 1e-4) << "typed factors keep their effect";
    EXPECT_NEAR(rows[2].Gap, 44.0f / 3, 1e-4);
    p.TextPercent = 50;
    // Both totals become 40 and each height is scaled by the same ratio, 21.6 to 24 and 7.2 to 8,
    // so the proportions stay.
    ScaleRowsToPercent(p, rows.data());
    EXPECT_NEAR(HeightSum(), 40, 1e-3);
    EXPECT_NEAR(GapSum(), 40, 1e-3);
    EXPECT_NEAR(rows[0].Height / rows[1].Height, 3, 1e-4);
}

TEST_F(SignSetRulesTest, NothingFreeToTakeTheDifferenceWarns) {
    p.RowCount = 1;
    // The gap total of 44 belongs to the only row, so a gap of 5 would leave 39 that nobody can
    // take.
    EXPECT_TRUE(SetSignRowGap(p, rows.data(), 0, 5)) << "no other row takes the rest";
    EXPECT_TRUE(SetRowGapByRatio(p, rows.data(), 0, 0));
}

TEST_F(SignSetRulesTest, TheStoreIsMadeOnceAndFreshAfterItWasDropped) {
    NewSignSetStore();
    ASSERT_NE(SignSetStore, nullptr);
    TSignSetStore* first = SignSetStore;
    NewSignSetStore();
    EXPECT_EQ(SignSetStore, first) << "creating it twice does nothing";
    EXPECT_FLOAT_EQ(first->ColumnShare, 0.8f);
    EXPECT_EQ(first->RowsNeedDefaults, 1);
    // Asking for a table creates it. The store then owns something that must be gone after the
    // drop, which the null Rows of the next store confirms.
    SignRowTable()[5].Height = 7;
    SignColumnTable();
    first->LimitsChanged = 1;
    EXPECT_TRUE(SignFrameIsSet());
    DropSignSetStore();
    EXPECT_EQ(SignSetStore, nullptr) << "the pointer goes with the store";
    // The question may also be asked without a store and then answers no.
    EXPECT_FALSE(SignFrameIsSet());
    NewSignSetStore();
    ASSERT_NE(SignSetStore, nullptr);
    EXPECT_EQ(SignSetStore->Rows, nullptr);
    EXPECT_EQ(SignSetStore->LimitsChanged, 0);
    DropSignSetStore();
    // A second drop finds the null pointer and must do nothing.
    DropSignSetStore();
}

}  // namespace
}  // namespace zevo

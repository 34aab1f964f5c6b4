// The column set: the rules that share the plate between the columns and between the
// signs of a column, the rectangles of the preview, and the dialog driven by the
// scripted user (OK lays out the lines; Cancel puts everything back).
#include "signs/SignColumnsDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/TextSections.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "signs/SignSetLayouts.h"
#include "signs/SignSetStore.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/SignSetDialogFixture.h"
#include "support/SignTextFiles.h"
#include "text/SignText.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Do;
using test::Key;
using test::Then;
using test::Type;
using test::Typed;
using test::UserStage;

// Pins down how column widths, gaps and sign heights share the plate, first by calling the layout
// functions on a local parameter record and table, then by driving the whole dialog with queued
// keystrokes. The function tests start from ThreeColumns, whose usable width and height of 80 the
// worked numbers build on. The dialog tests write section 68 first, hand their stages to Run, and
// then read the results from the shared SignSetStore, the stored section and the sign text. Checks
// placed in a stage run while the dialog is still open, before OK or Cancel takes effect.
class SignColumnsDialogTest : public test::SignSetDialogTest {
protected:
    // The stages must be queued before the dialog opens, because the call returns only once it is
    // closed. Zero stages left afterwards shows that the dialog took all the input; one that
    // closed too early would leave some in the queue.
    bool Run(const std::vector<UserStage>& stages) {
        test::QueueStages(stages);
        const bool confirmed = RunSignColumnsDialog();
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        return confirmed;
    }
    // The default settings with 3 columns of 5 signs: a usable width and height of 80, so
    // the columns are 21.333 wide with gaps of 8.
    static TSignSetParams ThreeColumns() {
        TSignSetParams p = Stored();
        p.ColumnCount = 3;
        p.SignsPerColumn = 5;
        p.HeaderHeight = p.FooterHeight = 0;
        return p;
    }
    // The share of 0.8 gives the widths 64 of the 80, so 64 / 3 = 21.333 each, and the other 16
    // make two gaps of 8. The table has kSignColumnItems entries, not just ColumnCount, like the
    // one in the store.
    static std::vector<TSignColumnItem> DefaultColumns(TSignSetParams& p) {
        std::vector<TSignColumnItem> columns(kSignColumnItems);
        DefaultSignColumns(p, 0.8f, columns.data());
        return columns;
    }
    static size_t BoxesWith(int16_t message) {
        const std::string text = DosTextToAnsi(GetMessageText(message, -39));
        size_t n = 0;
        for (const auto& box : script::BoxesShown()) n += box.text == text ? 1 : 0;
        return n;
    }
};

TEST_F(SignColumnsDialogTest, TheDefaultSettingsGiveThreeColumnsOf21WithGapsOf8) {
    TSignSetParams p = ThreeColumns();
    ASSERT_FLOAT_EQ(SignUsableWidth(p), 80);
    const std::vector<TSignColumnItem> columns = DefaultColumns(p);
    EXPECT_NEAR(columns[0].Width, 21.333f, 1e-3);
    EXPECT_NEAR(columns[0].Gap, 8.0f, 1e-3);
}

// Width changes on the default columns: what the gaps and the other widths give or take.
TEST_F(SignColumnsDialogTest, AWidthTakesFromTheFreeGapsFirstThenFromTheFreeWidths) {
    struct Case {
        const char* what;
        int column;
        float width;
        uint8_t othersFixed;  // widths of the other columns fixed
        float expectWidth, expectGap, expectOtherWidth;
        bool error;
    };
    // The widths start at 21.333 and the two inner gaps at 8. Asking for 25.333 needs 4 more, so
    // each gap gives 2 and ends at 6. Asking for 41.333 needs 20: the gaps give their 16 and the
    // two other widths 2 each, down to 19.333. With those widths fixed, the missing 4 come off the
    // request, 41.333 - 4 = 37.333, and the error signal sounds.
    const Case cases[] = {
        {"narrower: the space goes to the gaps", 0, 17.333f, 0, 17.333f, 10.0f, 21.333f, false},
        {"wider: the gaps give", 0, 25.333f, 0, 25.333f, 6.0f, 21.333f, false},
        {"wider than the gaps: the other widths give the rest", 0, 41.333f, 0, 41.333f, 0.0f, 19.333f, false},
        {"nothing free beyond the gaps: the width is cut", 1, 41.333f, 1, 37.333f, 0.0f, 21.333f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script::Reset();
        TSignSetParams p = ThreeColumns();
        std::vector<TSignColumnItem> columns = DefaultColumns(p);
        for (int i = 0; i < 3; ++i)
            if (i != c.column) columns[i].WidthFixed = c.othersFixed;
        // The return value is the width really granted, which may be less than the one asked for;
        // the table must hold the same number.
        const float got = SetColumnWidth(p, columns.data(), c.column, c.width);
        EXPECT_NEAR(got, c.expectWidth, 1e-3);
        EXPECT_NEAR(columns[c.column].Width, c.expectWidth, 1e-3);
        EXPECT_EQ(columns[c.column].WidthFixed, 0) << "the column's own flag is kept";
        EXPECT_NEAR(columns[0].Gap, c.expectGap, 1e-3);
        EXPECT_NEAR(columns[1].Gap, c.expectGap, 1e-3);
        // All three widths less the changed one leave the two others, whichever column the case
        // changes.
        EXPECT_NEAR(columns[2].Width + columns[0].Width + columns[1].Width - c.expectWidth, 2 * c.expectOtherWidth,
                    1e-3);
        EXPECT_NEAR(columns[2].Gap, 8.0f, 1e-3) << "the last gap takes no part";
        EXPECT_EQ(!script::BeepsHeard().empty(), c.error);
        // The plate is never overfilled.
        float total = 0;
        // Only the two inner gaps count, because the plate ends with the last column. The extra
        // 0.001 in the limit absorbs float rounding.
        for (int i = 0; i < 3; ++i) total += columns[i].Width + (i < 2 ? columns[i].Gap : 0.0f);
        EXPECT_LE(total, 80.001f);
    }
}

TEST_F(SignColumnsDialogTest, AFixedGapIsLeftAloneByAWidthChange) {
    TSignSetParams p = ThreeColumns();
    std::vector<TSignColumnItem> columns = DefaultColumns(p);
    // Narrowing column 3 by 4 would give each gap 2. With the first gap fixed, the second takes it
    // all: 8 + 4 = 12.
    columns[0].GapFixed = 1;
    SetColumnWidth(p, columns.data(), 2, 17.333f);
    EXPECT_NEAR(columns[0].Gap, 8.0f, 1e-3);
    EXPECT_NEAR(columns[1].Gap, 12.0f, 1e-3);
}

TEST_F(SignColumnsDialogTest, AWiderGapTakesEquallyFromEveryFreeWidthItsOwnColumnIncluded) {
    TSignSetParams p = ThreeColumns();
    std::vector<TSignColumnItem> columns = DefaultColumns(p);
    // The gap grows by 2, which the three free widths share: 2 / 3 = 0.667 each, so 21.333 becomes
    // 20.667. The widths can cover this alone, so the second gap keeps its 8.
    const float got = SetColumnGap(p, columns.data(), 0, 10.0f);
    EXPECT_FLOAT_EQ(got, 10.0f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(columns[i].Width, 20.667f, 1e-3) << i;
    EXPECT_NEAR(columns[1].Gap, 8.0f, 1e-3);
    EXPECT_EQ(columns[0].GapFixed, 0);
}

TEST_F(SignColumnsDialogTest, AGapBeyondWhatWidthsAndGapsCanGiveIsCutWithTheErrorSignal) {
    TSignSetParams p = ThreeColumns();
    std::vector<TSignColumnItem> columns = DefaultColumns(p);
    // Widths down to 1.0 give 3 x 20.333 = 61; the 13 left over is more than the other
    // gap's 8, so that gap stays and the 13 are cut from the typed 82.
    const float got = SetColumnGap(p, columns.data(), 0, 82.0f);
    // The plate is exactly full again: three widths of 1, this gap of 69 and the other gap of 8
    // make 80.
    EXPECT_NEAR(got, 69.0f, 1e-3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(columns[i].Width, 1.0f) << i;
    EXPECT_NEAR(columns[1].Gap, 8.0f, 1e-3);
    EXPECT_FALSE(script::BeepsHeard().empty());
    EXPECT_FLOAT_EQ(SetColumnGap(p, columns.data(), 2, 5.0f), 0.0f) << "the last column has no gap";
    EXPECT_FLOAT_EQ(columns[2].Gap, 0.0f);
}

TEST_F(SignColumnsDialogTest, SignHeightAndPercentKeepTheColumnFilled) {
    // The height functions write their results into the store passed to them, so it must exist
    // before it is dereferenced.
    NewSignSetStore();
    TSignSetParams p = ThreeColumns();
    ASSERT_FLOAT_EQ(UsableColumnHeight(p), 80);
    p.TextPercent = 45;
    // The percentage is the part of the column height covered by signs: 45 % of 80 is 36, so each
    // of the 5 signs gets 7.2. The remaining 44 are split over the 4 gaps between them, 11 each.
    SetColumnSignPercent(p, *SignSetStore);
    EXPECT_NEAR(SignSetStore->SignHeight, 7.2f, 1e-4);
    EXPECT_NEAR(SignSetStore->SignGap, 11.0f, 1e-4);

    // Here the height sets the percentage in p: 5 x 8 = 40 of 80 is 50 %, and the gaps become 40 /
    // 4 = 10. False means that the height was taken as asked.
    EXPECT_FALSE(SetColumnSignHeight(p, *SignSetStore, 8.0f));
    EXPECT_NEAR(p.TextPercent, 50.0f, 1e-4);
    EXPECT_FLOAT_EQ(SignSetStore->SignHeight, 8.0f);
    EXPECT_NEAR(SignSetStore->SignGap, 10.0f, 1e-4);
    EXPECT_EQ(BoxesWith(kMsgColumnPercentCut), 0u);

    // 5 x 17 = 85 of 80 would need 106 %: 99 % and the height it allows.
    script::PushBoxAnswer(platform::IDOK);
    // At 99 % the signs cover 79.2, which is 15.84 each, and the last 0.8 makes 4 gaps of 0.2.
    // True reports the cut.
    EXPECT_TRUE(SetColumnSignHeight(p, *SignSetStore, 17.0f));
    EXPECT_FLOAT_EQ(p.TextPercent, 99.0f);
    EXPECT_NEAR(SignSetStore->SignHeight, 15.84f, 1e-4);
    EXPECT_NEAR(SignSetStore->SignGap, 0.2f, 1e-4);
    EXPECT_EQ(BoxesWith(kMsgColumnPercentCut), 1u);
}

TEST_F(SignColumnsDialogTest, OneSignPerColumnHasGapZero) {
    NewSignSetStore();
    TSignSetParams p = ThreeColumns();
    p.SignsPerColumn = 1;
    p.TextPercent = 50;
    // A single sign has no gap to take up the remaining 40, so SignGap becomes 0. Sharing it by
    // SignsPerColumn - 1 would divide by zero here.
    SetColumnSignPercent(p, *SignSetStore);
    EXPECT_FLOAT_EQ(SignSetStore->SignHeight, 40.0f);
    EXPECT_FLOAT_EQ(SignSetStore->SignGap, 0.0f);
    SetColumnSignHeight(p, *SignSetStore, 20.0f);
    EXPECT_FLOAT_EQ(p.TextPercent, 25.0f);
    EXPECT_FLOAT_EQ(SignSetStore->SignGap, 0.0f);
}

TEST_F(SignColumnsDialogTest, ThePreviewNumbersHeaderThenSignsColumnByColumnThenFooter) {
    TSignSetParams p = ThreeColumns();
    p.ColumnCount = 2;
    p.SignsPerColumn = 2;
    p.HeaderHeight = 10;
    p.HeaderGap = 5;
    p.FooterHeight = 6;
    std::vector<TSignColumnItem> columns = DefaultColumns(p);  // 2 x 32 with a gap of 16
    // Header, 2 x 2 signs and footer make 6 rectangles, at index 0, 1 to 4 and 5. Signs are 4 high
    // with gaps of 8, so the next sign of a column lies 12 lower.
    const std::vector<TWorldRect> rects = SignColumnRects(columns.data(), p, 4.0f, 8.0f);
    ASSERT_EQ(rects.size(), 6u);
    // Y grows upward: Y2 is the upper edge of a rectangle, and the header hangs down from the top
    // margin.
    const float top = p.PlateHeight - p.MarginTop;
    EXPECT_FLOAT_EQ(rects[0].Y2, top);
    EXPECT_FLOAT_EQ(rects[0].Y1, top - 10);
    EXPECT_FLOAT_EQ(rects[0].X1, p.MarginLeft);
    EXPECT_FLOAT_EQ(rects[0].X2, p.PlateWidth - p.MarginRight);
    EXPECT_FLOAT_EQ(rects[1].Y2, top - 15) << "the first sign under header and header gap";
    EXPECT_FLOAT_EQ(rects[2].Y2, top - 27) << "one sign height and one gap lower";
    EXPECT_FLOAT_EQ(rects[2].X2, p.MarginLeft + 32);
    EXPECT_FLOAT_EQ(rects[3].X1, p.MarginLeft + 32 + 16) << "the second column";
    EXPECT_FLOAT_EQ(rects[3].Y2, top - 15);
    EXPECT_FLOAT_EQ(rects[5].Y1, p.MarginBottom);
    EXPECT_FLOAT_EQ(rects[5].Y2, p.MarginBottom + 6);
}

// ---- The dialog ------------------------------------------------------------------------------

// Enter through ColumnCount ... FooterHeight: the cursor stands on the width of column 1.
std::vector<UserStage> ToFirstWidth() { return std::vector<UserStage>(8, Type(13)); }

TEST_F(SignColumnsDialogTest, NarrowingColumnOneInTheTableWidensTheGapsAndOkLaysOutTheSigns) {
    TSignSetParams p = ThreeColumns();
    p.TextPercent = 45;
    // The dialog takes its starting values from section 68, so they have to be stored before Run.
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    std::vector<UserStage> stages = ToFirstWidth();
    stages = Then(stages, Typed("17.333"));
    stages.push_back(Type(13));  // the width, then the free/fixed list
    stages.push_back(Type(13));  // "free" kept
    // The 4 taken from column 1 have already gone to the two gaps, 2 each, before the dialog is
    // confirmed.
    stages.push_back(Do([] {
        const TSignColumnItem* c = SignSetStore->Columns;
        EXPECT_NEAR(c[0].Width, 17.333f, 1e-3);
        EXPECT_NEAR(c[0].Gap, 10.0f, 1e-3);
        EXPECT_NEAR(c[1].Gap, 10.0f, 1e-3);
    }));
    stages.push_back(Key(platform::VK_F1));
    EXPECT_TRUE(Run(stages));
    ASSERT_NE(SignSetStore, nullptr);
    EXPECT_EQ(SignSetStore->ColumnsNeedDefaults, 0);
    EXPECT_NEAR(SignSetStore->SignHeight, 7.2f, 1e-4);
    EXPECT_NEAR(SignSetStore->SignGap, 11.0f, 1e-4);
    const TSignSetParams stored = Stored();
    // The unary plus hands the macro a copy of the value instead of a reference to the record's
    // field.
    EXPECT_EQ(+stored.ColumnCount, 3);
    EXPECT_EQ(+stored.SignsPerColumn, 5);
    ASSERT_EQ(+SignParams.LineCount, 15);
    EXPECT_NEAR(test::StoredTextLine(6).X, p.MarginLeft + 17.333f + 10 + 21.333f / 2, 1e-3)
        << "sign 1 of column 2, centred";
}

TEST_F(SignColumnsDialogTest, CancelAfterChangesPutsTheColumnsHeightAndGapBack) {
    test::WriteSignText({test::MakeSignLine(0, 0, "ERSTE")});
    TSignSetParams p = ThreeColumns();
    p.TextPercent = 45;
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    NewSignSetStore();
    TSignColumnItem* columns = SignColumnTable();
    DefaultSignColumns(p, 0.8f, columns);
    // Cleared so that the dialog opens with this table, the 'L' included, instead of filling in
    // defaults.
    SignSetStore->ColumnsNeedDefaults = 0;
    columns[1].Alignment = 'L';  // the table as the user left it last time
    SignSetStore->SignHeight = 3.5f;
    SignSetStore->SignGap = 1.25f;
    // A copy is needed because columns points into the store, whose table the dialog edits in
    // place.
    const std::vector<TSignColumnItem> before(columns, columns + kSignColumnItems);

    // 2 columns (new defaults), a sign height of 9, then the width of column 1.
    std::vector<UserStage> stages = {Type('2'), Type(13), Type(13)};
    stages = Then(stages, Typed("9"));
    stages.push_back(Type(13));
    // The three Enters so far and these five add up to the eight of ToFirstWidth; the sign height
    // was typed in the third field.
    stages = Then(stages, std::vector<UserStage>(5, Type(13)));
    stages = Then(stages, Typed("30"));
    stages.push_back(Type(13));
    stages.push_back(Type(13));
    // Makes sure that the edits reached the store, since otherwise the comparison after Cancel
    // would prove nothing. The new column count brought fresh defaults, so the 'L' is gone.
    stages.push_back(Do([&] {
        EXPECT_NEAR(columns[0].Width, 30.0f, 1e-3);
        EXPECT_NE(columns[1].Alignment, 'L');
        EXPECT_FLOAT_EQ(SignSetStore->SignHeight, 9.0f);
    }));
    stages.push_back(Type(27));
    EXPECT_FALSE(Run(stages));
    // The whole table is compared, not only the three columns in use, because the new defaults may
    // have touched other entries too.
    for (int i = 0; i < kSignColumnItems; ++i) {
        ASSERT_EQ(+columns[i].Width, +before[i].Width) << i;
        ASSERT_EQ(+columns[i].Gap, +before[i].Gap) << i;
        ASSERT_EQ(columns[i].Alignment, before[i].Alignment) << i;
    }
    EXPECT_FLOAT_EQ(SignSetStore->SignHeight, 3.5f);
    EXPECT_FLOAT_EQ(SignSetStore->SignGap, 1.25f);
    EXPECT_EQ(+Stored().ColumnCount, 3) << "section 68 is not written";
    EXPECT_EQ(+SignParams.LineCount, 1) << "the sign text is not touched";
}

TEST_F(SignColumnsDialogTest, ASignHeightAbove99PercentIsCutInTheDialog) {
    TSignSetParams p = ThreeColumns();
    p.TextPercent = 45;
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    // Two Enters pass the column count and the signs per column, which puts the cursor on the sign
    // height.
    std::vector<UserStage> stages = {Type(13), Type(13)};
    stages = Then(stages, Typed("17"));
    stages.push_back(Type(13));
    stages.push_back(Key(platform::VK_F1));
    // Queued ahead because the message box opens inside Run, when the typed 17 is cut.
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_TRUE(Run(stages));
    EXPECT_FLOAT_EQ(Stored().TextPercent, 99.0f);
    EXPECT_NEAR(SignSetStore->SignHeight, 15.84f, 1e-4);
    EXPECT_EQ(BoxesWith(kMsgColumnPercentCut), 1u);
}

}  // namespace
}  // namespace zevo

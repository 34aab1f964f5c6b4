// Sign sets on the sheet: how many signs fit, the three arrangements, the shared cut
// lines, the count cut to what fits, and the placing of the lines and borders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/TextSections.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "signs/SignSetLayouts.h"
#include "signs/SignSetSheet.h"
#include "signs/SignSetStore.h"
#include "support/DrawingTestSupport.h"
#include "support/SignTextFiles.h"
#include "text/SignText.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Signs of 40 x 25 repeat at steps of 44 and 29 within the area of 180 x 100 that the borders
// leave. The last sign needs no distance after it, so (180 + 4) / 44 gives 4 columns and (100 + 4)
// / 29 gives 3 rows. Tests that work with lines also need the global store, made by RowsStore or
// by the test itself.
class SignSetSheetTest : public test::DrawingFolderTest {
protected:
    void SetUp() override {
        DrawingFolderTest::SetUp();
        OpenMessageFile();
        ReadParamSection(kSignLayoutSection, &p, sizeof p);
        // Sheet 200 x 120, borders 10, distances 4, signs 40 x 25.
        p.SheetWidth = 200;
        p.SheetHeight = 120;
        p.BorderLeft = p.BorderBottom = p.BorderRight = p.BorderTop = 10;
        p.DistanceX = p.DistanceY = 4;
        p.PlateWidth = 40;
        p.PlateHeight = 25;
        // These margins leave 36 x 20 for the text lines of a sign.
        p.MarginLeft = p.MarginRight = 2;
        p.MarginTop = 3;
        p.MarginBottom = 2;
        p.SignCount = 10;
    }
    void TearDown() override {
        // The seams and the store are globals, so they are cleared here even when a test ended
        // early; otherwise the next test would run with this one's menus and tables.
        RunSignSetSheetMenuTestSeam = nullptr;
        RunSignSetBorderMenuTestSeam = nullptr;
        DropSignSetStore();
        CloseMessageFile();
        DrawingFolderTest::TearDown();
    }
    // A store with a rows sign of the given rows, each 5 high with gap 2.
    TSignRowItem* RowsStore(int32_t rowCount) {
        NewSignSetStore();
        TSignRowItem* rows = SignRowTable();
        std::fill(rows, rows + kSignRowItems, TSignRowItem{1, 5, 0, 2, 0});
        p.RowCount = rowCount;
        return rows;
    }
    static std::string BoxText(int16_t number) { return DosTextToAnsi(GetMessageText(number, -39)); }
    TSignSetParams p{};
};

TEST_F(SignSetSheetTest, TheSignsThatFitAndTheirPlacesInEachArrangement) {
    const TSheetFit fit = CountSignsOnSheet(p);
    EXPECT_EQ(fit.Columns, 4);
    EXPECT_EQ(fit.Rows, 3);
    const struct {
        uint16_t arrangement;
        int sign;  // 1-based
        // The expected places are lower left corners; the first sign lies at (10, 120 - 10 - 25 =
        // 85). Arrangement 1 runs in rows that change direction, so sign 5 is at the right end of
        // row 2. Arrangement 2 starts each row at the left. Arrangement 3 fills columns of three
        // from the top, so sign 4 heads the second column and sign 10 the fourth.
        float x, y;
    } cases[] = {
        {1, 1, 10, 85}, {1, 4, 142, 85}, {1, 5, 142, 56}, {1, 8, 10, 56}, {1, 9, 10, 27}, {1, 10, 54, 27},
        {2, 5, 10, 56}, {2, 10, 54, 27}, {3, 2, 10, 56},  {3, 4, 54, 85}, {3, 10, 142, 85},
    };
    for (const auto& c : cases) {
        p.Arrangement = c.arrangement;
        const std::vector<TSheetPoint> at = SignSetPositions(p);
        SCOPED_TRACE(std::to_string(c.arrangement) + "/" + std::to_string(c.sign));
        ASSERT_EQ(at.size(), 10u);
        EXPECT_FLOAT_EQ(at[c.sign - 1].X, c.x);
        EXPECT_FLOAT_EQ(at[c.sign - 1].Y, c.y);
    }
}

TEST_F(SignSetSheetTest, TheSerpentineTurnsAtTheLastColumnUsed) {
    // Sheet 100 x 100, borders 5, distances 5, sign 20 x 10: 3 columns fit and 6 rows.
    p.SheetWidth = p.SheetHeight = 100;
    p.BorderLeft = p.BorderBottom = p.BorderRight = p.BorderTop = 5;
    p.DistanceX = p.DistanceY = 5;
    p.PlateWidth = 20;
    p.PlateHeight = 10;
    p.SignCount = 10;
    EXPECT_EQ(CountSignsOnSheet(p).Columns, 3);
    // The rows are limited to those the signs need: ten signs over 3 columns fill 4 rows, although
    // 6 would fit.
    EXPECT_EQ(CountSignsOnSheet(p).Rows, 4);
    p.SignCount = 4;
    const std::vector<TSheetPoint> at = SignSetPositions(p);
    ASSERT_EQ(at.size(), 4u);
    // The third column starts at 5 + 2 * 25 = 55. Sign 3 ends the first row there and sign 4 turns
    // below it, at y 85 - 15 = 70.
    EXPECT_FLOAT_EQ(at[2].X, 55);
    EXPECT_FLOAT_EQ(at[3].X, 55) << "sign 4 at the right end of the second row";
    EXPECT_FLOAT_EQ(at[3].Y, 70);
}

// Six signs in three columns and two rows have 24 cell edges, but the cells touch, so these merge
// into 3 horizontal and 4 vertical lines that run the whole length.
TEST_F(SignSetSheetTest, EverySharedEdgeGetsOneCutLineAlsoWithoutDistances) {
    p.SignCount = 6;
    p.SheetWidth = 10 + 3 * 40 + 2 * 4 + 10;  // exactly three columns
    for (float distance : {4.0f, 0.0f}) {
        p.DistanceX = p.DistanceY = distance;
        std::vector<TSheetPoint> corners;
        for (const TSheetPoint& at : SignSetPositions(p)) {
            // A cell is the sign widened by half a distance on each side, so neighbouring cells
            // meet in the middle of the gap. At distance 0 the cell is the sign itself.
            const TWorldRect c = SignCell(p, at.X, at.Y);
            // Four corners for each cell, in order around the rectangle from the lower left.
            corners.insert(corners.end(), {{c.X1, c.Y1}, {c.X2, c.Y1}, {c.X2, c.Y2}, {c.X1, c.Y2}});
        }
        const std::vector<TCutLine> lines = SharedCutLines(corners);
        SCOPED_TRACE(distance);
        ASSERT_EQ(lines.size(), 7u);
        // The outer edges lie half a distance outside the signs: 8 and 140 for a distance of 4,
        // and 10 and 130 for none.
        const float left = 10 - distance / 2, right = 10 + 3 * 40 + 2 * distance + distance / 2;
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(lines[k].Y1, lines[k].Y2);
            EXPECT_FLOAT_EQ(lines[k].X1, left);
            EXPECT_FLOAT_EQ(lines[k].X2, right);
        }
        // The horizontal lines come first, from the top down, and the vertical ones follow from
        // right to left.
        EXPECT_FLOAT_EQ(lines[0].Y1, 110 + distance / 2);
        EXPECT_NEAR(lines[1].Y1, 110 - 25 - distance / 2, 1e-4);
        for (int k = 3; k < 7; ++k) EXPECT_FLOAT_EQ(lines[k].X1, lines[k].X2);
        EXPECT_FLOAT_EQ(lines[3].X1, right);
        EXPECT_FLOAT_EQ(lines[6].X1, left);
    }
}

TEST_F(SignSetSheetTest, MoreSignsThanFitAreCutWithAWarning) {
    p.SignCount = 50;
    script::PushBoxAnswer(platform::IDOK);
    // The count is cut in p itself, to 4 * 3 = 12, and true tells the caller that this happened.
    EXPECT_TRUE(LimitSignCount(p));
    EXPECT_EQ(+p.SignCount, 12);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string text = script::BoxesShown()[0].text;
    EXPECT_NE(text.find(BoxText(3850)), std::string::npos);
    EXPECT_NE(text.find("50 " + BoxText(3851)), std::string::npos);
    EXPECT_NE(text.find(BoxText(3852) + " = 4"), std::string::npos);
    EXPECT_NE(text.find(BoxText(3853) + " = 3"), std::string::npos);
    // The second call has a count that fits, so it changes nothing and shows no further box; only
    // one answer was queued.
    EXPECT_FALSE(LimitSignCount(p)) << "12 fit";
}

// A number of signs beyond what the input allows (a matrix frame of a layout file carries
// it unchecked) places, draws and counts no more than that: a sheet a thousand signs wide
// and high is given far more.
TEST_F(SignSetSheetTest, NoMoreSignsThanTheInputAllowsAreCountedOrPlaced) {
    // Borders of 10 leave 1000 x 1000 for signs of 1 x 1 without distances, so a million would fit
    // and only the limit of 4000 can stop the count.
    p.SheetWidth = p.SheetHeight = 1020;
    p.PlateWidth = p.PlateHeight = 1;
    p.DistanceX = p.DistanceY = 0;
    const struct {
        int32_t asked;
        size_t placed;
        bool warned;
    } cases[] = {{3999, 3999, false}, {4000, 4000, false}, {4001, 4000, true}, {100000, 4000, true},
                 {1 << 24, 4000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        // A case without a warning does not use its queued answer, so the script is reset before
        // the next one.
        script::Reset();
        p.SignCount = c.asked;
        const TSheetFit fit = CountSignsOnSheet(p);
        // Multiplied in 64 bits, so that a fit that is far too large fails the check and does not
        // overflow into a small number.
        EXPECT_LE(int64_t{fit.Columns} * fit.Rows, 4000);
        EXPECT_EQ(SignSetPositions(p).size(), c.placed);
        script::PushBoxAnswer(platform::IDOK);
        EXPECT_EQ(LimitSignCount(p), c.warned);
        EXPECT_EQ(static_cast<size_t>(p.SignCount), c.placed);
    }
}

TEST_F(SignSetSheetTest, PlacingMovesTheLinesOfEverySignAndFramesEachCell) {
    const TSignRowItem* rows = RowsStore(2);
    // Three lines for three signs of two rows: the first sign has both its lines, the second only
    // its first, and the remaining three must be made new.
    std::vector<TTextLine> lines = {test::MakeSignLine(0, 0, "A1"), test::MakeSignLine(0, 0, "A2"),
                                    test::MakeSignLine(0, 0, "B1")};
    test::WriteSignText(lines);
    p.SignCount = 3;
    p.BorderKind = 1;
    p.BorderLayer = 8;
    p.RowAlignment = 'L';
    LaySignSetOnSheet(kSignSetRows, nullptr, rows, p);
    ASSERT_EQ(+SignParams.LineCount, 6);
    const std::vector<TSheetPoint> at = SignSetPositions(p);
    for (int sign = 0; sign < 3; ++sign)
        for (int i = 0; i < 2; ++i) {
            // The lines are stored sign by sign, so row i of a sign is record sign * 2 + i,
            // counted from 1.
            const TTextLine line = test::StoredTextLine(sign * 2 + i + 1);
            SCOPED_TRACE(sign * 2 + i);
            EXPECT_FLOAT_EQ(line.X, at[sign].X + 2);
            // Below the sign's top lie the margin 3, half the gap 1, the height 5 and a pitch of 7
            // for each row. The first line of sign 1 stands at 85 + 16 = 101.
            EXPECT_FLOAT_EQ(line.Y, at[sign].Y + 25 - 3 - 7.0f * i - 5 - 1);
            EXPECT_EQ(line.Kind, 'T');
            EXPECT_FLOAT_EQ(line.Width, 36);
        }
    EXPECT_EQ(test::StoredTextLine(3).Text.str(), "B1");
    EXPECT_EQ(test::StoredTextLine(4).Text.str(), kSignLinePlaceholder);
    const std::vector<TVectorRecord> frame = Layer(8);
    // Each cell is a closed frame of five records: a start and four strokes back to it.
    ASSERT_EQ(frame.size(), 15u);
    EXPECT_EQ(frame[0].Op, 11);
    // The frame follows the cell and not the sign: from (10 - 2, 85 - 2) to (50 + 2, 110 + 2) with
    // the distance of 4.
    EXPECT_FLOAT_EQ(frame[0].X, 8);
    EXPECT_FLOAT_EQ(frame[0].Y, 83);
    EXPECT_FLOAT_EQ(frame[2].X, 52);
    EXPECT_FLOAT_EQ(frame[2].Y, 112);
    EXPECT_FLOAT_EQ(frame[5].X, 52) << "the second cell starts where the first ends";
}

TEST_F(SignSetSheetTest, SharedCutLinesReplaceTheBorderLayer) {
    const TSignRowItem* rows = RowsStore(1);
    test::WriteSignText({test::MakeSignLine(0, 0, "A")});
    // Two old records on the border layer. The size checked below is that of the new lines alone,
    // so these must be gone.
    SetLayer(8, {{11, 1, 1, 0}, {10, 2, 2, 0}});
    p.SignCount = 6;
    p.BorderKind = 4;
    LaySignSetOnSheet(kSignSetRows, nullptr, rows, p);
    EXPECT_EQ(+SignParams.LineCount, 6);
    const std::vector<TVectorRecord> cuts = Layer(8);
    ASSERT_EQ(cuts.size(), 2u * (3 + 5)) << "two rows of cells over four columns: 3 horizontal and 5 vertical edges";
    for (size_t k = 0; k < cuts.size(); k += 2) {
        // Each cut line is a pair of records, Op 11 at its start and Op 10 at its end.
        EXPECT_EQ(cuts[k].Op, 11);
        EXPECT_EQ(cuts[k + 1].Op, 10);
        EXPECT_FLOAT_EQ(cuts[k].Z, 0);
    }
}

TEST_F(SignSetSheetTest, ColumnSetSignsAreMovedByTheirCorner) {
    NewSignSetStore();
    TSignColumnItem* columns = SignColumnTable();
    p.ColumnCount = 2;
    p.SignsPerColumn = 2;
    p.HeaderHeight = 4;
    DefaultSignColumns(p, 0.8f, columns);
    // The height and the gap of the column signs are taken from the store, not from the settings;
    // the expected places below use the same 3 and 1.
    SignSetStore->SignHeight = 3;
    SignSetStore->SignGap = 1;
    test::WriteSignText({test::MakeSignLine(0, 0, "KOPF")});
    p.SignCount = 2;
    LaySignSetOnSheet(kSignSetColumns, columns, nullptr, p);
    ASSERT_EQ(+SignParams.LineCount, 10) << "a header and 2 x 2 lines per sign";
    // MatrixLinePosition takes no corner and gives the place within a sign at the origin, so the
    // corner of the second sign, (10 + 44, 85), is added in the checks.
    const TSignLineSpot header = MatrixLinePosition(p, columns, 0, 1, 3);
    const TSignLineSpot last = MatrixLinePosition(p, columns, 4, 1, 3);
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), "KOPF");
    EXPECT_FLOAT_EQ(test::StoredTextLine(6).X, header.X + 54) << "the second sign's header";
    EXPECT_FLOAT_EQ(test::StoredTextLine(6).Y, header.Y + 85);
    EXPECT_FLOAT_EQ(test::StoredTextLine(10).X, last.X + 54);
    EXPECT_FLOAT_EQ(test::StoredTextLine(10).Y, last.Y + 85);
    EXPECT_NEAR(test::StoredTextLine(10).LineSpacing, 40.0f / 3, 1e-4);
}

TEST_F(SignSetSheetTest, PlacingStopsAtFourThousandLinesWithAWarning) {
    // Three signs of 1500 rows would need 4500 lines, so the limit is reached within the third
    // sign.
    const TSignRowItem* rows = RowsStore(1500);
    test::WriteSignText({test::MakeSignLine(0, 0, "A")});
    p.SignCount = 3;
    script::PushBoxAnswer(platform::IDOK);
    LaySignSetOnSheet(kSignSetRows, nullptr, rows, p);
    EXPECT_EQ(+SignParams.LineCount, 4000);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, BoxText(3849));
}

TEST_F(SignSetSheetTest, WhenNoSignFitsTheSignTextKeepsItsLines) {
    const TSignRowItem* rows = RowsStore(2);
    test::WriteSignText({test::MakeSignLine(0, 0, "A1"), test::MakeSignLine(0, 0, "A2")});
    // Wider than the sheet, so no column fits. The count becomes 0 and the placing must leave
    // before it rewrites the sign text, or the lines would be lost.
    p.PlateWidth = 500;
    script::PushBoxAnswer(platform::IDOK);
    LaySignSetOnSheet(kSignSetRows, nullptr, rows, p);
    EXPECT_EQ(+SignParams.LineCount, 2);
    EXPECT_EQ(test::StoredTextLine(2).Text.str(), "A2");
    EXPECT_FLOAT_EQ(test::StoredTextLine(1).X, 0);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(BoxText(3852) + " = 0"), std::string::npos);
}

TEST_F(SignSetSheetTest, ThePanelWithoutALayoutWarnsAndThePanelPlacesTheSigns) {
    script::PushBoxAnswer(platform::IDOK);
    // Without a store there is no layout to place. The panel warns, returns 0 and opens no menu,
    // for which no seam is set yet.
    EXPECT_EQ(RunSignSetSheetPanel(), 0);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, BoxText(42));

    RowsStore(2);
    SignSetStore->MatrixKind = kSignSetColumns;  // no column table: the rows kind is chosen
    p.SignCount = 2;
    // The panel reads its settings from the section, so what was changed in p has to be stored
    // first.
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    test::WriteSignText({test::MakeSignLine(0, 0, "A1"), test::MakeSignLine(0, 0, "A2")});
    // Static, because the seam takes a lambda without captures.
    static std::vector<int16_t> choices;
    // One entry for each time the sheet menu opens: 10 leads to the border menu and 13 places the
    // signs and ends the panel. A third opening would read from an empty list.
    choices = {10, 13};
    RunSignSetSheetMenuTestSeam = [](TChoiceMenu& menu) {
        menu.Choice = choices.front();
        choices.erase(choices.begin());
    };
    RunSignSetBorderMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 2; };
    EXPECT_EQ(RunSignSetSheetPanel(), 1);
    EXPECT_EQ(SignSetStore->MatrixKind, kSignSetRows);
    EXPECT_EQ(+SignParams.LineCount, 4);
    // Two signs with a frame of five records each. The layer's record count must agree with the
    // file.
    EXPECT_EQ(Layer(8).size(), 10u);
    EXPECT_EQ(LayerRecordCount[8], 10);
    TSignSetParams stored{};
    ReadParamSection(kSignLayoutSection, &stored, sizeof stored);
    // Choice 2 of the border menu is kind 1, as the kinds count from 0. The panel has written it
    // back to the section.
    EXPECT_EQ(+stored.BorderKind, 1);
}

// The sheet menu names a column set's kind and the border kind by their messages whole.
TEST_F(SignSetSheetTest, TheSheetMenuShowsTheKindAndTheBorderWhole) {
    NewSignSetStore();
    p.ColumnCount = 2;
    p.SignsPerColumn = 2;
    DefaultSignColumns(p, 0.8f, SignColumnTable());
    SignSetStore->MatrixKind = kSignSetColumns;
    p.BorderKind = 1;
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    test::WriteSignText({test::MakeSignLine(0, 0, "A1")});
    // Keeps a copy of the menu for the checks after the panel has closed; static because the
    // lambda cannot capture.
    static TChoiceMenu shown;
    RunSignSetSheetMenuTestSeam = [](TChoiceMenu& menu) {
        shown = menu;
        // Leaves the panel at once, so the texts are those of its first display.
        menu.Choice = 0;
    };
    RunSignSetSheetPanel();
    EXPECT_EQ(shown.Items[0].str(), GetMessageText(3856, -39));
    // The fixed text guards against a message that is itself cut short, which the comparison with
    // the message alone would not notice.
    EXPECT_EQ(shown.Items[0].str(), "Art: Schilder in Kolonnen");
    // The border entry is put together from its own message and the name of the chosen kind, here
    // kind 1.
    EXPECT_EQ(shown.Items[9].str(), GetMessageText(3865, -39) + " Layoutgrenzen");
}

}  // namespace
}  // namespace zevo

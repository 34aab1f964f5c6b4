// The text lines of a sign set: where the lines of a rows sign and of a column set stand,
// and the rewriting of "HS01.TMP" into either layout (lines kept, dropped and made new).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/TextSections.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "signs/SignSetLayouts.h"
#include "signs/SignSetStore.h"
#include "support/DrawingTestSupport.h"
#include "support/SignTextFiles.h"
#include "text/SignText.h"

namespace zevo {
namespace {

// The expected places come from the factory settings, a 100 x 100 plate with margins of 10 left
// and right, 9 above and 11 below, together with the simple row and column tables filled in SetUp.
class SignSetLayoutsTest : public test::DrawingFolderTest {
protected:
    void SetUp() override {
        DrawingFolderTest::SetUp();
        ReadParamSection(kSignLayoutSection, &p, sizeof p);
        // Every row is 12 high with a gap of 6, so the lines follow each other at a pitch of 18.
        rows.assign(kSignRowItems, TSignRowItem{1, 12, 0, 6, 0});
        // Every column is 20 wide with a gap of 5 and centred, unless a test changes the
        // alignment.
        columns.assign(kSignColumnItems, TSignColumnItem{20, 0, 5, 0, 'Z'});
    }
    // Reads the count from the header in the sign text file, so it shows what a layout has really
    // stored.
    int16_t StoredLineCount() {
        TSignParams header{};
        ReadSignParams(header);
        return header.LineCount;
    }
    size_t FileSize() { return test::ReadFileBytes(platform::MapPath(WorkFolder + "HS01.TMP")).size(); }
    TSignSetParams p{};
    std::vector<TSignRowItem> rows;
    std::vector<TSignColumnItem> columns;
};

TEST_F(SignSetLayoutsTest, RowLinesStandOneBelowTheOtherWithHalfTheirGapAboveThem) {
    const struct {
        // The alignment letter picks the anchor: the left edge at 10, the right edge at 90 or the
        // centre at 50. An unknown letter is placed like 'Z' but is handed back unchanged.
        uint8_t letter;
        float x;
    } cases[] = {{'L', 10}, {'R', 90}, {'Z', 50}, {'?', 50}};
    for (const auto& c : cases) {
        p.RowAlignment = c.letter;
        const TSignLineSpot first = ColumnLinePosition(p, rows.data(), 0, 0, 0);
        // The last two arguments are the sign's corner and are added to the place. For row 1, Y is
        // 300 + 76 - 18 = 358.
        const TSignLineSpot second = ColumnLinePosition(p, rows.data(), 1, 200, 300);
        EXPECT_FLOAT_EQ(first.X, c.x) << c.letter;
        // 100 less the top margin 9, half the gap 3 and the height 12 gives the base at 76.
        EXPECT_FLOAT_EQ(first.Y, 76);
        EXPECT_FLOAT_EQ(second.X, c.x + 200);
        EXPECT_FLOAT_EQ(second.Y, 358);
        EXPECT_FLOAT_EQ(first.Width, 80);
        EXPECT_FLOAT_EQ(first.Height, 12);
        // The spacing is the pitch in tenths of the height: (12 + 6) * 10 / 12 = 15.
        EXPECT_FLOAT_EQ(first.Spacing, 15);
        EXPECT_EQ(first.Alignment, c.letter);
    }
}

TEST_F(SignSetLayoutsTest, ColumnSetLinesHaveAHeaderColumnsAndAFooter) {
    p.ColumnCount = 2;
    p.SignsPerColumn = 3;
    p.HeaderHeight = 10;
    p.HeaderGap = 2;
    p.FooterHeight = 5;
    columns[0].Alignment = 'L';
    columns[1].Alignment = 'R';
    EXPECT_EQ(CountMatrixLines(p), 8);
    // The last two arguments are the gap 4 and the height 6 of the column signs. The header
    // ignores them and uses its own height: 100 - 9 - 10 = 81.
    const TSignLineSpot header = MatrixLinePosition(p, columns.data(), 0, 4, 6);
    EXPECT_FLOAT_EQ(header.Y, 81);
    EXPECT_FLOAT_EQ(header.X, 50);
    EXPECT_FLOAT_EQ(header.Height, 10);
    EXPECT_EQ(header.Alignment, 'Z');
    const TSignLineSpot footer = MatrixLinePosition(p, columns.data(), 7, 4, 6);
    // The footer stands on the bottom margin.
    EXPECT_FLOAT_EQ(footer.Y, 11);
    EXPECT_FLOAT_EQ(footer.Height, 5);
    // Sign 1 of column 0 (line 2): the column area starts 9 + 12 below the top.
    const TSignLineSpot a = MatrixLinePosition(p, columns.data(), 2, 4, 6);
    // Two sign heights and the one gap between them lie below the start of the column area, which
    // gives 63.
    EXPECT_FLOAT_EQ(a.Y, 100 - 21 - 2 * 6 - 4);
    EXPECT_FLOAT_EQ(a.X, 10);
    EXPECT_EQ(a.Alignment, 'L');
    EXPECT_FLOAT_EQ(a.Spacing, (4 + 6) * 10.0f / 6);
    // Sign 0 of column 1 (line 4): its right edge, 10 + 20 + 5 + 20.
    const TSignLineSpot b = MatrixLinePosition(p, columns.data(), 4, 4, 6);
    EXPECT_FLOAT_EQ(b.X, 55);
    EXPECT_FLOAT_EQ(b.Y, 100 - 21 - 6);
    EXPECT_FLOAT_EQ(b.Width, 20);
}

TEST_F(SignSetLayoutsTest, ARowsLayoutKeepsTheFirstLinesAndDropsTheRest) {
    std::vector<TTextLine> lines;
    for (int i = 0; i < 6; ++i) lines.push_back(test::MakeSignLine(0, 0, "L" + std::to_string(i)));
    // An empty text among the kept lines must come back as the placeholder, while the lines after
    // it keep their texts.
    lines[2].Text = "";
    test::WriteSignText(lines);
    CurrentLayer = 3;
    LayOutSignColumns(rows.data(), p);
    EXPECT_EQ(StoredLineCount(), 4);
    // The size shows that the two surplus records are cut off the file and not merely left out of
    // the count.
    EXPECT_EQ(FileSize(), static_cast<size_t>(kSignParamsSize + 4 * kTextLineRecordSize));
    for (int n = 1; n <= 4; ++n) {
        const TTextLine line = test::StoredTextLine(n);
        SCOPED_TRACE(n);
        EXPECT_EQ(line.Text.str(), n == 3 ? std::string(kSignLinePlaceholder) : "L" + std::to_string(n - 1));
        EXPECT_EQ(line.Kind, 'T');
        EXPECT_FLOAT_EQ(line.Width, 80);
        EXPECT_FLOAT_EQ(line.Height, 12);
        // The four bases are 76, 58, 40 and 22, one pitch of 18 apart.
        EXPECT_FLOAT_EQ(line.Y, 76 - 18.0f * (n - 1));
        EXPECT_EQ(+line.Layer, 3);
        EXPECT_EQ(line.FontFile.str(), "G1500010.HZE");
        EXPECT_FALSE(IsInvalidTextLine(line));
    }
    EXPECT_FLOAT_EQ(test::StoredTextLine(1).WidthFactor, 1.0f) << "kept lines keep their own fields";
}

TEST_F(SignSetLayoutsTest, AnInvalidLineEndsTheKeptLines) {
    std::vector<TTextLine> lines;
    for (int i = 0; i < 3; ++i) lines.push_back(test::MakeSignLine(0, 0, "L" + std::to_string(i)));
    lines[1].Kind = 'Q';
    test::WriteSignText(lines);
    LayOutSignColumns(rows.data(), p);
    EXPECT_EQ(StoredLineCount(), 4);
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), "L0");
    for (int n = 2; n <= 4; ++n) EXPECT_EQ(test::StoredTextLine(n).Text.str(), kSignLinePlaceholder) << n;
}

TEST_F(SignSetLayoutsTest, AnEmptySignTextBecomesAColumnSetWithItsHeader) {
    p.HeaderHeight = 10;
    DefaultSignColumns(p, 0.8f, columns.data());
    LayOutSignMatrix(columns.data(), p, 11, 7.2f);
    // No footer height is set, so it is one header and 3 columns of 5 signs.
    ASSERT_EQ(StoredLineCount(), 16);
    const TTextLine header = test::StoredTextLine(1);
    EXPECT_FLOAT_EQ(header.Height, 10);
    EXPECT_FLOAT_EQ(header.Y, 81);
    EXPECT_FLOAT_EQ(header.Width, 80);
    for (int n = 2; n <= 16; ++n) {
        const TTextLine line = test::StoredTextLine(n);
        EXPECT_FLOAT_EQ(line.Height, 7.2f) << n;
        // With a gap of 11 and a height of 7.2 the pitch is 18.2, which is about 25.28 tenths of
        // the height.
        EXPECT_NEAR(line.LineSpacing, (11 + 7.2f) * 10 / 7.2f, 1e-4);
        EXPECT_EQ(line.Text.str(), kSignLinePlaceholder);
        EXPECT_EQ(line.Case, 'K');
        EXPECT_FLOAT_EQ(line.Spacing, 2.5f);
    }
}

}  // namespace
}  // namespace zevo

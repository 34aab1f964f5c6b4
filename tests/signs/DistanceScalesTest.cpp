// Distance scales: the table reader with its row limit and name rule, and the lines of the
// two scales written into the sign text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "platform/Window.h"
#include "core/TextSections.h"
#include "signs/DistanceScales.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"

namespace zevo {
namespace {

// Yields a copy of a record field. The gtest comparisons take their arguments by reference, and a
// reference cannot be bound to a member of a packed struct.
#define V(field) ([&] { const auto copy = (field); return copy; }())

// Table values are divided by this to get positions on the sign: 36.5 / 1.3201792 is about 27.648.
constexpr float kK = 1.3201792f;

// Every label measures 3 mm wide, so that the gap of a second label is known.
void ThreeMillimetres(const TSignParams&, TTextLine& line, float& height, float& width) {
    // The height passes through unchanged, so only the width is artificial.
    height = line.Height;
    width = 3;
}

class DistanceScalesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        MeasureTextLineTestSeam = ThreeMillimetres;
    }
    void TearDown() override {
        // The seam is global, so it is cleared for tests that need real measurements.
        MeasureTextLineTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

// Reading starts at the "unendlich" row, and the two lines before it and the blank one give no
// rows. The columns used are the name, the value, the kind in the fourth and the mark in the
// fifth; further columns are dropped. A decimal comma works like a point, and a missing or
// non-numeric field counts as 0. A bare line feed or the end of the text also ends a row.
TEST_F(DistanceScalesTest, RowsStartAtInfinityAndNamesSplitAtTheirQuote) {
    // The literal holding character 1B is split in two because a hex escape takes in all hex
    // digits that follow, and "a" and "b" are such digits.
    const std::string table =
        "Entfernungen\r\n"
        "ignored\t1\t\t4\t1\r\n"
        "unendlich\t0\tx\t4\t1\r\n"
        "\r\n"
        "20'4\"\t36,5\tx\t4\t0\textra\tdropped\tmore\r\n"
        "10'\t12.25\t\t3\t1\r\n"
        "5\"\tabc\t\tz\t\r\n"
        "\x1B" "ab\t1\r\n"
        "'\"x\"\t2\t\t4\n"
        "no quote\"\"\t3";
    const std::vector<TDistanceRow> rows = ReadDistanceTable(table);
    // An assertion rather than an expectation, since the loop below indexes expected by row number
    // and must not run past its seven entries.
    ASSERT_EQ(rows.size(), 7u);
    const struct {
        const char* name;
        const char* second;
        float value;
        int16_t kind, mark;
    } expected[] = {
        {"\x85", "", 0, 4, 1},        // infinity becomes character 133
        {"20'", "4\"", 36.5f, 4, 0},  // n = 2: split behind the apostrophe
        {"10'", "", 12.25f, 3, 1},    // n = 0
        {"", "5\"", 0, 0, 0},         // n = 2 without an apostrophe: all goes to the second label
        {"\x1B" "a", "", 1, 0, 0},    // n = 1: the last character dropped
        {"'", "\"x\"", 2, 4, 0},
        {"", "no quote\"\"", 3, 0, 0},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Name.str(), expected[i].name) << i;
        EXPECT_EQ(rows[i].Second.str(), expected[i].second) << i;
        EXPECT_FLOAT_EQ(V(rows[i].Value), expected[i].value) << i;
        EXPECT_EQ(V(rows[i].Kind), expected[i].kind) << i;
        EXPECT_EQ(V(rows[i].Mark), expected[i].mark) << i;
    }
}

TEST_F(DistanceScalesTest, ATableWithoutInfinityHasNoRowsAndTheTextOnlyItsHeads) {
    const std::vector<TDistanceRow> rows = ReadDistanceTable("10\t1\t\t4\t1\r\n20\t2\t\t4\t1\r\n");
    EXPECT_TRUE(rows.empty());
    TSignParams header{};
    // Even without rows each scale keeps its "ft" head, so there are two lines: the first belongs
    // to scale A and the second to scale B.
    const std::vector<TTextLine> lines = BuildDistanceScaleLines(rows, 3.25f, 2, header);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text.str(), "ft");
    EXPECT_FLOAT_EQ(V(lines[0].X), -7.1f);
    EXPECT_FLOAT_EQ(V(lines[0].Y), 15 / kK);
    EXPECT_FLOAT_EQ(V(lines[1].X), -21.9f);
    EXPECT_FLOAT_EQ(V(lines[1].Y), 200 / kK);
    EXPECT_EQ(V(lines[1].Direction), 'N');
}

// The table offers 102 rows, infinity and 1 to 101. The limit of 101 includes the infinity row, so
// 100' is the last one kept and 101' is cut off.
TEST_F(DistanceScalesTest, At101RowsTheTableEnds) {
    std::string table = "unendlich\t0\t\t4\t1\r\n";
    // The inches run from 0 to 11, and even 0" is a non-empty second label, which the line count
    // below relies on.
    for (int i = 1; i <= 101; ++i) table += std::to_string(i) + "'" + std::to_string(i % 12) + "\"\t" + std::to_string(i) + "\t\t4\t0\r\n";
    const std::vector<TDistanceRow> rows = ReadDistanceTable(table);
    ASSERT_EQ(rows.size(), 101u);
    EXPECT_EQ(rows.back().Name.str(), "100'");
    TSignParams header{};
    // 100 rows with second labels and the infinity row without: 2 + 2 x (100 x 3 + 2).
    EXPECT_EQ(BuildDistanceScaleLines(rows, 3.25f, 2, header).size(), 606u);
}

// The lines come scale by scale: the head, then for each row its mark, its label and, if there is
// one, its second label. With two rows, scale A takes indices 0 to 5 and scale B 6 to 11, which is
// where the fixed indices below come from.
TEST_F(DistanceScalesTest, ScaleALinesOfARow) {
    const std::vector<TDistanceRow> rows = ReadDistanceTable("unendlich\t0\t\t4\t1\r\n20'4\"\t36.5\t\t4\t0\r\n");
    TSignParams header{};
    const std::vector<TTextLine> lines = BuildDistanceScaleLines(rows, 3.25f, 2, header);
    ASSERT_EQ(lines.size(), 2u + 2 * (2 + 3));
    // Infinity: the mark 151 at (-14, 0), the label of character 133 at (-10, H1 / 2).
    EXPECT_EQ(lines[1].Text.str(), "\x97");
    EXPECT_FLOAT_EQ(V(lines[1].X), -14);
    EXPECT_FLOAT_EQ(V(lines[1].Y), 0);
    EXPECT_EQ(lines[2].Text.str(), "\x85");
    EXPECT_FLOAT_EQ(V(lines[2].Y), 1.625f);
    // 20'4": mark 150, label 20' in the large height, 4" behind it in the small one.
    const TTextLine& mark = lines[3];
    EXPECT_EQ(mark.Text.str(), "\x96");
    EXPECT_FLOAT_EQ(V(mark.X), -14);
    // The position is -36.5 / kK. The label below stands half the large height higher, at -27.648
    // + 1.625 = -26.023.
    EXPECT_NEAR(V(mark.Y), -27.648, 5e-4);
    EXPECT_EQ(V(mark.Alignment), 140);
    EXPECT_EQ(V(mark.Layer), 0);
    const TTextLine& label = lines[4];
    EXPECT_EQ(label.Text.str(), "20'");
    EXPECT_FLOAT_EQ(V(label.X), -10);
    EXPECT_NEAR(V(label.Y), -26.023, 5e-4);
    EXPECT_FLOAT_EQ(V(label.Height), 3.25f);
    EXPECT_EQ(V(label.Alignment), 204);
    EXPECT_EQ(V(label.Layer), 1);
    const TTextLine& second = lines[5];
    EXPECT_EQ(second.Text.str(), "4\"");
    // The second label starts behind the 3 mm of the first plus a gap of a quarter of the small
    // height: -10 + 3 + 0.5 = -6.5.
    EXPECT_FLOAT_EQ(V(second.X), 3 + 2.5f * 2 / 10 - 10);
    EXPECT_FLOAT_EQ(V(second.Y), V(label.Y));
    EXPECT_FLOAT_EQ(V(second.Height), 2);
    EXPECT_EQ(V(second.Layer), 2);
    // These settings are common to heads, marks and labels of both scales.
    for (const TTextLine& l : lines) {
        EXPECT_EQ(l.FontFile.str(), "LG1052.HZE");
        EXPECT_EQ(V(l.Case), 'K');
        EXPECT_EQ(V(l.Kind), 'V');
        EXPECT_FLOAT_EQ(V(l.LineSpacing), 15);
        EXPECT_FALSE(IsInvalidTextLine(l));
    }
    // Scale B mirrors it: the second label stands left of -19.
    const TTextLine& labelB = lines[10];
    EXPECT_EQ(labelB.Text.str(), "20'");
    // Scale B counts down from 180 and subtracts the half height instead of adding it: 143.5 / kK
    // - 1.625 is about 107.07.
    EXPECT_NEAR(V(labelB.Y), (180 - 36.5) / kK - 1.625, 5e-4);
    EXPECT_FLOAT_EQ(V(lines[11].X), -19 - (3 + 0.5f));
    EXPECT_EQ(V(lines[11].Direction), 'N');
}

// A very long run of empty columns must neither create more rows nor disturb the value already
// read from the second column.
TEST_F(DistanceScalesTest, ALineOfTenThousandTabsIsOneRow) {
    std::string table = "unendlich\t1";
    table += std::string(10000, '\t');
    table += "\r\n";
    const std::vector<TDistanceRow> rows = ReadDistanceTable(table);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FLOAT_EQ(V(rows[0].Value), 1);
}

// The whole command: the table chosen, the cap heights asked; a cancelled form leaves the
// sign text byte for byte, a confirmed one replaces it with the two scales and stores the
// heights.
TEST_F(DistanceScalesTest, TheSignTextIsReplacedOnlyAfterTheHeightsWereConfirmed) {
    LoadParamStore();
    test::SetUpDialogScreen();
    test::WriteFileText(Path("ABST.TXT"), "unendlich\t0\t\t4\t1\r\n20'4\"\t36.5\t\t4\t0\r\n");
    LoadSignParams();
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("HS01.TMP"));
    // An empty or absent file would make the comparison after the cancelled run meaningless.
    ASSERT_FALSE(before.empty());

    platform::script::FileDialogAccept(Path("ABST.TXT"));
    // Esc cancels the form for the heights, after the table has already been chosen.
    test::QueueStages({test::Type(27)});
    RunDistanceScaleTexts();
    test::FinishStages();
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), before);

    // Each run asks for the table again, so the file dialog needs a new answer.
    platform::script::FileDialogAccept(Path("ABST.TXT"));
    // Only the large height is typed, as 4. The small one keeps the 2 that the form offered, and
    // F1 confirms both.
    test::QueueStages({test::Type('4'), test::Type('\r'), test::Key(platform::VK_F1)});
    RunDistanceScaleTexts();
    test::FinishStages();
    const std::vector<uint8_t> after = test::ReadFileBytes(Path("HS01.TMP"));
    // The file is a header of 379 bytes followed by 219 for each text line. The two-row table
    // gives 2 + 2 * (2 + 3) = 12 lines, as in the test of scale A.
    ASSERT_EQ(after.size(), 379u + 12u * 219u);
    EXPECT_EQ(V(SignParams.LineCount), 12);
    TTextLine label{};
    // Lines in the file are numbered from 1, so number 5 is the label found at index 4 of the
    // built list.
    ReadTextLineFromFile(5, label);
    EXPECT_EQ(label.Text.str(), "20'");
    EXPECT_FLOAT_EQ(V(label.Height), 4);
    TSignDefaults d{};
    ReadParamSection(kSignDefaultsSection, &d, sizeof d);
    EXPECT_FLOAT_EQ(V(d.Value185), 4);
    EXPECT_FLOAT_EQ(V(d.Value189), 2);
    // The replacement must not leave a file of this name behind.
    EXPECT_FALSE(test::PosixFileExists(Path("HS01.TMP~")));
}

TEST_F(DistanceScalesTest, TheCapHeightCaptionsFollowTheLanguage) {
    LoadParamStore();
    test::SetUpDialogScreen();
    // In the German caption the literal is split after DF because the following "e" would
    // otherwise be read as part of the hex escape.
    const struct {
        const char* language;
        std::vector<std::string> captions;  // Windows code page
    } cases[] = {{"EN", {"Cap height large font [mm]:", "Cap height small font [mm]:"}},
                 {"DE", {"Versalh\xF6he gro\xDF" "e Schrift  [mm]:", "Versalh\xF6he kleine Schrift [mm]:"}}};
    for (const auto& c : cases) {
        test::UseMessagesOf(c.language);
        std::string drawn;  // field captions come a character at a time
        platform::script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text; });
        // Esc is enough here, since the captions are drawn before the form closes, and it makes
        // AskCapHeights return false.
        test::QueueStages({test::Type(27)});
        float large = 0, small = 0;
        EXPECT_FALSE(AskCapHeights(large, small));
        test::FinishStages();
        // The watcher holds a reference to drawn, which ends with this pass of the loop, so it has
        // to be removed first.
        platform::script::SetTextDrawnWatcher(nullptr);
        for (const std::string& caption : c.captions)
            EXPECT_NE(drawn.find(caption), std::string::npos) << c.language << ": " << caption;
    }
}

}  // namespace
}  // namespace zevo

#include "editing/DrawingArrays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/RecordFiles.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "core/MainWindow.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ReadRecordFile;
using test::WriteRecordFile;

constexpr int kIdOk = 1;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// Builds the expected copy independently of the code under test: X and Y move for the listed ops,
// and other records stay as they are. Path2 shifted by (10, 0) turns R(27, 0, 0) into R(27, 10, 0)
// but keeps R(13, 2, 2, 1). The list is taken by value, so the caller's records stay unchanged.
std::vector<TVectorRecord> Shifted(std::vector<TVectorRecord> records, float dx, float dy) {
    for (TVectorRecord& r : records) {
        if (r.Op == 1 || r.Op == 5 || r.Op == 10 || r.Op == 11 || r.Op == 12 || r.Op == 27) {
            r.X = r.X + dx;
            r.Y = r.Y + dy;
        }
    }
    return records;
}

std::vector<TVectorRecord> Path2() {
    return {R(11, 1, 1), R(10, 4, 1), R(10, 4, 3, -1), R(13, 2, 2, 1), R(128, 3, 0), R(27, 0, 0)};
}

// A tool head of 12 records as a generated path begins with.
std::vector<TVectorRecord> ToolHead() {
    std::vector<TVectorRecord> head = {R(1, 1, 1, 5), R(5, 4, 3, 1), R(6, 1, 0), R(7, 1, 1)};
    // Ops 150 to 157 add 8 records to the 4 above, which gives the 12 that the work layer test
    // skips.
    for (uint8_t o = 150; o <= 157; ++o) head.push_back(R(o, 0.5f, 0.25f, 3));
    return head;
}

std::string Message(int16_t number) { return DosTextToAnsi(GetMessageText(number, -79)); }

// A sign text line with a text, 5 mm high, at (x, y).
TTextLine TextLine(const std::string& text, float x, float y) {
    TTextLine line{};
    line.X = x;
    line.Y = y;
    line.Height = 5;
    line.WidthFactor = 1;
    line.Kind = 'V';
    line.Case = 'G';
    line.Alignment = 12 | (1 << 6);
    line.Direction = 'N';
    line.Text = text;
    return line;
}

class DrawingArraysTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        ScriptedViewTest::SetUp();
        // BoxTexts counts from this mark, so boxes shown earlier don't appear in a test's result.
        boxMark_ = script::BoxesShown().size();
        MeasureTextLineTestSeam = [](const TSignParams&, TTextLine& line, float& height, float& width) {
            height = line.Height;
            width = line.Height * static_cast<float>(line.Text.size());
        };
        OutputTextLineTestSeam = [](const TSignParams&, TTextLine&, const TTextLineFrame&, uint8_t) {};
        // 2^40 free bytes keep the disk check out of the way unless a test sets its own figure.
        ArrayDiskFreeTestSeam = [](int16_t) { return int64_t{1} << 40; };
    }
    void TearDown() override {
        // The seams are globals and outlive the test object, so they are cleared for the tests
        // that follow.
        MeasureTextLineTestSeam = nullptr;
        OutputTextLineTestSeam = nullptr;
        ArrayDiskFreeTestSeam = nullptr;
        ScriptedViewTest::TearDown();
    }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        const auto& boxes = script::BoxesShown();
        for (size_t i = boxMark_; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
        return texts;
    }
    // "HS01.TMP" with the header (serial step 1) and the lines; the second of each pair
    // false writes the line inactive (empty text).
    void WriteSignText(const std::vector<TTextLine>& lines) {
        TSignParams header{};
        header.LineCount = static_cast<int16_t>(lines.size());
        header.Nr = 1;
        std::vector<uint8_t> bytes(kSignParamsSize);
        std::memcpy(bytes.data(), &header, kSignParamsSize);
        for (const TTextLine& l : lines) {
            const size_t at = bytes.size();
            bytes.resize(at + kTextLineRecordSize, 0);
            std::memcpy(bytes.data() + at, &l, kTextLineSize);
        }
        test::WriteFileBytes(Path(kSignTextFile), bytes);
    }
    std::pair<TSignParams, std::vector<TTextLine>> ReadSignText() {
        std::vector<uint8_t> bytes = test::ReadFileBytes(Path(kSignTextFile));
        TSignParams header{};
        std::vector<TTextLine> lines;
        // A file too short for the header gives a zeroed header and no lines. Otherwise LineCount
        // decides how many lines are read, not the file length.
        if (bytes.size() < static_cast<size_t>(kSignParamsSize)) return {header, lines};
        std::memcpy(&header, bytes.data(), kSignParamsSize);
        for (int i = 0; i < header.LineCount; ++i) {
            TTextLine l{};
            std::memcpy(&l, bytes.data() + kSignParamsSize + static_cast<size_t>(i) * kTextLineRecordSize,
                        kTextLineSize);
            lines.push_back(l);
        }
        return {header, lines};
    }

private:
    size_t boxMark_ = 0;
};

// Cells are (column, row) from 0. In a row both numbers grow together, so the offset of copy n is
// n times both steps. Tiles run forwards in row 0 and back in row 1: 3 x 2 gives (1,0), (2,0),
// then (2,1), (1,1), (0,1). Without the origin (0,0) is left out, so a row of 1 yields nothing.
TEST(DrawingArrayCellsTest, RowsAndSerpentineTilesInTheirOrder) {
    using Cells = std::vector<std::pair<int, int>>;
    struct {
        const char* what;
        uint8_t kind;
        int16_t columns, rows;
        bool withOrigin;
        Cells cells;
    } cases[] = {
        {"row of 3", kArrayRow, 3, 1, false, {{1, 1}, {2, 2}}},
        {"row of 3 with the drawing's own place", kArrayRow, 3, 1, true, {{0, 0}, {1, 1}, {2, 2}}},
        {"tiles 3 x 2", kArrayTiles, 3, 2, false, {{1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}},
        {"tiles 2 x 3 with origin", kArrayTiles, 2, 3, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}},
        {"row of 1", kArrayRow, 1, 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cells got;
        for (const TArrayCell& cell : DrawingArrayCells(c.kind, c.columns, c.rows, c.withOrigin))
            got.emplace_back(cell.Column, cell.Row);
        EXPECT_EQ(got, c.cells);
    }
}

TEST_F(DrawingArraysTest, TilesOfLayerFilesAreAppendedToEveryLayerInTheSerpentineOrder) {
    const std::vector<TVectorRecord> layer2 = {R(11, 0, 0), R(10, 2, 0)};
    WriteRecordFile(Path("Layer0.TMP"), Path2());
    WriteRecordFile(Path("Layer2.TMP"), layer2);
    UpdateLayerRecordCounts();
    MakeDrawingArrayCopies(kArrayTiles, kArrayLayerFiles, 10, 20, 3, 2);
    // Cell times step: (2,1) with steps 10 and 20 lands at (20, 20). The order matters, because
    // the copies are compared in file order.
    const std::pair<float, float> offsets[] = {{10, 0}, {20, 0}, {20, 20}, {10, 20}, {0, 20}};
    std::vector<TVectorRecord> want0 = Path2(), want2 = layer2;
    for (const auto& [dx, dy] : offsets) {
        for (const auto& r : Shifted(Path2(), dx, dy)) want0.push_back(r);
        for (const auto& r : Shifted(layer2, dx, dy)) want2.push_back(r);
    }
    test::ExpectRecordsNear(ReadRecordFile(Path("Layer0.TMP")), want0, 1e-4);
    test::ExpectRecordsNear(ReadRecordFile(Path("Layer2.TMP")), want2, 1e-4);
    // The count in memory must follow the file: 6 records and 5 copies of 6 make 36.
    EXPECT_EQ(LayerRecordCount[0], static_cast<int32_t>(want0.size()));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DrawingArraysTest, WorkLayerToolHeadsAreNotRepeated) {
    std::vector<TVectorRecord> work = ToolHead();
    for (const auto& r : Path2()) work.push_back(r);
    work.push_back(R(9, 0, 0));
    WriteRecordFile(Path("WLayer3.TMP"), work);
    MakeDrawingArrayCopies(kArrayRow, kArrayWLayerFiles, 10, 0, 3, 1);
    // 12 head records, 6 of the path and the op-9 record make 19. Copies take the last 7, so the
    // file ends up with 19 + 2 x 7 = 33 records.
    std::vector<TVectorRecord> body(work.begin() + 12, work.end());
    std::vector<TVectorRecord> want = work;
    for (float dx : {10.0f, 20.0f})
        for (const auto& r : Shifted(body, dx, 0)) want.push_back(r);
    test::ExpectRecordsNear(ReadRecordFile(Path("WLayer3.TMP")), want, 1e-4);
}

TEST_F(DrawingArraysTest, SignTextLinesAreRepeatedWithSuccessiveSerialNumbers) {
    // The empty text in the middle makes an inactive line, which is dropped: 2 lines in 3 places
    // give 6. The step of 1 in the header raises 0007 to 0008 and 0009.
    WriteSignText({TextLine("Nr \b0007", 1, 2), TextLine("", 0, 0), TextLine("Plain", 1, 10)});
    MakeDrawingArrayCopies(kArrayRow, kArrayNoFiles | kArraySignTexts, 10, 0, 3, 1);
    const auto [header, lines] = ReadSignText();
    const int16_t count = header.LineCount;
    ASSERT_EQ(count, 6);
    const char* texts[] = {"Nr \b0007", "Plain", "Nr \b0008", "Plain", "Nr \b0009", "Plain"};
    const float xs[] = {1, 1, 11, 11, 21, 21};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[static_cast<size_t>(i)].Text.str(), texts[i]);
        const float x = lines[static_cast<size_t>(i)].X;
        EXPECT_FLOAT_EQ(x, xs[i]);
    }
    const int16_t current = SignParams.LineCount;
    EXPECT_EQ(current, 6);
    EXPECT_EQ(CurrentTextLineNumber, 1);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DrawingArraysTest, MoreThan4000LinesAreCutTo4000WithMessage1920) {
    WriteSignText({TextLine("A", 0, 0), TextLine("B", 0, 6)});
    script::PushBoxAnswer(kIdOk);
    // 50 x 41 = 2050 cells of 2 lines would make 4100 lines, 100 above the limit.
    MakeDrawingArrayCopies(kArrayTiles, kArrayNoFiles | kArraySignTexts, 10, 10, 50, 41);
    const auto [header, lines] = ReadSignText();
    (void)lines;
    const int16_t count = header.LineCount;
    EXPECT_EQ(count, 4000);
    EXPECT_GT(test::ReadFileBytes(Path(kSignTextFile)).size(),
              static_cast<size_t>(kSignParamsSize + 4000 * kTextLineRecordSize));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(1920)});
}

TEST_F(DrawingArraysTest, NothingToRepeatGivesMessage42AndTooLittleDiskGives59) {
    script::PushBoxAnswer(kIdOk);
    // This test has written no work layer file yet, so there is nothing to repeat.
    MakeDrawingArray(kArrayRow, kArrayWLayerFiles);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{DosTextToAnsi(GetMessageText(42, -39))});

    BeginCommandMessages();
    WriteRecordFile(Path("Layer0.TMP"), Path2());
    UpdateLayerRecordCounts();
    // 6 records in 3 copies: 234 bytes must stay below what is free less 400 KB.
    ArrayDiskFreeTestSeam = [](int16_t) { return int64_t{409600 + 234}; };
    script::PushBoxAnswer(kIdOk);
    MakeDrawingArrayCopies(kArrayRow, kArrayLayerFiles, 10, 0, 3, 1);
    // BoxTexts still holds message 42 from the first part, so 2 means one new box.
    EXPECT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(test::RecordBytes(ReadRecordFile(Path("Layer0.TMP"))), test::RecordBytes(Path2()));
    // One byte more is enough: 6 records x 3 places x 13 bytes = 234, and 235 remain after the
    // 409600 bytes are held back. An equal amount was refused above.
    ArrayDiskFreeTestSeam = [](int16_t) { return int64_t{409600 + 235}; };
    MakeDrawingArrayCopies(kArrayRow, kArrayLayerFiles, 10, 0, 3, 1);
    EXPECT_EQ(ReadRecordFile(Path("Layer0.TMP")).size(), 3 * Path2().size());
}

// The form starts in its first field: each value is typed, Enter goes on, F1 confirms.
void TypeForm(const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        script::TypeText(values[i]);
        // No Enter follows the last value, since F1 confirms the form from that field.
        if (i + 1 < values.size()) script::TypeChar('\r');
    }
    script::PressKey(platform::VK_F1);
}

TEST_F(DrawingArraysTest, TheMenuChoosesARowOrTilesOfTheLayers) {
    struct {
        const char* what;
        int item;  // 0: the menu is cancelled
        std::vector<std::string> typed;
        std::vector<std::pair<float, float>> offsets;
    } cases[] = {
        {"row of 3", 1, {"3", "10", "0"}, {{10, 0}, {20, 0}}},
        {"tiles 2 x 2", 2, {"2", "2", "10", "5"}, {{10, 0}, {10, 5}, {0, 5}}},
        {"cancelled", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRecordFile(Path("Layer0.TMP"), Path2());
        UpdateLayerRecordCounts();
        CursorX = 400;
        CursorY = 300;
        // The click is placed relative to the cursor set above, with menu rows 21 apart: item 1 is
        // hit at y = 306 and item 2 at 327. The cancelling right click uses the place of item 1.
        const int cx = 400 + 12, cy = 300 - 32 + 28 + 21 * ((c.item == 0 ? 1 : c.item) - 1) + 10;
        script::Click(c.item == 0 ? script::Button::Right : script::Button::Left, cx, cy);
        if (c.item != 0) TypeForm(c.typed);
        ShowDrawingArrayMenu(kArrayLayerFiles);
        std::vector<TVectorRecord> want = Path2();
        for (const auto& [dx, dy] : c.offsets)
            for (const auto& r : Shifted(Path2(), dx, dy)) want.push_back(r);
        test::ExpectRecordsNear(ReadRecordFile(Path("Layer0.TMP")), want, 1e-4);
        // Input that a case has not used must not reach the next one.
        test::DrainScript();
    }
}

// Digits behind the backspace are read as a number, and their width is a minimum: 0009 becomes
// 0010, 99 grows to 100, and -05 with step -1 gives -06. With no digits the number counts as 0, so
// step 3 turns "ab" behind the mark into "3ab". A text without the mark stays unchanged.
TEST(SerialNumberTest, TheNumberBehindTheBackspaceAdvancesByTheStepKeepingItsWidth) {
    struct {
        const char* text;
        int32_t step;
        const char* want;
    } cases[] = {
        {"A\b0007", 1, "A\b0008"},
        {"A\b0009x", 1, "A\b0010x"},
        {"\b99", 1, "\b100"},
        {"\b-3", 2, "\b-1"},
        {"\b-05", -1, "\b-06"},
        {"no mark 12", 1, "no mark 12"},
        {"empty\b", 5, "empty\b5"},
        {"x\bab", 3, "x\b3ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ShortString<100> text(c.text);
        AdvanceSerialNumber(text, c.step);
        EXPECT_EQ(text.str(), c.want);
    }
}

}  // namespace
}  // namespace zevo

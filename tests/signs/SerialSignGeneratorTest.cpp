// Serial sign generation: the grid of sign cells, the text block, the borders, the lines of
// each sign in "HS01.TMP" (modes 1 and 2) and the overflow question.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "signs/SerialSignGenerator.h"
#include "signs/SerialSignText.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Letters 2 mm wide at width factor 1; nothing drawn.
void DrawNoLetters(const TSignParams&, TTextLine&, const TTextLineFrame&, uint8_t) {}
// Bases the width on the character count and the width factor alone, so overflow can be worked out
// by hand: 12 letters measure 24 mm at factor 1 and 12 mm at factor 0.5. The height is the line's
// own, so the block arithmetic in the tests needs no font either.
void MeasureTwoMillimetres(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = 2.0f * static_cast<float>(line.Text.size()) * line.WidthFactor;
}

// A packed field by value (the test macros bind references).
template <typename T>
T V(T value) {
    return value;
}

// Sets only the far corner. X1 and Y1 keep the defaults of TWorldRect, and the expected cells rely
// on these being 0.
TWorldRect Plate(float w, float h) {
    TWorldRect r;
    r.X2 = w;
    r.Y2 = h;
    return r;
}

// One text line record of the file. The two parts lie one after the other there and are copied
// separately, so the layout of this struct in memory does not have to match the file.
struct TWrittenLine {
    TTextLine Line;
    TTextLineFrame Frame;
};

// The default layout is a 200 x 100 plate with 50 x 20 signs and no gaps or margins, which gives 4
// columns and 5 rows. That is just the 20 signs of Count, so a test that wants the grid to be the
// limit has to change the sizes.
class SerialSignGeneratorTest : public test::ProgramFolderTest {
protected:
    // The stored settings are read first and the fields the tests depend on are set afterwards; in
    // the other order the read would replace them. Plate, layer limit and seams are globals that
    // BuildSerialSigns and the drawing code use, so they must be in place before a build.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        OutputTextLineTestSeam = DrawNoLetters;
        MeasureTextLineTestSeam = MeasureTwoMillimetres;
        PlateRect = Plate(200, 100);
        MaxLayer = 10;
        ReadSerialSignParams(params);
        params.Width = 50;
        params.Height = 20;
        // Margins are percentages of the sign size, not millimetres; at 0 the data frame is the
        // whole sign cell.
        params.Margins.X1 = params.Margins.Y1 = params.Margins.X2 = params.Margins.Y2 = 0;
        params.GapX = params.GapY = 0;
        params.Count = 20;
        params.LinesPerSign = 3;
        params.FillOrder = 0;
        params.Template.Height = 4;
        // Height 4 and spacing 15 give a pitch of 4 x 15 / 10 = 6 mm from line to line. Three
        // lines then need 4 + 2 x 6 = 16 mm and fit into the 20 mm sign.
        params.Template.LineSpacing = 15;
        // The value is 2 x 64 + 26: the upper two bits carry the vertical part, the lower six the
        // horizontal one.
        params.Template.Alignment = 154;  // centred, middle
        params.Template.WidthFactor = 1;
    }
    void TearDown() override {
        OutputTextLineTestSeam = nullptr;
        MeasureTextLineTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Each line gets its own CR LF, the last one too, so an empty string in the list becomes an
    // empty line of the table and not a missing one.
    void WriteTable(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        test::WriteFileText(Path(kSerialTextFile), text);
    }
    // The header and the lines of "HS01.TMP".
    std::vector<TWrittenLine> WrittenLines(TSignParams* header = nullptr) {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
        EXPECT_GE(bytes.size(), size_t(kSignParamsSize));
        TSignParams head{};
        // Copying the bytes avoids reading the packed header through a pointer into the byte
        // buffer, where its alignment is not guaranteed.
        std::memcpy(&head, bytes.data(), kSignParamsSize);
        if (header != nullptr) *header = head;
        std::vector<TWrittenLine> lines;
        // The records follow the header without a gap. The condition lets only whole records
        // through, so a cut-off last one is left out and shows up in the count check below.
        for (size_t at = kSignParamsSize; at + kTextLineRecordSize <= bytes.size(); at += kTextLineRecordSize) {
            TWrittenLine w;
            // Within a record the text line comes first and its frame follows directly after
            // kTextLineSize bytes.
            std::memcpy(&w.Line, bytes.data() + at, kTextLineSize);
            std::memcpy(&w.Frame, bytes.data() + at + kTextLineSize, kTextLineFrameSize);
            lines.push_back(w);
        }
        // Checked on each call, so the tests that use this helper also prove that the line count
        // in the header was brought up to date after the lines were written.
        EXPECT_EQ(lines.size(), size_t(head.LineCount)) << "every counted line is in the file";
        return lines;
    }
    TSerialSignParams params{};
};

// Checks the grid size and the place of single cells for both fill orders. The gap belongs to the
// pitch and counts behind the last sign too: on a 100 mm plate, 30 mm signs with 5 mm gaps give
// 100 / 35, so 2 columns, although three signs and two gaps would add up to exactly 100.
TEST_F(SerialSignGeneratorTest, CellsOfTheGrid) {
    struct Case {
        const char* name;
        float plateW, plateH, w, h, gapX, gapY;
        uint8_t fill;
        int columns, rows;
        // Both are counted from 0, and row 0 is the row filled first: the top one with fill order
        // 0, the bottom one with fill order 1. In the gap case row 3 therefore has its top edge at
        // 100 - 3 x 25 = 25, and column 1 starts at 35.
        int row, column;
        float x1, y2;  // of that cell
    } cases[] = {
        {"top down, sign 5 starts row 2", 200, 100, 50, 20, 0, 0, 0, 4, 5, 1, 0, 0, 80},
        {"bottom up, first row", 300, 90, 60, 30, 0, 0, 1, 5, 3, 0, 0, 0, 30},
        {"bottom up, second row", 300, 90, 60, 30, 0, 0, 1, 5, 3, 1, 4, 240, 60},
        {"gaps enter the pitch", 100, 100, 30, 20, 5, 5, 0, 2, 4, 3, 1, 35, 25},
    };
    // Every size, gap and fill order is set anew in each round, so no case depends on the one
    // before it.
    for (const Case& c : cases) {
        params.Width = c.w;
        params.Height = c.h;
        params.GapX = c.gapX;
        params.GapY = c.gapY;
        params.FillOrder = c.fill;
        const TWorldRect plate = Plate(c.plateW, c.plateH);
        const TSignGrid grid = SerialSignGrid(params, plate);
        EXPECT_EQ(grid.Columns, c.columns) << c.name;
        EXPECT_EQ(grid.Rows, c.rows) << c.name;
        const TWorldRect cell = SerialSignCell(params, plate, c.row, c.column);
        EXPECT_FLOAT_EQ(V(cell.X1), c.x1) << c.name;
        EXPECT_FLOAT_EQ(V(cell.Y2), c.y2) << c.name;
        // The cell is the sign itself: the gaps move it but do not make it wider or higher.
        EXPECT_FLOAT_EQ(cell.X2 - V(cell.X1), c.w) << c.name;
        EXPECT_FLOAT_EQ(V(cell.Y2) - cell.Y1, c.h) << c.name;
    }
}

// A positive spacing is a factor in tenths of the letter height, a negative one a fixed gap
// between the lines. Both settings here give 16 mm: 4 + 2 x (4 x 1.5) and 3 x 4 + 2 x 2.
TEST_F(SerialSignGeneratorTest, TextBlockWithSpacingAsFactorOrGap) {
    TTextLine line = params.Template;
    line.Height = 4;
    line.LineSpacing = 15;
    EXPECT_FLOAT_EQ(TextBlockHeight(3, line), 16.0f);
    line.LineSpacing = -2;
    EXPECT_FLOAT_EQ(TextBlockHeight(3, line), 16.0f);
    // With one line there is nothing to space, so the block is just the letter height.
    EXPECT_FLOAT_EQ(TextBlockHeight(1, line), 4.0f);
}

// The template's line spacing is read as stored, a negative one being a gap in mm between
// the lines of a sign; the other fields of the template are repaired as a text line's.
TEST_F(SerialSignGeneratorTest, TheStoredTemplateKeepsANegativeLineSpacing) {
    struct Case {
        // The limit is tested on both sides: -10000 is still kept, while -10001 falls back to 15,
        // as NaN does.
        float stored, read;
    } cases[] = {{-3.5f, -3.5f}, {-10000.0f, -10000.0f}, {20.0f, 20.0f}, {NAN, 15.0f}, {-10001.0f, 15.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        params.Template.LineSpacing = c.stored;
        // An alignment of 0 is stored on purpose, to show that the rest of the template is still
        // repaired: it reads back as 90, that is 64 + 26, baseline and centred.
        params.Template.Alignment = 0;
        WriteSerialSignParams(params);
        TSerialSignParams read{};
        ReadSerialSignParams(read);
        EXPECT_EQ(V(read.Template.LineSpacing), c.read);
        EXPECT_EQ(V(read.Template.Alignment), 90);
    }
}

// Compares the records that each border kind appends to a layer file. In the expected lists a
// record with Op 11 opens each stroke and those with Op 10 continue it. A corner point is thus a
// stroke that ends where it began, and the frame returns to its first corner to close.
TEST_F(SerialSignGeneratorTest, BorderRecords) {
    struct Case {
        const char* name;
        int16_t kind;
        TWorldRect rect;
        // The corner marks have one length for both directions. For the 6 x 20 sign it is 2.7,
        // which is 45 % of the narrow side and leaves 0.6 between the marks at 2.7 and 3.3. On the
        // 50 x 20 sign the length is 5.
        std::vector<TVectorRecord> records;
    };
    auto r = [](float x1, float y1, float x2, float y2) {
        TWorldRect w;
        w.X1 = x1, w.Y1 = y1, w.X2 = x2, w.Y2 = y2;
        return w;
    };
    const std::vector<Case> cases = {
        {"frame", kBorderFrame, r(0, 0, 10, 5),
         {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 5, 0}, {10, 0, 5, 0}, {10, 0, 0, 0}}},
        {"corner marks of a 6 x 20 sign are 2.7 long", kBorderCorners, r(0, 0, 6, 20),
         {{11, 2.7f, 0, 0}, {10, 0, 0, 0}, {10, 0, 2.7f, 0},
          {11, 3.3f, 0, 0}, {10, 6, 0, 0}, {10, 6, 2.7f, 0},
          {11, 3.3f, 20, 0}, {10, 6, 20, 0}, {10, 6, 17.3f, 0},
          {11, 2.7f, 20, 0}, {10, 0, 20, 0}, {10, 0, 17.3f, 0}}},
        {"corner marks of a 50 x 20 sign are 5 long", kBorderCorners, r(0, 0, 50, 20),
         {{11, 5, 0, 0}, {10, 0, 0, 0}, {10, 0, 5, 0},
          {11, 45, 0, 0}, {10, 50, 0, 0}, {10, 50, 5, 0},
          {11, 45, 20, 0}, {10, 50, 20, 0}, {10, 50, 15, 0},
          {11, 5, 20, 0}, {10, 0, 20, 0}, {10, 0, 15, 0}}},
        {"corner points", kBorderPoints, r(1, 2, 3, 4),
         {{11, 1, 2, 0}, {10, 1, 2, 0}, {11, 3, 2, 0}, {10, 3, 2, 0},
          {11, 3, 4, 0}, {10, 3, 4, 0}, {11, 1, 4, 0}, {10, 1, 4, 0}}},
        {"kind 4 is none of these", 4, r(0, 0, 10, 5), {}},
    };
    for (const Case& c : cases) {
        const std::string name = WorkFolder + "border.TMP";
        // AppendSignBorder adds to the file, so each case has to start from an empty one;
        // otherwise the records of the previous kind would be counted as well.
        CreateEmptyFile(name);
        AppendSignBorder(c.kind, name, 3, c.rect);
        const std::vector<TVectorRecord> got = LoadVectorRecords(name);
        // Fatal on purpose: the loop below indexes both lists with the same counter.
        ASSERT_EQ(got.size(), c.records.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(V(got[i].Op), V(c.records[i].Op)) << c.name << " " << i;
            // Coordinates such as 17.3 are results of float arithmetic, so they are compared with
            // a tolerance. Op and Z are compared exactly.
            EXPECT_NEAR(V(got[i].X), V(c.records[i].X), 1e-4) << c.name << " " << i;
            EXPECT_NEAR(V(got[i].Y), V(c.records[i].Y), 1e-4) << c.name << " " << i;
            EXPECT_EQ(V(got[i].Z), 0.0f) << c.name << " " << i;
        }
    }
}

// In mode 1 the table itself holds the finished lines. The line ".x" is passed over without using
// a slot and ".p" ends the sign early, so sign 1 gets A and B, and C moves on to sign 2.
TEST_F(SerialSignGeneratorTest, ModeOneGivesEachSignItsGroup) {
    WriteTable({"A", ".x", "B", ".p", "C"});
    BuildSerialSigns(params, 1);
    // Count asks for 20 signs, but the table is used up after two, and the build stops there.
    EXPECT_EQ(SerialSignRun.Counter, 2);
    const std::vector<TWrittenLine> lines = WrittenLines();
    ASSERT_EQ(lines.size(), 3u);
    // Sign 1 in (0, 80)-(50, 100): block of 2 lines 4 + 6 = 10, u = (80 + 100 + 10 + 4) / 2.
    EXPECT_EQ(lines[0].Line.Text.str(), "A");
    EXPECT_FLOAT_EQ(V(lines[0].Line.X), 25);
    // Y is the anchor of the line in the template's alignment, here its middle: 97 - 4 = 93, so
    // the letters reach from 91 to 95. The next line lies one pitch of 6 lower, at 87.
    EXPECT_FLOAT_EQ(V(lines[0].Line.Y), 93);
    EXPECT_EQ(lines[1].Line.Text.str(), "B");
    EXPECT_FLOAT_EQ(V(lines[1].Line.Y), 87);
    // Sign 2 in (50, 80)-(100, 100) with one line: u = (180 + 4 + 4) / 2.
    EXPECT_EQ(lines[2].Line.Text.str(), "C");
    EXPECT_FLOAT_EQ(V(lines[2].Line.X), 75);
    // From 94 - 4 = 90, the middle of the sign: a shorter block is centred anew in each sign
    // rather than starting at a fixed height.
    EXPECT_FLOAT_EQ(V(lines[2].Line.Y), 90);
}

// The written Y follows the vertical part of the alignment. With top alignment it is the upper
// edge of the line, so the first line sits at 98. With baseline alignment the last line stands on
// the frame bottom at 82 and the one above it at 82 + 6 = 88.
TEST_F(SerialSignGeneratorTest, PlacesByTheTemplatesAlignment) {
    struct Case {
        const char* name;
        // The cases use 3 x 64 for top and 64 for baseline, plus 12 for left, 18 for right and 26
        // for centred.
        uint8_t alignment;
        std::vector<std::string> table;
        float x;
        std::vector<float> ys;
    } cases[] = {
        // Data frame (5, 82)-(45, 98) with margins 10 %.
        {"top left", 3 * 64 + 12, {"A", "B"}, 5, {98, 92}},
        {"baseline right: the block ends on the frame bottom", 64 + 18, {"A", "B"}, 45, {88, 82}},
        {"no vertical part: at the top of the frame", 26, {"A", "B"}, 25, {98, 92}},
        {"an empty first slot moves one pitch, not one height", 3 * 64 + 12, {"", "B"}, 5, {96}},
    };
    // Ten percent of the 50 mm width is 5 and of the 20 mm height is 2, which turns the first cell
    // (0, 80)-(50, 100) into the data frame named above.
    params.Margins.X1 = params.Margins.Y1 = params.Margins.X2 = params.Margins.Y2 = 10;
    params.LinesPerSign = 2;
    // One sign is enough, as the place within the data frame is what is tested; it is the top left
    // cell.
    params.Count = 1;
    for (const Case& c : cases) {
        params.Template.Alignment = c.alignment;
        WriteTable(c.table);
        BuildSerialSigns(params, 1);
        const std::vector<TWrittenLine> lines = WrittenLines();
        // An empty slot writes no record, so the last case expects one line from a table of two.
        ASSERT_EQ(lines.size(), c.ys.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_FLOAT_EQ(V(lines[i].Line.X), c.x) << c.name;
            EXPECT_FLOAT_EQ(V(lines[i].Line.Y), c.ys[i]) << c.name << " line " << i + 1;
        }
    }
}

// In mode 2 the first LinesPerSign lines of the table are the template of every sign, and the
// lines after them are values that the placeholders use up one by one. The number starts with the
// value in the table and rises by one from sign to sign.
TEST_F(SerialSignGeneratorTest, ModeTwoRepeatsTheTemplateWithValuesAndNumbers) {
    params.LinesPerSign = 2;
    // The literal is split after the marker because a hex escape takes in all hex digits that
    // follow; in one piece, "01" would become part of the escape.
    WriteTable({"Name ~", "Nr \xB3" "01", "v1", "v2", "v3", "v4", "v5"});
    BuildSerialSigns(params, 2);
    // Unlike in mode 1, the end of the table does not stop the build: only five values are there,
    // yet all 20 signs are made and the later placeholders are filled with nothing.
    EXPECT_EQ(SerialSignRun.Counter, 20);
    const std::vector<TWrittenLine> lines = WrittenLines();
    ASSERT_EQ(lines.size(), 40u);
    for (int sign = 1; sign <= 20; ++sign) {
        const std::string value = sign <= 5 ? "v" + std::to_string(sign) : "";
        EXPECT_EQ(lines[2 * (sign - 1)].Line.Text.str(), "Name " + value) << "sign " << sign;
        // The two digits of "01" fix the width, so the numbers below ten keep their leading zero.
        const std::string number = (sign < 10 ? "0" : "") + std::to_string(sign);
        EXPECT_EQ(lines[2 * (sign - 1) + 1].Line.Text.str(), "Nr " + number) << "sign " << sign;
    }
}

// The table is cut into signs of two lines. The first number is taken as it stands, and each bare
// marker after it adds the step and keeps the four digits: 0007, 0008, 0009. The numbering is not
// started again for a new sign.
TEST_F(SerialSignGeneratorTest, ModeOneNumbersRunOnAcrossSignsAndSingleBlanksAreNotWritten) {
    params.LinesPerSign = 2;
    params.Count = 3;
    // The single blank takes the second slot of sign 1, so "\xB3" opens sign 2, but no record is
    // written for it: six table lines give five records.
    WriteTable({"K\xB3" "0007", " ", "\xB3", "x", "\xB3", "y"});
    BuildSerialSigns(params, 1);
    TSignParams header{};
    const std::vector<TWrittenLine> lines = WrittenLines(&header);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(V(header.LineCount), 5);
    EXPECT_EQ(lines[0].Line.Text.str(), "K0007");
    EXPECT_EQ(lines[1].Line.Text.str(), "0008");
    EXPECT_EQ(lines[2].Line.Text.str(), "x");
    EXPECT_EQ(lines[3].Line.Text.str(), "0009");
    EXPECT_EQ(lines[4].Line.Text.str(), "y");
}

// A 300 x 90 plate holds 5 columns and 3 rows of 60 x 30 signs. These 15 cells are the limit,
// although both Count and the table offer 20.
TEST_F(SerialSignGeneratorTest, TheGridLimitsTheSignsAndBordersGoToTheirLayer) {
    params.Width = 60;
    params.Height = 30;
    params.FillOrder = 1;
    params.LinesPerSign = 1;
    params.BorderKind = kBorderFrame;
    params.BorderLayer = 2;
    PlateRect = Plate(300, 90);
    // Puts old content into the border layer, so records left standing would raise the count of 75
    // expected below. LayerFileName already contains the folder, which is cut off because Path
    // adds it.
    test::WriteFileBytes(Path(LayerFileName(2).substr(WorkFolder.size())), std::vector<uint8_t>(13 * 3, 0));
    std::vector<std::string> table;
    for (int k = 1; k <= 20; ++k) table.push_back("S" + std::to_string(k));
    WriteTable(table);
    BuildSerialSigns(params, 1);
    EXPECT_EQ(SerialSignRun.Counter, 15);
    const std::vector<TVectorRecord> border = LoadVectorRecords(LayerFileName(2));
    // A frame takes five records, so 15 signs give 75. The running count kept for the layer has to
    // agree with the file.
    ASSERT_EQ(border.size(), 15u * 5) << "the layer was emptied first";
    EXPECT_EQ(LayerRecordCount[2], 75);
    // The first sign: bottom left, its top edge 30 above the plate bottom.
    EXPECT_EQ(V(border[0].Op), 11);
    EXPECT_FLOAT_EQ(V(border[0].X), 0);
    EXPECT_FLOAT_EQ(V(border[0].Y), 0);
    // Record 2 is the corner opposite the start of the frame, so it shows the width and height of
    // the sign at once.
    EXPECT_FLOAT_EQ(V(border[2].X), 60);
    EXPECT_FLOAT_EQ(V(border[2].Y), 30);
    const std::vector<TWrittenLine> lines = WrittenLines();
    ASSERT_EQ(lines.size(), 15u);
    // The table lines S16 to S20 find no cell and are left out.
    EXPECT_EQ(lines[14].Line.Text.str(), "S15");
    // Sign 6 starts the second row, (0, 30)-(60, 60); middle aligned: (30 + 60 + 4 + 4) / 2 - 4.
    EXPECT_NEAR(V(lines[5].Line.Y), 45, 1e-4);
}

// A refused build must leave the previous "HS01.TMP" alone. A file of known size is put there
// first, and its size is compared after each refusal.
TEST_F(SerialSignGeneratorTest, BuildRefusals) {
    // No table: created empty and message 78; nothing else changes.
    test::WriteFileBytes(Path("HS01.TMP"), std::vector<uint8_t>(kSignParamsSize + kTextLineRecordSize, 7));
    // The answer has to be waiting before the build starts, because the message box is answered
    // from the script while BuildSerialSigns is still running.
    script::PushBoxAnswer(1);
    BuildSerialSigns(params, 1);
    EXPECT_TRUE(test::PosixFileExists(Path(kSerialTextFile)));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // Message texts are stored in the DOS code page while the box shows ANSI text, so the expected
    // text is converted before the search.
    EXPECT_NE(script::BoxesShown()[0].text.find(DosTextToAnsi(GetMessageText(kMsgNoSerialText, -40))),
              std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")).size(), size_t(kSignParamsSize + kTextLineRecordSize));
    // A text block higher than the data frame: message 334.
    params.Template.Height = 10;  // 3 lines: 10 + 2 x 15 = 40 > 20
    script::PushBoxAnswer(1);
    BuildSerialSigns(params, 1);
    // The list still contains the box of the first refusal, so two entries mean one new message.
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")).size(), size_t(kSignParamsSize + kTextLineRecordSize));
}

// The button panel of the overflow question, as AskButtonChoice lays it out: the centre of
// button 1 (the left one).
std::pair<int, int> FirstButtonOfOverflowQuestion(const std::string& message) {
    // The panel is measured in columns of 8 pixels, and a started column counts as a whole one: 9
    // pixels take 2 columns.
    auto columns = [](int pixels) { return (pixels + 7) / 8; };
    const std::string captions[3] = {GetMessageText(kMsgOverflowNarrow, -40).substr(0, 16),
                                     GetMessageText(kMsgOverflowSettings, -40).substr(0, 16),
                                     GetMessageText(kMsgOverflowClose, -40).substr(0, 16)};
    int widest = 0;
    for (const std::string& c : captions) widest = std::max(widest, GetLabelTextWidth(c) + 16);
    // The pixel width already includes 16 for the caption's surround, and another 16 are added
    // before rounding. All three buttons share the width of the widest caption.
    const int bw = columns(widest + 16);
    // The panel is as wide as its widest part: the title, the three buttons with 4 columns of
    // space, or one of the message lines measured below.
    int w = std::max(columns(GetLabelTextWidth(GetMessageText(kMsgOverflowTitle, -40).substr(0, 29)) + 24), 3 * bw + 4);
    int lines = 0;
    size_t start = 0;
    // Equality is allowed so that an empty message, or an empty last line after a CR, still counts
    // as a line. The loop then ends through the break.
    while (start <= message.size()) {
        const size_t end = message.find('\r', start);
        const std::string line = message.substr(start, end == std::string::npos ? std::string::npos : end - start);
        w = std::max(w, columns(GetLabelTextWidth(line) + 16));
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const int cx = (GraphicArea.X1 + GraphicArea.X2) / 2, cy = (GraphicArea.Y1 + GraphicArea.Y2) / 2;
    // Half the panel height. The overflow message has five lines, so this is (80 + 94) / 2 = 87
    // pixels above and below the centre.
    const int h = (16 * lines + 94) / 2;
    // The width w is in columns of 8 pixels, so 4 x w is half the panel in pixels. From the left
    // edge it is 8 pixels to the button and 4 x bw to its middle. The click in the overflow test
    // misses the button if AskButtonChoice changes this layout.
    return {cx - 4 * w + 8 + 4 * bw, cy + h - 1 - 20};
}

// GenerateSerialSigns repeats the build as long as the answers ask for it. It returns true when
// the panel is to close, and reports through its last argument whether the user edited the
// settings.
TEST_F(SerialSignGeneratorTest, OverflowAnswersNarrowTheTemplateOrClose) {
    // 12 letters of 2 mm in a 20 mm frame: ratio 24.001 / 20.
    params.Width = 20;
    params.Count = 2;
    params.LinesPerSign = 1;
    WriteTable({"ABCDEFGHIJKL", "ABCDEFGHIJKL"});
    // The text is put together just as the question shows it, starting with the 2 overflowing
    // lines, because its longest line can decide the width of the panel and so the place of the
    // button.
    std::string message = "2 " + GetMessageText(kMsgOverflowLines, -40);
    for (int k = 0; k < 4; ++k) message += "\r" + GetMessageText(static_cast<int16_t>(kMsgOverflowText1 + k), -40);
    const auto [bx, by] = FirstButtonOfOverflowQuestion(message);
    // Answer 1 narrows the template and builds again without overflow.
    test::QueueStages({test::ClickAt(bx, by)});
    bool changed = false;
    EXPECT_TRUE(GenerateSerialSigns(params, 1, changed));
    // Narrowing changes and stores the width factor but does not count as a change made by the
    // user.
    EXPECT_FALSE(changed);
    // The factor is the inverse of the overflow ratio. At 0.8333 the 24 mm text measures just
    // under 20 mm, so the second build has no overflow left.
    EXPECT_NEAR(V(params.Template.WidthFactor), 20.0f / 24.001f, 1e-6);
    EXPECT_EQ(SerialSignRun.Overflows, 0);
    TSerialSignParams stored{};
    ReadSerialSignParams(stored);
    EXPECT_FLOAT_EQ(V(stored.Template.WidthFactor), V(params.Template.WidthFactor)) << "stored after the build";
    test::FinishStages();

    // F2 answers 3: the panel closes; Esc (0) ends with the panel open.
    params.Template.WidthFactor = 1;
    test::QueueStages({test::Key(platform::VK_F1 + 1)});
    EXPECT_TRUE(GenerateSerialSigns(params, 1, changed));
    EXPECT_FLOAT_EQ(V(params.Template.WidthFactor), 1);
    test::QueueStages({test::Type(27)});
    EXPECT_FALSE(GenerateSerialSigns(params, 1, changed));
    EXPECT_FALSE(changed);

    // F1 answers 2: the settings form (row 23, the width factor, set to 0.5), then a build
    // without overflow; the settings count as changed.
    std::vector<test::UserStage> stages = {test::Key(platform::VK_F1)};
    // Without a border the layer row is passed over, so 16 presses lead from row 2 to row 23.
    for (int k = 0; k < 16; ++k) stages.push_back(test::Key(platform::VK_DOWN));
    for (char c : std::string("0.5\r")) stages.push_back(test::Type(static_cast<uint8_t>(c)));
    stages.push_back(test::Key(platform::VK_F1));
    test::QueueStages(stages);
    EXPECT_TRUE(GenerateSerialSigns(params, 1, changed));
    // Shows that the question and the form took all the keys; a key left over would mean that the
    // script and the dialogs were out of step.
    EXPECT_EQ(test::StagesLeft(), 0u);
    EXPECT_TRUE(changed);
    EXPECT_FLOAT_EQ(V(params.Template.WidthFactor), 0.5f);
    EXPECT_EQ(SerialSignRun.Overflows, 0);
}

TEST_F(SerialSignGeneratorTest, ThePreviewOfTheTableStaysInsideThePanel) {
    TPopupPanel panel;
    panel.X1 = 600;
    panel.X2 = 820;
    panel.Y1 = 100;
    panel.Y2 = 259;
    panel.Rows = 10;
    // The table does not exist yet, and the preview must leave the screen untouched in that case.
    ShowSerialTextPreview(panel);
    EXPECT_FALSE(test::ChangedArea().any) << "no table, no box";
    // Tests both edges: the 80 wide letters would run past the right side, and the 14 lines are
    // more than the 10 rows of 16 pixels between y 100 and 259.
    WriteTable({std::string(80, 'W'), "zwei", "drei", "vier", "f\xFCnf", "sechs", "sieben", "acht", "neun",
                "zehn", "elf", "zw\xF6lf", "dreizehn", "vierzehn"});
    ShowSerialTextPreview(panel);
    const test::TChangedArea area = test::ChangedArea();
    // Without a drawn area the bounds below would say nothing, so the test stops here if nothing
    // was drawn.
    ASSERT_TRUE(area.any);
    EXPECT_GE(area.x1, panel.X1);
    EXPECT_LE(area.x2, panel.X2);
    EXPECT_GE(area.y1, panel.Y1);
    EXPECT_LE(area.y2, panel.Y2);
}

}  // namespace
}  // namespace zevo

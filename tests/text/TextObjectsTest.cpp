#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextObjects.h"
#include "ui/ZoomCommands.h"

namespace zevo {
namespace {

namespace script = platform::script;

// A valid straight line: centred on its baseline at (x, y), 10 mm high, 50 mm wide.
TTextLine MakeLine(float x, float y, uint16_t layer, const std::string& text = "ABC") {
    TTextLine line = test::MakeSignLine(x, y, text, layer);
    line.Alignment = 90;
    return line;
}

// The program folder as a POSIX path.
std::string g_folder;

// The layout of one entry in the file, copied byte for byte in both directions. Line and frame
// must stay in this order and without extra members, or the records after the first are read at
// wrong offsets.
struct Record {
    TTextLine line;
    TTextLineFrame frame;
};

// Writes "HS01.TMP" with the lines; the head counts lineCount lines (their number unless
// given). Frames are filled with a marker that must come back unchanged.
void WriteSignText(const std::vector<TTextLine>& lines, std::optional<int16_t> lineCount = std::nullopt) {
    TSignParams head{};
    InitSignParams(head);
    // A count that differs from the number of records lets a test write a head that contradicts
    // its file.
    head.LineCount = lineCount.value_or(static_cast<int16_t>(lines.size()));
    std::vector<uint8_t> bytes(kSignParamsSize);
    std::memcpy(bytes.data(), &head, kSignParamsSize);
    for (const TTextLine& line : lines) {
        Record r{line, {}};
        std::memset(static_cast<void*>(&r.frame), 0x5A, sizeof r.frame);
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + sizeof r);
    }
    test::WriteFileBytes(g_folder + kSignTextFile, bytes);
}

std::vector<Record> ReadLines() {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(g_folder + kSignTextFile);
    std::vector<Record> out;
    // Steps by whole records behind the head; the condition drops an incomplete record at the end
    // instead of reading past the buffer.
    for (size_t at = kSignParamsSize; at + sizeof(Record) <= bytes.size(); at += sizeof(Record)) {
        Record r;
        std::memcpy(static_cast<void*>(&r), bytes.data() + at, sizeof r);
        out.push_back(r);
    }
    return out;
}

// The outline the font engine would write for an arc line: two records around it.
void OutlineOfArcLine(const TSignParams&, TTextLine& line, const TTextLineFrame&, uint8_t channel) {
    // For the arc line at (200, 0) the two points are (170, -1) and (205, 40), which differ
    // clearly from the box of a straight line.
    RecordBuffer[0] = TVectorRecord{op::ContourStart, line.X - 30, line.Y - 1, 0};
    RecordBuffer[1] = TVectorRecord{op::Point, line.X + 5, line.Y + 40, 0};
    uint16_t written = 0;
    WriteChannel(channel, 2, written);
}

// The width a line stores stands for the measure of its letters.
void MeasureStoredWidth(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = line.Text.len == 0 ? 0.01f : line.Width;
}

class TextObjectsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        g_folder = Folder();
        LoadParamStore();
    }
    void TearDown() override {
        // The seams are globals that outlive the test; left filled, they would replace the real
        // measuring and output in later tests.
        OutputTextLineTestSeam = nullptr;
        MeasureTextLineTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    static TVectorRecord2D P(float x, float y) { return TVectorRecord2D{0, x, y}; }
};

TEST_F(TextObjectsTest, ScalingMovesALineAboutTheFixedPointAndScalesItsHeightByX) {
    WriteSignText({MakeLine(20, 30, 3), MakeLine(20, 30, 4)});
    // Each coordinate moves away from the fixed point by its own factor: x = 10 + (20 - 10) * 2 =
    // 30, y = 10 + (30 - 10) * 0.5 = 20. The height takes the x factor, so 10 becomes 20.
    TransformTextObjects(3, P(10, 10), P(2, 0.5f), kTextScale);
    const auto lines = ReadLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(+lines[0].line.X, 30.0f);
    EXPECT_EQ(+lines[0].line.Y, 20.0f);
    EXPECT_EQ(+lines[0].line.Height, 20.0f);
    EXPECT_EQ(+lines[1].line.X, 20.0f);  // another layer
    EXPECT_EQ(+lines[1].line.Height, 10.0f);
    for (const Record& r : lines) EXPECT_EQ(r.frame.Reserved57[1], 0x5A);  // frames as they were
}

TEST_F(TextObjectsTest, MovesFollowTheLayerArgument) {
    WriteSignText({MakeLine(20, 30, 3), MakeLine(5, 5, 1), MakeLine(7, 7, 3, "")});
    TransformTextObjects(3, P(4, -2), P(4, -2), kTextMove);
    auto lines = ReadLines();
    EXPECT_EQ(+lines[0].line.X, 24.0f);
    EXPECT_EQ(+lines[0].line.Y, 28.0f);
    EXPECT_EQ(+lines[1].line.X, 5.0f);
    EXPECT_EQ(+lines[2].line.X, 7.0f);  // an inactive line stays
    // Layer -1 addresses the lines of all layers, so the line on layer 1 now moves too, from 5 to
    // 6.
    TransformTextObjects(-1, P(1, 1), P(1, 1), kTextMove);
    lines = ReadLines();
    EXPECT_EQ(+lines[0].line.X, 25.0f);
    EXPECT_EQ(+lines[1].line.X, 6.0f);
    TransformTextObjects(-1, P(1, 1), P(1, 1), 2);  // no such kind
    EXPECT_EQ(+ReadLines()[1].line.X, 6.0f);
}

TEST_F(TextObjectsTest, TheLineCountIsBelievedOnlyAsFarAsTheFileHoldsLines) {
    WriteSignText({MakeLine(20, 30, 0), MakeLine(40, 30, 0)}, 900);
    const size_t size = test::ReadFileBytes(g_folder + kSignTextFile).size();
    TransformTextObjects(-1, P(1, 0), P(1, 0), kTextMove);
    EXPECT_EQ(test::ReadFileBytes(g_folder + kSignTextFile).size(), size);
    EXPECT_EQ(+ReadLines()[1].line.X, 41.0f);
    TExtentsPair2D pair{};
    GetTextObjectsBounds(-1, pair);
    EXPECT_EQ(+pair.Min.Op, 1);

    // A negative count means no lines, so the one record in the file stays at 20.
    WriteSignText({MakeLine(20, 30, 0)}, -5);
    TransformTextObjects(-1, P(1, 0), P(1, 0), kTextMove);
    EXPECT_EQ(+ReadLines()[0].line.X, 20.0f);
}

TEST_F(TextObjectsTest, TheBoundsWithoutTextsWithInactiveLinesAndWithStraightAndArcLines) {
    TExtentsPair2D pair{};
    GetTextObjectsBounds(-1, pair);  // no sign text
    // The minimum is larger than the maximum here, so an empty result can be told from a real box
    // and widens correctly when points are added.
    EXPECT_EQ(+pair.Min.X, kEmptyExtent);
    EXPECT_EQ(+pair.Max.X, -kEmptyExtent);

    WriteSignText({MakeLine(20, 30, 0, "")});
    EXPECT_TRUE(HasTextObjects());
    GetTextObjectsBounds(-1, pair);
    // Lines that exist but are inactive give a pair of zeros, Op included, and not the inverted
    // extents of a missing text.
    const TExtentsPair2D zero{};
    EXPECT_EQ(std::memcmp(&pair, &zero, sizeof pair), 0);

    // Straight lines: the boxes of their frames (50 x 10 mm, centred on the baseline).
    MeasureTextLineTestSeam = MeasureStoredWidth;
    WriteSignText({MakeLine(50, 20, 0), MakeLine(100, 60, 2)});
    GetTextObjectsBounds(-1, pair);
    // The boxes are x 25 to 75, y 20 to 30 and x 75 to 125, y 60 to 70; the result is the box
    // around both.
    EXPECT_NEAR(pair.Min.X, 25, 1e-4);
    EXPECT_NEAR(pair.Min.Y, 20, 1e-4);
    EXPECT_NEAR(pair.Max.X, 125, 1e-4);
    EXPECT_NEAR(pair.Max.Y, 70, 1e-4);
    GetTextObjectsBounds(2, pair);
    EXPECT_NEAR(pair.Min.X, 75, 1e-4);
    EXPECT_NEAR(pair.Min.Y, 60, 1e-4);

    // A line on an arc adds its outlines, written into "VekAR2.TMP".
    OutputTextLineTestSeam = OutlineOfArcLine;
    TTextLine arc = MakeLine(200, 0, 1);
    arc.ArcRadius = 40;
    WriteSignText({MakeLine(50, 20, 0), arc});
    GetTextObjectsBounds(-1, pair);
    EXPECT_EQ(+pair.Min.Op, 1);
    EXPECT_NEAR(pair.Min.X, 25, 1e-4);
    EXPECT_NEAR(pair.Min.Y, -1, 1e-4);
    // 205 comes from the outline. Taken as a straight line, the text at x 200 with width 50 would
    // reach 225.
    EXPECT_NEAR(pair.Max.X, 205, 1e-4);
    EXPECT_NEAR(pair.Max.Y, 40, 1e-4);
    // Two records of 13 bytes, one for the op and 12 for three floats.
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR2.TMP")).size(), 26u);

    // The zoom to the extents reads them through its hook.
    ASSERT_TRUE(TextObjectsBoundsHook.IsFilled());
    TExtentsPair2D viaHook{};
    TextObjectsBoundsHook(-1, viaHook);
    EXPECT_EQ(std::memcmp(&viaHook, &pair, sizeof pair), 0);
}

TEST_F(TextObjectsTest, TheQuestionBeforeALayoutChange) {
    test::SetUpDialogScreen();
    script::SetDeliverOnWait(true);
    script::MoveMouse(1000, 700);
    WriteSignText({MakeLine(20, 30, 0)});
    struct Case {
        const char* what;
        test::UserStage stage;
        bool answer;
    };
    const Case cases[] = {{"F1: go on", test::Key(platform::VK_F1), true},
                          {"F2: cancel", test::Key(platform::VK_F1 + 1), false},
                          {"Esc", test::Type(27), false}};
    for (const Case& c : cases) {
        // One input per question: it must be enough to close the question, and F2 and Esc both
        // have to count as no.
        test::QueueStages({c.stage});
        EXPECT_EQ(AskTextIntoGraphic(), c.answer) << c.what;
        test::FinishStages();
    }
    EXPECT_EQ(ReadLines().size(), 1u);  // the texts stay texts
}

}  // namespace
}  // namespace zevo

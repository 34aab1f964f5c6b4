#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/MemoryDrawing.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

constexpr size_t kRecord = sizeof(TVectorRecord);
constexpr int kRecordsPerLine = 3;

// Filled at the moment of the call, so channel and colour are those the output had set for this
// very line.
struct Written {
    float x;
    uint8_t channel;
    uint16_t colour;
};
std::vector<Written>& LinesWritten() {
    // The list outlives a single test, so notes would pile up over a run if SetUp did not clear
    // it.
    static std::vector<Written> written;
    return written;
}

// Stands in for the letters: three records at the line's anchor written to the channel.
void WriteThreeRecords(const TSignParams&, TTextLine& line, const TTextLineFrame&, uint8_t channel) {
    // The note is taken before the channel is looked at, so a line that comes with channel 0 and
    // writes no records is still counted.
    LinesWritten().push_back(Written{line.X, channel, GetDrawColour()});
    if (channel == 0) return;
    // X is the same in all three records, so RecordX of any of them names the line; Y grows by 1,
    // and the first record alone starts with 0.
    for (int i = 0; i < kRecordsPerLine; ++i)
        RecordBuffer[i] = TVectorRecord{static_cast<uint8_t>(i == 0 ? 0 : 1), line.X, line.Y + i, 0};
    uint16_t written = 0;
    WriteChannel(channel, kRecordsPerLine, written);
}
// Returning the stored fields keeps font measuring out of the results.
void MeasureStoredWidth(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = line.Width;
}

class SignTextOutputTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetSignTextDrawing();
        LoadParamStore();
        dc_ = test::OpenMemoryDrawing(400, 300, static_cast<uint16_t>(NumPaletteColours + 1));
        ASSERT_NE(dc_, nullptr);
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
        MaxLayer = 31;
        LinesWritten().clear();
        OutputTextLineTestSeam = WriteThreeRecords;
        MeasureTextLineTestSeam = MeasureStoredWidth;
    }
    void TearDown() override {
        MeasureTextLineTestSeam = nullptr;
        OutputTextLineTestSeam = nullptr;
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    std::vector<uint8_t> LayerBytes(int layer) {
        return test::ReadFileBytes(platform::MapPath(LayerFileName(layer)));
    }
    static float RecordX(const std::vector<uint8_t>& bytes, size_t i) {
        float x = 0;
        // X begins at byte 1, behind the one-byte first field, so it is copied out and not read
        // through a float pointer.
        std::memcpy(&x, bytes.data() + i * kRecord + 1, sizeof x);
        return x;
    }
    static int16_t StoredLineCount() {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(platform::MapPath(SignTextFileName()));
        int16_t count = 0;
        // The count takes the bytes 35 and 36, hence at least 37. A shorter file gives 0 as well,
        // so 0 alone does not prove that a header exists.
        if (bytes.size() >= 37) std::memcpy(&count, bytes.data() + 35, 2);
        return count;
    }

    platform::Dc* dc_ = nullptr;
};

TEST_F(SignTextOutputTest, AppendsToTheLayerFileAndCountsItsRecords) {
    // Layer 2 holds two records already; layer 5 has no file yet.
    std::vector<uint8_t> old(2 * kRecord, 0);
    old[1] = 7;
    test::WriteFileBytes(platform::MapPath(LayerFileName(2)), old);
    // Has to match the two records put into the file by hand, as the output adds to this number: 2
    // + 2 * 3 = 8.
    LayerRecordCount[2] = 2;
    test::WriteSignText({test::MakeSignLine(10, 40, "AB", 2), test::MakeSignLine(20, 30, "CD", 5),
                         test::MakeSignLine(30, 20, "EF", 2)});

    OutputSignTexts(false);

    const std::vector<uint8_t> two = LayerBytes(2);
    ASSERT_EQ(two.size(), (2 + 2 * kRecordsPerLine) * kRecord);
    EXPECT_EQ(two[1], 7);  // what was there stays in front
    EXPECT_EQ(RecordX(two, 2), 10.0f);
    // Lines one and three share layer 2, so the one with X 30 starts at record 2 + 3 = 5; the line
    // for layer 5 between them leaves no gap.
    EXPECT_EQ(RecordX(two, 2 + kRecordsPerLine), 30.0f);
    EXPECT_EQ(LayerRecordCount[2], 2 + 2 * kRecordsPerLine);
    const std::vector<uint8_t> five = LayerBytes(5);
    ASSERT_EQ(five.size(), kRecordsPerLine * kRecord);
    EXPECT_EQ(RecordX(five, 0), 20.0f);
    EXPECT_EQ(LayerRecordCount[5], kRecordsPerLine);

    // Drawn while written, each in its layer's pen colour, through a channel.
    ASSERT_EQ(LinesWritten().size(), 3u);
    EXPECT_NE(LinesWritten()[0].channel, 0);
    EXPECT_EQ(LinesWritten()[0].colour, GetPenColour(2));
    EXPECT_EQ(LinesWritten()[1].colour, GetPenColour(5));
    for (int c = 0; c < 8; ++c) EXPECT_EQ(ChannelKinds[c], 0) << "channel " << c + 1 << " left open";
    EXPECT_EQ(RecordBuffer, nullptr);

    // Without clearing the sign text keeps its lines.
    EXPECT_EQ(StoredLineCount(), 3);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(SignTextOutputTest, ClearAfterwardsEmptiesTheSignText) {
    test::WriteSignText({test::MakeSignLine(10, 40, "AB", 1), test::MakeSignLine(20, 30, "CD", 1)});
    OutputSignTexts(true);
    EXPECT_EQ(LayerRecordCount[1], 2 * kRecordsPerLine);
    // Clearing has to reach the file and the header in memory alike; otherwise saving SignParams
    // later would bring back a count of 2.
    EXPECT_EQ(StoredLineCount(), 0);
    EXPECT_EQ(+SignParams.LineCount, 0);
    EXPECT_FALSE(HasTextLines());
}

TEST_F(SignTextOutputTest, EscStopsTheOutputAndKeepsTheSignText) {
    std::vector<TTextLine> lines;
    for (int i = 0; i < 10; ++i) lines.push_back(test::MakeSignLine(10, 5.0f * static_cast<float>(i), "AB", 4));
    test::WriteSignText(lines);
    // The key is waiting before the output starts, yet seven of the ten lines come out, so the
    // keyboard is not asked before each line. Changing that interval changes the 7 here and the 7
    // * 3 = 21 records.
    PushKey(27);
    platform::script::PushBoxAnswer(platform::IDYES);  // the question whether to stop
    OutputSignTexts(true);
    EXPECT_EQ(LinesWritten().size(), 7u);
    EXPECT_EQ(LayerRecordCount[4], 7 * kRecordsPerLine);  // what was written stays
    // Clearing was asked for, but a stopped output keeps the whole list, the seven lines already
    // written along with the three still to come.
    EXPECT_EQ(StoredLineCount(), 10) << "the lines not written yet are kept";
}

// The first unusable line ends the list: the third line is sound but goes with the second, and the
// file shrinks to the header and one record, 379 + 219 = 598 bytes.
TEST_F(SignTextOutputTest, ADamagedLineEndsTheListAndCutsTheFile) {
    struct Case {
        const char* what;
        void (*spoil)(TTextLine&);
    } cases[] = {
        {"height 0", [](TTextLine& l) { l.Height = 0; }},
        {"layer 51", [](TTextLine& l) { l.Layer = 51; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinesWritten().clear();
        // The output appends, so without this the second case would find 6 records where 3 are
        // expected.
        DeleteFileIfExists(LayerFileName(3));
        std::vector<TTextLine> lines{test::MakeSignLine(10, 40, "AB", 3), test::MakeSignLine(20, 30, "CD", 3),
                                     test::MakeSignLine(30, 20, "EF", 3)};
        c.spoil(lines[1]);
        test::WriteSignText(lines);
        OutputSignTexts(false);
        EXPECT_EQ(test::ReadFileBytes(platform::MapPath(SignTextFileName())).size(),
                  size_t{kSignParamsSize} + kTextLineRecordSize);
        EXPECT_EQ(StoredLineCount(), 1);
        ASSERT_EQ(LinesWritten().size(), 1u);
        EXPECT_EQ(LinesWritten()[0].x, 10.0f);
        EXPECT_EQ(LayerBytes(3).size(), kRecordsPerLine * kRecord);
    }
}

// With no lines to put out, no empty layer file may be left behind.
TEST_F(SignTextOutputTest, NoLinesNoLayerFile) {
    test::WriteSignText({});
    OutputSignTexts(true);
    EXPECT_TRUE(LinesWritten().empty());
    EXPECT_FALSE(FileOrMatchExists(LayerFileName(0)));
    EXPECT_EQ(StoredLineCount(), 0);
}

}  // namespace
}  // namespace zevo

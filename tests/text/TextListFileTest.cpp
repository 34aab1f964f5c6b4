/*
 * Checks the round trip between the lines of a sign and a plain list of their texts. The list goes
 * out to HS05.TMP with one row for each line, numbered if asked, and is read back into the records
 * of HS01.TMP, either replacing the whole sign or updating a range of it. The fixture builds the
 * sign file byte by byte and takes it apart again the same way, so the results do not depend on
 * the program's own reading code. The last test runs the whole path through the scripted editor.
 */
#include "text/TextListFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "text/SignText.h"

namespace zevo {
namespace {

namespace script = platform::script;

// A sign text file of lines with their texts, each 10 mm high with spacing 15 (a pitch of
// 15 mm), one above the other from y = 100, and a frame whose corners are not zero.
class TextListFileTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetSignTextState();
        LoadParamStore();
    }
    void WriteSign(const std::vector<std::string>& texts) {
        TSignParams header{};
        InitSignParams(header);
        header.LineCount = static_cast<int16_t>(texts.size());
        std::vector<uint8_t> bytes(sizeof header);
        std::memcpy(bytes.data(), &header, sizeof header);
        for (size_t i = 0; i < texts.size(); ++i) {
            TTextLine line{};
            SetDefaultTextLine(line);
            line.X = static_cast<float>(i);  // tells the records apart
            line.Y = 100.0f - 15.0f * static_cast<float>(i);
            line.Height = 10.0f;
            line.LineSpacing = 15.0f;
            line.Text = texts[i];
            TTextLineFrame frame{};
            // A corner that is not zero lets a test see that reading the list has cleared the
            // frame.
            frame.Corners[0] = 1.0f;
            const size_t at = bytes.size();
            // Growing the vector may move its bytes, so the place is kept as an offset and data()
            // is asked for again after the resize.
            bytes.resize(at + sizeof line + sizeof frame);
            std::memcpy(bytes.data() + at, &line, sizeof line);
            std::memcpy(bytes.data() + at + sizeof line, &frame, sizeof frame);
        }
        test::WriteFileBytes(Path("HS01.TMP"), bytes);
    }
    struct Record {
        TTextLine line;
        TTextLineFrame frame;
    };
    // Taken from the header alone, while Records counts what the file holds, so a test can check
    // that the two agree.
    int16_t LineCount() {
        TSignParams header{};
        const auto bytes = test::ReadFileBytes(Path("HS01.TMP"));
        std::memcpy(static_cast<void*>(&header), bytes.data(), sizeof header);
        return header.LineCount;
    }
    std::vector<Record> Records() {
        const auto bytes = test::ReadFileBytes(Path("HS01.TMP"));
        std::vector<Record> records;
        // The header takes 379 bytes and a record 219: 160 for the line, the rest for its frame. A
        // shorter remainder at the end is not counted as a record.
        for (size_t at = 379; at + 219 <= bytes.size(); at += 219) {
            Record r{};
            std::memcpy(static_cast<void*>(&r.line), bytes.data() + at, sizeof r.line);
            std::memcpy(static_cast<void*>(&r.frame), bytes.data() + at + 160, sizeof r.frame);
            records.push_back(r);
        }
        return records;
    }
    std::string Sign() const { return WorkFolder + "HS01.TMP"; }
};

TEST_F(TextListFileTest, AnUnchangedNumberedListOfThreeReadsBackTheSameTextsWithoutFrames) {
    // The byte 0x84 is in the DOS code page; in the list the same letter is 0xE4, and reading
    // turns it back.
    WriteSign({"Eins", "Zwei", "Dr\x84i"});
    int32_t count = 0;
    WriteTextListFile(Sign(), true, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(test::ReadFileText(Path("HS05.TMP")), "001:Eins\r\n002:Zwei\r\n003:Dr\xE4i\r\n");
    ReadTextListFile(Sign(), true, true, 0, 4000);
    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].line.Text.str(), "Dr\x84i");  // back in the DOS code page
    for (const Record& r : records) EXPECT_EQ(static_cast<float>(r.frame.Corners[0]), 0.0f);
    EXPECT_EQ(LineCount(), 3);
}

TEST_F(TextListFileTest, ABlankTextStaysOneBlank) {
    // The text of a single control code becomes a blank in the list. A row must not be left empty,
    // since reading skips empty rows and the texts behind it would move up a record.
    WriteSign({"A", "\x01", " "});
    int32_t count = 0;
    WriteTextListFile(Sign(), false, count);
    EXPECT_EQ(test::ReadFileText(Path("HS05.TMP")), "A\r\n \r\n \r\n");
    ReadTextListFile(Sign(), true, false, 0, 4000);
    EXPECT_EQ(Records()[2].line.Text.str(), " ");
}

TEST_F(TextListFileTest, DeletingTheSecondOfThreeLinesInReplaceModeLeavesTwoRecords) {
    WriteSign({"Eins", "Zwei", "Drei"});
    test::WriteFileText(Path("HS05.TMP"), "Eins\r\nDrei\r\n");
    ReadTextListFile(Sign(), true, false, 0, 4000);
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].line.Text.str(), "Drei");
    // Texts go into the records by position, so "Drei" now stands in the record that held "Zwei",
    // whose X is 1.
    EXPECT_EQ(static_cast<float>(records[1].line.X), 1.0f);  // the second record keeps its place and font
    EXPECT_EQ(LineCount(), 2);
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")).size(), 379u + 2 * 219u);
}

TEST_F(TextListFileTest, AnEmptiedListStillWritesOneBlankRecord) {
    WriteSign({"Eins", "Zwei"});
    // Even with no rows the sign keeps one record, and the count in the header follows it.
    test::WriteFileText(Path("HS05.TMP"), "");
    ReadTextListFile(Sign(), true, false, 0, 4000);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].line.Text.str(), " ");
    EXPECT_EQ(LineCount(), 1);
}

TEST_F(TextListFileTest, InUpdateModeTheRecordsTheListNoLongerReachesGetABlank) {
    WriteSign({"Eins", "Zwei", "Drei", "Vier"});
    test::WriteFileText(Path("HS05.TMP"), "Neu\r\n");
    // The list has the three records from index 1 on to fill: "Neu" takes the first and the other
    // two are blanked, not removed, so the count stays 4. "Eins" lies in front of the range.
    ReadTextListFile(Sign(), false, false, 1, 3);
    const auto records = Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].line.Text.str(), "Eins");
    EXPECT_EQ(records[1].line.Text.str(), "Neu");
    EXPECT_EQ(records[2].line.Text.str(), " ");
    EXPECT_EQ(records[3].line.Text.str(), " ");
    EXPECT_EQ(LineCount(), 4);
}

TEST_F(TextListFileTest, ALineAddedAtTheEndCopiesTheLastRecordOnePitchLower) {
    WriteSign({"Eins", "Zwei"});
    test::WriteFileText(Path("HS05.TMP"), "Eins\r\n\r\nZwei\r\nDrei\r\n");  // an empty line takes no record
    ReadTextListFile(Sign(), true, false, 0, 4000);
    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].line.Text.str(), "Drei");
    // The last stored line stands at y 85, so the added one comes to 85 - 15 = 70; its X of 1
    // shows which record was copied.
    EXPECT_FLOAT_EQ(static_cast<float>(records[2].line.Y), records[1].line.Y - 15.0f);
    EXPECT_EQ(static_cast<float>(records[2].line.X), 1.0f);
    EXPECT_EQ(LineCount(), 3);
}

TEST_F(TextListFileTest, WithoutAListNothingHappensAndWithoutASignTheListIsEmpty) {
    WriteSign({"Eins"});
    const auto before = test::ReadFileBytes(Path("HS01.TMP"));
    // No HS05.TMP has been written in this test, so the sign must stay the same to the byte.
    ReadTextListFile(Sign(), true, false, 0, 4000);
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), before);

    // Starts at 5, so a 0 afterwards shows that the call set it.
    int32_t count = 5;
    WriteTextListFile(WorkFolder + "none.TMP", true, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(test::ReadFileText(Path("HS05.TMP")), "");
}

TEST_F(TextListFileTest, TheListEditShowsTheListAndReadsItBack) {
    WriteSign({"Eins", "Zwei"});
    // The text, the closing and the answer are queued beforehand, because ShowTextObjectList uses
    // them while it runs. The third row has no record yet and must add one.
    script::EditorSetText("001:Eins\n002:Zwei\n003:Drei\n");
    script::EditorClose();
    script::PushBoxAnswer(platform::IDYES);
    ShowTextObjectList(true);
    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].line.Text.str(), "Drei");
    ASSERT_EQ(script::EditorsShown().size(), 1u);
    EXPECT_NE(script::EditorsShown()[0].caption.find("HS05.TMP"), std::string::npos);
}

}  // namespace
}  // namespace zevo

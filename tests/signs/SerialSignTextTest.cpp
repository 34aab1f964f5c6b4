// The serial-sign text table: grouping of lines into signs, control lines, the running
// number, placeholders, the character table and the splitting of tab-separated rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "signs/SerialSignText.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// Being a string of its own, it can be joined with digits by +. Written in one literal, the digits
// would be taken as part of the hex escape.
const std::string kMark = "\xB3";  // the default numbering character, code 179

// The table functions work on the global SerialText and an open file, so the calls in a test build
// on each other: each read goes on where the one before it stopped.
class SerialSignTextTest : public test::ProgramFolderTest {
protected:
    void WriteTable(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        test::WriteFileText(Path(kSerialTextFile), text);
    }
    // A failed ASSERT in a helper only leaves the helper, not the test that called it; the test is
    // marked as failed but goes on.
    void OpenTable(const std::vector<std::string>& lines) {
        WriteTable(lines);
        ASSERT_TRUE(OpenSerialText());
    }
    // Closes the table before the base class takes down the program folder. This also runs for
    // tests that never opened it.
    void TearDown() override {
        CloseSerialText();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(SerialSignTextTest, ControlLinesGroupTheTableIntoSigns) {
    OpenTable({"A", ".x", "B", ".p", "C"});
    ReadSignLines(3);
    EXPECT_EQ(SerialText.Slots[0], "A");
    EXPECT_EQ(SerialText.Slots[1], "B");
    // The line ".p" ended the sign after two lines, and the slot that was not reached is empty.
    EXPECT_EQ(SerialText.Slots[2], "");
    EXPECT_FALSE(SerialTextEnded());
    ReadSignLines(3);
    EXPECT_EQ(SerialText.Slots[0], "C");
    // The slots are cleared for each sign; otherwise the B of the first sign would appear again in
    // the second.
    EXPECT_EQ(SerialText.Slots[1], "");
    EXPECT_TRUE(SerialTextEnded());
}

// An empty line counts as a line of the sign, unlike a control line, which takes no slot. Reading
// stops as soon as the slots are full, so C is left for the next call.
TEST_F(SerialSignTextTest, EmptyLinesFillSlotsAndAFullSignStopsReading) {
    OpenTable({"", "B", "C", "D"});
    ReadSignLines(2);
    EXPECT_EQ(SerialText.Slots[0], "");
    EXPECT_EQ(SerialText.Slots[1], "B");
    ReadSignLines(2);
    EXPECT_EQ(SerialText.Slots[0], "C");
    EXPECT_EQ(SerialText.Slots[1], "D");
}

// The part beyond the limit is dropped and does not turn up as a further line: after the first 100
// of 150 letters the next read already delivers the value.
TEST_F(SerialSignTextTest, SignLinesAreCutAt100AndValuesAt255) {
    OpenTable({std::string(150, 'a'), std::string(300, 'v')});
    ReadSignLines(1);
    EXPECT_EQ(SerialText.Slots[0], std::string(100, 'a'));
    EXPECT_EQ(ReadNextValueLine(), std::string(255, 'v'));
}

// Lines starting with two full stops are skipped as comments, while a single full stop is used up
// as an empty value. The end of the table gives an empty value too, so the text alone does not
// tell the two apart.
TEST_F(SerialSignTextTest, ValuesPassOverDoubleDotsAndEndEmpty) {
    OpenTable({"..comment", "one", ".", "..x", "two"});
    EXPECT_EQ(ReadNextValueLine(), "one");
    EXPECT_EQ(ReadNextValueLine(), "");  // a single full stop
    EXPECT_EQ(ReadNextValueLine(), "two");
    EXPECT_EQ(ReadNextValueLine(), "");  // end of the table
}

TEST_F(SerialSignTextTest, PlaceholdersTakeConsecutiveValues) {
    OpenTable({"Anna", "..skip", "Berg"});
    std::string line = "Name: ~ ~!";
    FillPlaceholders(line);
    EXPECT_EQ(line, "Name: Anna Berg!");
    std::string more = "~/~";
    FillPlaceholders(more);  // the table is used up: empty values
    EXPECT_EQ(more, "/");
}

// The first value fills the 98 characters left after "ab". The rest of the line is lost, including
// the second placeholder, and no value is read for it, so the next table line is still available.
TEST_F(SerialSignTextTest, AValueThatWouldPassTheLineLengthIsCutAt100) {
    OpenTable({std::string(120, 'x'), "never read"});
    std::string line = "ab~~cd";
    FillPlaceholders(line);
    EXPECT_EQ(line.size(), 100u);
    EXPECT_EQ(line, "ab" + std::string(98, 'x'));
    EXPECT_EQ(ReadNextValueLine(), "never read");
}

// Serial numbers: each row runs in order on a fresh numbering state with step 1.
struct NumberCase {
    const char* name;
    // The lines share one numbering state, so a bare marker in a later line goes on from the
    // number before it.
    std::vector<std::pair<std::string, bool>> lines;  // line and increment
    std::vector<std::string> expected;
    int32_t step = 1;
};

// A number is the run of digits and signs behind the marker, written back with at least the width
// of that run. With step 1, 0007 becomes 0008 and an empty run then 0009, even without the
// increment. The run "5-3" is no number and reads as 0, filled to its three characters: 000. When
// 95 grows to 105 the line becomes one character longer.
TEST_F(SerialSignTextTest, RunningNumbers) {
    const std::vector<NumberCase> cases = {
        {"kept without increment", {{"K" + kMark + "0007", false}}, {"K" + kMark + "0007"}},
        {"incremented", {{"K" + kMark + "0007", true}}, {"K" + kMark + "0008"}},
        {"an empty run adds the step and keeps the width",
         {{"K" + kMark + "0007 x", true}, {kMark, false}},
         {"K" + kMark + "0008 x", kMark + "0009"}},
        {"zeros give width 1 and are filled to the run", {{"K" + kMark + "0000", true}}, {"K" + kMark + "0001"}},
        {"zero stays zero filled", {{"K" + kMark + "0000", false}}, {"K" + kMark + "0000"}},
        {"negative numbers are not zero filled", {{kMark + "-5", true}}, {kMark + "-4"}},
        {"a sign inside the run is no number", {{kMark + "5-3 end", false}}, {kMark + "000 end"}},
        {"no numbering character", {{"plain 12", true}}, {"plain 12"}},
        {"step 10 across a width", {{kMark + "95", true}, {kMark, false}}, {kMark + "105", kMark + "115"}, 10},
        {"a number too large for 32 bits reads as 0", {{kMark + "99999999999", false}}, {kMark + "00000000000"}},
    };
    for (const NumberCase& c : cases) {
        // Removes the number and width left by the previous case. The step is set after it, so the
        // reset cannot overwrite the value of the case.
        ResetSerialSignText();
        SerialText.Step = c.step;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            std::string line = c.lines[i].first;
            ReplaceSerialNumber(line, c.lines[i].second);
            EXPECT_EQ(line, c.expected[i]) << c.name << ", line " << i + 1;
        }
    }
}

// The limit holds for the whole line. In the first line only one digit of "10" fits behind the 99
// characters before it; in the second the number is complete and the text behind it loses its last
// two letters.
TEST_F(SerialSignTextTest, ANumberThatWouldPassTheLineLengthIsCutAt100) {
    std::string line = std::string(98, 'a') + kMark + "9";
    ReplaceSerialNumber(line, true);  // "10" would need 101 characters
    EXPECT_EQ(line, std::string(98, 'a') + kMark + "1");
    std::string tail = std::string(90, 'a') + kMark + "9" + std::string(9, 'b');
    ReplaceSerialNumber(tail, true);
    EXPECT_EQ(tail, std::string(90, 'a') + kMark + "10" + std::string(7, 'b'));
}

TEST_F(SerialSignTextTest, NumberingRunsOverTheSlotsAndMarkersAreRemovedFromTheCopy) {
    OpenTable({"Nr " + kMark + "0041", "~ " + kMark});
    ReadSignLines(2);
    // NumberSignLines is not told how many slots to number and takes the count from here, so it
    // must be set before the call.
    SerialText.LinesPerSign = 2;
    NumberSignLines(true);
    EXPECT_EQ(SerialText.Slots[0], "Nr " + kMark + "0042");
    EXPECT_EQ(SerialText.Slots[1], "~ " + kMark + "0043");
    // The slots keep their markers, which the next numbering needs to find its place. Only the
    // copy meant for output loses the numbering character and the placeholder.
    std::string out = SerialText.Slots[1];
    RemoveMarkerChars(out);
    EXPECT_EQ(out, " 0043");
}

// The conversion is checked against an independent source: a changed byte is right if it means the
// same character in code page 850 as the old byte did in code page 1252.
TEST_F(SerialSignTextTest, TheCharacterTableAgreesWithPythonsCodecs) {
    std::string all;
    for (int c = 128; c < 256; ++c) all += static_cast<char>(c);
    std::string converted = all;
    ConvertUmlautsToOem(converted);
    std::vector<std::pair<int, int>> changed;
    // The conversion replaces byte by byte, so both strings have the same length and the index
    // matches.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] != converted[i]) {
            changed.emplace_back(static_cast<uint8_t>(all[i]), static_cast<uint8_t>(converted[i]));
        }
    }
    ASSERT_EQ(changed.size(), 11u);
    std::string pairs;
    // Gives a list such as "182:244,"; the script strips the last comma before it splits the list.
    for (const auto& [from, to] : changed) pairs += std::to_string(from) + ":" + std::to_string(to) + ",";
    const std::string script =
        "import sys\n"
        "bad = []\n"
        "for p in sys.argv[1].strip(',').split(','):\n"
        "    a, b = (int(x) for x in p.split(':'))\n"
        "    if bytes([a]).decode('cp1252') != bytes([b]).decode('cp850'):\n"
        "        bad.append(p)\n"
        "print(' '.join(bad))\n"
        "sys.exit(1 if bad else 0)\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script, pairs});
    EXPECT_EQ(run.exitCode, 0) << "pairs that differ: " << run.output;
    // One pair is checked without Python as well: the pilcrow is 0xB6 in code page 1252 and 0xF4
    // in code page 850.
    std::string pilcrow = "\xB6";
    ConvertUmlautsToOem(pilcrow);
    EXPECT_EQ(pilcrow, "\xF4");
}

// The empty cell between two tabs stays as an empty line, so the slots behind it keep their
// places. The tab at the end of the row adds no further line.
TEST_F(SerialSignTextTest, TabSeparatedRowsBecomeOneCellALine) {
    WriteTable({"a\t\tb\t", "c"});
    SplitSerialTextCells();
    EXPECT_EQ(test::ReadFileText(Path(kSerialTextFile)), "a\r\n\r\nb\r\nc\r\n");
    EXPECT_FALSE(test::PosixFileExists(Path("SERTXT.TXT~")));
}

TEST_F(SerialSignTextTest, AFailedSplitLeavesTheTableAsItWas) {
    WriteTable({"a\tb", "c\td"});
    const std::string before = test::ReadFileText(Path(kSerialTextFile));
    // The split writes to a second file first, and the fault hits a write to that one, so the
    // table itself must still be whole afterwards.
    platform::InjectFault(platform::FileOp::Write, 1, 112, "SERTXT.TXT~", -1);
    SplitSerialTextCells();
    platform::ClearFaults();
    // The failed write leaves its error code in a global; it is cleared so that it does not carry
    // over into what follows.
    CalcErrorCode = 0;
    EXPECT_EQ(test::ReadFileText(Path(kSerialTextFile)), before);
    EXPECT_FALSE(test::PosixFileExists(Path("SERTXT.TXT~")));
}

TEST_F(SerialSignTextTest, EditingCreatesAMissingTable) {
    // Queued before the call, because EditSerialTextFile waits until the editor is closed.
    platform::script::EditorClose();
    EditSerialTextFile();
    EXPECT_TRUE(test::PosixFileExists(Path(kSerialTextFile)));
    ASSERT_EQ(platform::script::EditorsShown().size(), 1u);
    EXPECT_NE(platform::script::EditorsShown()[0].caption.find(kSerialTextFile), std::string::npos);
}

}  // namespace
}  // namespace zevo

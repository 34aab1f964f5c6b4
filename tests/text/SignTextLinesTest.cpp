// The text lines of the sign text file: offsets, reading with repair, the layer counts,
// blanking and deleting, packing, the recovery of the header and the lines, the event log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/TextSections.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

// NaN compares false with everything, so it slips through a plain "greater than the limit" test;
// the repair cases use it to show that such values are caught too.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// InitCharacterParams comes first so that text and layer have the last word. A test can then
// damage one field and rely on the others holding their initial values.
TTextLine Line(const std::string& text, uint16_t layer = 0) {
    TTextLine line;
    InitCharacterParams(line);
    line.Text = text;
    line.Layer = layer;
    return line;
}

// Works on real files in the program folder: WriteSignText lays down "HS01.TMP" and the matching
// header in memory, the tested function runs, and FileHeader, FileLine and FileFrame read the file
// back. A test so sees what reached the disk and not just what SignParams holds. The layout is
// spelled out in bytes: a header of 379, then records of 219, made up of 160 for the line and 59
// for the frame.
class SignTextLinesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The sign text state is global; without the reset a line count left by one test would
        // shift the clamping in the next.
        ResetSignTextState();
        LoadParamStore();
        // A plate 200 wide without margins puts the default line at X = 100, the value the default
        // line is recognised by further down.
        PlateRect = TWorldRect{0, 0, 0, 0, 200, 100};
        PlateMargins = TWorldRect{0, 0, 0, 0, 0, 0};
        test::WriteFileBytes(Path("MENUREC.TXT"), {});  // the event log, as start-up makes it
    }

    // "HS01.TMP": a header with the line count, the records with a frame whose bytes are
    // the record's number, and the file cut short by cutBytes.
    void WriteSignText(const std::vector<TTextLine>& lines, int16_t count, size_t cutBytes = 0,
                       TSignParams header = TSignParams{}) {
        // The count is set apart from lines.size(), so a test can announce more or fewer lines
        // than the file holds.
        header.LineCount = count;
        std::vector<uint8_t> bytes(sizeof header);
        std::memcpy(bytes.data(), &header, sizeof header);
        for (size_t n = 0; n < lines.size(); ++n) {
            const size_t at = bytes.size();
            // The whole record is filled with its number and the line is then laid over the front
            // 160 bytes, which leaves the number in the 59 frame bytes. A frame found elsewhere
            // thus tells where it came from: 3 means the third record.
            bytes.resize(at + kTextLineRecordSize, static_cast<uint8_t>(n + 1));
            std::memcpy(bytes.data() + at, &lines[n], sizeof(TTextLine));
        }
        // The cut takes bytes from the last record first: 59 removes its frame and leaves the line
        // part whole. It must not reach into the header, because the copy into SignParams below
        // reads a full header from this buffer.
        bytes.resize(bytes.size() - cutBytes);
        test::WriteFileBytes(Path("HS01.TMP"), bytes);
        // The header in memory is kept in step with the file, since functions such as
        // TextLineOffset go by SignParams.LineCount.
        std::memcpy(static_cast<void*>(&SignParams), bytes.data(), sizeof SignParams);
    }
    TSignParams FileHeader() {
        TSignParams h{};
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
        // A file too short for a header gives zeros, so the test fails on its expectations and
        // does not read past the buffer.
        if (bytes.size() >= sizeof h) std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
        return h;
    }
    // The line part and the frame bytes of record n of "HS01.TMP".
    TTextLine FileLine(int n) {
        TTextLine line{};
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
        // n counts from 1, so record 2 is read at 379 + 1 * 219 = 598. The file's length is not
        // checked here; the calling test has to know that the record exists.
        std::memcpy(static_cast<void*>(&line), bytes.data() + 379 + (n - 1) * 219, sizeof line);
        return line;
    }
    std::vector<uint8_t> FileFrame(int n) {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
        // Behind the 160 line bytes lies the frame; for record 2 it covers the bytes 758 to 816.
        const auto start = bytes.begin() + 379 + (n - 1) * 219 + 160;
        return std::vector<uint8_t>(start, start + 59);
    }
};

// The offset is index * 219, counted from the first record and without the header. The index is
// held between 0 and one more than the line count: with 2 lines index 3 gives 657 silently, while
// with 5 lines index 9 is taken as 6, gives 1314 and warns. Index 4001 with 4000 lines gives
// 876000 = 4000 * 219, so 4000 is a second limit, and that one is silent.
TEST_F(SignTextLinesTest, TextLineOffsetIsClampedAndWarnsBeyondTheEnd) {
    struct Case {
        int16_t lineCount;
        int32_t index;
        int32_t offset;
        bool warns;
    } cases[] = {
        {2, 0, 0, false},       {2, 3, 657, false},        {4000, 4001, 876000, false},
        {5, 9, 1314, true},     {0, -3, 0, false},         {2, 1, 219, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SignParams.LineCount = c.lineCount;
        // BoxesShown keeps growing through the loop, so the boxes of one case are the difference
        // to the number before the call.
        const size_t boxes = script::BoxesShown().size();
        // An answer queued for a case that shows no box would stay behind and could be taken by a
        // later one.
        if (c.warns) script::PushBoxAnswer(platform::IDOK);
        EXPECT_EQ(TextLineOffset(c.index), c.offset);
        EXPECT_EQ(script::BoxesShown().size() - boxes, c.warns ? 1u : 0u);
    }
    EXPECT_EQ(script::BoxesShown().back().text, "Fehler: TextZeile #9!");
    EXPECT_NE(test::ReadFileText(Path("MENUREC.TXT")).find("Fehler: TextZeile #9!"), std::string::npos);
}

// In English the warning reads English; the event log keeps its German line.
TEST_F(SignTextLinesTest, TheLineIndexWarningFollowsTheLanguageButNotTheLog) {
    test::UseMessagesOf("EN");
    SignParams.LineCount = 5;
    script::PushBoxAnswer(platform::IDOK);
    // Index 12 is clamped to 5 + 1 = 6, and 6 * 219 = 1314; both messages still name the 12 that
    // was asked for.
    EXPECT_EQ(TextLineOffset(12), 1314);
    // German is set back before the ASSERT, which leaves the test at once when it fails and would
    // skip a switch placed behind it.
    test::UseMessagesOf("DE");
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_EQ(script::BoxesShown().back().text, "Error: text line #12!");
    EXPECT_NE(test::ReadFileText(Path("MENUREC.TXT")).find("Fehler: TextZeile #12!"), std::string::npos);
}

// Damages one field of a sound line per case. Several cases sit on the two sides of a limit:
// height 0.003 is replaced and 0.007 kept, line spacing 10001 replaced and 10000 kept. Bad numbers
// fall back to a fixed value; an overlong font name is shortened to 12 characters, but an overlong
// text is dropped whole.
TEST_F(SignTextLinesTest, ReadingRepairsEachFieldToItsRule) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers; one that captures would not
        // compile in this table.
        void (*damage)(TTextLine&);
        bool (*check)(const TTextLine&);
    } cases[] = {
        {"height 0.003 becomes 10", [](TTextLine& l) { l.Height = 0.003f; },
         [](const TTextLine& l) { return l.Height == 10.0f; }},
        {"height 0.007 is kept", [](TTextLine& l) { l.Height = 0.007f; },
         [](const TTextLine& l) { return l.Height == 0.007f; }},
        {"a text of 120 characters becomes empty", [](TTextLine& l) { l.Text.len = 120; },
         [](const TTextLine& l) { return l.Text.len == 0; }},
        {"alignment 0 becomes 90", [](TTextLine& l) { l.Alignment = 0; },
         [](const TTextLine& l) { return l.Alignment == 90; }},
        {"X not a number becomes 0", [](TTextLine& l) { l.X = kNaN; },
         [](const TTextLine& l) { return l.X == 0.0f; }},
        {"Y beyond 10000 becomes 0", [](TTextLine& l) { l.Y = -10001; },
         [](const TTextLine& l) { return l.Y == 0.0f; }},
        {"a font name of 13 characters is cut", [](TTextLine& l) { l.FontFile.len = 13; },
         [](const TTextLine& l) { return l.FontFile.len == 12; }},
        {"case X becomes K", [](TTextLine& l) { l.Case = 'X'; }, [](const TTextLine& l) { return l.Case == 'K'; }},
        {"kind Q becomes V", [](TTextLine& l) { l.Kind = 'Q'; }, [](const TTextLine& l) { return l.Kind == 'V'; }},
        {"a mirrored factor is kept", [](TTextLine& l) { l.WidthFactor = -1.5f; },
         [](const TTextLine& l) { return l.WidthFactor == -1.5f; }},
        {"an infinite factor becomes 1", [](TTextLine& l) { l.WidthFactor = INFINITY; },
         [](const TTextLine& l) { return l.WidthFactor == 1.0f; }},
        {"line width 20000 becomes 1", [](TTextLine& l) { l.Width = 20000; },
         [](const TTextLine& l) { return l.Width == 1.0f; }},
        {"slant 60 becomes 0", [](TTextLine& l) { l.Slant = 60; }, [](const TTextLine& l) { return l.Slant == 0; }},
        {"negative spacing becomes 2.5", [](TTextLine& l) { l.Spacing = -1; },
         [](const TTextLine& l) { return l.Spacing == 2.5f; }},
        {"radius 0.5 becomes 0", [](TTextLine& l) { l.ArcRadius = 0.5f; },
         [](const TTextLine& l) { return l.ArcRadius == 0; }},
        {"radius -50 is kept", [](TTextLine& l) { l.ArcRadius = -50; },
         [](const TTextLine& l) { return l.ArcRadius == -50; }},
        {"rotation 400 becomes 0", [](TTextLine& l) { l.Rotation = 400; },
         [](const TTextLine& l) { return l.Rotation == 0; }},
        {"direction Z becomes P", [](TTextLine& l) { l.Direction = 'Z'; },
         [](const TTextLine& l) { return l.Direction == 'P'; }},
        {"a negative line spacing becomes 15", [](TTextLine& l) { l.LineSpacing = -4; },
         [](const TTextLine& l) { return l.LineSpacing == 15.0f; }},
        {"line spacing 10000 is kept", [](TTextLine& l) { l.LineSpacing = 10000; },
         [](const TTextLine& l) { return l.LineSpacing == 10000.0f; }},
        {"line spacing not a number becomes 15", [](TTextLine& l) { l.LineSpacing = kNaN; },
         [](const TTextLine& l) { return l.LineSpacing == 15.0f; }},
        {"line spacing above 10000 becomes 15", [](TTextLine& l) { l.LineSpacing = 10001; },
         [](const TTextLine& l) { return l.LineSpacing == 15.0f; }},
        {"a line gap beyond 10000 mm becomes 15", [](TTextLine& l) { l.LineSpacing = -10001; },
         [](const TTextLine& l) { return l.LineSpacing == 15.0f; }},
        {"layer 60 becomes 0", [](TTextLine& l) { l.Layer = 60; }, [](const TTextLine& l) { return l.Layer == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTextLine line = Line("Schild", 3);
        c.damage(line);
        // The damaged line is the second record, so the read has to find it by its offset and not
        // just at the start of the records.
        WriteSignText({Line("erste"), line}, 2);
        TTextLine read;
        ReadTextLineFromFile(2, read);
        EXPECT_TRUE(c.check(read));
    }
}

// A read has two limits, the line count and the end of the file. Past either of them the target is
// overwritten with the default line and not left as it was, which is why it starts out with the
// text "alt".
TEST_F(SignTextLinesTest, ALineBeyondTheCountOrTheFileReadsAsTheDefaultLine) {
    WriteSignText({Line("eins"), Line("zwei"), Line("drei")}, 2);
    TTextLine line = Line("alt");
    ReadTextLineFromFile(3, line);
    EXPECT_EQ(line.Text.len, 0) << "line 3 is behind the line count";
    EXPECT_FLOAT_EQ(+line.X, 100.0f) << "the default line stands in the middle of the plate";
    EXPECT_TRUE(script::BoxesShown().empty());

    ReadTextLineFromFile(2, line);
    EXPECT_EQ(line.Text.str(), "zwei");

    // The count says three lines, but the third one ends 10 bytes before its 160 line bytes.
    WriteSignText({Line("eins"), Line("zwei"), Line("drei")}, 3, 219 - 150);
    // Behind the header 2 * 219 + 150 = 588 bytes remain. A line part that is not complete counts
    // as not there, while the whole record before it is still readable.
    ReadTextLineFromFile(3, line);
    EXPECT_EQ(line.Text.len, 0);
    ReadTextLineFromFile(2, line);
    EXPECT_EQ(line.Text.str(), "zwei");
}

// The empty second line drops out, so "drei" moves up from record 3 to record 2, and the count
// falls from 3 to 2 in the file and in SignParams alike.
TEST_F(SignTextLinesTest, PackingKeepsTheActiveLinesInOrder) {
    WriteSignText({Line("eins"), Line(""), Line("drei")}, 3);
    PackTextLines();
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
    // The size is asserted, not just expected, because the reads below would run past the end of a
    // shorter file.
    ASSERT_EQ(bytes.size(), 379u + 2 * 219u);
    // The unary plus passes a copy: EXPECT_EQ binds its arguments to references, and LineCount
    // lies at the odd offset 35, where an int16_t is not aligned.
    EXPECT_EQ(+FileHeader().LineCount, 2);
    EXPECT_EQ(+SignParams.LineCount, 2);
    EXPECT_EQ(FileLine(1).Text.str(), "eins");
    EXPECT_EQ(FileLine(2).Text.str(), "drei");
    EXPECT_EQ(FileFrame(2), std::vector<uint8_t>(59, 3)) << "the record moves with its frame";
    EXPECT_EQ(CurrentTextLineNumber, 1);
    // "HS04.TMP" takes the copy during packing and must be gone when it is done.
    EXPECT_FALSE(std::filesystem::exists(Path("HS04.TMP")));
}

// The third record lacks its frame but has all 160 line bytes, so it still counts as a line and
// gets a frame of zeros. Lines four and five are announced without being there and add nothing,
// which leaves "eins" and "drei" and a count of 2.
TEST_F(SignTextLinesTest, CopyingReadsNoRecordBeyondTheFileAndClearsAFrameCutShort) {
    // Five lines announced, the file holds two and the line part of a third.
    WriteSignText({Line("eins"), Line(""), Line("drei")}, 5, 59);
    EXPECT_TRUE(CopyActiveTextLines(Path("HS01.TMP"), Path("COPY.TMP")));
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("COPY.TMP"));
    ASSERT_EQ(bytes.size(), 379u + 2 * 219u);
    int16_t count = 0;
    std::memcpy(&count, bytes.data() + 35, 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 59, bytes.end()), std::vector<uint8_t>(59, 0));

    WriteSignText({Line("eins"), Line("zwei")}, 2);
    // The result tells whether a line was dropped, so false is no sign of an error by itself.
    EXPECT_FALSE(CopyActiveTextLines(Path("HS01.TMP"), Path("COPY.TMP"))) << "no line left out";
}

TEST_F(SignTextLinesTest, ASignTextStaysWhenItsCopyCannotBeWritten) {
    WriteSignText({Line("eins"), Line(""), Line("drei")}, 3);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("HS01.TMP"));
    // A directory of this name keeps a file from being created there, which makes the copy fail
    // without touching any access rights.
    std::filesystem::create_directory(Path("HS04.TMP"));
    script::PushBoxAnswer(platform::IDOK);  // a file error may be shown
    script::PushBoxAnswer(platform::IDOK);
    PackTextLines();
    // The old file must survive byte for byte: if it were cut or replaced before the copy is
    // complete, lines would be lost.
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), before);
    EXPECT_EQ(+SignParams.LineCount, 3);
}

TEST_F(SignTextLinesTest, LayerCountsBlankingAndDeleting) {
    // Layer 1 holds "Ab C", an empty line and "Tor", so 2 lines count there, with 3 + 3 = 6
    // characters. Layer -1 asks for all layers and gives 4, including "q" on layer 60. The
    // per-layer counts take the layer as stored: "q" does not land in slot 0, although
    // ReadTextLineFromFile would turn its layer into 0.
    WriteSignText({Line("Ab C", 1), Line("", 1), Line("xyz", 2), Line("Tor", 1), Line("q", 60)}, 5);
    EXPECT_EQ(CountLayerTextLines(1), 2);
    EXPECT_EQ(CountLayerTextLines(2), 1);
    EXPECT_EQ(CountLayerTextLines(-1), 4);
    TLayerTextCounts counts;
    CountTextCharsPerLayer(counts);
    EXPECT_EQ(+counts[1].Lines, 2);
    EXPECT_EQ(+counts[1].Chars, 6u) << "blanks are not counted";
    EXPECT_EQ(+counts[2].Lines, 1);
    EXPECT_EQ(+counts[2].Chars, 3u);
    EXPECT_EQ(+counts[0].Lines, 0) << "a layer above 50 is not counted anywhere";

    // Three of the five records go, the two active ones of layer 1 and the empty one; "xyz" and
    // "q" move up.
    DeleteLayerTextLines(1);
    EXPECT_EQ(+FileHeader().LineCount, 2);
    EXPECT_EQ(FileLine(1).Text.str(), "xyz");
    EXPECT_EQ(CountLayerTextLines(1), 0);

    // The text becomes one blank and not an empty string, since packing would drop an empty line.
    BlankAllTextLines();
    EXPECT_EQ(FileLine(1).Text.str(), " ");
    EXPECT_EQ(FileLine(2).Text.str(), " ");
    EXPECT_EQ(CountLayerTextLines(-1), 2) << "blank lines stay active";
}

// Asking for a count has an effect on the disk: the file exists afterwards. It therefore cannot be
// used to find out whether there was a file.
TEST_F(SignTextLinesTest, CountingCreatesAMissingFile) {
    EXPECT_EQ(CountLayerTextLines(-1), 0);
    EXPECT_TRUE(std::filesystem::exists(Path("HS01.TMP")));
    EXPECT_FALSE(HasTextLines());
}

TEST_F(SignTextLinesTest, RecoveryRepairsTheHeaderAndTheLinesAndCountsTheValues) {
    TSignParams header{};
    header.SignFrame = TWorldRect{0, 0, 0, 0, kNaN, 100};
    header.Gr = 150;
    header.Kl = 0;          // 1
    header.Ho = 50;
    header.Ti = 2000;       // 2
    header.Ve = 150;
    header.Ne = 10;
    header.Wa = -1;         // 3
    header.Percent65 = 110;
    header.Sp = 150;
    header.Sv = 50;         // 4
    header.VectorStart = -5;  // 5
    header.Nr = 0;          // 6; the frame's X2 is 7
    TTextLine bad = Line("zwei");
    bad.Height = 0.003f;
    bad.Alignment = 0;
    WriteSignText({Line("eins"), bad}, 2, 0, header);
    EXPECT_EQ(RepairSignParams(), 9);
    const TSignParams h = FileHeader();
    EXPECT_EQ(+h.SignFrame.X2, 0.0f);
    EXPECT_EQ(+h.SignFrame.Y2, 100.0f);
    EXPECT_EQ(+h.Kl, 100.0f);
    EXPECT_EQ(+h.Ti, 100.0f);
    EXPECT_EQ(+h.Wa, 1.0f);
    EXPECT_EQ(+h.Sv, 0.0f);
    EXPECT_EQ(+h.VectorStart, 9999999);
    EXPECT_EQ(+h.Nr, 1);
    EXPECT_EQ(+h.Gr, 150.0f);
    EXPECT_EQ(+FileLine(2).Height, 10.0f);
    EXPECT_EQ(+FileLine(2).Alignment, 90);
    EXPECT_EQ(FileFrame(2), std::vector<uint8_t>(59, 2)) << "the frame is not touched";
    // The replacement values have to pass the checks themselves, for instance VectorStart 9999999
    // and Sv 0; otherwise each run would report repairs again.
    EXPECT_EQ(RepairSignParams(), 0) << "nothing left to repair";
}

// The count of 5000 is set to 0 before the lines are visited, so the damaged height stays in the
// file and the result is 1, not 2. Going by 5000 would ask for records far beyond the single one
// present.
TEST_F(SignTextLinesTest, AnImpossibleLineCountIsRepairedBeforeAnyLineIsRead) {
    TSignParams header{};
    // These fields need acceptable values, or they would add to the expected 1. Fields left at 0,
    // such as Sv and VectorStart, pass as they are.
    header.Gr = header.Kl = header.Ho = header.Ti = header.Ve = header.Ne = header.Percent65 = header.Sp = 100;
    header.Wa = 1;
    header.Nr = 1;
    TTextLine bad = Line("eins");
    bad.Height = 0.003f;
    WriteSignText({bad}, 5000, 0, header);
    EXPECT_EQ(RepairSignParams(), 1);
    EXPECT_EQ(+FileHeader().LineCount, 0);
    EXPECT_EQ(+FileLine(1).Height, 0.003f);
}

TEST_F(SignTextLinesTest, TheTextSettingsGoToTheEventLog) {
    SignParams.Gr = 150;
    SignParams.Kl = 75.5f;
    SignParams.Ho = 50;
    SignParams.Ti = 50;
    SignParams.Ve = 150;
    SignParams.Ne = 10;
    SignParams.Sp = 150;
    SignParams.Sv = 10.125f;
    SignParams.Wa = 1.25f;
    SignParams.Nr = 7;
    LogSignParams();
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    EXPECT_NE(log.find("SPar Gr=150 Kl=75.5 Ho=50 Ti=50 Ve=150"), std::string::npos) << log;
    // Wa is logged times 100, so 1.25 appears as 125, while Sv keeps its three decimals.
    EXPECT_NE(log.find("SPar Ne=10 Sp=150 Sv=10.125 Wa=125 Nr=7"), std::string::npos) << log;
    EXPECT_NE(log.find("9805"), std::string::npos);
    EXPECT_NE(log.find("9806"), std::string::npos);
}

}  // namespace
}  // namespace zevo

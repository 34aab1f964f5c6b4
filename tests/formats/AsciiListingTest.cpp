// The ASCII vector listing: the number form, the line of each record kind, the reading of
// lines (codes, values, colours, names), a file written and read back, lines longer than
// 80 characters, a missing value, a short write and the import into the current layer.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/AsciiListing.h"
#include "formats/ListingNumbers.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// Adds nothing to its base; it gives the tests that read and write real files a program folder
// through Path(), while the number and line tests below touch no file and so run as plain TEST
// cases.
class AsciiListingTest : public test::ProgramFolderTest {};

// The counted string in the value bytes of a name record.
std::string NameBytes(const TVectorRecord& r) {
    // The text lies over X, Y and Z, which must follow each other without a gap: one count byte,
    // then at most 11 characters. The bytes are copied out because the floats themselves hold no
    // meaningful numbers here.
    uint8_t bytes[12];
    std::memcpy(bytes, &r.X, sizeof bytes);
    return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
}

// Counterpart of NameBytes. The text may have at most 11 characters, since a longer one would run
// past the 12 bytes. Unused bytes stay zero, which the byte-for-byte comparison of the round trip
// relies on.
TVectorRecord Named(uint8_t op, const std::string& text) {
    TVectorRecord r{op, 0, 0, 0};
    uint8_t bytes[12] = {};
    bytes[0] = static_cast<uint8_t>(text.size());
    std::memcpy(bytes + 1, text.data(), text.size());
    std::memcpy(&r.X, bytes, sizeof bytes);
    return r;
}

// The expected texts follow from the float, not from the decimal literal: 1.0005f is stored as
// about 1.00049996, so it rounds down to 1.000 and is written as "1". Likewise 123456789012 has no
// exact float, and the nearest one is 123456790528. NAN is written as "0".
TEST(ListingNumbers, ThreeDecimalsWithTheTrailingZerosDropped) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {12.5f, "12.5"},   {12.0f, "12"},       {12.05f, "12.05"},       {-0.25f, "-0.25"},     {0.0f, "0"},
        {100.0f, "100"},   {-3.5f, "-3.5"},     {0.0004f, "0"},          {1.0005f, "1"},        {2.125f, "2.125"},
        {-1234.5f, "-1234.5"}, {123456.0f, "123456"}, {1234567.25f, "1234567.25"},
        // An integer part longer than the field is kept whole.
        {123456789012.0f, "123456790528"}, {NAN, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatListingNumber(c.value), c.text) << c.value;
}

TEST(AsciiListingLines, EachRecordKindHasItsLine) {
    // A colour travels in Z as the bit pattern of an integer, not as a number. The bits of 255
    // therefore come out as the colour number 12 in the "W2" line.
    const float red = std::bit_cast<float>(uint32_t{255});
    const struct {
        TVectorRecord record;
        const char* line;
    } cases[] = {
        {{11, -3.5f, 100, 0}, "PA -3.5 100 0"},
        {{10, 12.5f, 3, -0.25f}, "PE 12.5 3 -0.25"},
        {{0, 1, 2, 3}, "F0 1 2 3"},
        {{13, 1, 2, 3}, "KR 1 2 3"},
        {{128, 4, 0, 0}, "BT 4 0 0"},
        {{129, 1, 2, 3}, "W7 1 2 3"},
        {{151, 1, 2, red}, "W2 1 2 12"},
        {{157, 0, 0, 18000}, "W8 0 0 18000"},
        {{154, 1, 2, 3}, ""},
        {{130, 1, 2, 3}, ""},
        {{9, 1, 2, 3}, ""},
    };
    for (const auto& c : cases) {
        // AsciiVectorLine keeps the first half of a tool name in this string between calls, so a
        // new one per case stops one case from reaching into the next.
        std::string name;
        EXPECT_EQ(AsciiVectorLine(c.record, name), c.line) << +c.record.Op;
    }
}

// Three outcomes are kept apart. Ignored is for an unknown or lower-case code, an empty line or a
// bare code; Failed is for a known code with a missing or malformed value, such as "PA 1 2" or a
// colour number of 2.5. "F0" counts as Records although it adds none. Blank, comma and semicolon
// all separate values.
TEST(AsciiListingLines, LinesReadAsTheirRecords) {
    const struct {
        const char* line;
        ListingLine outcome;
        Records records;
    } cases[] = {
        {"PA -3.5 100 0", ListingLine::Records, {{11, -3.5f, 100, 0}}},
        {"  PE 12.5 3 -0.25", ListingLine::Records, {{10, 12.5f, 3, -0.25f}}},
        {"P3 +1.5,-2;7", ListingLine::Records, {{12, 1.5f, -2, 7}}},
        {"W7 1 2 3", ListingLine::Records, {{156, 1, 2, 3}}},
        {"F0 1 2 3", ListingLine::Records, {}},
        {"pa 1 2 3", ListingLine::Ignored, {}},
        {"XX 1 2 3", ListingLine::Ignored, {}},
        {"PA", ListingLine::Ignored, {}},
        {"", ListingLine::Ignored, {}},
        {"PA 1 2", ListingLine::Failed, {}},
        {"PA 1 2 1-2", ListingLine::Failed, {}},
        {"W2 1 2 2.5", ListingLine::Failed, {}},
    };
    for (const auto& c : cases) {
        Records out;
        EXPECT_EQ(ParseAsciiVectorLine(c.line, out), c.outcome) << c.line;
        // The sizes must agree before the loop, which indexes both lists by the same i.
        ASSERT_EQ(out.size(), c.records.size()) << c.line;
        for (size_t i = 0; i < out.size(); ++i) {
            // The unary plus makes a temporary value, so the macro does not bind a reference to
            // the record's field; for Op it also makes a failure print a number instead of a
            // character.
            EXPECT_EQ(+out[i].Op, +c.records[i].Op) << c.line;
            EXPECT_EQ(+out[i].X, +c.records[i].X) << c.line;
            EXPECT_EQ(+out[i].Y, +c.records[i].Y) << c.line;
            EXPECT_EQ(+out[i].Z, +c.records[i].Z) << c.line;
        }
    }
}

TEST(AsciiListingLines, AColourNumberBecomesItsColourValue) {
    const struct {
        long long number;
        uint32_t value;
    } cases[] = {{0, 0x000000}, {1, 0x800000}, {4, 0x000080}, {6, 0x000080}, {7, 0xC0C0C0},
                 {12, 0x0000FF}, {14, 0x00FFFF}, {15, 0xFFFFFF}, {-1, 0xFFFFFF}, {99, 0xFFFFFF}};
    // The mapping cannot be reversed for every number: 4 and 6 share 0x000080. The out-of-range
    // numbers -1 and 99 give white, the same value as 15.
    for (const auto& c : cases) EXPECT_EQ(ListingColourValue(c.number), c.value) << c.number;
    Records out;
    ASSERT_EQ(ParseAsciiVectorLine("W2 1 2 12", out), ListingLine::Records);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(+out[0].Op, 151);
    EXPECT_EQ(std::bit_cast<uint32_t>(+out[0].Z), 255u);
}

TEST(AsciiListingLines, ANameLineBecomesTwoNameRecordsAndAZeroRecordAndComesBack) {
    const struct {
        const char* line;
        std::string first, second;
    } cases[] = {
        {"W3 FRAESER", std::string("FRAESER\0", 8), std::string("\0", 1)},
        {"W3 ABCDEFGHIJKLMNOPQRSTUVWXYZ", std::string("ABCDEFGHIJ\0", 11), std::string("KLMNOPQRST\0", 11)},
        {"W3 ABCDEFGHIJKL\r", std::string("ABCDEFGHIJ\0", 11), std::string("KL\0", 3)},
    };
    for (const auto& c : cases) {
        Records out;
        // The first ten characters go to op 152 and the next ten to op 153, each with a closing
        // zero that the count includes. Of the 26 letters, U to Z are dropped. "FRAESER" gives a
        // count of 8, and its empty second half a count of 1.
        ASSERT_EQ(ParseAsciiVectorLine(c.line, out), ListingLine::Records) << c.line;
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(+out[0].Op, 152);
        EXPECT_EQ(NameBytes(out[0]), c.first);
        EXPECT_EQ(+out[1].Op, 153);
        EXPECT_EQ(NameBytes(out[1]), c.second);
        EXPECT_EQ(+out[2].Op, 154);
        EXPECT_EQ(+out[2].X, 0.0f);
        // Written again: one line, the op-154 record writes none.
        std::string name, lines;
        // The string must live across the loop: op 152 only stores its half and returns an empty
        // line, and op 153 then writes both halves. The bars make the empty lines visible, hence
        // "|", the name line, then "||".
        for (const TVectorRecord& r : out) lines += AsciiVectorLine(r, name) + "|";
        // 23 is the three characters of "W3 " plus the 20 that two name records can hold.
        std::string expected = std::string(c.line).substr(0, 23);
        if (expected.back() == '\r') expected.pop_back();
        EXPECT_EQ(lines, "|" + expected + "||") << c.line;
    }
    // A tool name of eleven characters keeps its first ten.
    std::string name;
    EXPECT_EQ(AsciiVectorLine(Named(152, "12345678901"), name), "");
    EXPECT_EQ(AsciiVectorLine(Named(153, "ABC"), name), "W3 1234567890ABC");
}

TEST_F(AsciiListingTest, AVectorFileWrittenAsAListingReadsBackAsItsRecords) {
    // These 15 records give 13 lines, because ops 152 and 154 write none of their own; on reading,
    // the single "W3" line restores all three name records.
    const Records drawing = {
        {1, -5, -5, 0},     {5, 40.5f, 30, 2},      {150, 3, 1, 0.5f},    Named(152, "V-NUT 60"), Named(153, ""),
        {154, 0, 0, 0},     {157, 0, 0, 18000},     {128, 2, 0, 0},       {11, 0, 0, 0},          {10, 12.5f, 3, -0.25f},
        {13, 20, 10, 10},   {10, 30, 0, 0},         {129, 7, 8, 9},       {151, 0, 0, std::bit_cast<float>(0x00FF00u)},
        {12, 1.125f, -2.5f, -1},
    };
    test::WriteRecordFile(Path("paths.TMP"), drawing);
    ASSERT_TRUE(WriteAsciiVectors(Path("paths.TMP"), Path("out.TXT")));
    EXPECT_EQ(test::ReadFileText(Path("out.TXT")),
              "R0 -5 -5 0\r\nR1 40.5 30 2\r\nW1 3 1 0.5\r\nW3 V-NUT 60\r\nW8 0 0 18000\r\nBT 2 0 0\r\nPA 0 0 0\r\n"
              "PE 12.5 3 -0.25\r\nKR 20 10 10\r\nPE 30 0 0\r\nW7 7 8 9\r\nW2 0 0 10\r\nP3 1.125 -2.5 -1\r\n");
    ASSERT_TRUE(ReadAsciiVectors(Path("out.TXT"), Path("back.TMP")));
    Records want = drawing;
    // The reader counts the closing zero, so "V-NUT 60" goes out with a count of 8 and comes back
    // with 9; the empty second half changes from 0 to 1.
    want[3] = Named(152, std::string("V-NUT 60\0", 9));
    want[4] = Named(153, std::string("\0", 1));
    want[12].Op = 156;  // op 129 shares "W7" with op 156
    const Records back = test::ReadRecordFile(Path("back.TMP"));
    ASSERT_EQ(back.size(), want.size());
    // Comparing bytes also covers the colour bits and the name text, which a comparison as floats
    // would not judge properly. The size check before it keeps the comparison inside both buffers.
    EXPECT_EQ(std::memcmp(back.data(), want.data(), back.size() * sizeof(TVectorRecord)), 0);
}

TEST_F(AsciiListingTest, ALongLineIsReadAsTwoLinesAndAMissingValueStopsTheReading) {
    // 80 characters of a line, then its rest as a line of its own.
    std::string longLine = "PA 1 2 3" + std::string(72, ' ') + "PE 4 5 6";
    // 8 characters of "PA 1 2 3" and 72 blanks fill the first 80 exactly, so the cut falls right
    // before "PE 4 5 6". A different padding would split one of the two statements.
    ASSERT_EQ(longLine.size(), 88u);
    test::WriteFileText(Path("long.TXT"), longLine + "\r\nPE 7 8 9\n");
    ASSERT_TRUE(ReadAsciiVectors(Path("long.TXT"), Path("long.TMP")));
    Records back = test::ReadRecordFile(Path("long.TMP"));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(+back[1].Op, 10);
    EXPECT_EQ(+back[1].X, 4.0f);
    EXPECT_EQ(+back[2].Z, 9.0f);

    // The lower-case line is only skipped, and reading goes on to "PE 4 5 6". "PA 1 2" lacks its
    // third value and ends the reading, so "PE 7 8 9" is not reached and two records remain.
    test::WriteFileText(Path("cut.TXT"), "PA 1 2 3\r\npa 1 2 3\r\nPE 4 5 6\r\nPA 1 2\r\nPE 7 8 9\r\n");
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ReadAsciiVectors(Path("cut.TXT"), Path("cut.TMP")));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    back = test::ReadRecordFile(Path("cut.TMP"));
    ASSERT_EQ(back.size(), 2u);  // the lines before the failure stay
    EXPECT_EQ(+back[1].X, 4.0f);
}

TEST_F(AsciiListingTest, AShortWriteFailsAndLeavesTheTargetAsItWas) {
    Records drawing;
    // The 2000 lines come to 28,890 bytes of listing, far more than the old content of the target.
    for (int i = 0; i < 2000; ++i) drawing.push_back({10, static_cast<float>(i), 1.5f, 0});
    test::WriteRecordFile(Path("paths.TMP"), drawing);
    test::WriteFileText(Path("old.TXT"), "PA 0 0 0\r\n");
    platform::InjectFault(platform::FileOp::Write, 2, platform::kErrDiskFull, "old.TXT");
    script::PushBoxAnswer(platform::IDOK);
    // CalcErrorCode is global state; clearing it ties the later check to this call.
    CalcErrorCode = 0;
    EXPECT_FALSE(WriteAsciiVectors(Path("paths.TMP"), Path("old.TXT")));
    // The fault is removed before the file is read back, so the checks below see the disk as the
    // failed call left it.
    platform::ClearFaults();
    EXPECT_NE(CalcErrorCode, 0);
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_EQ(test::ReadFileText(Path("old.TXT")), "PA 0 0 0\r\n");
    EXPECT_FALSE(test::PosixFileExists(Path("old.TXT~")));
}

TEST_F(AsciiListingTest, TheImportAppendsTheDrawingWithoutHeaderRecordsToTheLayer) {
    test::OpenTestWindow(800, 600);
    LoadParamStore();
    CurrentLayer = 0;
    test::WriteRecordFile(Path("Layer0.TMP"), {{11, 1, 1, 0}, {10, 2, 2, 0}});
    test::WriteFileText(Path("in.TXT"),
                        "R0 0 0 0\r\nR1 9 9 0\r\nW1 3 1 0.5\r\nW3 FRAESER\r\nPA 5 5 0\r\nPE 6 5 0\r\nPE 6 7 0\r\n");
    script::SetDeliverOnWait(true);
    // The choice of file has to be queued beforehand, because the import asks for it inside the
    // call.
    script::FileDialogAccept(Path("in.TXT"));
    ImportAsciiVectors(LayerFileName(0));
    const Records layer = test::ReadRecordFile(Path("Layer0.TMP"));
    // Two records were there already and the "PA" line and two "PE" lines add three; the R0, R1,
    // W1 and W3 lines add nothing to the layer. The old records keep the first places, so the
    // imported path starts at index 2.
    ASSERT_EQ(layer.size(), 5u);
    EXPECT_EQ(+layer[2].Op, 11);
    EXPECT_EQ(+layer[2].X, 5.0f);
    EXPECT_EQ(+layer[4].Op, 10);
    EXPECT_EQ(+layer[4].Y, 7.0f);
    // A source of one record is not exported: no file dialog opens.
    test::WriteRecordFile(Path("one.TMP"), {{11, 1, 1, 0}});
    ExportAsciiVectors(Path("one.TMP"));
    EXPECT_EQ(script::PendingEvents(), 0u);
}

}  // namespace
}  // namespace zevo

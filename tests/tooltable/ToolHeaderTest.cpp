/*
 * Checks how a tool becomes the header of a block in a vector file and how that header is found
 * again. BuildToolHeader lays a record from SampleTool out as 13 records; WriteToolHeader puts the
 * first twelve at the channel's position, and FinishToolHeader later fills in extents and count
 * and adds the end record. The channel tests keep that order: open, header, path, finish, close,
 * and then they read the file back as raw records. HasToolHeader is tried on files put together by
 * hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "support/TestSupport.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTable.h"

namespace zevo {
namespace {

using ToolHeaderTest = test::ProgramFolderTest;

// The fields set here have different values, so one written to the wrong place of a header shows
// up in the comparison. Pen 12 is the one whose colour the layout test expects.
TToolRecord SampleTool(const std::string& name) {
    TToolRecord t;
    InitToolRecord(t, 12);
    t.Name = name;
    t.SnR = 3.0f;
    t.FrS = 0.1f;
    t.FWi = 15.0f;
    t.FrK = 0.5f;
    t.EVZ = 0.8f;
    t.VXY = 2.5f;
    t.FEt = 1.2f;
    t.Off = 4.0f;
    t.Spd = 18000.0f;
    t.StZ = 7.0f;
    t.WSt = 9;
    return t;
}

// The text of a name record: the length byte and the bytes X..Z.
std::string NamePart(const TVectorRecord& r) {
    // X, Y and Z together carry one counted string of twelve bytes: byte 0 holds 11, which counts
    // the ten characters and the closing zero in byte 11.
    uint8_t bytes[12];
    std::memcpy(bytes, &r.X, 4);
    std::memcpy(bytes + 4, &r.Y, 4);
    std::memcpy(bytes + 8, &r.Z, 4);
    EXPECT_EQ(bytes[0], 11);
    EXPECT_EQ(bytes[11], 0);
    return std::string(reinterpret_cast<const char*>(bytes + 1), 10);
}

std::vector<TVectorRecord> ReadRecords(const std::string& path) {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
    std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
    // The data pointer of an empty vector may be null, which memcpy does not allow even for zero
    // bytes.
    if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bytes.data(), r.size() * sizeof(TVectorRecord));
    return r;
}

void WriteRecords(const std::string& path, const std::vector<TVectorRecord>& r) {
    std::vector<uint8_t> bytes(r.size() * sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(bytes.data(), r.data(), bytes.size());
    test::WriteFileBytes(path, bytes);
}

TEST_F(ToolHeaderTest, BuildFillsEveryRecordOfTheLayout) {
    TToolHeader h;
    BuildToolHeader(7, SampleTool("Fraeser 3mm"), h, 50.0f);
    const uint8_t ops[13] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157, 9};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(h.Records[i].Op, ops[i]) << i;
    // Count and tool index sit in Z as the bits of an integer, not as a float value, hence
    // FloatBitsToInt. Until FinishToolHeader has run the count is 1.
    EXPECT_EQ(FloatBitsToInt(+h.Records[0].Z), 1);
    EXPECT_EQ(FloatBitsToInt(+h.Records[3].Z), 7);
    // The unary + makes a value of the field, so the macro, which takes its arguments by
    // reference, binds to a copy and not to the record's own member.
    EXPECT_EQ(+h.Records[2].X, 1.0f);
    EXPECT_EQ(+h.Records[3].X, 1.0f);
    EXPECT_EQ(+h.Records[4].X, 3.0f);
    EXPECT_EQ(+h.Records[4].Y, 0.1f);
    EXPECT_EQ(+h.Records[4].Z, 15.0f);
    EXPECT_EQ(+h.Records[5].X, 0.5f);
    EXPECT_EQ(+h.Records[5].Y, 0.0f);
    EXPECT_EQ(static_cast<uint32_t>(FloatBitsToInt(+h.Records[5].Z)), 0x0000FFu);  // pen 12: (255, 0, 0)
    EXPECT_EQ(+h.Records[9].X, 50.0f);
    EXPECT_EQ(+h.Records[9].Z, 0.8f);
    EXPECT_EQ(+h.Records[10].X, 2.5f);
    EXPECT_EQ(+h.Records[10].Y, 1.2f);
    EXPECT_EQ(+h.Records[10].Z, 4.0f);
    EXPECT_EQ(+h.Records[11].X, 18000.0f);
    EXPECT_EQ(+h.Records[11].Y, 7.0f);
    EXPECT_EQ(+h.Records[11].Z, 9.0f);
    // The name has eleven characters: ten fill record 6, the last m starts record 7, and spaces
    // fill up the rest.
    EXPECT_EQ(NamePart(h.Records[6]), "Fraeser 3m");
    EXPECT_EQ(NamePart(h.Records[7]), "m         ");
}

TEST_F(ToolHeaderTest, NamesKeepTwentyCharactersInTwoParts) {
    TToolHeader h;
    // Of these 25 letters U to Y are dropped, as two parts of ten hold A to T.
    BuildToolHeader(0, SampleTool("ABCDEFGHIJKLMNOPQRSTUVWXY"), h, 0.0f);
    EXPECT_EQ(NamePart(h.Records[6]), "ABCDEFGHIJ");
    EXPECT_EQ(NamePart(h.Records[7]), "KLMNOPQRST");
    BuildToolHeader(0, SampleTool("V30"), h, 0.0f);
    EXPECT_EQ(NamePart(h.Records[6]), "V30       ");
    EXPECT_EQ(NamePart(h.Records[7]), "          ");
}

TEST_F(ToolHeaderTest, ABlockOfAHundredRecordsEndsAtRecord112WithCount113) {
    const std::string name = Path("Layer3.TMP");
    uint8_t ch = 0;
    OpenChannel(name, 2, ch, 2);
    ASSERT_NE(ch, 0);
    TToolHeader h;
    int32_t start = -1, start2 = -1;
    WriteToolHeader(3, ch, SampleTool("T"), 50.0f, h, start, start2);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(start2, 0);
    AllocChannelBuffer(1, true);
    // X runs from 1 to 100 while Y stays 2; the extents handed to FinishToolHeader below are the
    // corners of just these points.
    for (int i = 0; i < 100; ++i) RecordBuffer[i] = {static_cast<uint8_t>(i == 0 ? 11 : 10), 1.0f + i, 2.0f, 0.0f};
    uint16_t written = 0;
    WriteChannel(ch, 100, written);
    ASSERT_EQ(written, 100);
    // Taken before FinishToolHeader, this is the index for the end record: 12 header records and
    // 100 path records give 112, and the count becomes 113.
    const int32_t end = FileSizeChecked(ChannelFiles[ch - 1]);
    TWorldRect ext;
    ext.X1 = 1.0f;
    ext.Y1 = 2.0f;
    ext.X2 = 100.0f;
    ext.Y2 = 2.0f;
    FinishToolHeader(ch, ext, h, start, end);
    CloseChannel(ch);
    AllocChannelBuffer(1, false);

    const std::vector<TVectorRecord> r = ReadRecords(name);
    ASSERT_EQ(r.size(), 113u);
    EXPECT_EQ(r[112].Op, 9);
    EXPECT_EQ(FloatBitsToInt(+r[0].Z), 113);
    EXPECT_EQ(+r[0].X, 1.0f);
    EXPECT_EQ(+r[0].Y, 2.0f);
    EXPECT_EQ(+r[1].X, 100.0f);
    EXPECT_EQ(+r[1].Z, 1.0f);
    EXPECT_EQ(+r[3].Y, 2.0f);
    EXPECT_EQ(FloatBitsToInt(+r[3].Z), 3);
    EXPECT_EQ(+r[12].X, 1.0f);  // the path follows the header unchanged
    EXPECT_TRUE(HasToolHeader(name));
}

TEST_F(ToolHeaderTest, ABlockBehindAnotherStartsAtTheChannelsPosition) {
    const std::string name = Path("Layer1.TMP");
    WriteRecords(name, std::vector<TVectorRecord>(20, TVectorRecord{10, 0, 0, 0}));
    uint8_t ch = 0;
    OpenChannel(name, 1, ch, 2);
    ASSERT_NE(ch, 0);
    SeekChannelEnd(ch);
    TToolHeader h;
    int32_t start = -1, start2 = -1;
    WriteToolHeader(1, ch, SampleTool("T"), 10.0f, h, start, start2);
    EXPECT_EQ(start, 20);
    FinishToolHeader(ch, TWorldRect{}, h, start, start + 12);
    CloseChannel(ch);
    const std::vector<TVectorRecord> r = ReadRecords(name);
    ASSERT_EQ(r.size(), 33u);
    EXPECT_EQ(r[20].Op, 1);
    // The count covers the block alone: 33 records in the file less the 20 before it leave 13.
    EXPECT_EQ(FloatBitsToInt(+r[20].Z), 13);
    EXPECT_EQ(r[32].Op, 9);
}

TEST_F(ToolHeaderTest, AToolIndexAboveTheLayersWritesNothing) {
    const std::string name = Path("Layer2.TMP");
    uint8_t ch = 0;
    OpenChannel(name, 2, ch, 2);
    ASSERT_NE(ch, 0);
    TToolHeader h;
    // Values that no real start position has, so the checks below show that the outputs were left
    // untouched.
    int32_t start = -7, start2 = -8;
    WriteToolHeader(static_cast<uint16_t>(MaxLayer + 1), ch, SampleTool("T"), 50.0f, h, start, start2);
    CloseChannel(ch);
    EXPECT_EQ(start, -7);
    EXPECT_EQ(start2, -8);
    EXPECT_TRUE(ReadRecords(name).empty());
}

TEST_F(ToolHeaderTest, HasToolHeaderFindsTheHeaderUpToRecordFour) {
    TToolHeader h;
    BuildToolHeader(0, SampleTool("T"), h, 0.0f);
    const std::vector<TVectorRecord> header(h.Records, h.Records + 12);
    const TVectorRecord pen{128, 3, 0, 0};
    const TVectorRecord extentsMin{1, 0, 0, 0}, extentsMax{5, 10, 10, 0};
    struct Case {
        const char* what;
        std::vector<TVectorRecord> lead;
        bool found;
    };
    // The header may begin at record 4 at the latest, not counting an op 132 at the very front:
    // with 132 and four pens it begins at record 5 and is still found. The extents records have
    // ops 1 and 5 like the first two of a header, so these two must not end the search.
    const Case cases[] = {
        {"at the start", {}, true},
        {"behind extents and a pen record", {extentsMin, extentsMax, pen}, true},
        {"four records in", {pen, pen, pen, pen}, true},
        {"five records in", {extentsMin, extentsMax, pen, pen, pen}, false},
        {"behind op 132", {TVectorRecord{132, 0, 0, 0}}, true},
        {"op 132 and four more", {TVectorRecord{132, 0, 0, 0}, pen, pen, pen, pen}, true},
        {"op 132 and five more", {TVectorRecord{132, 0, 0, 0}, pen, pen, pen, pen, pen}, false},
    };
    for (const Case& c : cases) {
        std::vector<TVectorRecord> file = c.lead;
        file.insert(file.end(), header.begin(), header.end());
        WriteRecords(Path("h.TMP"), file);
        EXPECT_EQ(HasToolHeader(Path("h.TMP")), c.found) << c.what;
    }
    EXPECT_FALSE(HasToolHeader(Path("missing.TMP")));
    // Ops 1, 5 and 6 start like a header, but the file ends after three records.
    WriteRecords(Path("short.TMP"), {extentsMin, extentsMax, TVectorRecord{6, 1, 0, 0}});
    EXPECT_FALSE(HasToolHeader(Path("short.TMP")));
}

TEST_F(ToolHeaderTest, HeaderFilesHoldTwelveRecordsWithFunctionForty) {
    const std::string name = Path("Werkz.TMP");
    TToolRecord t = SampleTool("Kugel");
    t.Pen = 15;
    ReliefStatus = 0;
    WriteToolHeaderFile(t, 4, name);
    EXPECT_EQ(ReliefStatus, 0);
    const std::vector<TVectorRecord> r = ReadRecords(name);
    // A header file stops after record 11; the end record that closes a block in a path file is
    // absent.
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(+r[9].X, 40.0f);
    EXPECT_EQ(FloatBitsToInt(+r[3].Z), 4);
    // Red is in the lowest byte and blue in the third, so a blue of 128 gives 0x800000.
    EXPECT_EQ(static_cast<uint32_t>(FloatBitsToInt(+r[5].Z)), 0x800000u);  // pen 15 here: (0, 0, 128)
    EXPECT_TRUE(HasToolHeader(name));

    // The folder does not exist, so the file cannot be created. ReliefStatus was 0 before, which
    // ties the 1008 to this call.
    WriteToolHeaderFile(t, 4, Path("no-such-folder/Werkz.TMP"));
    EXPECT_EQ(ReliefStatus, 1008);
}

}  // namespace
}  // namespace zevo

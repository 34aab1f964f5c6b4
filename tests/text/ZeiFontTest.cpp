// ZEI font images: numbers, widths, loading damaged files, saving and replacing the
// strokes of a character.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "core/VectorChannels.h"
#include "support/FixtureTables.h"
#include "support/ZeiFiles.h"
#include "text/ZeiRendering.h"
#include "text/ZeiToHze.h"
#include "text/ZeiFont.h"

namespace zevo {
namespace {

// Tests on the single global image, which TearDown frees so the next test starts without one.
class ZeiFontTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        FreeZeiFont();
        test::ProgramFolderTest::TearDown();
    }
    std::vector<uint8_t> Records(int c) const {
        std::vector<uint8_t> r;
        // Takes the raw bytes between two neighbouring offsets, length bytes included. For
        // character 99 the end comes from entry 100, so the table has 101 entries for 100
        // characters.
        for (int p = 627 + ZeiOffset(c); p < 627 + ZeiOffset(c + 1); ++p) r.push_back(ZeiByte(p));
        return r;
    }
};

TEST(ZeiNumberTest, ValuesSplitIntoTruncatedWholeAndHundredths) {
    struct Case {
        double value;
        bool isSigned;
        uint16_t whole;
        uint8_t hundredths;
    };
    // Both parts are cut, never rounded (7.898 keeps 7.89); a float such as 7.89f that lies
    // at 7.8899998 keeps the hundredth it shows.
    const Case cases[] = {
        {7.891f, false, 7, 89},  {-3.25, true, 3, 125},     {-0.05, true, 0, 105},    {12.345f, false, 12, 34},
        {-12.345f, false, 12, 34}, {7.89f, true, 7, 89},    {0.0, true, 0, 0},        {-0.001, true, 0, 0},
        {99999.0, false, 65535, 99}, {7.898, false, 7, 89}, {-1.995, true, 1, 199}, {65535.999, false, 65535, 99},
    };
    // Unsigned splitting drops the sign, so -12.345 gives 12 and 34. A value cut to zero loses it
    // too, as -0.001 does, and one too large is held at 65535.99.
    for (const Case& c : cases) {
        uint16_t whole;
        uint8_t hundredths;
        SplitZeiValue(c.value, c.isSigned, whole, hundredths);
        EXPECT_EQ(whole, c.whole) << c.value;
        EXPECT_EQ(hundredths, c.hundredths) << c.value;
    }
    // The steps of 3D lines are rounded, halves to even.
    const Case rounded[] = {
        {7.89f, true, 7, 89}, {2.999995, false, 3, 0}, {-0.29, true, 0, 129}, {0.125, true, 0, 12},
        {-0.135, true, 0, 114}, {0.004, true, 0, 0}, {99999.0, false, 65535, 99},
    };
    // Rounding can carry into the whole number: 2.999995 becomes 3 and 0, not 2 and 100. For
    // -0.135 the half goes to the even 14, and the sign makes it 114.
    for (const Case& c : rounded) {
        uint16_t whole;
        uint8_t hundredths;
        SplitZeiValueRounded(c.value, c.isSigned, whole, hundredths);
        EXPECT_EQ(whole, c.whole) << "rounded " << c.value;
        EXPECT_EQ(hundredths, c.hundredths) << "rounded " << c.value;
    }
    EXPECT_DOUBLE_EQ(ZeiValue(3, 125, true), -3.25);
    // Read as unsigned, 125 is simply 1.25 on top of the 3. The reader must therefore know whether
    // a field is signed.
    EXPECT_DOUBLE_EQ(ZeiValue(3, 125, false), 4.25);
    EXPECT_DOUBLE_EQ(ZeiValue(0, 105, true), -0.05);
}

TEST_F(ZeiFontTest, AClearedImageSavesAsHeaderAndEmptyTable) {
    LoadZeiFont("NONE.ZEI");
    // Loading a file that does not exist gives an allocated, empty image, which the tests use as a
    // blank font.
    ASSERT_EQ(ZeiBufferAllocated, 1);
    for (int c = 0; c < 100; ++c) EXPECT_FALSE(ZeiCharHasStrokes(c));
    SetZeiCharWidth(5, 7.891f);
    SetZeiCharWidth(6, -2.5f);
    EXPECT_FLOAT_EQ(GetZeiCharWidth(5), 7.89f);
    // Widths are stored unsigned, so -2.5 reads back as 2.5.
    EXPECT_FLOAT_EQ(GetZeiCharWidth(6), 2.5f);
    // Index 100 is the end entry and no character; asking for its width gives 0.
    EXPECT_EQ(GetZeiCharWidth(100), 0.0f);
    // Both widths go back to 0, or the saved table would differ from the empty one compared below.
    SetZeiCharWidth(5, 0);
    SetZeiCharWidth(6, 0);
    SaveZeiFont("EMPTY.ZEI");
    // Saving also frees the image, so it has to be loaded again before further use.
    EXPECT_EQ(ZeiBufferAllocated, 0);
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("EMPTY.ZEI"));
    EXPECT_EQ(bytes, test::ZeiFileBytes({}));
    // 21 bytes of header, 101 entries of 6 bytes and one closing byte make 628.
    EXPECT_EQ(bytes.size(), 628u);
    // Without an image nothing is saved.
    SaveZeiFont("NOTHING.ZEI");
    EXPECT_FALSE(test::PosixFileExists(Path("NOTHING.ZEI")));
}

TEST_F(ZeiFontTest, WidthsAreStoredAsWholeAndHundredths) {
    LoadZeiFont("NONE.ZEI");
    SetZeiCharWidth(33, 7.891f);
    SaveZeiFont("W.ZEI");
    const std::vector<uint8_t> b = test::ReadFileBytes(Path("W.ZEI"));
    ASSERT_EQ(b.size(), 628u);
    // Entries are 6 bytes from byte 21 on, so character 33 is at 219. The hundredths are in its
    // second byte, and the whole number follows with the low byte first.
    const int e = 21 + 6 * 33;
    EXPECT_EQ(b[e], 0);
    EXPECT_EQ(b[e + 1], 89);
    EXPECT_EQ(b[e + 2] | b[e + 3] << 8, 7);
}

TEST_F(ZeiFontTest, ASoundFileLoadsAndSavesByteForByte) {
    // Characters 0 and 99 test both ends of the table. The bytes 3, 27, 3 are a complete record
    // without coordinates: its length, its op and its length again.
    const std::vector<uint8_t> file = test::ZeiFileBytes(
        {{0, test::Concat({test::LineRecord(1, 2, 'A'), test::LineRecord(3, 4)})}, {33, test::LineRecord(5, 6)}, {99, {3, 27, 3}}});
    test::WriteFileBytes(Path("F.ZEI"), file);
    LoadZeiFont("F.ZEI");
    EXPECT_TRUE(ZeiCharHasStrokes(0));
    EXPECT_FALSE(ZeiCharHasStrokes(1));
    EXPECT_TRUE(ZeiCharHasStrokes(33));
    EXPECT_TRUE(ZeiCharHasStrokes(99));
    EXPECT_FALSE(ZeiCharHasStrokes(100));
    SaveZeiFont("G.ZEI");
    EXPECT_EQ(test::ReadFileBytes(Path("G.ZEI")), file);
}

TEST_F(ZeiFontTest, DamagedTablesLeaveTheDamagedCharactersWithoutStrokes) {
    // Each record is 10 bytes, so character 10 starts at offset 0, character 20 at 10 and
    // character 30 at 20, with the data ending at 30.
    const std::vector<uint8_t> good = test::ZeiFileBytes({{10, test::LineRecord(1, 1)}, {20, test::LineRecord(2, 2)}, {30, test::LineRecord(3, 3)}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<int> withStrokes;
    };
    std::vector<Case> cases;
    {
        // The end entry and character 30 point past the bytes in the file.
        std::vector<uint8_t> b = good;
        test::SetOffsetIn(b, 100, 9000);
        for (int c = 31; c < 100; ++c) test::SetOffsetIn(b, c, 9000);
        cases.push_back({"past the data", b, {10, 20}});
    }
    {
        // Character 20 starts behind character 21 (descending), and character 19 now ends
        // inside the record of character 20.
        std::vector<uint8_t> b = good;
        // Character 21 still starts at 20, below the new 25. Character 19 now runs from 10 to 25,
        // one record and a half, and loses its strokes as well.
        test::SetOffsetIn(b, 20, 25);
        cases.push_back({"descending", b, {10, 30}});
    }
    {
        // The last record of character 20 claims 40 bytes.
        std::vector<uint8_t> b = good;
        // Byte 627 + 10 is the length byte that opens character 20, which has only 10 bytes to
        // itself.
        b[627 + 10] = 40;
        cases.push_back({"length past the end", b, {10, 30}});
    }
    {
        // A length byte 0 at the end of character 30 is stepped over as one byte.
        std::vector<uint8_t> b = test::ZeiFileBytes({{10, test::LineRecord(1, 1)}, {30, test::Concat({test::LineRecord(3, 3), {0}})}});
        cases.push_back({"length 0 at the end", b, {10, 30}});
    }
    // A file too short for the header loads as an image without strokes.
    cases.push_back({"three bytes", {20, 'u', 'b'}, {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(Path("BAD.ZEI"), c.bytes);
        LoadZeiFont("BAD.ZEI");
        std::vector<int> withStrokes;
        for (int z = 0; z < 100; ++z) {
            if (ZeiCharHasStrokes(z)) withStrokes.push_back(z);
            // After loading, the offsets must never descend, whatever the file held, since the
            // length of a character is the difference of two of them.
            EXPECT_LE(ZeiOffset(z), ZeiOffset(z + 1));
        }
        EXPECT_EQ(withStrokes, c.withStrokes);
        for (int z : withStrokes) {
            const std::vector<uint8_t> r = Records(z);
            ASSERT_FALSE(r.empty());
            // Each surviving character must begin with the length byte 10 of its line record,
            // which shows that the repair did not leave it starting inside another record.
            EXPECT_EQ(r[0], 10);
        }
        SaveZeiFont("OUT.ZEI");
        const std::vector<uint8_t> saved = test::ReadFileBytes(Path("OUT.ZEI"));
        // Repair may drop bytes but not add any; a file shorter than 628 bytes grows to the size
        // of an empty font.
        EXPECT_LE(saved.size(), c.bytes.size() < 628 ? 628u : c.bytes.size());
        // What was saved loads again as it is.
        LoadZeiFont("OUT.ZEI");
        SaveZeiFont("OUT2.ZEI");
        // The second save must equal the first, so one load has repaired all there was to repair.
        EXPECT_EQ(test::ReadFileBytes(Path("OUT2.ZEI")), saved);
    }
}

TEST_F(ZeiFontTest, ReplacingACharacterShiftsTheLaterOnes) {
    const std::vector<uint8_t> file = test::ZeiFileBytes({{10, test::LineRecord(1, 1)}, {20, test::LineRecord(2, 2)}, {30, test::LineRecord(3, 3)}});
    test::WriteFileBytes(Path("F.ZEI"), file);
    test::WriteRecords(Path("V.TMP"), test::ContourRecords({{{1.5, -2.25}, {4, 0}, {4, 4}}}));
    LoadZeiFont("F.ZEI");
    // The snapshot has 101 entries, as the end of the data moves along with the characters.
    std::vector<uint16_t> before(101);
    for (int c = 0; c <= 100; ++c) before[c] = ZeiOffset(c);
    const std::vector<uint8_t> ten = Records(10), thirty = Records(30);
    int16_t status = -1;
    ReplaceZeiCharacter("V.TMP", 20, status);
    EXPECT_EQ(status, 0);
    // Four records of 10 bytes replace one.
    for (int c = 0; c <= 20; ++c) EXPECT_EQ(ZeiOffset(c), before[c]) << c;
    // Four new records of 10 bytes less the old one of 10 make a shift of 30. Entry 20 itself
    // stays, because the new strokes begin where the old ones did.
    for (int c = 21; c <= 100; ++c) EXPECT_EQ(ZeiOffset(c), before[c] + 30) << c;
    EXPECT_EQ(Records(10), ten);
    EXPECT_EQ(Records(30), thirty);
    const std::vector<uint8_t> twenty = Records(20);
    ASSERT_EQ(twenty.size(), 40u);
    // Length 10, op 2, x as 1 and 50, the mark 'A', y as 2 and 125 for -2.25, and the length
    // again. Whole numbers have the low byte first.
    const std::vector<uint8_t> first = {10, 2, 1, 0, 50, 'A', 2, 0, 125, 10};
    EXPECT_EQ(std::vector<uint8_t>(twenty.begin(), twenty.begin() + 10), first);
    // Byte 15 is the mark of the second record, 10 + 5: 'A' opens the contour and 'E' follows on
    // the next point.
    EXPECT_EQ(twenty[15], 'E');

    // The last character moves nothing; an empty file leaves it without strokes.
    test::WriteRecords(Path("E.TMP"), {});
    ReplaceZeiCharacter("E.TMP", 30, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(ZeiCharHasStrokes(30));
    // Character 30 gave up its one record, so the end is 30 bytes further for character 20 and 10
    // back for this one.
    EXPECT_EQ(ZeiOffset(100), before[100] + 30 - 10);
    // Character 99 is the last in the table; only the end entry lies behind it.
    ReplaceZeiCharacter("V.TMP", 99, status);
    EXPECT_EQ(Records(99).size(), 40u);
    EXPECT_EQ(Records(20), twenty);
}

TEST_F(ZeiFontTest, ArcsAndSplinesBecomeTheirRecords) {
    LoadZeiFont("NONE.ZEI");
    // An arc record holds the radius, then the start angle and the sweep in radians; the stored
    // record has degrees.
    std::vector<TVectorRecord> v = {
        {op::Arc, 5.0f, static_cast<float>(M_PI / 2), static_cast<float>(M_PI)},
        {op::Arc, 5.0f, 0.0f, static_cast<float>(-M_PI / 2)},
        {op::SplineEdge, 1, 1, 0}, {18, 2, 2, 0}, {op::SplineEdge, 3, 1, 0},
    };
    test::WriteRecords(Path("A.TMP"), v);
    int16_t status = -1;
    ReplaceZeiCharacter("A.TMP", 0, status);
    EXPECT_EQ(status, 0);
    const std::vector<uint8_t> r = Records(0);
    // Two arcs of 13 bytes, a spline opening of 6, three points of 10 and a spline end of 3.
    ASSERT_EQ(r.size(), 13u + 13 + 6 + 10 + 10 + 10 + 3);
    // Radius 5.00, start 90.00 degrees, sweep 180 less the angle of 0.1 mm (1.1459°).
    const std::vector<uint8_t> arc = {13, 3, 5, 0, 0, 0, 90, 0, 178, 0, 85, 101, 13};
    // On a radius of 5, 0.1 mm is 0.1 / 5 = 0.02 radians or 1.1459 degrees. 180 - 1.1459 =
    // 178.8541 is cut to 178 and 85.
    EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 13), arc);
    // A negative sweep gains the angle: -90 + 1.1459 = -88.85.
    EXPECT_EQ(r[13 + 8], 88);
    // The hundredths of the negative sweep carry the sign: 85 + 100 = 185.
    EXPECT_EQ(r[13 + 10], 185);
    // The positions are the second bytes of the records after the arcs, which end at byte 26. Op
    // 26 opens the spline and 27 closes it, with its points as op 2 between them.
    const std::vector<uint8_t> ops = {r[27], r[33], r[43], r[53], r[63]};
    EXPECT_EQ(ops, (std::vector<uint8_t>{26, 2, 2, 2, 27}));
}

TEST_F(ZeiFontTest, UnconvertibleRecordsEndTheReplacementAfterTheirBlock) {
    LoadZeiFont("NONE.ZEI");
    std::vector<TVectorRecord> v;
    // The record that cannot be converted stands first, to show that the records after it in its
    // block are still stored.
    v.push_back({128, 0, 0, 0});
    for (int i = 1; i < 310; ++i) v.push_back({op::Point, 1, 1, 0});
    test::WriteRecords(Path("X.TMP"), v);
    int16_t status = -1;
    ReplaceZeiCharacter("X.TMP", 4, status);
    EXPECT_EQ(status, 4);
    // 299 of the 309 points arrive: the first block of 300 records less the bad one. The last 10
    // records are not reached.
    EXPECT_EQ(Records(4).size(), 299u * 10);

    FreeZeiFont();
    ReplaceZeiCharacter("X.TMP", 4, status);
    // Without an image the call changes nothing and reports 3, so status 3 means no font and 4 a
    // record that could not be converted.
    EXPECT_EQ(status, 3);
}

TEST_F(ZeiFontTest, AFullImageStopsWithNoRoomAndKeepsTheLaterCharacters) {
    test::WriteFileBytes(Path("F.ZEI"), test::ZeiFileBytes({{50, test::LineRecord(7, 7)}, {60, test::LineRecord(8, 8)}}));
    std::vector<TVectorRecord> v;
    // 5000 positions of 10 bytes would fill 50000 bytes by themselves, and spline openings and
    // ends come on top.
    for (int i = 0; i < 5000; ++i) v.push_back({i % 2 ? op::SplineEdge : op::Point, 1, 1, 0});
    test::WriteRecords(Path("BIG.TMP"), v);
    LoadZeiFont("F.ZEI");
    const std::vector<uint8_t> sixty = Records(60);
    int16_t status = -1;
    ReplaceZeiCharacter("BIG.TMP", 50, status);
    EXPECT_EQ(status, 2);
    // Running out of room must not cost the characters behind the replaced one their strokes;
    // character 60 stays byte for byte.
    EXPECT_EQ(Records(60), sixty);
    const uint16_t end = ZeiOffset(100);
    EXPECT_LE(end, 50000);
    SaveZeiFont("OUT.ZEI");
    // The saved size is the fixed 628 bytes plus the used data, so the end entry agrees with what
    // was written.
    EXPECT_EQ(test::ReadFileBytes(Path("OUT.ZEI")).size(), 628u + end);
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// The damaged fonts of tests/fixtures/broken/zei: which characters keep their strokes, and
// every character renders, decodes and saves inside the image.
TEST_F(ZeiFontTest, DamagedFixturesLoadRenderAndSaveSafely) {
    // Each row names a damaged font, the characters that keep their strokes, joined by commas or
    // "-" for none, and the size expected after saving.
    const int cases = test::ForEachFixtureRow(test::FixturePath("broken/zei/expected.txt"), [&](std::istringstream& fields) {
        std::string name, characters;
        size_t saved = 0;
        fields >> name >> characters >> saved;
        SCOPED_TRACE(name);
        const std::string copy = Path("in.zei");
        test::WriteFileBytes(copy, test::ReadFileBytes(test::FixturePath("broken/zei/" + name)));
        LoadZeiFont("in.zei");
        std::string with;
        for (int c = 0; c < 100; ++c)
            if (ZeiCharHasStrokes(c)) with += (with.empty() ? "" : ",") + std::to_string(c);
        EXPECT_EQ(with.empty() ? "-" : with, characters);
        {
            // Declared before the channel is opened, the hold lasts until after the channel is
            // closed.
            RecordBufferHold hold;
            uint8_t channel = 0;
            OpenChannel("OUT.TMP", 2, channel, 2);
            // Characters without strokes are rendered and decoded too, so empty ranges are covered
            // as well.
            for (int c = 0; c < 100; ++c) {
                RenderZeiCharacter(channel, static_cast<uint16_t>(c), true, 0, 0, 1, 1, 0.1f, 0, 0.5f, 4, false);
                int32_t count = 0;
                DecodeZeiCharacter(static_cast<uint16_t>(c), count);
                EXPECT_LE(count, 5001);
            }
            CloseChannel(channel);
        }
        // Saving comes last because it frees the image that the rendering and decoding above still
        // need.
        SaveZeiFont("OUT.ZEI");
        EXPECT_EQ(test::ReadFileBytes(Path("OUT.ZEI")).size(), saved);
    });
    // A lower limit on the rows keeps an empty or unread table from passing as a success.
    EXPECT_GE(cases, 5);
}

}  // namespace
}  // namespace zevo

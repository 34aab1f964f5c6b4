// Glyph stream coding: decoding every command form, extracting a glyph into a vector
// file, encoding vector files, and replacing one glyph of a font file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/CharacterSetFile.h"
#include "platform/Files.h"
#include "support/FontFiles.h"
#include "support/TestSupport.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"

namespace zevo {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// A record is 13 bytes in the file and in memory: the op byte and three 4-byte floats. The
// division drops an incomplete record at the end, so 27 bytes give two records. Empty input skips
// the memcpy because data() of an empty vector may be null.
std::vector<TVectorRecord> Records(const std::vector<uint8_t>& bytes) {
    std::vector<TVectorRecord> out(bytes.size() / 13);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 13);
    return out;
}

std::vector<uint8_t> RecordBytes(const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> out(records.size() * 13);
    if (!records.empty()) std::memcpy(out.data(), records.data(), out.size());
    return out;
}

class GlyphCodingTest : public test::ProgramFolderTest {
protected:
    // Makes a font whose glyph 'A' is the bytes and extracts it.
    std::vector<TVectorRecord> DecodeThroughFont(const std::vector<uint8_t>& glyph) {
        test::TFontDescription font;
        font.glyphs['A'] = {glyph, 100};
        test::WriteFileBytes(Path("D.HZE"), test::MakeFontBytes(font));
        // Each call writes D.HZE again under the same name, so the font in memory is released
        // first and LoadFont has to take the new contents.
        ReleaseFont();
        LoadFont("D.HZE");
        ExtractGlyph("OUT.TMP", 'A');
        return Records(test::ReadFileBytes(Path("OUT.TMP")));
    }
    // The D-relative byte range of c in a font file's bytes.
    static std::vector<uint8_t> GlyphBytesOf(const std::vector<uint8_t>& font, uint16_t c) {
        // The header's table starts with character 32 and holds no lengths: a glyph ends where the
        // next one begins. For A the range runs from entry 33 to entry 34. The offsets count from
        // the start of the glyph data, at byte 1661 of the file.
        THzeFontHeader h;
        std::memcpy(&h, font.data(), sizeof h);
        const int32_t from = h.Glyphs[c - 32].Offset, to = h.Glyphs[c - 31].Offset;
        return std::vector<uint8_t>(font.begin() + 1661 + from, font.begin() + 1661 + to);
    }
};

// For an arc, x is the radius, y the start angle and z the sweep, both angles in radians.
struct DecodeCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint8_t op;
    double x, y, z;
};

// The wide forms hold two 4-byte floats, low byte first: 00 00 20 41 is 10.0. The short forms hold
// signed 16-bit hundredths: E8 03 is 1000 or 10.0, and 18 FC is -1000 or -10.0. Short arcs give
// their angles in hundredths of a degree, so 10 27 is 100 degrees. Their sweep is stored without a
// sign; command 8 makes it positive and 9 negative, which turns 28 23 into -90 degrees.
TEST_F(GlyphCodingTest, EveryCommandFormDecodes) {
    const DecodeCase cases[] = {
        {"wide line", {127, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xA0, 0x40}, 10, 10.0, 5.0, 0.0},
        {"wide start", test::WideCommand(126, 1.5f, -2.0f), 11, 1.5, -2.0, 0.0},
        {"wide smooth end", test::WideCommand(119, 1.0f, 2.0f), 26, 1.0, 2.0, 0.0},
        {"wide smooth control", test::WideCommand(120, 1.0f, 2.0f), 25, 1.0, 2.0, 0.0},
        {"wide spline point", test::WideCommand(121, 1.0f, 2.0f), 18, 1.0, 2.0, 0.0},
        {"wide spline edge", test::WideCommand(122, 1.0f, 2.0f), 17, 1.0, 2.0, 0.0},
        {"wide Bezier end", test::WideCommand(123, 1.0f, 2.0f), 16, 1.0, 2.0, 0.0},
        {"wide Bezier 2", test::WideCommand(124, 1.0f, 2.0f), 15, 1.0, 2.0, 0.0},
        {"wide Bezier 1", test::WideCommand(125, 1.0f, 2.0f), 14, 1.0, 2.0, 0.0},
        {"short line", {10, 0xE8, 0x03, 0x18, 0xFC}, 10, 10.0, -10.0, 0.0},
        {"short start", {0x0B, 0x2C, 0x01, 0xF6, 0xFF}, 11, 3.0, -0.1, 0.0},
        {"short pen", test::ShortCommand(128, 300, 0), 128, 3.0, 0.0, 0.0},
        {"short smooth end", test::ShortCommand(26, -50, 25), 26, -0.5, 0.25, 0.0},
        {"arc ccw", {0x08, 0xF4, 0x01, 0x10, 0x27, 0x50, 0x46}, 13, 5.0, 100 * kDegree, 180 * kDegree},
        {"arc cw", {9, 0xE8, 0x03, 0x00, 0x00, 0x28, 0x23}, 13, 10.0, 0.0, -90 * kDegree},
        {"full arc", test::ArcCommand(2.5f, 1.0f, -3.0f), 13, 2.5, 1.0, -3.0},
    };
    for (const DecodeCase& c : cases) {
        TVectorRecord r;
        // The return value is the number of bytes used, and a caller steps through a stream by it,
        // so it must match the whole command.
        ASSERT_EQ(DecodeGlyphCommand(c.bytes.data(), c.bytes.size(), r), c.bytes.size()) << c.name;
        EXPECT_EQ(r.Op, c.op) << c.name;
        EXPECT_NEAR(r.X, c.x, 1e-6) << c.name;
        EXPECT_NEAR(r.Y, c.y, 1e-6) << c.name;
        EXPECT_NEAR(r.Z, c.z, 1e-6) << c.name;
        // Through a font file the same record comes out.
        const auto out = DecodeThroughFont(c.bytes);
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(std::memcmp(&out[0], &r, 13), 0) << c.name;
    }
}

TEST_F(GlyphCodingTest, TheGlyphEndsAtABadByteOrACommandCutOffByItsRange) {
    const auto line = test::ShortCommand(10, 100, 100);
    // Neither 0 nor 42 is a command. The valid line behind the bad byte must not be decoded, since
    // after an unknown byte there is no telling where the next command starts.
    EXPECT_EQ(DecodeThroughFont(test::Join({line, {0}, line})).size(), 1u);
    EXPECT_EQ(DecodeThroughFont(test::Join({line, {42}, line})).size(), 1u);
    auto cut = test::Join({line, test::ArcCommand(1, 2, 3)});
    // Takes one byte off the 13-byte arc command; the line before it must still come out.
    cut.pop_back();
    EXPECT_EQ(DecodeThroughFont(cut).size(), 1u);
    // The next glyph's bytes are not taken for the rest of a cut-off command.
    test::TFontDescription font;
    // A holds 3 of the 9 bytes of a wide line. The bytes of B follow directly in the file and
    // would complete it if the reader went past the end of A.
    font.glyphs['A'] = {{127, 0, 0}, 100};
    font.glyphs['B'] = {test::WideCommand(127, 1, 1), 100};
    test::WriteFileBytes(Path("E.HZE"), test::MakeFontBytes(font));
    LoadFont("E.HZE");
    ExtractGlyph("OUT.TMP", 'A');
    EXPECT_TRUE(test::ReadFileBytes(Path("OUT.TMP")).empty());
}

TEST_F(GlyphCodingTest, ExtractingWhereThereIsNoGlyphLeavesAnEmptyTarget) {
    // The old contents are as long as two records, so a target that was not emptied could pass for
    // a valid glyph.
    test::WriteFileText(Path("OUT.TMP"), std::string(26, 'x'));
    ExtractGlyph("OUT.TMP", 20);
    EXPECT_TRUE(test::ReadFileBytes(Path("OUT.TMP")).empty());
    LoadFont("G1500010.HZE");
    // A glyph that does exist fills the target, which makes the empty result after NewEmptyFont
    // meaningful.
    ExtractGlyph("OUT.TMP", 'A');
    EXPECT_FALSE(test::ReadFileBytes(Path("OUT.TMP")).empty());
    NewEmptyFont();  // no font current: the file is not read
    ExtractGlyph("OUT.TMP", 'A');
    EXPECT_TRUE(test::ReadFileBytes(Path("OUT.TMP")).empty());
}

// The commands come to 234 * 5 + 233 * 9 + 233 * 13 = 6296 bytes, which need four pieces, and the
// 700 records fill three blocks and half of a fourth. The running number in each command makes a
// lost, doubled or swapped record show up in the comparison.
TEST_F(GlyphCodingTest, LongGlyphsCrossReadPiecesAndRecordBlocksUnchanged) {
    // 700 commands of mixed lengths (5, 9, 13 bytes): commands straddle the 2048-byte
    // pieces, and the records fill several blocks of 200.
    std::vector<uint8_t> glyph;
    std::vector<TVectorRecord> expected;
    for (int i = 0; i < 700; ++i) {
        std::vector<uint8_t> cmd;
        if (i % 3 == 0) cmd = test::ShortCommand(10, static_cast<int16_t>(i), 7);
        if (i % 3 == 1) cmd = test::WideCommand(126, static_cast<float>(i), 0.5f);
        if (i % 3 == 2) cmd = test::ArcCommand(1.0f, static_cast<float>(i), 0.25f);
        TVectorRecord r;
        // The expected records come from decoding each command alone, so only the handling of the
        // piece and block borders can make a difference.
        ASSERT_GT(DecodeGlyphCommand(cmd.data(), cmd.size(), r), 0u);
        expected.push_back(r);
        glyph.insert(glyph.end(), cmd.begin(), cmd.end());
    }
    const auto out = DecodeThroughFont(glyph);
    EXPECT_EQ(RecordBytes(out), RecordBytes(expected));
}

// Ops 12, 128 and 27 are dropped. The other ten records become nine wide commands of 9 bytes and
// one arc of 13, 94 bytes in all. The wide command numbers run downwards while the ops run
// upwards, from 127 for op 10 to 119 for op 26.
TEST_F(GlyphCodingTest, EncodingWritesTheWideFormsAndTheFullArcAndDropsTheRest) {
    const std::vector<TVectorRecord> source = {
        {10, 1.0f, 2.0f, 5.0f}, {11, 3.0f, 4.0f, 0.0f}, {12, 1, 1, 1},   {13, 2.0f, 0.5f, -1.0f},
        {14, 1, 2, 0},          {15, 1, 2, 0},          {16, 1, 2, 0},   {17, 1, 2, 0},
        {18, 1, 2, 0},          {25, 1, 2, 0},          {26, 1, 2, 0},   {128, 3.0f, 0.0f, 0.0f},
        {27, 1, 1, 1},
    };
    test::WriteFileBytes(Path("SRC.TMP"), RecordBytes(source));
    TFileVar target;
    AssignFileChecked(target, "T.BIN");
    RewriteFileChecked(target, 1);
    // Starts at 5 to show that the encoder adds to the count and does not set it: 5 + 94 = 99.
    int32_t count = 5;
    EncodeGlyphFromFile("SRC.TMP", target, 'A', count);
    EncodeGlyphFromFile("SRC.TMP", target, 31, count);  // below 32: nothing
    CloseFileChecked(target);
    const auto bytes = test::ReadFileBytes(Path("T.BIN"));
    const std::vector<uint8_t> commands = {127, 126, 13, 125, 124, 123, 122, 121, 120, 119};
    EXPECT_EQ(bytes.size(), 9u * 9 + 13);
    EXPECT_EQ(count, static_cast<int32_t>(5 + bytes.size()));
    // Decoded again, the records come back with z 0 (except the arc's sweep).
    size_t pos = 0;
    std::vector<uint8_t> seen;
    std::vector<TVectorRecord> decoded;
    while (pos < bytes.size()) {
        TVectorRecord r;
        seen.push_back(bytes[pos]);
        const size_t n = DecodeGlyphCommand(bytes.data() + pos, bytes.size() - pos, r);
        // A length of 0 would keep pos where it is and the loop would never end.
        ASSERT_GT(n, 0u);
        decoded.push_back(r);
        pos += n;
    }
    EXPECT_EQ(seen, commands);
    EXPECT_EQ(decoded[0].Op, 10);
    // The source had z = 5, but a wide command only has room for x and y.
    EXPECT_EQ(+decoded[0].Z, 0.0f);
    // The arc is the fourth source record but the third command, because op 12 before it was
    // dropped.
    EXPECT_EQ(std::memcmp(&decoded[2], &source[3], 13), 0);
}

// Starts each test with a loaded font of three neighbouring glyphs, so that replacing the middle
// one moves the data of the last.
class ReplaceGlyphTest : public GlyphCodingTest {
protected:
    void SetUp() override {
        GlyphCodingTest::SetUp();
        spec_.glyphs['A'] = {test::Join({test::ShortCommand(11, 0, 0), test::ShortCommand(10, 500, 1000)}), 600};
        spec_.glyphs['B'] = {test::Join({test::WideCommand(126, 1, 1), test::WideCommand(127, 2, 2)}), 700};
        spec_.glyphs['C'] = {test::ArcCommand(1, 0, 1), 800};
        // Two different values for the same pair tell which source is in use: the pair table gives
        // 33 for A and V, the built-in values give -9.
        spec_.pairValues[2] = -9;
        spec_.withPairTable = true;
        spec_.pairTable[1480] = 33;
        original_ = test::MakeFontBytes(spec_);
        test::WriteFileBytes(Path("ABC.hze"), original_);
        LoadFont("ABC.hze");
    }
    test::TFontDescription spec_;
    std::vector<uint8_t> original_;
};

TEST_F(ReplaceGlyphTest, OneGlyphChangesAndTheOthersStayByteForByte) {
    // Makes sure that the pair table is in use before the replacement, or the -9 expected
    // afterwards would prove nothing.
    ASSERT_EQ(GetKerning('A', 'V'), 33);
    const std::vector<TVectorRecord> source = {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 1, 1, 0}, {128, 2, 0, 0}};
    test::WriteFileBytes(Path("NEW.TMP"), RecordBytes(source));
    ReplaceGlyph("NEW.TMP", 'B');

    const auto font = test::ReadFileBytes(Path("ABC.hze"));
    EXPECT_EQ(GlyphBytesOf(font, 'A'), spec_.glyphs['A'].bytes);
    EXPECT_EQ(GlyphBytesOf(font, 'C'), spec_.glyphs['C'].bytes);
    // Three wide commands and a short one of 5 bytes for op 128, which EncodeGlyphFromFile leaves
    // out but ReplaceGlyph keeps.
    EXPECT_EQ(GlyphBytesOf(font, 'B').size(), 3u * 9 + 5);
    EXPECT_EQ(font.size(), 1661u + GlyphDataSize());  // no pair table behind the data
    // The replaced glyph keeps its old width of 700 hundredths, whatever the new outline measures.
    EXPECT_FLOAT_EQ(GetGlyphWidth('B'), 7.0f);
    // The backup is the old font under its base name.
    EXPECT_EQ(test::ReadFileBytes(Path("ABC.BAK")), original_);
    EXPECT_FALSE(test::PosixFileExists(Path("BAK")));
    EXPECT_FALSE(test::PosixFileExists(Path("ABC.hze~")));
    // The font in memory is the new one; pair spacing falls back to the built-in values.
    EXPECT_EQ(GetKerning('A', 'V'), -9);
    ExtractGlyph("OUT.TMP", 'B');
    const auto out = Records(test::ReadFileBytes(Path("OUT.TMP")));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[3].Op, 128);
    EXPECT_FLOAT_EQ(out[3].X, 2.0f);
}

// B and C move forward by the 10 bytes of A. GlyphBytesOf finds them through the header, so the
// comparison fails if their offsets are not corrected along with the data.
TEST_F(ReplaceGlyphTest, AnEmptySourceDeletesTheGlyph) {
    test::WriteFileBytes(Path("EMPTY.TMP"), {});
    ReplaceGlyph("EMPTY.TMP", 'A');
    EXPECT_FALSE(HasGlyph('A'));
    EXPECT_TRUE(HasGlyph('B'));
    const auto font = test::ReadFileBytes(Path("ABC.hze"));
    EXPECT_EQ(GlyphBytesOf(font, 'B'), spec_.glyphs['B'].bytes);
    EXPECT_EQ(GlyphBytesOf(font, 'C'), spec_.glyphs['C'].bytes);
}

// Both fonts start with the same bytes, so a backup name shared by both would leave one of the two
// files missing.
TEST_F(ReplaceGlyphTest, EachFontKeepsItsOwnBackup) {
    test::WriteFileBytes(Path("ZWEI.HZE"), original_);
    test::WriteFileBytes(Path("EMPTY.TMP"), {});
    ReplaceGlyph("EMPTY.TMP", 'A');
    LoadFont("ZWEI.HZE");
    ReplaceGlyph("EMPTY.TMP", 'C');
    EXPECT_EQ(test::ReadFileBytes(Path("ABC.BAK")), original_);
    EXPECT_EQ(test::ReadFileBytes(Path("ZWEI.BAK")), original_);
}

TEST_F(ReplaceGlyphTest, AFailedRewriteLeavesTheFontAndItsBackupAsTheyWere) {
    test::WriteFileText(Path("ABC.BAK"), "older backup");
    const std::vector<TVectorRecord> source = {{11, 0, 0, 0}, {10, 1, 0, 0}};
    test::WriteFileBytes(Path("NEW.TMP"), RecordBytes(source));
    // The header in memory has to survive a failure as well; with new offsets and an old file,
    // later reads would hit the wrong bytes.
    const THzeFontHeader before = CurrentFontHeader;
    struct Fault {
        platform::FileOp op;
        int nth;
    };
    // Every write of the new font and of the backup copy, every read of the old font, and
    // the move that puts the new font in place.
    const Fault faults[] = {{platform::FileOp::Write, 1}, {platform::FileOp::Write, 2}, {platform::FileOp::Write, 3},
                            {platform::FileOp::Write, 4},  {platform::FileOp::Write, 5}, {platform::FileOp::Write, 6},
                            {platform::FileOp::Read, 1},   {platform::FileOp::Read, 2},  {platform::FileOp::Read, 3},
                            {platform::FileOp::Move, 1}};
    // The font is not set up again between rounds. That works because each failed attempt has to
    // leave everything unchanged, which the checks confirm before the next round.
    for (const Fault& f : faults) {
        // The name part ABC. covers the font, its backup and the temporary files of both, so the
        // count runs over all of them together.
        platform::InjectFault(f.op, f.nth, platform::kErrDiskFull, "ABC.", 1);
        ReplaceGlyph("NEW.TMP", 'B');
        platform::ClearFaults();
        const std::string what = std::to_string(static_cast<int>(f.op)) + "/" + std::to_string(f.nth);
        EXPECT_EQ(test::ReadFileBytes(Path("ABC.hze")), original_) << what;
        EXPECT_EQ(test::ReadFileText(Path("ABC.BAK")), "older backup") << what;
        EXPECT_EQ(std::memcmp(&CurrentFontHeader, &before, sizeof before), 0) << what;
        EXPECT_FALSE(test::PosixFileExists(Path("ABC.hze~"))) << what;
        EXPECT_FALSE(test::PosixFileExists(Path("ABC.BAK~"))) << what;
        EXPECT_NE(CalcErrorCode, 0) << what;
        // Without the reset, the error of this round would satisfy the check of the next one.
        CalcErrorCode = 0;
    }
    // The same call succeeds once the faults are gone, so the failures above came from the faults
    // and not from the source file. Only now does the old font take the place of the older backup.
    ReplaceGlyph("NEW.TMP", 'B');
    EXPECT_NE(test::ReadFileBytes(Path("ABC.hze")), original_);
    EXPECT_EQ(test::ReadFileBytes(Path("ABC.BAK")), original_);
}

// The first call has a font but an invalid character, the second a valid character but no current
// font. Neither may touch the file or even make a backup.
TEST_F(ReplaceGlyphTest, NothingHappensWithoutACurrentFontOrBelow32) {
    test::WriteFileBytes(Path("EMPTY.TMP"), {});
    ReplaceGlyph("EMPTY.TMP", 31);
    NewEmptyFont();
    ReplaceGlyph("EMPTY.TMP", 'A');
    EXPECT_EQ(test::ReadFileBytes(Path("ABC.hze")), original_);
    EXPECT_FALSE(test::PosixFileExists(Path("ABC.BAK")));
}

}  // namespace
}  // namespace zevo

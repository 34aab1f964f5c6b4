// Contour direction of engraving characters: the record-wise reversal, the direction check
// and the commands that correct a character and a whole font.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/FontFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/CharacterSense.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// Closed polygons through the points, op 11 first, back to the first point.
Records Ring(std::initializer_list<std::pair<float, float>> points) {
    // The first point becomes op 11, which starts a contour, and the later ones become op 10
    // lines. The start point is then repeated, so four corners give five records.
    Records r;
    for (const auto& [x, y] : points) r.push_back({static_cast<uint8_t>(r.empty() ? 11 : 10), x, y, 0});
    r.push_back({10, points.begin()->first, points.begin()->second, 0});
    return r;
}

// Seen with y pointing up, (0,0), (10,0), (10,10), (0,10) runs counter-clockwise. The outer
// squares span 0 to 10 and the holes 3 to 7, so joining one of each always puts the second contour
// inside the first.
const Records kOuterCcw = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
const Records kOuterCw = Ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
const Records kHoleCw = Ring({{3, 3}, {3, 7}, {7, 7}, {7, 3}});
const Records kHoleCcw = Ring({{3, 3}, {7, 3}, {7, 7}, {3, 7}});
// Its middle ray passes through the left and right corners.
const Records kDiamondCw = Ring({{0, 5}, {5, 10}, {10, 5}, {5, 0}});
const Records kDiamondCcw = Ring({{0, 5}, {5, 0}, {10, 5}, {5, 10}});

class CharacterSenseTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        OpenMessageFile();
        InitFontEditorState();
    }
    // Runs the check on records written to a scratch file and returns one flag per contour, 1
    // where the turn is wrong.
    std::vector<uint8_t> Judge(const Records& records) {
        test::WriteRecordFile(Path("C.TMP"), records);
        TContourCheck check;
        CheckCharacterContours("C.TMP", check);
        // Brings the flags to one per contour start, filling up with 0, so a contour the check
        // gave no flag counts as not wrong and the result can be compared with a full list.
        check.Wrong.resize(test::CountContourStarts(records), 0);
        return check.Wrong;
    }
};

// The points come out in opposite order, and so do the contours: the one ending at (6,5) now comes
// first. An op describes the piece arriving at its point, so ops cannot simply travel with their
// points. In a cubic the two control points change roles: (2,1) was op 15 and becomes op 14.
TEST(ReverseRecordsTest, EachKindOfRecordTakesTheOpOfTheOtherDirection) {
    struct Case {
        const char* name;
        Records in, out;
    } cases[] = {
        {"two line contours",
         {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 1, 1, 0}, {11, 5, 5, 0}, {10, 6, 5, 0}},
         {{11, 6, 5, 0}, {10, 5, 5, 0}, {11, 1, 1, 0}, {10, 1, 0, 0}, {10, 0, 0, 0}}},
        {"cubic curves",
         {{11, 0, 0, 0}, {14, 1, 1, 0}, {15, 2, 1, 0}, {16, 3, 0, 0}, {14, 4, 1, 0}, {15, 5, 1, 0}, {16, 6, 0, 0},
          {10, 6, -1, 0}},
         {{11, 6, -1, 0}, {10, 6, 0, 0}, {14, 5, 1, 0}, {15, 4, 1, 0}, {16, 3, 0, 0}, {14, 2, 1, 0}, {15, 1, 1, 0},
          {16, 0, 0, 0}}},
        {"smoothed points",
         {{11, 0, 0, 0}, {25, 1, 1, 0}, {26, 2, 0, 0}, {10, 3, 0, 0}},
         {{11, 3, 0, 0}, {10, 2, 0, 0}, {25, 1, 1, 0}, {26, 0, 0, 0}}},
        {"other records are dropped",
         {{128, 2, 0, 0}, {11, 0, 0, 0}, {10, 1, 0, 0}, {10, 2, 0, 0}, {9, 0, 0, 0}},
         {{11, 2, 0, 0}, {10, 1, 0, 0}, {10, 0, 0, 0}}},
    };
    for (auto& c : cases) {
        Records r = c.in;
        ASSERT_TRUE(ReverseRecords(r)) << c.name;
        test::ExpectRecordsFloatEq(r, c.out);
    }
    // These ops make the reversal refuse and leave the ops as they were. An op 13 record, for one,
    // holds radius, start angle and sweep instead of a point, so swapping the order of points
    // cannot turn it.
    for (uint8_t op : {13, 17, 18}) {
        Records r = {{11, 0, 0, 0}, {op, 1, 1, 0}, {10, 2, 0, 0}};
        const Records before = r;
        // Printed as an int because a uint8_t would appear as a character in the failure text.
        EXPECT_FALSE(ReverseRecords(r)) << int{op};
        EXPECT_EQ(test::OpsOf(r), test::OpsOf(before));
    }
}

TEST_F(CharacterSenseTest, FilesLongerThanOneBlockReverseWhole) {
    Records big;
    // One open contour whose x equals the record's index, so a lost, doubled or misplaced record
    // shows up: after the reversal record 0 has x 1499 and record 1499 has x 0.
    for (int i = 0; i < 1500; ++i) big.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), float(i), float(i % 7), 0});
    test::WriteRecordFile(Path("BIG.TMP"), big);
    ASSERT_TRUE(ReverseVectorFileInto("BIG.TMP", "REV.TMP"));
    const Records rev = test::ReadRecordFile(Path("REV.TMP"));
    ASSERT_EQ(rev.size(), 1500u);
    for (size_t i = 0; i < rev.size(); ++i) {
        ASSERT_EQ(rev[i].Op, i == 0 ? 11 : 10) << i;
        ASSERT_EQ(+rev[i].X, float(1499 - i)) << i;
    }
    // In place, through the backup: twice gives the file back.
    ReverseContoursOfFile("BIG.TMP");
    ReverseContoursOfFile("BIG.TMP");
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("BIG.TMP")), big);
    // The backup made for the reversal in place must be gone once it has succeeded.
    EXPECT_FALSE(platform::FileExists(Path("BIG.BAK")));
}

// A contour with nothing around it must run counter-clockwise, and one inside another clockwise.
// "O right" and "D both wrong" both pair opposite turns, so comparing the two contours with each
// other would not tell them apart; the nesting has to decide. The open contour ends at (10,0)
// instead of (0,0) and keeps flag 0 although it runs clockwise.
TEST_F(CharacterSenseTest, TheCheckFlagsContoursWhoseTurnDisagreesWithTheirNesting) {
    struct Case {
        const char* name;
        Records records;
        std::vector<uint8_t> wrong;
    } cases[] = {
        {"square clockwise", kOuterCw, {1}},
        {"square counter-clockwise", kOuterCcw, {0}},
        {"O right", test::Joined({kOuterCcw, kHoleCw}), {0, 0}},
        {"D both wrong", test::Joined({kOuterCw, kHoleCcw}), {1, 1}},
        {"hole wrong", test::Joined({kOuterCcw, kHoleCcw}), {0, 1}},
        {"ray through corners, clockwise", kDiamondCw, {1}},
        {"ray through corners, counter-clockwise", kDiamondCcw, {0}},
        {"open contour not judged", {{11, 0, 0, 0}, {10, 0, 10, 0}, {10, 10, 10, 0}, {10, 10, 0, 0}}, {0}},
        {"three records not judged", {{11, 0, 0, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}}, {0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Judge(c.records), c.wrong) << c.name;
}

TEST_F(CharacterSenseTest, CorrectingTurnsOnlyTheWrongContours) {
    struct Case {
        const char* name;
        Records records;
        bool changed;
    } cases[] = {
        {"O stays", test::Joined({kOuterCcw, kHoleCw}), false},
        {"D both wrong", test::Joined({kOuterCw, kHoleCcw}), true},
        {"one right one wrong", test::Joined({kOuterCcw, kHoleCcw}), true},
        {"square clockwise", kOuterCw, true},
    };
    // The return value says whether a contour was turned. Turning straight-line contours keeps the
    // number of records, and a second check must then find nothing wrong. Where nothing needed
    // turning, the records themselves must be unchanged too.
    for (const auto& c : cases) {
        test::WriteRecordFile(Path(kGlyphWorkFile), c.records);
        EXPECT_EQ(CorrectCharacterSense(FontEditorState), c.changed) << c.name;
        const Records after = test::ReadRecordFile(Path(kGlyphWorkFile));
        EXPECT_EQ(after.size(), c.records.size()) << c.name;
        const std::vector<uint8_t> wrong = Judge(after);
        for (size_t k = 0; k < wrong.size(); ++k) EXPECT_EQ(wrong[k], 0) << c.name << " contour " << k;
        if (!c.changed) test::ExpectRecordsFloatEq(after, c.records);
    }
}

TEST_F(CharacterSenseTest, ArcsAreFlattenedTurnedAndFittedAgain) {
    // A clockwise ring of two half circles: op 13 arcs (radius, start, sweep) after their start points.
    Records ring = {{11, 10, 5, 0}, {13, 5, 0, static_cast<float>(-3.14159265)}, {10, 0, 5, 0},
                    {13, 5, static_cast<float>(3.14159265), static_cast<float>(-3.14159265)}, {10, 10, 5, 0}};
    test::WriteRecordFile(Path(kGlyphWorkFile), ring);
    // The command only shows a message when no font is loaded, so the state has to name one. The
    // file itself is never written here.
    FontEditorState.FontFile = "X.HZE";
    FontEditorState.Loaded = kFontLoaded;
    ReverseCharacterContours(FontEditorState);
    const Records after = test::ReadRecordFile(Path(kGlyphWorkFile));
    // Only a contour start followed by at least one more record is asked for; how many records the
    // fitting yields is left open.
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0].Op, 11);
}

TEST_F(CharacterSenseTest, TheFontPassCorrectsEveryCharacterAndKeepsThePairTable) {
    auto bytes = [](const Records& records) {
        std::vector<uint8_t> out;
        uint8_t piece[kLongestGlyphCommand];
        for (const auto& r : records) {
            // The encoder returns the number of bytes it wrote, and only those are taken from the
            // buffer.
            const size_t n = EncodeGlyphRecord(r, false, piece);
            out.insert(out.end(), piece, piece + n);
        }
        return out;
    };
    test::TFontDescription font;
    font.glyphs['D'] = {bytes(test::Joined({kOuterCw, kHoleCcw})), 1000};
    font.glyphs['O'] = {bytes(test::Joined({kOuterCcw, kHoleCw})), 1000};
    font.glyphs['I'] = {bytes(kOuterCw), 1000};
    std::vector<uint8_t> file = test::MakeFontBytes(font);
    // The pair table is appended behind the font data, filled with one value so that it can be
    // recognised at the end of the rewritten file.
    const std::vector<uint8_t> pairs(6401, 7);
    file.insert(file.end(), pairs.begin(), pairs.end());
    test::WriteFileBytes(Path("F.HZE"), file);
    ReleaseFont();
    FontEditorState.FontFile = "F.HZE";
    FontEditorState.Loaded = kFontLoaded;
    CorrectFontSense(FontEditorState);
    EXPECT_TRUE(platform::FileExists(Path("F.BAK")));
    const std::vector<uint8_t> after = test::ReadFileBytes(Path("F.HZE"));
    // Must hold before the next line, which steps back by the table's size from the end of the
    // file.
    ASSERT_GT(after.size(), pairs.size());
    EXPECT_TRUE(std::equal(pairs.begin(), pairs.end(), after.end() - static_cast<std::ptrdiff_t>(pairs.size())));
    // Released first so that the glyphs are read from the rewritten file and not from a font still
    // in memory.
    ReleaseFont();
    LoadFont("F.HZE");
    for (uint16_t c : {'D', 'O', 'I'}) {
        ExtractGlyph(Path("G.TMP"), c);
        const Records g = test::ReadRecordFile(Path("G.TMP"));
        // An empty glyph would give the loop below nothing to check and pass unnoticed.
        EXPECT_FALSE(g.empty()) << char(c);
        for (uint8_t w : Judge(g)) EXPECT_EQ(w, 0) << char(c);
        EXPECT_FLOAT_EQ(GetGlyphWidth(c), 10.0f) << char(c);
    }
}

TEST_F(CharacterSenseTest, WithoutAFontMessage390) {
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one list.
    for (auto* command : {+[] { CorrectFontSense(FontEditorState); }, +[] { ReverseCharacterContours(FontEditorState); }}) {
        // The answer is queued before the command runs, since the box takes it from the script.
        script::PushBoxAnswer(platform::IDOK);
        command();
    }
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(390, -39)));
}

}  // namespace
}  // namespace zevo

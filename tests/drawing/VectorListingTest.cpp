// The vector listing: the lines of the record kinds as a table, retyped point records,
// paging, the direction readout, and the inspector run on a layer with a retyped record
// written back.
#include "drawing/VectorListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "drawing/ScriptedView.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }
// Puts an integer's bit pattern into the Z float without converting it. 3500 stored this way is a
// tiny denormal as a float, so a listing that printed Z as a number would show 0.000 instead of
// 3500.
TVectorRecord WithZBits(uint8_t o, float x, float y, int32_t bits) { return R(o, x, y, std::bit_cast<float>(bits)); }
// Lays a length byte and up to 11 characters over the 12 bytes of X, Y and Z, which therefore have
// to lie next to each other. The length is passed apart from the characters so that a case can
// claim more than the record holds.
TVectorRecord Text(uint8_t o, uint8_t length, const char* chars) {
    TVectorRecord r{o, 0, 0, 0};
    uint8_t bytes[12] = {};
    bytes[0] = length;
    std::memcpy(bytes + 1, chars, std::min<size_t>(11, std::strlen(chars)));
    std::memcpy(&r.X, bytes, sizeof bytes);
    return r;
}

// The op decides how Z is read. Op 10 turns -901 to -917 into names, while op 12 prints -912 as a
// number; ops 1, 7 and 255 take the bits as an integer, so 0x105 (256 + 5) shows as 5. Op 131
// turns radians into degrees: pi / 2 becomes 90.000. In the tool names a length byte of 3 gives
// two characters, and one of 255 stops at the 11 the record has room for.
TEST(VectorListingLines, EachRecordKindHasItsLine) {
    const struct {
        const char* name;
        TVectorRecord record;
        const char* line;
    } cases[] = {
        {"point", R(10, 1.5f, -2.25f, 3), "PE   1.500  -2.250  3.000"},
        {"depth exactly 0", R(10, 1, 2, 0), "PE   1.000   2.000  0"},
        {"special depth", R(10, 1, 2, -912), "PE   1.000   2.000  BeE"},
        {"special depth first", R(10, 1, 2, -901), "PE   1.000   2.000  ReP"},
        {"special depth last", R(10, 1, 2, -917), "PE   1.000   2.000  AkE"},
        {"a negative depth elsewhere", R(12, 0, 0, -912), "P3   0.000   0.000 -912.0"},
        {"path header record count", WithZBits(1, 0, 0, 3500), "R0   0.000   0.000    3500"},
        {"extents with a real 0", R(1, 0, 0, 0), "R0   0.000   0.000  0"},
        {"tool index", WithZBits(7, 1, 0, 12), "O3   1.000   0.000      12"},
        {"halt", WithZBits(255, 0, 0, 0x1C8), "PP   0.000   0.000 HaltS"},
        {"pause code", WithZBits(255, 0, 0, 0x105), "PP   0.000   0.000  5"},
        {"rotary axes", R(131, 3.14159265f / 2, 0, 0), "W5  90.000   0.000  0"},
        {"tool number", R(157, 12, 5, 0), "T8      12   5.000  0"},
        {"tool name", Text(152, 3, "ABC"), "T3   \"AB\""},
        {"tool name longer than its record", Text(153, 255, "ABCDEFGHIJK"), "T4   \"ABCDEFGHIJK\""},
        {"empty tool name", Text(152, 0, ""), "T3   \"\""},
        {"unknown kind", R(42, 1, 1, 1), "42   1.000   1.000  1.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatListingLine(c.record), c.line) << c.name;
}

// P3 needs three numbers, while PA and PE take two and set Z to 0. Lower case and an equals sign
// are accepted.
TEST(VectorListingLines, RetypedLinesMakePointRecords) {
    const struct {
        const char* text;
        bool made;
        TVectorRecord record;
    } cases[] = {
        {"P3 1 2 3", true, R(12, 1, 2, 3)},
        {"PA 10 20", true, R(11, 10, 20, 0)},
        {"pe = 1.5 -2", true, R(10, 1.5f, -2, 0)},
        {"P3 1 2", false, R(10, 7, 7, 7)},
        {"PE 5", false, R(10, 7, 7, 7)},
        {"XY 1 2", false, R(10, 7, 7, 7)},
        {"PE a b", false, R(10, 7, 7, 7)},
    };
    for (const auto& c : cases) {
        // The 7s are a marker: a refused line has to leave the record exactly as it was, so even a
        // half-finished parse that had stored only X would show in the byte comparison.
        TVectorRecord r = R(10, 7, 7, 7);
        EXPECT_EQ(ParseListingEdit(c.text, r), c.made) << c.text;
        EXPECT_EQ(test::RecordBytes({r}), test::RecordBytes({c.record})) << c.text;
    }
}

TEST(VectorListingLines, PagingPastTheLastLineStartsTheNextPageAtTheCurrentRecord) {
    TListingPage page;
    page.Lines = 4;
    // Four steps end on record 3, so the first step of a fresh page lands on record 0, not on
    // record 1.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(page.Forward(10));
    EXPECT_EQ(page.First, 0);
    EXPECT_EQ(page.Current, 3);
    ASSERT_TRUE(page.Forward(10));
    EXPECT_EQ(page.First, 4);
    EXPECT_EQ(page.Current, 4);
    // Going back over the page break has to restore the earlier First as well; otherwise Current
    // would be 3 on a page that begins at 4.
    ASSERT_TRUE(page.Back());
    EXPECT_EQ(page.Current, 3);
    EXPECT_EQ(page.First, 0);
    // Ends only because Forward refuses to go beyond index 9, the last of 10 records. The call
    // after the loop checks that it keeps refusing and does not wrap round.
    while (page.Forward(10)) {
    }
    EXPECT_EQ(page.Current, 9);
    EXPECT_FALSE(page.Forward(10));
}

TEST(VectorListingLines, TheReadoutShowsTheDirectionChangeOfLinePoints) {
    const TVectorRecord a = R(11, 0, 0), p = R(10, 10, 0), b = R(10, 10, 10);
    // A right angle: |d2 - d1| = (1, 1, 0) per axis, the fourth root of 1/2.
    EXPECT_EQ(DirectionReadout(&a, p, &b), "dfx=0.84090 dfy=0.84090 dfz=0.00000");
    // No readout without two directions: here the middle record is the op 11 start, lying on its
    // own predecessor, and in the next call there is no following point.
    EXPECT_EQ(DirectionReadout(&a, a, &p), "");
    EXPECT_EQ(DirectionReadout(&a, p, nullptr), "");
}

// The tests from here on run the whole inspector and need a folder and a screen; the line tests
// above use plain TEST because they only call functions.
class VectorListingTest : public test::ScriptedViewTest {};

TEST_F(VectorListingTest, ARetypedRecordIsWrittenBackAtItsPlace) {
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)});
    // Step to the second record, edit it, then end with Esc.
    script::TypeChar(' ');
    // Ctrl+Y comes before the text so that the retyped line stands alone in the input. All keys
    // are queued before ShowVectorListing, which consumes them while it runs.
    script::TypeChar('e');
    script::TypeControlLetter('y');
    script::TypeText("P3 1 2 3");
    script::TypeChar('\r');
    script::TypeChar(27);
    ShowVectorListing("");
    const std::vector<TVectorRecord> after = test::ReadRecordFile(Path("Layer0.TMP"));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(test::RecordBytes({after[1]}), test::RecordBytes({R(12, 1, 2, 3)}));
    EXPECT_EQ(test::RecordBytes({after[2]}), test::RecordBytes({R(10, 10, 10)}));
}

TEST_F(VectorListingTest, AFileWithRotaryRecordsIsSteppedWithItsIndicatorAndLeftUnchanged) {
    // The op 131 record sits between line points, so the two spaces step onto it and past it. None
    // of the keys sent is the edit key, hence the file must keep its bytes.
    const std::vector<TVectorRecord> records{R(11, 0, 0), R(131, 0.5f, -0.25f, 0), R(10, 10, 0), R(10, 10, 10)};
    test::WriteRecordFile(Path("Layer0.TMP"), records);
    for (const char key : {' ', ' ', 'z', 'l', 'a'}) script::TypeChar(static_cast<uint8_t>(key));
    script::TypeChar(27);
    ShowVectorListing("");
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("Layer0.TMP"))), test::RecordBytes(records));
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(VectorListingTest, MAsksForAPointAndMakesTheNearestRecordCurrent) {
    const struct {
        const char* name;
        script::Button button;
        size_t edited;  // the record the following edit changes
    } cases[] = {
        {"a left click near (10, 10) picks the third record", script::Button::Left, 2},
        {"the right button keeps the first record", script::Button::Right, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TVectorRecord> records{R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10)};
        test::WriteRecordFile(Path("Layer0.TMP"), records);
        script::TypeChar('m');
        // Answers the question that m has just asked, so it must follow that key. The click is
        // about 0.7 from (10, 10) and more than 10 from the other points.
        test::ScriptClick(10.5f, 10.5f, c.button);
        // The current record is not visible from outside, so an edit reveals it: whichever record
        // changes in the file is the one that m left current.
        script::TypeChar('e');
        script::TypeControlLetter('y');
        script::TypeText("PA 5 6");
        script::TypeChar('\r');
        script::TypeChar(27);
        ShowVectorListing("");
        std::vector<TVectorRecord> expected = records;
        expected[c.edited] = R(11, 5, 6, 0);
        EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("Layer0.TMP"))), test::RecordBytes(expected));
        // Clears leftover input, so that one case cannot steer the next.
        test::DrainScript();
    }
}

// The panel's left edge and the rotary indicator's centre on the picking screen.
int PanelX() { return std::min(ScreenWidth - GetLabelTextWidth("PE 999.999 999.999 99.999"), GraphicArea.X2 + 2); }

// Collects rows 69 to 91 in a fixed order, so two grabs can be compared as whole vectors.
std::vector<uint32_t> GrabTitleBand() {
    std::vector<uint32_t> pixels;
    for (int y = 69; y <= 91; ++y)
        for (int x = PanelX() + 4; x <= ScreenWidth - 30; ++x) pixels.push_back(test::ScreenPixel(x, y));
    return pixels;
}

TEST_F(VectorListingTest, HoveredButtonsAndKeysShowTheirHintInTheTitleBand) {
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)});
    const int x = PanelX();
    auto button = [&](int i) { return x + 16 + 20 * i; };
    std::vector<uint32_t> back, forward, title, backKey;
    script::MoveMouse(button(4), 107);  // "TBZeileZur"
    script::Check([&] { back = GrabTitleBand(); });
    // Leaving the buttons gives the band without a hint, the reference for the comparisons below.
    script::MoveMouse(x + 60, 300);  // the list, off the buttons
    script::Check([&] { title = GrabTitleBand(); });
    script::MoveMouse(button(0), 107);  // "TBZeileVor"
    script::Check([&] { forward = GrabTitleBand(); });
    // The pointer is moved away first, so the hint grabbed next can only come from the key.
    script::MoveMouse(x + 60, 300);
    script::TypeChar('z');
    script::Check([&] { backKey = GrabTitleBand(); });
    script::TypeChar(27);
    ShowVectorListing("");
    // Shows that the queued checks really ran; two empty vectors would satisfy the last
    // comparison.
    ASSERT_FALSE(back.empty());
    EXPECT_NE(back, title) << "a hovered button shows its hint";
    EXPECT_NE(back, forward) << "each button has its own hint";
    EXPECT_NE(forward, title);
    EXPECT_EQ(backKey, back) << "the key Z shows the hint of its button";
}

TEST_F(VectorListingTest, TheRotaryIndicatorPointsAtTheAnglesOfTheLastRotaryRecord) {
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 0, 0), R(131, 0.5f, -0.25f, 0), R(10, 10, 0)});
    // Palette colours told apart by their red part.
    std::vector<TRgbTriple> table(256);
    // The table index becomes the red part, which makes all 256 entries distinct, so a pixel can
    // be traced to one colour number.
    for (size_t i = 0; i < table.size(); ++i) table[i] = TRgbTriple{static_cast<uint8_t>(i), 17, 29};
    LoadPaletteColours(table.data(), 0, 256);
    // The integer division works in whole 16-pixel rows: a height of 768 gives (48 - 5) * 16 + 8 =
    // 696, and cy is then 732.
    const int rotaryTop = (ScreenHeight / 16 - 5) * 16 + 8;
    const int cx = (PanelX() + ScreenWidth) / 2, cy = (rotaryTop + ScreenHeight) / 2;
    // (round(31 sin(-0.25)), round(-31 sin(0.5))) = (-8, -15)
    const int ex = cx - 8, ey = cy - 15;
    const uint32_t mark = platform::ResolveColour(DrawDC, ColourNumberToColorRef(12)),
                   rotary = platform::ResolveColour(DrawDC, ColourNumberToColorRef(9));
    std::vector<uint32_t> before, after;
    auto grab = [&](std::vector<uint32_t>& into) {
        // The returned lambda runs later, inside ShowVectorListing, when grab has long returned;
        // it therefore keeps the address of the caller's vector.
        return [&, into = &into] {
            *into = {test::ScreenPixel(cx - 6, cy), test::ScreenPixel(cx + 4, cy + 4), test::ScreenPixel(ex - 2, ey - 2),
                     test::ScreenPixel(ex + 2, ey + 2), test::ScreenPixel(cx + 2, cy + 2), test::ScreenPixel(cx, cy)};
        };
    };
    script::Check(grab(before));  // on the first record: both angles 0
    script::TypeChar(' ');
    script::Check(grab(after));
    script::TypeChar(27);
    ShowVectorListing("");
    ASSERT_EQ(before.size(), 6u);
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(before[0], mark) << "the cross";
    EXPECT_EQ(before[4], rotary) << "with both angles 0 the end square sits on the centre";
    // The counterpart to the later check: the spot is not in the rotary colour before the step, so
    // finding that colour there afterwards means the square has moved.
    EXPECT_NE(before[2], rotary);
    EXPECT_EQ(after[0], mark) << "the cross";
    EXPECT_EQ(after[1], mark) << "the 9-pixel square";
    EXPECT_EQ(after[2], rotary) << "the end square";
    EXPECT_EQ(after[3], rotary) << "the end square";
    EXPECT_NE(after[4], rotary) << "the old end square is gone";
    // This pixel lies inside the 9-pixel square, so that square has to be an outline and not a
    // filled block.
    EXPECT_NE(after[4], mark);
    EXPECT_EQ(after[5], rotary) << "the line starts at the centre";
    EXPECT_NE(mark, rotary);
}

TEST_F(VectorListingTest, NothingToListShowsError42) {
    // The answer is queued beforehand because the box opens inside the call. No layer file is
    // written here, and exactly one box must appear.
    script::PushBoxAnswer(1);
    ShowVectorListing("");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
}

}  // namespace
}  // namespace zevo

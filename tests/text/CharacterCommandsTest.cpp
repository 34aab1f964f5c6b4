// The font editor's character commands: the width and left-edge lines, copying, moving and
// deleting characters, copying between fonts, the display name, and the arcs appended with
// rounded values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/FontFiles.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "text/CharacterCommands.h"
#include "text/FontEditorCommands.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/GlyphEditorView.h"
#include "text/HzeFont.h"
#include "text/RoundedArcs.h"
#include "ui/GraphicToolbar.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;

// Encodes the records one after another into the byte form a font file holds. EncodeGlyphRecord
// fills the buffer and returns the length used, so only those n bytes are appended;
// kLongestGlyphCommand sizes the buffer for the longest record.
std::vector<uint8_t> GlyphBytes(const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> out;
    uint8_t piece[kLongestGlyphCommand];
    for (const auto& r : records) {
        const size_t n = EncodeGlyphRecord(r, false, piece);
        out.insert(out.end(), piece, piece + n);
    }
    return out;
}

// "A" starts at x 1.5; "B" and "C" are plain strokes.
const std::vector<TVectorRecord> kGlyphA = {{11, 1.5f, 0, 0}, {10, 4.5f, 10, 0}, {10, 7.5f, 0, 0}};
const std::vector<TVectorRecord> kGlyphB = {{11, 0, 0, 0}, {10, 0, 10, 0}, {10, 4, 5, 0}};
const std::vector<TVectorRecord> kGlyphC = {{11, 5, 0, 0}, {10, 0, 5, 0}, {10, 5, 10, 0}};

// The widths are in hundredths: 900 is an advance of 9.00, which is why a typed 7.25 is later
// expected as 725. The three shapes differ, so a glyph that ends up under the wrong code is
// noticed.
std::vector<uint8_t> FontFileBytes() {
    test::TFontDescription font;
    font.glyphs['A'] = {GlyphBytes(kGlyphA), 900};
    font.glyphs['B'] = {GlyphBytes(kGlyphB), 500};
    font.glyphs['C'] = {GlyphBytes(kGlyphC), 600};
    return test::MakeFontBytes(font);
}

// The glyph bytes of code c in a font file's bytes (empty when it has none).
std::vector<uint8_t> GlyphOf(const std::vector<uint8_t>& file, uint16_t c) {
    THzeFontHeader h{};
    std::memcpy(&h, file.data(), sizeof h);
    // A glyph has no length of its own: it ends where the next code's glyph begins, so the table
    // must hold one entry beyond c. Equal offsets give an empty vector. Offsets count from the end
    // of the header, hence kHzeHeaderSize on both ends.
    const int32_t from = h.Glyphs[c - kFirstGlyphCode].Offset, to = h.Glyphs[c + 1 - kFirstGlyphCode].Offset;
    return std::vector<uint8_t>(file.begin() + kHzeHeaderSize + from, file.begin() + kHzeHeaderSize + to);
}
uint16_t WidthOf(const std::vector<uint8_t>& file, uint16_t c) {
    THzeFontHeader h{};
    std::memcpy(&h, file.data(), sizeof h);
    return h.Glyphs[c - kFirstGlyphCode].Width;
}

// Gives each test a freshly written F.HZE with "A", "B" and "C", loaded as the editor's font. The
// commands run modally, so a test queues its keys, clicks and box answers first, then calls the
// command, and finally reads the font file back to see what was stored.
class CharacterCommandsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        // The base comes first because it provides the program folder that the files below are
        // written to.
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpPickingScreen();
        LayoutGraphicToolbar();
        OpenMessageFile();
        InitFontEditorState();
        test::WriteFileBytes(Path("F.HZE"), FontFileBytes());
        // The file is already written and the old font data released when LoadEditorFont runs, so
        // the glyphs in memory are those of this test's F.HZE. The state must name the font and be
        // marked loaded, or the commands refuse to work.
        ReleaseFont();
        FontEditorState.FontFile = "F.HZE";
        FontEditorState.Loaded = kFontLoaded;
        LoadEditorFont();
    }
    void TearDown() override {
        // Input that a command left unread is worked off here, before the base tears down, so that
        // it cannot reach the next test.
        while (script::PendingEvents() > 0) {
            WaitForMessage();
            PumpMessages();
        }
        ProgramFolderTest::TearDown();
    }
    // Reads the file anew on each call, so a comparison shows what was really written and not what
    // is only in memory.
    std::vector<uint8_t> Font() { return test::ReadFileBytes(Path("F.HZE")); }
    // Answers one character chooser: the key selects the character and Enter accepts it. A command
    // that asks for source and target needs two calls.
    static void Choose(char c) {
        script::TypeChar(static_cast<uint8_t>(c));
        script::TypeChar(kEnter);
    }
    // An empty string stands for "no box shown", so a failed expectation does not read past an
    // empty list.
    static std::string LastBox() { return script::BoxesShown().empty() ? "" : script::BoxesShown().back().text; }
};

// ---- Pieces ------------------------------------------------------------------------------

TEST_F(CharacterCommandsTest, TheWidthLineTakesTenthsAndNeverGoesBelowZero) {
    struct Case {
        float cursor, expected;
    } cases[] = {{4.04f, 4.0f}, {4.06f, 4.1f}, {4.25f, 4.2f}, {-0.3f, 0.0f}, {0.0f, 0.0f}, {23.96f, 24.0f}};
    // A cursor exactly between two tenths goes to the even one, so 4.25 gives 4.2, while 4.06
    // gives 4.1. A cursor left of zero, such as -0.3, gives 0.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(WidthLineX(c.cursor), c.expected) << c.cursor;
}

TEST_F(CharacterCommandsTest, SnapPositionsAreThePointsAndArcEnds) {
    // A half circle of radius 2 from (1, 0) at start angle 180 degrees ends at (5, 0).
    const float pi = std::numbers::pi_v<float>;
    // The arc's centre is (3, 0), as it starts at (1, 0) with radius 2 and angle 180; the sweep of
    // -180 leads to angle 0 and so to x 5. The records with op 12, 14 and 128 have the x values 9,
    // 20 and 50, which must not turn up in the list.
    test::WriteRecordFile(Path("G.TMP"), {{11, 1, 0, 0}, {13, 2, pi, -pi}, {12, 9, 9, 0}, {10, 3, 1, 0},
                                          {14, 20, 0, 0}, {16, 7, 2, 0}, {18, 8, 1, 0}, {128, 50, 0, 0}});
    const std::vector<float> xs = GlyphSnapPositions(Path("G.TMP"));
    ASSERT_EQ(xs.size(), 5u);
    EXPECT_FLOAT_EQ(xs[0], 1);
    EXPECT_NEAR(xs[1], 5, 1e-5);
    EXPECT_FLOAT_EQ(xs[2], 3);
    EXPECT_FLOAT_EQ(xs[3], 7);
    EXPECT_FLOAT_EQ(xs[4], 8);
    EXPECT_FLOAT_EQ(NearestSnapPosition(xs, 3.9f), 3);
    EXPECT_FLOAT_EQ(NearestSnapPosition(xs, 6.1f), 7);
    // With no points to snap to, the cursor position comes back unchanged.
    EXPECT_FLOAT_EQ(NearestSnapPosition({}, 6.1f), 6.1f);

    // Five points more than the list takes: the surplus is left out and the size stays at the
    // limit.
    std::vector<TVectorRecord> many(kMostSnapPositions + 5, TVectorRecord{10, 1, 1, 0});
    test::WriteRecordFile(Path("G.TMP"), many);
    EXPECT_EQ(GlyphSnapPositions(Path("G.TMP")).size(), kMostSnapPositions);
}

TEST_F(CharacterCommandsTest, ShiftingMovesEveryPositionButNotArcs) {
    // One record of each op, each with its own x, so that a record moved wrongly or put in another
    // place shows up.
    const std::vector<TVectorRecord> before = {{11, 2, 1, 0},  {10, 3, 1, 0},  {13, 4, 1, 2},  {14, 5, 1, 0},
                                               {15, 6, 1, 0},  {16, 7, 1, 0},  {17, 8, 1, 0},  {18, 9, 1, 0},
                                               {25, 10, 1, 0}, {26, 11, 1, 0}, {12, 12, 1, 0}, {128, 13, 1, 0}};
    test::WriteRecordFile(Path(kGlyphWorkFile), before);
    ShiftGlyphFile(1.5f);
    const auto after = test::ReadRecordFile(Path(kGlyphWorkFile));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const uint8_t op = before[i].Op;
        // In an op 13 record X is the radius, so shifting it would change the size of the arc.
        // Records of op 12 and 128 keep their X as well.
        const bool moves = op != 13 && op != 12 && op != 128;
        // The shift is subtracted: a positive value moves the glyph to the left, so x 2 becomes
        // 0.5.
        EXPECT_FLOAT_EQ(after[i].X, before[i].X - (moves ? 1.5f : 0.0f)) << +op;
        EXPECT_FLOAT_EQ(after[i].Y, before[i].Y) << +op;
        EXPECT_FLOAT_EQ(after[i].Z, before[i].Z) << +op;
    }
}

TEST_F(CharacterCommandsTest, TheWidthLineDrawnTwiceIsGone) {
    // An off-screen window with a palette, showing the glyph sheet.
    constexpr uint32_t kBackground = 0x404040;
    platform::Dc* dc = test::OpenMemoryDrawing(400, 300, static_cast<uint16_t>(NumPaletteColours + 1));
    ASSERT_NE(dc, nullptr);
    // The view is set to the whole glyph sheet over the full 400 x 300 area before anything is
    // drawn, so the points probed below, (5, 4) and (5, 13), are mapped with the same view as the
    // line.
    GraphicArea = TScreenRect{1, 0, 0, 399, 299};
    SetViewWindow(TWorldRect{0, kGlyphSheetMinX, kGlyphSheetMinY, 0, kGlyphSheetMaxX, kGlyphSheetMaxY});
    platform::ClearDc(dc, kBackground);
    auto pixels = [dc] {
        std::vector<uint32_t> all;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) all.push_back(platform::GetPixelValue(dc, x, y));
        return all;
    };
    // Taken before the first drawing, as the reference that the second drawing has to restore.
    const std::vector<uint32_t> before = pixels();
    DrawWidthLine(5.0f);
    int16_t sx = 0, sy = 0;
    WorldToScreen(5.0f, 4.0f, sx, sy);
    EXPECT_NE(platform::GetPixelValue(dc, sx, sy), kBackground);
    WorldToScreen(5.0f, 13.0f, sx, sy);
    EXPECT_EQ(platform::GetPixelValue(dc, sx, sy), kBackground) << "the line ends at y 12";
    DrawWidthLine(5.0f);
    // Comparing the whole image catches a pixel left behind anywhere, not just at the probed
    // point.
    EXPECT_EQ(pixels(), before);
    test::CloseMemoryDrawing(dc);
}

TEST_F(CharacterCommandsTest, EveryCommandNeedsALoadedFont) {
    const auto before = Font();
    // The lambdas fix the first argument of CopyCharacters, so copying and moving fit the same
    // signature as the other commands. Having no capture, they convert to plain function pointers.
    const std::vector<void (*)(TFontEditorState&)> commands = {
        SetWidthInteractively, SetOriginInteractively, DeleteCharacters, CopyCharactersBetweenFonts,
        EditFontDisplayName, [](TFontEditorState& s) { CopyCharacters(true, s); },
        [](TFontEditorState& s) { CopyCharacters(false, s); }};
    for (size_t i = 0; i < commands.size(); ++i) {
        TFontEditorState state;
        // The two ways of having no font take turns: commands at even places get a file name but
        // the state "not loaded", those at odd places the state "loaded" but no name. Either one
        // alone must bring the message.
        state.FontFile = i % 2 == 0 ? "F.HZE" : "";
        state.Loaded = i % 2 == 0 ? kNoFontLoaded : kFontLoaded;
        script::PushBoxAnswer(platform::IDOK);
        commands[i](state);
        EXPECT_NE(LastBox().find("Kein Zeichensatz geladen"), std::string::npos) << i;
    }
    // One box for each command: none may go on to a further question after the message.
    EXPECT_EQ(script::BoxesShown().size(), commands.size());
    EXPECT_EQ(Font(), before);
}

// ---- Width and left edge -------------------------------------------------------------------

TEST_F(CharacterCommandsTest, ATypedWidthIsStoredOnlyAfterAYes) {
    // The first run is answered with "no": the width stays 500, yet the chosen character remains
    // the editor's current one.
    Choose('B');
    script::TypeText("7.25");
    script::TypeChar(kEnter);
    script::PushBoxAnswer(platform::IDNO);
    SetWidthInteractively(FontEditorState);
    EXPECT_EQ(WidthOf(Font(), 'B'), 500);
    EXPECT_EQ(FontEditorState.CurrentCode, 'B');

    Choose('B');
    script::TypeText("7.25");
    script::TypeChar(kEnter);
    script::PushBoxAnswer(platform::IDYES);
    SetWidthInteractively(FontEditorState);
    EXPECT_EQ(WidthOf(Font(), 'B'), 725);
    // Setting the width changes the advance only; the strokes stay byte for byte the same.
    EXPECT_EQ(GlyphOf(Font(), 'B'), GlyphBytes(kGlyphB));
    EXPECT_EQ(script::BoxesShown().size(), 2u);
}

TEST_F(CharacterCommandsTest, AClickedWidthIsTheCursorRoundedToTenths) {
    ShowGlyphEditorView();  // the view the command shows: the click's world place
    const int x = test::ScreenXOf(6.02f), y = test::ScreenYOf(3.0f);
    Choose('C');
    script::MoveMouse(x - 40, y);
    script::MoveMouse(x, y);
    script::Click(script::Button::Left, x, y);
    script::PushBoxAnswer(platform::IDYES);
    SetWidthInteractively(FontEditorState);
    EXPECT_EQ(WidthOf(Font(), 'C'), 600) << "6.0 from a click within half a tenth of 6.0";
    EXPECT_EQ(LastBox(), GetMessageText(40, -39));
}

TEST_F(CharacterCommandsTest, TheLeftEdgeMovesTheGlyphAndShrinksTheWidth) {
    const auto before = Font();
    Choose('A');
    script::TypeText("1.5");
    script::TypeChar(kEnter);
    script::PushBoxAnswer(platform::IDYES);
    SetOriginInteractively(FontEditorState);
    const auto after = Font();
    // The typed 1.5 is taken off the advance as well: 900 - 150 = 750. The points at x 1.5, 4.5
    // and 7.5 move to 0, 3 and 6, so the room to the right of the glyph stays as it was.
    EXPECT_EQ(WidthOf(after, 'A'), 750);
    ExtractGlyph("OUT.TMP", 'A');
    const auto a = test::ReadRecordFile(Path("OUT.TMP"));
    ASSERT_EQ(a.size(), kGlyphA.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Op, kGlyphA[i].Op);
        // The tolerance is half a hundredth because the points have been through the glyph coding
        // and back, which need not return the exact floats.
        EXPECT_NEAR(a[i].X, kGlyphA[i].X - 1.5f, 0.005) << i;
        EXPECT_NEAR(a[i].Y, kGlyphA[i].Y, 0.005) << i;
    }
    // "B" and "C" lie behind the rewritten "A" in the data. GlyphOf looks them up through the
    // table, so this also checks that their offsets still fit.
    EXPECT_EQ(GlyphOf(after, 'B'), GlyphOf(before, 'B'));
    EXPECT_EQ(GlyphOf(after, 'C'), GlyphOf(before, 'C'));

    // A "no" changes nothing.
    Choose('C');
    script::TypeText("2");
    script::TypeChar(kEnter);
    script::PushBoxAnswer(platform::IDNO);
    SetOriginInteractively(FontEditorState);
    EXPECT_EQ(Font(), after);
}

TEST_F(CharacterCommandsTest, TheLeftEdgeSnapsToTheNearestPointWithF) {
    ShowGlyphEditorView();
    // The screen place is worked out only after the view is shown, since it depends on the view's
    // scale.
    const int x = test::ScreenXOf(4.2f), y = test::ScreenYOf(3.0f);
    Choose('A');
    script::TypeChar('F');  // snapping on: 4.2 goes to the point at 4.5
    script::MoveMouse(x, y);
    script::Click(script::Button::Left, x, y);
    script::PushBoxAnswer(platform::IDYES);
    SetOriginInteractively(FontEditorState);
    // The edge is taken at 4.5 and not at the clicked 4.2, so the width is 900 - 450 = 450. The
    // second point, which was at 4.5, becomes the new zero; the first one goes to the negative
    // side, at -3.
    EXPECT_EQ(WidthOf(Font(), 'A'), 450);
    ExtractGlyph("OUT.TMP", 'A');
    const auto a = test::ReadRecordFile(Path("OUT.TMP"));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_NEAR(a[1].X, 0.0f, 0.005);
}

// ---- Copy, move, delete ------------------------------------------------------------------

TEST_F(CharacterCommandsTest, MovingACharacterLeavesTheSourceEmptyAndGivesTheTargetItsWidth) {
    // This font has no "B", so the target is empty and the move needs no question; the check for
    // no boxes at the end relies on that.
    test::TFontDescription font;
    font.glyphs['A'] = {GlyphBytes(kGlyphA), 900};
    font.glyphs['C'] = {GlyphBytes(kGlyphC), 600};
    test::WriteFileBytes(Path("F.HZE"), test::MakeFontBytes(font));
    // SetUp has already loaded a font under the same name. Its data must go first, so that the
    // rewritten file is the one in memory.
    ReleaseFont();
    LoadEditorFont();
    const auto before = Font();
    // The first choice is the source, the second the target; false in the call below means move,
    // true means copy.
    Choose('A');
    Choose('B');
    script::TypeChar(kEsc);  // the next source (C) is not taken
    CopyCharacters(false, FontEditorState);
    const auto after = Font();
    EXPECT_TRUE(GlyphOf(after, 'A').empty());
    EXPECT_EQ(GlyphOf(after, 'B'), GlyphOf(before, 'A'));
    EXPECT_EQ(WidthOf(after, 'B'), 900);
    EXPECT_EQ(GlyphOf(after, 'C'), GlyphOf(before, 'C'));
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(CharacterCommandsTest, CopyingKeepsTheSourceAndAsksBeforeOverwriting) {
    const auto before = Font();
    // Onto itself: nothing; onto B (which has a glyph) with "no": nothing; then onto D.
    Choose('A');
    Choose('A');
    Choose('A');
    Choose('B');
    // This answer belongs to the copy onto "B", the one target here that already has a different
    // glyph. After the "no" the command goes on and asks for the next source.
    script::PushBoxAnswer(platform::IDNO);
    Choose('A');
    Choose('D');
    script::TypeChar(kEsc);
    CopyCharacters(true, FontEditorState);
    const auto after = Font();
    // A single box shows that neither copying "A" onto itself nor filling the empty "D" asks
    // anything.
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(LastBox().find(GetMessageText(409, -39)), std::string::npos);
    for (char c : {'A', 'B', 'C'}) {
        EXPECT_EQ(GlyphOf(after, c), GlyphOf(before, c)) << c;
        EXPECT_EQ(WidthOf(after, c), WidthOf(before, c)) << c;
    }
    EXPECT_EQ(GlyphOf(after, 'D'), GlyphOf(before, 'A'));
    EXPECT_EQ(WidthOf(after, 'D'), 900);
}

TEST_F(CharacterCommandsTest, DeletingOneCharacterLeavesEveryOtherGlyphAsItWas) {
    const auto before = Font();
    Choose('A');
    script::PushBoxAnswer(platform::IDNO);  // A stays
    Choose('B');
    script::PushBoxAnswer(platform::IDYES);  // B goes
    script::TypeChar(kEsc);
    DeleteCharacters(FontEditorState);
    const auto after = Font();
    // HasGlyph looks at the font in memory, the next check at the file; the deletion has to reach
    // both.
    EXPECT_FALSE(HasGlyph('B'));
    EXPECT_TRUE(GlyphOf(after, 'B').empty());
    // Removing the bytes of "B" moves everything behind it, so each remaining glyph is compared by
    // its own bytes and not by its place in the file.
    for (uint16_t c = kFirstGlyphCode; c <= kLastGlyphCode; ++c) {
        if (c == 'B') continue;
        EXPECT_EQ(GlyphOf(after, c), GlyphOf(before, c)) << c;
        EXPECT_EQ(WidthOf(after, c), WidthOf(before, c)) << c;
    }
    EXPECT_EQ(script::BoxesShown().size(), 2u);
}

// After a ZEI import the new font is current by name only, with another font's data in
// memory: the command reads the font afresh before it changes it.
TEST_F(CharacterCommandsTest, AFontCurrentByNameOnlyIsReadBeforeItIsChanged) {
    test::TFontDescription other;
    other.glyphs['Z'] = {GlyphBytes(kGlyphC), 100};
    test::WriteFileBytes(Path("O.HZE"), test::MakeFontBytes(other));
    ReleaseFont();
    LoadFont("O.HZE");
    // Changes just the name of the current font: the glyphs in memory are still those of O.HZE,
    // with "Z" alone.
    SetCharacterSetFileName("F.HZE");
    const auto before = Font();
    Choose('B');
    script::PushBoxAnswer(platform::IDYES);
    script::TypeChar(kEsc);
    DeleteCharacters(FontEditorState);
    const auto after = Font();
    EXPECT_TRUE(GlyphOf(after, 'B').empty());
    // "Z" exists only in O.HZE. If the command worked on the data in memory, F.HZE would gain a
    // "Z" and lose "A" and "C".
    for (char c : {'A', 'C', 'Z'}) {
        EXPECT_EQ(GlyphOf(after, c), GlyphOf(before, c)) << c;
        EXPECT_EQ(WidthOf(after, c), WidthOf(before, c)) << c;
    }
}

TEST_F(CharacterCommandsTest, TheNextCodeWithAGlyph) {
    // The search starts behind the given code, so "A" itself leads to "B". When no later code has
    // a glyph, as after "C" or at 255, the end mark is returned.
    EXPECT_EQ(NextCodeWithGlyph(32), 'A');
    EXPECT_EQ(NextCodeWithGlyph('A'), 'B');
    EXPECT_EQ(NextCodeWithGlyph('C'), kGlyphEndMark);
    EXPECT_EQ(NextCodeWithGlyph(255), kGlyphEndMark);
}

// ---- Between fonts -------------------------------------------------------------------------

std::vector<uint8_t> FontListBytes(const std::vector<std::string>& files) {
    std::vector<uint8_t> bytes(2);
    // The list starts with a 16-bit number one higher than the count of fonts: two files are
    // stored as 3.
    const uint16_t countPlusOne = static_cast<uint16_t>(files.size() + 1);
    std::memcpy(bytes.data(), &countPlusOne, 2);
    for (const std::string& f : files) {
        // First block: for each font a 25-byte entry, a length byte followed by the name. A name
        // may have at most 24 characters, or the copy runs past the entry.
        std::vector<uint8_t> entry(25, 0);
        entry[0] = static_cast<uint8_t>(f.size());
        std::memcpy(entry.data() + 1, f.data(), f.size());
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    // The second block follows after all entries of the first and repeats the names in the same
    // order, in entries of 33 bytes.
    for (const std::string& f : files) {
        std::vector<uint8_t> entry(33, 0);
        entry[0] = static_cast<uint8_t>(f.size());
        std::memcpy(entry.data() + 1, f.data(), f.size());
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
}

// The chooser's panel on the 1024 x 768 screen: list lines from y 97, OK at (990, 110).
constexpr int kListX = 700, kOkX = 990, kOkY = 110;
int LineY(int line) { return 97 + 1 + 16 * (line - 1) + 8; }

TEST_F(CharacterCommandsTest, CharactersAreCopiedIntoAnotherFontWithTheirWidths) {
    test::TFontDescription target;
    // The target's "B" has another shape and the width 333, so the overwriting is visible in both.
    // Its "A" is empty and is filled without a question.
    target.glyphs['B'] = {GlyphBytes(kGlyphC), 333};
    test::WriteFileBytes(Path("T.HZE"), test::MakeFontBytes(target));
    test::WriteFileBytes(Path("ZEVOHZE.PAR"), FontListBytes({"F.HZE", "T.HZE"}));
    const auto source = Font();
    // Source A into target A, source B into target B (overwritten after a yes), then the
    // source chooser (at C) is cancelled.
    test::QueueStages({test::ClickAt(kListX, LineY(1)), test::ClickAt(kOkX, kOkY), test::ClickAt(kListX, LineY(2)),
                       test::ClickAt(kOkX, kOkY), test::Type('A'), test::Type(kEnter), test::Type('A'),
                       test::Type(kEnter), test::Type(kEnter), test::Type(kEnter), test::Type(kEsc)});
    // The only question comes for "B". Both of its choosers are answered with Enter alone, as they
    // already stand at the next character after "A".
    script::PushBoxAnswer(platform::IDYES);
    CopyCharactersBetweenFonts(FontEditorState);
    test::FinishStages();
    const auto copied = test::ReadFileBytes(Path("T.HZE"));
    EXPECT_EQ(GlyphOf(copied, 'A'), GlyphOf(source, 'A'));
    EXPECT_EQ(WidthOf(copied, 'A'), 900);
    EXPECT_EQ(GlyphOf(copied, 'B'), GlyphOf(source, 'B'));
    EXPECT_EQ(WidthOf(copied, 'B'), 500);
    // The source font is only read; its file must not change by a single byte.
    EXPECT_EQ(Font(), source);
    EXPECT_EQ(CurrentFontFile.str(), "F.HZE");  // the edited font is current again
}

TEST_F(CharacterCommandsTest, TheSameFontTwiceIsRefused) {
    test::WriteFileBytes(Path("ZEVOHZE.PAR"), FontListBytes({"F.HZE", "T.HZE"}));
    test::QueueStages({test::ClickAt(kListX, LineY(1)), test::ClickAt(kOkX, kOkY), test::ClickAt(kListX, LineY(1)),
                       test::ClickAt(kOkX, kOkY)});
    script::PushBoxAnswer(platform::IDOK);
    const auto before = Font();
    CopyCharactersBetweenFonts(FontEditorState);
    test::FinishStages();
    EXPECT_EQ(LastBox(), GetMessageText(391, -39));
    // The refusal has to come before anything is written.
    EXPECT_EQ(Font(), before);
}

// ---- Display name ------------------------------------------------------------------------------

TEST_F(CharacterCommandsTest, TheDisplayNameIsWrittenIntoTheHeaderWhenConfirmed) {
    const auto before = Font();
    // Esc: nothing changes.
    script::TypeText("XY");
    script::TypeChar(kEsc);
    EditFontDisplayName(FontEditorState);
    EXPECT_EQ(Font(), before);

    // The old name is erased first, as its characters would otherwise stay in front of the typed
    // "Block".
    for (int i = 0; i < 4; ++i) script::TypeChar(kBackspace);
    script::TypeText("Block");
    script::TypeChar(kEnter);
    script::TypeChar(kEsc);  // the font-list menu offered afterwards
    EditFontDisplayName(FontEditorState);
    const auto after = Font();
    THzeFontHeader h{};
    std::memcpy(&h, after.data(), sizeof h);
    EXPECT_EQ(h.Name.str(), "Block");
    ASSERT_EQ(after.size(), before.size());
    // The name lies within the first 48 bytes, so everything from there on must be as before, and
    // the size too.
    EXPECT_TRUE(std::equal(after.begin() + 48, after.end(), before.begin() + 48)) << "only the name changed";
}

// ---- Rounded arcs --------------------------------------------------------------------------------

constexpr double kDeg = std::numbers::pi / 180.0;

// Builds an arc record from degrees: X holds the radius, Y the start angle and Z the sweep, both
// angles in radians. A negative sweep turns the other way.
TVectorRecord Arc(double radius, double startDeg, double sweepDeg) {
    return {13, static_cast<float>(radius), static_cast<float>(startDeg * kDeg), static_cast<float>(sweepDeg * kDeg)};
}

TEST_F(CharacterCommandsTest, ArcValuesAreRoundedAndCut) {
    struct Case {
        double radius, start, sweep;
        double radiusOut, startOut, sweepOut;
    } cases[] = {
        {5.004, 10.0, 89.9999, 5.00, 10.00, 90.00},
        {5.006, 10.0567, -89.9999, 5.01, 10.05, -90.00},
        {1.125, -30.0, 45.678, 1.12, -29.99, 45.67},
    };
    // The radius goes to the nearest hundredth (5.006 gives 5.01), while the angles are cut to
    // hundredths of a degree: 10.0567 gives 10.05 and 45.678 gives 45.67. A sweep a hair short of
    // a full step still reaches it, so 89.9999 becomes 90.
    for (const auto& c : cases) {
        const TVectorRecord r = RoundedArc(Arc(c.radius, c.start, c.sweep));
        EXPECT_NEAR(r.X, c.radiusOut, 1e-5) << c.radius;
        EXPECT_NEAR(r.Y / kDeg, c.startOut, 1e-4) << c.start;
        EXPECT_NEAR(r.Z / kDeg, c.sweepOut, 1e-4) << c.sweep;
    }
}

TEST_F(CharacterCommandsTest, ArcsAreAppendedWithTheirPointsOnlyWhenTheyLieApart) {
    // The target already holds a record, which has to stay in front of the appended ones.
    test::WriteRecordFile(Path("T.TMP"), {{128, 3, 0, 0}});
    // A quarter circle of radius 5 from (5, 0) about the origin (start angle 0) ends at
    // (0, 5): its exact end is dropped; a point 0.05 away is kept.
    const TVectorRecord quarter = Arc(5, 0, 89.9999);
    // The first end point lies about 0.0045 from (0, 5) and is dropped, the second 0.05 away and
    // kept. In the third contour the arc is followed by a move and not by its end point.
    test::WriteRecordFile(Path("S.TMP"), {{11, 5, 0, 0}, quarter, {10, 0.004f, 5.002f, 0},
                                          {11, 5, 0, 0}, quarter, {10, 0.05f, 5, 0},
                                          {11, 1, 1, 0}, {13, 1, 0, 1}, {11, 2, 2, 0}, {10, 3, 3, 0}});
    AppendRoundedArcs(Path("S.TMP"), Path("T.TMP"));
    const auto out = test::ReadRecordFile(Path("T.TMP"));
    const std::vector<uint8_t> ops = [&] {
        std::vector<uint8_t> o;
        for (const auto& r : out) o.push_back(r.Op);
        return o;
    }();
    // The result in groups: the old 128, then 11 13 without its end, 11 13 10 with it, 11 alone
    // where the arc was left out, and 11 10 for the last line.
    EXPECT_EQ(ops, (std::vector<uint8_t>{128, 11, 13, 11, 13, 10, 11, 11, 10})) << "the arc without its point goes";
    EXPECT_NEAR(out[2].Z / kDeg, 90.0, 1e-4);
    EXPECT_FLOAT_EQ(out[5].X, 0.05f);
}

TEST_F(CharacterCommandsTest, AContourEndingJustShortOfItsStartIsClosed) {
    // A half circle from (0, 0) about (5, 0) (start angle 180, sweep -180) ends at (10, 0)
    // once its radius 5.004 is rounded to 5.00; the fitted end 0.008 beyond is dropped.
    struct Case {
        float startX, startY;  // the contour start
        bool closed;
    };
    // A start exactly at the rounded arc's end needs no line.
    float endX = 0, endY = 0;
    // The end is computed from the rounded values and from the same start (0, 0) as in the file,
    // so the second case can begin exactly where the arc ends.
    const TVectorRecord rounded = RoundedArc(Arc(5.004, 180, -180));
    ArcEndPointFrom(endX, endY, 0, 0, rounded.X, rounded.Y, rounded.Z);
    // The gaps to the arc's end near (10, 0) are about 0.015, none and 0.03. Only the first gets a
    // line: with no gap there is nothing to close, and 0.03 is already too wide.
    const Case cases[] = {{10.015f, 0, true}, {endX, endY, false}, {10.03f, 0, false}};
    for (const auto& c : cases) {
        // The contour runs from its start to (0, 0), along the arc and to the fitted end. The move
        // to (50, 50) begins the next contour, so the closing has to happen before it.
        test::WriteRecordFile(Path("S.TMP"), {{11, c.startX, c.startY, 0}, {10, 0, 0, 0}, Arc(5.004, 180, -180),
                                              {10, 10.008f, 0, 0}, {11, 50, 50, 0}});
        test::WriteRecordFile(Path("T.TMP"), {});
        AppendRoundedArcs(Path("S.TMP"), Path("T.TMP"));
        const auto out = test::ReadRecordFile(Path("T.TMP"));
        ASSERT_GE(out.size(), 4u);
        // Without a closing line four records remain: move, line, arc and the next move, as the
        // fitted end is dropped. A fifth is the closing line, which stands behind the arc at index
        // 3 and leads back to the contour's start.
        const bool hasClosing = out.size() == 5u;
        EXPECT_EQ(hasClosing, c.closed) << c.startX;
        if (hasClosing) {
            EXPECT_EQ(out[3].Op, 10);
            EXPECT_FLOAT_EQ(out[3].X, c.startX);
        }
    }
}

}  // namespace
}  // namespace zevo

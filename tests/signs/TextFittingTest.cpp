// The text fitting: lines spread over the height, enlarged to the largest common height,
// scaled and centred, stretched to the width, and refused (rotated lines, blocks that do
// not fit) without touching the sign text; the panel's buttons and a panel run driven by
// the scripted user.
#include "signs/TextFitting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/SignSetDialogFixture.h"
#include "support/SignTextFiles.h"
#include "text/SignText.h"
#include "text/TextLineRendering.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kTolerance = 1e-3f;

// The letters are, in order, mode, spacing, stretch, vertical and horizontal place, after a fixed
// spacing of 0. 'A' leaves a function off; 'E' as mode enlarges and 'V' scales.
TTextFitParams Params(uint8_t mode, uint8_t spacing, uint8_t stretch, uint8_t horizontal = 'z') {
    return TTextFitParams{0.0f, mode, spacing, stretch, 'M', horizontal};
}

class TextFittingTest : public test::SignSetDialogTest {
protected:
    void SetUp() override {
        SignSetDialogTest::SetUp();
        // The margins are global state that the fitting reads through the usable area, so they are
        // cleared after the base class has set up its own.
        PlateMargins = TWorldRect{};
    }
    // The plate, without margins: its usable area is w x h from the origin.
    static void SetPlate(float w, float h) {
        PlateRect = TWorldRect{};
        PlateRect.X2 = w;
        PlateRect.Y2 = h;
        PlateMargins = TWorldRect{};
    }
    static TTextLine Line(const std::string& text, float height = 10.0f, float spacing = 15.0f) {
        TTextLine line = test::MakeSignLine(0, 0, text);
        line.Height = height;
        // The spacing is the line step at height 10 and grows with the height. With the defaults,
        // three lines make a block of 2 x 15 + 10 = 40, the T that the tests below calculate with.
        line.LineSpacing = spacing;
        return line;
    }
    // The width of a line at its height with width factor 1.
    static float NaturalWidth(TTextLine line) {
        // Only this copy is set to factor 1, so a test can measure a line and still store it with
        // another factor.
        line.WidthFactor = 1.0f;
        float h = 0, w = 0;
        MeasureTextLine(SignParams, line, h, w);
        return w;
    }
    // The box shows the message (compared on its first ten characters, which are ASCII).
    static bool BoxStartsWithMessage(size_t box, int16_t number) {
        // The count is checked first, so that a box that was never shown makes the test fail
        // instead of reading past the end of the list.
        return script::BoxesShown().size() > box &&
               script::BoxesShown()[box].text.rfind(GetMessageText(number, -40).substr(0, 10), 0) == 0;
    }
    static std::vector<uint8_t> SignBytes() { return test::ReadFileBytes(platform::MapPath(WorkFolder + "HS01.TMP")); }
};

TEST_F(TextFittingTest, SpacingSpreadsFourLinesOverTheUsableHeight) {
    SetPlate(500, 50);
    // Four lines of height 5 take 20 of the 50, which leaves 30 for three gaps of 10 and a step of
    // 15.
    std::vector<TTextLine> lines(4, Line("AB", 5, 15));
    ASSERT_EQ(FitTextLines(SignParams, lines, Params('A', 'E', 'A'), UsablePlateArea()), 0);
    const float expectedY[4] = {45, 30, 15, 0};  // gap 10: the block fills the height
    for (int i = 0; i < 4; ++i) {
        // The step of 15 is stored relative to height 10: 15 x 10 / 5 = 30.
        EXPECT_NEAR(lines[i].LineSpacing, 30.0f, kTolerance) << i;
        EXPECT_NEAR(lines[i].Height, 5.0f, kTolerance) << i;
        EXPECT_NEAR(lines[i].Y, expectedY[i], kTolerance) << i;
        EXPECT_NEAR(lines[i].X, 250.0f, kTolerance) << "centred";
        // The parameters name the alignment in lower case, the lines carry it in upper case.
        EXPECT_EQ(lines[i].Alignment, 'Z');
    }
}

TEST_F(TextFittingTest, EnlargingGivesTheLargestCommonHeightThatFits) {
    // The widest line's width at height 10 stands for 120 mm: the usable width is twice
    // it (240) and the usable height 100 with a block of T = 40.
    const TTextLine widest = Line("ABCDEFGH");
    const float w120 = NaturalWidth(widest);
    const struct {
        float usableHeight;
        float height;
    } cases[] = {{100, 20}, {60, 15}};  // sx = 2, sy = 2.5; sx = 2, sy = 1.5
    for (const auto& c : cases) {
        // The smaller of the two ratios decides. At 100 the width limits the height to 2 x 10 =
        // 20; at 60 the usable height does, with 60 / 40 x 10 = 15.
        SetPlate(2 * w120, c.usableHeight);
        // The different starting heights 7, 10 and 12 must not matter, since enlarging gives the
        // lines one common height.
        std::vector<TTextLine> lines = {Line("AB", 7), widest, Line("ABC", 12)};
        ASSERT_EQ(FitTextLines(SignParams, lines, Params('E', 'A', 'A'), UsablePlateArea()), 0);
        for (const TTextLine& line : lines) EXPECT_NEAR(line.Height, c.height, kTolerance) << c.usableHeight;
        // The block of height 4 x height / 10 x ... centred: the first line's top edge lies
        // half the block above the middle.
        const float block = 4 * c.height;
        // For the usable height 100 the block is 80, its top edge lies at 50 + 40 = 90 and the
        // first line at 70. For 60 the block fills the height and the first line lies at 45.
        EXPECT_NEAR(lines[0].Y + lines[0].Height, c.usableHeight / 2 + block / 2, kTolerance);
    }
}

TEST_F(TextFittingTest, KeptHeightsAreCentredAndABlockTooHighIsRefused) {
    SetPlate(500, 100);
    std::vector<TTextLine> lines(3, Line("AB"));
    ASSERT_EQ(FitTextLines(SignParams, lines, Params('A', 'A', 'A'), UsablePlateArea()), 0);
    EXPECT_NEAR(lines[0].Y, 60.0f, kTolerance) << "10 above the middle: T = 40";
    EXPECT_NEAR(lines[1].Y, 45.0f, kTolerance);
    EXPECT_NEAR(lines[2].Y, 30.0f, kTolerance);
    // One less than the block of 40 is enough for a refusal; the return value is then the number
    // of the message, where 0 stands for success.
    SetPlate(500, 39);
    std::vector<TTextLine> high(3, Line("AB"));
    const std::vector<TTextLine> before = high;
    EXPECT_EQ(FitTextLines(SignParams, high, Params('A', 'A', 'A'), UsablePlateArea()), kMsgFitTooHigh);
    EXPECT_EQ(high[0].Y, before[0].Y);
}

TEST_F(TextFittingTest, StretchMakesTheWidestLineFillTheWidthAndKeepsThePlaces) {
    const TTextLine widest = Line("ABCDEFGH");
    const float w = NaturalWidth(widest);
    SetPlate(3 * w, 100);
    std::vector<TTextLine> lines = {Line("AB"), widest};
    lines[0].Y = 70;
    lines[1].Y = 20;
    // The stretch replaces a stored factor and does not multiply it, so 0.4 must end at 3. The
    // short line gets the same 3, although it would have room for more.
    lines[1].WidthFactor = 0.4f;
    ASSERT_EQ(FitTextLines(SignParams, lines, Params('A', 'A', 'E', 'l'), UsablePlateArea()), 0);
    for (const TTextLine& line : lines) {
        EXPECT_NEAR(line.WidthFactor, 3.0f, kTolerance);
        EXPECT_NEAR(line.X, 0.0f, kTolerance) << "left";
        EXPECT_EQ(line.Alignment, 'L');
    }
    // Compared exactly, as the positions must be left alone and not worked out again to nearly the
    // same value.
    EXPECT_EQ(lines[0].Y, 70.0f) << "no restacking without a height change";
    EXPECT_EQ(lines[1].Y, 20.0f);
}

TEST_F(TextFittingTest, ScalingMultipliesEveryHeightByOneFactorAndCentres) {
    const TTextLine widest = Line("ABCDEFGH");
    const float w = NaturalWidth(widest);
    SetPlate(4 * w, 100);  // sx = 4, sy = 100 / 40 = 2.5
    // The lines all start at height 10, so the smaller factor 2.5 gives 25, and the step grows
    // from 15 to 37.5. The lines then lie at 75, 37.5 and 0.
    std::vector<TTextLine> lines = {widest, Line("AB"), Line("A")};
    ASSERT_EQ(FitTextLines(SignParams, lines, Params('V', 'A', 'A'), UsablePlateArea()), 0);
    for (const TTextLine& line : lines) EXPECT_NEAR(line.Height, 25.0f, kTolerance);
    EXPECT_NEAR(lines[0].Y, 100.0f - 25.0f, kTolerance) << "the scaled block of 100 fills the height";
    EXPECT_NEAR(lines[2].Y, 0.0f, kTolerance);
}

TEST_F(TextFittingTest, RotatedOrArcLinesAndEmptySignsAreRefusedWithoutChange) {
    SetPlate(500, 100);
    TTextLine rotated = Line("AB");
    rotated.Rotation = 90;
    TTextLine arc = Line("AB");
    arc.ArcRadius = 50;
    const struct {
        std::vector<TTextLine> lines;
        int16_t error;
    } cases[] = {{{Line("AB"), rotated}, kMsgFitRotated}, {{arc}, kMsgFitRotated}, {{Line("")}, kMsgFitNoText}};
    for (const auto& c : cases) {
        // Each case expects exactly one box, so the boxes of the case before have to be cleared
        // first.
        script::Reset();
        test::WriteSignText(c.lines);
        const std::vector<uint8_t> before = SignBytes();
        // The answer must be waiting before the call, because the box opens and is answered inside
        // it.
        script::PushBoxAnswer(platform::IDOK);
        EXPECT_FALSE(FitPanelTexts(Params('E', 'A', 'A')));
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        EXPECT_TRUE(BoxStartsWithMessage(0, c.error)) << c.error;
        EXPECT_EQ(SignBytes(), before);
    }
}

TEST_F(TextFittingTest, SpacingThatCannotFitLeavesTheSignTextUnchanged) {
    // The equal heights (the first line's 30) add up to 90 of a usable 80: message 334,
    // and the heights are not made equal in the file either.
    SetPlate(500, 80);
    // At their own heights the lines would add up to only 40 and fit into the 80; it is making
    // them equal that leads to the refusal.
    test::WriteSignText({Line("AB", 30), Line("AB", 5), Line("AB", 5)});
    const std::vector<uint8_t> before = SignBytes();
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(FitPanelTexts(Params('A', 'E', 'A')));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxStartsWithMessage(0, kMsgFitTooHigh));
    EXPECT_EQ(SignBytes(), before);
}

TEST_F(TextFittingTest, TheButtonsCycleTheModesAndChooseTheExplanation) {
    // Button 0 steps the mode from 'A' to 'V' to 'E' and back, and switches spacing and stretch
    // off. Buttons 1 and 2 switch spacing and stretch, and put the mode back to 'A'. A mode other
    // than 'A' thus stands alone, while spacing and stretch can be combined, as "AEE" shows.
    const struct {
        const char* before;  // Mode, Spacing, Stretch
        int button;
        const char* after;
        int16_t line1, line2;
    } cases[] = {
        {"AAA", 0, "VAA", 2411, 2073}, {"VAA", 0, "EAA", 2072, 2073}, {"EAA", 0, "AAA", 2070, 2071},
        {"AEE", 0, "VAA", 2411, 2073}, {"EAA", 1, "AEA", 2076, 2077}, {"AEA", 1, "AAA", 2070, 2071},
        {"VAA", 2, "AAE", 2078, 2079}, {"AEA", 2, "AEE", 2074, 2075}, {"AEE", 2, "AEA", 2076, 2077},
    };
    for (const auto& c : cases) {
        TTextFitParams p = Params(c.before[0], c.before[1], c.before[2]);
        ClickTextFitButton(p, c.button);
        const std::string after{static_cast<char>(p.Mode), static_cast<char>(p.Spacing), static_cast<char>(p.Stretch)};
        EXPECT_EQ(after, c.after) << c.before << " " << c.button;
        int16_t line1 = 0, line2 = 0;
        // The explanation follows from the resulting letters alone: "AAA" gives 2070 and 2071
        // whether button 0 or button 1 led there.
        TextFitExplanation(p, line1, line2);
        EXPECT_EQ(line1, c.line1) << c.after;
        EXPECT_EQ(line2, c.line2) << c.after;
    }
}

TEST_F(TextFittingTest, ThePanelRunsTheFittingWithTheChosenStretchAndTheLinesAlignment) {
    const TTextLine widest = Line("ABCDEFGH");
    const float w = NaturalWidth(widest);
    SetPlate(2 * w, 100);
    test::WriteSignText({widest, Line("AB")});
    // The stored fixed spacing 15, the vertical 'O' and the horizontal 'z' differ from what the
    // run must leave behind, so the checks below show that the panel sets them itself.
    WriteTextFitParams(TTextFitParams{15.0f, 'A', 'A', 'A', 'O', 'z'});
    // The layout has to be asked for with the same 200 that the panel is opened with, or the
    // clicks would miss the buttons.
    const TTextFitPanelLayout l = TextFitPanelLayout(200);
    const auto centre = [](const TScreenRect& r) { return test::ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2); };
    // The first click turns the stretch from 'A' to 'E', the second starts the fitting.
    test::QueueStages({centre(l.Buttons[2]), centre(l.Ok)});
    EXPECT_TRUE(RunTextFitPanel(200, 18));  // right-aligned
    test::FinishStages();
    const TTextFitParams p = ReadTextFitParams();
    EXPECT_EQ(p.FixedSpacing, 0.0f);
    EXPECT_EQ(p.Stretch, 'E');
    EXPECT_EQ(p.Vertical, 'M');
    EXPECT_EQ(p.Horizontal, 'r');
    for (int n = 1; n <= 2; ++n) {
        const TTextLine line = test::StoredTextLine(n);
        // The widest line has to grow from w to 2 x w, hence the factor 2 for both lines.
        // Right-aligned lines are placed by their right end, so X is the plate width.
        EXPECT_NEAR(line.WidthFactor, 2.0f, kTolerance);
        EXPECT_NEAR(line.X, 2 * w, kTolerance);
        EXPECT_EQ(line.Alignment, 'R');
    }
}

TEST_F(TextFittingTest, ARightClickClosesThePanelWithoutFitting) {
    SetPlate(500, 100);
    test::WriteSignText({Line("AB")});
    const std::vector<uint8_t> before = SignBytes();
    WriteTextFitParams(Params('A', 'A', 'A'));
    const TTextFitPanelLayout l = TextFitPanelLayout(200);
    // The first click moves the mode on from 'A' to 'V' inside the panel. Without it, the check of
    // the stored mode at the end could not tell a discarded change from no change.
    test::QueueStages({test::ClickAt((l.Buttons[0].X1 + l.Buttons[0].X2) / 2, l.Buttons[0].Y1 + 5),
                       test::ClickAt(100, 100, script::Button::Right)});
    EXPECT_FALSE(RunTextFitPanel(200, 90));
    test::FinishStages();
    EXPECT_EQ(SignBytes(), before);
    EXPECT_EQ(ReadTextFitParams().Mode, 'A') << "the parameters are written only by a fitting";
}

}  // namespace
}  // namespace zevo

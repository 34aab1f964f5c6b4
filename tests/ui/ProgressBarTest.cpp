/*
 * Checks the progress bar by driving it through its calls and reading the drawn pixels back from
 * the test window. A plain bar is started with a total and moved by updates, which write a
 * percentage, by steps, which do not, or by ticks, which move a marker; a range shows one phase of
 * a longer job with its end marked in green. All of these share global state for totals, last
 * drawing time and the enabled switch, so a bar must be started before it is moved. Expected
 * columns and texts are worked out by hand in the tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/VectorFileOps.h"
#include "core/VectorRecords.h"
#include "platform/Dc.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/Palettes.h"
#include "ui/ProgressBar.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

// The 1024 x 768 window of the dialog tests (ScreenWidth 1023) with the side-menu panel
// starting at row 51: the bar spans columns 848 ... 1023 and rows 51 ... 67; its filled
// part covers rows 52 ... 66.
constexpr int kRight = 1023;
// The bar is 175 pixels long from its first column to its last, and the expected ends follow from
// that: position p of total t ends at kLeft + 175 * p / t, rounded with halves to even. 20 of 100
// gives kLeft + 35, and 50 of 100 gives 87.5 and so kLeft + 88.
constexpr int kLeft = kRight - 175;
constexpr int kTop = 51;
// The last row of the filled part. The lower frame line is one row further down, at kTop + 16.
constexpr int kBottom = kTop + 15;
constexpr int kFillTop = kBottom - 14;

constexpr uint32_t kGrey = 0xD0D0D0;  // colour 260
constexpr uint32_t kBlack = 0x000000;  // colour 274
// Painted over the bar before a call under test, so that even a redraw with unchanged colours
// would show.
constexpr uint32_t kSentinel = platform::MakeColour(1, 2, 3);

uint32_t Pixel(int x, int y) { return test::ScreenPixel(x, y); }
// Looks the colour up at the time of the call, so expectations follow the palette in force and not
// fixed values.
uint32_t PaletteColour(int n) {
    const TPaletteEntry& e = LogPalette->entries[n];
    return platform::MakeColour(e.red, e.green, e.blue);
}

// Pixels are stored row by row from the upper left corner, both corners included. Equality also
// compares the corners, so grabs of different places never match.
struct Snapshot {
    int x1, y1, x2, y2;
    std::vector<uint32_t> pixels;
    bool operator==(const Snapshot&) const = default;
};
Snapshot Grab(int x1, int y1, int x2, int y2) {
    Snapshot s{x1, y1, x2, y2, {}};
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) s.pixels.push_back(Pixel(x, y));
    return s;
}
// The bar's rectangle with a margin of two pixels.
Snapshot GrabAroundBar() { return Grab(kLeft - 2, kTop - 2, kRight, kTop + 18); }

// The black pixels of the 16 rows below `top` over the bar's columns.
std::vector<bool> TextMask(int top) {
    // Pixel (x, y) ends up at index (y - top) * 176 + (x - kLeft). Started at kFillTop, the 16
    // rows take in the lower frame line, which is red and adds no black.
    std::vector<bool> mask;
    for (int y = top; y < top + 16; ++y)
        for (int x = kLeft; x <= kRight; ++x) mask.push_back(Pixel(x, y) == kBlack);
    return mask;
}

// What the percentage text must look like: the text drawn the same way on a grey field
// lower down the window, as a mask of its black pixels (rows from the top of the filled
// part). An empty text gives an empty mask.
std::vector<bool> ExpectedTextMask(const std::string& text) {
    constexpr int kScratchTop = 400;
    // This paints over the window from row 400 on, so a test must measure changed areas before it
    // asks for an expected text.
    FillRectangleRgb(kLeft, kScratchTop, kRight, kScratchTop + 16, kGrey);
    if (!text.empty()) {
        SetTextAlignment(1, 2);
        SetDrawColour(274);
        DrawDosText(kLeft + 87, kScratchTop + 3, text);
        // Puts back left and top alignment, so that the helper does not change how later text is
        // placed.
        SetTextAlignment(0, 2);
    }
    return TextMask(kScratchTop);
}

class ProgressBarTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        InitScreenPalette();
        MenuPanelRect = TScreenRect{1, kRight - 176, kTop, kRight, 700};
        ResetProgressBar();
        ProgressEnabled = 1;
    }

    // Checks the filled part, columns kLeft + 1 ... kRight - 1 (the outer two are the
    // frame's or the fill's): red up to redEnd, green up to greenEnd, grey after, and the
    // text's pixels black where the text lies.
    static void ExpectBar(int redEnd, int greenEnd, const std::string& text, const std::string& name) {
        const std::vector<bool> textMask = TextMask(kFillTop);
        const std::vector<bool> expected = ExpectedTextMask(text);
        // Guards the comparison below: if text drawing produced nothing, two blank masks would
        // agree and a missing percentage would go unnoticed.
        EXPECT_EQ(std::count(expected.begin(), expected.end(), true) > 0, !text.empty()) << name;
        EXPECT_EQ(textMask, expected) << name << ": the percentage should read \"" << text << "\"";
        int wrong = 0;
        for (int y = kFillTop; y <= kBottom; ++y)
            for (int x = kLeft + 1; x < kRight; ++x) {
                // Text may lie over red, green or grey, so its pixels are left out here; the mask
                // comparison has already covered them.
                if (textMask[(y - kFillTop) * (kRight - kLeft + 1) + (x - kLeft)]) continue;
                // Red takes precedence over green, so the mark shows only beyond the red end. An
                // end of -1 lies left of the bar and means that the colour does not appear.
                const uint32_t want = x <= redEnd ? PaletteColour(12) : x <= greenEnd ? PaletteColour(10) : kGrey;
                // Only the first three wrong pixels are reported, since one misplaced end would
                // otherwise give a message for each of its pixels.
                if (Pixel(x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is " << std::hex << Pixel(x, y)
                                  << ", want " << want;
            }
    }
};

// ---- The empty bar and clearing ---------------------------------------------------------------

TEST_F(ProgressBarTest, StartDrawsAGreyBarInARedFrameAndNothingElse) {
    const uint32_t red = PaletteColour(12);
    ASSERT_NE(red, kGrey);
    StartProgress(100);
    // Must come before ExpectBar, whose scratch field at row 400 would enlarge the changed area.
    const test::TChangedArea area = test::ChangedArea();
    ASSERT_TRUE(area.any);
    EXPECT_EQ(area.x1, kLeft);
    EXPECT_EQ(area.y1, kTop);
    EXPECT_EQ(area.x2, kRight);
    EXPECT_EQ(area.y2, kTop + 16);
    for (int x = kLeft; x <= kRight; ++x) {
        EXPECT_EQ(Pixel(x, kTop), red) << x;
        EXPECT_EQ(Pixel(x, kTop + 16), red) << x;
    }
    for (int y = kTop; y <= kTop + 16; ++y) {
        EXPECT_EQ(Pixel(kLeft, y), red) << y;
        EXPECT_EQ(Pixel(kRight, y), red) << y;
    }
    ExpectBar(-1, -1, "", "empty bar");
    EXPECT_EQ(ProgressBarLeft, kLeft);
    EXPECT_EQ(ProgressBarBottom, kBottom);
}

TEST_F(ProgressBarTest, ClearPaintsTheWholeRectangleGrey) {
    StartProgress(100);
    UpdateProgress(50);
    ClearProgressBar();
    const test::TChangedArea area = test::ChangedArea();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<int>{area.x1, area.y1, area.x2, area.y2}),
              (std::vector<int>{kLeft, kTop, kRight, kTop + 16}));
    for (int y = kTop; y <= kTop + 16; ++y)
        for (int x = kLeft; x <= kRight; ++x) ASSERT_EQ(Pixel(x, y), kGrey) << x << ", " << y;
}

// ---- Step arithmetic ----------------------------------------------------------------------------

TEST_F(ProgressBarTest, PositionsFillTheBarAndWriteThePercentage) {
    // Both calls take an absolute position and not an increment: steps 1 and 2 of 3 end at 2/3,
    // which is 116.67 and so 117 pixels, not at the full bar. They also share the drawn end: after
    // a step to 80 the bar stands at 140, so an update to 50, at 88, changes nothing and writes no
    // text.
    enum Kind { Update, Step };
    struct Call {
        Kind kind;
        int32_t position;
    };
    struct Case {
        const char* name;
        int32_t total;
        std::vector<Call> calls;
        int redEnd;  // last red column
        const char* text;
    };
    // 175 times this value does not fit in 32 bits; the bar must be full all the same.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {"half of 100 is 87.5 pixels, rounded to even", 100, {{Update, 50}}, kLeft + 88, "50%"},
        {"86.5 pixels round down to even", 350, {{Update, 173}}, kLeft + 86, "49%"},
        {"12.5 percent rounds to even", 8, {{Update, 1}}, kLeft + 22, "12%"},
        {"a total of 0 counts as 1", 0, {{Update, 1}}, kRight, "100%"},
        {"a negative total counts as 1", -7, {{Update, 1}}, kRight, "100%"},
        {"beyond the total the bar is full at 100%", 10, {{Update, 25}}, kRight, "100%"},
        {"the largest position", 1, {{Update, kMax}}, kRight, "100%"},
        {"a negative position draws nothing", 100, {{Update, -10}}, -1, ""},
        {"a smaller position keeps the bar", 100, {{Update, 60}, {Update, 30}}, kLeft + 105, "60%"},
        {"steps draw no text", 100, {{Step, 50}}, kLeft + 88, ""},
        {"steps round each position", 3, {{Step, 1}, {Step, 2}}, kLeft + 117, ""},
        {"a step beyond the total fills the bar", 10, {{Step, 1000}}, kRight, ""},
        {"the largest step", 1, {{Step, kMax}}, kRight, ""},
        {"a negative step draws nothing", 100, {{Step, -5}}, -1, ""},
        {"a step with a total of 0", 0, {{Step, 1}}, kRight, ""},
        {"an update behind the steps draws nothing", 100, {{Step, 80}, {Update, 50}}, kLeft + 140, ""},
    };
    for (const Case& c : cases) {
        // Wipes what the previous case drew, so old red columns cannot pass for the result of this
        // one.
        test::FillPattern();
        StartProgress(c.total);
        for (const Call& call : c.calls) {
            if (call.kind == Update)
                UpdateProgress(call.position);
            else
                StepProgressBar(call.position);
        }
        ExpectBar(c.redEnd, -1, c.text, c.name);
    }
}

TEST_F(ProgressBarTest, AStepPaintsOnlyTheNewPiece) {
    StartProgress(100);
    StepProgressBar(20);  // right end kLeft + 35
    // Hides the first piece and the frame. Whatever is not sentinel afterwards was painted by the
    // second step alone.
    FillRectangleRgb(kLeft, kTop, kRight, kTop + 16, kSentinel);
    StepProgressBar(60);  // right end kLeft + 105
    for (int y = kTop; y <= kTop + 16; ++y)
        for (int x = kLeft; x <= kRight; ++x) {
            // The new piece begins on the old end column, kLeft + 35, which is painted a second
            // time. The frame is not redrawn.
            const bool piece = y >= kFillTop && y <= kBottom && x >= kLeft + 35 && x <= kLeft + 105;
            ASSERT_EQ(Pixel(x, y), piece ? PaletteColour(12) : kSentinel) << x << ", " << y;
        }
}

// ---- Calls that must not draw ----------------------------------------------------------------------

TEST_F(ProgressBarTest, CallsThatWouldNotMoveTheBarDrawNothing) {
    // "before" brings the bar into a state and "call" must then leave the window alone. An update
    // from 500 to 502 of 1000 is such a call, as 87.5 and 87.85 both round to 88 pixels.
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<void()> call;
    };
    // The returned function runs after this one has ended, so it captures the total and the
    // further action by copy.
    auto started = [](int32_t total, std::function<void()> more) {
        return [=] {
            StartProgress(total);
            more();
        };
    };
    auto disabled = [] {
        // The bar is started while still enabled, so the later call meets a running bar and is
        // stopped by the switch alone.
        StartProgress(100);
        ProgressEnabled = 0;
    };
    auto range = [](uint32_t sinceDrawn) {
        return [=] {
            StartProgressRange(0, 50, 100);
            UpdateProgress(10);
            // Sets the time of the last drawing back instead of waiting. With 100 ms the 500 ms
            // limit blocks an update to a new position; with 1000 ms the limit has passed, so only
            // the unchanged position keeps the bar from being drawn.
            ProgressLastTick = GetTickCountMs() - sinceDrawn;
        };
    };
    const Case cases[] = {
        {"the same update again", started(100, [] { UpdateProgress(50); }), [] { UpdateProgress(50); }},
        {"an update less than a pixel on", started(1000, [] { UpdateProgress(500); }), [] { UpdateProgress(502); }},
        {"the same step again", started(3, [] { StepProgressBar(1); }), [] { StepProgressBar(1); }},
        {"a step back", started(100, [] { StepProgressBar(50); }), [] { StepProgressBar(10); }},
        {"start while disabled", disabled, [] { StartProgress(10); }},
        {"step while disabled", disabled, [] { StepProgressBar(50); }},
        {"update while disabled", disabled, [] { UpdateProgress(50); }},
        {"tick while disabled", disabled, [] { TickProgress(); }},
        {"phase total outside a range while disabled", disabled, [] { SetProgressPhaseTotal(5); }},
        {"a range update within 500 ms", range(100), [] { UpdateProgress(30); }},
        {"a range update to the same pixel", range(1000), [] { UpdateProgress(10); }},
        {"an update after the range while disabled",
         [] {
             StartProgressRange(0, 50, 100);
             EndProgressRange();
             ProgressEnabled = 0;
         },
         [] { UpdateProgress(50); }},
    };
    for (const Case& c : cases) {
        test::FillPattern();
        // Earlier cases leave the bar disabled or a range active, so state is reset for each case.
        ResetProgressBar();
        ProgressEnabled = 1;
        c.before();
        // Must follow the preparation, which draws the bar itself, and precede the snapshot.
        FillRectangleRgb(kLeft, kTop, kRight, kTop + 16, kSentinel);
        const Snapshot before = GrabAroundBar();
        c.call();
        EXPECT_TRUE(GrabAroundBar() == before) << c.name;
    }
}

// ---- Tick mode --------------------------------------------------------------------------------------

TEST_F(ProgressBarTest, TicksMoveAnXorMarkerThatWrapsAndErasesItsFirstPass) {
    struct Case {
        int32_t total;
        int ticks;
        std::set<int> columns;  // columns whose marker rows differ from the empty bar
    };
    // A pass has 174 columns, from kLeft + 1 to kRight - 1. Tick 175 returns to the first column
    // and, drawing with XOR, erases it, which leaves the second set. After 348 ticks the whole
    // first pass is erased, so tick 349 leaves only the first column marked.
    std::set<int> firstPass, secondPass;
    for (int x = kRight - 174; x <= kRight - 1; ++x) firstPass.insert(x);
    for (int x = kRight - 173; x <= kRight - 1; ++x) secondPass.insert(x);
    // The total is the number of ticks per move: with 3, two ticks draw nothing, and seven ticks
    // draw twice, at the third and the sixth. A total of 0 counts as 1.
    const Case cases[] = {
        {1, 1, {kRight - 174}},
        {1, 174, firstPass},
        {1, 175, secondPass},  // the 175th tick draws at kRight - 174 again
        {1, 349, {kRight - 174}},
        {0, 1, {kRight - 174}},
        {3, 2, {}},
        {3, 7, {kRight - 174, kRight - 173}},
    };
    for (const Case& c : cases) {
        test::FillPattern();
        StartProgress(c.total);
        // Taken after the start, so frame and grey field do not count as changes by the ticks.
        const Snapshot empty = Grab(kLeft, kTop, kRight, kTop + 16);
        for (int i = 0; i < c.ticks; ++i) TickProgress();
        std::set<int> changed;
        for (int y = kTop; y <= kTop + 16; ++y)
            for (int x = kLeft; x <= kRight; ++x) {
                if (Pixel(x, y) == empty.pixels[(y - kTop) * (kRight - kLeft + 1) + (x - kLeft)]) continue;
                changed.insert(x);
                // A line leaves out its last pixel: the marker covers rows kBottom - 13 ... kBottom.
                EXPECT_TRUE(y >= kBottom - 13 && y <= kBottom) << "total " << c.total << ", " << c.ticks
                                                               << " ticks: row " << y;
            }
        EXPECT_EQ(changed, c.columns) << "total " << c.total << ", " << c.ticks << " ticks";
        if (!c.columns.empty()) {
            const int x = *c.columns.begin();
            // A column counts as changed once a single row differs, so this checks that the marker
            // fills all 14 rows.
            for (int y = kBottom - 13; y <= kBottom; ++y) EXPECT_NE(Pixel(x, y), kGrey) << x << ", " << y;
        }
    }
}

// ---- Range mode ---------------------------------------------------------------------------------------

TEST_F(ProgressBarTest, RangeStartLimitsItsArguments) {
    struct Case {
        int32_t position, phaseEnd, total;
        int32_t base, end, rangeTotal;
    };
    const Case cases[] = {
        {10, 5, 100, 5, 5, 100},      // the position stops at the phase end
        {-3, 0, 0, 0, 1, 1},          // total and phase end at least 1, position at least 0
        {7, 200, 50, 7, 50, 50},      // the phase ends at the total
        {5, -2, 10, 1, 1, 10},        // a phase end below 1 becomes 1, and the position with it
    };
    for (const Case& c : cases) {
        StartProgressRange(c.position, c.phaseEnd, c.total);
        EXPECT_EQ(ProgressRangeBase, c.base) << c.position << ", " << c.phaseEnd << ", " << c.total;
        EXPECT_EQ(ProgressPhaseEnd, c.end) << c.position << ", " << c.phaseEnd << ", " << c.total;
        EXPECT_EQ(ProgressRangeTotal, c.rangeTotal) << c.position << ", " << c.phaseEnd << ", " << c.total;
        EXPECT_EQ(ProgressTotal, c.rangeTotal) << c.position << ", " << c.phaseEnd << ", " << c.total;
        // Both totals start out equal. They part when SetProgressPhaseTotal rescales ProgressTotal
        // and leaves this one as it was.
        EXPECT_EQ(ProgressMarkTotal, c.rangeTotal) << c.position << ", " << c.phaseEnd << ", " << c.total;
        EXPECT_EQ(ProgressRangeActive, 1);
        EndProgressRange();
    }
}

TEST_F(ProgressBarTest, RangeBarsShowThePhaseEndInGreenAndMayShrink) {
    // (10, 5, 100) starts at position 5 with the phase ending there: 8.75 pixels.
    StartProgressRange(10, 5, 100);
    // No green is expected because the phase end falls on the same column as the position.
    ExpectBar(kLeft + 9, -1, "5%", "start at 5 of 100");

    // A phase from 0 to 50 of 100: the mark at 87.5 -> 88 pixels.
    test::FillPattern();
    StartProgressRange(0, 50, 100);
    // At position 0 only the first column is red, yet the percentage is already written, unlike on
    // a plain bar.
    ExpectBar(kLeft, kLeft + 88, "0%", "start at 0");
    UpdateProgress(20);  // the first update after a start draws at once
    ExpectBar(kLeft + 35, kLeft + 88, "20%", "at 20");
    // Moves the last drawing beyond the 500 ms limit. The next update goes back, which a plain bar
    // ignores: 17.5 rounds to 18, and the columns given up turn green again as far as the mark.
    ProgressLastTick = GetTickCountMs() - 600;
    UpdateProgress(10);
    ExpectBar(kLeft + 18, kLeft + 88, "10%", "back at 10");
    ProgressLastTick = GetTickCountMs() - 600;
    // 90 of 100 is 157.5 pixels, rounded to 158, so red covers the mark at 88.
    UpdateProgress(90);
    ExpectBar(kLeft + 158, -1, "90%", "past the phase end");

    // Positions count from the range position of the start.
    test::FillPattern();
    StartProgressRange(30, 60, 100);
    // 30 + 10 is position 40 of 100, or 70 pixels, and the phase end at 60 gives 105.
    UpdateProgress(10);
    ExpectBar(kLeft + 70, kLeft + 105, "40%", "10 after 30");
}

TEST_F(ProgressBarTest, RangeModeDrawsEvenWhenTheBarIsDisabled) {
    // The switch stops plain calls only. It applies again once the range has ended, as the table
    // of calls that draw nothing shows.
    ProgressEnabled = 0;
    StartProgressRange(0, 50, 100);
    UpdateProgress(20);
    ExpectBar(kLeft + 35, kLeft + 88, "20%", "disabled");
}

TEST_F(ProgressBarTest, EndingTheRangeMakesUpdatesPlainAgain) {
    StartProgressRange(30, 60, 100);
    EndProgressRange();
    EXPECT_EQ(ProgressRangeActive, 0);
    // Were the start position still added, this would read 80%. The total of 100 outlives the
    // range, and the green mark must be painted grey again.
    UpdateProgress(50);  // no offset, no mark
    ExpectBar(kLeft + 88, -1, "50%", "after the range");
    UpdateProgress(70);  // and no 500 ms limit
    ExpectBar(kLeft + 122, -1, "70%", "at once after");
}

TEST_F(ProgressBarTest, PhaseTotalsScaleTheRange) {
    struct Case {
        const char* name;
        int32_t position, phaseEnd, total, steps;
        int32_t wantTotal;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The new total is the start position plus the remaining positions times the steps per
    // position. In the first case 400 steps over 60 - 20 = 40 positions make 10 each, and the 180
    // positions left give 1800 + 20. In the second, 25 / 50 = 0.5 rounds to the even 0, so the
    // total becomes 0 as well.
    const Case cases[] = {
        {"ten steps per position", 20, 60, 200, 400, 180 * 10 + 20},
        {"half a step per position rounds to 0", 0, 50, 100, 25, 0},
        {"a phase without width counts as one position", 5, 5, 100, 7, 95 * 7 + 5},
        {"a total beyond 32 bits stops at the largest", 0, 1, kMax, kMax, kMax},
    };
    for (const Case& c : cases) {
        StartProgressRange(c.position, c.phaseEnd, c.total);
        SetProgressPhaseTotal(c.steps);
        EXPECT_EQ(ProgressTotal, c.wantTotal) << c.name;
        EXPECT_EQ(ProgressMarkTotal, c.total) << c.name;
        EndProgressRange();
    }
    // The bar then runs over the steps of the phase, the mark against the range: 20 + 200
    // steps of 1820 is 21.15 pixels, the phase end 60 of 200 is 52.5.
    test::FillPattern();
    StartProgressRange(20, 60, 200);
    SetProgressPhaseTotal(400);
    // Makes the last drawing look long past, so that the 500 ms limit does not hold the update
    // back.
    ProgressLastTick = 0;
    UpdateProgress(200);
    ExpectBar(kLeft + 21, kLeft + 52, "12%", "phase steps");

    // Outside a range it starts a plain bar.
    EndProgressRange();
    // Here the call acts like a plain start: a total of 0 counts as 1, and a mark total of 0
    // stands for no mark.
    SetProgressPhaseTotal(0);
    EXPECT_EQ(ProgressTotal, 1);
    EXPECT_EQ(ProgressMarkTotal, 0);
}

// ---- What a drawing leaves selected ---------------------------------------------------------------

TEST_F(ProgressBarTest, AnUpdateLeavesLeftTopTextAndCopyMode) {
    StartProgress(100);
    // Leaves XOR mode selected on purpose, so the line at the end shows whether the update chose
    // copy mode itself.
    SetDrawMode(platform::R2_XORPEN, 12);
    UpdateProgress(50);
    // A text drawn now starts at its x, as one drawn left and top aligned.
    SetDrawColour(274);
    DrawDosText(100, 300, "88");
    const Snapshot after = Grab(80, 300, 140, 316);
    // Clears the first text away, so the reference is not drawn on top of it.
    test::FillPattern();
    SetTextAlignment(0, 2);
    SetDrawColour(274);
    DrawDosText(100, 300, "88");
    EXPECT_TRUE(Grab(80, 300, 140, 316) == after);
    // And a line copies its colour.
    SetDrawColour(12);
    // In XOR mode the line would mix with the background and miss the palette colour. The pixel
    // checked lies mid-line, since the last one is not drawn.
    DrawLine(100, 350, 110, 350);
    EXPECT_EQ(Pixel(105, 350), PaletteColour(12));
}

// ---- Callers -------------------------------------------------------------------------------------------

TEST_F(ProgressBarTest, CopyingAVectorFileRunsTheBarToItsEnd) {
    std::vector<TVectorRecord> records = {{11, 0, 0, 0}, {10, 5, 0, 0}, {10, 5, 5, 0}};
    std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord));
    std::memcpy(bytes.data(), records.data(), bytes.size());
    test::WriteFileBytes(Path("Src.TMP"), bytes);
    // The test starts no bar itself, so the full bar comes from the copy. The missing percentage
    // matches a bar moved by steps, and nothing would be drawn had SetUp not enabled it.
    ASSERT_TRUE(CopyVectorFile(WorkFolder + "Src.TMP", WorkFolder + "Dst.TMP", kCopyReplace, 0));
    ExpectBar(kRight, -1, "", "after the copy");
}

}  // namespace
}  // namespace zevo

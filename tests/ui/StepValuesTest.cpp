/*
 * Drives the stepped value entry with scripted keys, clicks and wheel turns, and checks step
 * arithmetic, layout, dialogs and the status-line bar. The dialog calls block, so a test first
 * queues its stages, then makes the call, which takes the stages while it waits, and after
 * FinishStages looks at the exit code, value, beeps and screen. Time stands still except where a
 * test or one of its stages sets the fixed clock, which makes the repeat of a held button exact to
 * a hundredth. Settings, mouse state and clock are globals, so the fixture sets them up for each
 * test and loops over cases put back what the last case changed.
 */
#include "core/GeneralSettings.h"
#include "ui/StepValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "core/TimeFormat.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/LaidOutTexts.h"
#include "support/TestSupport.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/GraphicToolbar.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::Do;
using test::Key;
using test::Press;
using test::Release;
using test::Type;
using test::UserStage;

// The panel of InputValueStepped on the 1024 x 768 test screen at row 2 (side panel from
// y 52): x 849 ... 1021, y 120 ...; value row 10.
constexpr int kMinusX = 867, kPlusX = 1003, kBoxX = 935, kButtonY = 168;
// With the panel's right edge at 1021, OK begins at 1021 - 48 = 973 and Abbruch at 1021 - 26 =
// 995, both at y 120 + 4 = 124; the points lie 11 pixels inside these corners.
constexpr int kOkX = 984, kCancelX = 1006, kCaptionButtonY = 135;
// A point well left of the panel, which begins at x 849, so a click here counts as a click outside
// the dialog.
constexpr int kViewX = 400, kViewY = 400;

// A moment `h` hundredths of a second after the start of the fixed clock.
ClockMoment At(int h) {
    // h = 154 gives second 1 and millisecond 540. Nothing is carried into minutes, so h has to
    // stay below 6000.
    ClockMoment m;
    m.second = h / 100;
    m.millisecond = (h % 100) * 10;
    return m;
}
// The clock moves when the dialog takes this stage, not when the list of stages is built; h is
// therefore captured by value.
UserStage ClockAt(int h) {
    return Do([h] { SetFixedClock(At(h)); });
}

class StepValuesTest : public test::ProgramFolderTest {
protected:
    // The resets come first because the lines after them set values the tests count on; a reset
    // placed later could undo them.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        ResetStatusLine();
        ResetGeneralSettings();
        test::SetUpDialogScreen();
        // The side column, from x 848 and y 52. The expected coordinates of the panels in the side
        // column are worked out for this rectangle.
        MenuPanelRect = TScreenRect{1, 848, 52, 1023, 767};
        SetFixedClock(At(0));
        SoundMode = 1;  // beeps are heard (and recorded)
    }
    // The seam and the fixed clock are global and would otherwise reach into the next test, the
    // seam possibly as a pointer to something that has gone.
    void TearDown() override {
        DialogLaidOutTestSeam = nullptr;
        ClearFixedClock();
        ProgramFolderTest::TearDown();
    }
    // Counts since the last script::Reset, so a loop that checks beeps case by case has to reset
    // the script each time.
    size_t Beeps() const { return script::BeepsHeard().size(); }
};

// ---- Pure routines ------------------------------------------------------------------------------

TEST_F(StepValuesTest, AutoStepFollowsTheSizeOfTheValue) {
    // The sign is ignored and each band includes its upper end: 1 still gives 0.05 while 1.01
    // gives 0.1, and -15 falls into the band up to 20 with step 0.2. Above 500 the step stays at
    // 10, however large the value.
    const struct {
        float value, step;
    } cases[] = {{0, 0.05f},   {1, 0.05f},  {-1, 0.05f},  {1.01f, 0.1f}, {10, 0.1f},  {-15, 0.2f},
                 {20, 0.2f},   {20.5f, 0.5f}, {50, 0.5f}, {100, 1},      {-150, 2},   {200, 2},
                 {500, 5},     {500.5f, 10}, {1000, 10},  {-1e6f, 10}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(AutoStepForValue(c.value), c.step) << c.value;
}

TEST_F(StepValuesTest, WheelNotchSnapsToTheStepThenStepsOnce) {
    const struct {
        float value, step;
        int16_t delta;
        float expected;
    } cases[] = {
        {1.23f, 0.5f, 120, 1.5f},   // 2.46 -> 2, one step up
        {1.23f, 0.5f, -120, 0.5f},  // 2 -> one step down
        {1.25f, 0.5f, 120, 1.5f},   // 2.5 -> 2 (half to even)
        {1.75f, 0.5f, 120, 2.5f},   // 3.5 -> 4 (half to even)
        {-1.3f, 1, 240, -0.0f},     // any positive delta is one step
        {7, 2, -1, 6},              // 3.5 -> 4, down
    };
    // The value is divided by the step, rounded, moved by one and multiplied again: 7 / 2 = 3.5
    // rounds to 4, one down is 3, times 2 is 6. Only the sign of the delta counts here, so 240 and
    // -1 move one step just as 120 does.
    for (const auto& c : cases) {
        float value = c.value;
        MouseWheelDelta = c.delta;
        EXPECT_TRUE(ApplyWheelStep(value, c.step));
        EXPECT_FLOAT_EQ(value, c.expected) << c.value << " step " << c.step << " delta " << c.delta;
        // The call uses up the delta; if it stayed, the next call would step again for the same
        // notch.
        EXPECT_EQ(MouseWheelDelta, 0);
    }
    // Without a notch the value is not even snapped: 1.23 stays off the grid of 0.5.
    float value = 1.23f;
    MouseWheelDelta = 0;
    EXPECT_FALSE(ApplyWheelStep(value, 0.5f));
    EXPECT_FLOAT_EQ(value, 1.23f);
    // A step of 0 would divide by zero: the value stays.
    MouseWheelDelta = 120;
    // The result says that a notch was taken, not that the value changed, so it is true here as
    // well.
    EXPECT_TRUE(ApplyWheelStep(value, 0));
    EXPECT_FLOAT_EQ(value, 1.23f);
}

// ---- Layout -------------------------------------------------------------------------------------

TEST_F(StepValuesTest, LayoutPlacesPanelButtonsAndField) {
    // A free panel starts at y 16 * row + 1 with its value two rows further down: row 3 gives 49
    // and 5, and row 60, held at 39, gives 625 and 41. Column 200 would begin at x 1600, so that
    // panel is set against the right edge instead: 1021 - 172 = 849.
    const struct {
        const char* name;
        int16_t column, row;
        bool inSidePanel, withButtons;
        int x1, y1, fieldRow;
    } cases[] = {
        {"side panel with buttons", 200, 2, true, true, 849, 120, 10},
        {"side panel without buttons", 10, 2, true, false, 80, 121, 10},
        {"free", 10, 3, false, true, 80, 49, 5},
        // 711 pixels of view: rows from 40 are moved up to row 39.
        {"row kept above the view's bottom", 10, 60, false, true, 80, 625, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStepDialog d;
        d.Value = 1.5f;
        d.Maximum = 10;
        d.Decimals = 2;
        OpenStepDialog(c.column, c.row, c.inSidePanel, "Tiefe", c.withButtons, d);
        const TPopupPanel& p = d.Panel;
        EXPECT_EQ(p.X1, c.x1);
        EXPECT_EQ(p.X2, c.x1 + 172);
        EXPECT_EQ(p.Y1, c.y1);
        EXPECT_EQ(d.FieldRow, c.fieldRow);
        EXPECT_EQ(p.Y2, 16 * (c.fieldRow + 1) + 12);
        // The unary plus makes an int copy of the member. gtest then binds its reference to the
        // copy, and a byte-sized member is printed as a number, not as a character.
        EXPECT_EQ(+d.CancelButtonRect.Visible, c.withButtons ? 1 : 0);
        EXPECT_EQ(+d.OkButtonRect.Visible, c.withButtons ? 1 : 0);
        if (c.withButtons) {
            EXPECT_EQ(+d.CancelButtonRect.X1, p.X2 - 26);
            EXPECT_EQ(+d.OkButtonRect.X1, p.X2 - 48);
            EXPECT_EQ(+d.OkButtonRect.Y1, p.Y1 + 4);
        }
        // The boxes reach 4 pixels above and below the 16 pixel text row: field row 10 covers y
        // 160 to 176, its boxes 156 to 180.
        const int by1 = 16 * c.fieldRow - 4, by2 = 16 * c.fieldRow + 20;
        EXPECT_EQ(+d.MinusButtonRect.X1, c.x1 + 4);
        EXPECT_EQ(+d.MinusButtonRect.X2, c.x1 + 32);
        EXPECT_EQ(+d.PlusButtonRect.X1, c.x1 + 140);
        EXPECT_EQ(+d.PlusButtonRect.X2, c.x1 + 168);
        EXPECT_EQ(+d.ValueBoxRect.X1, c.x1 + 33);
        EXPECT_EQ(+d.ValueBoxRect.X2, c.x1 + 139);
        for (const TScreenRect* r : {&d.MinusButtonRect, &d.PlusButtonRect, &d.ValueBoxRect}) {
            EXPECT_EQ(+r->Y1, by1);
            EXPECT_EQ(+r->Y2, by2);
        }
        // The division rounds down to a whole text column: x1 = 849 gives 881 / 8 = 110, so the
        // value starts in column 112, at x 896.
        EXPECT_EQ(d.FieldColumn, (c.x1 + 32) / 8 + 2);
        // A freshly opened dialog is already in its entry field, which is why typed keys reach the
        // value without a click first.
        EXPECT_EQ(d.Editing, 1);
        EXPECT_EQ(d.Result, 0);
        // The value is shown black on white in its cell.
        EXPECT_EQ(test::ScreenPixel(8 * d.FieldColumn, 16 * d.FieldRow + 4), 0xFFFFFFu);
        ClosePanel(d.Panel);
        EXPECT_FALSE(test::ChangedArea().any);
    }
}

// A caption that does not fit beside OK and Abbruch (or, without them, before the right edge)
// widens the panel to the left, kept inside the window: the caption is told whole with its
// room, OK and Abbruch stay in the top right corner and the value box lies between the step
// buttons. A short caption keeps the panel 172 pixels wide.
TEST_F(StepValuesTest, APanelGrowsToShowItsCaptionWhole) {
    const std::string longCaption = "Abstand zur Kontur der Schildtexte";
    const struct {
        const char* name;
        std::string caption;
        int16_t column;
        bool withButtons;
        int screenWidth;
        int x1;  // -1: at the right edge of the window
    } cases[] = {
        {"short, side panel", "Tiefe", 200, true, 1023, -1},
        {"short, free", "Tiefe", 10, true, 1023, 80},
        {"long, side panel", longCaption, 200, true, 1023, -1},
        {"long, free", longCaption, 10, true, 1023, 80},
        {"long, grey bar without buttons", "|" + longCaption, 200, false, 1023, -1},
        {"long, side panel of an 800 x 600 window", longCaption, 100, true, 799, -1},
    };
    // Collects the texts as they are laid out. It is cleared for each case because exactly one
    // text is expected per panel.
    test::LaidOutTexts captions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        captions.Clear();
        // ScreenWidth holds the last x of the window, 1023 for 1024 pixels, so the right edge of a
        // panel at the side is ScreenWidth - 2.
        ScreenWidth = static_cast<int16_t>(c.screenWidth);
        TStepDialog d;
        d.Maximum = 10;
        OpenStepDialog(c.column, 2, true, c.caption, c.withButtons, d);
        const TPopupPanel& p = d.Panel;
        // A leading bar only selects the caption style; it is neither shown nor measured.
        const std::string whole = c.caption.starts_with("|") ? c.caption.substr(1) : c.caption;
        ASSERT_EQ(captions.Texts().size(), 1u);
        const TDialogText& t = captions.Texts().front();
        EXPECT_EQ(t.Text, whole);
        EXPECT_EQ(t.Left, p.X1 + 8);
        EXPECT_EQ(t.Right, c.withButtons ? p.X2 - 48 : p.X2 - 4);
        EXPECT_FALSE(IsClipped(t)) << "needs " << DialogTextWidth(t) << " pixels, has " << t.Right - t.Left;
        // Left margin, text, and the room kept at the right for the buttons or the border. With
        // buttons a text of 150 pixels needs 8 + 150 + 48 = 206 and widens the panel; one of 100
        // needs 156 and leaves it at 172.
        const int needed = 8 + DialogTextWidth(t) + (c.withButtons ? 48 : 4);
        EXPECT_EQ(p.X2 - p.X1, std::max(172, needed));
        // At column 10 the left edge stays at x 80 and the extra width goes to the right; at the
        // window's edge X2 is fixed and X1 moves left.
        EXPECT_EQ(+p.X1, c.x1 >= 0 ? c.x1 : c.screenWidth - 2 - (p.X2 - p.X1));
        EXPECT_GE(+p.X1, 0);
        EXPECT_LE(+p.X2, c.screenWidth - 2);
        if (c.withButtons) {
            EXPECT_EQ(+d.OkButtonRect.X1, p.X2 - 48);
            EXPECT_EQ(+d.CancelButtonRect.X1, p.X2 - 26);
            EXPECT_EQ(+d.OkButtonRect.Y1, p.Y1 + 4);
        }
        EXPECT_EQ(+d.MinusButtonRect.X1, p.X1 + 4);
        EXPECT_EQ(+d.PlusButtonRect.X2, p.X2 - 4);
        EXPECT_EQ(+d.ValueBoxRect.X1, d.MinusButtonRect.X2 + 1);
        EXPECT_EQ(+d.ValueBoxRect.X2, d.PlusButtonRect.X1 - 1);
        ClosePanel(d.Panel);
        EXPECT_FALSE(test::ChangedArea().any);
    }
}

// Inside another panel the caption has the whole width up to 4 pixels before the right
// edge; InputValueWithPanel's own panel grows to the left of the side column where its
// title (before its OK), its label or the step dialog needs it.
TEST_F(StepValuesTest, ThePanelDialogShowsTitleLabelAndCaptionWhole) {
    const struct {
        const char* name;
        std::string title, label, caption;
    } cases[] = {
        {"short texts", "Fase", "Winkel", "Grad"},
        {"a long title", "Verzerrung der Projektion in Grad", "Winkel", ""},
        {"a long label", "Fase", "Abstand zur Kontur der Schildtexte", ""},
        {"a long caption", "Fase", "Winkel", "Abstand zur Kontur der Schildtexte"},
    };
    test::LaidOutTexts captions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        captions.Clear();
        test::FillPattern();
        test::TChangedArea area;
        // The first stage measures the drawn area while the dialog is open, since the panel is
        // gone once the call returns. The click outside then ends the dialog.
        test::QueueStages({Do([&] { area = test::ChangedArea(); }), ClickAt(kViewX, kViewY)});
        float value = 1;
        uint8_t exitCode = 0;
        InputValueWithPanel(c.title, c.label, c.caption, 0, value, 0, 90, 0.25f, exitCode);
        test::FinishStages();
        EXPECT_EQ(exitCode, 2);
        for (const std::string& text : {c.title, c.label, c.caption}) {
            if (text.empty()) continue;
            const TDialogText* told = captions.Find(text);
            // ASSERT, not EXPECT: the next check dereferences the pointer.
            ASSERT_NE(told, nullptr) << text;
            EXPECT_FALSE(IsClipped(*told)) << text << " needs " << DialogTextWidth(*told) << " pixels, has "
                                           << told->Right - told->Left;
        }
        ASSERT_TRUE(area.any);
        EXPECT_GE(area.x1, 0);
        // The left edge may lie further left when a text needs room, but not right of the column's
        // start at 848, or part of the column would show beside the panel.
        EXPECT_LE(area.x1, 848) << "the side column at least";
        EXPECT_LE(area.x2, 1023);
        EXPECT_FALSE(test::ChangedArea().any);
    }
}

// The bar alone decides: an empty caption still gets both buttons.
TEST_F(StepValuesTest, CaptionWithBarHasNoOkOrCancel) {
    for (const std::string caption : {"|Anzahl", "Anzahl", ""}) {
        TStepDialog d;
        OpenStepDialogCaption(10, 2, caption, d);
        const uint8_t expected = caption.starts_with("|") ? 0 : 1;
        EXPECT_EQ(+d.OkButtonRect.Visible, expected) << caption;
        EXPECT_EQ(+d.CancelButtonRect.Visible, expected) << caption;
        ClosePanel(d.Panel);
    }
}

// This variant draws into a panel that is already open. It holds no copy of the screen, so whoever
// opened the outer panel has to restore the area.
TEST_F(StepValuesTest, PanelVariantDrawsNoFaceAndTakesNoSaveUnder) {
    TStepDialog d;
    d.Value = 2;
    OpenStepDialogPanel(10, 2, "Breite", d);
    EXPECT_EQ(d.Panel.SavedScreen, nullptr);
    EXPECT_EQ(+d.OkButtonRect.Visible, 0);
    EXPECT_EQ(+d.CancelButtonRect.Visible, 0);
    // Nothing drawn above the caption's place (no caption bar, no face).
    const test::TChangedArea area = test::ChangedArea();
    ASSERT_TRUE(area.any);
    EXPECT_GE(area.y1, d.Panel.Y1 + 8);
}

// ---- The complete dialog --------------------------------------------------------------------------

struct TDialogCase {
    const char* name;
    float value, minimum, maximum, step;
    std::vector<UserStage> stages;
    // 2 means accepted and 3 cancelled; 4 is what the Up key gives when it leaves the field.
    uint8_t exitCode;
    float expected;
    size_t beeps;
};

// Enter in the field that is open from the start ends the dialog, but Enter after a click in the
// value box ends only that entry. In the last case plus makes 5 into 6, the typed 99 is cut to 10
// with one beep, and it takes the click in the view to accept.
TEST_F(StepValuesTest, InputValueSteppedEndsAsTheUserSays) {
    const std::vector<TDialogCase> cases = {
        {"OK", 3, 0, 10, 1, {ClickAt(kOkX, kCaptionButtonY)}, 2, 3, 0},
        {"typed and Enter", 1, 0, 10, 1, {Type('7'), Type('.'), Type('5'), Type(13)}, 2, 7.5f, 0},
        {"Esc in the field", 3, 0, 10, 1, {Type('7'), Type(27)}, 3, 3, 0},
        {"a click in the view accepts", 3, 0, 10, 1, {ClickAt(kViewX, kViewY)}, 2, 3, 0},
        {"Abbruch", 3, 0, 10, 1, {ClickAt(kCancelX, kCaptionButtonY)}, 3, 3, 0},
        {"Up leaves the field with its code", 3, 0, 10, 1, {Key(platform::VK_UP)}, 4, 3, 0},
        {"plus at the maximum beeps and stays",
         10, 0, 10, 1, {ClockAt(10), ClickAt(kPlusX, kButtonY), ClickAt(kViewX, kViewY)}, 2, 10, 1},
        {"minus, then F1 accepts",
         5, 0, 10, 0.5f, {ClockAt(10), ClickAt(kMinusX, kButtonY), Key(platform::VK_F1)}, 2, 4.5f, 0},
        {"a typed value is clamped in the value box",
         5, 0, 10, 1,
         {ClockAt(10), ClickAt(kPlusX, kButtonY), ClickAt(kBoxX, kButtonY), Type('9'), Type('9'), Type(13),
          ClickAt(kViewX, kViewY)},
         2, 10, 1},
    };
    for (const TDialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the beeps of the last case; otherwise the one from "plus at the maximum" would
        // be counted again in the next case, which expects none.
        script::Reset();
        script::SetScripted(true);
        MouseButtons = 0;  // as the user left it after the last case
        // A case may have left the clock at 10. Going back to 0 makes its successor's ClockAt(10)
        // a step forward again.
        SetFixedClock(At(0));
        test::FillPattern();
        test::QueueStages(c.stages);
        float value = c.value;
        uint8_t exitCode = 0;
        InputValueStepped("Tiefe", 2, value, c.minimum, c.maximum, c.step, exitCode);
        test::FinishStages();
        PumpMessages();  // the release of the last click reaches the button state
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_FLOAT_EQ(value, c.expected);
        EXPECT_EQ(Beeps(), c.beeps);
        // Stages left over would mean that the dialog ended before the input meant to end it.
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_FALSE(test::ChangedArea().any) << "the screen under the panel is put back";
    }
}

TEST_F(StepValuesTest, EscRestoresTheValueThatFollowedTheDialogLive) {
    float value = 4;
    float seen = 0;
    // The caller's variable changes while the dialog is open: plus makes 4 into 6, the third stage
    // reads it there, and Esc writes the 4 back.
    test::QueueStages({ClockAt(10), ClickAt(kPlusX, kButtonY), Do([&] { seen = value; }), Type(27)});
    uint8_t exitCode = 0;
    InputValueStepped("Tiefe", 2, value, 0, 10, 2, exitCode);
    test::FinishStages();
    EXPECT_FLOAT_EQ(seen, 6);
    EXPECT_EQ(exitCode, 3);
    EXPECT_FLOAT_EQ(value, 4);
}

TEST_F(StepValuesTest, PanelStandsAtTheRightEdgeWhateverTheRow) {
    // The rows include a negative one and a large one; only the x range is compared, as the height
    // may differ from row to row.
    for (int16_t row : {-3, 0, 2, 30}) {
        test::FillPattern();
        test::TChangedArea area;
        test::QueueStages({Do([&] { area = test::ChangedArea(); }), Type(27)});
        float value = 1;
        uint8_t exitCode = 0;
        InputValueStepped("Tiefe", row, value, 0, 10, 1, exitCode);
        test::FinishStages();
        ASSERT_TRUE(area.any) << row;
        EXPECT_EQ(area.x1, 1023 - 174) << row;
        EXPECT_EQ(area.x2, 1023 - 174 + 172) << row;
    }
}

TEST_F(StepValuesTest, HeldMinusRepeatsAfterFortyThenEveryFiveHundredths) {
    float value = 10;
    // Each stage is taken at the wait of one pass, before that pass looks at the held
    // button: it checks the value so far and sets the clock the pass will see.
    struct Pass {
        int clock;
        // The value before the pass has acted, so the effect of one entry shows in the entry after
        // it.
        float before;
    };
    // The press at 10 steps at once, from 10 to 9. At 49 only 39 hundredths have passed and 9
    // stays; at 50 the 40 are full and 8 follows. At 54 just 4 of the next 5 have passed, so the
    // pass at 59 still finds 8.
    std::vector<Pass> passes = {{10, 10}, {49, 9}, {50, 9}, {54, 8}};
    int h = 54;
    // These passes run at 59, 64 and so on up to 99. The one at 94 takes 1 to 0; the one at 99
    // finds 0, cannot go lower and beeps for the first time.
    for (float v = 8; v >= 0; --v) passes.push_back({h += 5, v});  // 7 ... 0, 0 (beep)
    passes.push_back({h += 5, 0});                                 // at 0 again: beep
    passes.push_back({h, 0});                                      // no time passed
    std::vector<UserStage> stages = {ClockAt(10), Press(kMinusX, kButtonY)};
    // The stages run after this loop, so p is copied into each of them, while value is taken by
    // reference to read what the dialog has written by then.
    for (const Pass& p : passes)
        stages.push_back(Do([&value, p] {
            EXPECT_FLOAT_EQ(value, p.before) << "before the pass at " << p.clock;
            SetFixedClock(At(p.clock));
        }));
    stages.push_back(Release(kMinusX, kButtonY));
    stages.push_back(ClickAt(kViewX, kViewY));
    test::QueueStages(stages);
    uint8_t exitCode = 0;
    InputValueStepped("Tiefe", 2, value, 0, 20, 1, exitCode);
    test::FinishStages();
    EXPECT_EQ(exitCode, 2);
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_EQ(Beeps(), 2u);
}

TEST_F(StepValuesTest, WheelAfterAStepSnapsAndSteps) {
    float value = 1.23f;
    // The plus button adds the step without snapping, 1.23 to 1.73; the wheel is what brings the
    // value onto the grid.
    test::QueueStages({ClockAt(10), ClickAt(kPlusX, kButtonY),
                       [] { script::Wheel(1, kViewX, kViewY); }, test::MoveTo(kViewX + 1, kViewY),
                       ClickAt(kViewX, kViewY)});
    uint8_t exitCode = 0;
    InputValueStepped("Tiefe", 2, value, 0, 10, 0.5f, exitCode);
    test::FinishStages();
    EXPECT_EQ(exitCode, 2);
    EXPECT_FLOAT_EQ(value, 2.0f);  // 1.73 / 0.5 = 3.46 -> 3, one step up
}

TEST_F(StepValuesTest, IntegerDialogRoundsHalvesToEven) {
    // Rounding to the nearest even number shows only at exact halves: 2.5 goes down to 2 and 3.5
    // up to 4, while -1.6 simply goes to the nearer -2.
    const struct {
        const char* typed;
        int32_t expected;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-1.6", -2}, {"12", 12}};
    for (const auto& c : cases) {
        std::vector<UserStage> stages;
        for (const char* p = c.typed; *p; ++p) stages.push_back(Type(static_cast<uint8_t>(*p)));
        stages.push_back(Type(13));
        test::QueueStages(stages);
        // 7 is none of the expected results, so a value that was not written back is noticed.
        int32_t value = 7;
        uint8_t exitCode = 0;
        InputIntegerStepped("Anzahl", 2, value, -100, 100, 1, exitCode);
        test::FinishStages();
        EXPECT_EQ(exitCode, 2) << c.typed;
        EXPECT_EQ(value, c.expected) << c.typed;
    }
}

// ---- The step dialog inside a larger panel ----------------------------------------------------------

TEST_F(StepValuesTest, PanelDialogOwnButtonsEndAndKeepTheLastValue) {
    // Outer panel x 848 ... 1023, y 138 ...; its Abbruch at x 997 ... 1020, OK 22 further
    // left; the step dialog's value row 14 (plus button at x 989 ... 1017, y 220 ... 244).
    const struct {
        const char* name;
        int x, y;
        uint8_t exitCode;
    } cases[] = {{"own Abbruch", 1008, 153, 3}, {"own OK", 985, 153, 2}, {"outside", kViewX, kViewY, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetFixedClock(At(0));
        test::FillPattern();
        // Plus makes 1 into 1.25 and the two notches add 0.5. Snapping with a single step would
        // end at 1.5, so 1.75 proves that both notches count.
        test::QueueStages({ClockAt(10), ClickAt(1003, 232), [] { script::Wheel(2, kViewX, kViewY); },
                           test::MoveTo(kViewX + 1, kViewY), ClickAt(c.x, c.y)});
        float value = 1;
        uint8_t exitCode = 0;
        InputValueWithPanel("Fase", "Winkel", "Grad", 0, value, 0, 90, 0.25f, exitCode);
        test::FinishStages();
        // Own Abbruch reports 3 but the value stays at 1.75: unlike InputValueStepped, this dialog
        // does not put the old value back, and a caller that wants it has to keep it.
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_FLOAT_EQ(value, 1.75f);  // one step, then two notches without snapping
        EXPECT_FALSE(test::ChangedArea().any);
    }
}

// ---- The status-line variant ------------------------------------------------------------------------

class StepInputBarTest : public StepValuesTest {
protected:
    // The base class resets the status line, so the header height and the line's end are set after
    // it, and ShowStepInputBar comes last because it places the bar by them.
    void SetUp() override {
        StepValuesTest::SetUp();
        HeaderHeight = 52;
        StatusLineEnd = 600;
        dialog.Value = 19;
        dialog.Minimum = 0;
        dialog.Maximum = 20;
        dialog.Step = 1;
        dialog.Decimals = 1;
        ShowStepInputBar("Tiefe", dialog);
    }
    // Repeats the step as a caller does: while no button is down, or while the left one
    // is held on the step buttons.
    void RunBar() {
        // A finishing key also shows up as MouseButtons 2, so Enter ends the loop like a left
        // click elsewhere. The pointer has to be off both step buttons for that, because there a 2
        // is taken as a held button and the loop goes on.
        do {
            EditStatusLineField(dialog);
        } while (MouseButtons == 0 || (MouseButtons == 2 && (IsCursorInRect(dialog.BarMinusButtonRect) ||
                                                             IsCursorInRect(dialog.BarPlusButtonRect))));
    }
    TStepDialog dialog;
};

TEST_F(StepInputBarTest, ButtonsLieInTheHeaderRightOfTheTypedInput) {
    // c = 600 div 8 - 16 = 59: x = 472.
    EXPECT_EQ(+dialog.BarMinusButtonRect.X1, 476);
    // Measured from x 472, minus covers 4 to 32 and plus 96 to 124; with a 4 pixel margin the bar
    // fills its 16 columns up to 600.
    EXPECT_EQ(+dialog.BarMinusButtonRect.X2, 504);
    EXPECT_EQ(+dialog.BarPlusButtonRect.X1, 568);
    EXPECT_EQ(+dialog.BarPlusButtonRect.X2, 596);
    EXPECT_EQ(+dialog.BarPlusButtonRect.Y1, 27);
    EXPECT_EQ(+dialog.BarPlusButtonRect.Y2, 51);
    // The typed input gets the columns from its start up to the bar at column 59. An empty text
    // has its cursor at 1, not 0.
    EXPECT_EQ(StatusFieldWidth, 59 - StatusFieldColumn);
    EXPECT_EQ(StatusCursor, 1);
}

// The bar stands right of the whole prompt: with the full toolbar the strip widens over its
// slots as far as the prompt and the bar need (an 800 pixel window leaves 198 pixels).
TEST_F(StepInputBarTest, TheBarStandsRightOfTheWholePrompt) {
    const struct {
        int screenWidth;
        const char* prompt;
    } cases[] = {
        {799, "Kurvenpunkte je Intervall:"},
        {799, "Tiefe"},
        {1023, "Kurvenpunkte je Intervall:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + " " + c.prompt);
        // Width and toolbar mode are set before LayoutGraphicToolbar, and that runs before the bar
        // is shown, since the bar has to fit the strip the toolbar leaves.
        ScreenWidth = static_cast<int16_t>(c.screenWidth);
        GraphicToolbarMode = 1;
        LayoutGraphicToolbar();
        TStepDialog d;
        d.Maximum = 10;
        ShowStepInputBar(c.prompt, d);
        // A character takes 8 pixels and one column stays free: the long prompt has 26 characters
        // and needs 27 * 8 = 216, more than the 198 pixels a narrow window leaves.
        EXPECT_GE(+d.BarMinusButtonRect.X1, 8 * static_cast<int>(std::string(c.prompt).size() + 1));
        EXPECT_LE(+d.BarPlusButtonRect.X2, StatusLineEnd);
        EXPECT_EQ(StatusFieldWidth, d.BarMinusButtonRect.X1 / 8 - StatusFieldColumn);
    }
}

TEST_F(StepInputBarTest, ArrowKeysInsertNothingWhileNothingIsTyped) {
    // Left and Right on an empty text leave it empty. After "12" Left puts the cursor before the
    // 2, so the 5 is inserted there and gives "152".
    test::QueueStages({Key(platform::VK_LEFT), Key(platform::VK_RIGHT),
                       Do([&] { EXPECT_TRUE(dialog.Text.empty()) << dialog.Text.str(); }), Type('1'), Type('2'),
                       Key(platform::VK_LEFT), Type('5'), Do([&] { EXPECT_EQ(dialog.Text.str(), "152"); }),
                       Type(13)});
    RunBar();
    test::FinishStages();
    EXPECT_EQ(dialog.Text.str(), "152");
    EXPECT_EQ(MouseButtons, 2);
    EXPECT_EQ(LastKeyCode, 13);
    // Enter leaves the typed text in dialog.Text and does not convert it; turning it into a value
    // is up to the caller.
    EXPECT_FLOAT_EQ(dialog.Value, 19);
}

TEST_F(StepInputBarTest, ButtonEndingATypedTextGivesItsKeyCode) {
    const struct {
        script::Button button;
        uint8_t key;
    } cases[] = {{script::Button::Left, 13}, {script::Button::Right, 27}};
    for (const auto& c : cases) {
        // The dialog is shared by both cases, so text and cursor go back to the start; otherwise
        // the second 3 would join the first.
        dialog.Text = "";
        StatusCursor = 1;
        test::QueueStages({Type('3'), ClickAt(kViewX, kViewY, c.button)});
        RunBar();
        test::FinishStages();
        EXPECT_EQ(dialog.Text.str(), "3");
        // A button that ends a typed text is reported like a key, left as Enter and right as Esc,
        // so a caller can decide by LastKeyCode alone.
        EXPECT_EQ(LastKeyCode, c.key);
    }
}

TEST_F(StepInputBarTest, HeldPlusStopsAtTheMaximumWithoutBeep) {
    std::vector<UserStage> stages = {ClockAt(10), Press(582, 39)};
    // The press takes 19 to the maximum of 20. The later passes at 50, 55 and 60 would repeat the
    // step but leave 20 alone, and silently, where the dialog's own buttons beep at a limit.
    for (int h : {10, 50, 55, 60}) stages.push_back(ClockAt(h));
    stages.push_back(Do([&] { EXPECT_EQ(dialog.RepeatState, 2); }));
    stages.push_back(Release(582, 39));
    stages.push_back(ClickAt(kViewX, kViewY));
    test::QueueStages(stages);
    RunBar();
    test::FinishStages();
    EXPECT_FLOAT_EQ(dialog.Value, 20);
    EXPECT_EQ(Beeps(), 0u);
    // Letting go sets the repeat state back from 2 to 0, while RepeatDelay is still 5.
    EXPECT_EQ(dialog.RepeatState, 0);
    EXPECT_EQ(dialog.RepeatDelay, 5);
}

}  // namespace
}  // namespace zevo

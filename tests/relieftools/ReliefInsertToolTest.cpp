// The relief insert dialog: the steps of the mouse and typed modes, the parameter form's
// rule for factors and sizes, the raster panel beside the form, and a mouse mode left with
// Esc.
#include "relieftools/ReliefInsertTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "drawing/ScriptedView.h"
#include "core/ScreenPixels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "platform/Window.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefmodel/PropertyStore.h"
#include "relieftools/ContourReliefTool.h"
#include "relieftools/ReliefPlacement.h"
#include "support/DialogTestScript.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/Palettes.h"

namespace zevo {
namespace {

namespace script = platform::script;

// A frame of 40 x 20 mm (Z 0 .. 5), the placement at (10, 5, 0) with factors 1, 1, 1.
TReliefInsertState State() {
    TReliefInsertState s;
    s.Frame.Max.X = 40.0f;
    s.Frame.Max.Y = 20.0f;
    s.Frame.Max.Z = 5.0f;
    s.Position.X = 10.0f;
    s.Position.Y = 5.0f;
    s.Scale.X = s.Scale.Y = s.Scale.Z = 1.0f;
    // The start values equal the present ones, as at the beginning of a step, so "move in X by 10"
    // leads from 10 to 20.
    s.StartPosition = s.Position;
    s.StartScale = s.Scale;
    return s;
}

// The values wanted after a step: position, factors and the angle in degrees, while the state
// keeps its angle in radians. Check converts before it compares.
struct Expect {
    float px, py, pz, sx, sy, sz, angleDegrees;
};

void Check(const TReliefInsertState& s, const Expect& e, const char* name) {
    EXPECT_NEAR(s.Position.X, e.px, 1e-4f) << name;
    EXPECT_NEAR(s.Position.Y, e.py, 1e-4f) << name;
    EXPECT_NEAR(s.Position.Z, e.pz, 1e-4f) << name;
    EXPECT_NEAR(s.Scale.X, e.sx, 1e-4f) << name;
    EXPECT_NEAR(s.Scale.Y, e.sy, 1e-4f) << name;
    EXPECT_NEAR(s.Scale.Z, e.sz, 1e-4f) << name;
    EXPECT_NEAR(s.Angle * 180.0f / std::numbers::pi_v<float>, e.angleDegrees, 1e-3f) << name;
}

// Typed scale values are percentages for the free mode, so 200 becomes factor 2, but a target
// point for the proportional mode: (90, 45) gives (90 - 10) / 40 = 2 and (45 - 5) / 20 = 2. Both
// modes need two numbers and change nothing with one. The Y move uses the second number when there
// are two, an angle is reduced to one turn, and the sign of a Z factor is dropped.
TEST(ReliefInsertStepTest, TypedNumbersChangeTheValueOfTheirMode) {
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<float> typed;
        Expect want;
    };
    const Case cases[] = {
        {"free scale 200 50", kInsertFreeScale, {200, 50}, {10, 5, 0, 2, 0.5f, 1, 0}},
        {"free scale 50 200 300", kInsertFreeScale, {50, 200, 300}, {10, 5, 0, 0.5f, 2, 3, 0}},
        {"free scale one number", kInsertFreeScale, {50}, {10, 5, 0, 1, 1, 1, 0}},
        {"move to the point", kInsertMove, {3, 4}, {3, 4, 0, 1, 1, 1, 0}},
        {"move in X by 10", kInsertMoveX, {10}, {20, 5, 0, 1, 1, 1, 0}},
        {"move in Y by the second", kInsertMoveY, {7, -2}, {10, 3, 0, 1, 1, 1, 0}},
        {"proportional to a point", kInsertProportionalScale, {90, 45}, {10, 5, 0, 2, 2, 2, 0}},
        {"proportional, one number", kInsertProportionalScale, {90}, {10, 5, 0, 1, 1, 1, 0}},
        {"angle", kInsertTypedAngle, {90}, {10, 5, 0, 1, 1, 1, 90}},
        {"angle above a turn", kInsertTypedAngle, {450}, {10, 5, 0, 1, 1, 1, 90}},
        {"Z factor", kInsertTypedZFactor, {-150}, {10, 5, 0, 1, 1, 1.5f, 0}},
        {"lower limit", kInsertTypedLowerLimit, {2.5f}, {10, 5, 2.5f, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh state, because the step changes it in place.
        TReliefInsertState s = State();
        ApplyInsertTypedStep(s, c.mode, c.typed);
        Check(s, c.want, c.name);
    }
}

// A factor is the cursor's distance from the placement point divided by the frame's size, taken
// without sign. x = 90 gives 80 / 40 = 2, and x = -10, left of the point, gives 20 / 40 = 0.5. The
// proportional mode applies the smaller factor to all three axes: (130, 25) offers 3 and 1, so 1
// is used.
TEST(ReliefInsertStepTest, TheCursorMovesOrScalesAboutThePlacementPoint) {
    struct Case {
        const char* name;
        int32_t mode;
        float x, y;
        Expect want;
    };
    const Case cases[] = {
        {"move", kInsertMove, 30, 40, {30, 40, 0, 1, 1, 1, 0}},
        {"move in X keeps Y", kInsertMoveX, 30, 40, {30, 5, 0, 1, 1, 1, 0}},
        {"move in Y keeps X", kInsertMoveY, 30, 40, {10, 40, 0, 1, 1, 1, 0}},
        {"free scale", kInsertFreeScale, 90, 15, {10, 5, 0, 2, 0.5f, 1, 0}},
        {"free scale left of P", kInsertFreeScale, -10, 15, {10, 5, 0, 0.5f, 0.5f, 1, 0}},
        {"proportional takes the smaller", kInsertProportionalScale, 130, 25, {10, 5, 0, 1, 1, 1, 0}},
        {"proportional", kInsertProportionalScale, 30, 15, {10, 5, 0, 0.5f, 0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        TReliefInsertState s = State();
        ApplyInsertCursorStep(s, c.mode, c.x, c.y);
        Check(s, c.want, c.name);
    }
}

TEST(ReliefInsertStepTest, AFactorChangedByNoMoreThanTheToleranceLetsTheSizeDecide) {
    struct Case {
        const char* name;
        // The ten rows are three positions, three percentages, three sizes and the angle. Factor
        // and size of an axis describe the same thing, so a rule has to choose: a percentage that
        // really changed wins, 150 giving 1.5 although the size 80 / 40 would give 2. A move from
        // 100 to 100.1 counts as unchanged, and the size 60 / 40 = 1.5 decides.
        float rows[10];
        Expect want;
    };
    const Case cases[] = {
        {"sizes only", {1, 2, 3, 100, 100, 100, 80, 10, 15, 0}, {1, 2, 3, 2, 0.5f, 3, 0}},
        {"percent wins", {0, 0, 0, 150, 100, 100, 80, 20, 5, 30}, {0, 0, 0, 1.5f, 1, 1, 30}},
        {"a tiny percent change", {0, 0, 0, 100.1f, 100, 100, 60, 20, 5, 0}, {0, 0, 0, 1.5f, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        TReliefInsertState s = State();
        ApplyInsertFormValues(s, c.rows);
        Check(s, c.want, c.name);
    }
}

class ReliefInsertDialogTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        test::ScriptedViewTest::SetUp();
        InitScreenPalette();  // colour 15 of the frame
    }
};

// The dialog's menu and its mirror menu show their texts whole in either language.
TEST_F(ReliefInsertDialogTest, TheMenusShowTheirTextsWhole) {
    struct Case {
        const char* language;
        std::string scale, mirrorTitle, mirrorColumns;  // DOS code page
    };
    const Case cases[] = {
        {"DE", "Proportional skalieren", "Achse und Bezug w\x84hlen", "Spiegeln links-rechts"},
        {"EN", "Scale proportionally", "Choose the axis and reference", "Mirror left-right"},
    };
    // Static, so that the lambdas below can reach both lists without capturing anything.
    static std::vector<TChoiceMenu> menus;
    static std::vector<TScreenRect> items;
    // Called when choices are offered. The menus are collected in order, while items keeps the
    // places of the latest one, which is the one on the screen when the next click is due.
    ChoicesOfferedTestSeam = [](const TChoicesOffered& offered) {
        if (offered.Menu == nullptr || offered.Items.empty()) return;
        menus.push_back(*offered.Menu);
        items = offered.Items;
    };
    // The click's position is given as a function because items is still empty here; the places
    // are known once the dialog's menu has been offered.
    const test::UserStage mirrorItem = test::ClickWhere([] {
        const TScreenRect& r = items.at(7);
        return std::pair<int, int>{(r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2};
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        TReliefInsertState s = State();
        menus.clear();
        // The stages click the mirror entry, leave the mirror menu with Esc and then leave the
        // dialog with a second Esc. Without the last one RunReliefInsertDialog would go on waiting
        // for input.
        test::QueueStages({mirrorItem, test::Type(27), test::Type(27)});
        RunReliefInsertDialog(false, s);
        test::FinishStages();
        // Stops the test before the indexing below if the mirror menu never opened.
        ASSERT_GE(menus.size(), 2u);
        EXPECT_EQ(menus[0].Items[4].str(), c.scale);
        EXPECT_EQ(menus[1].Title.str(), c.mirrorTitle);
        EXPECT_EQ(menus[1].Items[0].str(), c.mirrorColumns);
    }
    // The hook and the language are global, so both are put back for the tests that follow.
    ChoicesOfferedTestSeam = nullptr;
    test::UseMessagesOf("DE");
}

TEST_F(ReliefInsertDialogTest, EscInAMouseModeRestoresTheValuesAndTheFrame) {
    TReliefInsertState s = State();
    s.Frame.Max.X = 20.0f;
    s.Frame.Max.Y = 10.0f;
    // The empty area is kept because drawing the frame and marker a second time at the same place
    // removes them. At the end the screen must match this picture again, which shows that no stale
    // outline is left.
    const std::vector<uint32_t> empty = test::GrabGraphicArea();
    RebuildAndDrawInsertFrame(s);
    DrawPlacementMarker(s);
    const std::vector<uint32_t> drawn = test::GrabGraphicArea();
    // If nothing had been drawn, the later screen comparisons would hold without proving anything.
    ASSERT_NE(drawn, empty);
    test::ScriptMove(60, 50);
    test::ScriptMove(80, 70);
    // The moves and the Esc are queued first, since RunInsertMouseMode keeps control until the
    // mode ends.
    script::TypeChar(0x1B);
    RunInsertMouseMode(s, kInsertMove);
    EXPECT_FLOAT_EQ(s.Position.X, 10.0f);
    EXPECT_FLOAT_EQ(s.Position.Y, 5.0f);
    HideSoftwareCursor();  // the arrow stands where the mouse went
    // Comparing inside EXPECT_TRUE keeps a failure from printing both pixel lists.
    EXPECT_TRUE(test::GrabGraphicArea() == drawn);
    DrawInsertFrame(s);
    DrawPlacementMarker(s);
    EXPECT_TRUE(test::GrabGraphicArea() == empty);
}

TEST_F(ReliefInsertDialogTest, AClickInAMouseModeKeepsTheCursorPosition) {
    TReliefInsertState s = State();
    RebuildAndDrawInsertFrame(s);
    test::ScriptMove(60, 50);
    test::ScriptClick(60, 50);
    RunInsertMouseMode(s, kInsertMoveX);
    // The position comes from a screen pixel, so it is compared within half a millimetre. The
    // cursor's y of 50 must be ignored in this mode, and Y stays at 5.
    EXPECT_NEAR(s.Position.X, 60.0f, 0.5f);
    EXPECT_FLOAT_EQ(s.Position.Y, 5.0f);
}

TEST_F(ReliefInsertDialogTest, TheTurnPanelTakesATypedAngleAndACancelKeepsTheAngle) {
    TReliefInsertState s = State();
    s.Frame.Max.X = 20.0f;
    s.Frame.Max.Y = 10.0f;
    const std::vector<uint32_t> empty = test::GrabGraphicArea();
    RebuildAndDrawInsertFrame(s);
    script::TypeText("30");
    script::TypeChar('\r');
    TurnWithPanel(s);
    EXPECT_NEAR(s.Angle * 180.0f / std::numbers::pi_v<float>, 30.0f, 1e-3f);
    // The second turn starts from 30 degrees and is left with Esc after typing 45, so neither 45
    // nor the old 0 may remain.
    script::TypeText("45");
    script::TypeChar(0x1B);
    TurnWithPanel(s);
    EXPECT_NEAR(s.Angle * 180.0f / std::numbers::pi_v<float>, 30.0f, 1e-3f);
    // Only the frame at its present angle is on the screen.
    DrawInsertFrame(s);
    HideSoftwareCursor();
    EXPECT_TRUE(test::GrabGraphicArea() == empty);
}

// While the parameter form is open the raster panel shows the work file; it is gone when
// the form ends, confirmed or cancelled, and only the frame at the values then in force
// is left on the screen.
TEST_F(ReliefInsertDialogTest, TheParameterFormShowsTheWorkFileInTheRasterPanel) {
    // 20 x 40 cells make the 800 values, all of the same height.
    test::WriteReliefFile(kInsertWorkFile, test::Relief16Header(20, 40, 0, 500), std::vector<int16_t>(800, 250));
    struct Case {
        const char* name;
        const char* typed;  // into the first row (position x)
        bool confirm;       // F1; else Esc
        Expect want;
    };
    // Both cases type 25 and press Enter, so the row has taken the value before the form ends. The
    // cancelled case shows that Esc still brings back 10.
    const Case cases[] = {
        {"confirmed", "25", true, {25, 5, 0, 1, 1, 1, 0}},
        {"cancelled", "25", false, {10, 5, 0, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TReliefInsertState s = State();
        s.Frame.Max.X = 20.0f;
        s.Frame.Max.Y = 10.0f;
        s.WorkFile = kInsertWorkFile;
        s.ChosenFile = "BUST.TMR";
        const std::vector<uint32_t> empty = test::GrabGraphicArea();
        RebuildAndDrawInsertFrame(s);
        DrawPlacementMarker(s);
        script::SetDeliverOnWait(true);
        bool shown = false;
        // Queued ahead of the keys, so it runs while the form is open. A failed ASSERT_NE leaves
        // just this lambda; the flag shown then stays false and is checked after the form.
        script::Check([&] {
            ASSERT_NE(ReliefPanelRecord, nullptr);
            EXPECT_EQ(ReliefPanelRecord->FileName.str(), kInsertWorkFile);
            shown = true;
        });
        script::TypeText(c.typed);
        script::TypeChar('\r');
        if (c.confirm)
            script::PressKey(platform::VK_F1);
        else
            script::TypeChar(0x1B);
        RunInsertForm(s);
        EXPECT_TRUE(shown);
        // The panel's record has to be gone by the time RunInsertForm returns.
        EXPECT_EQ(ReliefPanelRecord, nullptr);
        Check(s, c.want, c.name);
        // Removes the frame and marker at the values now in force: position 25 when confirmed, 10
        // when cancelled. An outline left from the other position would show.
        DrawInsertFrame(s);
        DrawPlacementMarker(s);
        HideSoftwareCursor();
        EXPECT_TRUE(test::GrabGraphicArea() == empty);
        // Drops input the form did not use, so it cannot reach the next case.
        test::DrainScript();
    }
}

// A file the relief tools look for and do not find is named as missing, in the language of
// the message file: the relief of an insert at its recompute (in the status line, before the
// chooser) and the profile of a path or contour relief (in a box).
TEST_F(ReliefInsertDialogTest, AMissingFileIsNamedAsMissingInTheLanguage) {
    // Each entry pairs an action that meets a missing file with the text expected in both
    // languages. The action queues the answer to the chooser or box itself, because the call does
    // not return until it has been answered.
    const struct {
        const char* name;
        std::function<void()> show;
        const char* german;
        const char* english;
    } screens[] = {
        {"relief of an insert",
         [] {
             // The property record names a relief that does not exist in the test folder. The
             // recompute then reports it and asks for another file, which the queued cancel
             // declines.
             WritePropertyRecord(1, TPropertyRecord{"RELIEF \"NOPE.RLF\" 0 0 0 1 1 1 0 4 0"});
             script::FileDialogCancel();
             RecomputeReliefInsert(1);
         },
         "NOPE.RLF fehlt.", "NOPE.RLF is missing."},
        {"profile of a relief",
         [] {
             script::PushBoxAnswer(platform::IDOK);
             ShowFileNotFoundMessage("NOPE.PLI");
         },
         "Datei NOPE.PLI fehlt.", "File NOPE.PLI is missing."},
    };
    for (const char* language : {"DE", "EN"}) {
        test::UseMessagesOf(language);
        for (const auto& s : screens) {
            SCOPED_TRACE(std::string(language) + " " + s.name);
            std::string seen;
            // The status line is drawn a cell at a time; "|" ends what was drawn and each box.
            script::SetTextDrawnWatcher([&](int, int, const std::string& text) { seen += text; });
            // Boxes shown by earlier passes stay in the list, so the count taken here marks where
            // the new ones begin.
            const size_t boxes = script::BoxesShown().size();
            s.show();
            // Removes the watcher before seen goes out of scope, since the lambda holds a
            // reference to it.
            script::SetTextDrawnWatcher({});
            seen += "|";
            for (size_t i = boxes; i < script::BoxesShown().size(); ++i) seen += script::BoxesShown()[i].text + "|";
            // The closing "|" makes the search require that the message ends there, so a longer
            // text with the same beginning does not match.
            const std::string want = std::string(std::string(language) == "EN" ? s.english : s.german) + "|";
            EXPECT_NE(seen.find(want), std::string::npos) << seen;
        }
    }
    test::UseMessagesOf("DE");
}

}  // namespace
}  // namespace zevo

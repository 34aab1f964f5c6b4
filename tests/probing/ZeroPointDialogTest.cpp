/*
 * Checks the zero point dialog and the probing started from it or directly, on a simulated LANG
 * MCG. A test queues user stages and box answers first, then runs the dialog, which works on the
 * record m in memory; OK writes that record to the parameter store, while cancel puts the old one
 * back. The tests therefore look at three places: m after the run, the stored section, and m while
 * the dialog is still open, read by a stage between two inputs. Zero points are numbered from 1
 * but indexed from 0, so number 3 is ZeroPoints[2].
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "machine/MachineDispatcher.h"
#include "machine/PathRunContext.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "probing/ProbeCycles.h"
#include "probing/ZeroPointDialog.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/McgController.h"
#include "support/SerialDriverFixture.h"

namespace zevo {
namespace {

namespace script = platform::script;

TEST(ZeroPointNumberTest, ScrollStepsStopAtTheEndsWithABeep) {
    struct Case {
        int n, delta, result;
        bool beep;
    };
    // A step of five beeps even when it lands exactly on an end, as 6 - 5 = 1 and 15 + 5 = 20
    // show, while the single steps from 2 to 1 and from 19 to 20 are silent. Steps past an end are
    // cut off there: 17 + 5 gives 20.
    const Case cases[] = {
        {1, -1, 1, true},   {2, -1, 1, false},  {20, 1, 20, true},  {19, 1, 20, false},
        {3, -5, 1, true},   {6, -5, 1, true},   {7, -5, 2, false},  {15, 5, 20, true},
        {17, 5, 20, true},  {14, 5, 19, false}, {10, 5, 15, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a StepZeroPoint that left the flag
        // unset would fail in both directions.
        bool beep = !c.beep;
        EXPECT_EQ(StepZeroPoint(c.n, c.delta, beep), c.result) << c.n << " " << c.delta;
        EXPECT_EQ(beep, c.beep) << c.n << " " << c.delta;
    }
    // Numbers outside 1 to 20 fall back to 1, so a damaged record can't index past the table.
    for (uint8_t stored : {0, 21, 255}) EXPECT_EQ(ValidZeroPoint(stored), 1) << int{stored};
    EXPECT_EQ(ValidZeroPoint(20), 20);
    EXPECT_EQ(ValidZeroPoint(7), 7);
}

// A LANG MCG on the peer with Z in thousandths of a millimetre, probing automatically;
// zero point 17 is a named fixture.
class ZeroPointDialogTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        peer_.AnswerWith(std::ref(mcg_));
        m = test::McgOnPeer();
        m.StepX = m.StepY = m.StepZ = 0.001f;
        std::memcpy(m.AxisLetters, "XYZ", 3);
        m.ProbeAutomatic = 'J';
        m.ProbeMaxTravel = 20;
        m.ZLevelProbeLength = 2;
        m.CurrentZeroPoint = 1;
        // Gives the zero points different places, so that a value written to the wrong one shows:
        // number 1 is at (10, 5), number 2 at (20, 10), number 4 at (40, 20).
        for (int k = 0; k < 20; ++k) {
            m.ZeroPoints[k].X = 10.0f * (k + 1);
            m.ZeroPoints[k].Y = 5.0f * (k + 1);
            m.ZeroPoints[k].CentreX = m.ZeroPoints[k].CentreY = 'N';
        }
        m.ZeroPoints[16].Name = "Schraubstock";
        SoundMode = 1;  // beeps are heard (and recorded)
    }
    void TearDown() override {
        // The seam is a global that outlives the test; left set, it would go on choosing menu
        // entries in later tests.
        ProbingMenuTestSeam = nullptr;
        SerialDriverTest::TearDown();
    }
    // Reads the section afresh, to tell what was written from what is only changed in m.
    static TMachineRecord Stored() {
        TMachineRecord s{};
        ReadParamSection(kMachineSection, &s, sizeof s);
        return s;
    }
    static test::UserStage ClickIn(const TScreenRect& r) {
        return test::ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    }
    // The stages must be queued before this call, because the dialog takes its input from them
    // while it runs.
    void Run() {
        TPathRunContext context{};
        RunZeroPointDialog(m, context);
        test::FinishStages();
    }
    test::McgController mcg_;
    TMachineRecord m{};
};

TEST_F(ZeroPointDialogTest, PlusFiveOnSeventeenGivesTwentyWithABeepAndOkWritesTheRecord) {
    m.CurrentZeroPoint = 17;
    const TZeroPointDialogLayout l = ZeroPointDialogLayout();
    // 17 + 5 would be 22, so the number stops at 20 and the one beep is heard.
    test::QueueStages({ClickIn(l.Scroll[2]), test::Key(platform::VK_F1)});
    Run();
    EXPECT_EQ(m.CurrentZeroPoint, 20);
    EXPECT_EQ(script::BeepsHeard().size(), 1u);
    const TMachineRecord s = Stored();
    EXPECT_EQ(std::memcmp(&s, &m, sizeof s), 0) << "OK writes the whole record to section 22";
    EXPECT_EQ(s.CurrentZeroPoint, 20);
}

TEST_F(ZeroPointDialogTest, PageUpOnTheFirstBeepsAndStaysAndPageDownGoesOn) {
    // The number goes 1, 1 with a beep, 2, 3, 2 before F1 accepts it.
    test::QueueStages({test::Key(platform::VK_PRIOR), test::Key(platform::VK_NEXT), test::Key(platform::VK_NEXT),
                       test::Key(platform::VK_PRIOR), test::Key(platform::VK_F1)});
    Run();
    EXPECT_EQ(m.CurrentZeroPoint, 2);
    EXPECT_EQ(script::BeepsHeard().size(), 1u) << "only page up on 1 beeps";
}

TEST_F(ZeroPointDialogTest, EditedValuesAreStoredInTheCurrentZeroPoint) {
    // The number field takes 3; X, Y and Z follow; CentreX becomes yes; a name ends it.
    std::vector<test::UserStage> stages = test::Typed("3\r12.5\r7.25\r1.5\rj\r\rPlatte");
    // The name is typed without a closing Enter, so F1 also has to take over the field still being
    // edited.
    stages.push_back(test::Key(platform::VK_F1));
    test::QueueStages(stages);
    Run();
    const TMachineRecord s = Stored();
    EXPECT_EQ(s.CurrentZeroPoint, 3);
    EXPECT_FLOAT_EQ(s.ZeroPoints[2].X, 12.5f);
    EXPECT_FLOAT_EQ(s.ZeroPoints[2].Y, 7.25f);
    EXPECT_FLOAT_EQ(s.ZeroPoints[2].Z, 1.5f);
    EXPECT_EQ(s.ZeroPoints[2].CentreX, 'J');
    EXPECT_EQ(s.ZeroPoints[2].CentreY, 'N');
    EXPECT_EQ(s.ZeroPoints[2].Name.str(), "Platte");
    EXPECT_FLOAT_EQ(s.ZeroPoints[0].X, 10) << "zero point 1 untouched";
}

TEST_F(ZeroPointDialogTest, ZLevelProbingAddsTheProbeLengthToTheSurface) {
    // The controller counts in thousandths here, so 3456 is 3.456 mm, and the probe length of 2
    // makes 5.456. The four Enters accept the form's values as offered.
    mcg_.contactZ = 3456;  // the surface 3.456 mm below the start
    script::TypeText("\r\r\r\r");
    float z = 0;
    ProbeZLevel(m, z, 30, 40, 99);
    EXPECT_NEAR(z, 5.456, 0.001);
    ASSERT_FALSE(mcg_.inputReads.empty());
    // The readings were taken at the X and Y passed in: 30 mm and 40 mm are 30000 and 40000 steps
    // of 0.001 mm.
    EXPECT_EQ(mcg_.inputReads.back()[0], 30000);
    EXPECT_EQ(mcg_.inputReads.back()[1], 40000);
    EXPECT_FLOAT_EQ(Stored().ZLevelProbeLength, 2) << "the record is written before the probing";

    // Without automatic probing: the warning and no move.
    m.ProbeAutomatic = 'N';
    const size_t reads = mcg_.inputReads.size();
    script::PushBoxAnswer(test::kIdOk);
    ProbeZLevel(m, z, 30, 40, 0);
    // The refusal doesn't leave z alone: the 5.456 of the first probing is replaced by 0.
    EXPECT_EQ(z, 0);
    EXPECT_EQ(mcg_.inputReads.size(), reads);
    // Message texts are in the DOS code page and box texts in the Windows one, so the expected
    // text is converted before the search.
    EXPECT_NE(script::BoxesShown().back().text.find(DosTextToAnsi(GetMessageText(3071, -40))), std::string::npos);
}

// The refusal without automatic probing starts with its first line whole in either language.
TEST_F(ZeroPointDialogTest, TheZLevelRefusalShowsItsFirstLineWhole) {
    struct Case {
        const char* language;
        std::string first;  // Windows code page
    };
    const Case cases[] = {{"DE", "Falsche Parameterdatei!\r\n"}, {"EN", "Wrong parameter file!\r\n"}};
    m.ProbeAutomatic = 'N';
    for (const Case& c : cases) {
        test::UseMessagesOf(c.language);
        script::PushBoxAnswer(test::kIdOk);
        float z = 0;
        ProbeZLevel(m, z, 30, 40, 0);
        ASSERT_FALSE(script::BoxesShown().empty());
        // Position 0 means that the box begins with this line; finding it further on would not do.
        EXPECT_EQ(script::BoxesShown().back().text.find(c.first), 0u) << script::BoxesShown().back().text;
    }
    // The cases end on English, so the language is set back before the test leaves.
    test::UseMessagesOf("DE");
}

TEST_F(ZeroPointDialogTest, ZLevelProbingEndedByEscapeGivesTheStartZAndNoPendingError) {
    static int reads;
    reads = 0;
    // Reports no contact at all, so the search can't end by touching; the second reading types the
    // Escape instead. The counter is static and is therefore set to 0 by hand.
    mcg_.touches = [](int32_t, int32_t, int32_t) {
        if (++reads == 2) script::TypeChar(27);
        return false;
    };
    script::TypeText("\r\r\r\r");
    script::PushBoxAnswer(test::kIdYes);  // the question of the Escape
    script::PushBoxAnswer(test::kIdOk);   // a machine error, if one is shown
    // Goes in as 7 to show that the result 0 comes from the form and is not just the old value
    // left in place.
    float z = 7;
    ProbeZLevel(m, z, 30, 40, 0);
    EXPECT_FLOAT_EQ(z, 0) << "the start Z of the form";
    EXPECT_EQ(MachineError, 0);
    EXPECT_LT(reads, 5) << "no step after the Escape";
}

TEST_F(ZeroPointDialogTest, CancelRestoresTheWholeRecordAfterTheProbingChangedTheZeroPoint) {
    mcg_.contactZ = 3456;
    static int menus;
    menus = 0;
    // The probing menu: automatic probing switched off and on again, then Z-level probing.
    ProbingMenuTestSeam = [](TChoiceMenu& menu) {
        // Choice 7 switches automatic probing and is needed twice, since Z-level probing refuses
        // to run while it is off; choice 6 then starts that probing. The expected count of 3 shows
        // that the menu isn't offered again afterwards.
        static const int16_t choices[3] = {7, 7, 6};
        menu.Choice = menus < 3 ? choices[menus] : 0;
        ++menus;
    };
    const TMachineRecord before = m;
    static TMachineRecord* record;
    record = &m;
    static float probedZ;
    probedZ = 0;
    // F2 opens the menu, four Enters take the Z-level form; back in the dialog X is
    // changed too, then Esc.
    std::vector<test::UserStage> stages = {test::Key(platform::VK_F1 + 1)};
    for (const test::UserStage& s : test::Typed("\r\r\r\r")) stages.push_back(s);
    // Has to run as a stage: the Esc that ends the dialog restores the record, and the probed Z
    // can't be seen after it.
    stages.push_back(test::Do([] { probedZ = record->ZeroPoints[0].Z; }));
    // Enter passes the number field, then 44 goes into X, so cancel has both a probed and a typed
    // change to undo.
    for (const test::UserStage& s : test::Typed("\r44\r")) stages.push_back(s);
    stages.push_back(test::Type(27));
    test::QueueStages(stages);
    Run();
    EXPECT_EQ(menus, 3);
    EXPECT_NEAR(probedZ, 5.456, 0.001) << "the probed Z was the zero point's while the dialog ran";
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0) << "cancel puts the whole record back";
}

TEST_F(ZeroPointDialogTest, CancelRestoresTheRecordAfterACircleCycleMovedTheZeroPoint) {
    // The probing menu runs the outer circle on a cylinder of radius 8 around (60, 70).
    const float angles[3] = {0, 90, 180};
    // Each start is 15 mm from the centre and so 7 mm from the surface, within the maximum travel
    // of 20. The contacts are near (52, 70), (60, 62) and (68, 70), which fixes the centre at (60,
    // 70).
    const float starts[3][2] = {{45, 70}, {60, 55}, {75, 70}};
    for (int k = 0; k < 3; ++k) m.CircleProbePoints[k] = TProbePointWithAngle{starts[k][0], starts[k][1], 2, angles[k]};
    mcg_.touches = [](int32_t x, int32_t y, int32_t) {
        const double dx = x / 1000.0 - 60, dy = y / 1000.0 - 70;
        // 64 is the square of the radius 8, which saves the root.
        return dx * dx + dy * dy <= 64;
    };
    ProbingMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 4; };
    const TMachineRecord before = m;
    static TMachineRecord* record;
    record = &m;
    static float centreX;
    centreX = 0;
    const TProbeCycleLayout l = ProbeCycleDialogLayout(TProbeCycle::OuterCircle);
    std::vector<test::UserStage> stages = {test::Key(platform::VK_F1 + 1)};
    // A side is selected and then probed with Buttons[1]; Buttons[2] comes once, after all three
    // contacts are known.
    for (int k = 0; k < 3; ++k) {
        stages.push_back(ClickIn(l.Selectors[k]));
        stages.push_back(ClickIn(l.Buttons[1]));
    }
    stages.push_back(ClickIn(l.Buttons[2]));
    stages.push_back(test::Do([] { centreX = record->ZeroPoints[0].X; }));
    stages.push_back(test::Type(27));
    test::QueueStages(stages);
    script::PushBoxAnswer(test::kIdOk);
    // The store is compared with its own earlier content and not with m, because SetUp changes m
    // without writing it.
    const TMachineRecord storedBefore = Stored();
    Run();
    EXPECT_NEAR(centreX, 60, 0.002) << "the cycle moved the zero point while the dialog ran";
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0) << "cancel puts the whole record back";
    const TMachineRecord storedAfter = Stored();
    EXPECT_EQ(std::memcmp(&storedAfter, &storedBefore, sizeof storedAfter), 0) << "nothing was written";
}

TEST_F(ZeroPointDialogTest, AStoredNumberOutsideTheRangeOpensZeroPointOne) {
    m.CurrentZeroPoint = 200;
    // The stored 200 opens as number 1; Enter passes that number and 55.5 goes into its X, still
    // unconfirmed when F1 is pressed.
    std::vector<test::UserStage> stages = test::Typed("\r55.5");
    stages.push_back(test::Key(platform::VK_F1));
    test::QueueStages(stages);
    Run();
    EXPECT_FLOAT_EQ(Stored().ZeroPoints[0].X, 55.5f);
}

// ---- The cycles for a zero point ---------------------------------------------------------------

TEST_F(ZeroPointDialogTest, ANewZeroPointOffersItsPlaceToTheCycleOnce) {
    // Start points at (0, 0): the question; yes moves X and Y of all four sides to the
    // zero point, Z stays. The cycle is left with Esc: no centre, the zero point stays.
    m.RectProbeStarts[2] = TProbePoint{0, 0, 4};
    // This side already has a place of its own, yet the yes moves it as well: zero point 2 is at
    // (20, 10), and all four sides end there.
    m.RectProbeStarts[0] = TProbePoint{1, 2, 3};
    script::PushBoxAnswer(test::kIdYes);
    test::QueueStages({test::Type(27)});
    ProbeRectEdgesForZeroPoint(m, 2, 10, 40);
    test::FinishStages();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(DosTextToAnsi(GetMessageText(3075, -40))), std::string::npos);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(m.RectProbeStarts[k].X, 20);
        EXPECT_FLOAT_EQ(m.RectProbeStarts[k].Y, 10);
    }
    EXPECT_FLOAT_EQ(m.RectProbeStarts[2].Z, 4);
    EXPECT_FLOAT_EQ(m.ZeroPoints[1].X, 20);

    // Answered no: the stored start points stay.
    m.RectProbeStarts[1] = TProbePoint{0, 0, 0};
    script::PushBoxAnswer(test::kIdNo);
    test::QueueStages({test::Type(27)});
    ProbeRectEdgesForZeroPoint(m, 2, 10, 40);
    test::FinishStages();
    EXPECT_FLOAT_EQ(m.RectProbeStarts[1].X, 0);
    EXPECT_FLOAT_EQ(m.RectProbeStarts[0].X, 20);
}

TEST_F(ZeroPointDialogTest, ATakenOverCircleCentreBecomesTheZeroPoint) {
    // A cylinder of radius 8 around (60, 70) touched from three sides.
    const float angles[3] = {0, 90, 180};
    const float starts[3][2] = {{45, 70}, {60, 55}, {75, 70}};
    for (int k = 0; k < 3; ++k) m.CircleProbePoints[k] = TProbePointWithAngle{starts[k][0], starts[k][1], 2, angles[k]};
    // The simulated touch treats the probe as a point, so a tip diameter of 0 makes the contacts
    // lie on the cylinder itself.
    m.ProbeTipDiameter = 0;
    mcg_.touches = [](int32_t x, int32_t y, int32_t) {
        const double dx = x / 1000.0 - 60, dy = y / 1000.0 - 70;
        return dx * dx + dy * dy <= 64;
    };
    const TProbeCycleLayout l = ProbeCycleDialogLayout(TProbeCycle::OuterCircle);
    std::vector<test::UserStage> stages;
    for (int k = 0; k < 3; ++k) {
        stages.push_back(ClickIn(l.Selectors[k]));
        stages.push_back(ClickIn(l.Buttons[1]));
    }
    stages.push_back(ClickIn(l.Buttons[2]));
    test::QueueStages(stages);
    script::PushBoxAnswer(test::kIdOk);
    ProbeOuterCircleForZeroPoint(m, 4, 10, 40);
    test::FinishStages();
    // Zero point 4 began at (40, 20), so both values must come from the cycle; Z isn't part of a
    // circle centre and stays 0. The tolerance is two machine steps.
    EXPECT_NEAR(m.ZeroPoints[3].X, 60, 0.002);
    EXPECT_NEAR(m.ZeroPoints[3].Y, 70, 0.002);
    EXPECT_FLOAT_EQ(m.ZeroPoints[3].Z, 0);
}

}  // namespace
}  // namespace zevo

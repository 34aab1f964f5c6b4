/*
 * Checks the probing cycles at three levels: the arithmetic that turns touches into centres and
 * radii, single touches on a simulated controller, and whole dialogs driven by queued clicks and
 * keys. The arithmetic tests feed positions straight into a cycle state and need no machine. In
 * the machine tests a callback decides from the controller's position, in thousandths of a
 * millimetre, whether the probe has contact, and the controller logs each place where its inputs
 * were read. Clicks, keys and box answers must be queued before a dialog starts, because the call
 * returns only when the dialog has closed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "machine/MachineDispatcher.h"
#include "machine/SerialLink.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "probing/ProbeCycles.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/McgController.h"
#include "support/SerialDriverFixture.h"
#include "ui/StatusLine.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Copies just the three letters, without the terminating null; the rest of the record stays zero.
TMachineRecord Letters(const char* letters) {
    TMachineRecord m{};
    std::memcpy(m.AxisLetters, letters, 3);
    return m;
}

TEST(ProbeCycleAngleTest, ThePathDirectionGoesThroughTheAxisLetters) {
    struct Case {
        const char* letters;
        float path, machine;
        bool known;
    };
    // Each position in the letters stands for a machine axis and names the path axis it carries,
    // lower case meaning reversed. With "YxZ" machine Y carries path X backwards, so path
    // direction 0 becomes -90. Results lie above -180 and up to 180, which turns 270 into -90. If
    // no machine axis carries the path axis asked for, the result is false and the angle comes
    // back as it was given.
    const Case cases[] = {
        {"XYZ", 0, 0, true},     {"XYZ", 90, 90, true},    {"XYZ", 270, -90, true},
        {"xYZ", 0, 180, true},   // machine X reversed: +X runs at -180, i.e. 180
        {"xYZ", 90, 90, true},   {"XyZ", 90, -90, true},   {"xyZ", 45, -135, true},
        {"YXZ", 0, 90, true},    // exchanged axes: path +X is machine +Y
        {"YXZ", 90, 0, true},    {"yXZ", 90, 180, true},   {"YxZ", 0, -90, true},
        {"QYZ", 0, 0, false},    {"XQZ", 90, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.letters) + " " + std::to_string(c.path));
        // Starts at a value no case expects, so an angle left unset would show up.
        float angle = -1;
        EXPECT_EQ(MachineProbeAngle(Letters(c.letters), c.path, angle), c.known);
        EXPECT_NEAR(angle, c.machine, 1e-3);
    }
}

// ---- Results of the cycles --------------------------------------------------------------------

class ProbeCycleResultsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The expected texts are fetched by message number from the same file the program reads,
        // so it must be open before a test runs.
        OpenMessageFile();
        m = Letters("XYZ");
    }
    // The text of the last message box.
    static std::string LastBox() { return script::BoxesShown().empty() ? "" : script::BoxesShown().back().text; }
    TMachineRecord m{};
};

TEST_F(ProbeCycleResultsTest, CirclesThroughThreeTouchesGiveCentreAndRadiusLessHalfTheTip) {
    struct Case {
        const char* name;
        TProbeCycle cycle;
        float points[6];
        float tip;
        float cx, cy, radius;
    };
    // The touches are positions of the probe's centre, so half the tip comes off the radius of the
    // circle through them: 5 with a tip of 1 gives 4.5. In the last case 0.2 less 0.5 would be
    // negative, and the radius stops at 0.
    const Case cases[] = {
        {"outside", TProbeCycle::OuterCircle, {5, 0, 0, 5, -5, 0}, 1, 0, 0, 4.5f},
        {"outside 10", TProbeCycle::OuterCircle, {0, 10, 10, 0, -10, 0}, 2, 0, 0, 9},
        {"inside off-centre", TProbeCycle::InnerCircle, {13, 7, 10, 10, 7, 7}, 0.5f, 10, 7, 2.75f},
        {"smaller than the tip", TProbeCycle::OuterCircle, {0.2f, 0, 0, 0.2f, -0.2f, 0}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.ProbeTipDiameter = c.tip;
        TProbeCycleState s;
        s.Cycle = c.cycle;
        RecordProbeTouch(s, m, 0, c.points[0], c.points[1]);
        RecordProbeTouch(s, m, 1, c.points[2], c.points[3]);
        EXPECT_FLOAT_EQ(s.CentreX, kNotMeasured) << "two points make no circle";
        RecordProbeTouch(s, m, 2, c.points[4], c.points[5]);
        EXPECT_NEAR(s.CentreX, c.cx, 1e-3);
        EXPECT_NEAR(s.CentreY, c.cy, 1e-3);
        EXPECT_NEAR(s.Radius, c.radius, 1e-3);
    }
    // Points on a line: no circle, the radius of the collinear case.
    TProbeCycleState line;
    line.Cycle = TProbeCycle::OuterCircle;
    // The points (0,0), (1,2) and (2,4) lie on one line. The tip of 1 left in m by the last case
    // is not taken off here, so 9999.999 arrives unchanged and can be recognised.
    for (int k = 0; k < 3; ++k) RecordProbeTouch(line, m, k, static_cast<float>(k), static_cast<float>(2 * k));
    EXPECT_FLOAT_EQ(line.Radius, 9999.999f);
}

TEST_F(ProbeCycleResultsTest, RectangleTakeOverReturnsWhatWasMeasuredWithItsMessage) {
    struct Case {
        const char* name;
        uint8_t sides;  // bits of the sides touched
        float x, y;
        int16_t message;
        bool taken;
    };
    // Bit k stands for side k + 1, so 5 means sides 1 and 3. A centre needs both opposite sides: X
    // is (10 + 50) / 2 = 30 and Y is (20 + 40) / 2 = 30. Two neighbouring sides give neither, and
    // nothing is taken over.
    const Case cases[] = {
        {"all four", 15, 30, 30, 3039, true},
        {"sides 2 and 4", 10, kNotMeasured, 30, 3038, true},
        {"sides 1 and 3", 5, 30, kNotMeasured, 3037, true},
        {"sides 1 and 2", 3, kNotMeasured, kNotMeasured, 3040, false},
        {"none", 0, kNotMeasured, kNotMeasured, 3040, false},
    };
    // Sides at X 10 (+X), Y 20 (+Y), X 50 (-X), Y 40 (-Y).
    const float touches[4][2] = {{10, 99}, {99, 20}, {50, 99}, {99, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script::Reset();
        // The cycle is left at its default, which behaves here as the rectangle with four edges.
        TProbeCycleState s;
        for (int k = 0; k < 4; ++k)
            if (c.sides & (1 << k)) RecordProbeTouch(s, m, k, touches[k][0], touches[k][1]);
        // Start values other than kNotMeasured show that the take-over also writes the coordinates
        // it could not measure.
        float x = 0, y = 0;
        script::PushBoxAnswer(test::kIdOk);
        EXPECT_EQ(TakeOverProbeResults(s, x, y), c.taken);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
        // A search with rfind limited to position 0 tests that the box begins with the message.
        // The message texts are in the DOS code page and the boxes in ANSI, hence the conversion.
        EXPECT_EQ(LastBox().rfind(DosTextToAnsi(GetMessageText(c.message, -40)), 0), 0u) << LastBox();
        if (!c.taken) {
            EXPECT_NE(LastBox().find(DosTextToAnsi(GetMessageText(3041, -40))), std::string::npos);
        }
    }
}

TEST_F(ProbeCycleResultsTest, TheOffsetCycleAddsOrSubtractsTheOffsetByTheMachineYLetter) {
    struct Case {
        const char* letters;
        float y;
    };
    // The case of the second letter decides the sign, whichever axis it names: with a touch at 40
    // and an offset of 2.5, lower case gives 37.5 and upper case 42.5. A letter that is neither X
    // nor Y leaves the centre unmeasured.
    const Case cases[] = {{"XyZ", 37.5f}, {"YxZ", 37.5f}, {"XYZ", 42.5f}, {"yXZ", 42.5f}, {"XQZ", kNotMeasured}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        m = Letters(c.letters);
        m.EdgeOffsetY = 2.5f;
        TProbeCycleState s;
        s.Cycle = TProbeCycle::RectOffset;
        RecordProbeTouch(s, m, 1, 0, 40);
        EXPECT_FLOAT_EQ(s.CentreY, c.y);
        EXPECT_FLOAT_EQ(s.CentreX, kNotMeasured);
        // In this cycle one touch is enough for Y, but X still needs both sides: (12 + 48) / 2 =
        // 30.
        RecordProbeTouch(s, m, 0, 12, 0);
        RecordProbeTouch(s, m, 2, 48, 0);
        EXPECT_FLOAT_EQ(s.CentreX, 30);
    }
}

// ---- Touches on the machine -----------------------------------------------------------------

constexpr int32_t kStepsPerMm = 1000;

// A LANG MCG whose axes move in thousandths of a millimetre, probing automatically.
class ProbeCyclesTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        peer_.AnswerWith(std::ref(mcg_));
        m = test::McgOnPeer();
        // One motor step is 0.001 mm, so the controller's whole numbers read directly as
        // thousandths: 12345 is 12.345 mm.
        m.StepX = m.StepY = m.StepZ = 1.0f / kStepsPerMm;
        std::memcpy(m.AxisLetters, "XYZ", 3);
        // 'J' lets the machine do the touching; tests that position by hand set 'N' instead.
        m.ProbeAutomatic = 'J';
        m.ProbeMaxTravel = 20;
    }
    void TearDown() override {
        TeachProbePositionTestSeam = nullptr;
        SerialDriverTest::TearDown();
    }
    // The status rows as the screen shows them.
    static std::vector<uint32_t> StatusRows() {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 640; ++x) pixels.push_back(test::ScreenPixel(x, y));
        return pixels;
    }
    // Draws the text into the real status rows and reads them back as the expected picture. This
    // overwrites what was there, so a test must save the rows it wants to check before calling it.
    static std::vector<uint32_t> StatusRowsWith(const std::string& text) {
        WriteStatusLine(1, text, 261, 12);
        return StatusRows();
    }
    // The X positions in the order in which the inputs were read, which makes the search for the
    // edge visible step by step.
    std::vector<int32_t> ProbedX() const {
        std::vector<int32_t> xs;
        for (const auto& p : mcg_.inputReads) xs.push_back(p[0]);
        return xs;
    }
    test::McgController mcg_;
    TMachineRecord m{};
};

TEST_F(ProbeCyclesTest, AnEdgeIsFoundWithinAThousandthByTheFiveStepSizes) {
    // Contact begins at 12.345 mm, a position that the four coarser steps all miss, so the last
    // step size is needed to reach it.
    mcg_.touches = [](int32_t x, int32_t, int32_t) { return x >= 12345; };
    float x = 0, y = 0;
    // The touch starts at (10, 5, 2) and runs in path direction 0. The position found comes back
    // in x and y.
    ProbeHorizontal(0, m, x, 10, 5, 2, 0, m.ProbeMaxTravel, y);
    EXPECT_EQ(MachineError, 0);
    EXPECT_NEAR(x, 12.345, 0.001);
    EXPECT_FLOAT_EQ(y, 5);
    // Steps of 1, 0.2, 0.04, 0.008 and 0.001 mm, each finer one from the last point
    // without contact.
    EXPECT_EQ(ProbedX(), (std::vector<int32_t>{11000, 12000, 13000, 12200, 12400, 12240, 12280, 12320, 12360, 12328,
                                               12336, 12344, 12352, 12345}));
    for (const auto& p : mcg_.inputReads) {
        EXPECT_EQ(p[1], 5000);
        EXPECT_EQ(p[2], 2000);
    }
    EXPECT_EQ(mcg_.z, 0) << "lifted to Z 0 afterwards";
}

TEST_F(ProbeCyclesTest, NoContactWithinTheTravelGivesTheStartAndTheDistanceMessage) {
    test::FillPattern();
    // The edge at 50 mm lies far outside the travel of 1.5 mm from X 10, so the probe has to give
    // up by 11.5.
    mcg_.touches = [](int32_t x, int32_t, int32_t) { return x >= 50000; };
    float x = 0, y = 0;
    ProbeHorizontal(0, m, x, 10, 5, 2, 0, 1.5f, y);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 5);
    ASSERT_FALSE(mcg_.inputReads.empty());
    EXPECT_LE(mcg_.inputReads.back()[0], 11500) << "never beyond the travel";
    const std::vector<uint32_t> shown = StatusRows();
    // The string is split after \x81 because the b that follows is a hexadecimal digit and would
    // be read as part of the escape.
    EXPECT_EQ(shown, StatusRowsWith("Me\xe1weg wurde \x81" "berschritten!"));
    EXPECT_NE(shown, StatusRowsWith("Abbruch mit <Es>!")) << "the rows tell the messages apart";
}

// The Escape reaches the program while it waits for the third read of the inputs: the
// read is given up once the question is answered, a failure of the link as far as the
// touch can tell, and it says so.
TEST_F(ProbeCyclesTest, EscapeWhileTheInputsAreReadGivesTheStartAndTheLinkError) {
    test::FillPattern();
    // Static so that the callback can count without a capture, and set to 0 on its own line
    // because the initialisation runs once per process.
    static int reads;
    reads = 0;
    mcg_.touches = [](int32_t, int32_t, int32_t) {
        if (++reads == 3) script::TypeChar(27);
        return false;
    };
    script::PushBoxAnswer(test::kIdYes);  // the question of the Escape
    float x = 0, y = 0;
    ProbeHorizontal(0, m, x, 10, 5, 2, 0, m.ProbeMaxTravel, y);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 5);
    EXPECT_EQ(mcg_.inputReads.size(), 3u) << "no step after the Escape";
    EXPECT_EQ(script::BoxesShown().size(), 1u) << "the Escape was asked about";
    // The shift binds tighter than the bar: the reason stands above the low eight bits, and the
    // kind of error, the interface, within them.
    EXPECT_EQ(MachineError, kSerialReadGivenUp << 8 | kMachineErrorInterface);
    const std::vector<uint32_t> shown = StatusRows();
    EXPECT_EQ(shown, StatusRowsWith("Schnittstellenfehler!"));
}

TEST_F(ProbeCyclesTest, ExchangedAxisLettersTouchAlongTheMachineAxisThePathNames) {
    // Path +X is machine +Y: the probe runs up from (10, 5) to the edge at Y 6.5.
    std::memcpy(m.AxisLetters, "YXZ", 3);
    mcg_.touches = [](int32_t, int32_t y, int32_t) { return y >= 6500; };
    float x = 0, y = 0;
    ProbeHorizontal(0, m, x, 10, 5, 0, 0, m.ProbeMaxTravel, y);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_NEAR(y, 6.5, 0.001);
    // Machine X reversed: path +X runs down in machine X.
    std::memcpy(m.AxisLetters, "xYZ", 3);
    // X falls on the way to this edge, so contact lies below the limit. Steps of 1 mm from 10
    // would meet it at 7, and the finer steps then close in from the free side at 8.
    mcg_.touches = [](int32_t x, int32_t, int32_t) { return x <= 7655; };
    ProbeHorizontal(0, m, x, 10, 5, 0, 0, m.ProbeMaxTravel, y);
    EXPECT_NEAR(x, 7.655, 0.001);
    EXPECT_FLOAT_EQ(y, 5);
}

TEST_F(ProbeCyclesTest, UnknownLettersAskFirstAndOtherMachinesNeverMove) {
    std::memcpy(m.AxisLetters, "QYZ", 3);
    script::PushBoxAnswer(test::kIdNo);
    float x = 0, y = 0;
    // With no at the question the start point comes back as the result, so the caller receives 3
    // and 4 although nothing was touched.
    ProbeHorizontal(0, m, x, 3, 4, 0, 0, 5, y);
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_FLOAT_EQ(y, 4);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(3049, -40)), std::string::npos);
    EXPECT_EQ(Sent(), "") << "no touch after no";

    std::memcpy(m.AxisLetters, "XYZ", 3);
    m.MachineType = kMachineMimaki;
    // A different start from the first call, so that 6 and 7 cannot be values left over from it.
    ProbeHorizontal(0, m, x, 6, 7, 0, 0, 5, y);
    EXPECT_FLOAT_EQ(x, 6);
    EXPECT_FLOAT_EQ(y, 7);
    EXPECT_EQ(Sent(), "");
    // And the automatic touch is refused with the warning.
    script::PushBoxAnswer(test::kIdOk);
    EXPECT_FALSE(CanProbeAutomatically(m));
    EXPECT_NE(script::BoxesShown().back().text.find(DosTextToAnsi(GetMessageText(3047, -40))), std::string::npos);
}

// ---- The dialogs -----------------------------------------------------------------------------

struct TaughtTouch {
    // False stands for a position the operator cancelled; x and y are then not passed on.
    bool taken;
    float x, y;
};
std::deque<TaughtTouch>& TaughtTouches() {
    static std::deque<TaughtTouch> touches;
    return touches;
}
std::vector<std::string>& TeachCaptions() {
    static std::vector<std::string> captions;
    return captions;
}

// The operator's positions, in order; cancelled ones change nothing.
bool TeachFromQueue(float& x, float& y, float&, const std::string& caption, TMachineRecord&) {
    // The caption is recorded before the queue is looked at, so cancelled touches count among the
    // captions too. An empty queue acts like a cancel.
    TeachCaptions().push_back(caption);
    if (TaughtTouches().empty()) return false;
    const TaughtTouch t = TaughtTouches().front();
    TaughtTouches().pop_front();
    if (t.taken) x = t.x, y = t.y;
    return t.taken;
}

// Aims at the middle of the rectangle taken from the dialog's own layout, so the clicks follow if
// a button is moved.
test::UserStage ClickIn(const TScreenRect& r) { return test::ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2); }

TEST_F(ProbeCyclesTest, ARectangleMeasuredByHandSkipsACancelledTouch) {
    m.ProbeAutomatic = 'N';
    TaughtTouches() = {{true, 10, 0}, {true, 0, 20}, {true, 50, 0}, {false, 0, 0}};
    TeachCaptions().clear();
    TeachProbePositionTestSeam = TeachFromQueue;
    const TProbeCycleLayout l = ProbeCycleDialogLayout(TProbeCycle::RectEdges);
    const TScreenRect& measure = l.Buttons[1];
    std::vector<test::UserStage> stages;
    // Each side is selected first and then measured, which takes the queued touches in the order
    // of sides 1 to 4. With the take-over at the end this makes nine stages.
    for (int k = 0; k < 4; ++k) {
        stages.push_back(ClickIn(l.Selectors[k]));
        stages.push_back(ClickIn(measure));
    }
    stages.push_back(ClickIn(l.Buttons[2]));
    test::QueueStages(stages);
    for (int i = 0; i < 5; ++i) script::PushBoxAnswer(test::kIdOk);  // four warnings, the take-over
    float x = 0, y = 0;
    RunRectEdgeProbing(m, x, y);
    test::FinishStages();
    // The cancelled touch of side 4 is no measurement: Y is not computed from its 0.
    EXPECT_FLOAT_EQ(x, 30);
    EXPECT_FLOAT_EQ(y, kNotMeasured);
    ASSERT_EQ(TeachCaptions().size(), 4u);
    EXPECT_NE(TeachCaptions()[3].find(GetMessageText(3059, -30)), std::string::npos) << TeachCaptions()[3];
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_EQ(script::BoxesShown().back().text, DosTextToAnsi(GetMessageText(3037, -40)));
}

TEST_F(ProbeCyclesTest, TheInsideCircleTouchesThreeWaysFromOneStart) {
    // A bore of radius 6 around (20, 30); the probe's ball of 1 mm touches 0.5 early.
    m.InnerCircleStart = TProbePoint{20, 30, 3};
    m.ProbeTipDiameter = 1;
    const float angles[3] = {0, 120, 240};
    for (int k = 0; k < 3; ++k) m.CircleProbePoints[k].Angle = angles[k];
    // The probe's centre stops half a ball before the wall, 6 - 0.5 = 5.5 mm from the middle of
    // the bore. Comparing squares saves the root.
    mcg_.touches = [](int32_t x, int32_t y, int32_t) {
        const double dx = x / 1000.0 - 20, dy = y / 1000.0 - 30;
        return dx * dx + dy * dy >= 5.5 * 5.5;
    };
    const TProbeCycleLayout l = ProbeCycleDialogLayout(TProbeCycle::InnerCircle);
    // A single click on the measuring button runs all three touches, unlike the rectangle, where
    // each side is measured on its own.
    test::QueueStages({ClickIn(l.Buttons[1]), ClickIn(l.Buttons[2])});
    script::PushBoxAnswer(test::kIdOk);
    float x = 0, y = 0;
    RunInnerCircleProbing(m, x, y);
    test::FinishStages();
    EXPECT_NEAR(x, 20, 0.002);
    EXPECT_NEAR(y, 30, 0.002);
    EXPECT_EQ(script::BoxesShown().back().text, DosTextToAnsi(GetMessageText(3039, -40)));
    EXPECT_EQ(mcg_.z, 0) << "lifted after the third touch";
}

TEST_F(ProbeCyclesTest, ATouchEndedByEscapeIsReportedAndTheNextTouchWorks) {
    // Side 1 from X 10 is stopped by Escape at its third step; side 3 from X 60 then
    // touches the right edge at X 50.
    m.RectProbeStarts[0] = TProbePoint{10, 5, 2};
    m.RectProbeStarts[2] = TProbePoint{60, 5, 2};
    static int reads;
    reads = 0;
    mcg_.touches = [](int32_t x, int32_t, int32_t) {
        if (++reads == 3) script::TypeChar(27);
        // Without the count, X 10 would already lie below 50 and side 1 would have contact at its
        // first step. Contact is therefore held back until the Escape has ended that touch.
        return reads > 3 && x <= 50000;
    };
    const TProbeCycleLayout l = ProbeCycleDialogLayout(TProbeCycle::RectEdges);
    // The first click measures without choosing a side because the dialog opens with side 1
    // selected.
    test::QueueStages({ClickIn(l.Buttons[1]), ClickIn(l.Selectors[2]), ClickIn(l.Buttons[1]), ClickIn(l.Buttons[2])});
    script::PushBoxAnswer(test::kIdYes);  // the question of the Escape
    script::PushBoxAnswer(test::kIdOk);   // the machine error, once
    script::PushBoxAnswer(test::kIdOk);   // the take-over
    float x = 0, y = 0;
    RunRectEdgeProbing(m, x, y);
    test::FinishStages();
    // The error is cleared once it has been reported; the second touch then starts with a working
    // link.
    EXPECT_EQ(MachineError, 0);
    EXPECT_GT(reads, 3) << "the second touch moved";
    // The stopped touch still counts with its start position, unlike a cancelled one taken by
    // hand: (10 + 50) / 2 = 30.
    EXPECT_NEAR(x, 30, 0.001) << "side 1 kept its start, side 3 touched at 50";
    EXPECT_EQ(script::BoxesShown().back().text, DosTextToAnsi(GetMessageText(3037, -40)));
}

TEST_F(ProbeCyclesTest, EscapeLeavesTheDialogWithoutResultsButKeepsEditedStartPoints) {
    // The 7 goes into the first input field, the X of side 1's start, and Enter accepts it before
    // Escape closes the dialog. That is why the value reaches the machine record although the
    // results are discarded.
    test::QueueStages({test::Type('7'), test::Type('\r'), test::Type(27)});
    float x = 1, y = 1;
    RunRectOffsetProbing(m, x, y);
    test::FinishStages();
    // The 1 passed in is overwritten: leaving without a take-over reports both coordinates as not
    // measured and shows no box.
    EXPECT_FLOAT_EQ(x, kNotMeasured);
    EXPECT_FLOAT_EQ(y, kNotMeasured);
    EXPECT_FLOAT_EQ(m.RectProbeStarts[0].X, 7);
    EXPECT_TRUE(script::BoxesShown().empty());
}

}  // namespace
}  // namespace zevo

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CodePage.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "machine/GuidedMachineSetup.h"
#include "machine/JogPanel.h"
#include "machine/MachineDispatcher.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "support/DialogTestScript.h"
#include "support/LaidOutTexts.h"
#include "support/McgController.h"
#include "support/SerialDriverFixture.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::UserStage;

constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr uint8_t kEsc = 27;

// The buttons of a message panel, found from the panel's picture on the pattern: they
// span y from Y2 - 32 to Y2 - 8; button 1 starts at X1 + 8, button 2 is centred, button 3
// ends at X2 - 8.
UserStage PanelButton(int button) {
    return test::ClickWhere([button] {
        const test::TChangedArea a = test::ChangedArea();
        const int y = a.y2 - 20;
        if (button == 1) return std::pair<int, int>{a.x1 + 12, y};
        if (button == 2) return std::pair<int, int>{(a.x1 + a.x2) / 2, y};
        return std::pair<int, int>{a.x2 - 12, y};
    });
}
const UserStage kNext = PanelButton(1);
const UserStage kBack = PanelButton(2);
const UserStage kF1 = test::Key(platform::VK_F1);  // ends a form

// A button of the jog panel as it stands on the test screen.
UserStage Jog(int b) {
    int16_t x1 = 0, y1 = 0;
    JogPanelOrigin(x1, y1);
    const TScreenRect r = JogButtonRect(b, x1, y1);
    return test::ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
}
constexpr int kJogXPlus = 9, kJogZDown = 20, kJogOk = 22, kTakeX = 23, kTakeY = 24, kTakeZ = 25, kFunction = 27;

// The text of message n as a box shows it.
std::string Text(int16_t n) { return DosTextToAnsi(GetMessageText(n, -39)); }

class GuidedMachineSetupTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        peer_.AnswerWith(std::ref(mcg_));
        m = std::make_unique<TMachineRecord>(test::McgOnPeer());
        m->TravelX = m->TravelY = 300;
        m->TravelZ = 200;
        std::memcpy(m->AxisLetters, "XYZA", 4);
        m->JogRefreshInterval = 30000;  // no refresh moves within a test
        m->TeachInOption = 'N';
        m->ToolLengthMode = 2;
        m->MeasureX = 10;
        m->MeasureY = 20;
        m->MeasureFeed = 0.6f;
        m->ReferenceTool = m->SpindleTool = 3;
        m->ToolStations[2].Length = 7.5f;
        MachineError = 0;
    }
    void Run(const std::vector<UserStage>& stages) {
        test::QueueStages(stages);
        RunGuidedMachineSetup(*m);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_FALSE(test::ChangedArea().any) << "every panel puts the screen back";
    }
    TMachineRecord Stored() const {
        auto s = std::make_unique<TMachineRecord>();
        ReadParamSection(kMachineSection, s.get(), sizeof *s);
        return *s;
    }
    bool StoredAsInMemory() const {
        const TMachineRecord s = Stored();
        return std::memcmp(&s, m.get(), sizeof s) == 0;
    }
    // Whether a box showed every one of the messages.
    static bool BoxShowed(std::initializer_list<int16_t> numbers) {
        for (const auto& box : script::BoxesShown()) {
            bool all = true;
            for (int16_t n : numbers) all = all && box.text.find(Text(n)) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    test::McgController mcg_;
    std::unique_ptr<TMachineRecord> m;
};

TEST_F(GuidedMachineSetupTest, AWholeSetUpWithALongZTravelNeverAsksTheZTravelQuestion) {
    // Page 1; page 2: tool 4 of 12.5 mm; page 3: mode kept (manual); page 4: X + 2 mm taken
    // with Y as it was; page 5: Z down 2 mm taken, the result panel; page 6: X + 2 mm
    // with Y and Z taken (Z 0: the zero point keeps its Z); page 7: the closing box.
    // Any question between the entries would take a stage meant for a panel.
    m->ZeroPoints[0] = TZeroPoint{};
    m->ZeroPoints[0].Z = 9;
    script::PushBoxAnswer(kIdOk);
    Run(test::Then(
        test::Then({kNext, kNext}, test::Then(test::Typed("4\r12.5"), {kF1, kNext, kF1})),
        {kNext, Jog(kJogXPlus), Jog(kTakeX), Jog(kTakeY), Jog(kJogOk),               // page 4
         kNext, Jog(kJogZDown), Jog(kTakeZ), Jog(kJogOk), kNext,                     // page 5
         kNext, Jog(kJogXPlus), Jog(kTakeX), Jog(kTakeY), Jog(kTakeZ), Jog(kJogOk)}));  // page 6
    EXPECT_EQ(+m->ReferenceTool, 4);
    EXPECT_EQ(+m->SpindleTool, 4);
    EXPECT_FLOAT_EQ(+m->ToolStations[3].Length, 12.5f);
    EXPECT_EQ(+m->ToolLengthMode, 2);
    EXPECT_FLOAT_EQ(+m->MeasureX, 12);
    EXPECT_FLOAT_EQ(+m->MeasureY, 20);
    EXPECT_FLOAT_EQ(+m->MeasureZ, 0);
    EXPECT_FLOAT_EQ(+m->MeasureReferenceZ, 14.5f) << "2 mm touched plus the reference length";
    EXPECT_FLOAT_EQ(+m->ZeroPoints[0].X, 2);
    EXPECT_FLOAT_EQ(+m->ZeroPoints[0].Y, 0);
    EXPECT_FLOAT_EQ(+m->ZeroPoints[0].Z, 9);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxShowed({kMsgSetupFinished1}));
    EXPECT_TRUE(StoredAsInMemory());
    EXPECT_EQ(MachineError, 0);
}

TEST_F(GuidedMachineSetupTest, AShortReferenceLengthRepeatsPage2AndACancelOnPage3StillStores) {
    // Length 0.001: the warning and page 2 again; then 6.25 and page 3, cancelled there.
    script::PushBoxAnswer(kIdOk);
    Run(test::Then(test::Then({kNext, kNext}, test::Typed("5\r0.001")),
                   test::Then({kF1, kNext}, test::Then(test::Typed("5\r6.25"), {kF1, test::Type(kEsc)}))));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxShowed({kMsgSetupReferenceTooShort1, kMsgSetupReferenceTooShort2}));
    EXPECT_EQ(+m->ReferenceTool, 5);
    EXPECT_EQ(+m->SpindleTool, 5);
    EXPECT_FLOAT_EQ(+m->ToolStations[4].Length, 6.25f);
    EXPECT_TRUE(StoredAsInMemory()) << "the record is stored after the cancel";
    EXPECT_EQ(peer_.Written(), "") << "no page drove the machine";
}

TEST_F(GuidedMachineSetupTest, BackGoesToThePageBeforeAndAFormCancelledGoesBackToo) {
    // Page 2's form cancelled: page 1 again; next, next, tool 8 of 3 mm; page 3: back to
    // page 2, whose form starts with tool 8 and length 0 (taken as it is: 0 warns, page 2
    // again), then cancel.
    m->ReferenceTool = 8;
    script::PushBoxAnswer(kIdOk);
    Run(test::Then(test::Then({kNext, kNext, test::Type(kEsc), kNext, kNext}, test::Typed("8\r3")),
                   {kF1, kBack, kNext, kF1, test::Type(kEsc)}));
    EXPECT_EQ(+m->ReferenceTool, 8);
    EXPECT_FLOAT_EQ(+m->ToolStations[7].Length, 0.0f) << "the form started at length 0";
    EXPECT_TRUE(BoxShowed({kMsgSetupReferenceTooShort1, kMsgSetupReferenceTooShort2}));
    EXPECT_TRUE(StoredAsInMemory());
}

TEST_F(GuidedMachineSetupTest, TheReferenceZIsTheMeasuredZPlusTheReferenceLength) {
    // Mode 1 measures with the function button: the controller counts 2025 steps of 0.01.
    m->ToolLengthMode = 1;
    m->MeasureReferenceZ = 3;
    mcg_.measured = 2025;
    test::QueueStages({kNext, Jog(kFunction), Jog(kTakeZ), Jog(kJogOk), kNext});  // next on the result
    int16_t page = 5, zTravel = 0;
    SetupPageReferenceZ(page, *m, zTravel);
    test::FinishStages();
    EXPECT_EQ(test::StagesLeft(), 0u);
    EXPECT_EQ(page, 6);
    EXPECT_FLOAT_EQ(+m->MeasureReferenceZ, 27.75f);
    EXPECT_EQ(zTravel, 0);

    // Nothing taken (Z 0, OK confirmed): the value stays; back on the result panel
    // repeats the page.
    script::PushBoxAnswer(kIdYes);
    test::QueueStages({kNext, Jog(kJogOk), kBack});
    SetupPageReferenceZ(page = 5, *m, zTravel);
    test::FinishStages();
    EXPECT_EQ(page, 5);
    EXPECT_FLOAT_EQ(+m->MeasureReferenceZ, 27.75f);
    EXPECT_EQ(MachineError, 0);
}

// The length-mode form lays out and draws each choice whole in either language.
TEST_F(GuidedMachineSetupTest, TheLengthModeChoicesShowWhole) {
    struct Case {
        const char* language;
        uint8_t mode;
        std::string shown;  // DOS code page
    };
    const Case cases[] = {
        {"DE", 3, "Gespeichert"}, {"EN", 3, "Stored"}, {"DE", 1, "Messen"}, {"EN", 1, "Measure"},
    };
    test::LaidOutTexts texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.shown);
        test::UseMessagesOf(c.language);
        m->ToolLengthMode = c.mode;
        texts.Clear();
        std::string drawn;
        script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text; });
        int16_t page = 3;
        test::QueueStages({kNext, test::Type(kEsc)});
        SetupPageToolLengthMode(page, *m);
        test::FinishStages();
        script::SetTextDrawnWatcher({});
        EXPECT_NE(texts.Find(c.shown), nullptr);
        EXPECT_NE(drawn.find(c.shown), std::string::npos) << drawn;
    }
    test::UseMessagesOf("DE");
}

TEST_F(GuidedMachineSetupTest, WithTableLengthsPage4IsSkippedAndPage5AsksForTheNumber) {
    m->ToolLengthMode = 3;
    int16_t page = 4, zTravel = 0;
    SetupPageMeasuringPosition(page, *m, zTravel);
    EXPECT_EQ(page, 5) << "no panel";
    test::QueueStages(test::Then({kNext}, test::Then(test::Typed("41.5"), {kF1})));
    SetupPageReferenceZ(page, *m, zTravel);
    test::FinishStages();
    EXPECT_EQ(page, 6);
    EXPECT_FLOAT_EQ(+m->MeasureReferenceZ, 41.5f);
    EXPECT_EQ(peer_.Written(), "");
}

TEST_F(GuidedMachineSetupTest, TheZTravelQuestionIsAskedOnlyOnAShortTravelAndOnlyOnce) {
    struct Case {
        const char* what;
        float travelZ;
        int16_t zTravel;
        std::vector<UserStage> stages;
        int16_t page, zTravelAfter;
    };
    const std::vector<Case> cases = {
        {"200 mm", 200, 0, {}, 4, 0},
        {"149 mm, yes", 149, 0, {PanelButton(1)}, 4, kEndAroundSuspend},
        {"60 mm, no", 60, 0, {PanelButton(2)}, 4, 0},
        {"60 mm, cancel", 60, 0, {PanelButton(3)}, 0, 0},
        {"60 mm, Esc", 60, 0, {test::Type(kEsc)}, 0, 0},
        {"60 mm, answered before", 60, kEndAroundSuspend, {}, 4, kEndAroundSuspend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m->TravelZ = c.travelZ;
        int16_t page = 4, zTravel = c.zTravel;
        test::QueueStages(c.stages);
        AskShortZTravel(page, *m, zTravel);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(zTravel, c.zTravelAfter);
    }
}

TEST_F(GuidedMachineSetupTest, AShortZTravelSendsTheEntriesToTheEndPositionAtZ0) {
    // 60 mm, yes on page 4: the measuring entry goes to the end position (50, 60) at Z 0
    // before and after the panel.
    m->TravelZ = 60;
    m->EndX = 50;
    m->EndY = 60;
    int16_t page = 4, zTravel = 0;
    script::PushBoxAnswer(kIdYes);  // OK with nothing taken
    test::QueueStages({kNext, PanelButton(1), Jog(kJogOk)});
    SetupPageMeasuringPosition(page, *m, zTravel);
    test::FinishStages();
    EXPECT_EQ(page, 5);
    EXPECT_EQ(zTravel, kEndAroundSuspend);
    const std::string endAtZ0 = "0" + test::McgController::Position(5000, 6000, 0);
    const std::string sent = peer_.Written();
    const size_t first = sent.find(endAtZ0);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(sent.find(endAtZ0, first + 1), std::string::npos) << "again after the entry";
}

TEST_F(GuidedMachineSetupTest, OtherMachineTypesOnlyWarn) {
    const TMachineRecord before = Stored();
    for (uint8_t type : {kMachineVhf, kMachineDinIso, kMachineKuhlmann}) {
        m->MachineType = type;
        script::PushBoxAnswer(kIdOk);
        RunGuidedMachineSetup(*m);
    }
    ASSERT_EQ(script::BoxesShown().size(), 3u);
    EXPECT_TRUE(BoxShowed({kMsgSetupWrongType1, kMsgSetupWrongType2}));
    const TMachineRecord after = Stored();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace
}  // namespace zevo

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/SystemServices.h"
#include "machine/JogPanel.h"
#include "machine/MachineDispatcher.h"
#include "machine/SerialLink.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/PtyPeer.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::UserStage;

constexpr uint32_t kStart = 100000;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr int kIdOk = 1;
constexpr uint8_t kAllAxes = kEnterX | kEnterY | kEnterZ | kEnterA;

// A machine whose driver does nothing (isel), with 100 mm of travel on every axis.
TMachineRecord Isel(const char* letters = "XYZA") {
    TMachineRecord m{};
    m.MachineType = kMachineIsel;
    m.TravelX = m.TravelY = m.TravelZ = m.TravelA = 100;
    for (int i = 0; i < 4; ++i) m.AxisLetters[i] = static_cast<uint8_t>(letters[i]);
    return m;
}

class JogPanelTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, kStart);
        test::SetUpDialogScreen();
        MouseButtons = 0;
    }
    // The middle of button b on the panel as it stands on the test screen.
    static UserStage Click(int b) {
        int16_t x1 = 0, y1 = 0;
        JogPanelOrigin(x1, y1);
        const TScreenRect r = JogButtonRect(b, x1, y1);
        return test::ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    }
    static std::vector<UserStage> Keys(const std::string& keys) {
        std::vector<UserStage> stages;
        for (char c : keys) stages.push_back(test::Type(static_cast<uint8_t>(c)));
        return stages;
    }
    void Run(const std::vector<UserStage>& stages, const TMachineRecord& m, uint8_t axes, uint8_t mode = 0) {
        test::QueueStages(stages);
        RunJogPanel("Jog", "Prompt", x, y, z, a, m, mode, axes);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        const test::TChangedArea changed = test::ChangedArea();
        EXPECT_FALSE(changed.any) << "the screen under the panel is put back: " << changed.x1 << "," << changed.y1
                                  << " " << changed.x2 << "," << changed.y2;
    }
    float x = 0, y = 0, z = 0, a = 0;
};

TEST_F(JogPanelTest, JoggingDownStopsAtZeroAndUpAtTheTravel) {
    x = 0.005f;
    y = 40;
    // Seven steps smaller (2 mm down to 0.01 mm), X-, take X, OK.
    std::vector<UserStage> stages = Keys("-------4XE");
    Run(stages, Isel(), kAllAxes);
    EXPECT_FLOAT_EQ(+x, 0);
    EXPECT_FLOAT_EQ(+y, 40) << "the taken Y is the start value";

    x = 100;
    script::PushBoxAnswer(kIdYes);  // nothing changed: OK asks
    Run(Keys("6XE"), Isel(), kAllAxes);
    EXPECT_FLOAT_EQ(+x, 100);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(JogPanelTest, LowerCaseAxisLettersReverseTheButtons) {
    x = 10;
    a = 10;
    Run({Click(9), Click(19), Click(23), Click(26), Click(22)}, Isel("xYZa"), kAllAxes);
    EXPECT_FLOAT_EQ(+x, 8) << "button 9 lowers X with a lower-case x";
    EXPECT_FLOAT_EQ(+a, 8) << "button 19 lowers A with a lower-case a";

    x = 10;
    a = 10;
    Run({Click(9), Click(19), Click(23), Click(26), Click(22)}, Isel(), kAllAxes);
    EXPECT_FLOAT_EQ(+x, 12);
    EXPECT_FLOAT_EQ(+a, 12);
}

TEST_F(JogPanelTest, StepButtonsAndPadsFollowTheKeyTable) {
    x = 50;
    y = 50;
    z = 50;
    // "+" twice on the XY pad: 10 mm; 9 (X+ Y+); Tab to the Z/A pad, "+" there (5 mm) and
    // 2 (Z+ down); take all, E.
    Run(Keys("++9\t+2XYZE"), Isel(), kAllAxes);
    EXPECT_FLOAT_EQ(+x, 60);
    EXPECT_FLOAT_EQ(+y, 60);
    EXPECT_FLOAT_EQ(+z, 55);
}

TEST_F(JogPanelTest, WithoutZAndAThePadOnTheRightDoesNothing) {
    x = y = z = 20;
    // Tab keeps the XY pad, so 8 is Y+; R does not choose the Z/A pad; Z takes nothing;
    // button 16 is ignored.
    std::vector<UserStage> stages = Keys("\t8R8Z");
    stages.push_back(Click(16));
    for (const UserStage& s : Keys("YE")) stages.push_back(s);
    Run(stages, Isel(), kEnterX | kEnterY);
    EXPECT_FLOAT_EQ(+y, 24);
    EXPECT_FLOAT_EQ(+z, 20);
}

TEST_F(JogPanelTest, OkWithoutTakingAsksAndEscCancels) {
    x = 5;
    y = 6;
    script::PushBoxAnswer(kIdNo);   // OK without taking: stay
    script::PushBoxAnswer(kIdYes);  // Esc: cancel
    Run({Click(9), Click(22), Click(21)}, Isel(), kAllAxes);
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(kMsgJogNoChange2, -39).substr(0, 10)), std::string::npos)
        << script::BoxesShown()[0].text;
    EXPECT_EQ(CalcErrorCode, kErrCancelled);
    EXPECT_FLOAT_EQ(+x, 5);
    EXPECT_FLOAT_EQ(+y, 6);
}

// The Escape key is the panel's Esc button: it asks whether to stop; no keeps the panel
// (a jog and OK still work), yes cancels with the values unchanged.
TEST_F(JogPanelTest, TheEscapeKeyAsksAndCancelsAsTheEscButtonDoes) {
    x = 5;
    y = 6;
    script::PushBoxAnswer(kIdNo);
    script::PushBoxAnswer(kIdYes);
    Run(Keys("\x1b\x1b"), Isel(), kAllAxes);
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    for (const auto& box : script::BoxesShown())
        EXPECT_NE(box.text.find(GetMessageText(kMsgJogCancel, -39)), std::string::npos) << box.text;
    EXPECT_EQ(CalcErrorCode, kErrCancelled);
    EXPECT_FLOAT_EQ(+x, 5);
    EXPECT_FLOAT_EQ(+y, 6);

    CalcErrorCode = 0;
    script::PushBoxAnswer(kIdNo);  // the Escape: stay
    Run(Keys("\x1b" "6XE"), Isel(), kAllAxes);
    EXPECT_EQ(script::BoxesShown().size(), 3u);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_FLOAT_EQ(+x, 7) << "the panel went on after the Escape answered no";
}

TEST_F(JogPanelTest, EnterMachinePositionDrivesTheMachine) {
    test::PtyPeer peer;
    peer.AttachAs(1);
    TMachineRecord m = test::MimakiOnPeer();
    m.TravelX = m.TravelY = m.TravelZ = 100;
    m.AxisLetters[0] = 'X';
    m.AxisLetters[1] = 'Y';
    m.AxisLetters[2] = 'Z';
    m.AxisLetters[3] = 'A';
    m.EndX = 1;
    m.EndY = 2;
    m.EndZ = 3;
    m.JogRefreshInterval = 30000;  // no refresh moves within the test
    x = 10;
    y = 20;
    z = 5;
    test::QueueStages({Click(7), Click(23), Click(24), Click(22)});
    script::PushBoxAnswer(kIdYes);  // to the end position
    EnterMachinePosition("Jog", "", kEntryEnabled | kEnterX | kEnterY, 0, x, y, z, a, 0, m, nullptr, false);
    test::FinishStages();
    const std::string expected =
        "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\r"
        "ZM1000,2000,0;\rZM1000,2000,500;\rZM1000,2000,500;\r"  // start: Z 0, then both pads shown
        "ZM800,2000,500;\r"                                      // X- by 2 mm
        "ZM800,2000,0;\r"                                        // up at the end
        "ZM100,200,0;\rZM100,200,300;\r";                        // the end position
    EXPECT_EQ(peer.WaitForBytes(expected.size()), expected);
    EXPECT_EQ(peer.Settled(), expected);
    EXPECT_FLOAT_EQ(+x, 8);
    EXPECT_FLOAT_EQ(+y, 20);
    EXPECT_FLOAT_EQ(+z, 5);
    EXPECT_FLOAT_EQ(+m.LastX, 1);
    EXPECT_FLOAT_EQ(+m.LastY, 2);
    EXPECT_FALSE(SerialPortOpen);
}

TEST_F(JogPanelTest, MachinesWithoutLiveControlOnlyWarn) {
    TMachineRecord m = Isel();
    m.MachineType = kMachineNone;
    script::PushBoxAnswer(kIdOk);
    x = 3;
    EnterMachinePosition("Jog", "", kEntryEnabled | kAllAxes, 0, x, y, z, a, 0, m, nullptr, false);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, "Error MaschTyp!");
    EXPECT_FLOAT_EQ(+x, 3);
    // Without the enabled bit nothing happens at all.
    m.MachineType = kMachineIsel;
    EnterMachinePosition("Jog", "", kAllAxes, 0, x, y, z, a, 0, m, nullptr, false);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

}  // namespace
}  // namespace zevo

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "machine/ToolStationPages.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

using test::Then;
using test::Type;
using test::Typed;
using test::UserStage;

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

UserStage ClickRow(const TStationPageLayout& l, int16_t firstRow, int row) {
    return test::ClickAt(8 * l.ValueColumn + 12, 16 * (firstRow + row - 1) + 10);
}
UserStage ClickScroll(const TStationPageLayout& l, int button) {
    const TScreenRect& r = l.Scroll[button];
    return test::ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
}
UserStage RightClick() { return test::ClickAt(600, 400, platform::script::Button::Right); }

class ToolStationPagesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::StartDialogTest();
        changer = ToolChangerPageLayout();
        lengths = ToolLengthTableLayout();
        ReadMachine();
    }
    // The store at its defaults, the screen pattern again and the record read from the store.
    void Restart() {
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        ResetPanels();
        ResetEntryFields();
        test::FillPattern();
        MouseButtons = 0;
        ReadMachine();
    }
    void ReadMachine() {
        machine = std::make_unique<TMachineRecord>();
        ReadParamSection(kMachineSection, machine.get(), sizeof *machine);
        machine->ToolChanger = 'N';
    }
    void Finish() {
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        const test::TChangedArea changed = test::ChangedArea();
        EXPECT_FALSE(changed.any) << "the screen under the page is put back";
        auto stored = std::make_unique<TMachineRecord>();
        ReadParamSection(kMachineSection, stored.get(), sizeof *stored);
        EXPECT_EQ(std::memcmp(stored.get(), machine.get(), sizeof *stored), 0) << "the record is stored as edited";
    }
    void RunChanger(const std::vector<UserStage>& stages) {
        test::QueueStages(stages);
        EditToolChangerPage(*machine, nullptr);
        Finish();
    }
    void RunLengths(const std::vector<UserStage>& stages) {
        test::QueueStages(stages);
        EditToolLengthTable(*machine);
        Finish();
    }
    std::unique_ptr<TMachineRecord> machine;
    // Where the pages stand on the test screen.
    TStationPageLayout changer;
    TStationPageLayout lengths;
};

TEST_F(ToolStationPagesTest, TheUpperRowsStoreTheSwitchTheApproachHeightAndTheOffset) {
    // 'Y' for yes, Enter to the height, 12.5, Down to the offset, 7, Enter, Esc; F1 ends.
    RunChanger(Then({ClickRow(changer, changer.UpperFirstRow, 1), Type('Y'), Type(kEnter)},
                    Then(Typed("12.5"), Then({test::Key(platform::VK_DOWN)},
                                             Then(Typed("7"), {Type(kEnter), Type(kEsc),
                                                               test::Key(platform::VK_F1)})))));
    EXPECT_EQ(+machine->ToolChanger, 'J') << "'Y' is stored as 'J'";
    EXPECT_FLOAT_EQ(+machine->StationSafeZ, 12.5f);
    EXPECT_EQ(+machine->ReplacementToolOffset, 7);
}

// The station shown after a scroll button, found by typing an X into the shown station.
struct ScrollCase {
    const char* name;
    const char* start;
    int button;  // 0 ... 3: -1, -5, +5, +1
    int expected;
};

TEST_F(ToolStationPagesTest, TheScrollButtonsStopAtTheFirstAndLastStation) {
    const ScrollCase cases[] = {
        {"-5 from 4", "4", 1, 1},   {"-5 from 7", "7", 1, 2},    {"+5 from 95", "95", 2, 99},
        {"+5 from 93", "93", 2, 98}, {"-1 from 1", "1", 0, 1},   {"+1 from 99", "99", 3, 99},
        {"+1 from 50", "50", 3, 51},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The station number, Enter goes to X: 7 typed there; Esc; the button; X of the
        // station shown then gets 3.
        RunChanger(Then(Then({ClickRow(changer, changer.LowerFirstRow, 1)}, Typed(c.start)),
                        {Type(kEnter), Type('7'), Type(kEnter), Type(kEsc), ClickScroll(changer, c.button),
                         ClickRow(changer, changer.LowerFirstRow, 2), Type('3'), Type(kEnter), Type(kEsc),
                         RightClick()}));
        const int start = std::stoi(c.start);
        EXPECT_FLOAT_EQ(+machine->ToolStations[c.expected - 1].X, 3.0f);
        if (start != c.expected) {
            EXPECT_FLOAT_EQ(+machine->ToolStations[start - 1].X, 7.0f);
        }
    }
}

TEST_F(ToolStationPagesTest, StationPositionsAreKeptWithinTheirLimits) {
    // Station 2: X typed out of range and cancelled is clamped; Y, Z and both approach
    // values go down the rows with Enter; a click outside the page ends it.
    RunChanger(Then({ClickRow(changer, changer.LowerFirstRow, 1), Type('2'), Type(kEnter)},
                    Then(Typed("-5"), {Type(kEsc), ClickRow(changer, changer.LowerFirstRow, 3), Type('1'),
                                       Type(kEnter), Type('2'), Type(kEnter), Type('3'), Type(kEnter), Type('4'),
                                       Type(kEnter), Type(kEsc), test::ClickAt(20, 20)})));
    const TToolStation& s = machine->ToolStations[1];
    EXPECT_FLOAT_EQ(+s.X, 0.0f) << "Esc keeps the clamped text";
    EXPECT_FLOAT_EQ(+s.Y, 1.0f);
    EXPECT_FLOAT_EQ(+s.Z, 2.0f);
    EXPECT_FLOAT_EQ(+s.ApproachX, 3.0f);
    EXPECT_FLOAT_EQ(+s.ApproachY, 4.0f);
    EXPECT_FLOAT_EQ(+machine->ToolStations[0].Y, 0.0f);
}

TEST_F(ToolStationPagesTest, AClickOnAScrollButtonWhileEditingScrollsTheStations) {
    // Editing X of station 1, the +1 button: the click leaves the field and scrolls; the
    // next X typed belongs to station 2.
    RunChanger({ClickRow(changer, changer.LowerFirstRow, 2), Type('5'), ClickScroll(changer, 3),
                ClickRow(changer, changer.LowerFirstRow, 2), Type('6'), Type(kEnter), Type(kEsc), RightClick()});
    EXPECT_FLOAT_EQ(+machine->ToolStations[0].X, 5.0f);
    EXPECT_FLOAT_EQ(+machine->ToolStations[1].X, 6.0f);
}

TEST_F(ToolStationPagesTest, PlusEightFromStation85ShowsTheLastEight) {
    // +8 ten times (1 ... 81), +1 four times (85), +8 (92): row 1 is station 92.
    std::vector<UserStage> stages;
    for (int i = 0; i < 10; ++i) stages.push_back(ClickScroll(lengths, 2));
    for (int i = 0; i < 4; ++i) stages.push_back(ClickScroll(lengths, 3));
    stages.push_back(ClickRow(lengths, lengths.LowerFirstRow, 1));
    stages.push_back(Type('4'));
    stages.push_back(Type(kEnter));
    stages.push_back(Type(kEsc));
    stages.push_back(ClickScroll(lengths, 2));
    stages.push_back(ClickRow(lengths, lengths.LowerFirstRow, 1));
    stages.push_back(Type('5'));
    stages.push_back(Type(kEnter));
    stages.push_back(Type(kEsc));
    stages.push_back(RightClick());
    RunLengths(stages);
    EXPECT_FLOAT_EQ(+machine->ToolStations[84].Length, 4.0f);
    EXPECT_FLOAT_EQ(+machine->ToolStations[91].Length, 5.0f);
}

TEST_F(ToolStationPagesTest, EnterBelowTheLastRowScrollsOneStationUntil92) {
    // From the top: row 8 is station 8; Enter scrolls, so row 8 is station 9.
    RunLengths({ClickRow(lengths, lengths.LowerFirstRow, 8), Type('1'), Type(kEnter), Type('2'), Type(kEnter),
                Type(kEsc), RightClick()});
    EXPECT_FLOAT_EQ(+machine->ToolStations[7].Length, 1.0f);
    EXPECT_FLOAT_EQ(+machine->ToolStations[8].Length, 2.0f);
}

TEST_F(ToolStationPagesTest, AtTheLastEightEnterOnRow8StaysOnStation99) {
    // +8 twelve times reaches 92; Enter on row 8 stays on station 99; Up goes to row 7 (98).
    machine->ToolStations[96].Length = 42.0f;
    std::vector<UserStage> stages;
    for (int i = 0; i < 12; ++i) stages.push_back(ClickScroll(lengths, 2));
    stages = Then(stages, {ClickRow(lengths, lengths.LowerFirstRow, 8), Type('1'), Type(kEnter), Type('2'),
                           Type(kEnter), Type('3'), test::Key(platform::VK_UP), Type('6'), Type(kEnter), Type(kEsc),
                           RightClick()});
    RunLengths(stages);
    EXPECT_FLOAT_EQ(+machine->ToolStations[98].Length, 3.0f) << "station 99 took 1, 2 and 3";
    EXPECT_FLOAT_EQ(+machine->ToolStations[97].Length, 6.0f);
    EXPECT_FLOAT_EQ(+machine->ToolStations[96].Length, 42.0f);
}

TEST_F(ToolStationPagesTest, UpAboveTheFirstRowScrollsBack) {
    // -8 from 1 stays; +1 twice (3); row 1 is station 3, Up scrolls to 2 and 1, then stops.
    RunLengths({ClickScroll(lengths, 1), ClickScroll(lengths, 3), ClickScroll(lengths, 3),
                ClickRow(lengths, lengths.LowerFirstRow, 1), Type('1'), test::Key(platform::VK_UP), Type('2'),
                test::Key(platform::VK_UP), Type('3'), test::Key(platform::VK_UP), Type('4'), Type(kEnter),
                Type(kEsc), test::Key(platform::VK_F1)});
    EXPECT_FLOAT_EQ(+machine->ToolStations[2].Length, 1.0f);
    EXPECT_FLOAT_EQ(+machine->ToolStations[1].Length, 2.0f);
    EXPECT_FLOAT_EQ(+machine->ToolStations[0].Length, 4.0f) << "Up on station 1 stays there";
}

}  // namespace
}  // namespace zevo

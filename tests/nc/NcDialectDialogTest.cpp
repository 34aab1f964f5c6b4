// The controller dialog: the list and its scrolling, the settings panel and its editor,
// the parameter forms, and what the dialog stores when it ends.
#include "nc/NcDialectDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::Key;
using test::Type;

class NcDialectDialogTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpDialogScreen();
        layout_ = DialectDialogLayout();
    }
    static std::unique_ptr<TNcParamBlock> Block() {
        auto b = std::make_unique<TNcParamBlock>();
        ReadParamSection(kNcParamSection, b.get(), sizeof(TNcParamBlock));
        return b;
    }
    static void Store(const TNcParamBlock& b) { WriteParamSection(kNcParamSection, &b, sizeof(TNcParamBlock)); }
    static void StoreLastDialect(int16_t dialect) {
        auto b = Block();
        b->LastDialect = dialect;
        Store(*b);
    }
    static test::UserStage Centre(const TScreenRect& r) { return ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2); }
    test::UserStage Row(int row) const { return ClickAt(layout_.list.X1 + 20, DialectListRowY(row) + 8); }
    test::UserStage PanelRow(int row) const {
        return ClickAt(8 * layout_.captionColumn + 4, DialectPanelRowY(row) + 8);
    }
    // Runs the dialog with the stages; gives its result.
    int16_t Run(const std::vector<test::UserStage>& stages) {
        test::QueueStages(stages);
        int16_t dialect = 1234;
        ChooseNcDialect(dialect);
        test::FinishStages();
        return dialect;
    }
    TDialectDialogLayout layout_;
};

TEST_F(NcDialectDialogTest, OkGivesTheHighlightedDialectAndTheListStartsAtTheStoredOne) {
    const struct {
        int16_t stored;
        int row;
        int16_t chosen;
    } cases[] = {{50, 1, 51}, {10, 1, 1}, {10, 10, 10}, {112, 0, 99}, {112, 13, 112}, {14, 14, 14}, {15, 0, 15}};
    for (const auto& c : cases) {
        StoreLastDialect(c.stored);
        EXPECT_EQ(Run({Row(c.row), Centre(layout_.ok)}), c.chosen) << c.stored << " row " << c.row;
        EXPECT_EQ(+Block()->LastDialect, c.chosen);
    }
}

TEST_F(NcDialectDialogTest, CancellingAfterHighlightingAnotherDialectStoresThatDialect) {
    StoreLastDialect(3);
    EXPECT_EQ(Run({Row(7), Centre(layout_.cancel)}), kNoDialectChosen);
    EXPECT_EQ(+Block()->LastDialect, 7);
    // Esc and the right button cancel too.
    EXPECT_EQ(Run({Row(4), Type(27)}), kNoDialectChosen);
    EXPECT_EQ(+Block()->LastDialect, 4);
    EXPECT_EQ(Run({ClickAt(10, 700, script::Button::Right)}), kNoDialectChosen);
    EXPECT_EQ(+Block()->LastDialect, 4);
}

TEST_F(NcDialectDialogTest, AStoredDialectOutsideTheTableCountsAsNone) {
    for (int16_t stored : {-1, 113, 500, -32768}) {
        StoreLastDialect(stored);
        EXPECT_EQ(Run({Centre(layout_.ok)}), 0) << stored;
        EXPECT_EQ(+Block()->LastDialect, 0);
    }
}

TEST_F(NcDialectDialogTest, ScrollingStopsAtBothEndsOfTheList) {
    // Top row 90: a page down shows 99..112; a click below the last name changes nothing.
    StoreLastDialect(90);
    EXPECT_EQ(Run({Centre(layout_.pageDown), Row(14), Row(13), Centre(layout_.ok)}), 112);
    EXPECT_EQ(Run({Centre(layout_.pageDown), Centre(layout_.lineDown), Row(0), Centre(layout_.ok)}), 99);
    // From the top row 20 the rows move by one; a page up from a top row below 16 goes to 0
    // (dialect 18 is not above 14 and 3 neither: the list starts at 0).
    StoreLastDialect(20);
    EXPECT_EQ(Run({Centre(layout_.lineUp), Centre(layout_.lineUp), Row(0), Centre(layout_.ok)}), 18);
    EXPECT_EQ(Run({Centre(layout_.pageUp), Row(0), Centre(layout_.ok)}), 3);
    EXPECT_EQ(Run({Centre(layout_.pageUp), Centre(layout_.lineUp), Row(5), Centre(layout_.ok)}), 5);
}

TEST_F(NcDialectDialogTest, HeldArrowRepeatsAfterAPause) {
    // On the test clock the second of holding is the same on a busy machine.
    platform::UseTestClock(true);
    StoreLastDialect(0);
    const int x = (layout_.lineDown.X1 + layout_.lineDown.X2) / 2, y = (layout_.lineDown.Y1 + layout_.lineDown.Y2) / 2;
    std::vector<test::UserStage> stages = {test::Press(x, y)};
    // The button stays down while the pointer moves inside it for about a second.
    for (int i = 0; i < 10; ++i) {
        stages.push_back(test::Do([] { platform::SleepMs(100); }));
        stages.push_back(test::MoveTo(x, y + (i % 2)));
    }
    stages.push_back(test::Release(x, y));
    stages.push_back(Row(0));
    stages.push_back(Centre(layout_.ok));
    const int16_t top = Run(stages);
    // The first step at once, then none for 0.4 s, then one per pass at least 0.05 s apart:
    // with the clock moving 0.1 s between passes, at 0, 0.4, 0.5, ... 1.0 s.
    EXPECT_EQ(top, 8);
}

TEST_F(NcDialectDialogTest, PanelEditsAreStoredAndATinyDiameterIsNone) {
    StoreLastDialect(0);
    auto b = Block();
    b->CylinderDiameter = 0;
    b->SafeZ = 5;
    Store(*b);
    // Row 3 the diameter: 0.0005, then on to the coolant row, left with Esc.
    Run({PanelRow(3), Type('0'), Type('.'), Type('0'), Type('0'), Type('0'), Type('5'), Type('\r'),
         Type(27), PanelRow(7), Type('2'), Type('5'), Type('\r'),
         Type(27), Centre(layout_.cancel)});
    b = Block();
    EXPECT_EQ(+b->CylinderDiameter, 0.0f);
    EXPECT_EQ(+b->SafeZ, 25.0f) << "panel edits stay stored after a cancel";
}

TEST_F(NcDialectDialogTest, Dialect2GetsBlockNumbersOneTwoThree) {
    auto b = Block();
    b->LastDialect = 2;
    b->NumberingMode = 0;
    Store(*b);
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_EQ(Run({Centre(layout_.ok)}), 2);
    EXPECT_EQ(+Block()->NumberingMode, 1);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    b = Block();
    b->NumberingMode = 3;
    Store(*b);
    EXPECT_EQ(Run({Centre(layout_.ok)}), 2);
    EXPECT_EQ(+Block()->NumberingMode, 3);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(NcDialectDialogTest, SpecialFormStoresSignsOnly) {
    TNcDialectRecord r = FactoryDialectRecord(1);
    r.FactorB = 1.0f;
    r.FactorC = -1.0f;
    test::QueueStages({Type('\r'), Type('-'), Type('0'), Type('.'), Type('3'), Type('\r'),
                       Type('0'), Type('\r')});
    EditDialectParametersSpecial(r);
    test::FinishStages();
    EXPECT_EQ(+r.FactorB, -1.0f);
    EXPECT_EQ(+r.FactorC, 1.0f);

    const TNcDialectRecord before = r;
    test::QueueStages({Type('0'), Type(27)});
    EditDialectParametersSpecial(r);
    test::FinishStages();
    EXPECT_EQ(+r.FactorB, +before.FactorB);
    EXPECT_EQ(+r.FactorC, +before.FactorC);
}

TEST_F(NcDialectDialogTest, Dialect0FormEditsItsTextsAndArcForm) {
    auto b = Block();
    TNcDialectRecord& r = b->DialectRecords[0];
    // Eight rows: tool change, axis letter, axis parallel, comment header, start line, arc
    // form, end block, extension; Enter through to the extension, typed there.
    std::vector<test::UserStage> stages;
    for (int i = 0; i < 7; ++i) stages.push_back(Type('\r'));
    for (int i = 0; i < 3; ++i) stages.push_back(Type(8));
    for (char c : std::string("NGC")) stages.push_back(Type(static_cast<uint8_t>(c)));
    stages.push_back(Type('\r'));
    test::QueueStages(stages);
    EditDialectParameters(r, *b, 0);
    test::FinishStages();
    EXPECT_EQ(b->UserExtension.str(), "NGC");
    EXPECT_EQ(b->StartLine.str(), "G90 G40 G17");
    EXPECT_EQ(+r.AxisParallel, 2);
}

}  // namespace
}  // namespace zevo

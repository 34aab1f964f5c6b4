// The rows dialog driven by the scripted user: typed counts and percentages lay out the
// rows and OK writes them as the lines of the sign text; Cancel puts back the rows as
// they were and writes nothing.
#include "signs/AutomaticSignDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/TextSections.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "signs/SignRowDistribution.h"
#include "signs/SignSetLayouts.h"
#include "signs/SignSetStore.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/SignSetDialogFixture.h"
#include "support/SignTextFiles.h"
#include "text/SignText.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Do;
using test::Key;
using test::Then;
using test::Type;
using test::Typed;
using test::UserStage;

class AutomaticSignDialogTest : public test::SignSetDialogTest {
protected:
    bool Run(const std::vector<UserStage>& stages) {
        test::QueueStages(stages);
        const bool confirmed = RunAutomaticSignDialog(1, 1);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        return confirmed;
    }
    // Enter on the row count and the percentage, Esc in the alignment list: the cursor
    // stands on the factor of row 1.
    static std::vector<UserStage> ToFirstFactor() { return {Type(13), Type(13), Type(27)}; }
};

TEST_F(AutomaticSignDialogTest, FiveRowsAtFiftyPercentBecomeTheLinesOnOk) {
    test::WriteSignText({test::MakeSignLine(0, 0, "ERSTE")});
    const std::vector<UserStage> stages =
        Then(Then({Type('5'), Type(13)}, Typed("50")), {Type(13), Type(27), Key(platform::VK_F1)});
    EXPECT_TRUE(Run(stages));
    const TSignSetParams p = Stored();
    EXPECT_EQ(+p.RowCount, 5);
    EXPECT_FLOAT_EQ(p.TextPercent, 50);
    ASSERT_NE(SignSetStore, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(SignSetStore->Rows[i].Height, 8, 1e-4) << i;
        EXPECT_NEAR(SignSetStore->Rows[i].Gap, 8, 1e-4) << i;
    }
    EXPECT_EQ(SignSetStore->RowsNeedDefaults, 0);
    ASSERT_EQ(+SignParams.LineCount, 5);
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), "ERSTE");
    EXPECT_FLOAT_EQ(test::StoredTextLine(1).Y, 79) << "the bottom of the first row";
    EXPECT_FLOAT_EQ(test::StoredTextLine(5).Y, 15);
    EXPECT_EQ(SignLineText(2), "<002>");
}

TEST_F(AutomaticSignDialogTest, CancelPutsTheRowsBackAndWritesNothing) {
    test::WriteSignText({test::MakeSignLine(0, 0, "ERSTE")});
    NewSignSetStore();
    TSignRowItem* rows = SignRowTable();
    TSignSetParams p = Stored();
    DefaultSignRows(p, rows);
    SignSetStore->RowsNeedDefaults = 0;
    rows[2].Factor = 2;  // the table as the user left it last time
    const std::vector<TSignRowItem> before(rows, rows + kSignRowItems);
    script::PushBoxAnswer(platform::IDYES);
    std::vector<UserStage> stages = Then(ToFirstFactor(), {Type(13)});  // the height of row 1
    stages = Then(stages, Typed("40"));
    stages.push_back(Type(13));  // cut to 36 with the warning; the cursor on the gap
    stages = Then(stages, Typed("20"));
    stages.push_back(Type(13));
    stages.push_back(Do([&] {
        EXPECT_NEAR(rows[0].Height, 36, 1e-4);
        EXPECT_FLOAT_EQ(rows[0].Gap, 20);
        EXPECT_FLOAT_EQ(rows[1].Height, 0);
    }));
    stages.push_back(Type(27));
    EXPECT_FALSE(Run(stages));
    for (int i = 0; i < kSignRowItems; ++i) {
        ASSERT_EQ(+rows[i].Factor, +before[i].Factor) << i;
        ASSERT_EQ(+rows[i].Height, +before[i].Height) << i;
        ASSERT_EQ(+rows[i].Gap, +before[i].Gap) << i;
    }
    const std::string warning = DosTextToAnsi(GetMessageText(kMsgRowsUnmet, -39));
    size_t warnings = 0;
    for (const auto& box : script::BoxesShown()) warnings += box.text == warning ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(+SignParams.LineCount, 1) << "the sign text is not touched";
    EXPECT_FLOAT_EQ(test::StoredTextLine(1).Y, 0);
}

TEST_F(AutomaticSignDialogTest, PageDownScrollsTheTableAndTheFieldEditsTheRowShown) {
    TSignSetParams p = Stored();
    p.RowCount = 15;
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    // The first factor, PgDn (ten rows down, held at the last ten: rows 6 to 15), Enter to
    // the height of row 6, 2 typed, then F1.
    std::vector<UserStage> stages = Then(ToFirstFactor(), {Key(platform::VK_NEXT), Type(13), Type('2'), Type(13)});
    stages.push_back(Key(platform::VK_F1));
    EXPECT_TRUE(Run(stages));
    const TSignRowItem* rows = SignSetStore->Rows;
    EXPECT_FLOAT_EQ(rows[5].Height, 2);
    EXPECT_EQ(rows[5].HeightFixed, 1);
    EXPECT_EQ(rows[0].HeightFixed, 0);
    EXPECT_EQ(+SignParams.LineCount, 15);
    EXPECT_FLOAT_EQ(test::StoredTextLine(6).Height, 2);
}

TEST_F(AutomaticSignDialogTest, TheResetButtonBringsBackTheDefaultRowsAfterTheQuestion) {
    NewSignSetStore();
    TSignRowItem* rows = SignRowTable();
    DefaultSignRows(Stored(), rows);
    SignSetStore->RowsNeedDefaults = 0;
    rows[0].Height = 30;
    rows[0].HeightFixed = 1;
    script::PushBoxAnswer(platform::IDNO);
    script::PushBoxAnswer(platform::IDYES);
    // The reset button stands left of OK in the caption bar: (953, 72)-(975, 94).
    const std::vector<UserStage> stages = {
        Type(13),
        test::ClickAt(964, 83),
        Do([&] { EXPECT_FLOAT_EQ(rows[0].Height, 30) << "No keeps the rows"; }),
        test::ClickAt(964, 83),
        Do([&] {
            EXPECT_FLOAT_EQ(rows[0].Height, 9);
            EXPECT_EQ(rows[0].HeightFixed, 0);
        }),
        Key(platform::VK_F1),
    };
    EXPECT_TRUE(Run(stages));
    EXPECT_FLOAT_EQ(rows[0].Height, 9);
    EXPECT_EQ(+SignParams.LineCount, 4);
}

}  // namespace
}  // namespace zevo

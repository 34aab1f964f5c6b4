#include "tooltable/ToolTableDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

using test::Typed;

namespace script = platform::script;
using test::ClickAt;
using test::Key;
using test::Type;
using test::UserStage;

constexpr uint8_t kEnter = 13, kEsc = 27;
// The button "five tools back" of the dialog and a point on the FrS row of the editor.
constexpr int kFiveBackX = 419, kFiveBackY = 139;
constexpr int kFrsRowX = 200, kFrsRowY = 200;

std::vector<uint8_t> TableBytes() {
    const std::vector<TToolRecord> t = ReadToolTable();
    std::vector<uint8_t> b(t.size() * sizeof(TToolRecord));
    std::memcpy(b.data(), t.data(), b.size());
    return b;
}

class ToolTableDialogTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        SoundMode = 1;
        tools = ReadToolTable();
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    void Queue(const std::vector<UserStage>& stages) {
        MouseButtons = 0;
        test::QueueStages(stages);
    }
    void Finish() {
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
    }
    bool Run(int16_t& index, uint8_t mode = 0, int16_t last = 199) {
        const bool ok = RunToolTableDialog(540, tools.data(), index, last, mode, true);
        Finish();
        return ok;
    }
    std::vector<TToolRecord> tools;
};

TEST_F(ToolTableDialogTest, FiveToolsBackAndOn) {
    const struct {
        int16_t from, back, on;
    } cases[] = {{12, 10, 15}, {10, 5, 15}, {3, 0, 5}, {0, 0, 5}, {194, 190, 195}, {195, 190, 199}, {199, 195, 199}};
    for (const auto& c : cases) {
        EXPECT_EQ(FiveToolsBack(c.from), c.back) << c.from;
        EXPECT_EQ(FiveToolsOn(c.from, 199), c.on) << c.from;
    }
}

TEST_F(ToolTableDialogTest, StartIndexIsClampedAndF1ConfirmsIt) {
    for (auto [given, expected] : {std::pair<int16_t, int16_t>{250, 199}, {-3, 0}, {42, 42}}) {
        int16_t index = given;
        Queue({Key(platform::VK_F1)});
        EXPECT_TRUE(Run(index));
        EXPECT_EQ(index, expected) << given;
    }
}

TEST_F(ToolTableDialogTest, TheFiveBackButtonGoesToTheMultipleOfFiveBelow) {
    int16_t index = 12;
    Queue({ClickAt(kFiveBackX, kFiveBackY), Key(platform::VK_F1)});
    EXPECT_TRUE(Run(index));
    EXPECT_EQ(index, 10);
}

TEST_F(ToolTableDialogTest, EscGivesBackTheStartIndex) {
    int16_t index = 7;
    Queue({Key(platform::VK_NEXT), Key(platform::VK_NEXT), Type(kEsc)});
    EXPECT_FALSE(Run(index));
    EXPECT_EQ(index, 7);
}

TEST_F(ToolTableDialogTest, TypedNameAndRadiusLandInTheArray) {
    int16_t index = 4;
    std::vector<UserStage> stages = Typed("Stichel");
    stages.push_back(Type(kEnter));
    for (UserStage s : Typed("1.5")) stages.push_back(s);
    stages.push_back(Type(kEnter));
    stages.push_back(Key(platform::VK_F1));
    Queue(stages);
    EXPECT_TRUE(Run(index));
    EXPECT_EQ(tools[4].Name.str(), "Stichel");
    EXPECT_FLOAT_EQ(+tools[4].SnR, 1.5f);
    EXPECT_EQ(index, 4);
}

TEST_F(ToolTableDialogTest, DownOnTheLastFieldMovesToTheNextToolsName) {
    int16_t index = 2;
    std::vector<UserStage> stages;
    for (int k = 0; k < 12; ++k) stages.push_back(Key(platform::VK_DOWN));  // Name ... WSt, then on
    for (UserStage s : Typed("Naechster")) stages.push_back(s);
    stages.push_back(Key(platform::VK_F1));
    Queue(stages);
    EXPECT_TRUE(Run(index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(tools[3].Name.str(), "Naechster");
}

TEST_F(ToolTableDialogTest, CancellingChooseToolAfterEditsLeavesTheTableAlone) {
    const std::vector<uint8_t> before = TableBytes();
    std::vector<UserStage> stages = Typed("Anders");
    stages.push_back(Type(kEnter));
    stages.push_back(Key(platform::VK_NEXT));
    for (UserStage s : Typed("Zweiter")) stages.push_back(s);
    stages.push_back(Type(kEnter));
    stages.push_back(Type(kEsc));
    Queue(stages);
    int16_t number = 3;
    EXPECT_FALSE(ChooseTool(number, 199, 0));
    Finish();
    EXPECT_EQ(number, 3);
    EXPECT_EQ(TableBytes(), before);

    // The same with F1 writes the table.
    Queue({Type('X'), Key(platform::VK_F1)});
    EXPECT_TRUE(ChooseTool(number, 199, 0));
    Finish();
    TToolRecord tool;
    GetToolRecord(tool, 3);
    EXPECT_EQ(tool.Name.str(), "X");
}

TEST_F(ToolTableDialogTest, FormToolFieldOpensTheTableThroughTheCallback) {
    ToolHookToolNumber = 0x10009;  // only the low 16 bits count
    ToolHookMode = 0x102;
    Queue({Key(platform::VK_NEXT), Key(platform::VK_F1)});
    EditCurrentToolCallback();
    Finish();
    EXPECT_EQ(ToolHookToolNumber, 10);
}

TEST_F(ToolTableDialogTest, CopyingFrSToAllToolsLeavesEverythingElse) {
    tools[5].FrS = 0.3f;
    tools[5].FEt = 7;
    const std::vector<TToolRecord> before = tools;
    int16_t index = 5;
    // F2 with the pointer on the FrS row opens the copy menu at the pointer, 48 pixels
    // above it; item 3 copies the field to every tool.
    Queue({test::MoveTo(kFrsRowX, kFrsRowY), Key(platform::VK_F1 + 1),
           ClickAt(kFrsRowX + 12, kFrsRowY - 48 + 24 + 4 + 42 + 10), Key(platform::VK_F1)});
    EXPECT_TRUE(Run(index));
    for (size_t i = 0; i < tools.size(); ++i) {
        TToolRecord expected = before[i];
        expected.FrS = 0.3f;
        EXPECT_EQ(0, std::memcmp(&tools[i], &expected, sizeof expected)) << i;
    }
}

// Points in the entry boxes of the editor rows (column 40, 16 pixels a row).
constexpr int kEntryX = 8 * 40 + 20;
int EntryY(int row) { return 16 * row + 9; }
constexpr int kFrsRow = 12, kFEtRow = 16;

TEST_F(ToolTableDialogTest, AClickedFieldTakesWhatIsTypedThere) {
    // A click as the desktop delivers it to a waiting program (press, then release at the
    // next wait) and a click so short that its release is queued with the press.
    const std::function<UserStage(int, int)> clicks[] = {
        [](int x, int y) { return ClickAt(x, y); },
        [](int x, int y) { return test::Do([=] { script::Click(script::Button::Left, x, y); }); },
    };
    for (const auto& click : clicks) {
        tools = ReadToolTable();
        tools[4].SnR = 5;  // room for a tip radius of 3
        tools[4].FWi = 7;
        const TToolRecord before = tools[4];
        int16_t index = 4;
        Queue({click(kEntryX, EntryY(kFrsRow)), Type('3'), Type(kEnter), click(kEntryX, EntryY(kFEtRow)), Type('2'),
               Type(kEnter), Key(platform::VK_F1)});
        EXPECT_TRUE(Run(index));
        TToolRecord expected = before;
        expected.FrS = 3;
        expected.FEt = 2;
        EXPECT_EQ(0, std::memcmp(&tools[4], &expected, sizeof expected))
            << "FrS " << tools[4].FrS << " FWi " << tools[4].FWi << " FEt " << tools[4].FEt;
    }
}

// A tip radius beyond the cutting radius is refused: the field beeps and stays open with
// the largest allowed value, and the click on the next field takes that.
TEST_F(ToolTableDialogTest, ATipRadiusBeyondTheCuttingRadiusIsRefused) {
    int16_t index = 4;
    ASSERT_FLOAT_EQ(+tools[4].SnR, 2);
    Queue({ClickAt(kEntryX, EntryY(kFrsRow)), Type('3'), Type(kEnter), ClickAt(kEntryX, EntryY(kFEtRow)), Type('2'),
           Type(kEnter), Key(platform::VK_F1)});
    EXPECT_TRUE(Run(index));
    EXPECT_FLOAT_EQ(+tools[4].FrS, 2);
    EXPECT_FLOAT_EQ(+tools[4].FEt, 2);
    EXPECT_FLOAT_EQ(+tools[4].FWi, 0);
    EXPECT_FALSE(script::BeepsHeard().empty());
}

// Return in the last field moves to the next tool; the dialog shows it whole: the labels
// and icons of the editor are drawn as before, and the next tool's values are shown.
TEST_F(ToolTableDialogTest, MovingToTheNextToolKeepsTheLabelsDrawn) {
    tools[6].WSt = 3;  // complete enough to leave the last field
    tools[6].FrS = 1;
    tools[7].Name = "Folgewerkzeug";
    // The label column of the editor, left of the entry boxes: rows 9 to 22.
    const int x1 = 4, y1 = 16 * 9, x2 = 8 * 40 - 8, y2 = 16 * 23;
    auto grab = [&] {
        std::vector<uint32_t> pixels;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) pixels.push_back(test::ScreenPixel(x, y));
        return pixels;
    };
    std::vector<uint32_t> labels, afterMove;
    int16_t index = 6;
    std::vector<UserStage> stages{Type(kEnter), test::Do([&] { labels = grab(); })};
    for (int field = 10; field <= 20; ++field) stages.push_back(Type(kEnter));
    stages.push_back(test::Do([&] { afterMove = grab(); }));
    stages.push_back(Key(platform::VK_F1));
    Queue(stages);
    EXPECT_TRUE(Run(index));
    EXPECT_EQ(index, 7);
    ASSERT_EQ(afterMove.size(), labels.size());
    size_t differing = 0;
    for (size_t k = 0; k < labels.size(); ++k) differing += labels[k] != afterMove[k];
    EXPECT_EQ(differing, 0u);
    // The labels are drawn at all: the column is not one plain colour.
    EXPECT_NE(std::count(labels.begin(), labels.end(), labels[0]), static_cast<std::ptrdiff_t>(labels.size()));
}

TEST_F(ToolTableDialogTest, TemplatesAreTwentyCompleteTools) {
    for (int n = 0; n < 20; ++n) {
        TToolRecord t;
        MakeToolTemplate(n, t);
        EXPECT_FLOAT_EQ(+t.VXY, 1.0f);
        EXPECT_FLOAT_EQ(+t.EVZ, 0.8f);
        EXPECT_EQ(t.WSt, 1);
        EXPECT_GT(+t.SnR, 0);
    }
    TToolRecord t;
    MakeToolTemplate(3, t);
    EXPECT_FLOAT_EQ(+t.FWi, 59);
    EXPECT_FLOAT_EQ(+t.STi, 3);
    EXPECT_FLOAT_EQ(+t.Sof, 10);
    MakeToolTemplate(19, t);
    EXPECT_FLOAT_EQ(+t.FrK, 3);
    EXPECT_FLOAT_EQ(+t.STi, 0);
}

TEST_F(ToolTableDialogTest, TemplatePanelCopiesTheClickedTemplate) {
    TToolRecord tool = tools[0];
    // Box (column 2, row 3) at (154 + 1 + 184 - 84, 8 + 1 + 312 - 72) = (255, 249).
    Queue({ClickAt(255 + 40, 249 + 40)});
    EXPECT_TRUE(ChooseToolTemplate(154, 8, tool));
    Finish();
    TToolRecord expected;
    MakeToolTemplate(11, expected);
    EXPECT_EQ(0, std::memcmp(&tool, &expected, sizeof tool));
    Queue({Type(kEsc)});
    EXPECT_FALSE(ChooseToolTemplate(154, 8, tool));
    Finish();
    EXPECT_EQ(0, std::memcmp(&tool, &expected, sizeof tool));
}

TEST_F(ToolTableDialogTest, ListRowShowsLargeTipRadiiAs99Point9) {
    TToolRecord t = tools[0];
    t.Name = "Gross";
    t.FrS = 123.4f;
    const std::string row = ToolListRowText(t, 7);
    EXPECT_EQ(row.substr(0, 9), "  7      ");
    EXPECT_EQ(row.substr(9, 15), "Gross          ");
    EXPECT_EQ(row.substr(24, 5), " 99.9");
    t.FrS = 12.34f;
    EXPECT_EQ(ToolListRowText(t, 7).substr(24, 5), " 12.3");
    t.FrS = 1.234f;
    EXPECT_EQ(ToolListRowText(t, 7).substr(24, 5), " 1.23");
}

}  // namespace
}  // namespace zevo

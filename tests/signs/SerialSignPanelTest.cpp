// The serial-sign settings form, the marker characters and the serial-sign panel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/TextSections.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "signs/SerialSignGenerator.h"
#include "signs/SerialSignPanel.h"
#include "signs/SerialSignSettings.h"
#include "signs/SerialSignText.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Key;
using test::Type;
using test::UserStage;

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
// These are the values of the Windows message box results IDYES and IDNO.
constexpr int kIdYes = 6, kIdNo = 7;

template <typename T>
T V(T value) {
    return value;
}

void DrawNoLetters(const TSignParams&, TTextLine&, const TTextLineFrame&, uint8_t) {}
// The width depends only on the number of characters and the width factor, so the results of the
// form do not hang on a font.
void MeasureTwoMillimetres(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = 2.0f * static_cast<float>(line.Text.size()) * line.WidthFactor;
}

// n presses of Down: from row 2 the rows 3, 4, 5, 7 ... 11, 13, 14, 15, 17, (18), 20 ... 28.
std::vector<UserStage> Downs(int n) { return std::vector<UserStage>(size_t(n), Key(platform::VK_DOWN)); }

// The first list is taken by value and extended, so the calls can be nested and the lists passed
// in stay as they are.
std::vector<UserStage> Then(std::vector<UserStage> a, const std::vector<UserStage>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Looks through all boxes since the last script::Reset, not just the newest. A test that expects a
// box again, or expects none in a later round, has to reset the script first.
bool BoxShown(int16_t message) {
    const std::string text = DosTextToAnsi(GetMessageText(message, -40));
    for (const script::ShownBox& box : script::BoxesShown())
        if (box.text.find(text) != std::string::npos) return true;
    return false;
}

// Runs the settings form on a 200 x 200 plate with 40 x 20 signs. The plate holds 5 x 10 = 50 of
// them, so the 20 signs of Count fit.
class SerialSignPanelTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        OutputTextLineTestSeam = DrawNoLetters;
        MeasureTextLineTestSeam = MeasureTwoMillimetres;
        TWorldRect plate;
        plate.X2 = 200;
        plate.Y2 = 200;
        PlateRect = plate;
        MaxLayer = 10;
        // Fields that are not set below, such as the letter height and the line spacing, keep the
        // values this read supplies, and the test of the text block counts on them.
        ReadSerialSignParams(params);
        params.Width = 40;
        params.Height = 20;
        params.Count = 20;
        params.BorderKind = 0;
        params.Template.WidthFactor = 1;
        params.Template.Width = 0;
        // Kind 'V' goes with a width factor and a Width of 0, kind 'B' with a fixed Width and a
        // factor of 0. Entering one of the two values in the form switches the kind and clears the
        // other.
        params.Template.Kind = 'V';
    }
    void TearDown() override {
        OutputTextLineTestSeam = nullptr;
        MeasureTextLineTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // The keys are queued before the form opens because EditSerialSignSettings returns only once
    // it is closed. The check for leftover stages catches a form that closed too early. The result
    // is true for a confirmed form and false for a cancelled one.
    bool RunForm(const std::vector<UserStage>& stages) {
        test::QueueStages(stages);
        const bool confirmed = EditSerialSignSettings(params);
        EXPECT_EQ(test::StagesLeft(), 0u);
        test::FinishStages();
        return confirmed;
    }
    TSerialSignParams params{};
};

// The side margins are percentages of the 40 mm sign. At 10 % the data frame is 40 - 2 x 4 = 32 mm
// wide and takes the 30 mm; at 20 % it is 40 - 2 x 8 = 24 mm, and the message appears. It is only
// a warning: the width is kept in both cases.
TEST_F(SerialSignPanelTest, AFixedWidthWiderThanTheDataFrameIsReported) {
    struct Case {
        float sideMargins;
        bool reported;
    } cases[] = {{10, false}, {20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sideMargins << " % side margins");
        // Removes the boxes of the previous round, which BoxShown would otherwise still find.
        script::Reset();
        params.Margins.X1 = params.Margins.X2 = c.sideMargins;
        // The previous round has switched the template to the fixed width, so the starting state
        // is set up again.
        params.Template.Kind = 'V';
        params.Template.WidthFactor = 1;
        if (c.reported) script::PushBoxAnswer(1);
        // Row 24, the fixed width: 30 mm of a 40 mm sign.
        EXPECT_TRUE(RunForm(Then(Downs(17), {Type('3'), Type('0'), Type(kEnter), Key(platform::VK_F1)})));
        EXPECT_EQ(BoxShown(kMsgFixedWidthTooWide), c.reported);
        EXPECT_FLOAT_EQ(V(params.Template.Width), 30);
        EXPECT_EQ(params.Template.Kind, 'B');
        EXPECT_FLOAT_EQ(V(params.Template.WidthFactor), 0);
    }
}

// The smallest width factor is 0.01. A smaller entry brings up a message and is dropped, but Enter
// still moves on to the next row, which is why the first run goes back with Up before it types the
// valid value.
TEST_F(SerialSignPanelTest, AWidthFactorBelowOneHundredthRestoresTheOldOne) {
    params.Template.WidthFactor = 0.8f;
    script::PushBoxAnswer(1);
    // Row 23: 0.005, then a valid 1.5 that switches to the width factor.
    params.Template.Kind = 'B';
    params.Template.Width = 12;
    EXPECT_TRUE(RunForm(Then(Downs(16), {Type('0'), Type('.'), Type('0'), Type('0'), Type('5'), Type(kEnter),
                                         Key(platform::VK_UP), Type('1'), Type('.'), Type('5'), Type(kEnter),
                                         Key(platform::VK_F1)})));
    EXPECT_TRUE(BoxShown(kMsgValueTooSmall));
    EXPECT_FLOAT_EQ(V(params.Template.WidthFactor), 1.5f);
    EXPECT_EQ(params.Template.Kind, 'V');
    EXPECT_FLOAT_EQ(V(params.Template.Width), 0);

    // The second run leaves the row after the rejected entry, so the 0.8 from before must be what
    // the form hands back.
    script::Reset();
    script::PushBoxAnswer(1);
    params.Template.WidthFactor = 0.8f;
    EXPECT_TRUE(RunForm(Then(Downs(16), {Type('0'), Type('.'), Type('0'), Type('0'), Type('5'), Type(kEnter),
                                         Key(platform::VK_F1)})));
    EXPECT_TRUE(BoxShown(kMsgValueTooSmall));
    EXPECT_FLOAT_EQ(V(params.Template.WidthFactor), 0.8f);
}

TEST_F(SerialSignPanelTest, TheBorderLayerRowIsPassedOverWithoutABorder) {
    // Thirteen Downs from row 2: row 20 (small letters) without a border, row 18 with one.
    params.Template.Case = 'K';
    params.BorderLayer = 1;
    EXPECT_TRUE(RunForm(Then(Downs(13), {Type('N'), Type(kEnter), Key(platform::VK_F1)})));
    // The answer N went to the question about small letters and turned 'K' into 'G'. The same
    // number of Downs leads to another row as soon as a border is set.
    EXPECT_EQ(params.Template.Case, 'G');
    EXPECT_EQ(V(params.BorderLayer), 1);

    params.BorderKind = kBorderFrame;
    params.Template.Case = 'K';
    EXPECT_TRUE(RunForm(Then(Downs(13), {Type('3'), Type(kEnter), Key(platform::VK_F1)})));
    EXPECT_EQ(V(params.BorderLayer), 3);
    // The entry reached the layer row and not the letter row below it.
    EXPECT_EQ(params.Template.Case, 'K');

    // PgUp and PgDn step the layer.
    EXPECT_TRUE(RunForm(Then(Downs(13), {Key(platform::VK_PRIOR), Key(platform::VK_PRIOR), Key(platform::VK_NEXT),
                                         Type(kEnter), Key(platform::VK_F1)})));
    EXPECT_EQ(V(params.BorderLayer), 4);
}

TEST_F(SerialSignPanelTest, ChoosingABorderOpensTheBorderLayerRow) {
    // Row 17: Space opens the border menu under the value (x 248, y 288); item 2 is the frame,
    // its text from y 288 + 28 + 21. Then Down reaches row 18.
    const UserStage frame = [] {
        // The menu items are 21 pixels high, and the last 10 put the pointer inside the item
        // rather than on its edge.
        platform::script::MoveMouse(300, 288 + 28 + 21 + 10);
        platform::script::TypeChar(kEnter);
    };
    // The cursor is still on row 17 after the choice. Down now stops on row 18, which it would
    // have passed over before the border was chosen.
    EXPECT_TRUE(RunForm(Then(Downs(12), {Type(' '), frame, Key(platform::VK_DOWN), Type('5'), Type(kEnter),
                                         Key(platform::VK_F1)})));
    EXPECT_EQ(V(params.BorderKind), kBorderFrame);
    EXPECT_EQ(V(params.BorderLayer), 5);
}

TEST_F(SerialSignPanelTest, ALayerChooserLeftWithoutAChoiceCancelsTheForm) {
    params.BorderKind = kBorderFrame;
    params.BorderLayer = 1;
    const TSerialSignParams before = params;
    // Row 2 changed first, then F2 on row 18 and Esc in the layer chooser.
    EXPECT_FALSE(RunForm(Then({Type('7'), Type('7'), Type(kEnter)},
                              Then(Downs(12), {Key(platform::VK_F1 + 1), Type(kEsc)}))));
    // Compares the whole record, so the 77 entered and accepted in row 2 before the cancel must be
    // gone as well.
    EXPECT_EQ(std::memcmp(&before, &params, sizeof params), 0);
}

TEST_F(SerialSignPanelTest, TheBlockTestWarnsAndKeepsTheValue) {
    script::PushBoxAnswer(1);
    // Row 14, lines per sign: 20 lines of 4 mm at 15 need 118 mm.
    EXPECT_TRUE(RunForm(Then(Downs(10), {Type('2'), Type('0'), Type(kEnter), Key(platform::VK_F1)})));
    EXPECT_TRUE(BoxShown(kMsgTextBlockTooHigh));
    EXPECT_EQ(V(params.LinesPerSign), 20);
}

// Values accepted with Enter reach the caller's settings only when the form is confirmed. The same
// entry of 77 is lost with Esc and kept with F1.
TEST_F(SerialSignPanelTest, ACancelledFormLeavesTheSettingsAsTheyWere) {
    const TSerialSignParams before = params;
    EXPECT_FALSE(RunForm({Type('7'), Type('7'), Type(kEnter), Type('5'), Type(kEnter), Type(kEsc)}));
    EXPECT_EQ(std::memcmp(&before, &params, sizeof params), 0);
    EXPECT_TRUE(RunForm({Type('7'), Type('7'), Type(kEnter), Key(platform::VK_F1)}));
    EXPECT_FLOAT_EQ(V(params.Width), 77);
}

// ---- The panel -------------------------------------------------------------------------------

// The panel's menu lies at the right edge below the panel: item i of the captioned menu from
// y 160 + 28 + 21 (i - 1).
UserStage ChooseItem(int item) {
    // The item number is captured by value because the stage runs later, after this call has
    // returned. Item 5, for example, is clicked at y 160 + 28 + 84 + 10 = 282.
    return [item] {
        const int x = ScreenWidth - 16, y = 160 + 28 + 21 * (item - 1) + 10;
        platform::script::MoveMouse(x, y);
        platform::script::TypeChar(kEnter);
    };
}

// The panel takes no settings from its caller but reads the stored ones. SetUp therefore writes
// the test's settings to the store, and the tests read the results back from there.
class SerialSignPanelRunTest : public SerialSignPanelTest {
protected:
    void SetUp() override {
        SerialSignPanelTest::SetUp();
        WriteSerialSignParams(params);
        // Four different values, so a mix-up of the sides would not go unnoticed in the two that
        // are checked.
        margins.X1 = 5;
        margins.Y1 = 6;
        margins.X2 = 7;
        margins.Y2 = 8;
        PlateMargins = margins;
    }
    // Runs the panel until it closes by itself or by the last key. Each run also checks that
    // PlateMargins has its old values back afterwards.
    void RunPanel(const std::vector<UserStage>& stages) {
        test::QueueStages(stages);
        RunSerialSignPanel();
        EXPECT_EQ(test::StagesLeft(), 0u);
        test::FinishStages();
        EXPECT_FLOAT_EQ(V(PlateMargins.X1), 5);
        EXPECT_FLOAT_EQ(V(PlateMargins.Y2), 8);
    }
    // Reads the store afresh, since the fixture's own params do not change when the panel saves.
    TSerialSignParams Stored() {
        TSerialSignParams p{};
        ReadSerialSignParams(p);
        return p;
    }
    TWorldRect margins;
};

TEST_F(SerialSignPanelRunTest, GeneratingClosesThePanelWithoutAQuestion) {
    test::WriteFileText(Path(kSerialTextFile), "A\r\nB\r\nC\r\nD\r\n");
    // No Esc follows: after a build without overflow the panel closes on its own, and a missing
    // key would otherwise end the script with an exception.
    RunPanel({ChooseItem(5)});
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_EQ(SerialSignRun.Counter, 2);
    EXPECT_EQ(CountLayerTextLines(-1), 4);
}

// Confirming the form changes only the panel's working copy. The question on leaving decides
// whether it is stored: 77 after yes, the old 40 after no.
TEST_F(SerialSignPanelRunTest, ChangedSettingsAreKeptWhenTheUserSaysSo) {
    struct Case {
        int answer;
        float stored;
    } cases[] = {{kIdYes, 77}, {kIdNo, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer);
        script::Reset();
        // The round answered with yes has stored 77, so the starting value must be written again
        // before the next one.
        WriteSerialSignParams(params);
        script::PushBoxAnswer(c.answer);
        RunPanel({ChooseItem(1), Type('7'), Type('7'), Type(kEnter), Key(platform::VK_F1), Type(kEsc)});
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        EXPECT_FLOAT_EQ(V(Stored().Width), c.stored);
    }
}

TEST_F(SerialSignPanelRunTest, MarkerCharactersAreStoredAtOnce) {
    // Backspace removes the present character before the new one is typed. The second Enter ends
    // the marker form and Esc the panel. No box answer is queued, as the panel is expected to
    // close without a question.
    RunPanel({ChooseItem(2), Key(platform::VK_BACK), Type('#'), Type(kEnter), Key(platform::VK_BACK), Type('*'),
              Type(kEnter), Type(kEsc)});
    EXPECT_TRUE(script::BoxesShown().empty()) << "the marker form marks nothing changed";
    EXPECT_EQ(Stored().NumberingChar, '#');
    EXPECT_EQ(Stored().PlaceholderChar, '*');
}

TEST_F(SerialSignPanelRunTest, TheMarginsComeBackWhenAStepFails) {
    // A script that ends inside the panel: the margins are restored all the same.
    test::QueueStages({ChooseItem(1)});
    EXPECT_THROW(RunSerialSignPanel(), script::ScriptExhausted);
    EXPECT_FLOAT_EQ(V(PlateMargins.X1), 5);
    EXPECT_FLOAT_EQ(V(PlateMargins.Y2), 8);
}

}  // namespace
}  // namespace zevo

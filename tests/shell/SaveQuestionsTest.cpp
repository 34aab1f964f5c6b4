// The save question before data is discarded (codes 38, 39 and the shut-down) and the
// questions that reset or blank the sign text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DrawingTestSupport.h"
#include "shell/SaveQuestions.h"
#include "shell/ScreenFrame.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "ui/CurrentLayer.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

namespace script = platform::script;

// What the replaced panel and form saw, and what they answer.
std::vector<std::string> g_questions;
int16_t g_answer = 0;
int16_t PanelAnswer(const std::string& question) {
    g_questions.push_back(question);
    return g_answer;
}
std::vector<std::string> g_rows;
int g_forms = 0;
uint8_t g_formExit = 8;
void RecordForm(const std::string&, TParamForm& form, int16_t count, const std::string&, int16_t, int16_t, int16_t) {
    ++g_forms;
    g_rows.clear();
    for (int i = 0; i < count; ++i) g_rows.push_back(form[static_cast<size_t>(i)].Caption.str());
    form[kParamFormFields - 1].Decimals = g_formExit;
}

class SaveQuestionsTest : public test::DrawingFolderTest {
protected:
    void SetUp() override {
        DrawingFolderTest::SetUp();
        test::OpenTestWindow(1024, 768);
        OpenMessageFile();
        MenuBarFlags = 7;
        ComputeScreenLayout();
        SaveQuestionPanelTestSeam = PanelAnswer;
        DiscardFormTestSeam = RecordForm;
        g_questions.clear();
        g_rows.clear();
        g_forms = 0;
        g_answer = 0;
        g_formExit = 8;
    }
    void DrawSomething() { SetLayer(0, test::SquareContour(10, 10, 20)); }
    void ReliefFileOf(size_t bytes) { test::WriteFileBytes(Path("RELAR0.TMR"), std::vector<uint8_t>(bytes, 7)); }
    void TextWithOneLine() { PutSignParams(SignParams, 1); }
    static std::string Msg(int16_t n, int16_t length) { return GetMessageText(n, static_cast<int16_t>(-length)); }
};

// ---- Code 39: a new drawing with the choice of what to discard ---------------------------------------

TEST_F(SaveQuestionsTest, ANewDrawingOffersTheReliefOnlyWhenItsFileIsLargerThan64Bytes) {
    DrawSomething();
    struct Case {
        size_t reliefBytes;
        std::vector<std::string> rows;
    } cases[] = {{64, {Msg(2415, 39)}}, {65, {Msg(2415, 39), Msg(2423, 39)}}};
    for (const Case& c : cases) {
        ReliefFileOf(c.reliefBytes);
        EXPECT_EQ(ChooseDataToDiscard(1) & kNewRelief, c.reliefBytes > 64 ? kNewRelief : 0) << c.reliefBytes;
        EXPECT_EQ(g_rows, c.rows) << c.reliefBytes;
    }
}

TEST_F(SaveQuestionsTest, TheDiscardFormTakesTheTickedRowsAndACancelDiscardsNothing) {
    DrawSomething();
    TextWithOneLine();
    const uint16_t all = ChooseDataToDiscard(1);
    EXPECT_EQ(all & 0x002E, 0x002E);
    EXPECT_EQ(all & kNewSignText, kNewSignText);
    EXPECT_EQ(g_rows, (std::vector<std::string>{Msg(2415, 39), Msg(2416, 39)}));
    g_formExit = 3;
    EXPECT_EQ(ChooseDataToDiscard(1), 0);
}

TEST_F(SaveQuestionsTest, Code39DiscardsWhatTheFormKeepsTicked) {
    DrawSomething();
    g_answer = kAnswerDiscard;
    script::SetDeliverOnWait(true);
    script::PressKey(platform::VK_F1);  // the layout limits panel as it is
    EXPECT_EQ(SaveBeforeQuery(1, 1), kAnswerDiscard);
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_EQ(g_forms, 1);
    EXPECT_TRUE(Layer(0).empty());
    EXPECT_EQ(CurrentLayer, 0);
}

// Nothing to save: no question, but a new drawing (codes 38 and 39) still shows the plate
// size menu; the sign jobs and the navigator (mode 1 alone, which show the menu themselves
// afterwards), the shut-down and the sign text job (mode 0) go on without it.
TEST_F(SaveQuestionsTest, AnEmptyDrawingAsksNothingButANewDrawingStillShowsThePlate) {
    const struct {
        int8_t kind;
        uint8_t mode;
        bool plate;
    } cases[] = {{1, 1 | kPlateWhenEmpty, true}, {0, 1 | kPlateWhenEmpty, true}, {0, 1, false}, {0, 0, false},
                 {-1, 2, false}};
    for (const auto& c : cases) {
        static bool plateShown;
        plateShown = false;
        script::Reset();
        script::SetDeliverOnWait(true);
        script::Check([] { plateShown = true; });
        script::PressKey(platform::VK_F1);  // the layout limits panel as it is
        EXPECT_EQ(SaveBeforeQuery(c.kind, c.mode), kAnswerDiscard) << int(c.kind) << "," << int(c.mode);
        EXPECT_TRUE(g_questions.empty());
        EXPECT_EQ(plateShown, c.plate) << int(c.kind) << "," << int(c.mode);
    }
}

// ---- Code 38 --------------------------------------------------------------------------------------------

TEST_F(SaveQuestionsTest, Code38WithOnlyASignTextAsksAboutItAndDiscardsAllButTheReliefWithoutAForm) {
    TextWithOneLine();
    ReliefFileOf(200);
    g_answer = kAnswerDiscard;
    script::SetDeliverOnWait(true);
    script::PressKey(platform::VK_F1);  // the layout limits panel as it is
    EXPECT_EQ(SaveBeforeQuery(0, 1), kAnswerDiscard);
    EXPECT_TRUE(script::BoxesShown().empty());
    ASSERT_EQ(g_questions.size(), 1u);
    EXPECT_EQ(g_questions[0], Msg(2885, 19) + "\r\n" + Msg(40, 39));
    EXPECT_EQ(g_forms, 0);
    EXPECT_FALSE(HasTextObjects());
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")).size(), 200u);
}

TEST_F(SaveQuestionsTest, TheSubjectNamesEveryKindOfDataThatIsThere) {
    DrawSomething();
    TextWithOneLine();
    g_answer = kAnswerCancel;
    EXPECT_EQ(SaveBeforeQuery(0, 1), kAnswerCancel);
    EXPECT_EQ(g_questions[0], Msg(738, 12) + " + " + Msg(2885, 19) + "\r\n" + Msg(40, 39));
    EXPECT_EQ(test::RecordBytes(Layer(0)), test::RecordBytes(test::SquareContour(10, 10, 20)));  // cancelled: nothing discarded
}

TEST_F(SaveQuestionsTest, TheActiveObjectsGoBackIntoTheirLayerBeforeTheQuestion) {
    test::WriteFileBytes(Path("VekAR1.TMP"), test::RecordBytes(test::SquareContour(10, 10, 20)));
    ActiveBufferInUse = 1;
    g_answer = 0;
    EXPECT_EQ(SaveBeforeQuery(0, 1), 0);
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_EQ(test::RecordBytes(Layer(0)), test::RecordBytes(test::SquareContour(10, 10, 20)));
}

// A save cancelled in the file dialog keeps the drawing; only a written project lets the
// data go.
TEST_F(SaveQuestionsTest, SavingDiscardsOnlyWhenTheProjectWasWritten) {
    DrawSomething();
    g_answer = kAnswerSave;
    script::FileDialogCancel();
    EXPECT_EQ(SaveBeforeQuery(0, 0), kAnswerSave);
    EXPECT_EQ(test::RecordBytes(Layer(0)), test::RecordBytes(test::SquareContour(10, 10, 20)));

    script::FileDialogAccept(WorkFolder + "Schild.SLD");
    EXPECT_EQ(SaveBeforeQuery(0, 0), kAnswerSave);
    EXPECT_TRUE(test::PosixFileExists(Path("Schild.SLD")));
    EXPECT_TRUE(Layer(0).empty());
}

// The panel of the question: save says "Ja", and the button that cancels says so; a "Nein"
// there was taken by users for "do not save" and stopped the new drawing instead.
TEST_F(SaveQuestionsTest, ThePanelSaysYesOnSaveAndCancelOnTheButtonThatCancels) {
    static std::vector<TDialogLayout> buttons;
    buttons.clear();
    // The panel tells its title, then the captions of its three buttons: the last three kept.
    DialogLaidOutTestSeam = [](const TDialogLayout& layout) {
        buttons.push_back(layout);
        if (buttons.size() > 3) buttons.erase(buttons.begin());
    };
    SaveQuestionPanelTestSeam = AskSaveDiscardOrCancel;
    DrawSomething();
    // The third button, clicked where the panel put it once it is drawn.
    script::SetDeliverOnWait(true);
    script::Check([] {
        ASSERT_EQ(buttons.size(), 3u);
        const TScreenRect& r = buttons[2].Panel;
        script::Click(script::Button::Left, (r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    });
    const int16_t answer = SaveBeforeQuery(0, 1);
    DialogLaidOutTestSeam = nullptr;
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].Texts.at(0).Text, Msg(100, 5));
    EXPECT_EQ(buttons[1].Texts.at(0).Text, Msg(609, 16));
    EXPECT_EQ(buttons[2].Texts.at(0).Text, Msg(668, 16));
    EXPECT_NE(buttons[2].Texts.at(0).Text, Msg(101, 5));
    EXPECT_EQ(answer, kAnswerCancel);
    EXPECT_EQ(test::RecordBytes(Layer(0)), test::RecordBytes(test::SquareContour(10, 10, 20)));
}

// ---- The shut-down -------------------------------------------------------------------------------------

TEST_F(SaveQuestionsTest, AtShutDownNoDiscardsEverythingWithoutAForm) {
    DrawSomething();
    TextWithOneLine();
    ReliefFileOf(500);
    script::PushBoxAnswer(test::kIdNo);
    EXPECT_EQ(SaveBeforeQuery(-1, 2), kAnswerDiscard);
    EXPECT_EQ(g_forms, 0);
    EXPECT_TRUE(g_questions.empty());  // a plain yes/no box
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text,
              DosTextToAnsi(Msg(738, 12) + ", " + Msg(2885, 19) + " + " + Msg(697, 19) + "\r\n" + Msg(40, 39)));
    EXPECT_TRUE(Layer(0).empty());
    EXPECT_FALSE(HasTextObjects());
    EXPECT_LE(test::ReadFileBytes(Path("RELAR0.TMR")).size(), 64u);
}

TEST_F(SaveQuestionsTest, AtShutDownAnEmptyDrawingAsksNothing) {
    EXPECT_EQ(SaveBeforeQuery(-1, 2), kAnswerDiscard);
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_TRUE(g_questions.empty());
}

TEST_F(SaveQuestionsTest, TheReliefIsSavedOnlyAtShutDown) {
    EXPECT_TRUE(SaveReliefAtExit(0));
    EXPECT_TRUE(SaveReliefAtExit(1));
    EXPECT_TRUE(script::BoxesShown().empty());
    // At shut-down the relief save runs the file selection: cancelled, nothing is saved;
    // a plain name chosen gets a byte copy of the working file and counts as saved.
    script::FileDialogCancel();
    EXPECT_FALSE(SaveReliefAtExit(-1));
    EXPECT_TRUE(script::BoxesShown().empty());
    ReliefFileOf(500);
    script::FileDialogAccept(WorkFolder + "Ende.hrl");
    EXPECT_TRUE(SaveReliefAtExit(-1));
    EXPECT_EQ(test::ReadFileBytes(Path("Ende.HRL")), test::ReadFileBytes(Path("RELAR0.TMR")));
    EXPECT_TRUE(script::BoxesShown().empty());
}

// Yes at shut-down saves the project; the relief, which could not be saved, stays in its
// working file byte for byte while the saved drawing is discarded.
TEST_F(SaveQuestionsTest, AtShutDownAReliefThatWasNotSavedIsKept) {
    DrawSomething();
    ReliefFileOf(500);
    const std::vector<uint8_t> relief = test::ReadFileBytes(Path("RELAR0.TMR"));
    script::PushBoxAnswer(test::kIdYes);
    script::FileDialogAccept(WorkFolder + "Ende.SLD");
    script::FileDialogCancel();  // the relief's own save
    EXPECT_EQ(SaveBeforeQuery(-1, 2), kAnswerSave);
    EXPECT_TRUE(test::PosixFileExists(Path("Ende.SLD")));
    EXPECT_TRUE(Layer(0).empty());
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), relief);
}

// ---- The sign text ----------------------------------------------------------------------------------------

TEST_F(SaveQuestionsTest, ResettingTheSignTextAsksOnlyWhenItHasLines) {
    ConfirmResetSignText();
    EXPECT_TRUE(script::BoxesShown().empty());

    TextWithOneLine();
    script::PushBoxAnswer(test::kIdNo);
    ConfirmResetSignText();
    EXPECT_TRUE(HasTextObjects());
    script::PushBoxAnswer(test::kIdYes);
    ConfirmResetSignText();
    EXPECT_FALSE(HasTextObjects());
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(Msg(3307, 39) + "\r\n" + Msg(1019, 39)));
}

}  // namespace
}  // namespace zevo

// The dialog kit's own texts (warnings, questions, the view pad) come from the message file
// of the chosen language.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/ScreenTexts.h"
#include "support/TestSupport.h"
#include "ui/EntryFields.h"
#include "ui/ErrorReporter.h"
#include "ui/GraphicToolbar.h"
#include "ui/PageRangeEntry.h"
#include "ui/Panels.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The OK is queued before ReportCalcError runs, so the box it opens finds its answer waiting.
void ReportError(int32_t code) {
    script::PushBoxAnswer(platform::IDOK);
    CalcErrorCode = code;
    ReportCalcError();
}

struct Screen {
    const char* name;
    std::function<void()> show;
    // The bytes follow Windows-1252: \xFC is the u umlaut, and the escape ends there because the
    // following t is no hex digit.
    const char* german;  // Windows code page
    const char* english;
};

const Screen kScreens[] = {
    {"wrong page list",
     [] {
         // The list 5-3 runs backwards, which has to bring up the error box; its OK is queued
         // ahead of the typed keys.
         script::PushBoxAnswer(platform::IDOK);
         std::vector<test::UserStage> stages = test::Typed("5-3");
         stages.push_back(test::Key(platform::VK_F1));
         test::QueueStages(stages);
         TPageRangeFlags flags{};
         uint8_t exitCode = 0;
         EditPageRange("", "#", flags, 5, 35, exitCode);
     },
     "Fehler in der Zahleneingabe!", "Error in the number entry!"},
    {"file drawing cancel question",
     [] {
         script::PushBoxAnswer(platform::IDNO);
         AskExitDrawing();
     },
     "Exit J/N?", "Exit Y/N?"},
    {"no tool angle", [] { ReportError(52); }, "Kein Werkzeugwinkel!", "No tool angle!"},
    {"picture format", [] { ReportError(200); }, "Dieses Bildformat wird nicht unterst\xFCtzt!",
     "This picture format is not supported!"},
    {"view pad caption",
     [] {
         // 27 is the Esc character, queued first so that the pad has a key to end on once it has
         // been drawn.
         test::QueueStages({test::Type(27)});
         int16_t choice = 0;
         RunViewPad(choice);
     },
     "Grafik", "View"},
    {"view pad whole-drawing button",
     [] {
         test::QueueStages({test::Type(27)});
         int16_t choice = 0;
         RunViewPad(choice);
     },
     "ALLES", "ALL"},
};

class ScreenTextsLanguageTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The language is chosen last, after the base set-up and the resets, so it is the one in force
    // when a screen is shown.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        ResetGraphicToolbar();
        test::SetUpDialogScreen();
        test::UseMessagesOf(GetParam());
    }
    // German is put back because the chosen message file outlives a test; after the EN run, later
    // tests would otherwise read English texts.
    void TearDown() override {
        test::UseMessagesOf("DE");
        ProgramFolderTest::TearDown();
    }
};

TEST_P(ScreenTextsLanguageTest, EachScreenShowsItsTextInTheLanguage) {
    // The parameter is turned into a std::string because == on two const char pointers would
    // compare addresses. The lambda returns an empty string since show() itself yields nothing.
    test::ExpectEachScreenInTheLanguage<Screen>(kScreens, std::string(GetParam()) == "EN", [](const Screen& s) {
        s.show();
        return std::string();
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenTextsLanguageTest, ::testing::Values("DE", "EN"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace zevo

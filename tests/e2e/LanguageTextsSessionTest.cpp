// Whole-program sessions of a user who switches the texts to English, or back to German,
// through the program menu: afterwards the program speaks that language only. The export
// and import menus' format rows, the layer hint, the yes/no letters of key fields, the
// step menu of the rhinestone photo (chosen from "Extras") and the buttons of the
// text editor's question when a changed text file is closed ("Projekt"/"Project", open
// text file) hold no word of the other language.
#include <gtest/gtest.h>

#include "e2e/LanguageMenu.h"
#include "e2e/MenuSession.h"

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "image/RhinestonePhoto.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/ShownBoxes.h"
#include "shell/PointerHints.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"
#include "ui/EntryFields.h"

namespace zevo {
namespace {

namespace script = platform::script;

struct Language {
    const char* name;
    int menuItem;           // item of the language menu
    char photoKey;          // hot key of the rhinestone photo in the "Extras" side menu
    const char* hint;       // how the layer hint begins for the current layer
    const char* yesLetter;  // the yes of a key field
    platform::BoxButtonTexts buttons;
    const char* foreign;    // words of the other language
};

const Language kLanguages[] = {
    {"English", 2, 'o', "Current layer, ", "Y", {"OK", "Cancel", "Yes", "No"},
     "Zeichen|Projekt|Drucker|Maschinensteuerung|geschl|verbunden|AktLayer|Bildabmessung|Punktabstand|Stufen|"
     "Zeige|Punktzahl|Bohrungszuordnung|Randpunkte|Gesamt|Anzahl|Abmessung|Pkt|Lade|Abbruch|ABBRUCH|Ja|Nein"},
    {"German", 1, 'h', "AktLayer, ", "J", {"OK", "Abbruch", "Ja", "Nein"},
     "Characters|Project|printer|Machine|closed|joined|Current|Picture|Spacing|levels|Show|Hole|edge|Total|Size|"
     "Load|Yes|No|Cancel"},
};

void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

const Language* g_language = nullptr;
std::string g_folder;
std::vector<std::string> g_texts;  // every text the session looked at
std::string g_hint;
std::string g_yesLetter;
platform::BoxButtonTexts g_buttons;
bool g_photoMenuSeen = false;
bool g_questionAsked = false;

void CollectShownTexts() {
    for (const TFormatMenuEntry& e : ExportFormatTable()) g_texts.push_back(FormatEntryCaption(e));
    for (const TFormatMenuEntry& e : ImportFormatTable()) g_texts.push_back(FormatEntryCaption(e));
    g_hint = LayerHintText(CurrentLayer);
    g_texts.push_back(g_hint);
    g_yesLetter = AnswerLetter('J');
}

void PlaySession() {
    test::ChooseLanguageThroughProgramMenu(g_language->menuItem);
    script::Check(CollectShownTexts);

    // The rhinestone photo's step menu: its items are read, then it is left.
    script::Check([] {
        RhinestonePhotoMenuSeam = [](TChoiceMenu& menu) {
            g_photoMenuSeen = true;
            for (const auto& item : menu.Items)
                if (!item.str().empty()) g_texts.push_back(item.str());
            menu.Choice = 0;
        };
    });
    script::FileDialogAccept(g_folder + "GREY.BMP");
    script::TypeAltChar('x');
    script::TypeChar(g_language->photoKey);

    // A text file opened from the project menu, changed and closed: the question's
    // buttons. A box the program showed before would leave its captions behind, so the
    // platform's own are put back first, as at a start that showed no box.
    script::Check([] { platform::SetBoxButtonTexts({}); });
    script::FileDialogAccept(g_folder + "NOTE.TXT");
    script::EditorSetText("changed");
    script::EditorClose();
    script::PushBoxAnswer(platform::IDNO);
    script::TypeAltChar('p');
    script::TypeChar('t');
    script::Check([] {
        g_questionAsked = !script::BoxesShown().empty() &&
                          script::BoxesShown().back().text == DosTextToAnsi(GetMessageText(3381, -39));
        g_buttons = platform::BoxButtonTextsInForce();
    });
}

class LanguageTextsSessionTest : public test::MenuSessionTest, public ::testing::WithParamInterface<Language> {
protected:
    void TearDown() override {
        RhinestonePhotoMenuSeam = nullptr;
        test::MenuSessionTest::TearDown();
    }
};

TEST_P(LanguageTextsSessionTest, AfterTheLanguageSwitchNoTextOfTheOtherLanguageIsShown) {
    const Language& language = GetParam();
    g_language = &language;
    g_folder = Folder();
    g_texts.clear();
    g_photoMenuSeen = g_questionAsked = false;
    g_buttons = {};
    test::WriteFileBytes(Path("GREY.BMP"), test::ReadFileBytes(test::FixturePath("reliefpictures/grey-0-255.bmp")));
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(2, 2, 0, 3), {0, 1, 2, 3});
    test::WriteFileText(Path("NOTE.TXT"), "note\r\n");
    RunSession(PlaySession);

    EXPECT_TRUE(g_photoMenuSeen);
    EXPECT_TRUE(g_questionAsked);
    EXPECT_EQ(g_hint.rfind(language.hint, 0), 0u) << g_hint;
    EXPECT_EQ(g_yesLetter, language.yesLetter);
    EXPECT_EQ(g_buttons.yes, language.buttons.yes);
    EXPECT_EQ(g_buttons.no, language.buttons.no);
    EXPECT_EQ(g_buttons.cancel, language.buttons.cancel);
    const std::regex foreign(std::string("\\b(") + language.foreign + ")\\b");
    for (const std::string& text : g_texts) EXPECT_FALSE(std::regex_search(text, foreign)) << text;
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTextsSessionTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevo

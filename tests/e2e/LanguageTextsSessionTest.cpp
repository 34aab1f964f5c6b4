// Whole-program sessions of a user who switches the texts to English, or back to German,
// through the program menu: afterwards the program speaks that language only. The export
// and import menus' format rows, the layer hint, the yes/no letters of key fields, the
// names of the starter tools (the layers show them), the rhinestone photo (chosen from
// "Extras": its step menu with title and help lines at every step, the warnings of steps
// chosen out of order, its forms) and the buttons of the text editor's question when a
// changed text file is closed ("Projekt"/"Project", open text file) hold no word of the
// other language; the button pictures are the language's set. A tool table filled from the
// start library while English is in use (at the start of a fresh program folder, or by
// "New drawing" after it reset the first fifty tools) gets the English starter names,
// where the library's own names are the shipped ones. "New drawing" chosen by its hot key N,
// or by a click after Esc, starts without a cancel pending: Esc and N are a cancel in a
// command's loops, not at the command wait.
#include <gtest/gtest.h>

#include "e2e/LanguageMenu.h"
#include "e2e/MenuSession.h"

#include <cstring>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "image/RhinestonePhoto.h"
#include "platform/BitmapFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/ShownBoxes.h"
#include "shell/PointerHints.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "tooltable/ToolLibrary.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/ParamForms.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr size_t kLibraryNoteBytes = 204;  // the file note in front of a library's tools

struct Language {
    const char* name;
    int menuItem;           // item of the language menu
    char photoKey;          // hot key of the rhinestone photo in the "Extras" side menu
    const char* hint;       // how the layer hint begins for the current layer
    const char* yesLetter;  // the yes of a key field
    platform::BoxButtonTexts buttons;
    const char* bitmaps;    // the picture set shown: "" the base set, or the code of the language's own
    const char* foreign;    // words of the other language
};

const Language kLanguages[] = {
    {"English", 2, 'o', "Current layer, ", "Y", {"OK", "Cancel", "Yes", "No"}, "EN",
     "Zeichen|Projekt|Drucker|Maschinensteuerung|geschl|verbunden|AktLayer|Bildabmessung|Punktabstand|Stufen?|"
     "Zeige|Punktzahl|Bohrungszuordnung|Randpunkte|Gesamt|Anzahl|Abmessung|Pkt|Lade|Abbruch|ABBRUCH|Ja|Nein|"
     "Vektor|Bestimmen|Lassen|Zuerst|Punkte|Kreise|Bohrung|Bohrungsdurchmesser|Randabstand|Randbohrungen|"
     "Schaftfraeser|Kugelfraeser|Stichel|Grad"},
    {"German", 1, 'h', "AktLayer, ", "J", {"OK", "Abbruch", "Ja", "Nein"}, "",
     "Characters|Project|printer|Machine|closed|joined|Current|Picture|Spacing|levels|Show|Hole|edge|Total|Size|"
     "Load|Yes|No|Cancel|Vector|Determine|Let|first|points|Circles|Drilling|Level|diameters?|distance|holes|"
     "End|Ball|cutter|deg"},
};

void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

const Language* g_language = nullptr;
std::string g_folder;
std::vector<std::string> g_texts;  // every text the session looked at
std::string g_hint;
std::string g_bitmaps;
bool g_languagePicture = false;  // a drawn button picture loaded by name is the language set's file
std::vector<int16_t> g_photoItems;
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
    const std::vector<TToolRecord> tools = ReadToolTable();
    for (size_t slot = 0; slot < 9 && slot < tools.size(); ++slot) g_texts.push_back(tools[slot].Name.str());
    g_bitmaps = BitmapLanguage;
    // "BOEGEN" (arcs) is drawn with letters: "BOE" in German, "ARC" in English.
    const std::string set = g_folder + "Resourc1" + g_language->bitmaps + "/BOEGEN.BMP";
    platform::Bitmap* shown = nullptr;
    LoadBitmapByName("BOEGEN", shown);
    platform::Bitmap* expected = platform::LoadBitmapFile(set);
    g_languagePicture = shown != nullptr && expected != nullptr;
    for (int y = 0; y < 16 && g_languagePicture; ++y)
        for (int x = 0; x < 16; ++x)
            if (platform::BitmapPixel(shown, x, y) != platform::BitmapPixel(expected, x, y)) g_languagePicture = false;
    if (shown) platform::DeleteBitmap(shown);
    if (expected) platform::DeleteBitmap(expected);
}

// Every text of a step-menu round: the title, the help lines and the items.
void CollectPhotoMenu(const TChoiceMenu& menu) {
    g_texts.push_back(menu.Title.str());
    if (menu.InfoLines)
        for (const auto& line : *menu.InfoLines)
            if (!line.str().empty()) g_texts.push_back(line.str());
    for (const auto& item : menu.Items)
        if (!item.str().empty()) g_texts.push_back(item.str());
}

void PlaySession() {
    test::ChooseLanguageThroughProgramMenu(g_language->menuItem);
    script::Check(CollectShownTexts);

    // The rhinestone photo: every round of the step menu is read; the steps are chosen
    // partly out of order (three warnings), the forms of spacing and levels, of the hole
    // diameters and of the centring holes are filled in, and the centring holes end it.
    script::Check([] {
        g_photoItems = {3, 2, 4, 5, 3, 8, 6, 8};
        RhinestonePhotoMenuSeam = [](TChoiceMenu& menu) {
            g_photoMenuSeen = true;
            CollectPhotoMenu(menu);
            menu.Choice = 0;
            if (!g_photoItems.empty()) {
                menu.Choice = g_photoItems.front();
                g_photoItems.erase(g_photoItems.begin());
            }
        };
        DialogLaidOutTestSeam = [](const TDialogLayout& layout) {
            for (const TDialogText& text : layout.Texts) g_texts.push_back(text.Text);
        };
    });
    for (int warning = 0; warning < 3; ++warning) script::PushBoxAnswer(platform::IDOK);
    script::FileDialogAccept(g_folder + "GREY.BMP");
    script::TypeAltChar('x');
    script::TypeChar(g_language->photoKey);
    test::TypeLine("2");                // the spacing
    test::TypeLine("4");                // the levels
    script::PressKey(platform::VK_F1);  // the hole diameters as stored
    script::PressKey(platform::VK_F1);  // the centring holes as stored
    script::Check([] {
        EXPECT_TRUE(g_photoItems.empty());
        for (const auto& box : script::BoxesShown()) g_texts.push_back(box.text);
    });

    // A text file opened from the project menu, changed and closed: the question's
    // buttons, as the language switch gave them.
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
        DialogLaidOutTestSeam = nullptr;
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
    RunSession(PlaySession, true);

    EXPECT_TRUE(g_photoMenuSeen);
    EXPECT_TRUE(g_questionAsked);
    EXPECT_EQ(g_hint.rfind(language.hint, 0), 0u) << g_hint;
    EXPECT_EQ(g_yesLetter, language.yesLetter);
    EXPECT_EQ(g_bitmaps, language.bitmaps);
    EXPECT_TRUE(g_languagePicture);
    EXPECT_EQ(g_buttons.yes, language.buttons.yes);
    EXPECT_EQ(g_buttons.no, language.buttons.no);
    EXPECT_EQ(g_buttons.cancel, language.buttons.cancel);
    const std::regex foreign(std::string("\\b(") + language.foreign + ")\\b");
    for (const std::string& text : g_texts) EXPECT_FALSE(std::regex_search(text, foreign)) << text;
}

// ---- The starter tools of a table filled while English is active ---------------------------------

// How the table comes to be filled from the start library in an English program folder.
enum class Fill { Start, NewDrawing };

struct FillCase {
    const char* name;
    Fill fill;
    const char* ownName;  // the start library's first tool renamed so (a library of the user's own), or nullptr
    std::vector<std::string> expected;  // the names of the first tools afterwards
};

const FillCase kFillCases[] = {
    // A fresh program folder: the start fills the empty table.
    {"Start", Fill::Start, nullptr, {"End mill 1mm", "End mill 2mm", "End mill 3mm", "End mill 6mm", "V-cutter 30 deg",
                                     "V-cutter 60 deg", "V-cutter 90 deg", "Ball mill 6mm", "Ball mill 3mm"}},
    // A table holding only a tool of the user's in slot 0: "New drawing" of the main side
    // menu resets the first fifty tools and the table left empty takes the library again.
    {"NewDrawing", Fill::NewDrawing, nullptr, {"End mill 1mm", "End mill 2mm", "End mill 3mm", "End mill 6mm"}},
    // A name the library's owner gave stays as it is; the shipped names beside it follow the language.
    {"OwnName", Fill::Start, "Schaftfraeser 1mm ABC", {"Schaftfraeser 1mm ABC", "End mill 2mm"}},
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> g_toolNames;

void ReadToolNames() {
    g_toolNames.clear();
    for (const TToolRecord& tool : ReadToolTable()) g_toolNames.push_back(tool.Name.str());
}

void PlayStart() { script::Check(ReadToolNames); }

void PlayNewDrawing() {
    test::WriteRecordFile(g_folder + "Layer0.TMP", test::RectangleContour(10, 10, 50, 30));
    UpdateLayerRecordCounts();
    script::Check([] { EXPECT_EQ(ReadToolTable()[1].Name.str(), "") << "the start filled the table already"; });
    script::TypeChar('n');
    // The save question: its middle button discards the drawing.
    const int cx = (GraphicArea.X1 + GraphicArea.X2) / 2, cy = (GraphicArea.Y1 + GraphicArea.Y2) / 2;
    script::Click(script::Button::Left, cx, cy + 42);
    script::PressKey(platform::VK_F1);  // the layout limits that follow: confirmed
    script::Check(ReadToolNames);
}

class EnglishStarterToolsSessionTest : public test::MenuSessionTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(EnglishStarterToolsSessionTest, ATableFilledFromTheStartLibraryInEnglishGetsTheEnglishNames) {
    const FillCase& c = GetParam();
    g_folder = Folder();
    g_toolNames.clear();
    for (const auto& [from, to] : {std::pair{"ZEVO_EN.TX0", kMessageFile}, std::pair{"ZEVOEN.TXT", kMenuTextFile}})
        std::filesystem::copy_file(Path(from), Path(to), std::filesystem::copy_options::overwrite_existing);
    if (c.ownName) {
        std::vector<uint8_t> library = test::ReadFileBytes(Path(kStartToolLibrary));
        TToolRecord first{};
        ASSERT_GE(library.size(), kLibraryNoteBytes + sizeof first);
        std::memcpy(static_cast<void*>(&first), library.data() + kLibraryNoteBytes, sizeof first);
        first.Name = c.ownName;
        std::memcpy(library.data() + kLibraryNoteBytes, &first, sizeof first);
        test::WriteFileBytes(Path(kStartToolLibrary), library);
    }
    if (c.fill == Fill::NewDrawing) {
        LoadParamStore();
        TToolRecord mine{};
        DefaultToolRecord(mine, 0);
        mine.Name = "Mine";
        mine.WSt = 12;
        StoreToolRecord(mine, 0);
        SaveParamStore();
        ResetParamStore();
    }
    RunSession(c.fill == Fill::Start ? PlayStart : PlayNewDrawing);
    ASSERT_GE(g_toolNames.size(), c.expected.size()) << "the tool table was not read";
    for (size_t slot = 0; slot < c.expected.size(); ++slot) EXPECT_EQ(g_toolNames[slot], c.expected[slot]) << slot;
}

// ---- No cancel left behind by the command wait ------------------------------------------------

// How "New drawing" is chosen at the command wait: by its hot key N, or by a click on its
// line after Esc put the picked objects back. Both keys are a cancel in a command's loops.
struct ChoiceCase {
    const char* name;
    bool escapeFirst;
};

const ChoiceCase kChoiceCases[] = {{"HotKey", false}, {"EscapeThenClick", true}};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

const ChoiceCase* g_choice = nullptr;
std::vector<int32_t> g_pendingAtWaits;  // the error code at each wait of the command

void NotePendingCode() { g_pendingAtWaits.push_back(CalcErrorCode); }

void PlayNewDrawingAfterAKey() {
    test::WriteRecordFile(g_folder + "Layer0.TMP", test::RectangleContour(10, 10, 50, 30));
    UpdateLayerRecordCounts();
    if (g_choice->escapeFirst) {
        script::TypeChar(1);  // Ctrl+A: the whole layer picked
        script::TypeChar(27);
        constexpr int kNewDrawingItem = 5;
        script::Click(script::Button::Left, SideMenuArea.X1 + 40,
                      SideMenuArea.Y1 + kSideMenuItemPitch * (kNewDrawingItem + 1) + 8);
    } else {
        script::TypeChar('n');
    }
    // The save question, its middle button discarding the drawing; the layout limits that
    // follow, confirmed; and the command wait after the command.
    script::Check(NotePendingCode);
    const int cx = (GraphicArea.X1 + GraphicArea.X2) / 2, cy = (GraphicArea.Y1 + GraphicArea.Y2) / 2;
    script::Click(script::Button::Left, cx, cy + 42);
    script::Check(NotePendingCode);
    script::PressKey(platform::VK_F1);
    script::Check(NotePendingCode);
}

class CancelCodeSessionTest : public test::MenuSessionTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(CancelCodeSessionTest, TheCommandChosenAfterEscOrNSeesNoCancel) {
    g_choice = &GetParam();
    g_folder = Folder();
    g_pendingAtWaits.clear();
    RunSession(PlayNewDrawingAfterAKey);
    EXPECT_EQ(g_pendingAtWaits, (std::vector<int32_t>{0, 0, 0}));
    const std::string log = test::ReadFileText(Path(kEventLogFile));
    EXPECT_NE(log.find("Neue Zeichnung"), std::string::npos) << log;
    EXPECT_EQ(log.find("AbbruchEsc"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Choices, CancelCodeSessionTest, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Fills, EnglishStarterToolsSessionTest, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTextsSessionTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevo

// The language switch: prepared file sets copied whole over the working files in
// WorkFolder, the language menu offering every language with one file of its set, and
// the menu variants.
#include "shell/LanguageSwitch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "platform/BitmapFiles.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "tooltable/ToolLibrary.h"

namespace zevo {
namespace {

namespace script = platform::script;
namespace fs = std::filesystem;

// Menus open at (CursorX, CursorY - 32); one that would leave the screen on the right is
// moved left to end at ScreenWidth - 1, and its items end 5 pixels inside that edge. With
// a caption, item i is centred at y top + 24 + 4 + 21 (i - 1) + 10.
constexpr int kMenuLeft = 1000;
constexpr int kMenuTop = 120;
int ItemX() { return ScreenWidth - 11; }
int ItemY(int item, int top = kMenuTop) { return top + 24 + 4 + 21 * (item - 1) + 10; }

class LanguageSwitchTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        LoadParamStore();
        OpenMessageFile();
        CursorX = kMenuLeft;
        CursorY = kMenuTop + 32;
    }
    void TearDown() override {
        CloseMessageFile();
        ProgramFolderTest::TearDown();
    }

    // Picks item `item` of the menu about to open.
    // The variant menu opens 16 pixels higher (CursorY - 48).
    static void ChooseItem(int item, int top = kMenuTop) {
        script::MoveMouse(ItemX(), ItemY(item, top));
        script::TypeChar('\r');
    }
    std::vector<uint8_t> Bytes(const std::string& name) { return test::ReadFileBytes(Path(name)); }
    static int16_t StoredVariant() {
        uint8_t s3[120] = {};
        ReadParamSection(kScreenSection, s3, sizeof s3);
        return static_cast<int16_t>(s3[108] | s3[109] << 8);
    }
    static int16_t StoredLanguage() {
        TGeneralSettings g{};
        ReadParamSection(kGeneralSection, &g, sizeof g);
        return g.NcSetting;
    }
};

TEST_F(LanguageSwitchTest, ACaptionIsItsOwnRecordWhateverLengthIsAskedFor) {
    struct Case {
        int16_t number;
        int length;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {1148, 49, "Neue Zeichnung", "New drawing"},  // the next record starts "Zeichnung" / "Open"
        {2819, 49, "deutsch", "German"},              // the next record is the next language
        {1251, 49, "Programm", "Program"},            // the next record starts "Navigator"
        {1155, 39, "Startbild", "Start screen"},
        {1152, 39, "Startbild beim Programmstart zeigen", "Show the start screen at start"},
        {363, 8, "ein", "on"},
        {1148, 4, "Neue", "New"},  // trailing blanks dropped
        {1148, 0, "", ""},
    };
    for (const char* code : {"DE", "EN"}) {
        test::UseMessagesOf(code);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(code) + " " + std::to_string(c.number) + "/" + std::to_string(c.length));
            const std::string text = MessageCaption(c.number, c.length);
            EXPECT_EQ(text, std::string(code) == "DE" ? c.german : c.english);
            EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        }
    }
    CloseMessageFile();
}

TEST_F(LanguageSwitchTest, EnglishAndBackToGermanReplaceMessagesMenusAndHelp) {
    const std::string germanYes = GetMessageText(100, -39);
    SwitchLanguage("EN");
    EXPECT_EQ(Bytes("ZEVO.TX0"), Bytes("ZEVO_EN.TX0"));
    EXPECT_EQ(Bytes("ZEVO.TXT"), Bytes("ZEVOEN.TXT"));
    EXPECT_EQ(Bytes("H4Help.TXT"), Bytes("H4HELPEN.TXT"));
    EXPECT_EQ(GetMessageText(100, -39), "Yes");
    SwitchLanguage("DE");
    EXPECT_EQ(Bytes("ZEVO.TX0"), Bytes("ZEVO_DE.TX0"));
    EXPECT_EQ(Bytes("ZEVO.TXT"), Bytes("ZEVODE.TXT"));
    EXPECT_EQ(GetMessageText(100, -39), germanYes);
    EXPECT_EQ(germanYes, "Ja");
}

// Under a read-only install the working files are WorkFolder's: the switch writes
// there, the program folder's files stay, and the choice holds when the files are opened
// again at the next start.
TEST_F(LanguageSwitchTest, TheWorkingFilesOfWorkFolderCarryTheChoice) {
    const std::string work = Folder() + "work/";
    fs::create_directory(work);
    for (const char* name : {kMessageFile, kMenuTextFile, kHelpTextFile}) fs::copy_file(Path(name), work + name);
    const auto programMessages = Bytes("ZEVO.TX0");
    WorkFolder = platform::ToProgramNotation(work);
    SwitchLanguage("EN");
    EXPECT_EQ(Bytes("ZEVO.TX0"), programMessages);
    EXPECT_EQ(test::ReadFileBytes(work + "ZEVO.TX0"), Bytes("ZEVO_EN.TX0"));
    CloseMessageFile();
    OpenMessageFile();
    EXPECT_EQ(GetMessageText(100, -39), "Yes");
}

TEST_F(LanguageSwitchTest, ALanguageWithOnlyItsHelpFileIsOfferedAndChangesOnlyTheHelp) {
    test::WriteFileText(Path("H4HELPIT.TXT"), "#0001\r\nAiuto italiano\r\n");
    EXPECT_TRUE(LanguageFilesExist("IT"));
    EXPECT_FALSE(LanguageFilesExist("FR"));
    const auto messages = Bytes("ZEVO.TX0");
    const auto menus = Bytes("ZEVO.TXT");
    // Offered: Deutsch, Englisch, Italienisch.
    ChooseItem(3);
    EXPECT_TRUE(ChooseLanguage());
    EXPECT_EQ(Bytes("H4Help.TXT"), Bytes("H4HELPIT.TXT"));
    EXPECT_EQ(Bytes("ZEVO.TX0"), messages);
    EXPECT_EQ(Bytes("ZEVO.TXT"), menus);
    EXPECT_EQ(StoredLanguage(), 4);
    EXPECT_EQ(LanguageIndex, 4);
    EXPECT_EQ(StoredVariant(), 0);
}

// The languages without a message of their own once showed their German names in every
// language.
TEST_F(LanguageSwitchTest, TheLanguageMenuNamesTheLanguagesInTheChosenOne) {
    for (const char* code : {"TY", "RU", "PL", "Pt", "ES", "00"})
        test::WriteFileText(Path(std::string("ZEVO") + code + ".TXT"), "menu texts of the language");
    const struct {
        const char* language;
        std::vector<std::string> names;  // Windows code page
    } cases[] = {{"DE", {"t\xFCrkisch", "russisch", "polnisch", "portugis.", "spanisch", "Neu"}},
                 {"EN", {"Turkish", "Russian", "Polish", "Portuguese", "Spanish", "New"}}};
    for (const auto& c : cases) {
        test::UseMessagesOf(c.language);
        std::string drawn;
        script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text + "|"; });
        script::TypeChar(27);
        EXPECT_FALSE(ChooseLanguage());
        script::SetTextDrawnWatcher({});
        for (const std::string& name : c.names)
            EXPECT_NE(drawn.find(name), std::string::npos) << c.language << ": " << name << " in " << drawn;
    }
    test::UseMessagesOf("DE");
}

TEST_F(LanguageSwitchTest, ATinyFileDoesNotCount) {
    test::WriteFileText(Path("ZEVO_FR.TX0"), "0123456789");
    EXPECT_FALSE(LanguageFilesExist("FR"));
    test::WriteFileText(Path("ZEVO_FR.TX0"), "0123456789A");
    EXPECT_TRUE(LanguageFilesExist("FR"));
}

TEST_F(LanguageSwitchTest, ACancelledMenuChangesNothing) {
    const auto messages = Bytes("ZEVO.TX0");
    script::TypeChar(27);
    EXPECT_FALSE(ChooseLanguage());
    EXPECT_EQ(Bytes("ZEVO.TX0"), messages);
    EXPECT_EQ(LanguageIndex, 0);
}

TEST_F(LanguageSwitchTest, CopiesAreWholeAtBlockBoundaries) {
    for (size_t size : {size_t{0}, size_t{64999}, size_t{65000}, size_t{65001}, size_t{130000}}) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + size);
        test::WriteFileBytes(Path("quelle.bin"), bytes);
        test::WriteFileBytes(Path("ziel.bin"), {1, 2, 3});
        EXPECT_TRUE(CopyFileBlocks(WorkFolder + "quelle.bin", WorkFolder + "ziel.bin")) << size;
        EXPECT_EQ(Bytes("ziel.bin"), bytes) << size;
    }
    // A source that cannot be read leaves the target as it was.
    EXPECT_FALSE(CopyFileBlocks(WorkFolder + "fehlt.bin", WorkFolder + "ziel.bin"));
    EXPECT_EQ(Bytes("ziel.bin").size(), 130000u);
}

TEST_F(LanguageSwitchTest, AVariantCopiesTheDashFileWhenBothArePresent) {
    fs::copy_file(Path("ZEVOEN.TXT"), Path("ZEVO-S.TXT"));
    fs::copy_file(Path("ZEVODE.TXT"), Path("ZEVO_S.TXT"));
    EXPECT_TRUE(MenuVariantExists("-S"));
    // Offered: the standard (ZEVODE.TXT), sign making, then the help item.
    ChooseItem(2, kMenuTop - 16);
    ChooseMenuVariant();
    EXPECT_EQ(Bytes("ZEVO.TXT"), Bytes("ZEVO-S.TXT"));
    EXPECT_EQ(StoredVariant(), 1);
}

TEST_F(LanguageSwitchTest, WithoutVariantsMessage3542IsShown) {
    script::PushBoxAnswer(platform::IDOK);
    ChooseMenuVariant();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
}

// The starter tools as the first start put them in, one of them renamed by the user: a
// switch gives the others the names of the new language and back; the user's name stays,
// and so does a slot the starter library does not fill.
TEST_F(LanguageSwitchTest, TheStarterToolsTheUserLeftTakeTheNamesOfTheLanguage) {
    ASSERT_TRUE(LoadStartToolsIntoEmptyTable());
    TToolRecord mine = ReadToolTable()[2];
    mine.Name = "Mein 3er";
    StoreToolRecord(mine, 2);
    const std::string empty = ReadToolTable()[9].Name.str();
    struct Case {
        size_t slot;
        std::string german, english;
    };
    const Case cases[] = {
        {0, "Schaftfraeser 1mm", "End mill 1mm"},
        {2, "Mein 3er", "Mein 3er"},
        {4, "V-Stichel 30 Grad", "V-cutter 30 deg"},
        {8, "Kugelfraeser 3mm", "Ball mill 3mm"},
        {9, empty, empty},
    };
    SwitchLanguage("EN");
    for (const Case& c : cases) EXPECT_EQ(ReadToolTable()[c.slot].Name.str(), c.english) << c.slot;
    SwitchLanguage("DE");
    for (const Case& c : cases) EXPECT_EQ(ReadToolTable()[c.slot].Name.str(), c.german) << c.slot;
}

bool SamePicture(const std::string& name, const std::string& file) {
    platform::Bitmap* shown = nullptr;
    LoadBitmapByName(name, shown);
    platform::Bitmap* expected = platform::LoadBitmapFile(file);
    bool same = shown != nullptr && expected != nullptr;
    for (int y = 0; y < 16 && same; ++y)
        for (int x = 0; x < 16 && same; ++x)
            same = platform::BitmapPixel(shown, x, y) == platform::BitmapPixel(expected, x, y);
    if (shown) platform::DeleteBitmap(shown);
    if (expected) platform::DeleteBitmap(expected);
    return same;
}

// The drawn button pictures carry letters: English shows the English set of both picture
// folders, German the base set; a folder the language has no set of shows the base one.
TEST_F(LanguageSwitchTest, TheButtonPicturesAreTheSetOfTheLanguage) {
    test::CopyPictureFolders(Folder());
    // "BOEGEN" (arcs) is "BOE" in German and "ARC" in English; "_ARBEITSRAHMEN" (the work
    // frame) is "ARB" and "FRM".
    ASSERT_NE(Bytes("Resourc1/BOEGEN.BMP"), Bytes("Resourc1EN/BOEGEN.BMP"));
    ASSERT_NE(Bytes("Resourc0/ARBEITSRAHMEN.BMP"), Bytes("Resourc0EN/ARBEITSRAHMEN.BMP"));
    SwitchLanguage("EN");
    EXPECT_EQ(BitmapLanguage, "EN");
    EXPECT_TRUE(SamePicture("BOEGEN", Path("Resourc1EN/BOEGEN.BMP")));
    EXPECT_TRUE(SamePicture("_ARBEITSRAHMEN", Path("Resourc0EN/ARBEITSRAHMEN.BMP")));
    SwitchLanguage("DE");
    EXPECT_EQ(BitmapLanguage, "");
    EXPECT_TRUE(SamePicture("BOEGEN", Path("Resourc1/BOEGEN.BMP")));
    EXPECT_TRUE(SamePicture("_ARBEITSRAHMEN", Path("Resourc0/ARBEITSRAHMEN.BMP")));
    fs::remove_all(Path("Resourc0EN"));
    SwitchLanguage("EN");
    EXPECT_EQ(BitmapLanguage, "EN");
    EXPECT_TRUE(SamePicture("BOEGEN", Path("Resourc1EN/BOEGEN.BMP")));
    EXPECT_TRUE(SamePicture("_ARBEITSRAHMEN", Path("Resourc0/ARBEITSRAHMEN.BMP")));
}

}  // namespace
}  // namespace zevo

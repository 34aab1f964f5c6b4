/*
 * Drives the quick import and export menus and the command dispatch without a user. A hook stands
 * in for the running of a menu: it keeps a copy of the menu and answers with the next queued
 * number, while file dialogs, keys and message boxes are scripted apart from it. A test therefore
 * queues its choices and answers first, calls a menu function, and then looks at the remembered
 * codes, the menus shown and the boxes. The queue and the list of menus are static and outlive a
 * test, so the fixture empties them before each of its tests.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "exchange/ImportExportDispatcher.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The scripted menu: each run takes the next choice and keeps what the menu offered.
std::deque<int16_t>& Choices() {
    static std::deque<int16_t> choices;
    return choices;
}
std::vector<TChoiceMenu>& MenusShown() {
    static std::vector<TChoiceMenu> menus;
    return menus;
}
// The menu is kept before the queue is checked, so an unexpected menu still shows up in the list.
// When the queue is empty the assertion returns from here with Choice as the caller set it.
void ScriptedMenu(TChoiceMenu& menu) {
    MenusShown().push_back(menu);
    ASSERT_FALSE(Choices().empty()) << "a menu more than the script expects";
    // Choices count from 1 while Items counts from 0, so 4 picks Items[3]; 0 cancels.
    menu.Choice = Choices().front();
    Choices().pop_front();
}

class ImportExportDispatcherTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        Choices().clear();
        MenusShown().clear();
        RunExchangeMenuTestSeam = ScriptedMenu;
    }
    void TearDown() override {
        // The hook is a global pointer; left set, it would go on answering menus after this
        // fixture is gone.
        RunExchangeMenuTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Copies the three codes into a vector, which can be compared whole and is printed readably
    // when a check fails.
    static std::vector<int16_t> Codes(const TRememberedCodes& c) { return {c[0], c[1], c[2]}; }
};

// An entry's text is a caption of 19 characters followed by the code in four, which gives the
// length of 23 checked below.
TEST(FormatTablesTest, EachEntryCarriesItsCodeInCharacters20To23) {
    const TImportFormatTable imports = ImportFormatTable();
    EXPECT_EQ(FormatEntryCode(imports[0]), 3002);
    EXPECT_EQ(FormatEntryCode(imports[4]), 3008);
    EXPECT_EQ(FormatEntryCode(imports[18]), 3030);
    EXPECT_EQ(FormatEntryCaption(imports[6]), "DXF  *.DXF         ");
    EXPECT_EQ(imports[6].Text.len, 23);
    EXPECT_EQ(imports[6].Zero, 0);
    // Too long a caption is cut to 19 characters so that the code keeps its place, and a code of
    // one digit still reads back as 7.
    const TFormatMenuEntry odd = MakeFormatEntry("A caption far longer than nineteen", 7);
    EXPECT_EQ(FormatEntryCode(odd), 7);
    EXPECT_EQ(FormatEntryCaption(odd), "A caption far longe");
}

// The expected captions are German, so this relies on the language in force after the fixture's
// set-up. Both are filled with spaces to the 19 characters of the other captions.
TEST_F(ImportExportDispatcherTest, TheExportTableTakesTheAidsAndAutoExportCaptionsFromTheMessages) {
    const TExportFormatTable exports = ExportFormatTable();
    EXPECT_EQ(FormatEntryCode(exports[24]), 3193);
    EXPECT_EQ(FormatEntryCaption(exports[24]), "Exporthilfen       ");
    EXPECT_EQ(FormatEntryCode(exports[21]), 3112);
    EXPECT_EQ(FormatEntryCaption(exports[21]), "ISO Auto-Export    ");
}

// Starts from the default codes. Remembering the code already in front changes nothing.
TEST_F(ImportExportDispatcherTest, ExportsMoveToTheFrontOfTheRememberedCodes) {
    EXPECT_EQ(Codes(ReadRememberedExports()), (std::vector<int16_t>{3107, 3106, 3193}));
    RememberExportCode(3107);
    EXPECT_EQ(Codes(ReadRememberedExports()), (std::vector<int16_t>{3107, 3106, 3193}));
    // A new code pushes the last one out: 3104 gives 3104, 3107, 3106 and drops 3193; 3102 then
    // gives 3102, 3104, 3107 and drops 3106.
    RememberExportCode(3104);
    RememberExportCode(3102);
    EXPECT_EQ(Codes(ReadRememberedExports()), (std::vector<int16_t>{3102, 3104, 3107}));
    RememberExportCode(3104);  // the second comes to the front
    EXPECT_EQ(Codes(ReadRememberedExports()), (std::vector<int16_t>{3104, 3102, 3107}));
}

// Imports differ from exports here: a code already in the list is not moved, so 3008 stays second.
// Only a new one goes to the front, and 3018 pushes out 3026.
TEST_F(ImportExportDispatcherTest, ARememberedImportKeepsItsPlace) {
    EXPECT_EQ(Codes(ReadRememberedImports()), (std::vector<int16_t>{3006, 3008, 3026}));
    RememberImportCode(3008);
    EXPECT_EQ(Codes(ReadRememberedImports()), (std::vector<int16_t>{3006, 3008, 3026}));
    RememberImportCode(3018);
    EXPECT_EQ(Codes(ReadRememberedImports()), (std::vector<int16_t>{3018, 3006, 3008}));
}

TEST_F(ImportExportDispatcherTest, TheQuickExportMenuWritesSeveralFormatsAndRemembersThem) {
    // Full menu: DXF (item 11), then EPS (item 6); cancel it; cancel the quick menu.
    Choices() = {4, 11, 6, 0, 0};
    script::FileDialogCancel();              // the DXF export asks for its file first
    script::SetDeliverOnWait(true);
    script::TypeChar(27);                    // the EPS export asks for its options first
    ShowQuickExportMenu(WorkFolder + "VekAR1.TMP");
    // A format is remembered even though its export was cancelled. DXF (3104) was chosen first and
    // EPS (3102) after it, so EPS stands in front.
    EXPECT_EQ(Codes(ReadRememberedExports()), (std::vector<int16_t>{3102, 3104, 3107}));
    // One menu for each queued choice: the quick menu, the full menu three times, and the quick
    // menu again.
    ASSERT_EQ(MenusShown().size(), 5u);
    const TChoiceMenu& quick = MenusShown()[0];
    EXPECT_EQ(quick.Items[0].str(), "DIN/ISO            ");
    EXPECT_EQ(quick.Items[1].str(), "LG1Obj *.LG1       ");
    EXPECT_EQ(quick.Items[2].str(), "Exporthilfen       ");
    EXPECT_EQ(quick.PictureFile.str(), "ExportBild");
    // The quick menu offers the new order when it opens again.
    EXPECT_EQ(MenusShown()[4].Items[0].str(), "EPS *.EPS          ");
    // Both writers ran and were cancelled at their first question.
    EXPECT_EQ(script::FileDialogsShown().size(), 1u);
    EXPECT_TRUE(test::Boxes().empty());
    EXPECT_EQ(CommandCode, 0);
}

TEST_F(ImportExportDispatcherTest, AQuickImportOfARememberedCodeKeepsTheOrder) {
    test::WriteFileText(Path("Layer0.TMP"), "");
    // Item 2 is the second remembered code, so the number to queue depends on the default order
    // 3006, 3008, 3026.
    Choices() = {2};  // 3008 HP-GL, whose file choice is cancelled
    script::FileDialogCancel();
    // The chosen code is returned even when the import itself is cancelled at its file dialog.
    EXPECT_EQ(ShowQuickImportMenu(true), 3008);
    EXPECT_EQ(Codes(ReadRememberedImports()), (std::vector<int16_t>{3006, 3008, 3026}));
    EXPECT_EQ(script::FileDialogsShown().size(), 1u);
    EXPECT_TRUE(test::Boxes().empty());
    EXPECT_EQ(CommandCode, 0);
}

// With false the chosen code is only returned and remembered, so no file dialog answer is queued.
// 3018 is new to the list and pushes out 3026.
TEST_F(ImportExportDispatcherTest, TheFullImportMenuRemembersANewCode) {
    Choices() = {4, 6};  // all formats, Windows WMF
    EXPECT_EQ(ShowQuickImportMenu(false), 3018);
    EXPECT_EQ(Codes(ReadRememberedImports()), (std::vector<int16_t>{3018, 3006, 3008}));
    EXPECT_TRUE(test::Boxes().empty());  // not run
}

// The last item of the quick menus, "all formats", stands whole in either language.
TEST_F(ImportExportDispatcherTest, TheAllFormatsItemStandsWholeInEitherLanguage) {
    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        test::UseMessagesOf(language);
        // Without this the second language would find four menus instead of two.
        MenusShown().clear();
        // One cancel for the import menu and one for the export menu.
        Choices() = {0, 0};
        ShowQuickImportMenu(false);
        ShowQuickExportMenu("");
        std::string whole = GetMessageText(383, -39);
        // The menu item carries the text without leading spaces. If the text held nothing but
        // spaces, the search would give npos and the erase would leave an empty string.
        whole.erase(0, whole.find_first_not_of(' '));
        ASSERT_EQ(MenusShown().size(), 2u);
        for (const TChoiceMenu& menu : MenusShown()) EXPECT_EQ(menu.Items[3].str(), whole);
    }
}

TEST_F(ImportExportDispatcherTest, AFreshMemoryOffersEmptyItemsThatTheDispatcherDoesNotHandle) {
    TExportSettings s{};
    // The section is read, changed and written back whole, so the settings beside the codes keep
    // their values.
    ReadParamSection(kExportProgramSection, &s, sizeof s);
    for (int i = 0; i < 7; ++i) s.CommandCodes[i] = 0;
    WriteParamSection(kExportProgramSection, &s, sizeof s);
    Choices() = {1};
    // Item 1 now stands for code 0: choosing it returns 0 and shows no box, although true asks for
    // the import to be run.
    EXPECT_EQ(ShowQuickImportMenu(true), 0);
    EXPECT_TRUE(MenusShown()[0].Items[0].empty());
    EXPECT_TRUE(test::Boxes().empty());
}

struct HandledCase {
    uint16_t code;
    bool handled;
};

// Joins the fixture to the parameter interface, so each code runs as a test of its own with fresh
// folders and queues.
class DispatchCodeTest : public ImportExportDispatcherTest, public ::testing::WithParamInterface<HandledCase> {};

TEST_P(DispatchCodeTest, HandlesExactlyTheCodesOfItsTables) {
    const std::string file = WorkFolder + "VekAR1.TMP";
    // The file starts empty, so a single byte written by the dispatcher would show in the last
    // check.
    test::WriteFileBytes(Path("VekAR1.TMP"), {});
    // The dispatcher takes the code from this global, not from an argument; its result tells
    // whether it handled the code.
    CommandCode = GetParam().code;
    EXPECT_EQ(RunImportExportCommand(file, false), GetParam().handled);
    // 3123 and the codes not handled write nothing and show nothing.
    EXPECT_TRUE(test::Boxes().empty());
    EXPECT_TRUE(test::ReadFileBytes(Path("VekAR1.TMP")).empty());
}

// The generator names each case after its code, such as Code3123; the names must differ, so a code
// can be listed only once.
INSTANTIATE_TEST_SUITE_P(Table, DispatchCodeTest,
                         ::testing::Values(HandledCase{3123, true}, HandledCase{3114, false},
                                           HandledCase{3116, false}, HandledCase{3135, false},
                                           HandledCase{3196, false}, HandledCase{3004, false},
                                           HandledCase{3010, false}, HandledCase{3250, false}),
                         [](const auto& info) { return "Code" + std::to_string(info.param.code); });

}  // namespace
}  // namespace zevo

// The hand-over settings: the "Auto - Export" menu and its short form, and the settings
// menus of the controller programs with what they store in the NC parameter block.
#include "nc/HandOverSettings.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/WinPcNcPath.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/UserSettings.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// A menu as it was shown: its title, and items and styles up to the last non-empty one.
struct ShownMenu {
    std::string title;
    std::vector<std::string> items;
    std::vector<int> styles;
};

// Answers the tests queue for the menus to come, taken from the front, one per menu shown. A menu
// that is shown again after a choice takes another answer, so a run normally ends with 0.
std::deque<int16_t> g_choices;
std::vector<ShownMenu> g_shown;

// Stands in for the user through RunHandOverMenuTestSeam. The menu is recorded before the queue is
// checked, so an unexpected menu still shows up in g_shown. With an empty queue the assertion
// leaves this function and menu.Choice stays as the caller set it.
void AnswerMenu(TChoiceMenu& menu) {
    ShownMenu shown{menu.Title.str(), {}, {}};
    // The first empty item ends the record, so an item behind a gap would not be seen. Item i and
    // its style go in together, which keeps both vectors the same length.
    for (int i = 0; i < kChoiceMenuItems && !menu.Items[i].empty(); ++i) {
        shown.items.push_back(menu.Items[i].str());
        shown.styles.push_back(menu.ItemStates[i]);
    }
    g_shown.push_back(shown);
    ASSERT_FALSE(g_choices.empty()) << "menu \"" << shown.title << "\" shown with no answer left";
    menu.Choice = g_choices.front();
    g_choices.pop_front();
}

class HandOverSettingsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        // The base set-up has to run before this, because the settings folder is put under
        // Folder(). Recorded settings such as the WinPC-NC path then stay within the test's own
        // folder.
        platform::SetUserSettingsFolder(Folder() + "config");
        g_choices.clear();
        g_shown.clear();
        RunHandOverMenuTestSeam = AnswerMenu;
    }
    void TearDown() override {
        RunHandOverMenuTestSeam = nullptr;
        // A leftover answer means that fewer menus were shown than the test planned for, which the
        // checks on stored values alone could miss.
        EXPECT_TRUE(g_choices.empty()) << "menu answers left over";
        ProgramFolderTest::TearDown();
    }
    // Reads the whole parameter block, changes it and writes it back, so fields the test does not
    // touch keep their values. The plain function pointer takes lambdas without captures; tests
    // that store a local value therefore read and write the block themselves.
    static void Edit(void (*edit)(TNcParamBlock&)) {
        TNcParamBlock b = ReadNcParamBlock();
        edit(b);
        WriteNcParamBlock(b);
    }
    // Appends to what is already queued. Choices count from 1 for the first item, while the index
    // into ShownMenu::items counts from 0; choice 0 closes the menu.
    static void Answer(std::initializer_list<int16_t> choices) { g_choices.insert(g_choices.end(), choices); }
    // An existing program file in the folder.
    std::string Program(const std::string& name) {
        const std::string path = Folder() + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        test::WriteFileText(path, "#!/bin/sh\n");
        return path;
    }
};

// The byte that replaces the words "Program: " or "Data: " in front of a name once it counts as
// found, as the expected items of the BEAMICON menu show.
constexpr char kMark = '\x88';

// A name as the file dialog gives it: in the program's notation.
std::string Chosen(std::string posixPath) {
    // "/tmp/a" becomes "\tmp\a". Names a test writes straight into the block keep their slashes
    // and are compared without this step.
    for (char& c : posixPath)
        if (c == '/') c = '\\';
    return posixPath;
}

TEST_F(HandOverSettingsTest, TheCurrentTargetIsMarkedAndItemOneStoresNoHandOverWithoutSettings) {
    Edit([](TNcParamBlock& b) { b.AutoExportMode = 3; });
    Answer({1});
    RunAutoExportMenu();
    ASSERT_EQ(g_shown.size(), 1u);  // no settings menu opened
    const ShownMenu& m = g_shown[0];
    EXPECT_EQ(m.items, (std::vector<std::string>{"Auto - Export", "isel - Editask", "Charlyrobot GPilote",
                                                 "isel - REMOTE", "WinPC-NC + DIN/ISO", "WinPC-NC + HPGL",
                                                 "BEAMICON", "Mach3"}));
    // Item index and mode agree: mode 3 marks index 3, "isel - REMOTE", which a user picks as
    // choice 4. The other items carry the plain style 1.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.styles[static_cast<size_t>(i)], i == 3 ? kItemMarked : 1) << i;
    // The unary plus makes a value of its own from the field, so EXPECT_EQ does not bind a
    // reference to the member inside the temporary block.
    EXPECT_EQ(+ReadNcParamBlock().AutoExportMode, 0);
}

TEST_F(HandOverSettingsTest, EachTargetStoresItsModeAndOpensItsSettings) {
    const struct {
        int16_t item;
        const char* title;
    } cases[] = {{2, "isel - ncp - Export"},   {3, "GPilote - Export"},  {4, "isel - REMOTE - Export"},
                 {5, "WinPC-NC - Export"},     {6, "WinPC-NC - Export"}, {7, "BEAMICON - Export"},
                 {8, "Mach3 - Export"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        g_shown.clear();
        // The first answer picks the target, the 0 closes the settings menu it opens. Choice 8 for
        // example stores mode 7 and shows "Mach3 - Export".
        Answer({c.item, 0});
        // Both WinPC-NC targets open the same settings, which ask a question as long as no program
        // is stored. The No given for item 5 leaves the path empty, so item 6 asks again and needs
        // an answer too.
        if (c.item == 5 || c.item == 6) script::PushBoxAnswer(platform::IDNO);  // no search for WinPC-NC
        RunAutoExportMenu();
        ASSERT_EQ(g_shown.size(), 2u);
        EXPECT_EQ(g_shown[1].title, c.title);
        EXPECT_EQ(+ReadNcParamBlock().AutoExportMode, c.item - 1);
    }
}

TEST_F(HandOverSettingsTest, AutoExportIsOffOnlyWithoutTarget) {
    // Mode 0 is the one value that counts as off; 1, 5 and 7 are samples from the start, middle
    // and end of the targets.
    for (int16_t mode : {0, 1, 5, 7}) {
        TNcParamBlock b = ReadNcParamBlock();
        b.AutoExportMode = mode;
        WriteNcParamBlock(b);
        EXPECT_EQ(IsAutoExportOff(), mode == 0) << mode;
    }
}

TEST_F(HandOverSettingsTest, CancellingTheMenuChangesNothing) {
    Edit([](TNcParamBlock& b) { b.AutoExportMode = 6; });
    // One answer is enough here: if a settings menu opened after the cancel, AnswerMenu would fail
    // for want of a second one.
    Answer({0});
    RunAutoExportMenu();
    EXPECT_EQ(+ReadNcParamBlock().AutoExportMode, 6);
}

TEST_F(HandOverSettingsTest, ItemsShowWhetherTheFilesExist) {
    const std::string program = Program("beamicon");
    struct Case {
        std::string program, data;
        std::string programItem, dataItem;
        int programStyle, dataStyle;
    };
    // The test never creates out.txt, yet its data item is expected as found, since its folder
    // exists; a data name in a folder that is missing counts as missing. The program has to exist
    // itself. Empty names count as missing and leave just the words in front.
    const std::vector<Case> cases = {
        {program, Folder() + "out.txt", kMark + program, kMark + Folder() + "out.txt", kItemFileFound,
         kItemFileFound},
        {Folder() + "missing", Folder() + "no-folder/out.txt", "Program: " + Folder() + "missing",
         "Data: " + Folder() + "no-folder/out.txt", kItemFileMissing, kItemFileMissing},
        {"", "", "Program: ", "Data: ", kItemFileMissing, kItemFileMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programItem);
        TNcParamBlock b = ReadNcParamBlock();
        b.BeamiconProgram = c.program;
        b.LastNcFile = c.data;
        WriteNcParamBlock(b);
        g_shown.clear();
        Answer({0});
        EditBeamiconExport();
        ASSERT_EQ(g_shown.size(), 1u);
        ASSERT_EQ(g_shown[0].items.size(), 2u);
        // Items hold 49 characters.
        EXPECT_EQ(g_shown[0].items[0], c.programItem.substr(0, 49));
        EXPECT_EQ(g_shown[0].items[1], c.dataItem.substr(0, 49));
        EXPECT_EQ(g_shown[0].styles[0], c.programStyle);
        EXPECT_EQ(g_shown[0].styles[1], c.dataStyle);
    }
}

TEST_F(HandOverSettingsTest, OnlyAnExistingProgramIsStoredAndACancelKeepsTheNames) {
    const std::string old = Program("gpilote-old");
    const std::string chosen = Program("gpilote-new");
    Edit([](TNcParamBlock& b) { b.LastNcFile = "/keep/prog.iso"; });
    TNcParamBlock b = ReadNcParamBlock();
    b.GPiloteProgram = old;
    WriteNcParamBlock(b);
    // A file that does not exist (the dialog says so and stays open, then is cancelled), a
    // cancelled program dialog, a cancelled data dialog.
    Answer({1, 1, 2, 0});
    script::FileDialogAccept(Folder() + "no-such-program");
    script::PushBoxAnswer(platform::IDOK);
    // The first cancel closes the dialog that stayed open after the message about the missing
    // program. The second answers the repeated choice of item 1, the third the data dialog of item
    // 2. The order must match the queued choices.
    script::FileDialogCancel();
    script::FileDialogCancel();
    script::FileDialogCancel();
    EditGPiloteExport();
    EXPECT_EQ(ReadNcParamBlock().GPiloteProgram.str(), old);
    EXPECT_EQ(ReadNcParamBlock().LastNcFile.str(), "/keep/prog.iso");
    // Then a program that exists and a data file.
    Answer({1, 2, 0});
    script::FileDialogAccept(chosen);
    script::FileDialogAccept(Folder() + "PART.ISO");
    EditGPiloteExport();
    EXPECT_EQ(ReadNcParamBlock().GPiloteProgram.str(), Chosen(chosen));
    EXPECT_EQ(ReadNcParamBlock().LastNcFile.str(), Chosen(Folder() + "PART.ISO"));
    // The menu is built again after each choice: the last one shows the new names.
    EXPECT_EQ(g_shown.back().items[0], (kMark + Chosen(chosen)).substr(0, 49));
}

TEST_F(HandOverSettingsTest, IselEditaskShowsTheRapidSpeed) {
    Edit([](TNcParamBlock& b) { b.RapidFeed = 4.5f; });
    Answer({0});
    EditIselEditaskExport();
    ASSERT_EQ(g_shown[0].items.size(), 3u);
    EXPECT_EQ(g_shown[0].items[2], "Eilgang = 4.5 m/min");
}

TEST_F(HandOverSettingsTest, TheRapidSpeedIsStoredUnlessCancelled) {
    test::SetUpDialogScreen();
    Edit([](TNcParamBlock& b) { b.RapidFeed = 10.0f; });
    // The cases build on each other: the first replaces the 10.0 by 4.5, and the second starts
    // from that 4.5. Esc after the typed 7 must therefore leave 4.5, neither 7 nor 10.
    const struct {
        const char* name;
        std::vector<test::UserStage> typed;
        float stored;
    } cases[] = {
        {"typed and Enter", {test::Type('4'), test::Type('.'), test::Type('5'), test::Type(13)}, 4.5f},
        {"Esc", {test::Type('7'), test::Type(27)}, 4.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer({3, 0});
        // The keys have to be queued before the menu runs, because choice 3 opens the speed entry
        // inside EditIselEditaskExport and that call returns after the menu is closed.
        test::QueueStages(c.typed);
        EditIselEditaskExport();
        test::FinishStages();
        EXPECT_EQ(+ReadNcParamBlock().RapidFeed, c.stored);
    }
}

TEST_F(HandOverSettingsTest, Mach3StoresTheDataFileTwiceAndACancelKeepsBoth) {
    Edit([](TNcParamBlock& b) {
        b.LastNcFile = "/old/last.tap";
        b.Mach3DataFile = "/old/mach3.tap";
    });
    Answer({1, 0});
    script::FileDialogCancel();
    EditMach3Export();
    // The first menu shown is the one from before any choice. It takes its name from
    // Mach3DataFile, not from LastNcFile, which is why the two start with different names.
    EXPECT_EQ(g_shown[0].items, std::vector<std::string>{"Data: /old/mach3.tap"});
    // The data item has the found style here while still starting with "Data: ", unlike the
    // BEAMICON menu, where the found style goes with kMark.
    EXPECT_EQ(g_shown[0].styles[0], kItemFileFound);
    EXPECT_EQ(ReadNcParamBlock().LastNcFile.str(), "/old/last.tap");
    EXPECT_EQ(ReadNcParamBlock().Mach3DataFile.str(), "/old/mach3.tap");
    Answer({1, 0});
    script::FileDialogAccept(Folder() + "JOB.TAP");
    EditMach3Export();
    EXPECT_EQ(ReadNcParamBlock().LastNcFile.str(), Chosen(Folder() + "JOB.TAP"));
    EXPECT_EQ(ReadNcParamBlock().Mach3DataFile.str(), Chosen(Folder() + "JOB.TAP"));
}

TEST_F(HandOverSettingsTest, AnExistingWinPcNcProgramSetsTheDataFileWithoutAsking) {
    const std::string program = Program("WinPC-NC");
    TNcParamBlock b = ReadNcParamBlock();
    b.WinPcNcProgram = program;
    b.LastNcFile = "/elsewhere/x.tmp";
    WriteNcParamBlock(b);
    Answer({0});  // no box answer queued: a question would end the test
    EditWinPcNcExport();
    // The stored name is dropped in favour of WINPCNC.TMP in the folder of the program. This
    // happens on opening the settings, as the single answer 0 changes nothing itself.
    EXPECT_EQ(ReadNcParamBlock().LastNcFile.str(), Folder() + "WINPCNC.TMP");
    EXPECT_EQ(g_shown[0].items[2], "Pfad l\x94schen");
}

TEST_F(HandOverSettingsTest, TheRecordedWinPcNcPathIsTakenOnlyWhenAskedAndFound) {
    const std::string program = Program("recorded/WinPC-NC");
    const struct {
        const char* name;
        int answer;
        std::string recorded;
        std::string expectedProgram, expectedData;
    } cases[] = {
        {"no", platform::IDNO, program, "", "/old/data.tmp"},
        {"yes, not found", platform::IDYES, Folder() + "gone/WinPC-NC", "", "/old/data.tmp"},
        {"yes, found", platform::IDYES, program, program, Folder() + "recorded/WINPCNC.TMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are put back for each case, since an empty program is what brings up the
        // question, and the old data name shows whether the case replaced it.
        Edit([](TNcParamBlock& blk) {
            blk.WinPcNcProgram = "";
            blk.LastNcFile = "/old/data.tmp";
        });
        platform::WriteUserSetting(kWinPcNcPathKey, c.recorded);
        script::PushBoxAnswer(c.answer);
        Answer({0});
        EditWinPcNcExport();
        EXPECT_EQ(ReadNcParamBlock().WinPcNcProgram.str(), c.expectedProgram);
        EXPECT_EQ(ReadNcParamBlock().LastNcFile.str(), c.expectedData);
    }
}

TEST_F(HandOverSettingsTest, WinPcNcKeepsTheDataFileOnACancelAndClearsBothPaths) {
    const std::string program = Program("WinPC-NC");
    TNcParamBlock b = ReadNcParamBlock();
    b.WinPcNcProgram = program;
    WriteNcParamBlock(b);
    // A cancelled data dialog, a missing program chosen: both keep the old names.
    Answer({2, 1, 0});
    script::FileDialogCancel();
    script::FileDialogAccept(Folder() + "no-such-program");
    script::PushBoxAnswer(platform::IDOK);
    script::FileDialogCancel();
    EditWinPcNcExport();
    EXPECT_EQ(ReadNcParamBlock().WinPcNcProgram.str(), program);
    // The data name was not set by this test; it comes from opening the settings with an existing
    // program. The cancelled dialogs must not disturb it.
    EXPECT_EQ(ReadNcParamBlock().LastNcFile.str(), Folder() + "WINPCNC.TMP");
    // "Pfad loeschen" empties both; the menu shows it at once.
    Answer({3, 0});
    EditWinPcNcExport();
    EXPECT_EQ(ReadNcParamBlock().WinPcNcProgram.str(), "");
    EXPECT_EQ(ReadNcParamBlock().LastNcFile.str(), "");
    // The menu is built again with an empty program but raises no question; none is queued here.
    // The question belongs to the opening of the settings.
    EXPECT_EQ(g_shown.back().items[0], "Program: ");
}

TEST_F(HandOverSettingsTest, TheShortMenuOffersTwoWinPcNcTargetsAndMach3) {
    Edit([](TNcParamBlock& b) { b.AutoExportMode = 4; });
    Answer({3, 0});  // Mach3, then its settings closed
    RunShortAutoExportMenu();
    // Positions in the short menu are not the modes: choice 3 is Mach3 and stores 7, and the
    // stored mode 4 marks the first item. A change to the item order needs its own mapping to the
    // modes.
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[0].items, (std::vector<std::string>{"WinPC-NC + DIN/ISO", "WinPC-NC + HPGL", "Mach3",
                                                          "Steuerungsparameter"}));
    EXPECT_EQ(g_shown[0].styles, (std::vector<int>{kItemMarked, 1, 1, 1}));
    EXPECT_EQ(g_shown[1].title, "Mach3 - Export");
    EXPECT_EQ(+ReadNcParamBlock().AutoExportMode, 7);
}

}  // namespace
}  // namespace zevo

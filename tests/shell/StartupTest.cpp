/*
 * Runs the program's start and shut-down steps against a scratch program folder and checks the
 * files, globals, boxes and log lines they leave. Injected file faults stand for a full disk or a
 * refused folder, and answers and keys are queued before the call that consumes them. Steps that
 * end the process run in a death-test child: its memory is lost to the parent, but the files it
 * wrote stay in the folder and are checked afterwards. A full start through Zevo7 has no natural
 * end here, so it runs until the script has no input left and throws ScriptExhausted.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MenuText.h"
#include "support/ShellTestSupport.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

// Sum of the flags or number of the calls, depending on the seam a case installs. It stands at
// namespace scope so that the seam lambdas can write it without a capture.
int g_fontListCalls = 0;
// SideMenuLastIndex as it stood while the font list was being rebuilt, which shows whether the
// menus were loaded before or after.
int g_menuItemsAtFontList = 0;

class StartupTest : public test::ProgramFolderTest {
protected:
    // The two counters outlive a case within one process, so they go back to zero here; otherwise
    // a case expecting no rebuild could see the count of an earlier one.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        g_fontListCalls = 0;
        g_menuItemsAtFontList = 0;
    }

    // Converted to ANSI because the recorded box texts are ANSI while the message texts are DOS
    // text.
    static std::string Message(int16_t n) { return DosTextToAnsi(GetMessageText(n, -39)); }
};

TEST_F(StartupTest, MissingWorkFilesAreCreatedEmptyAndExistingOnesKeepTheirRecords) {
    LoadParamStore();
    // Fill bytes of a known length show both a truncated and an overwritten file when read back.
    test::WriteFileText(Path("VekArZw.TMP"), std::string(26, 'x'));
    test::WriteFileText(Path("Layer3.TMP"), std::string(13, 'y'));
    EnsureWorkFiles();
    EXPECT_EQ(test::ReadFileText(Path("VekArZw.TMP")), std::string(26, 'x'));
    EXPECT_EQ(test::ReadFileText(Path("Layer3.TMP")), std::string(13, 'y'));
    for (const char* name : {"VekAR1.TMP", "VekAR2.TMP", "RELAR0.TMR", "EIGENSCH.TMP", "RAHMEN.TMP", "HS01.TMP",
                             "HS07.TMP", "Layer0.TMP"}) {
        ASSERT_TRUE(test::PosixFileExists(Path(name))) << name;
        EXPECT_TRUE(test::ReadFileText(Path(name)).empty()) << name;
    }
    // The highest layer must exist too: layer numbers run from 0 to MaxLayer inclusive.
    EXPECT_TRUE(test::PosixFileExists(Path("Layer" + std::to_string(MaxLayer) + ".TMP")));
}

TEST_F(StartupTest, AReadOnlyFileInTheProjectFolderKeepsOnlyTheArchiveAttribute) {
    platform::CreateFolderPath(WorkFolder + "PROJECT");
    test::WriteFileText(Path("PROJECT/Alt.SLD"), "data");
    // Both attributes are set so that the result tells clearing read-only apart from clearing
    // everything: only archive may remain.
    ASSERT_EQ(platform::SetFileAttributes(WorkFolder + "PROJECT\\Alt.SLD",
                                          platform::kAttrReadOnly | platform::kAttrArchive),
              0);
    ClearReadOnlyAttributes(WorkFolder + "PROJECT\\");
    // Starts at 0, a value the last check rejects, so the archive bit has to come from the call.
    uint16_t attributes = 0;
    ASSERT_EQ(platform::GetFileAttributes(WorkFolder + "PROJECT\\Alt.SLD", attributes), 0);
    EXPECT_EQ(attributes, platform::kAttrArchive);
}

TEST_F(StartupTest, TheWriteTestPassesInAWritableFolderAndLeavesNoFile) {
    RunWriteTest();  // a failure would end the process
    EXPECT_FALSE(test::PosixFileExists(Path(kWriteTestFileName)));
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(StartupTest, TheWriteTestFailsWhenTheFileReadsBackDifferently) {
    // The fault is a disk-full error on a write to the test file. TryWriteTestFile reports it as
    // false and returns, where RunWriteTest would end the process.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, kWriteTestFileName);
    EXPECT_FALSE(TryWriteTestFile());
    platform::ClearFaults();
    EXPECT_TRUE(TryWriteTestFile());
}

// The start with the write test's file made impossible to create (after the modules were
// reset, which clears injected faults). The first box without an answer ends the child
// with exit code 3, its text on the error output.
void StartWithFailingWriteTest() {
    platform::InjectFault(platform::FileOp::Create, 1, platform::kErrAccessDenied, kWriteTestFileName);
    AssignMenuTextFile();
    try {
        StartProgram({});
    } catch (const script::ScriptExhausted& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::fflush(stderr);
        // _Exit skips exit handlers and static destructors, so the program's own shut-down cannot
        // replace code 3. It need not flush streams either, hence the flush before it.
        std::_Exit(3);
    }
}

// Its cases that end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using StartupDeathTest = StartupTest;

// No answer is queued, so the first box throws ScriptExhausted and its text reaches the error
// output, where the pattern looks for it.
TEST_F(StartupDeathTest, AFailedWriteTestShowsMessages4021And4022) {
    EXPECT_EXIT(StartWithFailingWriteTest(), ExitedWithCode(3), "Im Arbeitsordner kann nicht.*geschrieben werden");
}

TEST_F(StartupDeathTest, AFailedWriteTestEndsTheProgramThroughTheShutDownWithAnErrorCode) {
    // With the box answered, the start goes on to its own exit instead of ending in the exception,
    // so the exit code is kExitStartFailed and not 3.
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_EXIT(StartWithFailingWriteTest(), ExitedWithCode(kExitStartFailed), "");
    EXPECT_TRUE(test::LogHas(Folder(), "#0000 : Ende: "));
    EXPECT_EQ(test::ReadFileBytes(Path("ZEVO.PAR")).size(), static_cast<size_t>(kParamStoreSize));
}

// Plate and run time set, a relief backup left, then the shut-down (byte 87 of section 3 is
// 1 by default: no save question).
void ShutDownWithPlateAndRunTime() {
    test::SetUpShellScreen();
    PlateRect = TWorldRect{0, 10.0f, 20.0f, 0, 310.0f, 220.0f};
    uint8_t s0[153] = {};
    // The whole section is read first and written back, so that only the eight bytes of the run
    // time change.
    ReadParamSection(0, s0, sizeof s0);
    const uint32_t ms = 5500, seconds = 10;
    // Milliseconds lie at offset 48 and whole seconds at 52, each as four bytes; the case below
    // reads the same places in the saved file.
    std::memcpy(s0 + 48, &ms, 4);
    std::memcpy(s0 + 52, &seconds, 4);
    WriteParamSection(0, s0, sizeof s0);
    test::WriteFileText("RELAR1.TMR", "relief");
    ExitApplication();
}

TEST_F(StartupDeathTest, TheShutDownStoresThePlateAndTheRunTimeAndSavesTheSettings) {
    EXPECT_EXIT(ShutDownWithPlateAndRunTime(), ExitedWithCode(0), "");
    const std::vector<uint8_t> store = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(store.size(), static_cast<size_t>(kParamStoreSize));
    TWorldRect plate;
    // The plate lies 14 bytes into section 3 of the stored file.
    std::memcpy(&plate, store.data() + ParamSectionOffset(3) + 14, sizeof plate);
    const float x1 = plate.X1, y2 = plate.Y2;  // copies: the record is packed
    EXPECT_EQ(x1, 10.0f);
    EXPECT_EQ(y2, 220.0f);
    uint32_t ms = 1, seconds = 0;
    std::memcpy(&ms, store.data() + ParamSectionOffset(0) + 48, 4);
    std::memcpy(&seconds, store.data() + ParamSectionOffset(0) + 52, 4);
    EXPECT_EQ(ms, 0u);
    // 10 stored seconds plus 5500 ms give 15: the milliseconds are carried over as 5 whole
    // seconds, the remaining 500 are dropped and their field is 0.
    EXPECT_EQ(seconds, 15u);
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR1.TMR")));
    EXPECT_TRUE(test::PosixFileExists(Path("RELAR0.BAK")));
    EXPECT_TRUE(test::LogHas(Folder(), "#0000 : Ende: "));
}

TEST_F(StartupTest, TheQuitQuestionKeepsTheProgramRunningOnNo) {
    OpenMessageFile();
    script::PushBoxAnswer(platform::IDNO);
    // Preset to the quit command, so that No has to clear it. The second call then starts from 0
    // and shows that Yes sets 9999 itself.
    CommandCode = 9999;
    RequestQuit();
    EXPECT_EQ(CommandCode, 0);
    script::PushBoxAnswer(platform::IDYES);
    RequestQuit();
    EXPECT_EQ(CommandCode, 9999);
    ASSERT_EQ(test::Boxes().size(), 2u);
    EXPECT_EQ(test::Boxes()[0].text, Message(10));
}

TEST_F(StartupTest, WithoutTheFontListItIsRebuiltBeforeTheMenusAreLoaded) {
    RebuildFontListTestSeam = [](int16_t flag) {
        // Adds the flag instead of 1, so the expected sum of 1 also fails if the single call
        // passes another flag.
        g_fontListCalls += flag;
        g_menuItemsAtFontList = SideMenuLastIndex;
    };
    InitApplication(kStartNoPause, 1);
    EXPECT_EQ(g_fontListCalls, 1);
    // -1 means the side menu was still empty during the rebuild; the checks below find block 2
    // loaded once InitApplication has returned.
    EXPECT_EQ(g_menuItemsAtFontList, -1);
    EXPECT_EQ(CurrentMenuBlock, 2);
    EXPECT_GT(SideMenuLastIndex, 0);
    EXPECT_EQ(MenuBarFlags, 7);
    EXPECT_EQ(ExitProc, &ExitApplication);
    EXPECT_TRUE(test::PosixFileExists(Path("PROJECT")));
    EXPECT_TRUE(test::LogHas(Folder(), "#0000 : Start Ver.: 7.038.3 170812: "));
    // The seam is a global and would stay installed for the following cases.
    RebuildFontListTestSeam = nullptr;
}

TEST_F(StartupTest, WithTheFontListNothingIsRebuilt) {
    test::WriteFileText(Path("ZEVOHZE.PAR"), "fonts");
    // Counts calls whatever their flag, so that a call with flag 0 is noticed as well.
    RebuildFontListTestSeam = [](int16_t) { ++g_fontListCalls; };
    InitApplication(kStartNoPause, 1);
    EXPECT_EQ(g_fontListCalls, 0);
    RebuildFontListTestSeam = nullptr;
}

TEST_F(StartupTest, TheStartPauseEndsOnAKeyAndTakesIt) {
    test::SetUpShellScreen();
    script::TypeChar('q');
    const auto start = std::chrono::steady_clock::now();
    StartPause();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    // The key that ends the pause must not stay queued, or it would reach the program as its first
    // input.
    EXPECT_EQ(KeyQueueCount, 0);
}

TEST_F(StartupTest, InstallationReportLines) {
    // The quoted name fills 20 columns and is followed by a blank, then the group fills 20 more
    // before the colon. "ZEVO.TX0" with its quotes takes 10, so 11 blanks follow.
    EXPECT_EQ(InstallationReportLine("ZEVO.TX0", "Meldungen", true),
              "\"ZEVO.TX0\"           Meldungen           :  1 = vorhanden");
    EXPECT_EQ(InstallationReportLine("ZUORD.ASC", "Type1 Font-Import", false),
              "\"ZUORD.ASC\"          Type1 Font-Import   :  0 = fehlt");
    // A name longer than 18 characters is cut with its quotes to 20.
    EXPECT_EQ(InstallationReportLine("AVeryLongFileName.DATA", "G", true).substr(0, 21), "\"AVeryLongFileName.D ");
}

TEST_F(StartupTest, TheFirstMatchOfAPatternDecidesWhetherAFileIsThere) {
    test::WriteFileText(Path("A.HZE"), std::string(10, 'x'));
    test::WriteFileText(Path("B.HZE"), std::string(100, 'x'));
    // B.HZE with its 100 bytes does not help while A.HZE has 10; with 11 bytes in A.HZE the
    // pattern counts as present. A file must therefore exceed 10 bytes.
    EXPECT_FALSE(InstallationFilePresent("*.HZE"));
    test::WriteFileText(Path("A.HZE"), std::string(11, 'x'));
    EXPECT_TRUE(InstallationFilePresent("*.HZE"));
}

TEST_F(StartupTest, MissingFilesAreReportedOnceWithTheirList) {
    OpenMessageFile();
    script::PushBoxAnswer(platform::IDOK);
    script::EditorClose();  // the report is shown in the text editor
    CheckInstallation();
    ASSERT_EQ(test::Boxes().size(), 1u);
    // rfind from position 0 can match only at the start, so this tests the prefix of the text.
    EXPECT_EQ(test::Boxes()[0].text.rfind("Zur korrekten \"Minimal-Installation\"", 0), 0u);
    const std::string report = test::ReadFileText(Path(kInstallationReportFile));
    EXPECT_NE(report.find("\"ZEVO.TX0\"           Meldungen           :  1 = vorhanden\r\n"), std::string::npos);
    EXPECT_NE(report.find("\"H4Help.TXT\"         Hilfetexte          :  1 = vorhanden\r\n"), std::string::npos);
    // "*.HZE" with quotes is 7 characters, so 14 blanks reach column 21; "Font(s)" is also 7 and
    // takes 13 to fill its 20.
    EXPECT_NE(report.find("\"*.HZE\"" + std::string(14, ' ') + "Font(s)" + std::string(13, ' ') + ":  1 = vorhanden\r\n"),
              std::string::npos);
    ASSERT_EQ(script::EditorsShown().size(), 1u);
    EXPECT_NE(script::EditorsShown()[0].caption.find(kInstallationReportFile), std::string::npos);
    int lines = 0;
    for (char c : report) lines += c == '\n';
    EXPECT_EQ(lines, 8);
}

TEST_F(StartupTest, ACompleteInstallationIsNotReported) {
    // The data files of the build are copied into the folder; the picture folders are not.
    test::CopyPictureFolders(Folder());
    ASSERT_FALSE(ResourceLibrary.empty());
    CheckInstallation();  // no answer: a box would end the test
    EXPECT_FALSE(test::PosixFileExists(Path(kInstallationReportFile)));
}

TEST_F(StartupTest, AProgramFolderThatCannotBeWrittenToWorksInTheUsersDataFolder) {
    const std::string dataHome = Folder() + "home";
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    // Creating the probe file is refused, which makes SetProgramFolder take the folder as not
    // writable. The variable above must already be set, since the work folder is derived from it
    // during that call.
    platform::InjectFault(platform::FileOp::Create, 1, platform::kErrAccessDenied, "ZV-Probe");
    SetProgramFolder(Folder());
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::MapPath(ProgramFolder), Folder());
    EXPECT_EQ(platform::MapPath(WorkFolder), dataHome + "/zevo/");
    // The data files are copied there once.
    EXPECT_EQ(test::ReadFileText(dataHome + "/zevo/ZEVO.TXT"), test::ReadFileText(Path("ZEVO.TXT")));
    EXPECT_TRUE(test::PosixFileExists(dataHome + "/zevo/ZEVO.TX0"));
}

TEST_F(StartupTest, AWritableProgramFolderIsTheWorkFolder) {
    SetProgramFolder(Folder());
    EXPECT_EQ(WorkFolder, ProgramFolder);
    EXPECT_EQ(platform::MapPath(WorkFolder), Folder());
    // The probe that tests the folder must be removed again.
    EXPECT_FALSE(test::PosixFileExists(Path("ZV-Probe.tmp")));
}

TEST_F(StartupTest, TheCursorLineStyle) {
    SetCursorLineStyle(0);
    EXPECT_EQ(CursorLinePattern, 0xFFFF);
    SetCursorLineStyle(1);
    // 0x3333 is 0011 repeated, two dots on and two off; 0x7070 below is 0111 0000 repeated, three
    // on and five off.
    EXPECT_EQ(CursorLinePattern, 0x3333);
    SetCursorLineStyle(2);
    EXPECT_EQ(CursorLinePattern, 0x7070);
    SetCursorLineStyle(3);
    EXPECT_EQ(CursorLinePattern, 0x7070);
    SetCursorLineStyle(4);  // bits 0..1 only
    EXPECT_EQ(CursorLinePattern, 0xFFFF);
}

// Relief backups left by an earlier session are gone when the program starts; a file of
// a similar name stays.
TEST_F(StartupTest, TheStartDeletesTheReliefBackupsOfTheLastSession) {
    const std::vector<std::string> backups = {"RelSichU0.TMP", "RelSichU1.TMP", "RelSichU2.TMP", "RelSichU3.TMP",
                                              "RelSichU4.TMP", "RelSichR0.TMP", "RelSichR1.TMP"};
    for (const std::string& name : backups) test::WriteFileText(Path(name), "old relief");
    // One number past the last backup, so a deletion by a wide pattern such as RelSichU* would be
    // caught.
    test::WriteFileText(Path("RelSichU5.TMP"), "not a backup");
    test::CopyPictureFolders(Folder());
    script::SetDeliverOnWait(true);
    // The exception is the expected end: the start is through and waits for input that was not
    // queued.
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);
    for (const std::string& name : backups) EXPECT_FALSE(test::PosixFileExists(Path(name))) << name;
    EXPECT_TRUE(test::PosixFileExists(Path("RelSichU5.TMP")));
}

// The language chosen in an earlier session is in the store: the start shows the button
// pictures of its set (English's own, German's the base set).
TEST_F(StartupTest, TheStartShowsTheButtonPicturesOfTheStoredLanguage) {
    test::CopyPictureFolders(Folder());
    // English comes first, so the German pass also has to replace the set the first pass left in
    // BitmapLanguage.
    for (const auto& [index, set] : {std::pair<int16_t, std::string>{2, "EN"}, {0, ""}}) {
        LoadParamStore();
        TGeneralSettings g{};
        ReadParamSection(kGeneralSection, &g, sizeof g);
        // NcSetting carries the language index here: 2 selects the EN pictures, 0 the base set.
        g.NcSetting = index;
        WriteParamSection(kGeneralSection, &g, sizeof g);
        SaveParamStore();
        // Clears the store in memory after saving, so that the start has to take the language from
        // the file.
        ResetParamStore();
        script::SetDeliverOnWait(true);
        EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);
        EXPECT_EQ(BitmapLanguage, set) << index;
    }
}

}  // namespace
}  // namespace zevo

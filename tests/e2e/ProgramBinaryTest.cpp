// The built program itself, started as a process under the offscreen platform with a
// script file (ZEVO_SCRIPT) in place of a person.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/ParamStore.h"
#include "support/TestSupport.h"

extern char** environ;

namespace zevo {
namespace {


class ProgramBinaryTest : public test::ProgramFolderTest {
protected:
    // Runs the program copied into the test folder; gives its exit code (-1 when it had to
    // be stopped after the given seconds or could not start). The start screen is switched
    // off in the stored settings first unless the session answers it (startScreen_).
    int RunProgram(const std::string& scriptText, int seconds = 120) {
        test::WriteStoredStartScreen(startScreen_);
        const std::string program = test::PlaceProgramBinary(Folder());
        if (program.empty()) return -1;
        test::WriteFileText(Path("session.txt"), scriptText);
        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "ZEVO_SCRIPT=" + Path("session.txt"),
                                        "ASAN_OPTIONS=detect_leaks=0"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("ZEVO_SCRIPT=", 0) != 0 &&
                entry.rfind("ASAN_OPTIONS=", 0) != 0)
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool startScreen_ = false;
};

// Byte 105 of the screen settings (byte 1670 of a saved "ZEVO.PAR") chooses between the
// message wait (0, 2) and polling (any other value; 1 is offered by the settings). Every
// value runs the session to its end by itself: a polling wait once spun for ever without
// taking the next scripted step. The first run, with the factory setting, starts the
// program, runs a command and quits.
TEST_F(ProgramBinaryTest, TheSessionEndsByItselfWithEveryIdlePollingSetting) {
    if (!test::PosixFileExists(std::string(ZEVO_DATA_DIR) + "/zevo")) GTEST_SKIP() << "the program is not built";
    test::WriteStoredMenuStyle(1);  // the hot key "e" chooses an item of the text side menu
    // The report of the incomplete installation is closed, a key typed, the window closed
    // and the quit question answered yes.
    const std::string session = "answer 1\neditor close\nkey e\nclose\nanswer 6\n";
    ASSERT_EQ(RunProgram(session), 0);  // the first run saves a store
    std::vector<uint8_t> store = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(store.size(), static_cast<size_t>(kParamStoreSize));
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    EXPECT_NE(log.find("#0000 : Start Ver.: 7.038.3"), std::string::npos);
    EXPECT_NE(log.find("#1102 : "), std::string::npos);
    EXPECT_NE(log.find("#9999 : "), std::string::npos);
    EXPECT_NE(log.find("#0000 : Ende: "), std::string::npos);
    constexpr size_t kIdlePollingByte = 1670;  // section 3 (at 1565), byte 105
    ASSERT_EQ(static_cast<size_t>(ParamSectionOffset(3) + 105), kIdlePollingByte);
    for (const uint8_t setting : {0, 1, 2, 255}) {
        SCOPED_TRACE(static_cast<int>(setting));
        store[kIdlePollingByte] = setting;
        test::WriteFileBytes(Path("ZEVO.PAR"), store);
        EXPECT_EQ(RunProgram(session, 60), 0);
        EXPECT_EQ(test::ReadFileBytes(Path("ZEVO.PAR")).at(kIdlePollingByte), setting);
        // Without the closing steps the session runs out of input and ends with code 3.
        test::WriteFileBytes(Path("ZEVO.PAR"), store);
        EXPECT_EQ(RunProgram("answer 1\neditor close\nkey e\n", 60), 3);
    }
}

// With the factory settings the start screen waits first; the window's close button ends
// it (a start screen deaf to it would wait until the input runs out, code 3), and the quit
// question follows at the first command wait.
TEST_F(ProgramBinaryTest, TheStartScreenWaitsAndTheCloseButtonLeadsToTheQuitQuestion) {
    if (!test::PosixFileExists(std::string(ZEVO_DATA_DIR) + "/zevo")) GTEST_SKIP() << "the program is not built";
    startScreen_ = true;
    EXPECT_EQ(RunProgram("answer 1\nclose\neditor close\nanswer 6\n"), 0);
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    EXPECT_NE(log.find("#9999 : "), std::string::npos);
}

TEST_F(ProgramBinaryTest, ASessionWhoseInputRunsOutEndsWithCode3) {
    if (!test::PosixFileExists(std::string(ZEVO_DATA_DIR) + "/zevo")) GTEST_SKIP() << "the program is not built";
    EXPECT_EQ(RunProgram("answer 1\n"), 3);
}

}  // namespace
}  // namespace zevo

// Ctrl+Z in the relief workspace undoes the last relief step, as "Rückgängig" of its menu
// does: the user opens "Relief" from the Extras block, presses Ctrl+Z and answers the
// question; the working relief is the undo copy again when the answer is yes, and stays
// as it was when it is no. A second Ctrl+Z after an undo finds no copy and says so. In the
// main workspace Ctrl+Z is the drawing's undo (here with nothing to undo: "no objects") and
// leaves the relief alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ReliefBackup.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefCommands.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::vector<uint16_t> g_modes;

void NoteMode() {
    script::Check([] { g_modes.push_back(WorkspaceMode); });
}

// Ctrl+Z once in the main workspace, then in the relief workspace once for each answer
// (the answer of the box it brings), then back out of the workspace by its "Zurück" hot key.
std::vector<int> g_answers;
void Play() {
    script::Check([] { script::PushBoxAnswer(platform::IDOK); });  // the drawing has nothing to undo
    script::TypeControlLetter('z');
    NoteMode();
    script::TypeAltChar('x');  // the Extras block in the side menu
    script::TypeChar('r');     // "Relief", 9944
    for (const int answer : g_answers) {
        script::Check([answer] { script::PushBoxAnswer(answer); });
        script::TypeControlLetter('z');
        NoteMode();
    }
    script::TypeChar('z');  // "Zurück"
}

class ReliefUndoKeySessionTest : public test::MenuSessionTest {
protected:
    std::vector<uint8_t> working_, copy_;

    void SetUp() override {
        MenuSessionTest::SetUp();
        g_modes.clear();
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(4, 3, 0, 300),
                              std::vector<int16_t>(12, 300));
        test::WriteReliefFile(Path(kReliefWorkBackupFile), test::Relief16Header(4, 3, 0, 100),
                              std::vector<int16_t>(12, 100));
        working_ = test::ReadFileBytes(Path(kReliefWorkFile));
        copy_ = test::ReadFileBytes(Path(kReliefWorkBackupFile));
        ASSERT_NE(working_, copy_);
    }

    static std::string Message(int16_t number) { return DosTextToAnsi(GetMessageText(number, -39)); }

    // The texts of the boxes after the one of the incomplete installation.
    static std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (size_t i = 1; i < script::BoxesShown().size(); ++i) texts.push_back(script::BoxesShown()[i].text);
        return texts;
    }
};

TEST_F(ReliefUndoKeySessionTest, CtrlZAnsweredYesPutsTheUndoCopyBackAndASecondFindsNone) {
    g_answers = {platform::IDYES, platform::IDOK};  // the undo question, then no undo copy left
    RunSession(Play);
    EXPECT_EQ(g_modes, (std::vector<uint16_t>{0, 1, 1}));
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), copy_);
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefWorkBackupFile)));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Message(kNoRedoBackupMessage), Message(kMsgUndoReliefQuestion),
                                         Message(kNoRedoBackupMessage)}));
}

TEST_F(ReliefUndoKeySessionTest, CtrlZAnsweredNoKeepsTheReliefAndItsUndoCopy) {
    g_answers = {platform::IDNO};
    RunSession(Play);
    EXPECT_EQ(g_modes, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), working_);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkBackupFile)), copy_);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Message(kNoRedoBackupMessage), Message(kMsgUndoReliefQuestion)}));
}

}  // namespace
}  // namespace zevo

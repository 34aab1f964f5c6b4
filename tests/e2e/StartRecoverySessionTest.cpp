// A whole-program start after a kill: save temporaries are lying in the work folder, the
// project folder and a folder the user saved reliefs into. The start keeps those of the
// user's files under recovery names, removes those of work files and says so in one box;
// a backup another editor left stays alone, and the next start says nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/SaveTemporaryRecovery.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class StartRecoverySessionTest : public test::ProgramFolderTest {
protected:
    // Starts the program until it waits for the first command; gives the boxes shown.
    std::vector<script::ShownBox> Start(int answers) {
        script::Reset();
        script::SetScripted(true);
        script::SetDeliverOnWait(true);
        ShowStartScreenTestSeam = [] {};
        for (int i = 0; i < answers; ++i) script::PushBoxAnswer(platform::IDOK);
        script::EditorClose();  // the report of the incomplete installation
        EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);
        return script::BoxesShown();
    }
};

TEST_F(StartRecoverySessionTest, TemporariesOfAKilledSaveAreKeptOrRemovedAndTheUserIsTold) {
    const std::string reliefs = Folder() + "Kunden/";
    fs::create_directories(reliefs);
    fs::create_directories(Path("PROJECT"));
    LoadParamStore();
    const ShortString<255> reliefFolder(WorkFolder + "Kunden\\");
    WriteParamSection(kReliefFolderSection, &reliefFolder, sizeof reliefFolder);
    SaveParamStore();
    ResetParamStore();

    const Bytes drawing = {'o', 'l', 'd'}, cut = {'n', 'e', 'w', 0, 1, 2};
    test::WriteFileBytes(Path("Kunde.SLD"), drawing);
    test::WriteFileBytes(Path("Kunde.SLD~"), cut);               // a drawing saved in the work folder
    test::WriteFileBytes(Path("Layer0.TMP~"), cut);              // a work file
    test::WriteFileBytes(Path("ZEVOAlt.PAR~"), cut);             // the settings copy
    test::WriteFileBytes(Path("PROJECT/_Project.SLD~"), cut);    // the project's drawing
    test::WriteFileBytes(Path("PROJECT/leer.SLD~"), {});         // nothing in it
    test::WriteFileBytes(reliefs + "Relief.HRP~", cut);          // a relief saved by the user
    test::WriteFileBytes(reliefs + "Relief_Rettung.HRP", drawing);  // an earlier recovery
    test::WriteFileBytes(reliefs + "Kunde.PRO.$$$", cut);        // a project archive
    test::WriteFileBytes(reliefs + "notes.txt~", cut);           // another editor's backup

    const std::vector<script::ShownBox> boxes = Start(2);
    std::string box;
    for (const script::ShownBox& b : boxes)
        if (b.text.rfind(DosTextToAnsi(GetMessageText(kMsgTemporariesFound, -39)), 0) == 0) box = b.text;
    ASSERT_FALSE(box.empty()) << "no box names what was found";

    EXPECT_EQ(test::ReadFileBytes(Path("Kunde.SLD")), drawing) << "the target is left as it was";
    EXPECT_EQ(test::ReadFileBytes(Path("Kunde_Rettung.SLD")), cut);
    EXPECT_EQ(test::ReadFileBytes(Path("PROJECT/_Project_Rettung.SLD")), cut);
    EXPECT_EQ(test::ReadFileBytes(reliefs + "Relief_Rettung2.HRP"), cut) << "the earlier recovery is kept";
    EXPECT_EQ(test::ReadFileBytes(reliefs + "Relief_Rettung.HRP"), drawing);
    EXPECT_EQ(test::ReadFileBytes(reliefs + "Kunde_Rettung.PRO"), cut);
    for (const std::string gone : {"Kunde.SLD~", "Layer0.TMP~", "ZEVOAlt.PAR~", "PROJECT/_Project.SLD~",
                                   "PROJECT/leer.SLD~", "Kunden/Relief.HRP~", "Kunden/Kunde.PRO.$$$"})
        EXPECT_FALSE(test::PosixFileExists(Path(gone))) << gone;
    EXPECT_EQ(test::ReadFileBytes(reliefs + "notes.txt~"), cut) << "not a file of ours";

    for (const char* kept : {"Kunde_Rettung.SLD", "_Project_Rettung.SLD", "Relief_Rettung2.HRP", "Kunde_Rettung.PRO"})
        EXPECT_NE(box.find(kept), std::string::npos) << box;
    EXPECT_NE(box.find(DosTextToAnsi(GetMessageText(kMsgTemporariesRemoved, -39)) + " 3"), std::string::npos) << box;
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    EXPECT_NE(log.find("Layer0.TMP~\" -> del"), std::string::npos) << log;

    // The next start finds nothing and says nothing about it.
    for (const script::ShownBox& b : Start(1))
        EXPECT_NE(b.text.rfind(DosTextToAnsi(GetMessageText(kMsgTemporariesFound, -39)), 0), 0u) << b.text;
}

}  // namespace
}  // namespace zevo

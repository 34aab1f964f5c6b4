// A whole-program session of the relief load and save commands: the working relief (a
// ramp of 30 x 50 cells) is saved with relief command 1752 as "A.hrp" in the packed
// format of section 58; then the working relief is replaced by a flat one, the second
// relief "RELAR1.TMR" holds data, and relief command 1751 loads "A.hrp" through the
// file selection. The packed file decodes to the ramp, the working file equals the ramp
// cell for cell, "RELAR0.BAK" holds the flat relief from before the load and
// "RELAR1.TMR" is empty.
// A second session saves through the side menu (Extras, Relief, Relief-Datei, Relief
// speichern) over an existing relief file on a full disk: the user sees the write error and
// the box naming the file, and the file that was there stays byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "relief/ReliefLoadSave.h"
#include "reliefformats/PackedRelief.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_saved = false, g_checked = false;
std::vector<int16_t> g_ramp, g_flat;

std::vector<int16_t> Ramp() {
    std::vector<int16_t> cells;
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 50; ++c) cells.push_back(static_cast<int16_t>(c < 20 ? 100 : 100 + 7 * (c - 20) + r));
    return cells;
}

void CheckFiles() {
    g_checked = true;
    const std::vector<uint8_t> packed = test::ReadFileBytes(g_folder + "A.HRP");
    ASSERT_FALSE(packed.empty());
    const TUnpackResult unpacked = UnpackReliefBytes(packed.data(), packed.size());
    EXPECT_FALSE(unpacked.Damaged);
    ASSERT_EQ(unpacked.Relief.size(), sizeof(TReliefHeader) + g_ramp.size() * 2);
    EXPECT_EQ(std::memcmp(unpacked.Relief.data() + sizeof(TReliefHeader), g_ramp.data(), g_ramp.size() * 2), 0);
    EXPECT_LT(packed.size(), unpacked.Relief.size()) << "packed, not copied";

    const TReliefHeader h = test::ReadHeaderBytes(g_folder + kReliefWorkFile);
    EXPECT_EQ(+h.Rows, 30);
    EXPECT_EQ(+h.Columns, 50);
    EXPECT_EQ(test::ReadReliefCells(g_folder + kReliefWorkFile), g_ramp);
    EXPECT_EQ(test::ReadReliefCells(g_folder + "RELAR0.BAK"), g_flat);
    EXPECT_TRUE(test::PosixFileExists(g_folder + "RELAR1.TMR"));
    EXPECT_TRUE(test::ReadFileBytes(g_folder + "RELAR1.TMR").empty());
}

void PlaySession() {
    TReliefHeader h = test::Relief16Header(30, 50, 100, 100 + 7 * 29 + 29);
    h.CellSizeX = h.CellSizeY = 0.5f;
    test::WriteReliefFile(g_folder + kReliefWorkFile, h, g_ramp);
    TReliefDisplaySettings display{};
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    display.SaveFormat = 1;  // packed
    WriteParamSection(kReliefDisplaySection, &display, sizeof display);

    script::FileDialogAccept(WorkFolder + "A.hrp");
    CommandCode = kSaveReliefCommand;
    g_saved = RunReliefCommand(kSaveReliefCommand);

    test::WriteReliefFile(g_folder + kReliefWorkFile, test::Relief16Header(30, 50, 3, 3), g_flat);
    test::WriteFileBytes(g_folder + "RELAR1.TMR", std::vector<uint8_t>(400, 2));
    script::FileDialogAccept(WorkFolder + "A.hrp");
    CommandCode = kLoadReliefCommand;
    RunReliefCommand(kLoadReliefCommand);
    script::Check(CheckFiles);
}

class ReliefLoadSaveSessionTest : public test::ProgramFolderTest {};

TEST_F(ReliefLoadSaveSessionTest, APackedSaveLoadsBackCellForCellWithTheOldReliefInTheBackup) {
    g_folder = Folder();
    g_saved = g_checked = false;
    g_ramp = Ramp();
    g_flat.assign(g_ramp.size(), 3);
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_TRUE(g_saved);
    EXPECT_TRUE(g_checked);
}

// ---- A save on a full disk through the menu ------------------------------------------------

std::vector<std::string> g_steps;
const std::vector<uint8_t> kOldFile(14600, 0x5A);

// Lines of the side-menu blocks: "Relief" in the Extras block, "Relief-Datei" in the relief
// menu (block 44, no caption line), "Relief speichern" in the relief file menu (block 45,
// after its caption line).
constexpr int kReliefItem = 8;
constexpr int kReliefFileItem = 0;
constexpr int kSaveReliefItem = 3;

void ClickMenuLine(int index, uint16_t code) { test::ClickSideMenuLine(g_steps, index, code); }

void PlayFullDiskSave() {
    script::TypeAltChar('x');  // the Extras block in the side menu
    ClickMenuLine(kReliefItem, 9944);
    ClickMenuLine(kReliefFileItem, 9945);
    script::Check([] {
        script::FileDialogAccept(WorkFolder + "OLD.hrl");
        script::PushBoxAnswer(platform::IDYES);  // replace the file that is there
        script::PushBoxAnswer(platform::IDOK);   // the write error
        script::PushBoxAnswer(platform::IDOK);   // nothing saved
        platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "OLD.", -1);
    });
    ClickMenuLine(kSaveReliefItem, 1752);
    script::Check([] {
        platform::ClearFaults();
        g_steps.push_back(test::ReadFileBytes(g_folder + "OLD.HRL") == kOldFile ? "old file whole" : "old file changed");
        g_steps.push_back(test::PosixFileExists(g_folder + "OLD.HRL~") ? "temporary left" : "no temporary");
    });
}

class ReliefSaveMenuSessionTest : public test::MenuSessionTest {};

TEST_F(ReliefSaveMenuSessionTest, ASaveOnAFullDiskFromTheMenuSaysSoAndKeepsTheOldFile) {
    g_folder = Folder();
    g_steps.clear();
    TReliefHeader h = test::Relief16Header(30, 50, 100, 100 + 7 * 29 + 29);
    h.CellSizeX = h.CellSizeY = 0.5f;
    test::WriteReliefFile(Path(kReliefWorkFile), h, Ramp());
    test::WriteFileBytes(Path("OLD.HRL"), kOldFile);
    RunSession(PlayFullDiskSave);

    EXPECT_EQ(g_steps, (std::vector<std::string>{"menu 9944", "menu 9945", "menu 1752", "old file whole",
                                                 "no temporary"}));
    std::vector<std::string> texts;
    for (const auto& box : script::BoxesShown()) texts.push_back(box.text);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], GetMessageText(kMsgWriteError, -39));
    EXPECT_EQ(texts.back().rfind(GetMessageText(kMsgReliefNotSaved, -39) + "\r\n", 0), 0u) << texts.back();
    EXPECT_NE(texts.back().find("OLD.HRL"), std::string::npos) << texts.back();
}

}  // namespace
}  // namespace zevo

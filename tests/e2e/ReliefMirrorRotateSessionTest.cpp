// A whole-program session of the mirror and rotate menu of the relief (code 1738) through
// the relief-command entry: item 5 turns the working relief by +90 degrees, item 6 turns it
// back; the working file is then byte for byte the one from before and the previous relief
// is kept as "RELAR0.BAK".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "relief/ReliefTransforms.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

std::string g_folder;
bool g_first = false, g_second = false;
TReliefHeader g_turned{};

// The pointer where the menu opens and the centre of item n of the menu there: the menu
// lies 32 pixels above the pointer, its items of 24 pixels below a caption of 24 and a
// margin of 4.
constexpr int16_t kPointerX = 300, kPointerY = 300;
int ItemY(int n) { return kPointerY - 32 + 24 + 4 + 24 * (n - 1) + 12; }

void ChooseItem(int n) {
    CursorX = kPointerX;
    CursorY = kPointerY;
    script::MoveMouse(kPointerX + 30, ItemY(n));
    script::Click(Button::Left, kPointerX + 30, ItemY(n));
}

void PlaySession() {
    ChooseItem(5);
    CommandCode = kReliefMirrorRotateCommand;
    g_first = RunReliefCommand(kReliefMirrorRotateCommand);
    g_turned = test::ReadHeaderBytes(g_folder + kReliefWorkFile);
    ChooseItem(6);
    CommandCode = kReliefMirrorRotateCommand;
    g_second = RunReliefCommand(kReliefMirrorRotateCommand);
}

class ReliefMirrorRotateSessionTest : public test::ProgramFolderTest {};

TEST_F(ReliefMirrorRotateSessionTest, AQuarterTurnAndItsOppositeRestoreTheWorkingRelief) {
    g_folder = Folder();
    g_first = g_second = false;
    TReliefHeader h = test::Relief16Header(4, 7, 0, 27);
    h.CellSizeX = 0.5f;
    h.CellSizeY = 2.0f;
    std::vector<int16_t> cells;
    for (int i = 0; i < 28; ++i) cells.push_back(static_cast<int16_t>(i));
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    test::RunScriptedSession(Folder(), PlaySession);

    EXPECT_TRUE(g_first);
    EXPECT_TRUE(g_second);
    EXPECT_EQ(+g_turned.Rows, 7);  // between the two: turned
    EXPECT_EQ(+g_turned.Columns, 4);
    EXPECT_FLOAT_EQ(g_turned.CellSizeX, 2.0f);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    EXPECT_TRUE(test::PosixFileExists(Path(kReliefWorkBackupFile)));
}

}  // namespace
}  // namespace zevo

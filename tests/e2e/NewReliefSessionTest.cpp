// A whole-program session of a new relief: the program starts with a plate of 200 x 100
// mm, the relief objects layer 15 and an old relief snapshot "RO000001.TMR". The relief
// command 1715 runs through the relief command entry; the size dialog (the kind stored
// in section 58) is answered with 0.25 mm cells, a relief height of 5 mm and layer 3.
// The working file "RELAR0.TMR" is then a flat relief titled "DEFREL" of 801 x 401
// zeros with MaxRaw 12500, section 3 names layer 3 at byte 88, and the snapshot is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "relief/NewRelief.h"
#include "relief/ReliefCommandEntry.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ReliefSession.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_checked = false, g_ran = false;

void CheckRelief() {
    g_checked = true;
    const TReliefHeader h = test::ReadHeaderBytes(g_folder + kReliefWorkFile);
    EXPECT_EQ(h.Title.str(), "DEFREL");
    EXPECT_EQ(+h.Columns, 801);
    EXPECT_EQ(+h.Rows, 401);
    EXPECT_EQ(+h.MinRaw, 0);
    EXPECT_EQ(+h.MaxRaw, 12500);
    EXPECT_FLOAT_EQ(+h.CellSizeX, 0.25f);
    EXPECT_FLOAT_EQ(+h.ZStep, 0.0004f);
    EXPECT_EQ(test::ReadReliefCells(g_folder + kReliefWorkFile), std::vector<int16_t>(801u * 401u, 0));
    TScreenSettings screen{};
    ReadParamSection(kScreenSection, &screen, sizeof screen);
    EXPECT_EQ(+screen.ReliefObjectLayer, 3);
    EXPECT_EQ(ReliefObjectLayer, 3);
    EXPECT_EQ(ReliefObjectFileName.str(), LayerFileName(3));
    EXPECT_FALSE(test::PosixFileExists(g_folder + "RO000001.TMR"));
    TReliefDisplaySettings display{};
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    EXPECT_EQ(+display.Value0, 5.0f);
}

void PlaySession() {
    PlateRect.X1 = 0;
    PlateRect.Y1 = 0;
    PlateRect.X2 = 200;
    PlateRect.Y2 = 100;
    ReliefObjectLayer = 15;
    test::WriteFileBytes(g_folder + "RO000001.TMR", std::vector<uint8_t>(200, 1));

    g_ran = test::MakeReliefBySize("0.25", "5", "3");
    script::Check(CheckRelief);
}

class NewReliefSessionTest : public test::ProgramFolderTest {};

TEST_F(NewReliefSessionTest, NewReliefBySizeOverThePlate) {
    g_folder = Folder();
    g_checked = g_ran = false;
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_TRUE(g_ran);
    EXPECT_TRUE(g_checked);
}

}  // namespace
}  // namespace zevo

// A whole-program session of the photo-engraving workspace: the user opens "Fotoschraffur"
// (1754) from the Extras menu, which enters the workspace with its side menu. "Laden +
// Gravieren" (1703) loads the fixture photo named in the photo settings, sizes it to
// 24 x 16 mm, engraves it as raster dots and writes the program into the stored NC file;
// "Rasterpunkte" (1763) runs its dialog (answered OK through the photo menu seam) and
// shows the dots; "Ausgabe" (9926) writes the work layer through the export menu, the
// controller dialog and the save dialog. The dots of "WLayer0.TMP" and both programs are
// checked, the programs through LinuxCNC's interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ImageSections.h"
#include "core/NcFileExtensions.h"
#include "core/NcParamBlock.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "exchange/ImportExportDispatcher.h"
#include "image/PhotoDialogs.h"
#include "image/PhotoDots.h"
#include "nc/NcTestSupport.h"
#include "platform/Script.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

std::string g_folder;
std::vector<std::string> g_steps;
int g_exportMenus = 0;
int g_photoMenus = 0;
std::vector<TVectorRecord> g_dots;

// Lines of the side-menu blocks (the caption line is index 0): "Fotoschraffur" in the
// Extras block; "Rasterpunkte", "Laden+Gravieren" and "Ausgabe" in the photo block.
constexpr int kPhotoHatchingItem = 11;
constexpr int kRasterDotsItem = 9;
constexpr int kLoadAndEngraveItem = 14;
constexpr int kOutputItem = 20;

void ClickMenuLine(int index, uint16_t code) { test::ClickSideMenuLine(g_steps, index, code); }

std::string ProgramName(const std::string& stem) {
    std::string extension;
    GetNcFileExtension(0, extension);
    return g_folder + stem + extension;
}

void SetUpPhoto() {
    TPhotoSettings s = ReadPhotoSettings();
    s.PictureFile = g_folder + "PHOTO.BMP";
    s.PictureWidth = 24;
    s.PictureHeight = 16;
    s.RasterMethod = 1;
    s.GreyLevels = 32;
    s.TipWidth = 0.1f;
    s.SimulationMode = 0;
    WritePhotoSettings(s);
    test::EditNcParams([](TNcParamBlock& block) {
        block.NumberingMode = 0;
        block.SafeZ = 10.0f;
        block.StartX = 0.0f;
        block.StartY = 0.0f;
        block.LastDialect = 0;
        block.LastNcFile = ProgramName("STORED");
    });
    RememberExportCode(3107);
    SetOutputMode(0);
}

void AnswerExportMenu(TChoiceMenu& menu) { menu.Choice = g_exportMenus++ == 0 ? 1 : 0; }

void AnswerPhotoMenu(TChoiceMenu& menu) {
    ++g_photoMenus;
    menu.Choice = 8;  // the raster-dots dialog's OK
}

void Play() {
    script::Check(SetUpPhoto);
    script::TypeAltChar('x');  // the Extras block in the side menu
    ClickMenuLine(kPhotoHatchingItem, 1754);
    script::Check([] { g_steps.push_back(WorkspaceMode == 6 ? "in the workspace" : "no workspace"); });
    ClickMenuLine(kLoadAndEngraveItem, 1703);
    script::Check([] { g_steps.push_back(test::PosixFileExists(ProgramName("STORED")) ? "stored" : "not stored"); });
    ClickMenuLine(kRasterDotsItem, 1763);
    script::Check([] { g_dots = test::ReadRecordFile(g_folder + "WLayer0.TMP"); });
    ClickMenuLine(kOutputItem, 9926);
    script::Check([] {
        test::QueueFirstDialectRow();
        script::FileDialogAccept(ProgramName("PHOTO"));
    });
}

class PhotoSessionTest : public test::MenuSessionTest {};

// The cuts of a program through the interpreter; the count of dots it should hold.
std::vector<test::Rs274Cut> Cuts(const std::string& program) {
    const test::ToolRun run = test::InterpretNcText(g_folder, test::ForLinuxCnc(program, false));
    EXPECT_EQ(run.exitCode, 0) << run.output << "\n" << program;
    return test::InterpretedCuts(g_folder);
}

TEST_F(PhotoSessionTest, APhotoIsEngravedAsRasterDotsAndOutputFromTheWorkspace) {
    ASSERT_TRUE(test::Rs274Starts());
    g_folder = Folder();
    g_steps.clear();
    g_dots.clear();
    g_exportMenus = 0;
    g_photoMenus = 0;
    test::WriteFileBytes(Path("PHOTO.BMP"), test::ReadFileBytes(test::FixturePath("photo/portrait-24x16.bmp")));
    RunExchangeMenuTestSeam = AnswerExportMenu;
    RunPhotoMenuTestSeam = AnswerPhotoMenu;
    RunSession(Play);
    RunExchangeMenuTestSeam = nullptr;
    RunPhotoMenuTestSeam = nullptr;
    EXPECT_EQ(g_steps, (std::vector<std::string>{"menu 1754", "in the workspace", "menu 1703", "stored", "menu 1763",
                                                 "menu 9926"}));
    EXPECT_EQ(g_photoMenus, 1);

    // The dots: the raster tool header, one plunge per dark cell, the end record.
    ASSERT_GT(g_dots.size(), 13u);
    EXPECT_EQ(g_dots[0].Op, op::ExtentsMin);
    EXPECT_EQ(g_dots.back().Op, op::PathEnd);
    size_t plunges = 0;
    float deepest = 0;
    for (const TVectorRecord& r : g_dots) {
        if (r.Op != op::Point3D) continue;
        ++plunges;
        const float z = r.Z;
        deepest = std::max(deepest, z);
    }
    ASSERT_GT(plunges, 20u);

    // Both programs run in the interpreter; every plunge is one cut, inside the picture.
    const float pitch = 2 * std::sqrt(32.0f) * 0.1f;
    for (const std::string stem : {"STORED", "PHOTO"}) {
        ASSERT_TRUE(test::PosixFileExists(ProgramName(stem))) << stem;
        const std::vector<test::Rs274Cut> cuts = Cuts(test::ReadFileText(ProgramName(stem)));
        size_t down = 0;
        double lowest = 0;
        for (const test::Rs274Cut& c : cuts) {
            EXPECT_GE(c.x, -0.001);
            EXPECT_LE(c.x, 24.0 + pitch);
            EXPECT_GE(c.y, -0.001);
            EXPECT_LE(c.y, 16.0 + pitch);
            if (c.z < -0.0005) ++down;
            lowest = std::min(lowest, c.z);
        }
        EXPECT_EQ(down, plunges) << stem;
        EXPECT_NEAR(lowest, -deepest, 0.002) << stem;
    }
}

}  // namespace
}  // namespace zevo

// A whole-program session of a sign job from a picture: the user starts the sign
// navigator from the text menu, loads a grey ramp (a BMP of 64 x 16 pixels at 1 mm a
// pixel, made with ImageMagick) as the background picture, takes its extents as the plate,
// chooses the layer and its tool, leaves the navigator, and with the layout functions moves
// the bottom centre of the plate (reference 90) onto the origin. The background file, the
// moved layer file and, after the program quit, the plate in the saved settings are looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "signs/SignNavigator.h"
#include "e2e/MenuSession.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;

// Inside the session (a child process of the death test) a failed look ends the program
// with exit code 3, which the test sees.
void Require(bool ok) {
    if (!ok) std::_Exit(3);
}

// The square the drawing holds in layer 0.
std::vector<TVectorRecord> Square(float x, float y) {
    return {TVectorRecord{op::ContourStart, x, y, 0}, TVectorRecord{op::Point, x + 10, y, 0},
            TVectorRecord{op::Point, x + 10, y + 10, 0}, TVectorRecord{op::Point, x, y, 0}};
}

// Item k of the navigator menu, which stands at the right edge 128 pixels below the top
// of the graphic area: the pointer on it and Enter.
void ChooseNavigatorItem(int k) {
    script::MoveMouse(ScreenWidth - 11, GraphicArea.Y1 + 128 + 24 + 4 + 21 * (k - 1) + 10);
    script::TypeChar('\r');
}

// Each stage below runs while the program waits and queues what the user does next,
// ending with the stage for the following wait.

void LookAtTheMovedDrawing() {
    Require(std::filesystem::copy_file(g_folder + "Layer0.TMP", g_folder + "seen-Layer0.TMP"));
    Require(std::filesystem::copy_file(g_folder + "Hintergr.TMH", g_folder + "seen-Hintergr.TMH"));
    Require(PlateRect.X1 == -31.5f && PlateRect.Y1 == 0.0f && PlateRect.X2 == 31.5f && PlateRect.Y2 == 15.0f);
    script::RequestClose();
}

// The alignment panel at the right edge below the header: box 10 (bottom centre), then OK.
void ChooseBottomCentre() {
    const int left = ScreenWidth - 160, top = HeaderHeight + 112 - 105;
    const int boxX = left + 78, boxY = top + 94;
    script::MoveMouse(boxX, boxY);
    script::Click(script::Button::Left, boxX, boxY);
    const int okX = left + 159 - 48 + 11, okY = top + 15;
    script::MoveMouse(okX, okY);
    script::Click(script::Button::Left, okX, okY);
    script::Check([] {  // the layout menu again
        script::TypeChar(27);
        script::Check(LookAtTheMovedDrawing);
    });
}

// The layout functions menu opened at the pointer (clamped to the right edge): item 12.
constexpr int kLayoutPointerY = 300;
void ChooseReferenceItem() {
    script::MoveMouse(ScreenWidth - 11, kLayoutPointerY - 32 + 24 + 4 + 21 * 11 + 10);
    script::TypeChar('\r');
    script::Check(ChooseBottomCentre);
}

void LeaveTheNavigatorForTheLayout() {
    Require(NavigatorStage == 1);
    script::TypeChar(27);  // the navigator ends
    script::TypeAltChar('t');
    script::MoveMouse(ScreenWidth - 11, kLayoutPointerY);
    script::TypeChar('f');  // "Layout-Funktionen": 26
    script::Check(ChooseReferenceItem);
}

void ChooseTheTool() {
    // The picture is the background and its extents the plate.
    Require(GetFileSizeBytes(g_folder + "Hintergr.TMH") == 128 + 64 * 16 * 2);
    Require((DisplayFlags & kDisplayBackgroundPicture) != 0);
    Require(PlateRect.X1 == 0.0f && PlateRect.Y1 == 0.0f && PlateRect.X2 == 63.0f && PlateRect.Y2 == 15.0f);
    ChooseNavigatorItem(3);
    script::TypeChar(27);                // the layer stays
    script::PressKey(platform::VK_F1);  // the tool table: OK
    script::Check(LeaveTheNavigatorForTheLayout);
}

void LoadTheRamp() {
    ChooseNavigatorItem(1);
    script::FileDialogAccept(g_folder + "pictures/RAMP.BMP");
    script::PressKey(platform::VK_F1);  // the shade as it is
    script::Check(ChooseTheTool);
}

void StartTheNavigator() {
    test::WriteFileBytes(g_folder + "Layer0.TMP", test::RecordBytes(Square(10, 5)));
    script::TypeAltChar('t');  // the menu bar's "Text": block 9
    script::TypeChar('v');     // "Schild-Navigator": 1318
    script::Check(LoadTheRamp);
}

void PlaySession() { script::Check(StartTheNavigator); }

// The text step: from the text stage, item 5 opens the text line editor; Esc ends the
// typing into the line and "Fertig" (g, 9900) the editor; the navigator is then in the
// output stage, whatever the editor did, and Esc leaves it.
uint8_t g_stageAfterText = 0;

void LookAtTheOutputStage() {
    g_stageAfterText = NavigatorStage;
    script::TypeChar(27);
}

void LeaveTheEditor() {
    script::TypeChar(27);
    script::TypeChar('g');
    script::Check(LookAtTheOutputStage);
}

void ChooseTheTextItem() {
    ChooseNavigatorItem(5);
    script::Check(LeaveTheEditor);
}

void PlayTextStep() {
    script::Check([] {
        NavigatorStage = 1;
        script::TypeAltChar('t');
        script::TypeChar('v');
        script::Check(ChooseTheTextItem);
    });
}

class SignNavigatorSessionTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteStoredMenuStyle(1);  // the text side menu, whose hot keys the session types
    }
};

TEST_F(SignNavigatorSessionTest, AfterTheTextStepTheNavigatorStandsAtTheOutput) {
    g_folder = Folder();
    g_stageAfterText = 0;
    test::RunScriptedSession(Folder(), PlayTextStep);
    EXPECT_EQ(+g_stageAfterText, 2);
}

// It ends the program: death-test suites run before every other case of their process.
using SignNavigatorSessionDeathTest = SignNavigatorSessionTest;

TEST_F(SignNavigatorSessionDeathTest, APictureBecomesThePlateAndTheLayoutMovesItsBottomCentreToTheOrigin) {
    g_folder = Folder();
    std::filesystem::create_directories(Path("pictures"));
    const test::ToolRun run = test::RunTool({"convert", "-size", "16x64", "gradient:black-white", "-rotate", "-90",
                                             "-type", "Palette", "-colors", "256", "-depth", "8", "-units",
                                             "PixelsPerCentimeter", "-density", "10", "-compress", "none",
                                             "BMP3:" + Path("pictures/RAMP.BMP")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EXIT(
        {
            script::SetDeliverOnWait(true);
            ShowStartScreenTestSeam = PlaySession;
            script::PushBoxAnswer(platform::IDOK);   // the installation is not complete yet
            script::EditorClose();                   // the user closes the report
            script::PushBoxAnswer(platform::IDYES);  // the picture's extents as the plate
            script::PushBoxAnswer(platform::IDYES);  // the close request: quit
            script::PushBoxAnswer(platform::IDNO);   // the drawing is not saved
            Zevo7(Folder(), {});
        },
        ::testing::ExitedWithCode(0), "");

    const TReliefHeader h = test::ReadHeaderBytes(Path("seen-Hintergr.TMH"));
    EXPECT_EQ(+h.Columns, 64);
    EXPECT_EQ(+h.Rows, 16);
    EXPECT_FLOAT_EQ(h.CellSizeX, 1.0f);

    const std::vector<TVectorRecord> layer = test::BytesToRecords(test::ReadFileBytes(Path("seen-Layer0.TMP")));
    const std::vector<TVectorRecord> want = Square(-21.5f, 5);
    ASSERT_EQ(layer.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(float{layer[i].X}, float{want[i].X}) << i;
        EXPECT_FLOAT_EQ(float{layer[i].Y}, float{want[i].Y}) << i;
    }

    const std::vector<uint8_t> store = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(store.size(), static_cast<size_t>(kParamStoreSize));
    const int32_t at = ParamSectionOffset(kScreenSection);
    const int offsets[4] = {15, 19, 24, 28};
    const float want4[4] = {-31.5f, 0.0f, 31.5f, 15.0f};
    for (int k = 0; k < 4; ++k) {
        float v = 0;
        std::memcpy(&v, store.data() + at + offsets[k], sizeof v);
        EXPECT_FLOAT_EQ(v, want4[k]) << "plate coordinate " << k;
    }
}

}  // namespace
}  // namespace zevo

// A left click into the view of a workspace takes up the code its last command left
// pending. In the workspaces below a command the user does not point at (a box, a menu,
// an undo, a computation, a save or an output) must leave nothing that a click meant for
// the picture would run once more: the user runs a command, it ends, the user clicks into
// the middle of the view, and the routine trace must not show the command's routine
// entered by that click.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ReliefBackup.h"
#include "core/RoutineTrace.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "e2e/ProjectionStepSession.h"
#include "image/PhotoDialogs.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "projection/ProjectionSupport.h"
#include "shell/InputLoop.h"
#include "shell/MenuText.h"
#include "shell/Navigators.h"
#include "shell/ReliefNavigator.h"
#include "shell/ScreenFrame.h"
#include "support/RectangleMilling.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_clickTaken = false;     // the program waited again after the click
bool g_atCommandWait = false;  // the click was given at a command wait
std::string g_before;          // the routines entered before the click, the mode and block
std::string g_steps;           // where the script got to, for a failure's message

void Note(const char* step) {
    script::Check([step] {
        g_steps += std::string(" ") + step + "(mode " + std::to_string(WorkspaceMode) + " block " +
                   std::to_string(CurrentMenuBlock) + ")";
    });
}

void ClickMenuLine(int index) { script::Click(script::Button::Left, MenuPanelX + 40, SideMenuItemTop(index) + 6); }

// The click into the middle of the view, the trace begun anew just before it; a step after
// it notes that the program waited again (a command run again by the click may end the
// script in a box no answer was queued for).
void ClickIntoTheView() {
    script::Check([] {
        g_before.clear();
        for (const TRoutineEntry& e : LastRoutinesEntered()) g_before += " " + std::to_string(e.code);
        g_before += " mode " + std::to_string(WorkspaceMode) + " block " + std::to_string(CurrentMenuBlock);
        ResetRoutineTrace();
        g_atCommandWait = CommandWaitOpen;
        const int16_t x = static_cast<int16_t>((GraphicArea.X1 + GraphicArea.X2) / 2);
        const int16_t y = static_cast<int16_t>((GraphicArea.Y1 + GraphicArea.Y2) / 2);
        script::MoveMouse(x, y);
        script::Click(script::Button::Left, x, y);
        script::Check([] { g_clickTaken = true; });
    });
}

// ---- The relief workspace -------------------------------------------------------------

// "Relief" in the Extras block (9944); in the relief menu "Funktionen" (9948), there
// "Volumen" (1709).
constexpr int kFunctionsItem = 3;
constexpr int kVolumeItem = 2;

void EnterRelief() {
    script::TypeAltChar('x');
    script::TypeChar('r');
}

void PlayReliefUndoKey() {
    EnterRelief();
    script::Check([] { script::PushBoxAnswer(platform::IDNO); });  // the undo question
    script::TypeControlLetter('z');
    ClickIntoTheView();
}

void PlayReliefVolume() {
    EnterRelief();
    ClickMenuLine(kFunctionsItem);
    script::Check([] { script::PushBoxAnswer(platform::IDOK); });  // the volume box
    ClickMenuLine(kVolumeItem);
    ClickIntoTheView();
}

// ---- The relief navigator --------------------------------------------------------------

// "Relief-Navigator" in the Extras block (9915); its guided page is closed as it opens.
void EnterReliefNavigator() {
    script::Check([] {
        script::PushBoxAnswer(platform::IDOK);  // the navigator checks the installation again
        script::EditorClose();
    });
    script::TypeAltChar('x');
    script::TypeChar('v');
}
void CloseNavigatorPage(TChoiceMenu& menu) { menu.Choice = 0; }

void PlayNavigatorPage() {
    RunReliefNavigatorMenuTestSeam = CloseNavigatorPage;
    EnterReliefNavigator();
    script::TypeChar('n');  // "Navigator-Seite", 6002
    ClickIntoTheView();
}

// ---- The projection workspace and a surface kind -----------------------------------------

// The rectangle project, the projection's sources taken from the drawing, and the stamp
// navigator's projection step ("Navigator" in the Projekt menu).
void OpenRectangle() {
    script::PushBoxAnswer(platform::IDOK);  // the drawing's loading says its word
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile());
    Note("opened");
}
void EnterProjection() {
    OpenRectangle();
    script::Check([] {
        test::SetUpRectangleProjection();
    });
    RunNavigatorMenuTestSeam = test::AnswerNavigatorToProjectionStep;
    script::TypeAltChar('p');
    script::TypeChar('g');
    Note("navigator");
}

void PlayProjectionZRange() {
    EnterProjection();
    script::Check([] { script::PushBoxAnswer(platform::IDOK); });  // nothing projected yet
    script::TypeChar('c');                  // "Z-Bereich", 16
    ClickIntoTheView();
}

void PlayPlaneProjected() {
    EnterProjection();
    script::TypeChar('e');  // "Ebene 3 Punkte", 9933
    script::TypeChar('r');  // "Richtung/Neigung", 8720: direction 0, tilt 10 degrees
    script::TypeControlLetter('y');
    script::TypeText("0");
    script::TypeChar('\r');
    script::TypeControlLetter('y');
    script::TypeText("10");
    script::PressKey(platform::VK_F1);
    script::TypeChar('p');              // "Projizieren", 8718
    script::PressKey(platform::VK_F1);  // the tool values as they stand
    ClickIntoTheView();
}

// ---- The font editor, contour clearing and the scale ---------------------------------------

void PlayFontEditorTakeCharacter() {
    script::TypeAltChar('t');
    script::TypeChar('z');  // "Zeicheneditor", 9911
    script::Check([] { script::PushBoxAnswer(platform::IDOK); });  // no font: message 390
    script::TypeChar('h');                                          // "Zeichen holen", 8974
    ClickIntoTheView();
}

void PlayContourClearingDisplay() {
    OpenRectangle();
    script::TypeAltChar('w');
    script::TypeChar('a');  // "Konturausräumen", 9929
    Note("workspace");
    script::Check([] { script::PushBoxAnswer(platform::IDOK); });  // no paths yet
    script::TypeChar('g');                                          // "Anzeige", 1108
    script::TypeChar(27);  // its menu, where it opens, closed
    ClickIntoTheView();
}

void PlayScaleLength() {
    script::MoveMouse(400, 300);
    script::TypeAltChar('t');
    script::TypeChar('k');  // "Skalen", 9912
    script::TypeChar('l');  // "Länge", 1511
    test::TypeLine("80");
    ClickIntoTheView();
}

void PlayScaleLabelsNumbered() {
    script::MoveMouse(400, 300);
    script::TypeAltChar('t');
    script::TypeChar('k');              // "Skalen", 9912
    script::TypeChar('b');              // "Beschriftung": the label editor, 9914
    script::TypeChar('u');              // "Numerieren", 1530: start 1, step 1
    script::PressKey(platform::VK_F1);
    ClickIntoTheView();
}

// ---- The photo and image workspaces ----------------------------------------------------------

void ClosePhotoMenu(TChoiceMenu& menu) { menu.Choice = 0; }

void PlayPhotoUndo() {
    RunPhotoMenuTestSeam = ClosePhotoMenu;
    script::TypeAltChar('x');
    script::TypeChar('f');  // "Fotogravur", 9923
    Note("photo");
    script::Check([] { script::PushBoxAnswer(platform::IDNO); });  // the undo question
    script::TypeChar('r');                                          // "Rückgängig", 1702
    ClickIntoTheView();
}

void PlayImageInverted() {
    script::TypeAltChar('x');
    script::TypeChar('b');  // "Rasterbild", 9917
    Note("image");
    script::Check([] { script::PushBoxAnswer(platform::IDOK); });  // no picture loaded
    script::TypeChar('i');                                          // "Invertieren", 8214
    ClickIntoTheView();
}

struct ClickCase {
    const char* name;
    void (*play)();
    TCommandLoop loop;
    uint16_t code;
};

const ClickCase kCases[] = {
    {"ReliefUndoByCtrlZ", PlayReliefUndoKey, TCommandLoop::ReliefWorkspace, 1702},
    {"ReliefVolume", PlayReliefVolume, TCommandLoop::ReliefWorkspace, 1709},
    {"NavigatorPage", PlayNavigatorPage, TCommandLoop::ReliefNavigator, 6002},
    {"ProjectionZRange", PlayProjectionZRange, TCommandLoop::Projection, 16},
    {"PlaneKindProjected", PlayPlaneProjected, TCommandLoop::SurfaceKind, 8718},
    {"FontEditorTakeCharacter", PlayFontEditorTakeCharacter, TCommandLoop::FontEditor, 8974},
    {"ContourClearingDisplay", PlayContourClearingDisplay, TCommandLoop::ContourClearing, 1108},
    {"PhotoUndo", PlayPhotoUndo, TCommandLoop::Photo, 1702},
    {"ImageInverted", PlayImageInverted, TCommandLoop::Image, 8214},
    {"ScaleLength", PlayScaleLength, TCommandLoop::ScaleWorkspace, 1511},
    {"ScaleLabelsNumbered", PlayScaleLabelsNumbered, TCommandLoop::ScaleLabelEditor, 1530},
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ViewClickAfterCommandSessionTest : public test::MenuSessionTest,
                                         public ::testing::WithParamInterface<ClickCase> {
protected:
    void SetUp() override {
        MenuSessionTest::SetUp();
        g_folder = Folder();
        g_clickTaken = false;
        g_atCommandWait = false;
        g_before.clear();
        g_steps.clear();
        test::ProjectionStepRun = false;
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(8, 8, 0, 300),
                              std::vector<int16_t>(64, 300));
        test::WriteReliefFile(Path(kReliefWorkBackupFile), test::Relief16Header(8, 8, 0, 100),
                              std::vector<int16_t>(64, 100));
    }
    void TearDown() override {
        RunNavigatorMenuTestSeam = nullptr;
        RunReliefNavigatorMenuTestSeam = nullptr;
        RunPhotoMenuTestSeam = nullptr;
        MenuSessionTest::TearDown();
    }
};

TEST_P(ViewClickAfterCommandSessionTest, AClickIntoTheViewDoesNotRunTheCommandAgain) {
    const ClickCase& c = GetParam();
    RunSession(c.play);
    ASSERT_TRUE(g_atCommandWait) << "the command had not ended when the view was clicked:" << g_before << "; steps:" << g_steps;
    std::string entered;
    for (const TRoutineEntry& e : LastRoutinesEntered()) entered += " " + std::to_string(e.code);
    EXPECT_FALSE(WasRoutineEntered(c.loop, c.code)) << "the click into the view ran " << c.code << " again; entered:" << entered << "; before:" << g_before;
    EXPECT_TRUE(g_clickTaken) << "the program did not wait again after the click";
}

INSTANTIATE_TEST_SUITE_P(Workspaces, ViewClickAfterCommandSessionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevo

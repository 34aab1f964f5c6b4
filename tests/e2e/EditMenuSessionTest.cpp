// A whole-program session of the edits of the active objects, chosen from the menu bar:
// the user draws a rectangle ("Formen", "Rechteck 2 Ecken", both corners typed), takes
// the whole layer ("Bearbeiten", "Alles wählen"), moves it by typed offsets ("Objekte",
// "Verschieben") and puts it back with Esc, makes a row of three copies ("Reihe", the
// contour picked when the command asks), and mirrors the middle copy about its left edge
// ("Spiegeln"). The program runs in a fresh program folder; a scripted user acts whenever
// it waits, and checks between two actions look at the layer file, the active objects and
// the view.
//
// A second session stores a selected square as the boundary frame through "Begrenzung" in
// the Bearbeiten block.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmodel/ProfileBoundary.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickWorld;
using test::TypeLine;
using script::Button;
using test::Joined;
using test::RectangleContour;

class EditMenuSessionTest : public test::MenuSessionTest {};

std::string g_folder;
// The checks in the order the program reached them.
std::vector<std::string> g_checked;

std::vector<TVectorRecord> FileRecords(const std::string& name) { return test::ReadRecordFile(g_folder + name); }

// A pixel of the view.
struct ScreenPoint {
    int x, y;
};

ScreenPoint OnScreen(float x, float y) { return {test::ScreenXOf(x), test::ScreenYOf(y)}; }

// The command menus open at the pointer: left edge at its X, top 32 pixels above it, and
// below the caption the items 21 pixels apart. A menu that would reach past the screen's
// edge is shifted back onto it, so the session opens them well inside the view.
void ChooseMenuItem(ScreenPoint pointer, int item) {
    script::Click(Button::Left, pointer.x + 12, pointer.y - 32 + 28 + 21 * (item - 1) + 10);
}

// The layer and the active objects as the step left them. The values are typed or sums
// and mirror images of typed values, so they are exact up to the float rounding of a map.
void ExpectFiles(const char* step, const std::vector<TVectorRecord>& layer, const std::vector<TVectorRecord>& active) {
    SCOPED_TRACE(step);
    g_checked.emplace_back(step);
    test::ExpectRecordsNear(FileRecords("Layer0.TMP"), layer, 1e-4);
    test::ExpectRecordsNear(FileRecords(kActiveObjectsFile), active, 1e-4);
    EXPECT_EQ(ActiveBufferInUse, active.empty() ? 0 : 1);
}

// The colour of the view at a world point: the active objects' (palette entry 12) or the
// plate's, where a picture was taken away.
enum class Seen { Active, Plate };
void ExpectViewAt(float x, float y, Seen seen) {
    const ScreenPoint p = OnScreen(x, y);
    const TPaletteEntry& active = LogPalette->entries[kColourActiveObjects];
    const uint32_t want = seen == Seen::Active ? platform::MakeColour(active.red, active.green, active.blue)
                                               : ColourNumberToColorRef(PlateColour);
    EXPECT_EQ(platform::GetPixelValue(DrawDC, p.x, p.y), want) << "at " << x << ", " << y;
}

// The rectangle drawn from (10, 50) to (22, 58), moved by (10, 5), and its copies 30 mm
// apart in X; all of it lies in the view of a fresh start.
const std::vector<TVectorRecord> kDrawn = RectangleContour(10, 50, 22, 58);
const std::vector<TVectorRecord> kMoved = RectangleContour(20, 55, 32, 63);
const std::vector<TVectorRecord> kCopy1 = RectangleContour(50, 55, 62, 63);
const std::vector<TVectorRecord> kCopy2 = RectangleContour(80, 55, 92, 63);
// The middle copy mirrored about its left edge X = 50 keeps running counter-clockwise:
// the mirror image runs the other way, and its points are then taken in reverse.
const std::vector<TVectorRecord> kMirrored = {
    TVectorRecord{op::ContourStart, 50, 55, 0}, TVectorRecord{op::Point, 50, 63, 0},
    TVectorRecord{op::Point, 38, 63, 0}, TVectorRecord{op::Point, 38, 55, 0}, TVectorRecord{op::Point, 50, 55, 0}};

void PlayEditMenuSession() {
    // 1. The rectangle, both corners typed on the status line.
    script::TypeAltChar('f');  // "Formen": the lines and shapes block as side menu
    script::TypeChar('r');     // "Rechteck 2 Ecken": 118
    TypeLine("10 50");
    TypeLine("22 58");
    script::Check([] { ExpectFiles("drawn", kDrawn, {}); });

    // 2. The whole layer becomes the active objects.
    script::TypeAltChar('b');  // "Bearbeiten"
    script::TypeChar('a');     // "Alles wählen": 43
    script::Check([] { ExpectFiles("selected", {}, kDrawn); });

    // 3. Moved by typed relative offsets: the menu at the pointer, item 2 (free move), a
    //    base point on the rectangle, then "10 5" and Enter. Esc puts it back.
    const ScreenPoint menuAt = OnScreen(60, 60);
    script::MoveMouse(menuAt.x, menuAt.y);
    script::TypeAltChar('o');  // "Objekte"
    script::TypeChar('v');     // "Verschieben": 67
    ChooseMenuItem(menuAt, 2);
    ClickWorld(10, 50);
    TypeLine("10 5");
    script::Check([] {
        ExpectFiles("moved", {}, kMoved);
        ExpectViewAt(20, 59, Seen::Active);  // the left edge at the new place
        ExpectViewAt(10, 54, Seen::Plate);   // and taken away at the old one
    });
    script::TypeChar(27);
    script::Check([] { ExpectFiles("moved and put back", kMoved, {}); });

    // 4. A row of three, 30 mm apart in X: the command asks for the contour (a click on
    //    a corner of it), then its form takes the count, dX and dY; F1 confirms.
    script::TypeChar('r');  // "Reihe": 57
    ClickWorld(32, 63);
    TypeLine("3");
    TypeLine("30");
    script::TypeText("0");
    script::PressKey(platform::VK_F1);
    script::Check([] { ExpectFiles("row of three", Joined({kMoved, kCopy1, kCopy2}), {}); });

    // 5. The middle copy picked at a corner of it and mirrored about its left edge (item 1
    //    of the menu at the pointer); the question whether the mirror image replaces the
    //    old picture is answered Yes. Esc puts it back behind the two copies left.
    script::TypeChar('s');  // "Spiegeln": 60
    ClickWorld(62, 63);
    ChooseMenuItem(OnScreen(62, 63), 1);
    script::TypeChar('j');
    script::Check([] {
        ExpectFiles("mirrored", Joined({kMoved, kCopy2}), kMirrored);
        ExpectViewAt(38, 59, Seen::Active);  // the mirror image's left edge
        ExpectViewAt(62, 59, Seen::Plate);   // the old copy's right edge, taken away
    });
    script::TypeChar(27);
    script::Check([] { ExpectFiles("mirrored and put back", Joined({kMoved, kCopy2, kMirrored}), {}); });
}

TEST_F(EditMenuSessionTest, ARectangleIsMovedArrayedAndOneCopyMirroredFromTheObjectsMenu) {
    g_folder = Folder();
    g_checked.clear();
    RunSession(PlayEditMenuSession);
    const std::vector<std::string> steps = {"drawn",        "selected",     "moved", "moved and put back",
                                            "row of three", "mirrored", "mirrored and put back"};
    EXPECT_EQ(g_checked, steps);
}

std::string g_boundaryTitle;

// The boundary menu: its title noted, the item that stores the frame chosen.
void StoreFrame(TChoiceMenu& menu) {
    g_boundaryTitle = menu.Title.str();
    while (!g_boundaryTitle.empty() && g_boundaryTitle.back() == ' ') g_boundaryTitle.pop_back();
    menu.Choice = 5;
}

void PlayBoundarySession() {
    test::WriteRecordFile(g_folder + kActiveObjectsFile, RectangleContour(10, 10, 40, 30));
    ActiveBufferInUse = 1;
    script::TypeAltChar('b');  // the Bearbeiten block
    script::TypeChar('n');     // "Begrenzung", 699
}

TEST_F(EditMenuSessionTest, ASelectedSquareBecomesTheBoundaryFrameThroughItsMenuLine) {
    g_folder = Folder();
    g_boundaryTitle.clear();
    ProfileBoundaryMenuTestSeam = StoreFrame;
    RunSession(PlayBoundarySession);
    ProfileBoundaryMenuTestSeam = RunChoiceMenu;
    EXPECT_EQ(g_boundaryTitle, "Begrenzung");
    const std::vector<TVectorRecord> frame = FileRecords(kBoundaryFrameFile);
    size_t points = 0;
    for (const TVectorRecord& r : frame) points += r.Op == op::Point;
    EXPECT_EQ(points, 4u) << "the square's four sides";
}

}  // namespace
}  // namespace zevo

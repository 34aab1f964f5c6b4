// A new user's first part with the built program on a real X server (Xvfb), driven by
// xdotool only: the program starts in a fresh program folder (factory settings, so the
// start screen shows), "Neue Zeichnung" on the start screen, a DXF drawing written by
// ezdxf (a 100 x 60 rectangle with two round holes) imported through "Extras",
// "Schnellimport", "DXF" and the open dialog, everything picked with Ctrl+A, "Konturfräsen"
// with the starter tool 2 (a 3 mm end mill) and no clearing, then "Ausgabe", "Exportieren":
// only the path's layer 16 chosen for the output, "DIN/ISO" in the export menu, the
// controller "DIN / ISO" and a file named in the save dialog. ("NC-Ausgabe" of the "Datei"
// menu writes straight for one controller, whose S word carries the depth.) LinuxCNC's
// interpreter reads the program; its cuts lie on the rectangle grown by the tool radius
// (round corners) and on the holes shrunk by it. Each step waits for what the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "e2e/XvfbSession.h"
#include "nc/NcTestSupport.h"
#include "shell/ScreenFrame.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

using namespace test::xsession;

constexpr double kWidth = 100, kHeight = 60;  // the rectangle, corner at the origin
struct Hole {
    double x, y, r;
};
constexpr Hole kHoles[2] = {{25, 30, 8}, {70, 30, 5}};
constexpr double kToolRadius = 1.5;  // starter tool 2, a 3 mm end mill
constexpr double kTolerance = 0.01;

// The drop-down menus of the menu bar: the heading row is centred 28 pixels below the
// window's top, each further row (a separator too) 17 pixels lower.
constexpr int kDropDownFirstRowY = 28, kDropDownPitch = 17;
constexpr int kMenuBarHeight = 20;

// Distance of a point from the rectangle grown by the tool radius: the rectangle's signed
// distance (negative inside) less the radius.
// The round corners are polygons whose sides touch the arc of the tool radius, in steps of
// at most the factory rounding angle of 20 degrees: their corners stand outside the arc by
// up to this much.
const double kCornerBulge = kToolRadius * (1 / std::cos(10 * std::numbers::pi / 180) - 1);

// Distance of a point from the rectangle grown by the tool radius: the rectangle's signed
// distance (negative inside) less the radius. Beside a corner of the rectangle a point
// between the arc and the bulge of its polygon counts as on it.
double FromGrownRectangle(double x, double y) {
    const double dx = std::max(-x, x - kWidth), dy = std::max(-y, y - kHeight);
    const double outside = std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
    const double inside = std::min(std::max(dx, dy), 0.0);
    const double d = outside + inside - kToolRadius;
    if (dx > 0 && dy > 0) return d < 0 ? -d : std::max(d - kCornerBulge, 0.0);
    return std::fabs(d);
}

double FromShrunkHole(const Hole& h, double x, double y) {
    return std::fabs(std::hypot(x - h.x, y - h.y) - (h.r - kToolRadius));
}

class FirstPartDesktopTest : public XvfbSessionTest {
protected:
    // The window once a click or key changed something at least `wide` pixels wide inside
    // `region`: the box where it differs from `before` (the picture in `now`), or "nothing"
    // after 30 s. Each look is taken once the program waits for input: on a loaded machine
    // a step takes seconds and so does a look (three pictures alike), and a look at a window
    // still being drawn would spend the time for nothing.
    Area Changed(const Picture& before, const Area& region, int wide, const std::string& name, Picture* now = nullptr) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        for (;;) {
            WaitUntilTheProgramWaits();
            Picture shot = Shot(name);
            if (shot.width == before.width && shot.height == before.height) {
                const Area box = DifferenceBox(before, shot, region);
                if (box.x2 >= 0 && box.x2 - box.x1 >= wide) {
                    if (now) *now = std::move(shot);
                    return box;
                }
            }
            if (Clock::now() > deadline) return Area{0, 0, -1, -1, "nothing"};
            Settle(200);
        }
    }

    // The drawing from `top` down, left of the side panel: not the rulers, which mark the
    // pointer, nor the side panel's edge.
    Area Drawing(int top) const {
        return Area{kLayerColumnRight + kRulerWidth + 1, top, width_ - kSidePanelWidth - 2, height_ - 1, "drawing"};
    }

    Area ChangedArea(const Picture& before, int top, int wide, const std::string& name, Picture* now = nullptr) {
        return Changed(before, Drawing(top), wide, name, now);
    }

    // The first picture (within `seconds`) that `shows` accepts; false when none came.
    bool WaitForPicture(const std::string& name, int seconds, const std::function<bool(const Picture&)>& shows,
                        Picture* now = nullptr) {
        for (const auto deadline = Clock::now() + std::chrono::seconds(seconds); Clock::now() < deadline;) {
            Picture shot = Shot(name);
            if (shot.width == width_ && shot.height == height_ && shows(shot)) {
                if (now) *now = std::move(shot);
                return true;
            }
        }
        return false;
    }

    // The top of a choice menu's caption bar at the window's right edge (the export menu
    // opens there): the row from which the bar's dark left part fills 16 rows 150, 145 and
    // 140 pixels left of the edge, right of its title; -1 when no menu shows.
    int RightMenuCaptionTop(const Picture& p) const {
        for (int y = kHeaderHeight; y + 16 < height_; ++y) {
            bool bar = true;
            for (int dy = 0; dy < 16 && bar; ++dy)
                for (int dx : {150, 145, 140}) bar = bar && Dark(p.At(width_ - dx, y + dy));
            if (bar) return y;
        }
        return -1;
    }

    static bool Dark(uint32_t rgb) { return (rgb >> 16 & 255) < 100 && (rgb >> 8 & 255) < 100 && (rgb & 255) < 160; }
    static bool Light(uint32_t rgb) { return (rgb >> 16 & 255) > 160 && (rgb >> 8 & 255) > 160 && (rgb & 255) > 160; }

    // The share of light pixels in an area: a layer button without its output mark is white.
    static double LightShare(const Picture& p, const Area& a) {
        int light = 0;
        for (int y = a.y1; y <= a.y2; ++y)
            for (int x = a.x1; x <= a.x2; ++x) light += Light(p.At(x, y));
        return static_cast<double>(light) / ((a.x2 - a.x1 + 1) * (a.y2 - a.y1 + 1));
    }

    // The pointer left of the toolbar's buttons, where the drawing shows no cross-hair.
    void Rest() { MoveTo(8, 40); }

    // Opens the drop-down of a menu-bar title with its Alt key and clicks its row `row`
    // (0 the heading) near the menu's left edge (the side panel may change beside it).
    // The window before the menu opened is left in `closed`: taken once the program waits
    // for input, so that nothing it still draws of the step before counts as the menu.
    void ChooseFromMenuBar(const std::string& altKey, int row, const std::string& name, Picture* closedOut = nullptr) {
        Tool({"windowfocus", "--sync", main_});
        Rest();
        WaitUntilTheProgramWaits();
        const Picture closed = Shot(name + "-closed");
        if (closedOut) *closedOut = closed;
        Tool({"key", altKey});
        const Area menu = ChangedArea(closed, kMenuBarHeight, 60, name + "-open");
        ASSERT_GE(menu.x2, menu.x1) << altKey << " opened no drop-down menu";
        MoveTo(menu.x1 + 40, kDropDownFirstRowY + kDropDownPitch * row);
        Tool({"click", "1"});
    }

    // Answers every box that comes within `seconds` (and each that follows it within 2 s)
    // with Return, its default button; their names in order. A box that came later than
    // that would stand in the way of the next step, which then fails.
    std::vector<std::string> AnswerBoxes(int seconds) {
        std::vector<std::string> answered;
        for (std::string box = WaitForOtherWindow(seconds); !box.empty(); box = WaitForOtherWindow(2)) {
            answered.push_back(WindowName(box));
            Tool({"windowfocus", "--sync", box});
            Tool({"key", "Return"});
            EXPECT_TRUE(WaitUntilGone(box, 20)) << "Return did not answer the box " << answered.back();
        }
        Tool({"windowfocus", "--sync", main_});
        return answered;
    }

    // Types a full path into the open or save dialog whose name begins with `title` and
    // presses Return.
    void NameFileInDialog(const std::string& title, const std::string& path) {
        const std::string dialog =
            WaitForWindow([&](const std::string& id) { return WindowName(id).rfind(title, 0) == 0; }, 30);
        ASSERT_FALSE(dialog.empty()) << "no dialog \"" << title << "\"";
        ASSERT_TRUE(EnterFileName(dialog, path)) << "Return did not close the dialog \"" << title << "\"";
    }
};

TEST_F(FirstPartDesktopTest, ADxfRectangleWithTwoHolesBecomesAnNcProgramOfItsOffsetContours) {
    const test::ToolRun ezdxf = test::RunTool({test::SystemPython(), "-c", "import ezdxf"});
    ASSERT_EQ(ezdxf.exitCode, 0) << test::SystemPython() << " without ezdxf: " << ezdxf.output;
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";

    // The drawing, as another program writes it.
    const std::string drawing = Path("teil.dxf");
    std::string script = "import ezdxf\nd = ezdxf.new('R2000')\nm = d.modelspace()\n"
                         "m.add_lwpolyline([(0, 0), (100, 0), (100, 60), (0, 60)], close=True)\n";
    for (const Hole& h : kHoles)
        script += "m.add_circle((" + std::to_string(h.x) + ", " + std::to_string(h.y) + "), " + std::to_string(h.r) + ")\n";
    script += "d.saveas('" + drawing + "')\n";
    const test::ToolRun written = test::RunTool({test::SystemPython(), "-c", script});
    ASSERT_EQ(written.exitCode, 0) << written.output;

    // A fresh installation: the program, its starter tools and pictures, no settings yet.
    ASSERT_FALSE(test::PosixFileExists(Path("ZEVO.PAR")));
    fs::copy_file(std::string(ZEVO_DATA_DIR) + "/StartWerkz.WZB", Path("StartWerkz.WZB"),
                  fs::copy_options::overwrite_existing);
    test::CopyPictureFolders(Folder());
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(FindMainWindow(90));

    // "Neue Zeichnung", the first button of the start screen: a panel of 400 x 224 pixels
    // centred on the window on whole text rows (its texts are narrower than 320 pixels),
    // the button 24 pixels square at (16, 48) inside it. The panel shows once the start's
    // colour ramp (dark at the bottom) gave way to the drawing, with its dark title bar.
    const int panelX = width_ / 2 - 200, panelY = (height_ / 2 / 16 - 7) * 16;
    bool startScreen = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(60); !startScreen && Clock::now() < deadline;) {
        const Picture now = Shot("start");
        startScreen = now.width == width_ && Light(now.At(kLayerColumnRight + 20, height_ - 20)) &&
                      !Light(now.At(panelX + 8, panelY + 8));
    }
    ASSERT_TRUE(startScreen) << "the first start showed no start screen";
    MoveTo(panelX + 16 + 12, panelY + 48 + 12);
    Tool({"mousedown", "1", "mouseup", "1"});
    // The layout limits follow in a panel at the window's top left (x 0 to 496, its dark
    // caption bar from y 48): F1 is its OK.
    bool limits = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(30); !limits && Clock::now() < deadline;) {
        const Picture now = Shot("limits");
        limits = now.width == width_ && Dark(now.At(20, 48 + 8)) && Dark(now.At(120, 48 + 8));
    }
    ASSERT_TRUE(limits) << "\"Neue Zeichnung\" showed no layout limits";
    Tool({"key", "F1"});
    AnswerBoxes(2);  // whatever box follows takes Return

    // "Extras" (row 15 "Schnellimport"): the quick import menu opens at the pointer, its
    // third row "DXF" 48 pixels below and 100 right of it.
    Picture extrasClosed;
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenuBar("alt+x", 15, "extras", &extrasClosed));
    const Area quickImport = ChangedArea(extrasClosed, kHeaderHeight + kRulerWidth + 1, 60, "quick-import");
    ASSERT_GE(quickImport.x2 - quickImport.x1, 60) << "\"Schnellimport\" showed no menu";
    Tool({"mousemove_relative", "--sync", "--", "100", "48"});
    Settle(150);
    Tool({"click", "1"});
    ASSERT_NO_FATAL_FAILURE(NameFileInDialog("Öffnen", drawing));
    // The note on the DXF version, closing the contours and the layer names as tool names.
    const std::vector<std::string> importBoxes = AnswerBoxes(10);
    EXPECT_GE(importBoxes.size(), 2u);

    // Everything picked, then "Werkzeugweg", row 1 "Konturfräsen": its form comes up over
    // the drawing with the tool field open for input.
    MoveTo((width_ - kSidePanelWidth) / 2, height_ / 2);
    Tool({"key", "ctrl+a"});
    Rest();
    const Picture picked = Shot("picked");
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenuBar("alt+w", 1, "toolpath"));
    Rest();
    // The form is what changed below the header: its title bar at the top, its last field
    // "Ausräumverfahren" at the bottom, the values in the last 68 pixels of each row.
    // The picked objects' handles go when the command starts: the form is where whole rows
    // and columns changed.
    Picture formShown;
    const Area changed = ChangedArea(picked, kHeaderHeight + kRulerWidth + 1, 200, "form", &formShown);
    const Area form = changed.x2 < 0 ? changed : DenseDifferenceBox(picked, formShown, changed, 40);
    ASSERT_GT(form.x2 - form.x1, 200) << "\"Konturfräsen\" showed no form";
    const int valueX = form.x2 - 38, clearingY = form.y2 - 14;
    // The typed tool shows in the field and in the tool's profile box.
    Tool({"type", "2"});
    Tool({"key", "Tab"});
    Picture typed;
    ASSERT_GE(Changed(formShown, form, 0, "tool-typed", &typed).x2, 0) << "typing the tool changed nothing in the form";
    MoveTo(valueX, clearingY);
    Tool({"click", "1"});  // the list of clearing methods drops below the field
    Picture listShown;
    ASSERT_GE(ChangedArea(typed, form.y2 + 1, 20, "clearing-list", &listShown).x2, 0) << "no list of clearing methods";
    MoveTo(valueX, clearingY + 16 * 4);  // its fourth row, "keines"
    Tool({"click", "1"});
    ASSERT_GE(ChangedArea(listShown, form.y2 + 1, 20, "clearing-chosen").x2, 0)
        << "the list of clearing methods stayed";
    MoveTo(form.x2 - 36, form.y1 + 12);  // the check mark in the title bar
    Tool({"mousedown", "1", "mouseup", "1"});
    ASSERT_EQ(AnswerBoxes(2).size(), 0u) << "the form's OK was answered with a box: the tool it shows has no data";

    // "Ausgabe", row 13 "Exportieren": the layer choice of the export, 592 pixels wide at the
    // window's top right. Every layer is chosen from the factory, so the drawing's layer 0
    // (the first button of the left column) is taken out; layer 16, the path's layer, heads
    // the right column and stays. The action button "Export" stands 208 pixels left of the
    // panel's right edge.
    Picture outputClosed;
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenuBar("alt+u", 13, "output", &outputClosed));
    Rest();
    Picture layersShown;
    const Area window{kLayerColumnRight + kRulerWidth + 1, 0, width_ - kSidePanelWidth - 2, height_ - 1, "window"};
    const Area layers = Changed(outputClosed, window, 300, "layers", &layersShown);
    ASSERT_GE(layers.x2 - layers.x1, 300) << "\"Exportieren\" showed no layer choice";
    const int panelLeft = layers.x1, panelRight = panelLeft + 591;
    const Area layer0{panelLeft + 16, 48 + 3, panelLeft + 16 + 279, 48 + 16, "layer 0"};
    const Area layer16{panelLeft + 296, 48 + 3, panelLeft + 296 + 279, 48 + 16, "layer 16"};
    EXPECT_LT(LightShare(layersShown, layer0), 0.5) << "layer 0 was not chosen for the output";
    MoveTo(panelLeft + 16 + 140, 58);
    Tool({"click", "1"});
    Picture layerTaken;
    ASSERT_GE(Changed(layersShown, layer0, 0, "layer0-out", &layerTaken).x2, 0) << "the click left layer 0 as it was";
    EXPECT_GT(LightShare(layerTaken, layer0), 0.5) << "layer 0 is still chosen";
    EXPECT_LT(LightShare(layerTaken, layer16), 0.5) << "layer 16 is not chosen";
    MoveTo(panelRight - 208, 26);
    Tool({"click", "1"});

    // The export menu at the right edge, "DIN/ISO" its first row (the factory's first
    // remembered export) 34 pixels below the caption's top.
    Picture menuShown;
    auto menuOpen = [&](const Picture& p) { return RightMenuCaptionTop(p) >= 0; };
    ASSERT_TRUE(WaitForPicture("export-menu", 30, menuOpen, &menuShown)) << "no export menu after the calculation";
    MoveTo(width_ - 80, RightMenuCaptionTop(menuShown) + 34);
    Tool({"click", "1"});
    // The controller choice: 544 pixels wide at the right edge from y 65, its list's first
    // row "DIN / ISO" (the factory's last controller) highlighted dark from y 97; "OK" 210
    // pixels left of the edge, 28 high, its bottom 6 above the panel's bottom at 342.
    const int listX = width_ - 544 + 150;
    ASSERT_TRUE(WaitForPicture("controllers", 30, [&](const Picture& p) {
        return Light(p.At(listX, 92)) && Dark(p.At(listX, 100)) && Dark(p.At(listX, 110));
    })) << "\"DIN/ISO\" showed no controller choice with \"DIN / ISO\" highlighted";
    MoveTo(width_ - 210 + 48, 342 - 6 - 14);
    Tool({"click", "1"});
    // The name without extension: the dialog adds the controller's, whichever it is. Its
    // title names the NC program's controller ("NC-Programm für "DIN / ISO"").
    ASSERT_NO_FATAL_FAILURE(NameFileInDialog("NC-Programm", Path("ersteil")));
    // The program is written under a temporary name ending in "~" and renamed when whole;
    // a loaded machine may take a minute and more for the pass, which draws the path as
    // it goes.
    const auto deadline = Clock::now() + std::chrono::seconds(150);
    std::string ncFile;
    auto boxShown = [&] {
        const std::vector<std::string> shown = Windows();
        return std::any_of(shown.begin(), shown.end(), [&](const std::string& id) { return id != main_; });
    };
    while (ncFile.empty() && !boxShown() && Clock::now() < deadline) {
        for (const auto& entry : fs::directory_iterator(Folder()))
            if (entry.path().stem() == "ersteil" && entry.path().string().back() != '~')
                ncFile = entry.path().string();
        if (ncFile.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_FALSE(ncFile.empty()) << "the export wrote no file named ersteil";
    // Read once its size held for a second (the screen may show the export menu again
    // before, as it was saved under the controller choice).
    uintmax_t held = 0;
    for (uintmax_t size = 0; held < 4 && Clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::error_code ec;
        const uintmax_t now = fs::file_size(ncFile, ec);
        held = !ec && now > 0 && now == size ? held + 1 : 0;
        size = ec ? 0 : now;
    }
    ASSERT_EQ(held, 4u) << "the program " << ncFile << " did not stop growing";
    // The export menu comes back once the program is written, for a further format; Escape
    // closes it. The pointer rests away from the side panel, whose caption turns dark
    // under a hovered button.
    Rest();
    ASSERT_TRUE(WaitForPicture("export-menu-again", 30, menuOpen))
        << "the export menu did not come back after the program was written";
    Tool({"windowfocus", "--sync", main_});
    Tool({"key", "Escape"});
    Rest();
    EXPECT_TRUE(WaitForPicture("export-done", 30, [&](const Picture& p) { return RightMenuCaptionTop(p) < 0; }))
        << "Escape left the export menu open";
    EXPECT_EQ(AnswerBoxes(1), std::vector<std::string>{}) << "the export ended with a box";

    // LinuxCNC reads the program; every tool it may call is a 3 mm cutter.
    test::WriteFileText(Path("tool.tbl"), "T1 P1 D3 Z0\nT2 P2 D3 Z0\nT3 P3 D3 Z0\nT4 P4 D3 Z0\n");
    // The factory controller's tape-start line "%12345*%" is left out for LinuxCNC.
    const std::string text = test::ReadFileText(ncFile);
    // The typed starter tool 2 is the 3 mm end mill with the tool number 3.
    EXPECT_NE(text.find("\nN1 T3"), std::string::npos) << text;
    test::WriteFileText(Path("ersteil.ngc"), test::ForLinuxCnc(text, false));
    const test::ToolRun run =
        test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("ersteil.ngc"), Path("canon.txt")}, false);
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << text;
    const std::string canon = test::ReadFileText(Path("canon.txt"));
    const std::vector<test::Rs274Cut> cuts = test::Rs274CutsOf(canon);
    ASSERT_GT(cuts.size(), 4u) << text;
    // Per cut: whether a rapid move came before it, so that it starts where the cuts do
    // not tell.
    std::vector<bool> afterRapid;
    bool rapid = true;
    for (const std::string& line : Lines(canon)) {
        if (line.find("STRAIGHT_TRAVERSE(") != std::string::npos) rapid = true;
        if (line.find("STRAIGHT_FEED(") != std::string::npos || line.find("ARC_FEED(") != std::string::npos) {
            afterRapid.push_back(rapid);
            rapid = false;
        }
    }
    ASSERT_EQ(afterRapid.size(), cuts.size()) << canon;

    // Every cut's end, each line's middle on the rectangle and points every few degrees
    // along each arc lie on one of the offset shapes; together the points reach the
    // extremes of each shape. (The holes come from the import as polygons of at least 24
    // sides, thinned: the middles of their straight sides sag inside the circle.)
    struct Reach {
        double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
        void Add(double x, double y) { x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y); }
    };
    Reach reach[3];
    int off = 0;
    auto place = [&](double x, double y, bool lineMiddle) {
        const double d[3] = {FromGrownRectangle(x, y), FromShrunkHole(kHoles[0], x, y), FromShrunkHole(kHoles[1], x, y)};
        const int nearest = static_cast<int>(std::min_element(d, d + 3) - d);
        if (lineMiddle && nearest != 0) return;
        if (d[nearest] > kTolerance) {
            ++off;
            ADD_FAILURE() << "a cut at " << x << ", " << y << " lies " << d[nearest] << " mm off the offset contours";
        }
        reach[nearest].Add(x, y);
    };
    double lastX = 0, lastY = 0;
    for (size_t i = 0; i < cuts.size(); ++i) {
        const test::Rs274Cut& c = cuts[i];
        if (!afterRapid[i] && !c.arc) place((lastX + c.x) / 2, (lastY + c.y) / 2, true);
        if (!afterRapid[i] && c.arc) {
            // Points along the arc from the last point, about every 5 degrees of its turn.
            const double a0 = std::atan2(lastY - c.cy, lastX - c.cx), a1 = std::atan2(c.y - c.cy, c.x - c.cx);
            double sweep = a1 - a0;
            if (c.turn > 0 && sweep <= 0) sweep += 2 * std::numbers::pi;
            if (c.turn < 0 && sweep >= 0) sweep -= 2 * std::numbers::pi;
            const double r = std::hypot(c.x - c.cx, c.y - c.cy);
            const int steps = std::max(2, static_cast<int>(std::fabs(sweep) / (5 * std::numbers::pi / 180)));
            for (int k = 1; k < steps; ++k) {
                const double a = a0 + sweep * k / steps;
                place(c.cx + r * std::cos(a), c.cy + r * std::sin(a), false);
            }
        }
        place(c.x, c.y, false);
        lastX = c.x, lastY = c.y;
        if (off > 10) break;
    }
    EXPECT_NEAR(reach[0].x1, -kToolRadius, kTolerance);
    EXPECT_NEAR(reach[0].y1, -kToolRadius, kTolerance);
    EXPECT_NEAR(reach[0].x2, kWidth + kToolRadius, kTolerance);
    EXPECT_NEAR(reach[0].y2, kHeight + kToolRadius, kTolerance);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Hole& h = kHoles[i];
        const double r = h.r - kToolRadius;
        EXPECT_NEAR(reach[i + 1].x1, h.x - r, 0.1);
        EXPECT_NEAR(reach[i + 1].x2, h.x + r, 0.1);
        EXPECT_NEAR(reach[i + 1].y1, h.y - r, 0.1);
        EXPECT_NEAR(reach[i + 1].y2, h.y + r, 0.1);
    }
}

}  // namespace
}  // namespace zevo

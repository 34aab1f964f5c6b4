// A new user's first part with the built program on a real X server (Xvfb), driven by
// xdotool only: the program starts in a fresh program folder (factory settings, so the
// start screen shows), "Neue Zeichnung" on the start screen, a DXF drawing written by
// ezdxf (a 100 x 60 rectangle with two round holes) imported through "Extras",
// "Schnellimport", "DXF" and the open dialog, everything picked with Ctrl+A, "Konturfräsen"
// with the starter tool 2 (a 3 mm end mill) and no clearing, and "NC-Ausgabe" from the
// "Datei" menu into a file named in the save dialog. LinuxCNC's interpreter reads the
// program; its cuts lie on the rectangle grown by the tool radius (round corners) and on
// the holes shrunk by it.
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
double FromGrownRectangle(double x, double y) {
    const double dx = std::max(-x, x - kWidth), dy = std::max(-y, y - kHeight);
    const double outside = std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
    const double inside = std::min(std::max(dx, dy), 0.0);
    return std::fabs(outside + inside - kToolRadius);
}

double FromShrunkHole(const Hole& h, double x, double y) {
    return std::fabs(std::hypot(x - h.x, y - h.y) - (h.r - kToolRadius));
}

class FirstPartDesktopTest : public XvfbSessionTest {
protected:
    // The window once a click or key opened something at least `wide` pixels wide: where
    // it differs from `before` from `top` down, left of the side panel, or "nothing" after
    // 10 s.
    Area ChangedArea(const Picture& before, int top, int wide, const std::string& name) {
        // Not the rulers, which mark the pointer, nor the side panel's edge.
        const Area drawing{kLayerColumnRight + kRulerWidth + 1, top, width_ - kSidePanelWidth - 2, height_ - 1, "drawing"};
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            const Picture now = Shot(name);
            if (now.width == before.width && now.height == before.height && ChangedPixels(before, now, drawing) > 0) {
                Area box{width_, height_, -1, -1, "changed"};
                for (int y = drawing.y1; y <= drawing.y2; ++y)
                    for (int x = drawing.x1; x <= drawing.x2; ++x)
                        if (before.At(x, y) != now.At(x, y)) {
                            box.x1 = std::min(box.x1, x), box.y1 = std::min(box.y1, y);
                            box.x2 = std::max(box.x2, x), box.y2 = std::max(box.y2, y);
                        }
                if (box.x2 - box.x1 >= wide) return box;
            }
            if (Clock::now() > deadline) return Area{0, 0, -1, -1, "nothing"};
            Settle(200);
        }
    }

    // The pointer left of the toolbar's buttons, where the drawing shows no cross-hair.
    void Rest() { MoveTo(8, 40); }

    // Opens the drop-down of a menu-bar title with its Alt key and clicks its row `row`
    // (0 the heading) near the menu's left edge (the side panel may change beside it).
    void ChooseFromMenuBar(const std::string& altKey, int row, const std::string& name) {
        Tool({"windowfocus", "--sync", main_});
        Rest();
        const Picture closed = Shot(name + "-closed");
        Tool({"key", altKey});
        const Area menu = ChangedArea(closed, kMenuBarHeight, 60, name + "-open");
        ASSERT_GE(menu.x2, menu.x1) << altKey << " opened no drop-down menu";
        MoveTo(menu.x1 + 40, kDropDownFirstRowY + kDropDownPitch * row);
        Tool({"click", "1"});
    }

    // Answers every box that comes within `seconds` (and each that follows it) with Return,
    // its default button; their names in order.
    std::vector<std::string> AnswerBoxes(int seconds) {
        std::vector<std::string> answered;
        for (std::string box = WaitForOtherWindow(seconds); !box.empty(); box = WaitForOtherWindow(3)) {
            answered.push_back(WindowName(box));
            Tool({"windowfocus", "--sync", box});
            Tool({"key", "Return"});
            EXPECT_TRUE(WaitUntilGone(box, 20)) << "Return did not answer the box " << answered.back();
        }
        Tool({"windowfocus", "--sync", main_});
        return answered;
    }

    // Types a full path into the open or save dialog named `title` and presses Return.
    void NameFileInDialog(const std::string& title, const std::string& path) {
        const std::string dialog = WaitForWindow([&](const std::string& id) { return WindowName(id) == title; }, 30);
        ASSERT_FALSE(dialog.empty()) << "no dialog \"" << title << "\"";
        Tool({"windowfocus", "--sync", dialog});
        Settle(300);
        Tool({"key", "ctrl+a"});
        Tool({"type", path});
        Tool({"key", "Return"});
        ASSERT_TRUE(WaitUntilGone(dialog, 20)) << "Return did not close the dialog \"" << title << "\"";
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
    auto light = [](uint32_t rgb) { return (rgb >> 16 & 255) > 160 && (rgb >> 8 & 255) > 160 && (rgb & 255) > 160; };
    bool startScreen = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(60); !startScreen && Clock::now() < deadline;) {
        const Picture now = Shot("start");
        startScreen = now.width == width_ && light(now.At(kLayerColumnRight + 20, height_ - 20)) &&
                      !light(now.At(panelX + 8, panelY + 8));
    }
    ASSERT_TRUE(startScreen) << "the first start showed no start screen";
    MoveTo(panelX + 16 + 12, panelY + 48 + 12);
    Tool({"mousedown", "1", "mouseup", "1"});
    // The layout limits follow in a panel at the window's top left (x 0 to 496, its dark
    // caption bar from y 48): F1 is its OK.
    auto dark = [](uint32_t rgb) { return (rgb >> 16 & 255) < 100 && (rgb >> 8 & 255) < 100 && (rgb & 255) < 160; };
    bool limits = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(30); !limits && Clock::now() < deadline;) {
        const Picture now = Shot("limits");
        limits = now.width == width_ && dark(now.At(20, 48 + 8)) && dark(now.At(120, 48 + 8));
    }
    ASSERT_TRUE(limits) << "\"Neue Zeichnung\" showed no layout limits";
    Tool({"key", "F1"});
    AnswerBoxes(3);  // whatever box follows takes Return

    // "Extras" (row 11 "Schnellimport"): the quick import menu opens at the pointer, its
    // third row "DXF" 48 pixels below and 100 right of it.
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenuBar("alt+x", 11, "extras"));
    Settle(1000);
    Tool({"mousemove_relative", "--", "100", "48"});
    Settle();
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
    const Area form = ChangedArea(picked, kHeaderHeight + kRulerWidth + 1, 200, "form");
    ASSERT_GT(form.x2 - form.x1, 200) << "\"Konturfräsen\" showed no form";
    const int valueX = form.x2 - 38, clearingY = form.y2 - 14;
    Tool({"type", "2"});
    Tool({"key", "Tab"});
    Settle();
    MoveTo(valueX, clearingY);
    Tool({"click", "1"});  // the list of clearing methods drops below the field
    Settle();
    MoveTo(valueX, clearingY + 16 * 4);  // its fourth row, "keines"
    Tool({"click", "1"});
    Settle();
    MoveTo(form.x2 - 36, form.y1 + 12);  // the check mark in the title bar
    Tool({"mousedown", "1", "mouseup", "1"});
    ASSERT_EQ(AnswerBoxes(5).size(), 0u) << "the form's OK was answered with a box: the tool it shows has no data";

    // "Datei", row 13 "NC-Ausgabe": the layer choice of the milling export over the top
    // right of the window; layer 16, the path's layer, heads the right column, the action
    // button "Export" stands 212 pixels left of the right edge.
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenuBar("alt+d", 13, "file"));
    Settle(1500);
    MoveTo(width_ - 157, 57);
    Tool({"click", "1"});
    Settle();
    MoveTo(width_ - 213, 26);
    Tool({"click", "1"});
    // The name without extension: the dialog adds the controller's, whichever it is.
    ASSERT_NO_FATAL_FAILURE(NameFileInDialog("Speichern", Path("ersteil")));
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::string ncFile;
    auto boxShown = [&] {
        const std::vector<std::string> shown = Windows();
        return std::any_of(shown.begin(), shown.end(), [&](const std::string& id) { return id != main_; });
    };
    while (ncFile.empty() && !boxShown() && Clock::now() < deadline) {
        for (const auto& entry : fs::directory_iterator(Folder()))
            if (entry.path().stem() == "ersteil") ncFile = entry.path().string();
        if (ncFile.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    Settle(1000);  // the program may still be writing
    EXPECT_EQ(AnswerBoxes(1), std::vector<std::string>{}) << "\"NC-Ausgabe\" ended with a box";
    ASSERT_FALSE(ncFile.empty()) << "\"NC-Ausgabe\" wrote no file named ersteil";

    // LinuxCNC reads the program; every tool it may call is a 3 mm cutter.
    test::WriteFileText(Path("tool.tbl"), "T1 P1 D3 Z0\nT2 P2 D3 Z0\nT3 P3 D3 Z0\nT4 P4 D3 Z0\n");
    // The factory controller's tape-start line "%12345*%" is left out for LinuxCNC.
    const std::string text = test::ReadFileText(ncFile);
    test::WriteFileText(Path("ersteil.ngc"), test::ForLinuxCnc(text, false));
    const test::ToolRun run =
        test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("ersteil.ngc"), Path("canon.txt")}, false);
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << text;
    const std::vector<test::Rs274Cut> cuts = test::Rs274CutsOf(test::ReadFileText(Path("canon.txt")));
    ASSERT_GT(cuts.size(), 4u) << text;

    // Every cut's end (and an arc's middle) lies on one of the offset shapes; together the
    // points reach the extremes of each shape.
    struct Reach {
        double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
        void Add(double x, double y) { x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y); }
    };
    Reach reach[3];
    int off = 0;
    auto place = [&](double x, double y) {
        const double d[3] = {FromGrownRectangle(x, y), FromShrunkHole(kHoles[0], x, y), FromShrunkHole(kHoles[1], x, y)};
        const int nearest = static_cast<int>(std::min_element(d, d + 3) - d);
        if (d[nearest] > kTolerance) {
            ++off;
            ADD_FAILURE() << "a cut at " << x << ", " << y << " lies " << d[nearest] << " mm off the offset contours";
        }
        reach[nearest].Add(x, y);
    };
    double lastX = 0, lastY = 0;
    for (const test::Rs274Cut& c : cuts) {
        if (c.arc) {
            // The middle of the arc from the last point: its angle halfway along the turn.
            const double a0 = std::atan2(lastY - c.cy, lastX - c.cx), a1 = std::atan2(c.y - c.cy, c.x - c.cx);
            double sweep = a1 - a0;
            if (c.turn > 0 && sweep <= 0) sweep += 2 * std::numbers::pi;
            if (c.turn < 0 && sweep >= 0) sweep -= 2 * std::numbers::pi;
            const double r = std::hypot(c.x - c.cx, c.y - c.cy);
            place(c.cx + r * std::cos(a0 + sweep / 2), c.cy + r * std::sin(a0 + sweep / 2));
        }
        place(c.x, c.y);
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

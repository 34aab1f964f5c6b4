// The workspaces with a side menu of their own in the icon styles, on a real X server
// (Xvfb, driven by xdotool): with the icon panel alone ("ICON", a new user's style) and with
// the side menu above it ("Txt+ICON"), the machine window, the font editor and the relief
// navigator show their side menu lines and take clicks on them, as the text style does,
// also after the pointer passed over the bottom of the side panel, where "Txt+ICON" keeps
// the icon panel. Each case clicks lines and checks that their routines ran: the program
// the machine window's "Start" writes and the box of its "Parameter", the import menu of
// the font editor's "Importieren" and the file selection of its TrueType import, the file
// selection of the relief navigator's "Relief importieren" and the relief a JPEG picture
// chosen there becomes, and the paths its
// "Reliefprojektion" leads to: the relief projection, where "Auf das Relief" and
// "Projizieren" lay the current layer onto the relief; and the filter menu of its
// "Filtern", whose "Glätten hoch" smooths the relief in a 7 x 7 window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/WorkFiles.h"
#include "core/ToolRecord.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "e2e/XvfbSession.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/ExternalTool.h"
#include "support/RectangleMilling.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolTable.h"

namespace zevo {
namespace {

using namespace test::xsession;

class IconStyleSession : public XvfbSessionTest {
protected:
    int style_ = 2;  // the menu style: 2 "ICON", 3 "Txt+ICON"

    // Starts the program in the case's menu style in a complete installation, the stored
    // settings prepared by `settings` first (with the settings file loaded).
    void StartInStyle(const std::function<void()>& settings = {}) {
        test::WriteStoredMenuStyle(static_cast<uint8_t>(style_));
        if (settings) {
            LoadParamStore();
            settings();
            SaveParamStore();
            ResetParamStore();
        }
        test::CopyPictureFolders(Folder());
        test::WriteStoredStartScreen(false);
        StartProgram();
        ASSERT_NO_FATAL_FAILURE(FindMainWindow(90));
        auto light = [](uint32_t rgb) { return (rgb >> 16 & 255) > 160 && (rgb >> 8 & 255) > 160 && (rgb & 255) > 160; };
        bool drawn = false;
        for (const auto deadline = Clock::now() + std::chrono::seconds(60); !drawn && Clock::now() < deadline;) {
            const Picture now = Shot("start");
            drawn = now.width == width_ && light(now.At(kLayerColumnRight + kRulerWidth + 20, height_ - 20));
        }
        ASSERT_TRUE(drawn) << "the start did not end with the drawing shown";
        ASSERT_EQ(WaitForOtherWindow(1), "") << "a window besides the main window at the start";
        Tool({"windowfocus", "--sync", main_});
        MoveTo((width_ - kSidePanelWidth) / 2, height_ / 2);
    }

    // Opens the command of line `line` (0 the first) of the menu block of menu-bar entry
    // `altKey`: in "ICON" the entry's drop-down (its lines 17 pixels apart below the bar),
    // in "Txt+ICON" the side menu the entry selects.
    void ChooseFromBlock(const std::string& altKey, int line, int dropDownX) {
        Tool({"key", altKey});
        Settle();
        if (style_ == 2)
            ClickAt(dropDownX, 28 + kSideMenuItemPitch * line, 0);
        else
            ClickAt(SideMenuX(), SideMenuY(line), 0);
    }

    // "Relief-Navigator" chosen from the Extras block, its guided page closed as it opens.
    void OpenReliefNavigator() {
        ChooseFromBlock("alt+x", 19, 500);  // "Relief-Navigator", 9915
        ASSERT_TRUE(Logged("9915")) << "\"Relief-Navigator\" did not start";
        Settle(2000);
        Tool({"key", "Escape"});  // the guided page
        Settle(1500);
    }

    // The left end and the top of the caption bar of a choice menu (where the bar's dark
    // left part fills 20 rows in two columns), or -1, -1 when none shows.
    std::pair<int, int> CaptionBarOf(const Picture& p) const {
        const auto dark = [&](int x, int y) {
            const uint32_t rgb = p.At(x, y);
            return (rgb >> 16 & 255) < 100 && (rgb >> 8 & 255) < 100 && (rgb & 255) < 160;
        };
        for (int y = kHeaderHeight; y + 20 < p.height; ++y)
            for (int x = 0; x + 1 < p.width; ++x) {
                bool bar = true;
                for (int dy = 0; dy < 20 && bar; ++dy) bar = dark(x, y + dy) && dark(x + 1, y + dy);
                if (bar) return {x, y};
            }
        return {-1, -1};
    }

    // The pointer passes over the bottom of the side panel, below the workspace's side menu
    // (where "Txt+ICON" shows the icon panel), and comes back over the graphic area.
    void PassOverThePanelBottom() {
        MoveTo(SideMenuX(), height_ - 20);
        Settle();
        MoveTo((width_ - kSidePanelWidth) / 2, height_ / 2);
    }

    // Waits up to 30 s until the event log satisfies `done`.
    bool WaitForLog(const std::function<bool(const std::string&)>& done) {
        for (const auto deadline = Clock::now() + std::chrono::seconds(30); Clock::now() < deadline; Settle(100))
            if (done(EventLog())) return true;
        return false;
    }
    bool Logged(const std::string& code, size_t from = 0) {
        return WaitForLog([&](const std::string& log) { return log.find("#" + code, from) != std::string::npos; });
    }
};

// The cases run in both icon styles.
class IconStyleDesktopTest : public IconStyleSession, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        style_ = GetParam();
        IconStyleSession::SetUp();
    }
};

// The machine window opened from "Ausgabe" on a layer that holds a milled square, the
// machine a DIN/ISO program writer: its "Start" writes the program, its "Parameter" opens
// the parameter box.
TEST_P(IconStyleDesktopTest, TheMachineWindowRunsStartAndOpensParameter) {
    const std::string program = Path("RUN.NC");
    ASSERT_NO_FATAL_FAILURE(StartInStyle([&] {
        test::StoreRectangleEndMill();
        TToolRecord tool{};
        GetToolRecord(tool, 0);
        auto m = std::make_unique<TMachineRecord>();
        ReadParamSection(kMachineSection, m.get(), sizeof(TMachineRecord));
        m->MachineType = kMachineDinIso;
        m->IsoDialect = 0;
        m->OutputFileName = program;
        WriteParamSection(kMachineSection, m.get(), sizeof(TMachineRecord));
        test::WriteRecordFile("Layer0.TMP", test::ToolPathBlock(0, tool, test::SquareContour(10, 10, 20)));
    }));
    ChooseFromBlock("alt+u", 14, 440);  // "Maschinensteuerung", 3200
    ASSERT_TRUE(Logged("3200")) << "\"Maschinensteuerung\" did not start";
    Settle(1500);
    PassOverThePanelBottom();
    ClickAt(SideMenuX(), SideMenuY(6), 0);  // "Start", 3224
    bool written = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(30); !written && Clock::now() < deadline; Settle(100))
        written = test::ReadFileText(program).find("G0") != std::string::npos;
    EXPECT_TRUE(written) << "\"Start\" wrote no program; the event log:\n" << EventLog();
    EXPECT_EQ(WaitForOtherWindow(1), "") << "a window came up after \"Start\"";
    const Picture before = Shot("window");
    const size_t logged = EventLog().size();
    ClickAt(SideMenuX(), SideMenuY(1), 0);  // "Parameter", 3209
    ASSERT_TRUE(Logged("3209", logged)) << "\"Parameter\" was not chosen";
    // The button box stands in the middle of the graphic area.
    const Area middle{(width_ - kSidePanelWidth) / 2 - 40, height_ / 2 - 40, (width_ - kSidePanelWidth) / 2 + 40,
                      height_ / 2 + 40, "middle"};
    bool boxShown = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(20); !boxShown && Clock::now() < deadline;)
        boxShown = ChangedPixels(before, Shot("parameter"), middle) > 1000;
    EXPECT_TRUE(boxShown) << "\"Parameter\" showed no box";
}

// The font editor opened from "Text": its "Importieren" offers the importers, and the
// TrueType importer asks for the font file.
TEST_P(IconStyleDesktopTest, TheFontEditorImportsATrueTypeFont) {
    ASSERT_NO_FATAL_FAILURE(StartInStyle());
    ChooseFromBlock("alt+t", 12, 330);  // "Zeicheneditor", 9911
    ASSERT_TRUE(Logged("9911")) << "\"Zeicheneditor\" did not start";
    Settle(1500);
    PassOverThePanelBottom();
    const size_t logged = EventLog().size();
    ClickAt(SideMenuX(), SideMenuY(15), 0);  // "Importieren", 8971
    ASSERT_TRUE(Logged("8971", logged)) << "\"Importieren\" was not chosen";
    // The import menu: its third item, "TrueType", 77 pixels below the top of its caption
    // bar.
    std::pair<int, int> caption{-1, -1};
    for (const auto deadline = Clock::now() + std::chrono::seconds(20); caption.second < 0 && Clock::now() < deadline;)
        caption = CaptionBarOf(Shot("import"));
    ASSERT_GE(caption.second, 0) << "\"Importieren\" showed no import menu";
    ClickAt(caption.first + 40, caption.second + 77, 0);
    const std::string dialog = WaitForOtherWindow(30);
    ASSERT_FALSE(dialog.empty()) << "the TrueType import asked for no font file";
    Tool({"windowfocus", "--sync", dialog});
    Tool({"key", "Escape"});
    EXPECT_TRUE(WaitUntilGone(dialog, 20));
}

// The relief navigator opened from "Extras", its guided page closed: its "Relief
// importieren" asks for the file of the relief.
TEST_P(IconStyleDesktopTest, TheReliefNavigatorTakesItsSideMenuLines) {
    ASSERT_NO_FATAL_FAILURE(StartInStyle());
    ASSERT_NO_FATAL_FAILURE(OpenReliefNavigator());
    ASSERT_EQ(WaitForOtherWindow(1), "") << "a window stands in the navigator";
    PassOverThePanelBottom();
    const size_t logged = EventLog().size();
    ClickAt(SideMenuX(), SideMenuY(2), 0);  // "Relief importieren", 1751
    ASSERT_TRUE(Logged("1751", logged)) << "\"Relief importieren\" was not chosen; the event log:\n" << EventLog();
    const std::string dialog = WaitForOtherWindow(30);
    ASSERT_FALSE(dialog.empty()) << "\"Relief importieren\" asked for no file";
    Tool({"windowfocus", "--sync", dialog});
    Tool({"key", "Escape"});
    EXPECT_TRUE(WaitUntilGone(dialog, 20));
}

// The relief navigator over a relief, layer 0 holding a square: its "Reliefprojektion"
// enters the relief projection, which offers the current layer as the source (taken with
// "Ja"); "Auf das Relief" and "Projizieren" there, the tool as it stands, lay the square onto
// the relief into "PLayer0.TMP".
TEST_P(IconStyleDesktopTest, TheReliefNavigatorsReliefProjectionLaysTheLayerOntoTheRelief) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(40, 30, 0, 300), std::vector<int16_t>(1200, 150));
    ASSERT_NO_FATAL_FAILURE(StartInStyle([] { test::WriteRecordFile("Layer0.TMP", test::SquareContour(10, 10, 20)); }));
    ASSERT_NO_FATAL_FAILURE(OpenReliefNavigator());
    PassOverThePanelBottom();
    size_t logged = EventLog().size();
    ClickAt(SideMenuX(), SideMenuY(16), 0);  // "Reliefprojektion", 9931
    ASSERT_TRUE(Logged("9931", logged)) << "\"Reliefprojektion\" was not chosen";
    const std::string question = WaitForOtherWindow(30);
    ASSERT_FALSE(question.empty()) << "the relief projection did not offer the current layer";
    Tool({"windowfocus", "--sync", question});
    Tool({"key", "alt+j"});
    ASSERT_TRUE(WaitUntilGone(question, 20));
    Tool({"windowfocus", "--sync", main_});
    PassOverThePanelBottom();
    logged = EventLog().size();
    ClickAt(SideMenuX(), SideMenuY(3), 0);  // "Auf das Relief", 9943 (the relief-projection block)
    ASSERT_TRUE(Logged("9943", logged)) << "\"Auf das Relief\" was not chosen";
    // The pointer leaves the line it clicked, whose hint would otherwise stand over the
    // graphic area in the picture the tool form is found against.
    MoveTo(SideMenuX(), height_ - 20);
    Settle(1500);
    const Picture before = Shot("relief kind");
    logged = EventLog().size();
    ClickAt(SideMenuX(), SideMenuY(6), 0);  // "Projizieren", 8728
    ASSERT_TRUE(Logged("8728", logged)) << "\"Projizieren\" was not chosen";
    // The tool form stands in the graphic area; it is confirmed with its check mark (22
    // pixels left of its close button).
    const Area graphic{0, kHeaderHeight, width_ - kSidePanelWidth - 2, height_ - 1, "graphic area"};
    Area form{0, 0, -1, -1, "nothing"};
    for (const auto deadline = Clock::now() + std::chrono::seconds(20); form.x2 < 0 && Clock::now() < deadline;) {
        const Area box = DenseDifferenceBox(before, Shot("tool form"), graphic, 60);
        if (box.x2 - box.x1 > 150 && box.y2 - box.y1 > 50) form = box;
    }
    ASSERT_GE(form.x2, 0) << "\"Projizieren\" asked for no tool values";
    ClickAt(form.x2 - 37, form.y1 + 15, 0);
    // The projection's step is finer than the relief's cells: taken from the relief ("Ja").
    const std::string step = WaitForOtherWindow(30);
    ASSERT_FALSE(step.empty()) << "the projection did not offer the relief's step";
    Tool({"windowfocus", "--sync", step});
    Tool({"key", "alt+j"});
    bool projected = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(30); !projected && Clock::now() < deadline; Settle(100))
        projected = test::ReadRecordFile(Path("PLayer0.TMP")).size() > 4;
    EXPECT_TRUE(projected) << "nothing was projected onto the relief; the event log:\n" << EventLog();
}

// A small grey JPEG (24 x 40 pixels, flat blocks of 8 x 8 whose six grey levels shift by
// one from each row of blocks to the next, 254 dpi: more rows than the import converts in one batch ahead of the
// writing, the last batch short) imported through
// the relief navigator's "Relief importieren" and the size panel taken as it stands: the
// relief has a cell for every pixel, the top picture row first, each cell's height the
// pixel's grey value 11 x blue + 59 x green + 30 x red of the decoded picture with a Z step
// of 0.0002 mm (full white 5.1 mm), and cells of 0.1 mm from the picture's density.
TEST_P(IconStyleDesktopTest, TheReliefNavigatorImportsAJpegAsTheRelief) {
    static const char* kScript = R"PY(
import sys
from PIL import Image
levels = [0, 40, 90, 150, 200, 255]
w, h = 24, 40
picture = Image.new('RGB', (w, h))
picture.putdata([(v, v, v) for v in (levels[(y // 8 + x // 8) % 6] for y in range(h) for x in range(w))])
picture.save(sys.argv[1], quality=100, subsampling=0, dpi=(254, 254))
decoded = Image.open(sys.argv[1]).convert('RGB')
print(' '.join(str(11 * b + 59 * g + 30 * r) for (r, g, b) in decoded.getdata()))
)PY";
    const std::string picture = Path("blocks.jpg");
    const test::ToolRun made = test::RunTool({test::SystemPython(), "-c", kScript, picture}, false);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::vector<int> grey;
    {
        std::istringstream values(made.output);
        for (int v = 0; values >> v;) grey.push_back(v);
    }
    ASSERT_EQ(grey.size(), 24u * 40u) << made.output;
    ASSERT_NO_FATAL_FAILURE(StartInStyle());
    ASSERT_NO_FATAL_FAILURE(OpenReliefNavigator());
    PassOverThePanelBottom();
    const size_t logged = EventLog().size();
    ClickAt(SideMenuX(), SideMenuY(2), 0);  // "Relief importieren", 1751
    ASSERT_TRUE(Logged("1751", logged)) << "\"Relief importieren\" was not chosen; the event log:\n" << EventLog();
    const std::string dialog = WaitForOtherWindow(30);
    ASSERT_FALSE(dialog.empty()) << "\"Relief importieren\" asked for no file";
    ASSERT_TRUE(EnterFileName(dialog, picture)) << "the file selection did not take the picture";
    // The size panel over the new relief: taken as it stands (F1).
    Tool({"windowfocus", "--sync", main_});
    Settle(1500);
    ASSERT_EQ(WaitForOtherWindow(1), "") << "a window came up after the import";
    Tool({"key", "F1"});
    WaitUntilTheProgramWaits();
    const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
    const int32_t rows = h.Rows, columns = h.Columns, minRaw = h.MinRaw, maxRaw = h.MaxRaw;  // packed: copied
    const float zStep = h.ZStep, cellX = h.CellSizeX, cellY = h.CellSizeY;
    ASSERT_EQ(rows, 40);
    ASSERT_EQ(columns, 24);
    EXPECT_NEAR(cellX, 0.1f, 1e-5f);
    EXPECT_NEAR(cellY, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(zStep, 0.0002f);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    ASSERT_EQ(cells.size(), grey.size());
    // The decoder of the program and the one of the check may round a pixel differently by
    // one step of a colour: at most 100 (0.02 mm) apart.
    constexpr int kLevels[] = {0, 40, 90, 150, 200, 255};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 24; ++x) {
            const size_t i = static_cast<size_t>(y * 24 + x);
            EXPECT_NEAR(cells[i], grey[i], 100) << "row " << y << ", column " << x;
            EXPECT_NEAR(cells[i] * zStep, kLevels[(y / 8 + x / 8) % 6] * 0.02f, 0.021f)
                << "row " << y << ", column " << x;
        }
    EXPECT_EQ(minRaw, *std::min_element(cells.begin(), cells.end()));
    EXPECT_EQ(maxRaw, *std::max_element(cells.begin(), cells.end()));
}

// The relief navigator over a 16-bit relief of 20 x 24 cells of scattered heights, one
// peak above and one pit below all others inside: its "Filtern" offers the filters in a
// choice menu by the pointer, whose fourth item, "Glätten hoch", smooths the relief with
// the 7 x 7 table. Every cell at least 3 from the edge becomes the weighted mean of its
// window (as scipy's correlation with the table computes it) rounded to a raw step, the
// three rows and columns at every edge keep their heights, and the header's raw range is
// the one of the new cells (the peak and the pit, flattened, no longer bound it).
TEST_P(IconStyleDesktopTest, TheReliefNavigatorsStrongSmoothingAveragesTheReliefInItsSevenBySevenWindow) {
    constexpr int kRows = 20, kColumns = 24;
    std::vector<int16_t> before(kRows * kColumns);
    uint32_t seed = 12345;
    for (int16_t& v : before) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<int16_t>(500 + (seed >> 16) % 2001);  // 500 .. 2500
    }
    before[10 * kColumns + 12] = 3000;
    before[8 * kColumns + 6] = 0;
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(kRows, kColumns, 0, 3000), before);
    // The outside reader: scipy's correlation of the heights with the 7 x 7 table, every cell.
    static const char* kScript = R"PY(
import sys, numpy as np
from scipy import ndimage
a = np.array(sys.argv[1].split(), dtype=np.float64).reshape(int(sys.argv[2]), int(sys.argv[3]))
w = [1, 0.815, 0.443, 0.123], [0.815, 0.668, 0.282, 0.088], [0.443, 0.282, 0.167, 0.017], [0.123, 0.088, 0.017, 0]
k = np.array([[w[abs(y)][abs(x)] for x in range(-3, 4)] for y in range(-3, 4)]) / 12.96
print(' '.join('%.5f' % v for v in ndimage.correlate(a, k).ravel()))
)PY";
    std::string heights;
    for (const int16_t v : before) heights += std::to_string(v) + " ";
    const test::ToolRun run = test::RunTool(
        {test::SystemPython(), "-c", kScript, heights, std::to_string(kRows), std::to_string(kColumns)}, false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<double> expected;
    {
        std::istringstream values(run.output);
        for (double v = 0; values >> v;) expected.push_back(v);
    }
    ASSERT_EQ(expected.size(), before.size()) << run.output;

    ASSERT_NO_FATAL_FAILURE(StartInStyle());
    ASSERT_NO_FATAL_FAILURE(OpenReliefNavigator());
    PassOverThePanelBottom();
    const size_t logged = EventLog().size();
    ClickAt(SideMenuX(), SideMenuY(3), 0);  // "Filtern", 1741
    ASSERT_TRUE(Logged("1741", logged)) << "\"Filtern\" was not chosen; the event log:\n" << EventLog();
    // The filter menu: its caption bar above the clicked line (the menu opens 32 pixels
    // above the pointer, moved left to stay on the screen), the items in a column at its
    // right end, 21 pixels high, the first beginning 25 pixels below the top of the bar.
    Picture menu;
    std::pair<int, int> caption{-1, -1};
    for (const auto deadline = Clock::now() + std::chrono::seconds(20); caption.second < 0 && Clock::now() < deadline;)
        caption = CaptionBarOf(menu = Shot("filter menu"));
    ASSERT_GE(caption.second, 0) << "\"Filtern\" showed no filter menu";
    ASSERT_LT(caption.second, SideMenuY(3)) << "no filter menu by the pointer: a dark bar at " << caption.first
                                            << ", " << caption.second;
    // The bar's colour runs from dark to light blue up to the grey close button.
    int barEnd = caption.first;
    while (barEnd + 1 < menu.width) {
        const uint32_t rgb = menu.At(barEnd + 1, caption.second + 1);
        if ((rgb & 255) < (rgb >> 16 & 255) + 20) break;
        ++barEnd;
    }
    ASSERT_GT(barEnd - caption.first, 150) << "the filter menu's caption bar ends at " << barEnd;
    // The fourth item, "Glätten hoch" (the third, "Glätten", smooths in 5 x 5 cells), in
    // the middle of its height.
    ClickAt(barEnd - 20, caption.second + 98, 0);
    std::vector<int16_t> after;
    for (const auto deadline = Clock::now() + std::chrono::seconds(30); Clock::now() < deadline; Settle(100)) {
        after = test::ReadReliefCells(Path(kReliefWorkFile));
        if (after.size() == before.size() && after != before) break;
    }
    ASSERT_TRUE(after.size() == before.size() && after != before)
        << "the relief was not smoothed (" << after.size() << " cells); the event log:\n" << EventLog();
    WaitUntilTheProgramWaits();
    after = test::ReadReliefCells(Path(kReliefWorkFile));
    const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
    const int32_t rows = h.Rows, columns = h.Columns, minRaw = h.MinRaw, maxRaw = h.MaxRaw;  // packed: copied
    const float zStep = h.ZStep;
    ASSERT_EQ(rows, kRows);
    ASSERT_EQ(columns, kColumns);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_FLOAT_EQ(zStep, 0.01f);
    // The 16-bit cells are the weighted sums divided by the table's sum, rounded to the
    // nearest raw step; the program's weights are floats, which moves a mean by less than
    // 0.001 of a step at these heights. So each inside cell lies within half a step (and a
    // hundredth) of scipy's value: truncated instead of rounded, or smoothed with the 5 x 5
    // table, many cells fall outside.
    int changed = 0, wrongEdges = 0, wrongInside = 0;
    std::ostringstream edges, inside;  // the first few of each
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const size_t i = static_cast<size_t>(y * kColumns + x);
            const std::string cell = "\n  row " + std::to_string(y) + ", column " + std::to_string(x) + ": " +
                                     std::to_string(before[i]) + " became " + std::to_string(after[i]);
            if (y < 3 || y >= kRows - 3 || x < 3 || x >= kColumns - 3) {
                if (after[i] != before[i] && ++wrongEdges <= 8) edges << cell;
                continue;
            }
            changed += after[i] != before[i];
            if (std::abs(after[i] - expected[i]) > 0.51 && ++wrongInside <= 8)
                inside << cell << ", scipy " << expected[i];
        }
    EXPECT_EQ(wrongEdges, 0) << "edge cells changed:" << edges.str();
    EXPECT_EQ(wrongInside, 0) << "inside cells other than the rounded correlation:" << inside.str();
    EXPECT_GT(changed, 0) << "no inside cell changed";
    // The peak and the pit bounded the heights before: a raw range kept from then (0 ..
    // 3000) is not the one of the smoothed cells.
    EXPECT_EQ(minRaw, *std::min_element(after.begin(), after.end()));
    EXPECT_EQ(maxRaw, *std::max_element(after.begin(), after.end()));
}

class TextAndIconDesktopTest : public IconStyleSession {
protected:
    void SetUp() override {
        style_ = 3;
        IconStyleSession::SetUp();
    }
};

// "Txt+ICON" on a window in which the icon panel reaches up over the side menu: once the
// pointer passed over the panel (which then stands in front of the side menu) and went back
// to the drawing, the lines of the "Extras" menu stand in front again and the click on
// "Relief-Navigator" starts it.
TEST_F(TextAndIconDesktopTest, TheSideMenuIsInFrontAgainOnceThePointerLeftTheIconPanel) {
    ASSERT_NO_FATAL_FAILURE(StartInStyle());
    Tool({"key", "alt+x"});
    Settle();
    PassOverThePanelBottom();
    const size_t logged = EventLog().size();
    ClickAt(SideMenuX(), SideMenuY(19), 0);  // "Relief-Navigator", 9915
    EXPECT_TRUE(Logged("9915", logged)) << "\"Relief-Navigator\" was not chosen; the event log:\n" << EventLog();
}

class IconReliefWorkspaceDesktopTest : public IconStyleSession {
protected:
    void SetUp() override {
        style_ = 2;
        IconStyleSession::SetUp();
    }

    // The middles of the captions of the menu bar, as drawn: runs of columns with text in
    // the bar's rows, apart by more than the gap between two letters.
    static std::vector<int> BarCaptionMiddles(const Picture& p) {
        const uint32_t background = p.At(2, 2);
        std::vector<std::pair<int, int>> captions;
        int gap = 99;
        for (int x = 0; x < p.width - 160; ++x) {
            bool text = false;
            for (int y = 3; y <= 14 && !text; ++y) text = p.At(x, y) != background;
            if (!text) {
                ++gap;
                continue;
            }
            if (gap >= 5)
                captions.push_back({x, x});
            else
                captions.back().second = x;
            gap = 0;
        }
        std::vector<int> middles;
        for (const auto& c : captions) middles.push_back((c.first + c.second) / 2);
        return middles;
    }

    // Line `line` of the drop-down of the bar entry whose caption is in the middle `x`.
    void ChooseFromDropDown(int x, int line) {
        ClickAt(x, 10, 0);
        Settle();
        ClickAt(x + 4, 28 + kSideMenuItemPitch * line, 0);
    }

    // Has the program draw the whole window again at its size: one pixel wider and back
    // (mapping it again would show the server's copy of it).
    void RepaintWholeWindow() {
        Tool({"windowsize", "--sync", main_, std::to_string(width_ + 1), std::to_string(height_)});
        Settle(1000);
        Tool({"windowsize", "--sync", main_, std::to_string(width_), std::to_string(height_)});
        Settle(1500);
    }
};

// The relief workspace entered from the drop-down of "Extras" ("Relief"), over a small
// relief: the first click on a line of a drop-down of the workspace's bar, "Rasterinfo"
// of "Relief-Datei", runs it; the window made smaller while its panel stands, the panel
// closed with the right button leaves the side panel as the window draws it anew, not as
// it stood at the old size beneath the panel.
TEST_F(IconReliefWorkspaceDesktopTest, TheRasterPanelClosedAfterAResizeLeavesTheWindowAsItIsDrawn) {
    TReliefHeader h = test::Relief16Header(20, 30, 0, 400);
    h.CellSizeX = h.CellSizeY = 0.5f;
    std::vector<int16_t> cells(600);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>((i * 37) % 400);
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    ASSERT_NO_FATAL_FAILURE(StartInStyle());
    const std::vector<int> mainBar = BarCaptionMiddles(Shot("main"));
    ASSERT_GE(mainBar.size(), 10u) << "the main bar shows too few captions";
    ChooseFromDropDown(mainBar[9], 8);  // "Extras", "Relief", 9944
    ASSERT_TRUE(Logged("9944")) << "\"Relief\" did not start; the event log:\n" << EventLog();
    MoveTo((width_ - kSidePanelWidth) / 2, height_ / 2);
    const std::vector<int> reliefBar = BarCaptionMiddles(Shot("entered"));
    ASSERT_GE(reliefBar.size(), 4u) << "the relief workspace's bar shows too few captions";
    size_t logged = EventLog().size();
    ChooseFromDropDown(reliefBar[0], 18);  // "Relief-Datei", "Rasterinfo", 1750
    ASSERT_TRUE(Logged("1750", logged)) << "\"Rasterinfo\" was not chosen; the event log:\n" << EventLog();
    Settle(1000);
    Tool({"windowsize", "--sync", main_, "640", "480"});
    Settle(1500);
    ASSERT_NO_FATAL_FAILURE(FindMainWindow(10));
    ASSERT_EQ(width_, 640);
    Shot("resized");
    // The right button in the graphic area, away from the panel, closes it.
    ClickAt(60, kHeaderHeight + 40, 0, "3");
    Settle(1500);
    const Picture closed = Shot("closed");
    RepaintWholeWindow();
    const Picture drawn = Shot("drawn again");
    ASSERT_EQ(closed.width, drawn.width);
    // The window's last column is left out: after the two resizes it differed with the
    // panel's save-under taken anew as well.
    const Area side{width_ - kSidePanelWidth + 2, kHeaderHeight + 20, width_ - 2, height_ - 1, "side panel"};
    EXPECT_EQ(ChangedPixels(closed, drawn, side), 0)
        << "the side panel differs from the window drawn anew at " << ChangedBox(closed, drawn, side);
    // The workspace still takes its commands: "Rasterinfo" again, closed the same way.
    logged = EventLog().size();
    ChooseFromDropDown(reliefBar[0], 18);
    ASSERT_TRUE(Logged("1750", logged)) << "\"Rasterinfo\" was not chosen again";
    Settle(1000);
    ClickAt(60, kHeaderHeight + 40, 0, "3");
    Settle(1500);
    const Picture again = Shot("closed again");
    EXPECT_EQ(ChangedPixels(again, drawn, side), 0)
        << "the side panel differs after the second panel at " << ChangedBox(again, drawn, side);
}

// The program at a display scale (a high-resolution screen): the X screen, the program's
// environment and the scale.
struct TDisplayScale {
    const char* name;
    const char* screen;
    const char* environment;
    double scale;
};
void PrintTo(const TDisplayScale& scale, std::ostream* out) { *out << scale.environment; }

class ScaledReliefWorkspaceDesktopTest : public IconReliefWorkspaceDesktopTest,
                                         public ::testing::WithParamInterface<TDisplayScale> {
protected:
    void SetUp() override {
        screen_ = GetParam().screen;
        programEnv_ = {GetParam().environment};
        scale_ = GetParam().scale;
        IconReliefWorkspaceDesktopTest::SetUp();
    }

    // At a whole scale, the window pixels whose X pixels (a square of scale x scale) are not
    // all alike: the window's picture drawn once, scaled whole, has none.
    int UnevenSquares() const {
        const int step = static_cast<int>(scale_);
        if (step != scale_ || step < 2) return 0;
        int uneven = 0;
        for (int y = 0; y + step <= screenShot_.height; y += step)
            for (int x = 0; x + step <= screenShot_.width; x += step) {
                bool alike = true;
                for (int dy = 0; dy < step && alike; ++dy)
                    for (int dx = 0; dx < step && alike; ++dx)
                        alike = screenShot_.At(x + dx, y + dy) == screenShot_.At(x, y);
                uneven += !alike;
            }
        return uneven;
    }

    // The pointer rests at the bottom of the side panel, where it highlights nothing.
    void RestPointer() { MoveTo(width_ - kSidePanelWidth + 40, height_ - 8); }
};

// The relief workspace at a display scale: the window is drawn in the program's pixels,
// each shown as a square of X pixels; the outlines of equal height (1746, "Isolinien" of
// "Funktionen"), run again, leave the menu bar as it was, and neither a right click nor
// Escape after them changes the menu bar or the graphic area; the raster panel (1750) closed with the right button
// leaves the graphic area as it was.
TEST_P(ScaledReliefWorkspaceDesktopTest, TheOutlinesAndThePanelsLeaveTheWindowAsItWas) {
    TReliefHeader h = test::Relief16Header(20, 30, 0, 400);
    h.CellSizeX = h.CellSizeY = 0.5f;
    std::vector<int16_t> cells(600);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>((i * 37) % 400);
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    ASSERT_NO_FATAL_FAILURE(StartInStyle());
    const std::vector<int> mainBar = BarCaptionMiddles(Shot("main"));
    ASSERT_GE(mainBar.size(), 10u) << "the main bar shows too few captions";
    EXPECT_EQ(screenShot_.width, static_cast<int>(std::lround(width_ * scale_)));
    ChooseFromDropDown(mainBar[9], 8);  // "Extras", "Relief", 9944
    ASSERT_TRUE(Logged("9944")) << "\"Relief\" did not start; the event log:\n" << EventLog();
    RestPointer();
    const std::vector<int> reliefBar = BarCaptionMiddles(Shot("entered"));
    ASSERT_GE(reliefBar.size(), 5u) << "the relief workspace's bar shows too few captions";
    EXPECT_EQ(UnevenSquares(), 0) << "window pixels not shown as squares of X pixels";

    const Area bar{0, 0, width_ - 1, kHeaderHeight - 1, "menu bar"};
    const Area graphic{kLayerColumnRight + kRulerWidth + 2, kHeaderHeight + 20, width_ - kSidePanelWidth - 2,
                       height_ - 2, "graphic area"};
    size_t logged = EventLog().size();
    ChooseFromDropDown(reliefBar[3], 18);  // "Funktionen", "Isolinien", 1746
    ASSERT_TRUE(Logged("1746", logged)) << "\"Isolinien\" was not chosen; the event log:\n" << EventLog();
    RestPointer();
    const Picture first = Shot("outlines");
    logged = EventLog().size();
    ChooseFromDropDown(reliefBar[3], 18);
    ASSERT_TRUE(Logged("1746", logged)) << "\"Isolinien\" was not chosen again";
    RestPointer();
    const Picture again = Shot("outlines again");
    EXPECT_EQ(ChangedPixels(first, again, bar), 0) << "the menu bar changed at " << ChangedBox(first, again, bar);
    EXPECT_EQ(ChangedPixels(first, again, graphic), 0)
        << "the outlines drawn again differ at " << ChangedBox(first, again, graphic);
    EXPECT_EQ(UnevenSquares(), 0) << "window pixels not shown as squares of X pixels";
    ClickAt(60, kHeaderHeight + 40, 0, "3");
    Settle(1000);
    RestPointer();
    const Picture right = Shot("right button");
    Tool({"key", "Escape"});
    Settle(1000);
    const Picture escape = Shot("escape");
    for (const Area& area : {bar, graphic}) {
        EXPECT_EQ(ChangedPixels(again, right, area), 0)
            << "the right button changed the " << area.name << " at " << ChangedBox(again, right, area);
        EXPECT_EQ(ChangedPixels(again, escape, area), 0)
            << "Escape changed the " << area.name << " at " << ChangedBox(again, escape, area);
    }

    logged = EventLog().size();
    ChooseFromDropDown(reliefBar[0], 18);  // "Relief-Datei", "Rasterinfo", 1750
    ASSERT_TRUE(Logged("1750", logged)) << "\"Rasterinfo\" was not chosen";
    Settle(1000);
    const Picture panel = Shot("raster panel");
    EXPECT_GT(ChangedPixels(escape, panel, graphic), 1000) << "no raster panel shows";
    ClickAt(60, kHeaderHeight + 40, 0, "3");
    Settle(1000);
    RestPointer();
    const Picture closed = Shot("raster panel closed");
    EXPECT_EQ(ChangedPixels(escape, closed, graphic), 0)
        << "the raster panel left the graphic area changed at " << ChangedBox(escape, closed, graphic);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledReliefWorkspaceDesktopTest,
                         ::testing::Values(TDisplayScale{"Two", "2048x1536x24", "QT_SCALE_FACTOR=2", 2.0},
                                           TDisplayScale{"TwoOfTheScreen", "2048x1536x24", "QT_SCREEN_SCALE_FACTORS=2", 2.0},
                                           TDisplayScale{"OneAndAHalf", "1536x1152x24", "QT_SCALE_FACTOR=1.5", 1.5}),
                         [](const ::testing::TestParamInfo<TDisplayScale>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(MenuStyles, IconStyleDesktopTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 2 ? "Icon" : "TextAndIcon"; });

}  // namespace
}  // namespace zevo

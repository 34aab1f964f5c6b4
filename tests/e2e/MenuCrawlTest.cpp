// The crawl of the menus: every line of every block of the shipped menu file, in German
// and in English, each in a program started anew in a fresh program folder that holds a small drawing (a rectangle
// in layer 0) and a small relief. The user gets the line's block shown as a user does (the
// menu bar's Alt keys and the side-menu lines that lead to it, found from the file; a block
// that no line leads to by the command that opens its workspace, whose questions the user
// answers as one who wants that workspace), chooses the line by its hot key (a click on it
// where it has none), and then answers whatever the command asks with Escape, every
// box with its close button and every file dialog, form and editor with Cancel, until the
// program waits for the next command again. In a loop that dispatches by a command table
// (core/CommandTable.h; docs/commands.md lists them) a line passes only when
// the routine of its code's row was entered (the routine trace, core/RoutineTrace.h), or
// when it is a way back (9900, 9998, 9999) or a link to a block; a line of such a loop
// whose code has no row fails. In the other loops the event log must show the line's
// code chosen. The lines are crawled in each menu style (Text, ICON, Txt+ICON; in ICON,
// where the main loop shows no side menu, a line of the File, Draw and Toolpath blocks is
// clicked on its page of the icon panel, the page's tab clicked first, and a line of another
// block of the menu bar, or one whose button waits for active objects, is chosen from the
// drop-down its menu-bar entry opens). Lines of the ICON styles that fail are printed; only lines that are not on
// IconStyleKnownFailures fail the test there. A line fails when its block was not shown, the
// program ended or threw, a command stood in for a routine ("not available yet"), a help
// item found no topic (the box "Help not found!"), the program did not come back to a
// command loop within the limit of Escapes, or the line ran longer than its time limit (the
// watchdog ends the process naming the line), or a dialog it laid out clipped a text
// (measured in the font it is drawn in against its box) or lay partly outside the window,
// or a text of its dialogs or choice menus is a message or a menu caption cut short
// (test::CutTexts, tests/support/ScreenTexts.h: a caption cut before the dialog measured it).
// A sanitizer report ends the process in the case named after the line. Lines are
// discovered from the file when the cases are registered: lines added to the menus are
// crawled without a change here.
//
// One level deeper: where the first thing a line's command shows is a choice menu or a tab
// box, each of its items is chosen in turn, each in a program started anew, and whatever
// the item leads to is answered as above (where its screen takes another way out, a panel
// that only its close button closes or a question that each Escape asks again, the user
// takes that way: ItemWaysOut); the texts laid out after the choice must fit.
//
// And a third level: where the item chosen leads to a further choice menu or tab box at
// its next wait, each item of that one is chosen in turn as well, each in a program started
// anew with the same first item, and answered as above; the texts laid out after it must fit.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/EventLog.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/SplineEditor.h"
#include "e2e/MenuCrawl.h"
#include "editing/EditCommands.h"
#include "exchange/ImportExportDispatcher.h"
#include "image/ImageWorkspace.h"
#include "image/PhotoWorkspace.h"
#include "machine/MachineControlWindow.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "projection/ConeProjection.h"
#include "projection/CylinderProjection.h"
#include "projection/EllipseProjection.h"
#include "projection/MultiPlaneProjection.h"
#include "projection/PlaneProjection.h"
#include "projection/PolyRadiusProjection.h"
#include "projection/PolyRingProjection.h"
#include "projection/PolylineProjection.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/ReliefProjection.h"
#include "projection/SaddleProjection.h"
#include "projection/SupportPointProjection.h"
#include "projection/SurfaceKindLoop.h"
#include "reliefmill/ReliefLayerMilling.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmodel/ProfileBoundary.h"
#include "shell/ContourClearingWorkspace.h"
#include "shell/Dispatcher.h"
#include "shell/FontEditor.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/MainLoop.h"
#include "shell/MenuText.h"
#include "shell/ReliefNavigator.h"
#include "shell/ScreenFrame.h"
#include "shell/Startup.h"
#include "signs/ScaleLabelEditor.h"
#include "signs/ScaleWorkspace.h"
#include "signs/TextLineEditor.h"
#include "signs/TextLineTools.h"
#include "signs/TextWorkspace.h"
#include "support/ReliefTestFiles.h"
#include "support/ScreenTexts.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/HelpViewer.h"
#include "ui/NotAvailable.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::crawl::MenuLine;
using test::crawl::Move;

// The user's ways out of a command, taken in turn at each of its waits: Escape twice, then
// a right click in the graphic area (which ends the pointer's commands; the second Escape
// leaves a form whose copy menu the click opened); the number of them a command may take
// to come back to its loop.
constexpr int kEscapeLimit = 60;
// Wall time of one line under the sanitizers, start-up included.
constexpr auto kLineTimeLimit = std::chrono::seconds(90);

// A line to crawl and the language of the program that crawls it; one level deeper, the
// part of the items of its first choice (items k with (k - 1) % parts == part).
// The menu styles of the screen settings: the text side menu, the icon panel, both.
enum MenuStyle : uint8_t { kTextStyle = 1, kIconStyle = 2, kTextIconStyle = 3 };
const char* StyleName(uint8_t style) {
    return style == kIconStyle ? "ICON" : style == kTextIconStyle ? "Txt+ICON" : "Text";
}

struct CrawlCase {
    MenuLine line;
    bool english = false;
    int part = 0;
    int parts = 1;
    uint8_t style = kTextStyle;
};

void PrintTo(const CrawlCase& c, std::ostream* os) {
    *os << (c.english ? "English " : "German ") << StyleName(c.style) << " ";
    test::crawl::PrintTo(c.line, os);
    if (c.parts > 1) *os << " part " << c.part + 1 << " of " << c.parts;
}

// The menu file of the language: the build's German one, or the English copy the language
// switch puts in its place.
const char* MenuFileOf(bool english) { return english ? "ZEVOEN.TXT" : "ZEVO.TXT"; }

const std::map<int16_t, std::vector<MenuLine>>& Blocks(bool english) {
    static const auto german = test::crawl::ReadMenuFile(std::string(ZEVO_DATA_DIR) + "/" + MenuFileOf(false));
    static const auto inEnglish = test::crawl::ReadMenuFile(std::string(ZEVO_DATA_DIR) + "/" + MenuFileOf(true));
    return english ? inEnglish : german;
}

std::string g_folder;

// What the user answers inside the command that opens a workspace until it waits: a pick
// at a point of the drawing, a key, or the item of the choice menu shown that carries the
// picture (on a navigator page "next" until that step is the current one).
struct WayStep {
    enum class Kind { Pick, Key, Item } kind = Kind::Pick;
    float x = 0, y = 0;
    uint32_t key = 0;
    const char* picture = "";
};
WayStep Pick(float x, float y) { return {WayStep::Kind::Pick, x, y, 0, ""}; }
WayStep Item(const char* picture) { return {WayStep::Kind::Item, 0, 0, 0, picture}; }

// The blocks that no menu line leads to, shown by the workspace that a command opens: the
// line that runs it, the answer of the message box it shows (0: none) and what the user
// answers until the workspace waits. Every other block must be reached through the menus:
// a block that loses its way there fails its lines.
struct OwnWay {
    int16_t block;
    test::crawl::WayIn in;
    int box;
    std::vector<WayStep> then;
};
const std::vector<OwnWay>& OwnWays() {
    static const std::vector<OwnWay> ways = {
        // "Kurve glätten": both ends of the section picked at one corner of the rectangle
        // give the curve editor on the whole contour.
        {24, {6, 649}, 0, {Pick(10, 10), Pick(10, 10)}},
        // "Maschinensteuerung" of the output menu: the machine-control window on the current
        // layer, whose rectangle the walks of the block draw as a path under a tool header.
        {27, {8, 3200}, 0, {}},
        // "Navigator": the stamp navigator, its page taken on to the projection step, which
        // runs the projection workspace.
        {31, {3, 6001}, 0, {Item("Stempel"), Item("Projektionen")}},
    };
    return ways;
}

const OwnWay* OwnWayTo(int16_t block) {
    for (const OwnWay& way : OwnWays())
        if (way.block == block) return &way;
    return nullptr;
}

const std::map<int16_t, std::vector<Move>>& Routes(bool english) {
    static const auto find = [](bool inEnglish) {
        std::map<int16_t, test::crawl::WayIn> waysIn;
        for (const OwnWay& way : OwnWays()) waysIn[way.block] = way.in;
        return test::crawl::FindRoutes(Blocks(inEnglish), {}, waysIn);
    };
    static const auto german = find(false);
    static const auto inEnglish = find(true);
    return english ? inEnglish : german;
}

std::vector<CrawlCase> CrawledLines(bool english) {
    std::vector<CrawlCase> lines;
    for (const auto& [block, blockLines] : Blocks(english))
        for (const MenuLine& line : blockLines)
            if (test::crawl::IsChoosable(line)) lines.push_back({line, english});
    return lines;
}

// The German lines in a menu style.
std::vector<CrawlCase> StyleLines(uint8_t style) {
    std::vector<CrawlCase> lines = CrawledLines(false);
    for (CrawlCase& c : lines) c.style = style;
    return lines;
}

// The lines of the ICON styles known to fail until the drawing of the icon panel is put
// right, by style and case name ("ICON B1_L3_C1106"), one a line in
// tests/fixtures/menucrawl/icon-style-known-failures.txt; the list may only shrink. A line
// on it that passes is printed.
const std::set<std::string>& IconStyleKnownFailures() {
    static const std::set<std::string> names = [] {
        std::set<std::string> read;
        std::istringstream text(
            test::ReadFileText(std::string(ZEVO_FIXTURE_DIR) + "/menucrawl/icon-style-known-failures.txt"));
        for (std::string line; std::getline(text, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (!line.empty() && line[0] != '#') read.insert(line);
        }
        return read;
    }();
    return names;
}

// The commands whose items lead to many further choices, by code, with the number of parts
// their items are crawled in one level deeper, so that no part takes much longer than a
// shard's share.
const std::map<uint16_t, int>& CommandParts() {
    static const std::map<uint16_t, int> parts = {
        {853, 10}, {1003, 5}, {1204, 5}, {1319, 5}, {1115, 4}, {1736, 4}, {1781, 4}, {6001, 4}, {26, 3},
        {1203, 3}, {1367, 3}, {7901, 3}, {1742, 2}, {1763, 2}, {1774, 2}, {1790, 2}, {3190, 2}, {3308, 2},
    };
    return parts;
}

// The lines of the language's menus that start a command (the ones that lead to a block
// left out), each in its parts.
std::vector<CrawlCase> CommandLines(bool english) {
    std::vector<CrawlCase> lines;
    for (const CrawlCase& c : CrawledLines(english)) {
        if (c.line.code > 9900 && !test::crawl::LeadsNowhere(c.line.block, c.line.code)) continue;
        const auto parts = CommandParts().find(c.line.code);
        const int n = parts == CommandParts().end() ? 1 : parts->second;
        for (int part = 0; part < n; ++part) lines.push_back({c.line, english, part, n});
    }
    return lines;
}

// The boxes the run showed, for a failure's message.
std::string BoxesSeen() {
    std::string seen;
    for (const script::ShownBox& box : script::BoxesShown())
        seen += "\n  box \"" + platform::WindowsToUtf8(box.caption) + "\": " + platform::WindowsToUtf8(box.text);
    return seen;
}

std::string LineName(const MenuLine& line) {
    return "block " + std::to_string(line.block) + " line " + std::to_string(line.item) + " \"" + line.caption +
           "\" (" + std::to_string(line.code) + ")";
}

// ---- Counting ------------------------------------------------------------------------------

int g_crawled = 0, g_passed = 0;
// Of the lines passed: those whose table row's routine was entered, those that passed as a
// way back or a link to a block, and those of loops without a table that the event log
// judged.
int g_entered = 0, g_asLink = 0, g_byLog = 0, g_leftToOther = 0;
// The style of the lines crawled (one suite a process), and the lines of the ICON styles
// that failed, known or not, and the known ones that passed.
uint8_t g_style = kTextStyle;
std::vector<std::string> g_knownFailed, g_knownPassed;
// Leak checks after each line, until a line fails (see the test).
bool g_leakChecks = true;

// The clipped texts and the dialogs outside the window of the line crawled, and of every
// line so far (each once).
std::vector<std::string> g_lineMisfits;
std::set<std::string> g_misfits;
// The texts measured in the line crawled; the lines that laid out a dialog and the texts
// measured in every line so far.
int g_lineTexts = 0, g_linesWithDialogs = 0, g_textsMeasured = 0;
// One level deeper: the lines whose command offered a choice first, the items chosen, the
// items after which a dialog was laid out, and the texts measured after the choices.
int g_linesOffering = 0, g_itemsChosen = 0, g_itemsWithDialogs = 0, g_deeperTexts = 0;
std::set<std::string> g_deeperMisfits;
// The third level: the items whose screen offered a further choice, the items of those
// chosen, the ones after which a dialog was laid out, and the texts measured after them.
int g_itemsOffering = 0, g_thirdChosen = 0, g_thirdWithDialogs = 0, g_thirdTexts = 0;
std::set<std::string> g_thirdMisfits;

// The language of the line crawled, and the texts its dialogs and choice menus showed
// (Windows code page), each once.
bool g_english = false;
std::set<std::string> g_lineShown;

// A text shown (DOS code page) that is a message or a menu caption cut short: a misfit,
// once per line. The texts shown with it are in g_lineShown already.
void NoteCut(const std::string& dosText) {
    const std::string text = DosTextToAnsi(dosText);
    const std::string whole = test::CutTextsOf(g_english).CutIn(text, g_lineShown);
    if (whole.empty()) return;
    const std::string misfit = "\"" + platform::WindowsToUtf8(text) + "\" is \"" + platform::WindowsToUtf8(whole) +
                               "\" cut short";
    if (std::find(g_lineMisfits.begin(), g_lineMisfits.end(), misfit) == g_lineMisfits.end())
        g_lineMisfits.push_back(misfit);
}

void NoteMisfits(const TDialogLayout& layout) {
    g_lineTexts += static_cast<int>(layout.Texts.size());
    for (const TDialogText& t : layout.Texts) g_lineShown.insert(DosTextToAnsi(t.Text));
    for (const TDialogText& t : layout.Texts) NoteCut(t.Text);
    const TScreenRect& p = layout.Panel;
    if (p.X1 < 0 || p.Y1 < 0 || p.X2 > ScreenWidth || p.Y2 > ScreenHeight) {
        const std::string title = layout.Texts.empty() ? std::string() : layout.Texts.front().Text;
        g_lineMisfits.push_back("the dialog \"" + platform::WindowsToUtf8(DosTextToAnsi(title)) + "\" (" +
                                std::to_string(p.X1) + ", " + std::to_string(p.Y1) + ")-(" + std::to_string(p.X2) +
                                ", " + std::to_string(p.Y2) + ") leaves the window");
    }
    for (const TDialogText& t : layout.Texts) {
        if (t.Text.find_first_of("\r\n") != std::string::npos)  // one line: the rest came from past its message
            g_lineMisfits.push_back("\"" + platform::WindowsToUtf8(DosTextToAnsi(t.Text)) + "\" holds a line break");
        if (IsClipped(t))
            g_lineMisfits.push_back("\"" + platform::WindowsToUtf8(DosTextToAnsi(t.Text)) + "\" needs " +
                                    std::to_string(DialogTextWidth(t)) + " pixels, has " +
                                    std::to_string(t.Right - t.Left));
    }
}

class CrawlCount : public ::testing::Environment {
public:
    void TearDown() override {
        if (g_crawled > 0) PrintCrawl();
        if (g_itemsChosen > 0) PrintDeeper();
        if (g_itemsOffering > 0) PrintThird();
    }

private:
    static void PrintCrawl() {
        std::printf("menu crawl: %d lines crawled, %d passed\n", g_crawled, g_passed);
        std::printf("menu crawl (%s): %d lines crawled, %d passed, %d routine entered, %d passed only as way back "
                    "or link, %d judged by the event log (a loop without a command table), %d left to another entry "
                    "(the navigator's lines of block 29)\n",
                    StyleName(g_style), g_crawled, g_passed, g_entered, g_asLink, g_byLog, g_leftToOther);
        if (!g_knownFailed.empty())
            std::printf("menu crawl (%s): %zu lines failed that are known to fail in this style:\n",
                        StyleName(g_style), g_knownFailed.size());
        for (const std::string& name : g_knownFailed) std::printf("  %s\n", name.c_str());
        for (const std::string& name : g_knownPassed)
            std::printf("menu crawl (%s): %s passes now: take it off IconStyleKnownFailures\n", StyleName(g_style),
                        name.c_str());
        std::printf("menu crawl: %d lines laid out a dialog, %d texts measured\n", g_linesWithDialogs, g_textsMeasured);
        std::string entered;
        for (const auto& [block, moves] : Routes(false))
            if (!moves.empty() && moves.back().kind == Move::Kind::Command)
                entered += " " + std::to_string(block) + " (" + std::to_string(moves.back().line.code) + ")";
        if (!entered.empty())
            std::printf("menu crawl: blocks no menu line leads to, shown by the command that opens them:%s\n",
                        entered.c_str());
        if (!g_misfits.empty()) std::printf("menu crawl: %zu texts or dialogs that did not fit:\n", g_misfits.size());
        for (const std::string& misfit : g_misfits) std::printf("  %s\n", misfit.c_str());
    }
    static void PrintDeeper() {
        std::printf("menu crawl, one level deeper: %d lines offered a choice first, %d items chosen\n", g_linesOffering,
                    g_itemsChosen);
        std::printf("menu crawl, one level deeper: %d items laid out a dialog, %d texts measured\n", g_itemsWithDialogs,
                    g_deeperTexts);
        if (!g_deeperMisfits.empty())
            std::printf("menu crawl, one level deeper: %zu texts or dialogs that did not fit:\n", g_deeperMisfits.size());
        for (const std::string& misfit : g_deeperMisfits) std::printf("  %s\n", misfit.c_str());
    }
    static void PrintThird() {
        std::printf("menu crawl, third level: %d items offered a further choice, %d of its items chosen\n",
                    g_itemsOffering, g_thirdChosen);
        std::printf("menu crawl, third level: %d items laid out a dialog, %d texts measured\n", g_thirdWithDialogs,
                    g_thirdTexts);
        if (!g_thirdMisfits.empty())
            std::printf("menu crawl, third level: %zu texts or dialogs that did not fit:\n", g_thirdMisfits.size());
        for (const std::string& misfit : g_thirdMisfits) std::printf("  %s\n", misfit.c_str());
    }
};
[[maybe_unused]] ::testing::Environment* const g_count = ::testing::AddGlobalTestEnvironment(new CrawlCount);

// Ends the process naming the line when it runs past its time.
class Watchdog {
public:
    explicit Watchdog(std::string what) : thread_([this, what = std::move(what)] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!done_.wait_for(lock, kLineTimeLimit, [this] { return finished_; })) {
            std::fprintf(stderr, "menu crawl: %s did not finish within %lld s\n", what.c_str(),
                         static_cast<long long>(kLineTimeLimit.count()));
            std::fflush(stderr);
            _exit(3);
        }
    }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// ---- The user ----------------------------------------------------------------------------------

struct Crawl {
    MenuLine line;
    std::vector<Move> route;
    size_t moves = 0;
    int escapes = 0;
    bool chosen = false;
    bool backAtLoop = false;
    bool outOfEscapes = false;
    bool menuOffersLines = false;  // the side menu of the loop come back to
    int16_t shownBlock = -1;       // when the line was due, then when back at the loop
    size_t logBefore = 0;     // the event log's size when the line was chosen
    int judged = 0;  // how the line passed (Judged), when it did
    // One level deeper: the item of the choice the command offers at its first wait to
    // choose (1 first; 0: answer it with Escape as every other wait), the items offered
    // there (-1 until the command waited), and the texts and misfits of the line before
    // the item was chosen.
    int pick = 0;
    int offered = -1;
    bool picked = false;
    int textsBeforePick = 0;
    size_t misfitsBeforePick = 0;
    // The third level: the item of the further choice the picked item offers at its next
    // wait (0: none), the items offered there (-1 until then; 0 when no further choice
    // waited), and the texts and misfits before that item was chosen.
    int pick2 = 0;
    int offered2 = -1;
    bool picked2 = false;
    int textsBeforePick2 = 0;
    size_t misfitsBeforePick2 = 0;
    // The choice the first item was picked from.
    const TChoiceMenu* firstMenu = nullptr;
    std::string firstTitle;
    std::vector<TScreenRect> firstItems;
    // The way into a workspace that a command opens, and its next step.
    const OwnWay* way = nullptr;
    size_t wayStep = 0;
    // In ICON: how the next line is chosen after a menu-bar entry was taken (on its page of
    // the icon panel, whose tab was clicked, or from its drop-down), the entry, and the line
    // of the drop-down to click when it waits (-1: none).
    enum class Via : uint8_t { SideMenu, Page, DropDown } via = Via::SideMenu;
    MenuLine bar;
    int dropDownItem = -1;
};
Crawl g_crawl;
// The last choice menu or tab box that began to wait since the line (or an item) was chosen:
// its record and title (nullptr and "" for a tab box) and the places of its items.
const TChoiceMenu* g_offeredMenu = nullptr;
std::string g_offeredTitle;
std::vector<TScreenRect> g_offered;
// The pictures and states of the items of the last choice menu offered.
std::vector<std::string> g_offeredPictures;
std::vector<uint8_t> g_offeredStates;

void NoteOffered(const TChoicesOffered& offered) {
    if (offered.Items.empty()) return;
    if (offered.Menu) {
        // The texts of a choice menu: its title and its items.
        const TChoiceMenu& menu = *offered.Menu;
        g_lineShown.insert(DosTextToAnsi(menu.Title.str()));
        for (size_t i = 0; i < offered.Items.size(); ++i) g_lineShown.insert(DosTextToAnsi(menu.Items[i].str()));
        NoteCut(menu.Title.str());
        for (size_t i = 0; i < offered.Items.size(); ++i) NoteCut(menu.Items[i].str());
    }
    g_offeredMenu = offered.Menu;
    g_offeredTitle = offered.Menu ? offered.Menu->Title.str() : std::string();
    g_offered = offered.Items;
    g_offeredPictures.clear();
    g_offeredStates.clear();
    if (offered.Menu)
        for (size_t i = 0; i < offered.Items.size(); ++i) {
            g_offeredPictures.push_back(offered.Menu->ItemPictures[i].str());
            g_offeredStates.push_back(offered.Menu->ItemStates[i]);
        }
}

bool SamePlaces(const std::vector<TScreenRect>& a, const std::vector<TScreenRect>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TScreenRect& p, const TScreenRect& q) {
        return p.X1 == q.X1 && p.Y1 == q.Y1 && p.X2 == q.X2 && p.Y2 == q.Y2;
    });
}

// A click in the middle of an offered item.
void ClickItem(const TScreenRect& item) {
    const int x = (item.X1 + item.X2) / 2, y = (item.Y1 + item.Y2) / 2;
    script::MoveMouse(x, y);
    script::Click(script::Button::Left, x, y);
}

uint32_t AltKeyOf(uint8_t hotKey) { return hotKey >= 'A' && hotKey <= 'Z' ? hotKey - 'A' + 'a' : hotKey; }

bool HotKeyUsable(const MenuLine& line) {
    const uint8_t k = line.hotKey;
    return (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9');
}

// The line chosen in the side menu shown: its hot key, or a click on it.
void ChooseSideMenuLine(const MenuLine& line) {
    if (HotKeyUsable(line)) {
        script::TypeChar(static_cast<uint8_t>(AltKeyOf(line.hotKey)));
        return;
    }
    const int x = SideMenuArea.X1 + 40;
    const int y = SideMenuArea.Y1 + kSideMenuItemPitch * (line.item + 1) + 8;
    script::Click(script::Button::Left, x, y);
}

// A line of a menu bar: of the main loop's (block 0), and in ICON, where the relief
// workspace shows no side menu, of the relief workspace's (block 44, whose lines to a block
// are its menu bar's entries there).
bool IsMenuBarLine(const MenuLine& line) {
    return line.block == 0 || (g_style == kIconStyle && line.block == 44 && line.code > 9900 && line.code < 9998);
}

void Choose(const MenuLine& line) {
    g_offeredMenu = nullptr;
    g_offered.clear();
    g_offeredPictures.clear();
    g_offeredStates.clear();
    if (IsMenuBarLine(line))
        script::TypeAltChar(static_cast<uint8_t>(AltKeyOf(line.hotKey)));
    else
        ChooseSideMenuLine(line);
}

// "Berechnung abbrechen?" answered yes whenever it is shown.
void AnswerStopComputationWithYes() {
    constexpr int16_t kMsgStopComputationQuestion = 29;
    script::AnswerBoxesShowing(DosTextToAnsi(GetMessageText(kMsgStopComputationQuestion, -39)), platform::IDYES);
}

// The items whose screen takes a way out that Escape and the right click do not give, by
// command code and item, with what the user does right after choosing the item.
const std::map<std::pair<uint16_t, int>, void (*)()>& ItemWaysOut() {
    static const std::map<std::pair<uint16_t, int>, void (*)()> ways = {
        // The polyline editor's panel of profile shapes closes only by a click on its close
        // button, at the right end of its caption bar (22 pixels square from X2 - 20, Y1 + 2).
        {{699, 1},
         [] {
             const TScreenRect panel = ShapeButtonPanelRect(7);
             script::MoveMouse(panel.X2 - 9, panel.Y1 + 13);
             script::Click(script::Button::Left, panel.X2 - 9, panel.Y1 + 13);
         }},
        // Each Escape in a layer's relief pass asks whether to stop the layer milling, which
        // closing the box answers with no: the user answers yes.
        {{1759, 5},
         [] {
             script::AnswerBoxesShowing(DosTextToAnsi(GetMessageText(kMsgLayerStopQuestion, -39)), platform::IDYES);
         }},
        // The machine window's runs and previews from a point and its relief probing's
        // corner entries: each Escape asks whether to stop the computation, which closing
        // the box answers with no: the user answers yes.
        {{3225, 1}, AnswerStopComputationWithYes},
        {{3227, 1}, AnswerStopComputationWithYes},
        {{3229, 2}, AnswerStopComputationWithYes},
        {{3229, 3}, AnswerStopComputationWithYes},
    };
    return ways;
}

// At the command's first wait: the choice it offers there noted and, one level deeper, the
// item due chosen by a click. True when the wait is to be answered as every other (also
// when no such item is offered: the command is left as the crawl leaves it, so that it
// keeps nothing); false when the item was chosen.
bool AnswerFirstWait(Crawl& c) {
    c.offered = static_cast<int>(g_offered.size());
    if (c.pick == 0 || c.pick > c.offered) return true;
    ClickItem(g_offered[static_cast<size_t>(c.pick - 1)]);
    const auto way = ItemWaysOut().find({c.line.code, c.pick});
    if (way != ItemWaysOut().end()) way->second();
    c.picked = true;
    c.textsBeforePick = g_lineTexts;
    c.misfitsBeforePick = g_lineMisfits.size();
    c.firstMenu = g_offeredMenu;
    c.firstTitle = g_offeredTitle;
    c.firstItems = g_offered;
    g_offeredMenu = nullptr;
    g_offered.clear();
    return false;
}

// At the first wait after the item was picked: the further choice offered there noted and,
// on the third level, its item due chosen by a click. The first choice shown again is none,
// also where the item changed one of its texts and so its width (a choice menu of the same
// record and title); a tab box is the same where its tabs are. True when the wait is to be
// answered as every other.
bool AnswerWaitAfterPick(Crawl& c) {
    const bool same = g_offeredMenu != nullptr
                          ? g_offeredMenu == c.firstMenu && g_offeredTitle == c.firstTitle
                          : c.firstMenu == nullptr && SamePlaces(g_offered, c.firstItems);
    const bool further = !g_offered.empty() && !same;
    c.offered2 = further ? static_cast<int>(g_offered.size()) : 0;
    if (c.pick2 == 0 || c.pick2 > c.offered2) return true;
    ClickItem(g_offered[static_cast<size_t>(c.pick2 - 1)]);
    c.picked2 = true;
    c.textsBeforePick2 = g_lineTexts;
    c.misfitsBeforePick2 = g_lineMisfits.size();
    return false;
}

// The loop that shows the line's block at the end of the way: the main loop, the relief
// workspace (entered by 9944, 9945, 9948 from the main loop), the relief navigator
// (9915), the projection workspace (its block 31 entered by the crawl, its relief-projection
// mode's block by the navigator's line 9931), the font editor (9911), the contour-clearing workspace (9929),
// the photo workspace (9923), the image workspace (9917), the text-line editor (9920) and
// its text-line tools (9921), the scale workspace (9912) and its label editor (9914), the
// curve editor (its block 24 entered by the crawl), the machine-control window (its
// block 27 entered by the crawl on a path with a tool header), a surface kind of the
// projection workspace (its lines 9932 ... 9943), or another loop.
enum class LineLoop {
    Main,
    Relief,
    Navigator,
    Projection,
    FontEditor,
    ContourClearing,
    Photo,
    Image,
    SplineEditor,
    TextLineEditor,
    TextLineTools,  // the text-line editor's 9921
    Scale,          // the text menu's 9912
    ScaleLabels,    // the scale workspace's 9914
    MachineWindow,
    // The surface kinds of the projection workspace, entered by its lines 9932 ... 9943 in
    // this order, each on its block 32 ... 43.
    MultiPlaneKind,
    PlaneKind,
    CylinderKind,
    SaddleKind,
    EllipseKind,
    ConeKind,
    PolylineKind,
    PolyRadiusKind,
    CrossedPolylineKind,
    SupportPointKind,
    PolyRingKind,
    ReliefKind,
    Other
};
LineLoop LoopOf(const std::vector<Move>& route) {
    LineLoop loop = LineLoop::Main;
    for (const Move& move : route) {
        if (move.kind == Move::Kind::Enter || move.kind == Move::Kind::Command) {
            loop = move.block == 31                  ? LineLoop::Projection
                   : move.block == 24                ? LineLoop::SplineEditor
                   : move.block == kMachineMenuBlock ? LineLoop::MachineWindow
                                                     : LineLoop::Other;
        } else if (move.kind == Move::Kind::Line && loop == LineLoop::Main) {
            const uint16_t code = move.line.code;
            if (code == 9944 || code == 9945 || code == 9948)
                loop = LineLoop::Relief;
            else if (code == 9915)
                loop = LineLoop::Navigator;
            else if (code == 9911)
                loop = LineLoop::FontEditor;
            else if (code == 9929)
                loop = LineLoop::ContourClearing;
            else if (code == 9923)
                loop = LineLoop::Photo;
            else if (code == 9917)
                loop = LineLoop::Image;
            else if (code == 9920)
                loop = LineLoop::TextLineEditor;
            else if (code == 9912)
                loop = LineLoop::Scale;
        } else if (move.kind == Move::Kind::Line && loop == LineLoop::Navigator) {
            loop = move.line.code == 9931 ? LineLoop::Projection : LineLoop::Other;
        } else if (move.kind == Move::Kind::Line && loop == LineLoop::Projection) {
            if (move.line.code >= 9932 && move.line.code <= 9943)  // a surface kind
                loop = static_cast<LineLoop>(static_cast<int>(LineLoop::MultiPlaneKind) + move.line.code - 9932);
        } else if (move.kind == Move::Kind::Line && loop == LineLoop::TextLineEditor) {
            if (move.line.code == 9921) loop = LineLoop::TextLineTools;
        } else if (move.kind == Move::Kind::Line && loop == LineLoop::Scale) {
            if (move.line.code == 9914) loop = LineLoop::ScaleLabels;
        }
    }
    return loop;
}

// How a line passed when it did.
enum class Judged { None, Entered, AsLink, ByLog, LeftToOtherLoop };

// The command table of a loop that has one, the loop's name in the routine trace and for
// a failure's message. A kind of the shared surface-kind frame (framed) runs a code its
// own table leaves from the frame's shared rows.
struct TabledLoop {
    std::span<const CommandRow> table;
    TCommandLoop traced;
    const char* name;
    bool framed = false;
    // The row the loop runs for the code, nullptr when none holds it.
    const CommandRow* Find(uint16_t code) const {
        return framed ? FindSurfaceKindRow(table, code) : FindCommandRow(table, code);
    }
};
TabledLoop TableOf(LineLoop loop) {
    switch (loop) {
        case LineLoop::Relief:
            return {ReliefWorkspaceCommandTable(), TCommandLoop::ReliefWorkspace, "the relief workspace"};
        case LineLoop::Navigator:
            return {ReliefNavigatorCommandTable(), TCommandLoop::ReliefNavigator, "the relief navigator"};
        case LineLoop::Projection:
            return {ProjectionCommandTable(), TCommandLoop::Projection, "the projection workspace"};
        case LineLoop::FontEditor: return {FontEditorCommandTable(), TCommandLoop::FontEditor, "the font editor"};
        case LineLoop::ContourClearing:
            return {ContourClearingCommandTable(), TCommandLoop::ContourClearing, "the contour-clearing workspace"};
        case LineLoop::Photo: return {PhotoCommandTable(), TCommandLoop::Photo, "the photo workspace"};
        case LineLoop::Image: return {ImageCommandTable(), TCommandLoop::Image, "the image workspace"};
        case LineLoop::SplineEditor:
            return {SplineEditorCommandTable(), TCommandLoop::SplineEditor, "the curve editor"};
        case LineLoop::TextLineEditor:
            return {TextLineEditorCommandTable(), TCommandLoop::TextLineEditor, "the text-line editor"};
        case LineLoop::TextLineTools:
            return {TextLineToolsCommandTable(), TCommandLoop::TextLineTools, "the text-line tools"};
        case LineLoop::Scale: return {ScaleWorkspaceCommandTable(), TCommandLoop::ScaleWorkspace, "the scale workspace"};
        case LineLoop::ScaleLabels:
            return {ScaleLabelCommandTable(), TCommandLoop::ScaleLabelEditor, "the scale's label editor"};
        case LineLoop::MachineWindow:
            return {MachineWindowCommandTable(), TCommandLoop::MachineControl, "the machine-control window"};
        case LineLoop::MultiPlaneKind:
            return {MultiPlaneCommandTable(), TCommandLoop::SurfaceKind, "the multi-plane kind"};
        case LineLoop::PlaneKind: return {PlaneCommandTable(), TCommandLoop::SurfaceKind, "the plane kind"};
        case LineLoop::CylinderKind: return {CylinderCommandTable(), TCommandLoop::SurfaceKind, "the cylinder kind"};
        case LineLoop::SaddleKind: return {SaddleCommandTable(), TCommandLoop::SurfaceKind, "the saddle kind"};
        case LineLoop::EllipseKind: return {EllipseCommandTable(), TCommandLoop::SurfaceKind, "the ellipse kind"};
        case LineLoop::ConeKind: return {ConeCommandTable(), TCommandLoop::SurfaceKind, "the cone kind"};
        case LineLoop::PolylineKind:
            return {PolylineCommandTable(), TCommandLoop::SurfaceKind, "the polyline kind", true};
        case LineLoop::PolyRadiusKind:
            return {PolyRadiusCommandTable(), TCommandLoop::SurfaceKind, "the poly-radius kind"};
        case LineLoop::CrossedPolylineKind:
            return {CrossedPolylineCommandTable(), TCommandLoop::SurfaceKind, "the crossed-polyline kind", true};
        case LineLoop::SupportPointKind:
            return {SupportPointCommandTable(), TCommandLoop::SurfaceKind, "the support-point kind", true};
        case LineLoop::PolyRingKind:
            return {PolyRingCommandTable(), TCommandLoop::SurfaceKind, "the poly-ring kind", true};
        case LineLoop::ReliefKind:
            return {ReliefProjectionCommandTable(), TCommandLoop::SurfaceKind, "the relief kind"};
        default: return {MainCommandTable(), TCommandLoop::Main, "the main loop"};
    }
}

// The judgement of the line by the routine trace of its loop's command table, or by the
// event log in a loop without one; a failure says why.
Judged JudgeLine(const std::string& name, const MenuLine& line, const Crawl& c) {
    const LineLoop loop = LoopOf(c.route);
    if (loop == LineLoop::Other) {
        if (line.block != 0 && line.code < 9900 && line.code != 7926) {  // the event log leaves 7926 out
            const std::string log = test::ReadFileText(g_folder + "MENUREC.TXT");
            EXPECT_NE(log.find(FormatLogCode(line.code) + " : ", c.logBefore), std::string::npos)
                << name << ": the command was not chosen";
        }
        return Judged::ByLog;
    }
    // A way back or an end; the menu bar's lines only show their block.
    if (line.code == 9900 || line.code >= 9998 || (IsMenuBarLine(line) && line.code > 9900)) return Judged::AsLink;
    const TabledLoop tabled = TableOf(loop);
    if (const CommandRow* row = tabled.Find(line.code)) {
        // The main menu's entry to the contour-clearing workspace (the crawl's way) leaves
        // out the rows only the navigator's entry runs: their routines must not run.
        if (row->flags & kRowFromNavigatorOnly) {
            EXPECT_FALSE(WasRoutineEntered(tabled.traced, line.code))
                << name << ": the routine " << row->name << " runs, which only the navigator's entry runs";
            return Judged::LeftToOtherLoop;
        }
        EXPECT_TRUE(WasRoutineEntered(tabled.traced, line.code))
            << name << ": the routine " << row->name << " of its row in the command table of " << tabled.name
            << " was not entered";
        // The edit commands the main loop hands to the edit dispatcher: a row of its table,
        // whose routine runs once the selection is made (the crawl makes none) or skipped.
        const bool toEdit = row->routine == RunEditCommand || std::string(row->name) == "EditOrTakeContour";
        if (loop == LineLoop::Main && toEdit) {
            const CommandRow* edit = FindCommandRow(EditCommandTable(), line.code);
            EXPECT_NE(edit, nullptr) << name << ": the code has no row in the edit command table";
            if (edit && EditCommandSkipsSelection(line.code)) {
                EXPECT_TRUE(WasRoutineEntered(TCommandLoop::Edit, line.code))
                    << name << ": the routine " << edit->name
                    << " of its row in the edit command table was not entered";
            }
        }
        // The text and sign commands the main loop hands to the text workspace's entry.
        if (loop == LineLoop::Main && std::string(row->name) == "TextWorkspaceCommand") {
            const CommandRow* text = FindCommandRow(TextWorkspaceCommandTable(), line.code);
            EXPECT_NE(text, nullptr) << name << ": the code has no row in the text workspace's command table";
            if (text) {
                EXPECT_TRUE(WasRoutineEntered(TCommandLoop::TextWorkspace, line.code))
                    << name << ": the routine " << text->name
                    << " of its row in the text workspace's command table was not entered";
            }
        }
        return Judged::Entered;
    }
    if (line.code > 9900 && line.code <= 9950) return Judged::AsLink;
    ADD_FAILURE() << name << ": the code has no row in the command table of " << tabled.name
                  << ", which shows the line";
    return Judged::None;
}

// The line due noted as chosen: the event log's size and the routine trace from here on.
void NoteChosen(Crawl& c) {
    c.chosen = true;
    c.logBefore = test::ReadFileText(g_folder + "MENUREC.TXT").size();
    ResetRoutineTrace();
}

void ForgetOffered() {
    g_offeredMenu = nullptr;
    g_offered.clear();
    g_offeredPictures.clear();
    g_offeredStates.clear();
}

// A move of the way begun: a command that opens a workspace takes the answers of its way in.
void BeginMove(Crawl& c, const Move& move) {
    if (move.kind != Move::Kind::Command) return;
    c.way = OwnWayTo(move.block);
    c.wayStep = 0;
    if (c.way && c.way->box != 0) script::PushBoxAnswer(c.way->box);
}

// The next answer of the way into a workspace, when it fits the wait; false when it does not.
bool TakeWayStep(Crawl& c) {
    const WayStep& step = c.way->then[c.wayStep];
    switch (step.kind) {
        case WayStep::Kind::Pick: {
            int16_t x = 0, y = 0;
            WorldToScreen(step.x, step.y, x, y);
            script::MoveMouse(x, y);
            script::Click(script::Button::Left, x, y);
            break;
        }
        case WayStep::Kind::Key: script::PressKey(step.key); break;
        case WayStep::Kind::Item: {
            const auto at = [](const std::string& picture) {
                return static_cast<size_t>(std::find(g_offeredPictures.begin(), g_offeredPictures.end(), picture) -
                                           g_offeredPictures.begin());
            };
            const size_t item = at(step.picture), next = at("weiterv");
            if (item >= g_offeredPictures.size() || item >= g_offered.size()) return false;
            constexpr uint8_t kCurrentStep = 1;
            const bool onward = next < g_offered.size() && g_offeredStates[item] != kCurrentStep;
            const TScreenRect r = g_offered[onward ? next : item];
            ForgetOffered();
            ClickItem(r);
            if (onward) return true;
            break;
        }
    }
    ++c.wayStep;
    return true;
}

// ---- The icon panel (ICON) ---------------------------------------------------------------------

// The tab of the icon panel whose page holds the block's lines in the main loop (0: none).
int PageTabOf(int16_t block) {
    switch (block) {
        case 2: case 3: case 10: return 1;
        case 4: case 9: case 5: case 6: return 2;
        case 7: case 8: return 3;
        default: return 0;
    }
}

// The menu bar's entry that leads to the block (a line of no caption when none does).
MenuLine BarEntryOf(int16_t block) {
    const auto bar = Blocks(g_english).find(0);
    if (bar != Blocks(g_english).end())
        for (const MenuLine& line : bar->second)
            if (line.code == 9900 + block) return line;
    return MenuLine{};
}

void ClickRect(const TScreenRect& r) {
    const int x = (r.X1 + r.X2) / 2, y = (r.Y1 + r.Y2) / 2;
    script::MoveMouse(x, y);
    script::Click(script::Button::Left, x, y);
}

// The menu-bar entry taken in ICON: in the main loop the tab of its page of the icon panel,
// else (and for a block on no page) its drop-down, whose line `next` is clicked when it waits.
void TakeBarEntry(Crawl& c, const MenuLine& entry, int16_t block, const MenuLine& next, bool inMainLoop) {
    c.bar = entry;
    const int tab = inMainLoop ? PageTabOf(block) : 0;
    if (tab > 0) {
        c.via = Crawl::Via::Page;
        ClickRect(ToolbarButtonRects[tab - 1]);
        return;
    }
    c.via = Crawl::Via::DropDown;
    c.dropDownItem = next.item;
    script::TypeAltChar(static_cast<uint8_t>(AltKeyOf(entry.hotKey)));
}

// The line chosen on the page shown: a click on its button; where the page has none that
// takes clicks now, from the drop-down of the page's menu-bar entry. `last`: the line is
// the one crawled, else the next move of the way.
void ChooseOnPage(Crawl& c, const MenuLine& line, bool last) {
    c.via = Crawl::Via::SideMenu;
    int found = 0;
    if (ToolbarButtons)
        for (int n = kToolbarTabCount + 1; n <= kToolbarButtonCount && found == 0; ++n) {
            const int16_t code = (*ToolbarButtons)[static_cast<size_t>(n - 1)].Code;
            if (std::abs(int{code}) == line.code && (code > 0 || ActiveBufferInUse)) found = n;
        }
    if (found == 0) {
        c.via = Crawl::Via::DropDown;
        c.dropDownItem = line.item;
        script::TypeAltChar(static_cast<uint8_t>(AltKeyOf(c.bar.hotKey)));
        return;
    }
    if (last) {
        c.shownBlock = line.block;
        NoteChosen(c);
        ForgetOffered();
    } else {
        BeginMove(c, c.route[c.moves++]);
    }
    ClickRect(ToolbarButtonRects[found - 1]);
}

// At the wait of the drop-down opened: its line due clicked (the line crawled, or the next
// move of the way); false when no drop-down of the block waits.
bool ChooseFromDropDown(Crawl& c) {
    const auto item = static_cast<size_t>(c.dropDownItem);
    c.dropDownItem = -1;
    c.via = Crawl::Via::SideMenu;
    const bool last = c.moves == c.route.size();
    c.shownBlock = CurrentMenuBlock;
    const int16_t block = last ? c.line.block : c.route[c.moves].line.block;
    if (item >= g_offered.size() || CurrentMenuBlock != block) return false;
    const TScreenRect r = g_offered[item];
    if (last)
        NoteChosen(c);
    else
        BeginMove(c, c.route[c.moves++]);
    ForgetOffered();
    ClickRect(r);
    return true;
}

// A wait with nothing queued: the next move on the way, the line, or Escape inside a command.
void NextStep() {
    Crawl& c = g_crawl;
    if (!AwaitingCommand) {
        if (!c.chosen && c.dropDownItem >= 0 && ChooseFromDropDown(c)) return;
        if (!c.chosen && c.way && c.wayStep < c.way->then.size() && TakeWayStep(c)) return;
        if (c.chosen && c.offered < 0 && !AnswerFirstWait(c)) return;
        if (c.picked && c.offered2 < 0 && !AnswerWaitAfterPick(c)) return;
        if (++c.escapes > kEscapeLimit) {
            c.outOfEscapes = true;
            return;
        }
        if (c.escapes % 3 != 0) {
            script::TypeChar(27);  // Escape
        } else {
            const int x = (GraphicArea.X1 + GraphicArea.X2) / 2, y = (GraphicArea.Y1 + GraphicArea.Y2) / 2;
            script::Click(script::Button::Right, x, y);
        }
        return;
    }
    const bool icon = g_style == kIconStyle;
    if (c.moves < c.route.size()) {
        if (icon && c.via == Crawl::Via::Page) {
            ChooseOnPage(c, c.route[c.moves].line, false);
            return;
        }
        const Move move = c.route[c.moves++];
        switch (move.kind) {
            case Move::Kind::Bar:
                if (icon) {
                    const MenuLine& next = c.moves < c.route.size() ? c.route[c.moves].line : c.line;
                    TakeBarEntry(c, move.line, move.block, next, c.moves == 1);
                    return;
                }
                script::TypeAltChar(static_cast<uint8_t>(AltKeyOf(move.line.hotKey)));
                return;
            case Move::Kind::Line:
            case Move::Kind::Command:
                BeginMove(c, move);
                ChooseSideMenuLine(move.line);
                return;
            case Move::Kind::Enter: ADD_FAILURE() << "the crawl enters no loop itself"; return;
        }
    }
    if (!c.chosen) {
        if (icon && c.via == Crawl::Via::Page) {
            ChooseOnPage(c, c.line, true);
            return;
        }
        if (icon && c.route.empty() && c.line.block != 0 && PageTabOf(c.line.block) > 0) {
            // The main side menu's lines: on the File page.
            TakeBarEntry(c, BarEntryOf(c.line.block), c.line.block, c.line, true);
            return;
        }
        c.shownBlock = CurrentMenuBlock;
        const int16_t due = c.line.block == 0 ? 2 : c.line.block;
        if (c.shownBlock != due) return;
        NoteChosen(c);
        Choose(c.line);
        return;
    }
    c.backAtLoop = true;
    c.shownBlock = CurrentMenuBlock;
    for (int i = 0; i <= SideMenuLastIndex; ++i) c.menuOffersLines = c.menuOffersLines || SideMenuCodes[i] != 0;
}

// The drawing and the relief of the fresh program folder, and the crawl's user.
void Play() {
    test::crawl::WriteDrawingAndRelief(g_folder);
    const auto& route = g_crawl.route;
    if (std::any_of(route.begin(), route.end(), [](const Move& move) { return move.block == kMachineMenuBlock; }))
        test::crawl::WriteToolPathDrawing(g_folder);
    script::SetCrawl(NextStep);
}

class MenuCrawlTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<CrawlCase> {
protected:
    void TearDown() override {
        DialogLaidOutTestSeam = nullptr;
        ChoicesOfferedTestSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }

    // The program started in the fresh program folder and the line crawled, choosing item
    // `pick` of the first choice its command offers (0: none) and item `pick2` of the
    // further choice that item offers (0: none); the line's name, or "" when the menus give
    // no way to it (the test has failed then); how the program ended is left in ended_.
    std::string RunLine(int pick, int pick2 = 0);
    // The checks of a line's run, for the misfits from `firstMisfit` on.
    void CheckRun(const std::string& name, size_t firstMisfit);
    // Counts a line passed, by how it was judged.
    static void CountPassed();

    std::string ended_;  // how the program ended: "" when the crawl ended it
};

void MenuCrawlTest::CountPassed() {
    ++g_passed;
    switch (static_cast<Judged>(g_crawl.judged)) {
        case Judged::Entered: ++g_entered; break;
        case Judged::AsLink: ++g_asLink; break;
        case Judged::ByLog: ++g_byLog; break;
        case Judged::LeftToOtherLoop: ++g_leftToOther; break;
        case Judged::None: break;
    }
}

std::string MenuCrawlTest::RunLine(int pick, int pick2) {
    const MenuLine& line = GetParam().line;
    const bool english = GetParam().english;
    const std::string name = (english ? "English " : "") +
                             (GetParam().style != kTextStyle ? std::string(StyleName(GetParam().style)) + " " : "") +
                             LineName(line) +
                             (pick > 0 ? ", item " + std::to_string(pick) + " of its first choice" : "") +
                             (pick2 > 0 ? ", item " + std::to_string(pick2) + " of the choice it offers" : "");
    const int16_t target = test::crawl::LinkTarget(line.block, line.code);
    EXPECT_FALSE(line.code > 9900 && !test::crawl::LeadsNowhere(line.block, line.code) &&
                 !Blocks(english).count(target))
        << name << " leads to block " << target << ", which the menus do not have";
    const int16_t routeBlock = line.block == 0 ? 2 : line.block;
    const auto route = Routes(english).find(routeBlock);
    if (route == Routes(english).end()) {
        ADD_FAILURE() << name << ": no menu line leads to the block, and the crawl knows no loop for it";
        return "";
    }

    const std::vector<Move>& moves = route->second;

    Watchdog watchdog(name);
    g_folder = Folder();
    if (english) {
        for (const auto& [from, to] : {std::pair{"ZEVO_EN.TX0", "ZEVO.TX0"}, std::pair{MenuFileOf(true), "ZEVO.TXT"}})
            std::filesystem::copy_file(Path(from), Path(to), std::filesystem::copy_options::overwrite_existing);
    }
    g_lineMisfits.clear();
    g_lineTexts = 0;
    g_english = english;
    g_lineShown.clear();
    DialogLaidOutTestSeam = NoteMisfits;
    ChoicesOfferedTestSeam = NoteOffered;
    test::WriteStoredMenuStyle(GetParam().style);
    g_crawl = Crawl{};
    g_crawl.line = line;
    g_crawl.route = moves;
    g_crawl.pick = pick;
    g_crawl.pick2 = pick2;
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = Play;
    ended_.clear();
    try {
        Zevo7(Folder(), {});
        ended_ = "the program ended";
    } catch (const script::ScriptExhausted&) {
    } catch (const std::exception& e) {
        ended_ = std::string("the program threw: ") + e.what();
    }
    return name;
}

void MenuCrawlTest::CheckRun(const std::string& name, size_t firstMisfit) {
    const MenuLine& line = GetParam().line;
    const bool english = GetParam().english;
    const Crawl& c = g_crawl;
    EXPECT_EQ(ended_, "") << name;
#if defined(__SANITIZE_ADDRESS__)
    // A leak stays in every later check of the process: only the first is the line's own.
    if (g_leakChecks) {
        const bool leaked = __lsan_do_recoverable_leak_check() != 0;
        EXPECT_FALSE(leaked) << name << ": memory leaked (the report is above)";
        g_leakChecks = !leaked;
    }
#endif
    ASSERT_TRUE(c.chosen) << name << ": the way to the block showed block " << c.shownBlock << BoxesSeen();
    EXPECT_FALSE(c.outOfEscapes) << name << ": not back at a command loop after " << kEscapeLimit
                                 << " Escapes and right clicks" << BoxesSeen();
    EXPECT_TRUE(c.outOfEscapes || c.backAtLoop || !ended_.empty()) << name << ": the script ended inside the command";
    EXPECT_TRUE(!c.backAtLoop || c.menuOffersLines)
        << name << ": back at a loop whose side menu (block " << c.shownBlock << ") offers no line to choose";
    std::string misfits;
    for (size_t i = firstMisfit; i < g_lineMisfits.size(); ++i) {
        misfits += "\n  " + g_lineMisfits[i];
        (c.pick2 > 0 ? g_thirdMisfits : c.pick > 0 ? g_deeperMisfits : g_misfits)
            .insert((english ? "English: " : "German: ") + g_lineMisfits[i]);
    }
    EXPECT_EQ(misfits, "") << name << ": texts or dialogs that do not fit";
    const std::string helpNotFound = DosTextToAnsi(GetMessageText(kMsgHelpNotFound, -39));
    for (const script::ShownBox& box : script::BoxesShown())
        EXPECT_NE(box.text, helpNotFound) << name << ": a help item found no topic" << BoxesSeen();
    EXPECT_EQ(LastStandInRoutine, nullptr) << name << ": \"not available yet\" for "
                                           << (LastStandInRoutine ? LastStandInRoutine : "");
    const Judged judged = JudgeLine(name, line, c);
    g_crawl.judged = static_cast<int>(judged);
    if (HasFailure()) g_leakChecks = false;  // a command left inside keeps what it held
}

TEST_P(MenuCrawlTest, TheLineRunsAndComesBackToItsLoop) {
    ++g_crawled;
    g_style = GetParam().style;
    if (g_style == kTextStyle) {
        const std::string name = RunLine(0);
        if (name.empty()) return;
        g_textsMeasured += g_lineTexts;
        if (g_lineTexts > 0) ++g_linesWithDialogs;
        CheckRun(name, 0);
        if (!HasFailure()) CountPassed();
        return;
    }
    // The ICON styles: the failures of a line on the known list are printed, not reported.
    const std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string caseName =
        std::string(StyleName(g_style)) + " " + testName.substr(testName.find('/') + 1);  // "ICON B1_L3_C1106"
    ::testing::TestPartResultArray failures;
    std::string name;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        name = RunLine(0);
        if (!name.empty()) {
            g_textsMeasured += g_lineTexts;
            if (g_lineTexts > 0) ++g_linesWithDialogs;
            CheckRun(name, 0);
        }
    }
    const bool known = IconStyleKnownFailures().count(caseName) != 0;
    if (failures.size() == 0 && !name.empty()) {
        CountPassed();
        if (known) g_knownPassed.push_back(caseName);
        return;
    }
    std::string why;
    for (int i = 0; i < failures.size(); ++i) why += std::string("\n") + failures.GetTestPartResult(i).message();
    if (known) {
        g_knownFailed.push_back(caseName);
        std::printf("menu crawl (%s): known failure %s:%s\n", StyleName(g_style), caseName.c_str(), why.c_str());
        return;
    }
    ADD_FAILURE() << caseName << " fails and is not on IconStyleKnownFailures:" << why;
}

// One level deeper and a third: the lines whose command may offer a choice first, the
// menu's own lines that lead to a block left out.
class MenuCrawlDeeperTest : public MenuCrawlTest {
protected:
    // Each item of the further choice that item `pick` offered (`offered` items), each in a
    // program started anew.
    void CrawlFurtherChoice(int pick, int offered) {
        ++g_itemsOffering;
        for (int pick2 = 1; pick2 <= offered; ++pick2) {
            TearDown();
            SetUp();
            const std::string name = RunLine(pick, pick2);
            const Crawl& c = g_crawl;
            ASSERT_TRUE(c.picked2) << name << ": the further choice was not offered again (" << c.offered2
                                   << " items)" << BoxesSeen();
            ++g_thirdChosen;
            const int texts = g_lineTexts - c.textsBeforePick2;
            g_thirdTexts += texts;
            if (texts > 0) ++g_thirdWithDialogs;
            CheckRun(name, c.misfitsBeforePick2);
            if (HasFailure()) return;
        }
    }
};

TEST_P(MenuCrawlDeeperTest, EveryItemOfTheFirstChoiceAndOfTheChoiceItOffersRunsAndComesBackToItsLoop) {
    const CrawlCase& param = GetParam();
    for (int pick = param.part + 1;; pick += param.parts) {
        if (pick > param.part + 1) {
            TearDown();
            SetUp();
        }
        // The relief probing's "Start" (block 27, "Relief abtasten", item 4) probes the field
        // on the LANG MCG, whose read of each answer waits, without a time-out, until Escape;
        // that wait sleeps between its looks at the keys, which the scripted input does not
        // take for a wait, so the crawl cannot answer it: not crawled deeper.
        if (param.line.code == 3229 && pick == 4) {
            std::cout << "block 27 line 3229, item 4: not crawled deeper (the probing waits for the machine)\n";
            return;
        }
        const std::string name = RunLine(pick);
        if (name.empty()) return;
        const Crawl c = g_crawl;
        if (pick == 1 && c.offered > 0) ++g_linesOffering;
        if (!c.picked) {
            // The command offered no choice at its first wait (or fewer items than the part
            // begins with); the crawl checks the rest.
            ASSERT_TRUE(c.chosen) << name << ": the way to the block showed block " << c.shownBlock << BoxesSeen();
            EXPECT_EQ(param.part, 0) << name << ": the command offered " << c.offered << " items, too few for "
                                     << param.parts << " parts";
            return;
        }
        ++g_itemsChosen;
        const int texts = g_lineTexts - c.textsBeforePick;
        g_deeperTexts += texts;
        if (texts > 0) ++g_itemsWithDialogs;
        CheckRun(name, c.misfitsBeforePick);
        if (HasFailure()) return;
        if (c.offered2 > 0) CrawlFurtherChoice(pick, c.offered2);
        if (HasFailure() || pick + param.parts > c.offered) return;
    }
}

std::string CaseName(const ::testing::TestParamInfo<CrawlCase>& info) {
    const MenuLine& line = info.param.line;
    return "B" + std::to_string(line.block) + "_L" + std::to_string(line.item) + "_C" + std::to_string(line.code) +
           (info.param.parts > 1 ? "_P" + std::to_string(info.param.part + 1) : "");
}

// The crawl takes exactly the lines of the German menu text that carry a code, block by
// block in their order: a line the reading of the built file lost, or read with another
// code, would otherwise go uncrawled without a word.
TEST(MenuCrawlLinesTest, TheCrawlTakesEveryLineOfTheMenuTextThatCarriesACode) {
    std::map<int, std::vector<int>> source;
    int block = -1;
    std::istringstream text(test::ReadFileText(std::string(ZEVO_FIXTURE_DIR) + "/../../data/menus/de.txt"));
    for (std::string row; std::getline(text, row);) {
        if (row.empty() || row[0] == '#') continue;
        if (row[0] == '[') {
            block = std::stoi(row.substr(1));
            continue;
        }
        const size_t key = row.find('|');
        const size_t code = key == std::string::npos ? key : row.find('|', key + 1);
        if (code == std::string::npos) continue;
        const int value = std::atoi(row.c_str() + code + 1);
        if (value != 0) source[block].push_back(value);
    }
    ASSERT_FALSE(source.empty()) << "no menu line with a code read from data/menus/de.txt";
    std::map<int, std::vector<int>> crawled;
    for (const CrawlCase& c : CrawledLines(false)) crawled[c.line.block].push_back(c.line.code);
    for (const auto& [number, codes] : source) EXPECT_EQ(crawled[number], codes) << "block " << number;
    for (const auto& [number, codes] : crawled) EXPECT_TRUE(source.count(number)) << "block " << number;
}

INSTANTIATE_TEST_SUITE_P(MenuCrawl, MenuCrawlTest, ::testing::ValuesIn(StyleLines(kTextStyle)), CaseName);
INSTANTIATE_TEST_SUITE_P(MenuCrawlIcon, MenuCrawlTest, ::testing::ValuesIn(StyleLines(kIconStyle)), CaseName);
INSTANTIATE_TEST_SUITE_P(MenuCrawlTextIcon, MenuCrawlTest, ::testing::ValuesIn(StyleLines(kTextIconStyle)), CaseName);
INSTANTIATE_TEST_SUITE_P(MenuCrawlEnglish, MenuCrawlTest, ::testing::ValuesIn(CrawledLines(true)), CaseName);
INSTANTIATE_TEST_SUITE_P(MenuCrawlDeeper, MenuCrawlDeeperTest, ::testing::ValuesIn(CommandLines(false)), CaseName);
INSTANTIATE_TEST_SUITE_P(MenuCrawlDeeperEnglish, MenuCrawlDeeperTest, ::testing::ValuesIn(CommandLines(true)),
                         CaseName);

}  // namespace
}  // namespace zevo

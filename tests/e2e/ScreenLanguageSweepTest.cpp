// The language sweep: a new user in English meets no German text, and a new user in
// German no English one. For each block of the shipped menus, in each language, the
// program starts in a fresh program folder holding a small drawing (a rectangle in layer
// 0) and a small relief, with the texts of the language in place as a new user finds
// them; the user gets the block shown as a user does (the ways of the menu crawl,
// tests/e2e/MenuCrawl.h) and chooses its lines one after the other by their hot keys (a
// click where a line has none), answering whatever a command asks with Escape, right
// clicks, close buttons and Cancel until the program waits for the next command again. A
// line that leaves the block ends the run; the next line goes on in a program started
// anew. Lines that lead to another block are left to that block's own case; the blocks
// that no menu line leads to (entered by their loops in the crawl) are left to the crawl.
//
// The program folder is a complete installation. Every text the program draws (the
// platform's text output, the one place texts reach the screen), every message box and
// the captions of its file dialogs, forms, editors and display windows are looked at: a
// case fails on a text that holds a telltale word of the other language
// (tools/telltale-words.txt, the lists TextCheck uses too), naming the line that showed
// it. The counts of texts found, per language, are printed at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "e2e/MenuCrawl.h"
#include "platform/Encoding.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "shell/InputLoop.h"
#include "shell/MainLoop.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "shell/Startup.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::crawl::MenuLine;
using test::crawl::Move;

// Escapes and right clicks a command may take to come back to its loop (as in the crawl).
constexpr int kEscapeLimit = 60;

struct SweepCase {
    int16_t block = 0;
    bool english = false;
};

void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << (c.english ? "English" : "German") << " block " << c.block;
}

const char* MenuFileOf(bool english) { return english ? "ZEVOEN.TXT" : "ZEVO.TXT"; }

const std::map<int16_t, std::vector<MenuLine>>& Blocks(bool english) {
    static const auto german = test::crawl::ReadMenuFile(std::string(ZEVO_DATA_DIR) + "/" + MenuFileOf(false));
    static const auto inEnglish = test::crawl::ReadMenuFile(std::string(ZEVO_DATA_DIR) + "/" + MenuFileOf(true));
    return english ? inEnglish : german;
}

const std::map<int16_t, std::vector<Move>>& Routes(bool english) {
    static const auto german = test::crawl::FindRoutes(Blocks(false), {});
    static const auto inEnglish = test::crawl::FindRoutes(Blocks(true), {});
    return english ? inEnglish : german;
}

// The lines of the block the sweep chooses: those that stay in a block (a command, or a
// line that leads nowhere), the commands first.
std::vector<MenuLine> SweptLines(int16_t block, bool english) {
    std::vector<MenuLine> commands, others;
    for (const MenuLine& line : Blocks(english).at(block)) {
        if (!test::crawl::IsChoosable(line)) continue;
        if (line.code < 9900)
            commands.push_back(line);
        else if (test::crawl::LeadsNowhere(block, line.code))
            others.push_back(line);
    }
    commands.insert(commands.end(), others.begin(), others.end());
    return commands;
}

// The blocks with a way from the main side menu (the menu bar's own block aside: its lines
// only open the blocks swept here).
std::vector<SweepCase> SweptBlocks(bool english) {
    std::vector<SweepCase> cases;
    for (const auto& [block, lines] : Blocks(english))
        if (block != 0 && Routes(english).count(block) && !SweptLines(block, english).empty())
            cases.push_back({block, english});
    return cases;
}

// ---- The telltale words -------------------------------------------------------------------------

struct Telltales {
    std::regex german, english;
    std::regex names;  // shown as they are in every language: taken out before the look
};

std::string Escaped(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// The patterns TextCheck builds from tools/telltale-words.txt, in the Windows code page the
// drawn texts are in.
const Telltales& TelltaleWords() {
    static const Telltales telltales = [] {
        std::ifstream in(std::string(ZEVO_FIXTURE_DIR) + "/../../tools/telltale-words.txt");
        std::map<std::string, std::vector<std::string>> sections;
        std::vector<std::string>* section = nullptr;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            if (line[0] == '[')
                section = &sections[line.substr(1, line.find(']') - 1)];
            else if (section)
                section->push_back(platform::Utf8ToWindows(line));
        }
        const auto words = [&](const std::string& name) {
            std::string joined;
            for (const std::string& word : sections[name]) joined += (joined.empty() ? "" : "|") + word;
            return "\\b(" + joined + ")\\b";
        };
        std::string letters, names;
        for (const std::string& line : sections["German letters"]) letters += line;
        for (const std::string& name : sections["Names"]) names += (names.empty() ? "" : "|") + Escaped(name);
        EXPECT_FALSE(sections["German"].empty() || sections["English"].empty() || letters.empty() || names.empty())
            << "tools/telltale-words.txt was not read";
        return Telltales{std::regex(words("German") + "|[" + letters + "]"), std::regex(words("English")),
                         std::regex(names)};
    }();
    return telltales;
}

// ---- What the user saw -----------------------------------------------------------------------------

// Texts seen (Windows code page), each with the first line that showed it.
std::map<std::string, std::string> g_seen;
std::string g_showing;  // the line being run, or the way to the block
// A run of one-character texts drawn side by side in text cells (8 pixels apart): one text.
std::string g_cells;
int g_cellX = 0, g_cellY = 0;

void See(const std::string& text) {
    if (!text.empty()) g_seen.emplace(text, g_showing);
}

void EndCellRun() {
    See(g_cells);
    g_cells.clear();
}

void TextDrawn(int x, int y, const std::string& text) {
    if (text.size() == 1 && !g_cells.empty() && y == g_cellY && x == g_cellX + 8 * static_cast<int>(g_cells.size())) {
        g_cells += text;
        return;
    }
    EndCellRun();
    if (text.size() == 1) {
        g_cells = text;
        g_cellX = x;
        g_cellY = y;
    } else {
        See(text);
    }
}

// The texts of the desktop's own windows shown since the last look (the records of the
// run, counted so far).
struct WindowsLookedAt {
    size_t boxes = 0, fileDialogs = 0, forms = 0, editors = 0, displayWindows = 0;
};
WindowsLookedAt g_looked;

void SeeWindows() {
    EndCellRun();
    WindowsLookedAt& n = g_looked;
    for (; n.boxes < script::BoxesShown().size(); ++n.boxes) {
        See(script::BoxesShown()[n.boxes].caption);
        See(script::BoxesShown()[n.boxes].text);
    }
    for (; n.fileDialogs < script::FileDialogsShown().size(); ++n.fileDialogs)
        See(script::FileDialogsShown()[n.fileDialogs].title);
    for (; n.forms < script::FormsShown().size(); ++n.forms) See(script::FormsShown()[n.forms].caption);
    // An editor's record is complete when it closed: looked at once the run is over.
    for (; n.displayWindows < script::DisplayWindowsShown().size(); ++n.displayWindows)
        See(script::DisplayWindowsShown()[n.displayWindows].caption);
}

void SeeEditors() {
    for (; g_looked.editors < script::EditorsShown().size(); ++g_looked.editors) {
        const script::ShownEditor& editor = script::EditorsShown()[g_looked.editors];
        See(editor.caption);
        for (const std::string& caption : editor.menuCaptions) See(caption);
    }
}

// Texts of the other language found, per language, over every case.
std::map<bool, std::set<std::string>> g_found;

class SweepCount : public ::testing::Environment {
public:
    void TearDown() override {
        for (const auto& [english, texts] : g_found)
            std::printf("language sweep: %zu %s texts met in %s mode\n", texts.size(), english ? "German" : "English",
                        english ? "English" : "German");
    }
};
[[maybe_unused]] ::testing::Environment* const g_count = ::testing::AddGlobalTestEnvironment(new SweepCount);

// ---- The user ----------------------------------------------------------------------------------

std::string LineName(const MenuLine& line) {
    return "block " + std::to_string(line.block) + " line " + std::to_string(line.item) + " \"" + line.caption +
           "\" (" + std::to_string(line.code) + ")";
}

struct Walk {
    int16_t block = 0;
    std::vector<Move> route;
    std::deque<MenuLine> lines;  // not chosen yet
    size_t moves = 0;
    int escapes = 0;
    int chosen = 0;  // lines chosen in this run
    bool stopped = false;
};
Walk g_walk;

uint32_t KeyOf(uint8_t hotKey) { return hotKey >= 'A' && hotKey <= 'Z' ? hotKey - 'A' + 'a' : hotKey; }

void ChooseSideMenuLine(const MenuLine& line) {
    const uint8_t k = line.hotKey;
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) {
        script::TypeChar(static_cast<uint8_t>(KeyOf(k)));
        return;
    }
    const int y = SideMenuArea.Y1 + kSideMenuItemPitch * (line.item + 1) + 8;
    script::Click(script::Button::Left, SideMenuArea.X1 + 40, y);
}

// A wait with nothing queued: Escape inside a command, the next move on the way, or the
// next line; nothing (the run ends) once the block is left or its lines are done.
void NextStep() {
    Walk& w = g_walk;
    SeeWindows();
    if (w.stopped) return;
    if (!AwaitingCommand) {
        // A command that does not come back (the crawl reports it) ends the run.
        if (++w.escapes > kEscapeLimit) {
            w.stopped = true;
            return;
        }
        if (w.escapes % 3 != 0)
            script::TypeChar(27);
        else
            script::Click(script::Button::Right, (GraphicArea.X1 + GraphicArea.X2) / 2,
                          (GraphicArea.Y1 + GraphicArea.Y2) / 2);
        return;
    }
    if (w.moves < w.route.size()) {
        const Move& move = w.route[w.moves++];
        if (move.kind == Move::Kind::Bar)
            script::TypeAltChar(static_cast<uint8_t>(KeyOf(move.line.hotKey)));
        else
            ChooseSideMenuLine(move.line);
        return;
    }
    if (CurrentMenuBlock != w.block || w.lines.empty()) {
        w.stopped = true;
        return;
    }
    const MenuLine line = w.lines.front();
    w.lines.pop_front();
    g_showing = LineName(line);
    w.escapes = 0;
    ++w.chosen;
    ChooseSideMenuLine(line);
}

void Play() {
    test::WriteRecordFile(WorkFilePath("Layer0.TMP"), test::RectangleContour(10, 10, 50, 30));
    UpdateLayerRecordCounts();
    std::vector<int16_t> cells(21 * 21);
    for (int r = 0; r < 21; ++r)
        for (int col = 0; col < 21; ++col) cells[static_cast<size_t>(r * 21 + col)] = static_cast<int16_t>(r * col / 4);
    test::WriteReliefFile(WorkFilePath(kReliefWorkFile), test::Relief16Header(21, 21, 0, 100), cells);
    script::SetCrawl(NextStep);
}

class ScreenLanguageSweepTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    // One program run from a fresh program folder in the language, until the walk stops.
    void Run(bool english) {
        if (english)
            for (const auto& [from, to] : {std::pair{"ZEVO_EN.TX0", kMessageFile},
                                           std::pair{"ZEVOEN.TXT", kMenuTextFile},
                                           std::pair{"H4HELPEN.TXT", kHelpTextFile}})
                std::filesystem::copy_file(Path(from), Path(to), std::filesystem::copy_options::overwrite_existing);
        test::WriteStoredMenuStyle(1);
        test::CopyPictureFolders(Folder());
        g_looked = WindowsLookedAt{};
        script::SetDeliverOnWait(true);
        script::SetTextDrawnWatcher(TextDrawn);
        ShowStartScreenTestSeam = Play;
        try {
            Zevo7(Folder(), {});
        } catch (const script::ScriptExhausted&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << g_showing << ": the program threw: " << e.what();
        }
        SeeWindows();
        SeeEditors();
    }
};

TEST_P(ScreenLanguageSweepTest, NoTextOfTheOtherLanguageIsShown) {
    const SweepCase& c = GetParam();
    const std::vector<MenuLine> lines = SweptLines(c.block, c.english);
    g_seen.clear();
    g_cells.clear();
    g_walk = Walk{};
    g_walk.block = c.block;
    g_walk.route = Routes(c.english).at(c.block);
    g_walk.lines.assign(lines.begin(), lines.end());
    // Each run chooses one line at least, so the lines take as many starts at most.
    for (size_t run = 0; run < lines.size() && !g_walk.lines.empty(); ++run) {
        if (run > 0) {
            test::ProgramFolderTest::TearDown();
            test::ProgramFolderTest::SetUp();
        }
        g_showing = "the start and the way to block " + std::to_string(c.block);
        g_walk.moves = 0;
        g_walk.escapes = 0;
        g_walk.chosen = 0;
        g_walk.stopped = false;
        Run(c.english);
        ASSERT_GT(g_walk.chosen, 0) << "block " << c.block << " was not shown on its way (block " << CurrentMenuBlock
                                    << " was)";
    }

    const std::regex& telltale = c.english ? TelltaleWords().german : TelltaleWords().english;
    std::string found;
    for (const auto& [text, shownBy] : g_seen) {
        if (!std::regex_search(std::regex_replace(text, TelltaleWords().names, ""), telltale)) continue;
        found += "\n  \"" + platform::WindowsToUtf8(text) + "\" (" + shownBy + ")";
        g_found[c.english].insert(platform::WindowsToUtf8(text));
    }
    EXPECT_EQ(found, "") << (c.english ? "German" : "English") << " texts shown in "
                         << (c.english ? "English" : "German") << " mode";
}

std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info) { return "B" + std::to_string(info.param.block); }

INSTANTIATE_TEST_SUITE_P(German, ScreenLanguageSweepTest, ::testing::ValuesIn(SweptBlocks(false)), CaseName);
INSTANTIATE_TEST_SUITE_P(English, ScreenLanguageSweepTest, ::testing::ValuesIn(SweptBlocks(true)), CaseName);

}  // namespace
}  // namespace zevo

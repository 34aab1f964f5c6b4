// The shipped menus as the crawl of every menu line sees them: the blocks of the menu text
// file the build made ("ZEVO.TXT" from data/menus/de.txt), the lines a user can choose, and
// for each block the way a user gets it shown, found from the file: from the main loop's
// side menu (block 2) by the menu bar's Alt keys and by the side-menu lines that lead to a
// block (9900 + n, or a workspace that shows its own block). A block that no menu line
// leads to is shown by the command that opens its workspace (its questions answered as a
// user who wants the workspace does), or entered by its loop directly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/CodePage.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Encoding.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"

namespace zevo::test::crawl {

inline constexpr int kLinesPerBlock = 26;
inline constexpr size_t kLineBytes = 42;
inline constexpr size_t kBlockBytes = kLineBytes * kLinesPerBlock;

struct MenuLine {
    int16_t block = 0;
    int item = 0;          // 0 ... 25, the side-menu item
    std::string caption;   // UTF-8
    uint8_t hotKey = ' ';  // upper-cased, DOS code page
    uint16_t code = 0;
    char panel = ' ';      // column 29: '0' not on the icon panel, '2' or '3' a new row there
};

inline void PrintTo(const MenuLine& line, std::ostream* os) {
    *os << "block " << line.block << " line " << line.item << " \"" << line.caption << "\" (" << line.code << ")";
}

// Every block of the file by number, its 26 lines each (blank lines included).
inline std::map<int16_t, std::vector<MenuLine>> ReadMenuFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<int16_t, std::vector<MenuLine>> blocks;
    for (size_t start = 0; start + kLineBytes <= bytes.size(); start += kBlockBytes) {
        const auto block = static_cast<int16_t>(start / kBlockBytes);
        std::vector<MenuLine> lines;
        bool any = false;
        for (int item = 0; item < kLinesPerBlock; ++item) {
            MenuLine line;
            line.block = block;
            line.item = item;
            const size_t at = start + static_cast<size_t>(item) * kLineBytes;
            if (at + 40 <= bytes.size()) {
                std::string caption = bytes.substr(at, 18);
                caption.erase(caption.find_last_not_of(' ') + 1);
                std::string windows;
                for (unsigned char c : caption) windows += static_cast<char>(DosToWindowsChar(c));
                line.caption = platform::WindowsToUtf8(windows);
                const auto key = static_cast<uint8_t>(bytes[at + 35]);
                line.hotKey = key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 'a' + 'A') : key;
                const std::string code = bytes.substr(at + 36, 4);
                const size_t digits = code.find_first_not_of(' ');
                line.code = digits == std::string::npos ? 0 : static_cast<uint16_t>(std::stoi(code.substr(digits)));
                line.panel = static_cast<char>(bytes[at + 28]);
            }
            any = any || !line.caption.empty();
            lines.push_back(line);
        }
        if (any) blocks[block] = std::move(lines);
    }
    return blocks;
}

// A line a user can choose: a caption and a code (not a heading, not a separator).
inline bool IsChoosable(const MenuLine& line) { return !line.caption.empty() && line.code != 0; }

// ---- Ways to a block -------------------------------------------------------------------------

// One action of the user on the way to a block: an Alt key of the menu bar, or a line of
// the side menu shown (its hot key, or a click where it has none); Command: a line whose
// command opens the workspace of the block, its questions answered as the way in asks;
// Enter: the crawl starts the loop of the block itself (a loop that no menu line leads to).
struct Move {
    enum class Kind { Bar, Line, Command, Enter } kind = Kind::Line;
    MenuLine line;      // Bar, Line and Command: the line chosen
    int16_t block = 0;  // the block shown afterwards
};

// A block that no menu line leads to, shown by the workspace a command opens: the block
// whose line carries the command, and its code.
struct WayIn {
    int16_t from = 0;
    uint16_t code = 0;
};

// Codes 9900 + n that lead to no block: back, end of a workspace, quit, the output steps
// and the quick import (a popup).
inline bool LeadsNowhere(int16_t /*from*/, uint16_t code) {
    return code == 9900 || code == 9925 || code == 9926 || code == 9927 || code >= 9998;
}

// The block a side-menu line with code 9900 + n shows in the loop that shows `from`: n,
// except where a workspace shows a block of its own for the code.
inline int16_t LinkTarget(int16_t from, uint16_t code) {
    static const std::map<std::pair<int16_t, uint16_t>, int16_t> kOwnBlocks = {
        {{9, 9912}, 51},   // the text menu's scales: the scale workspace, its ruler block
        {{51, 9913}, 52},  // the scale workspace's dial
        {{51, 9914}, 53},  // and its labels
        {{52, 9912}, 51},
        {{52, 9914}, 53},
        {{15, 9931}, 30},  // the relief navigator's projection entry: the relief-projection mode's block
    };
    const auto own = kOwnBlocks.find({from, code});
    return own != kOwnBlocks.end() ? own->second : static_cast<int16_t>(code - 9900);
}

// The menu bar after a side-menu line with the code: the relief workspace has its own
// (block 44); the other workspaces take no Alt keys of the main menu bar here (-1).
inline int16_t BarAfter(int16_t bar, uint16_t code) {
    switch (code) {
        case 9944: case 9945: case 9948: return 44;
        case 9911: case 9912: case 9915: case 9917: case 9920: case 9923: case 9929: return -1;
        default: return bar;
    }
}

// The shortest way to each block from the main loop's side menu (block 2, menu bar 0);
// the blocks of `waysIn` are shown by their command's workspace (no menu bar of the main
// loop there); blocks that no line leads to and that are in `enterable` are entered by
// their loop, and the ways on from them are searched too. A block missing from the result
// has no way.
inline std::map<int16_t, std::vector<Move>> FindRoutes(const std::map<int16_t, std::vector<MenuLine>>& blocks,
                                                       const std::map<int16_t, int16_t>& enterable,
                                                       const std::map<int16_t, WayIn>& waysIn = {}) {
    std::map<int16_t, std::vector<Move>> routes;
    struct State {
        int16_t block, bar;
        std::vector<Move> moves;
    };
    std::deque<State> queue;
    auto visit = [&](State s) {
        if (!blocks.count(s.block) || routes.count(s.block)) return;
        routes[s.block] = s.moves;
        queue.push_back(std::move(s));
    };
    auto search = [&] {
        while (!queue.empty()) {
            const State s = queue.front();
            queue.pop_front();
            if (s.bar >= 0 && blocks.count(s.bar))
                for (const MenuLine& line : blocks.at(s.bar)) {
                    if (line.code < 9901 || LeadsNowhere(s.bar, line.code) || line.hotKey == ' ') continue;
                    State next{static_cast<int16_t>(line.code - 9900), s.bar, s.moves};
                    next.moves.push_back(Move{Move::Kind::Bar, line, next.block});
                    visit(std::move(next));
                }
            for (const MenuLine& line : blocks.at(s.block)) {
                for (const auto& [block, way] : waysIn) {
                    if (way.from != s.block || way.code != line.code || !IsChoosable(line)) continue;
                    State next{block, -1, s.moves};
                    next.moves.push_back(Move{Move::Kind::Command, line, block});
                    visit(std::move(next));
                }
                if (!IsChoosable(line) || line.code < 9901 || LeadsNowhere(s.block, line.code)) continue;
                State next{LinkTarget(s.block, line.code), BarAfter(s.bar, line.code), s.moves};
                next.moves.push_back(Move{Move::Kind::Line, line, next.block});
                visit(std::move(next));
            }
        }
    };
    visit(State{2, 0, {}});
    search();
    for (const auto& [block, bar] : enterable) {
        if (routes.count(block)) continue;
        visit(State{block, bar, {Move{Move::Kind::Enter, MenuLine{}, block}}});
        search();
    }
    return routes;
}

// What the walks find in a fresh program folder: a rectangle in layer 0 and a small sloped
// working relief, so that commands that need a drawing or a relief show their screens.
inline void WriteDrawingAndRelief(const std::string& folder) {
    WriteRecordFile(folder + "Layer0.TMP", RectangleContour(10, 10, 50, 30));
    UpdateLayerRecordCounts();
    std::vector<int16_t> cells(21 * 21);
    for (int r = 0; r < 21; ++r)
        for (int col = 0; col < 21; ++col) cells[static_cast<size_t>(r * 21 + col)] = static_cast<int16_t>(r * col / 4);
    WriteReliefFile(folder + kReliefWorkFile, Relief16Header(21, 21, 0, 100), cells);
}

// The machine-control window's walks: the rectangle of layer 0 as a machining path, under
// the tool header of a 3 mm tool 1 mm deep, so that the window takes the path and waits for
// its commands.
inline void WriteToolPathDrawing(const std::string& folder) {
    WriteRecordFile(folder + "Layer0.TMP", ToolPathBlock(1, MakeTool(1, 1.5f, 1.0f), RectangleContour(10, 10, 50, 30)));
    UpdateLayerRecordCounts();
}

}  // namespace zevo::test::crawl

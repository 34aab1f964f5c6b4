// The language sweep: a new user in English meets no German text, and a new user in
// German no English one. For each block of the shipped menus, in each language, the
// program starts in a fresh program folder holding a small drawing (a rectangle in layer
// 0) and a small relief, with the texts of the language in place as a new user finds
// them; the user gets the block shown as a user does (the ways of the menu crawl,
// tests/e2e/MenuCrawl.h; the blocks that a command or a navigator step shows are reached by
// that command or step: the spline editor by "Curve smoothing" on a corner of the
// rectangle, the machine-control window by "Machine control" of the output menu, the
// projection workspace by the stamp navigator's projection step) and chooses its lines one
// after the other by their hot keys (a click where a line has none). Where a command's
// first screen is a choice menu, each of its items is chosen in turn, the line chosen again
// for each. Whatever a command asks besides is answered with Escape, right clicks, close
// buttons and Cancel until the program waits for the next command again. A line that
// leaves the block ends the run; the next line goes on in a program started anew. Lines
// that lead to another block are left to that block's own case.
//
// The program folder is a complete installation. Every text the program draws (the
// platform's text output, the one place texts reach the screen), every message box and
// the captions of its file dialogs, forms, editors and display windows are looked at: a
// case fails on a text that holds a telltale word of the other language
// (tools/telltale-words.txt, the lists TextCheck uses too, and the sweep's further words
// below), naming the line (and item) that showed it; and on a text that is a message or a
// menu caption of its language cut short (test::CutTexts, tests/support/ScreenTexts.h),
// named the same way. The counts of screens, texts, texts of the other language and texts
// cut short, per language, are printed at the end.
#include <gtest/gtest.h>

#include <algorithm>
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

#include "core/CodePage.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "e2e/MenuCrawl.h"
#include "platform/Encoding.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "platform/Window.h"
#include "shell/InputLoop.h"
#include "shell/MainLoop.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "shell/Startup.h"
#include "support/ReliefTestFiles.h"
#include "support/ScreenTexts.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/ViewTransform.h"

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

// One action of the user on the way to a block: a move of the menus (an Alt key of the
// menu bar, a side-menu line), a click on a point of the drawing that a command asks for,
// an item of a choice menu, or a key pressed in a dialog.
struct WayStep {
    enum class Kind { Move, Pick, MenuItem, Key } kind = Kind::Move;
    Move move;            // Move
    float x = 0, y = 0;   // Pick: the world point clicked
    std::string picture;  // MenuItem: the item with this picture
    uint32_t key = 0;     // Key: the virtual key
    int box = 0;          // Move: the answer of the message box the line shows (0: none)
};

WayStep Pick(float x, float y) { return {WayStep::Kind::Pick, {}, x, y, "", 0, 0}; }
WayStep Item(const char* picture) { return {WayStep::Kind::MenuItem, {}, 0, 0, picture, 0, 0}; }
WayStep Key(uint32_t key) { return {WayStep::Kind::Key, {}, 0, 0, "", key, 0}; }

// The blocks that no side-menu line shows but a command or a navigator step does, with the
// line that runs it and what the user answers until the block is shown.
struct OwnWay {
    int16_t block;
    int16_t from;  // the block of the line
    uint16_t code;
    int box;       // the answer of the message box the line shows (0: none)
    std::vector<WayStep> then;
};

const std::vector<OwnWay>& OwnWays() {
    static const std::vector<OwnWay> ways = {
        // "Curve smoothing": both ends of the section picked at one corner of the rectangle
        // give the spline editor on the whole contour.
        {24, 6, 649, 0, {Pick(10, 10), Pick(10, 10)}},
        // "Machine control" of the output menu: the machine-control window on the current layer,
        // its rectangle run with the default tool offered for a path without one.
        {27, 8, 3200, platform::IDYES, {Key(platform::VK_F1)}},
        // "Navigator": the stamp navigator, its page taken on to the projection step, which is run.
        {31, 3, 6001, 0, {Item("Stempel"), Item("Projektionen")}},
    };
    return ways;
}

std::map<int16_t, int16_t> OwnWayBlocks() {
    std::map<int16_t, int16_t> blocks;
    for (const OwnWay& way : OwnWays()) blocks[way.block] = -1;
    return blocks;
}

std::vector<WayStep> AsSteps(const std::vector<Move>& moves, int box = 0) {
    std::vector<WayStep> steps;
    for (const Move& move : moves) steps.push_back({WayStep::Kind::Move, move, 0, 0, "", 0, box});
    return steps;
}

// The way to each block: from the main side menu through the menus, or, for the blocks of
// the own ways and those reached from them, along the own way first.
const std::map<int16_t, std::vector<WayStep>>& Routes(bool english) {
    static std::map<bool, std::map<int16_t, std::vector<WayStep>>> routes;
    std::map<int16_t, std::vector<WayStep>>& found = routes[english];
    if (!found.empty()) return found;
    const auto menus = test::crawl::FindRoutes(Blocks(english), {});
    const auto entered = test::crawl::FindRoutes(Blocks(english), OwnWayBlocks());
    for (const auto& [block, moves] : entered) {
        if (menus.count(block)) {
            found[block] = AsSteps(menus.at(block));
            continue;
        }
        const auto way = std::find_if(OwnWays().begin(), OwnWays().end(),
                                      [&](const OwnWay& w) { return w.block == moves.front().block; });
        if (way == OwnWays().end() || !menus.count(way->from)) continue;
        std::vector<WayStep> steps = AsSteps(menus.at(way->from));
        for (const MenuLine& line : Blocks(english).at(way->from))
            if (line.code == way->code) {
                const std::vector<WayStep> entry = AsSteps({Move{Move::Kind::Line, line, way->block}}, way->box);
                steps.insert(steps.end(), entry.begin(), entry.end());
            }
        steps.insert(steps.end(), way->then.begin(), way->then.end());
        const std::vector<WayStep> onward = AsSteps({moves.begin() + 1, moves.end()});
        steps.insert(steps.end(), onward.begin(), onward.end());
        found[block] = steps;
    }
    return found;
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

// Words the sweep looks for besides the shared list (one regular expression of one word
// each, as there): words of German sentences, German nouns with their compounds and the
// German abbreviations the program shows, and English words. None occurs in the other
// language's message, menu or help files, so a drawn text that holds one was left in its
// language. Words both languages write alike (Layer, Relief, Radius, Offset, Start, Text,
// Position, Name) are left out.
const char* const kMoreGermanWords[] = {
    R"(\w*[Ww]erkzeug\w*)", R"(\w*[Hh]oehe\w*)", R"(Spezial\w*)", R"(Verlauf\w*)", R"(\w*[Bb]reite\w*)",
    R"(\w*[Ff]ehler\w*)", R"(Feld\w*)", R"(\w*[Zz]eile\w*)", R"(\w*[Bb]ahn\w*)", "rechts", "oben", "unten", "linke",
    "rechte", R"(Kein\w*)", "Nicht", "nichts", "Fragt", "nach", "einen", "einem", "einer", "eines", "werden",
    "wird", "wurde", "durch", "ohne", "sind", "unter", "zwei", "drei", "beiden", "schon", "muss", "sich",
    R"([Zz]wischen\w*)", "wenn", "mehr", "Mehr", "jetzt", "dann", "dort", "gerade", "sehr", "hoch", "klein",
    "kleiner", "liegt", "liegen", "bleibt", "beim", R"(\w*[Pp]unkt\w*)", R"(\w*[Kk]ontur\w*)", R"(\w*[Ll]inie\w*)",
    R"(\w*[Dd]atei\w*)", R"(Objekt\w*)", R"(Rechteck\w*)", "Mitte", "Satz", R"(\w*[Zz]eichn\w*)", "Bogen", "Ecken",
    R"(\w*[Zz]eig\w*)", R"(\w*[Aa]nsicht\w*)", R"(Wert\w*)", R"(Platte\w*)", "Profil", R"(\w*[Rr]ichtung\w*)",
    "Texte", R"(Vieleck\w*)", R"(\w*[Ss]child\w*)", "Spiegeln", R"(Abschnitt\w*)", "schreibt", "schreiben",
    R"(Klick\w*)", R"(\w*klicken)", "Faktor", R"(Projektion\w*)", "Vorschau", R"(aktuelle\w*)", R"(aktive\w*)",
    R"(\w*[Ss]kalier\w*)", R"(Formular\w*)", R"(Programm\w*)", R"(\w*[Vv]erschieb\w*)", "Spirale",
    R"(\w*[Zz]ustell\w*)", "innen", "Erzeugt", R"(\w*[Bb]earbeit\w*)", "Ebenen", "verbinden", "entfernen",
    R"([Kk]opier\w*)", "Kopien", "Versatz", "Enden", "setzen", "Setzt", "ersetzen", "Ersetzt", R"(Umriss\w*)",
    "ausgeben", "Neigung", "[Dd]rehen", R"(Kurve\w*)", "Haltestege", R"(\w*[Pp]rojizier\w*)", R"(Funktion\w*)",
    R"(Reihe\w*)", "Lage", "Alles", "Nochmals", "letzten", "vorhanden", R"(\w*[Bb]ild\w*)", "anderen", "Toleranz",
    "Auswahl", R"(\w*[Ss]chattier\w*)", R"(weiter\w*)", R"(Strecke\w*)", "Strg", R"(Ziel\w*)", "Zellen", "neuen",
    "Neues", "Neuer", "antasten", "Auftrag", "ausrichten", "teilen", "Skala", "Radien", "Schnittstelle", "Ordner",
    R"(\w*[Ww]inkel\w*)", "gelesen", "gespeichert", R"(\w*[Gg]renze\w*)", "messen", "gemessen", "fehlt", "kurz",
    "importieren", "exportieren", "Reihenfolge", "Stempel", "Bibliothek", "Ergebnis", "Verkleinern", R"(Foto\w*)",
    "Archiv", "Nummer", "gefunden", "geladen", "Grafik", "gesetzt", R"(Verfahr\w*)", R"(Referenz\w*)",
    R"(Bezug\w*)", "Begrenzung", R"(Hintergrund\w*)", "entlang", "Langloch", R"(Befehl\w*)", "Kolonnen",
    R"(\w*[Gg]ravur)", "Parallelen", "Legt", "[Bb]eenden", "Tasten", R"(\w+taste)", "Beschriftung", "Drucken",
    R"(\w*[Tt]abelle\w*)", "Verzerren", R"(\w*[Kk]orrektur)", "umkehren", "Steine", R"(Anfang\w*)", "Platz",
    "ziehen", "Prozent", "Quelle", "wiederholen", "anpassen", "[Oo]ffene", R"(Jede\w*)", "geschlossen", "fein",
    "grob", "erlaubt", "verwenden", "festlegen", "behalten", "Zwischenablage", "Maus", "Kanten", "reduzieren",
    R"(\w*[Kk]reis\w*)", "Anordnen", "Beginnt", "Arbeitsplatz", "macht", "Modus", "voll", "Diskette", "mittel",
    "relativ", "wandeln", "Spindel", R"(Warnung\w*)", R"([Ff]alsch\w*)", R"(\w*[Ff]arb\w*)", R"(Differenz\w*)",
    "vertikal", "Fakt", "Vekt", R"(\w*Zeit\w*)", R"(Autokorr\w*)", R"(Eigenschaft\w*)",
};
const char* const kMoreEnglishWords[] = {
    "[Pp]oints?", "[Cc]ontours?", "[Aa]ngles?", "[Hh]eight", "[Ll]ines", "[Oo]bjects?", "[Pp]aths?", "[Aa]ctive",
    "are", "into", "[Ww]idth", "[Pp]icture", "[Ll]ength", "[Cc]hoose", "its", "Arc", "[Ss]teps?", "[Vv]iew",
    "[Ff]irst", "[Cc]orners?", "[Cc]learing", "[Vv]alues?", "[Nn]umber", "font", "Back", "[Dd]istance", "guide",
    "two", "texts", "[Ss]igns?", "out", "[Pp]late", "table", "[Pp]rofile", "[Rr]eference", "[Ff]actor", "than",
    "typed", "[Ss]pacing", "Opens", "last", "new", "[Ll]evels?", "[Ww]indow", "one", "[Pp]rojection", "right",
    "left", "[Mm]illing", "[Pp]review", "[Mm]achine", "[Bb]order", "[Rr]ectangle", "[Cc]ircles?", "ends", "nothing",
    "[Ss]ection", "[Dd]irection", "[Ss]ettings", "[Ee]ngraving", "frame", "record", "[Cc]urve", "[Cc]haracters?",
    "inside", "outside", "shape", "[Nn]ext", "along", "degrees", "again", "[Aa]xis", "folder", "change", "[Cc]ut",
    "[Cc]utting", "Makes", "Write", "grid", "over", "side", "[Zz]ero", "each", "button", "empty", "[Oo]nly",
    "Remove", "correction", "count", "limit", "inner", "resolution", "files", "top", "Lower", "rows", "without",
    "their", "tabs", "layout", "diameter", "Drill", "[Hh]oles?", "Undo", "[Ss]peed", "[Ff]eed", "[Pp]lunge",
    "[Tt]ilt", "Spindle", "short", "track", "dots", "probing", "photo", "Shade", "found", "Ctrl", "mouse", "gap",
    R"(Draw\w*)", R"(Show\w*)", "Create", "Data", "Error", "Photo", "Project", "Program", "Tangent", "none",
};
// Names the sweep takes out besides the shared list's, as they are in every language.
const char* const kMoreNames[] = {
    // The programs folder of a German Windows in the stored default path of the isel
    // Editask program: a folder name the user's system has, not a text of the program.
    R"(C:\Programme\)",
    // The name of a controller dialect, as the shared list holds others.
    "isel-Zwischenformat",
};

// Texts the program shows in English in German mode too, as it always has: the error box's
// caption, the project archive question's caption, the photo line of the relief import
// menus and the name of a layer without a tool; and the fixed words before a folder or
// file name in the start's status line and the Editask hand-over paths.
const std::set<std::string> kEnglishInBoth = {"Error", "Project", "Photo (PCX,BMP,GIF,JPG,TIF)", "\"none\"",
                                                "Data:", "Program:"};
const char* const kEnglishBeforeANameInBoth[] = {"Create ", "Data: ", "Program: "};

bool ShownInEnglishInBoth(const std::string& text) {
    if (kEnglishInBoth.count(text)) return true;
    for (const char* start : kEnglishBeforeANameInBoth)
        if (text.rfind(start, 0) == 0) return true;
    return false;
}

// The patterns TextCheck builds from tools/telltale-words.txt with the sweep's further words,
// in the Windows code page the drawn texts are in.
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
        for (const char* word : kMoreGermanWords) sections["German"].push_back(word);
        for (const char* word : kMoreEnglishWords) sections["English"].push_back(word);
        for (const char* name : kMoreNames) sections["Names"].push_back(name);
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

// Texts seen (Windows code page), each with the first line that showed it; and the texts
// each line (or the way to the block) showed.
std::map<std::string, std::string> g_seen;
std::map<std::string, std::set<std::string>> g_shownBy;
std::string g_showing;  // the line being run, or the way to the block
// A run of one-character texts drawn side by side in text cells (8 pixels apart): one text.
std::string g_cells;
int g_cellX = 0, g_cellY = 0;

void See(const std::string& text) {
    if (text.empty()) return;
    g_seen.emplace(text, g_showing);
    g_shownBy[g_showing].insert(text);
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

// Texts of the other language found, and texts cut short, per language, over every case.
std::map<bool, std::set<std::string>> g_found, g_cut;
bool g_english = false;  // the language of the case
std::string g_folder;    // the program folder of the run
std::map<bool, int> g_screens;  // screens swept per language: first screens and screens after an item
std::map<bool, size_t> g_textsCollected;  // distinct texts per case, summed per language

class SweepCount : public ::testing::Environment {
public:
    void TearDown() override {
        for (const auto& [english, screens] : g_screens)
            std::printf("language sweep, %s: %d screens, %zu texts collected, %zu %s texts met, %zu texts cut short\n",
                        english ? "English" : "German", screens, g_textsCollected[english], g_found[english].size(),
                        english ? "German" : "English", g_cut[english].size());
    }
};
[[maybe_unused]] ::testing::Environment* const g_count = ::testing::AddGlobalTestEnvironment(new SweepCount);

// ---- The user ----------------------------------------------------------------------------------

std::string LineName(const MenuLine& line) {
    return "block " + std::to_string(line.block) + " line " + std::to_string(line.item) + " \"" + line.caption +
           "\" (" + std::to_string(line.code) + ")";
}

// A choice menu on the screen: its items as the user sees them.
struct MenuOnScreen {
    std::vector<TScreenRect> rects;
    std::vector<std::string> texts, pictures;
    std::vector<uint8_t> states;
};
std::vector<MenuOnScreen> g_menus;  // the menus open, the innermost last

void MenuShown(const TChoicesOffered& shown) {
    if (!shown.Menu) return;  // a tab box
    if (shown.Items.empty()) {
        if (!g_menus.empty()) g_menus.pop_back();
        return;
    }
    MenuOnScreen menu;
    menu.rects = shown.Items;
    for (size_t i = 0; i < shown.Items.size(); ++i) {
        menu.texts.push_back(shown.Menu->Items[i].str());
        menu.pictures.push_back(shown.Menu->ItemPictures[i].str());
        menu.states.push_back(shown.Menu->ItemStates[i]);
    }
    // Drawn again (after a view event): the same menu.
    if (!g_menus.empty() && g_menus.back().rects.size() == menu.rects.size() && g_menus.back().texts == menu.texts)
        g_menus.back() = menu;
    else
        g_menus.push_back(menu);
}

// An item a user can choose: a text that is not the separator.
bool IsChoosableItem(const MenuOnScreen& menu, size_t i) {
    const std::string& text = menu.texts[i];
    return !text.empty() && !(text.size() == 1 && text[0] == 1);
}

void ClickItem(const MenuOnScreen& menu, size_t i) {
    const TScreenRect& r = menu.rects[i];
    const int x = (r.X1 + r.X2) / 2, y = (r.Y1 + r.Y2) / 2;
    script::MoveMouse(x, y);
    script::Click(script::Button::Left, x, y);
}

// A line of the block to choose; with an item, the item of the choice menu that is the
// command's first screen is chosen, and the screens after it are answered.
struct Entry {
    MenuLine line;
    int item = 0;  // 1 ... 26, 0: the first screen answered
};

struct Walk {
    int16_t block = 0;
    std::vector<WayStep> route;
    std::deque<Entry> entries;  // not chosen yet
    size_t moves = 0;
    int escapes = 0;
    int chosen = 0;  // entries chosen in this run
    bool firstWait = false;  // the command of the entry has not waited yet
    Entry current;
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

// The next step of the way when it fits the wait: a move at the command wait, a pick inside
// the command, an item while a choice menu is open (on a navigator page "next" until the
// step is the current one).
bool TakeWayStep(Walk& w) {
    const WayStep& step = w.route[w.moves];
    switch (step.kind) {
        case WayStep::Kind::Move:
            if (!AwaitingCommand) return false;
            if (step.box != 0) script::PushBoxAnswer(step.box);
            if (step.move.kind == Move::Kind::Bar)
                script::TypeAltChar(static_cast<uint8_t>(KeyOf(step.move.line.hotKey)));
            else
                ChooseSideMenuLine(step.move.line);
            break;
        case WayStep::Kind::Pick: {
            if (AwaitingCommand) return false;
            int16_t x = 0, y = 0;
            WorldToScreen(step.x, step.y, x, y);
            script::MoveMouse(x, y);
            script::Click(script::Button::Left, x, y);
            break;
        }
        case WayStep::Kind::Key:
            if (AwaitingCommand) return false;
            script::PressKey(step.key);
            break;
        case WayStep::Kind::MenuItem: {
            if (g_menus.empty()) return false;
            const MenuOnScreen& menu = g_menus.back();
            const auto at = [&](const std::string& picture) {
                return static_cast<size_t>(std::find(menu.pictures.begin(), menu.pictures.end(), picture) -
                                           menu.pictures.begin());
            };
            const size_t item = at(step.picture), next = at("weiterv");
            if (item == menu.pictures.size()) return false;
            constexpr uint8_t kCurrentStep = 1;
            if (next < menu.pictures.size() && menu.states[item] != kCurrentStep) {
                ClickItem(menu, next);
                return true;
            }
            ClickItem(menu, item);
            break;
        }
    }
    ++w.moves;
    return true;
}

// Lines whose choice-menu items are not chosen, only their first screen swept: relief
// probing in the machine-control window, whose runs wait for a machine without end when
// none is on the line; the runs and previews from a point, whose start-point panel takes no
// Escape or right click; the relief layer milling, whose milling item brings the pass dialog
// back more often than the sweep's Escapes reach; and the boundary, whose polyline editor
// does not end on them either.
bool ItemsLeftOut(uint16_t code) {
    return code == 3225 || code == 3227 || code == 3229 || code == 1759 || code == 699;
}

// Inside a command: at its first wait a choice menu gives the entry's item, or, for the
// first screen, an entry for each of its items after this one; then Escape, right clicks,
// close buttons and Cancel until the command ends.
void AnswerCommand(Walk& w) {
    const bool first = w.firstWait;
    w.firstWait = false;
    if (first && !g_menus.empty()) {
        const MenuOnScreen& menu = g_menus.back();
        if (w.current.item == 0 && !ItemsLeftOut(w.current.line.code)) {
            std::vector<Entry> items;
            for (size_t i = 0; i < menu.texts.size(); ++i)
                if (IsChoosableItem(menu, i)) items.push_back({w.current.line, static_cast<int>(i + 1)});
            w.entries.insert(w.entries.begin(), items.begin(), items.end());
        } else if (w.current.item > 0 && static_cast<size_t>(w.current.item) <= menu.texts.size()) {
            g_showing = LineName(w.current.line) + " item " + std::to_string(w.current.item) + " \"" +
                        platform::WindowsToUtf8(DosTextToAnsi(menu.texts[static_cast<size_t>(w.current.item - 1)])) +
                        "\"";
            ++g_screens[g_english];
            ClickItem(menu, static_cast<size_t>(w.current.item - 1));
            return;
        }
    }
    // A command that does not come back (the crawl reports it) ends the run.
    if (++w.escapes > kEscapeLimit) {
        w.stopped = true;
        return;
    }
    if (w.escapes % 3 != 0)
        script::TypeChar(27);
    else
        script::Click(script::Button::Right, (GraphicArea.X1 + GraphicArea.X2) / 2, (GraphicArea.Y1 + GraphicArea.Y2) / 2);
}

// A wait with nothing queued: the next step of the way, an answer inside a command, or the
// next entry; nothing (the run ends) once the block is left or its entries are done.
void NextStep() {
    Walk& w = g_walk;
    SeeWindows();
    if (w.stopped) return;
    if (w.moves < w.route.size() && TakeWayStep(w)) return;
    if (!AwaitingCommand) {
        AnswerCommand(w);
        return;
    }
    if (w.moves < w.route.size() || CurrentMenuBlock != w.block || w.entries.empty()) {
        w.stopped = true;
        return;
    }
    w.current = w.entries.front();
    w.entries.pop_front();
    g_showing = LineName(w.current.line);
    w.escapes = 0;
    w.firstWait = true;
    ++w.chosen;
    if (w.current.item == 0) ++g_screens[g_english];
    ChooseSideMenuLine(w.current.line);
}

void Play() {
    test::crawl::WriteDrawingAndRelief(g_folder);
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
        g_folder = Folder();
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
    g_english = c.english;
    g_seen.clear();
    g_shownBy.clear();
    g_cells.clear();
    g_menus.clear();
    g_walk = Walk{};
    g_walk.block = c.block;
    g_walk.route = Routes(c.english).at(c.block);
    for (const MenuLine& line : SweptLines(c.block, c.english)) g_walk.entries.push_back({line, 0});
    ChoicesOfferedTestSeam = MenuShown;
    // Each run chooses one entry at least, so the entries end.
    for (bool first = true; !g_walk.entries.empty(); first = false) {
        if (!first) {
            test::ProgramFolderTest::TearDown();
            test::ProgramFolderTest::SetUp();
            ChoicesOfferedTestSeam = MenuShown;
        }
        g_showing = "the start and the way to block " + std::to_string(c.block);
        g_menus.clear();
        g_walk.moves = 0;
        g_walk.escapes = 0;
        g_walk.chosen = 0;
        g_walk.firstWait = false;
        g_walk.stopped = false;
        Run(c.english);
        ASSERT_GT(g_walk.chosen, 0) << "block " << c.block << " was not shown on its way (block " << CurrentMenuBlock
                                    << " was)";
    }
    ChoicesOfferedTestSeam = nullptr;
    g_textsCollected[c.english] += g_seen.size();

    const std::regex& telltale = c.english ? TelltaleWords().german : TelltaleWords().english;
    std::string found;
    for (const auto& [text, shownBy] : g_seen) {
        if (!c.english && ShownInEnglishInBoth(text)) continue;
        // The test's program folder has a made-up name ("zevo-test-Zeigh1" reads as German).
        static const std::regex testFolder("zevo-test-\\w+");
        const std::string plain = std::regex_replace(std::regex_replace(text, testFolder, ""), TelltaleWords().names, "");
        if (!std::regex_search(plain, telltale)) continue;
        found += "\n  \"" + platform::WindowsToUtf8(text) + "\" (" + shownBy + ")";
        g_found[c.english].insert(platform::WindowsToUtf8(text));
    }
    EXPECT_EQ(found, "") << (c.english ? "German" : "English") << " texts shown in "
                         << (c.english ? "English" : "German") << " mode";

    std::string cut;
    for (const auto& [shownBy, texts] : g_shownBy)
        for (const std::string& text : texts) {
            const std::string whole = test::CutTextsOf(c.english).CutIn(text, texts);
            if (whole.empty()) continue;
            const std::string finding = "\"" + platform::WindowsToUtf8(text) + "\" is \"" +
                                        platform::WindowsToUtf8(whole) + "\" cut short";
            cut += "\n  " + finding + " (" + shownBy + ")";
            g_cut[c.english].insert(finding);
        }
    EXPECT_EQ(cut, "") << "messages or menu captions shown cut short";
}

// The look at texts cut short, on texts the program has shown: a caption cut before its
// dialog or menu drew it is found, also inside a composed text; a whole text, one without
// its closing colon, a message wrapped on two lines, a caption composed with a value, a
// name or a word on its own that begins a message, a word inside a name, a heading of the
// help, a text of the other language shown on purpose and a label of the program's own are
// not.
TEST(CutTextsTest, ACaptionCutShortIsFoundAndAWholeOrComposedOneIsNot) {
    struct Case {
        bool english;
        const char* shown;  // UTF-8
        std::set<std::string> alsoShown;
        const char* cuts;  // "": none
    };
    const Case cases[] = {
        {true, "Directio", {}, "Direction"},
        {true, "Height fa", {}, "Height factor:"},
        {false, "Höhenfakt", {}, "Höhenfaktor:"},
        {true, "Distance to the", {}, "Distance to the contour"},
        {false, "Reihenfolge der", {}, "Reihenfolge der Bahnen"},
        {true, "Height fa 1.000", {}, "Height factor:"},
        {false, "1.000 Höhenfakt", {}, "Höhenfaktor:"},
        {false, "Abräum-Verfahren:  Schraffur, eine Rich", {}, "Schraffur, eine Richtung"},
        {false, "Relief-Navigato  Navigator-Seite", {}, "Relief-Navigator"},
        {true, "Direction", {}, ""},
        {true, "Height factor", {}, ""},
        {true, "Distance to the", {"contour"}, ""},
        {false, "Reihenfolge der", {"Ebenen"}, ""},
        {false, "Abstand X: 12.5", {}, ""},
        {false, "Höhe 5 mm", {}, ""},
        {true, "Dir", {}, ""},
        {true, "ZEVO", {}, ""},
        {true, "HP-GL", {}, ""},
        {false, "Zünd M-Line 3D", {}, ""},
        {false, "Layout", {}, ""},
        {true, "The navigator", {}, ""},
        {false, "Program", {}, ""},
        {true, "direct mill", {}, ""},
        {true, "Activ", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const test::CutTexts& texts = test::CutTextsOf(c.english);
        ASSERT_FALSE(texts.Empty()) << "the message and menu texts were not read";
        std::set<std::string> screen{platform::Utf8ToWindows(c.shown)};
        for (const std::string& other : c.alsoShown) screen.insert(platform::Utf8ToWindows(other));
        EXPECT_EQ(platform::WindowsToUtf8(texts.CutIn(platform::Utf8ToWindows(c.shown), screen)), c.cuts);
    }
}

std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info) { return "B" + std::to_string(info.param.block); }

INSTANTIATE_TEST_SUITE_P(German, ScreenLanguageSweepTest, ::testing::ValuesIn(SweptBlocks(false)), CaseName);
INSTANTIATE_TEST_SUITE_P(English, ScreenLanguageSweepTest, ::testing::ValuesIn(SweptBlocks(true)), CaseName);

}  // namespace
}  // namespace zevo

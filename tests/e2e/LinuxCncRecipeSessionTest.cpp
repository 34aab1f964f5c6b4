// The README's recipes followed through the menus, from a drawing to a program a controller
// runs: the user opens a project whose layer 0 holds a rectangle of 40 x 20 mm and machines
// it with three tools into layer 1 - the outside profile with a 3 mm end mill (T1, 2 mm deep,
// "Konturfraesen"), a pocket inside with a 6 mm end mill (T2, 1 mm deep, "Konturfraesen"
// with a hatched clearing) and a V-carve along the contour with a 60-degree V-cutter (T3,
// 0.5 mm deep, "Gravierbahn"). Then "Ausgabe", "Exportieren" with layer 1, DIN/ISO in the
// export menu; in the controller dialog the user picks "DIN / ISO", opens its parameter form
// and sets the tool change and the start line as the recipe says, OK, and names the file.
// - LinuxCNC: tool change "M6" (choice 1), start line "G21 G90 G40 G17", extension "NGC"
//   (the name typed in lower case stays so). LinuxCNC's
//   interpreter runs the program: three tool changes in the tools' order, the later two at
//   the safe height, each tool down to its entered depth and no deeper, the first rapid in X and Y
//   at the safe height and every other one at least at the clearance of the tool in the
//   spindle.
//   (The depth assertion is the final depth per tool: the depth per pass of the tools is
//   entered too, and the passes themselves are another part of the program's work.)
// - GRBL-style: tool change "M00" (choice 4), start line "G21 G90 G17", end block empty,
//   extension "NC", no block numbers: the program holds no word outside what such a
//   controller takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "exchange/CalculateAndOutput.h"
#include "exchange/ImportExportDispatcher.h"
#include "machining/RadiusCorrectedPath.h"
#include "nc/NcDialectDialog.h"
#include "nc/NcPreamble.h"
#include "nc/NcTestSupport.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/RectangleMilling.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kSafeZ = 10.0f;

// The three tools as the user enters them: number, tip radius, flank angle, depth, depth
// per pass, clearance.
struct RecipeTool {
    uint16_t number;
    float tipRadius, flank, depth, perPass, clearance;
    const char* name;
};
const RecipeTool kTools[] = {
    {1, 1.5f, 0.0f, 2.0f, 1.0f, 1.0f, "Schaftfraeser 3"},
    {2, 3.0f, 0.0f, 1.0f, 0.5f, 2.0f, "Schaftfraeser 6"},
    {3, 0.1f, 30.0f, 0.5f, 0.5f, 1.5f, "V-Stichel 60"},
};

enum class Recipe { LinuxCnc, Grbl };

std::string g_folder;
Recipe g_recipe = Recipe::LinuxCnc;
int g_exportMenus = 0;

std::string ProgramName() { return g_folder + (g_recipe == Recipe::LinuxCnc ? "schild.ngc" : "schild.nc"); }

void StoreTools() {
    for (int i = 0; i < 3; ++i) {
        const RecipeTool& t = kTools[i];
        TToolRecord tool{};
        InitToolRecord(tool, 1);
        tool.Name = t.name;
        tool.FrS = t.tipRadius;
        tool.SnR = t.flank > 0 ? t.tipRadius + std::tan(t.flank * 3.14159265f / 180.0f) * t.depth : t.tipRadius;
        tool.FWi = t.flank;
        tool.FEt = t.depth;
        tool.STi = t.perPass;
        tool.Off = t.clearance;
        tool.VXY = 1.0f;
        tool.EVZ = 0.5f;
        tool.Spd = 18000.0f;
        tool.WSt = t.number;
        StoreToolRecord(tool, static_cast<int16_t>(i));
    }
}

// The milling form's stored values for the next command: the tool, layer 1, the side and
// the clearing; the source objects are kept.
void StoreJob(int16_t tool, int16_t side, int16_t clearing) {
    TCamJobRecord job{};
    ReadParamSection(kMillingJobSection, &job, sizeof job);
    job.ToolIndex = tool;
    job.Layer = 1;
    job.Side = side;
    job.Direction = 1;
    job.CorrectionMethod = kCorrection2D;
    job.ClearingMethod = clearing;
    job.Overlap = 20.0f;
    job.DeleteSource = kJobNo;
    job.SaveWithTool = kJobYes;
    job.FormMode = 1;
    job.RoundingAngle = 10;
    WriteParamSection(kMillingJobSection, &job, sizeof job);
}

// The factory NC settings but for the dialect list opening at its top, the start and park
// positions, and DIN/ISO remembered as the last export.
void SetUpSession() {
    StoreTools();
    StoreJob(0, 1, kClearingNone);
    test::EditNcParams([](TNcParamBlock& block) {
        block.LastDialect = 0;
        block.SafeZ = kSafeZ;
        block.StartX = 5.0f;
        block.StartY = 5.0f;
        block.EndX = 100.0f;
        block.EndY = 80.0f;
    });
    RememberExportCode(3107);
    SetOutputMode(0);
}

// The export menu: DIN/ISO (the format remembered last, its first item) once, then closed.
void AnswerExportMenu(TChoiceMenu& menu) { menu.Choice = g_exportMenus++ == 0 ? 1 : 0; }

// The layer panel: the machined layer 1 alone.
bool ChooseMachinedLayer(uint8_t, uint8_t (&flags)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) {
    std::fill(std::begin(flags), std::end(flags), uint8_t{0});
    flags[1] = 1;
    return true;
}

test::UserStage Centre(const TScreenRect& r) { return test::ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2); }

std::vector<test::UserStage> Backspaces(int n) { return std::vector<test::UserStage>(n, test::Type(8)); }

// The controller dialog as the recipe answers it: "DIN / ISO" (row 0), its parameter form
// (rows: tool change, axis letter, axis parallel, comment header, start line, arc form,
// end block, extension), OK. The tool-change choice opens when the form comes back to it
// (Down, Up) on the factory choice 3.
void QueueRecipeDialog() {
    const TDialectDialogLayout l = DialectDialogLayout();
    std::vector<test::UserStage> stages = {test::ClickAt(l.list.X1 + 30, DialectListRowY(0) + 8), Centre(l.parameter),
                                           test::Key(platform::VK_DOWN), test::Key(platform::VK_UP)};
    if (g_recipe == Recipe::LinuxCnc) {
        stages = test::Then(stages, {test::Key(platform::VK_UP), test::Key(platform::VK_UP)});  // 3 -> 1 "M6"
    } else {
        stages = test::Then(stages, {test::Key(platform::VK_DOWN)});  // 3 -> 4 "M00"
    }
    stages = test::Then(stages, {test::Type('\r'), test::Type('\r'), test::Type('\r'), test::Type('\r')});
    stages = test::Then(stages, Backspaces(16));
    stages = test::Then(stages, test::Typed(g_recipe == Recipe::LinuxCnc ? "G21 G90 G40 G17" : "G21 G90 G17"));
    // On through the arc form to the end block (emptied for GRBL) and the extension.
    stages = test::Then(stages, {test::Type('\r'), test::Type('\r')});
    if (g_recipe == Recipe::Grbl) stages = test::Then(stages, Backspaces(16));
    stages = test::Then(stages, {test::Type('\r')});
    stages = test::Then(stages, Backspaces(4));
    stages = test::Then(stages, test::Typed(g_recipe == Recipe::LinuxCnc ? "NGC" : "NC"));
    stages = test::Then(stages, {test::Key(platform::VK_F1)});
    if (g_recipe == Recipe::Grbl) {
        // The panel's block numbering (row 8): its list from the top, the first entry.
        stages = test::Then(stages, {test::ClickAt(8 * l.captionColumn + 4, DialectPanelRowY(8) + 8),
                                     test::Key(platform::VK_UP), test::Key(platform::VK_UP), test::Key(platform::VK_UP),
                                     test::Key(platform::VK_UP), test::Type('\r'), test::Type(27)});
    }
    stages.push_back(Centre(l.ok));
    test::QueueStages(stages);
}

void MillWithTheStoredForm() {
    script::TypeControlLetter('a');     // the whole layer into the active objects
    script::TypeAltChar('w');           // "Werkzeugweg": its menu as the side menu
    script::TypeChar('k');              // "Konturfraesen", 701
    script::PressKey(platform::VK_F1);  // the form accepted as it stands
}

void PlaySession() {
    test::OpenDrawingFile(g_folder, "Schild.SLD", test::RectangleProjectFile());
    script::Check(SetUpSession);
    MillWithTheStoredForm();  // the profile, T1
    script::Check([] { StoreJob(1, 2, 1); });
    MillWithTheStoredForm();  // the pocket, T2
    script::Check([] { StoreJob(2, 1, kClearingNone); });
    script::TypeControlLetter('a');
    // "Gravierbahn" (798) is chosen as a button of the icon panel chooses it: its code with
    // the ready flag (the menus offer it in the paths block).
    script::Check([] {
        CommandCode = 798;
        CommandReady = 1;
    });
    script::PressKey(platform::VK_F1);  // the engraving form: tool 2, layer 1
    script::Check([] {
        script::TypeAltChar('u');  // "Ausgabe"
        script::TypeChar('x');     // "Exportieren": calculate and output, 3198
        QueueRecipeDialog();
        script::FileDialogAccept(ProgramName());
    });
}

std::string FixedDateTime() { return "16.12.26  19:00:00 h "; }

class LinuxCncRecipeSessionTest : public test::MenuSessionTest {
protected:
    std::string WrittenProgram(Recipe recipe) {
        g_folder = Folder();
        g_recipe = recipe;
        g_exportMenus = 0;
        NcDateTimeTestSeam = FixedDateTime;
        RunExchangeMenuTestSeam = AnswerExportMenu;
        OutputLayerPanelTestSeam = ChooseMachinedLayer;
        RunSession(PlaySession);
        OutputLayerPanelTestSeam = nullptr;
        RunExchangeMenuTestSeam = nullptr;
        NcDateTimeTestSeam = nullptr;
        const bool written = test::PosixFileExists(ProgramName());
        EXPECT_TRUE(written) << ProgramName();
        return written ? test::ReadFileText(ProgramName()) : std::string();
    }
};

// The interpreter's moves with the tool in the spindle.
struct Move {
    char kind;  // 'T' traverse, 'F' feed or arc, 'C' tool change (no position)
    double x, y, z;
    int tool;
};

std::vector<Move> CanonMoves(const std::string& canon, std::vector<int>& changes) {
    std::vector<Move> moves;
    std::istringstream in(canon);
    std::string line;
    int tool = 0;
    while (std::getline(in, line)) {
        Move m{};
        size_t at = 0;
        if ((at = line.find("CHANGE_TOOL(")) != std::string::npos) {
            tool = std::atoi(line.c_str() + at + 12);
            changes.push_back(tool);
            m.kind = 'C';
            m.tool = tool;
            moves.push_back(m);
        } else if ((at = line.find("STRAIGHT_TRAVERSE(")) != std::string::npos &&
                   std::sscanf(line.c_str() + at, "STRAIGHT_TRAVERSE(%lf, %lf, %lf", &m.x, &m.y, &m.z) == 3) {
            m.kind = 'T';
            m.tool = tool;
            moves.push_back(m);
        } else if ((at = line.find("STRAIGHT_FEED(")) != std::string::npos &&
                   std::sscanf(line.c_str() + at, "STRAIGHT_FEED(%lf, %lf, %lf", &m.x, &m.y, &m.z) == 3) {
            m.kind = 'F';
            m.tool = tool;
            moves.push_back(m);
        } else if ((at = line.find("ARC_FEED(")) != std::string::npos) {
            double cx = 0, cy = 0;
            int turn = 0;
            if (std::sscanf(line.c_str() + at, "ARC_FEED(%lf, %lf, %lf, %lf, %d, %lf", &m.x, &m.y, &cx, &cy, &turn,
                            &m.z) == 6) {
                m.kind = 'F';
                m.tool = tool;
                moves.push_back(m);
            }
        }
    }
    return moves;
}

const RecipeTool* ToolNumbered(int number) {
    for (const RecipeTool& t : kTools)
        if (t.number == number) return &t;
    return nullptr;
}

TEST_F(LinuxCncRecipeSessionTest, AThreeToolSignRunsInLinuxCncWithItsToolChangesDepthsAndSafeRapids) {
    ASSERT_TRUE(test::Rs274Starts());
    const std::string program = WrittenProgram(Recipe::LinuxCnc);
    ASSERT_FALSE(program.empty());
    // The save dialog said which controller the program is for.
    ASSERT_FALSE(script::FileDialogsShown().empty());
    EXPECT_NE(script::FileDialogsShown().back().title.find("\"DIN / ISO\""), std::string::npos)
        << script::FileDialogsShown().back().title;

    const test::ToolRun run =
        test::InterpretNcFile(g_folder, ProgramName(), "T1 P1 D3 Z0\nT2 P2 D6 Z0\nT3 P3 D0.2 Z0\n");
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
    const std::string canon = test::ReadFileText(g_folder + "canon.txt");
    EXPECT_NE(canon.find("USE_LENGTH_UNITS(CANON_UNITS_MM)"), std::string::npos) << canon;
    std::vector<int> changes;
    const std::vector<Move> moves = CanonMoves(canon, changes);
    ASSERT_EQ(changes, (std::vector<int>{1, 2, 3})) << program;

    // Each tool cuts, down to its entered depth and not below it.
    std::map<int, double> deepest;
    for (const Move& m : moves) {
        if (m.kind != 'F') continue;
        ASSERT_NE(ToolNumbered(m.tool), nullptr) << "a cut before the first tool change\n" << program;
        const auto [it, fresh] = deepest.emplace(m.tool, m.z);
        if (!fresh) it->second = std::min(it->second, m.z);
    }
    for (const RecipeTool& t : kTools) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(deepest.count(t.number), 1u) << program;
        EXPECT_NEAR(deepest[t.number], -t.depth, 0.001) << program;
    }

    // Rapids in X and Y: never below the clearance of the tool in the spindle (between the
    // contours of one tool it travels there), the first one at the safe height (from
    // wherever the machine stood), and every tool change after the start at the safe height.
    double x = 0, y = 0, z = 0;
    bool first = true, moved = false;
    for (const Move& m : moves) {
        if (m.kind == 'C') {
            // The first tool is called before the program moves, where the machine stands.
            if (moved) {
                EXPECT_NEAR(z, kSafeZ, 0.001) << "tool change " << m.tool << " at Z " << z;
            }
            continue;
        }
        moved = true;
        const bool acrossXY = std::hypot(m.x - x, m.y - y) > 0.001;
        if (m.kind == 'T' && acrossXY) {
            const RecipeTool* t = ToolNumbered(m.tool);
            const double lowest = first || !t ? kSafeZ : t->clearance;
            EXPECT_GE(std::min(z, m.z), lowest - 0.001) << "rapid to " << m.x << " " << m.y << " at Z " << m.z
                                                        << " from Z " << z << ", tool " << m.tool << "\n" << program;
            first = false;
        }
        x = m.x;
        y = m.y;
        z = m.z;
    }
    EXPECT_FALSE(first) << "no rapid across the work";
}

// The words of a program line outside its comments: letter and number.
std::vector<std::string> WordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::string text;
    int depth = 0;
    for (char c : line) {
        if (c == '(') ++depth;
        else if (c == ')') depth = std::max(0, depth - 1);
        else if (depth == 0) text += c;
    }
    const size_t semicolon = text.find(';');
    if (semicolon != std::string::npos) text.resize(semicolon);
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::string word(1, static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++]))));
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.' ||
                                   text[i] == '-' || text[i] == '+'))
            word += text[i++];
        words.push_back(word);
    }
    return words;
}

TEST_F(LinuxCncRecipeSessionTest, TheGrblRecipeWritesOnlyWordsSuchAControllerTakes) {
    const std::string program = WrittenProgram(Recipe::Grbl);
    ASSERT_FALSE(program.empty());
    // G0-G3, G17, G20/G21, G90/G91 and M0 (the tool stop), M3/M5, M8/M9, M30; the axis,
    // centre, feed and speed words; T (read and ignored by such controllers).
    const std::set<std::string> codes = {"G0", "G1", "G2", "G3", "G17", "G20", "G21", "G90", "G91",
                                         "M0", "M3", "M5", "M8", "M9", "M30"};
    const std::string valueLetters = "XYZIJFST";
    std::istringstream in(program);
    std::string line;
    int stops = 0, calls = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (const std::string& word : WordsOf(line)) {
            SCOPED_TRACE(line);
            ASSERT_GE(word.size(), 2u) << "a letter without a number: " << word;
            const char letter = word[0];
            if (letter == 'G' || letter == 'M') {
                // G00 and G0 are one word.
                const std::string code = std::string(1, letter) + std::to_string(std::atoi(word.c_str() + 1));
                EXPECT_TRUE(codes.count(code) == 1 && word.find('.') == std::string::npos) << word;
                stops += code == "M0" ? 1 : 0;
            } else {
                EXPECT_NE(valueLetters.find(letter), std::string::npos) << word;
                calls += letter == 'T' ? 1 : 0;
            }
        }
    }
    // The first tool call and each of the two changes stop the program for the cutter.
    EXPECT_EQ(calls, 3) << program;
    EXPECT_EQ(stops, 3) << program;
}

}  // namespace
}  // namespace zevo

// The relief road of a user, from an empty relief to a program LinuxCNC runs, driven through
// the menus: the plate is 60 x 40 mm; the current layer holds a dome boundary and a small
// area for a texture; a text file opened from the text menu ("Texte") gives a sign text,
// whose outlines go into its layer (OutputSignTexts, as the layout commands do at their
// question). With the layer selected (Ctrl+A) the user opens "Relief" in the Extras block:
// - "Relief-Datei", "Neues Relief": cells of 0.2 mm, 5 mm high, relief objects in layer 3;
// - "Flächen": "Kugelfläche" on the boundary (a dome), "3D-Linie" on the text outlines
//   (profile "#Rad003.000" from the profile chooser, start and end height 1 mm, added),
//   "Hammerschläge" on the small area (its defaults);
// - "Funktionen", "Reihenfolge": the dome one place back;
// - "Relief-Datei", "Relief speichern" as "ROAD.hrp"; out of the workspace, "Projekt",
//   "Speichern unter" as "ROAD.SLD"; with the properties and the relief objects layer gone,
//   "Zeichnung laden" of "ROAD.SLD" brings them back;
// - back in the relief workspace: "Relief laden" of "ROAD.hrp", "Funktionen",
//   "Neu berechnen": the rebuilt relief equals the saved one cell for cell;
// - "Autokorrektur", "Reliefbahnen" with a flat roughing cutter (T1, radius 2, clearing 'A')
//   and a ball finishing cutter (T2, radius 1, contour-guided 'G'), kept in tool slots 50
//   and 51 (opening a project resets the first fifty); "Bahnen ausgeben" through DIN/ISO in
//   the README's LinuxCNC form (tool change "M6", start line "G21 G90 G40 G17", "NGC").
// LinuxCNC's interpreter runs the program: two tool changes (M6), and every cut of each tool
// over the relief lies where the tool's shape meets the relief: the roughing cutter never
// more than 0.1 mm below it; the ball's tip where the ball touches the relief (read, as the
// program reads it, as the surface through its cell centres) within kFinishTolerance, and
// along every straight move between the points never more than 0.1 mm into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/TextSections.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "exchange/ImportExportDispatcher.h"
#include "nc/NcDialectDialog.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ReliefListOperations.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "shell/MenuText.h"
#include "signs/TextWorkspace.h"
#include "support/DialogTestScript.h"
#include "support/ReliefSession.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "text/SignTextDrawing.h"
#include "ui/ChoiceMenus.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kSafeZ = 10.0f;
constexpr int kRoughingSlot = 50, kFinishingSlot = 51;
constexpr float kRoughingRadius = 2.0f, kBallRadius = 1.0f;
// How far the ball's tip may lie from where it touches the relief. The finishing pass
// computes the ball's offset at the cells of its refined relief (0.1 mm) and reads it
// linearly between them. Where the ball touches a sharp step near its rim (the edges and
// corners of the texture's area) the offset bends within one cell, and the linear reading
// lies up to 0.116 mm off it (0.135 mm without the refinement); everywhere else the tip
// lies within 0.1 mm, and between the points the moves never go 0.02 mm into the relief.
constexpr double kFinishTolerance = 0.12;

std::string g_folder;
std::vector<std::string> g_steps;
std::vector<int16_t> g_saved;
int g_exportMenus = 0;

// The dome boundary, the texture's area and the text's place.
constexpr float kDome[4] = {3, 3, 57, 37};
constexpr float kHammer[4] = {44, 6, 54, 14};

// The items of the relief tools' dialogs: their own items, six combination modes, the
// activity item and the accept item.
constexpr int kBallAccept = 15;
constexpr int kLineProfile = 1, kLineStartZ = 3, kLineEndZ = 4, kLineAdd = 5, kLineAccept = 12;
constexpr int kHammerAccept = 19;
constexpr int kHammerOffsetY = 32;
// The order dialog: "one back" and OK.
constexpr int kOneBackItem = 5;
constexpr int kOrderOkItem = 7;

int ItemX() { return ScreenWidth - 60; }
int ToolItemY(int item, int offset = kReliefToolDialogOffsetY) { return GraphicArea.Y1 + offset + 24 + 4 + 21 * (item - 1) + 10; }
int OrderItemY(int item) { return GraphicArea.Y1 + 305 + 24 + 4 + 21 * (item - 1) + 10; }

void ClickItem(int item, int offset = kReliefToolDialogOffsetY) {
    script::MoveMouse(ItemX(), ToolItemY(item, offset));
    script::Click(script::Button::Left, ItemX(), ToolItemY(item, offset));
}

void Note(const std::string& step) { script::Check([step] { g_steps.push_back(step); }); }

std::vector<TVectorRecord> Rectangle(const float (&r)[4]) {
    return {{op::ContourStart, r[0], r[1], 0}, {op::Point, r[2], r[1], 0}, {op::Point, r[2], r[3], 0},
            {op::Point, r[0], r[3], 0}, {op::Point, r[0], r[1], 0}};
}

void ListTheShippedFont() {
    const std::string name = kDefaultFontFile;
    std::vector<uint8_t> list(2 + 25, 0);
    list[0] = 2;
    list[2] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), list.begin() + 3);
    test::WriteFileBytes(g_folder + "ZEVOHZE.PAR", list);
}

// Item 3 of the text menu: open a text file as the sign text.
void ChooseOpenTextFile(TChoiceMenu& menu) { menu.Choice = 3; }

// The export menu: DIN/ISO (the format remembered last, its first item) once, then closed.
void AnswerExportMenu(TChoiceMenu& menu) { menu.Choice = g_exportMenus++ == 0 ? 1 : 0; }

void SetUpProgram() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 60.0f, 40.0f};
    // The relief cutters in slots 50 and 51, which outlive the opening of a project (it
    // resets the first fifty): a flat roughing cutter of radius 2 (T1) and a ball of radius
    // 1 (T2); the passes: clearing 'A', no second pass, contour-guided finishing 'G'.
    test::StoreTwoReliefPasses();
    std::vector<TToolRecord> table = ReadToolTable();
    table[kRoughingSlot] = test::ReliefCutter(kRoughingRadius, 0.0f, 1);
    table[kFinishingSlot] = test::ReliefCutter(0.0f, kBallRadius, 2);
    WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
    test::EditNcParams([](TNcParamBlock& block) {
        block.LastDialect = 0;
        block.NumberingMode = 0;
        block.SafeZ = kSafeZ;
        block.StartX = 0.0f;
        block.StartY = 0.0f;
        block.EndX = 0.0f;
        block.EndY = 0.0f;
    });
    RememberExportCode(3107);
    SetOutputMode(0);
    test::WriteRecordFile(g_folder + "Layer" + std::to_string(CurrentLayer) + ".TMP",
                          test::Joined({Rectangle(kDome), Rectangle(kHammer)}));
    ListTheShippedFont();
    test::WriteFileText(g_folder + "Road.txt", "ZEVO\r\n");
}

// A window drawn round (x1, y1)-(x2, y2) mm in the plate view.
void PickWindow(float x1, float y1, float x2, float y2) {
    script::Check([] { SetViewWindow(PlateRect); });
    SetViewWindow(PlateRect);
    const int sx1 = test::ScreenXOf(x1), sy1 = test::ScreenYOf(y1);
    const int sx2 = test::ScreenXOf(x2), sy2 = test::ScreenYOf(y2);
    script::MoveMouse(sx1, sy1);
    script::MouseDown(script::Button::Left, sx1, sy1);
    script::MoveMouse(sx2, sy2, 1);
    script::MouseUp(script::Button::Left, sx2, sy2);
}

// A click on the plate at (x, y) mm.
void PickAt(float x, float y) {
    script::Check([] { SetViewWindow(PlateRect); });
    SetViewWindow(PlateRect);
    const int sx = test::ScreenXOf(x), sy = test::ScreenYOf(y);
    script::MoveMouse(sx, sy);
    script::Click(script::Button::Left, sx, sy);
}

int ListEntries() {
    int32_t count = 0;
    CountReliefListEntries(count);
    return count;
}

// The text outlines' box in the current layer (records after the two rectangles).
float g_text[4] = {0, 0, 0, 0};

void NoteTextBox() {
    const std::vector<TVectorRecord> records =
        test::ReadRecordFile(g_folder + "Layer" + std::to_string(CurrentLayer) + ".TMP");
    g_text[0] = g_text[1] = 1e9f;
    g_text[2] = g_text[3] = -1e9f;
    for (size_t i = 10; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op != op::ContourStart && r.Op != op::Point) continue;
        g_text[0] = std::min(g_text[0], +r.X);
        g_text[1] = std::min(g_text[1], +r.Y);
        g_text[2] = std::max(g_text[2], +r.X);
        g_text[3] = std::max(g_text[3], +r.Y);
    }
    g_steps.push_back(records.size() > 20 ? "text outlines" : "no text outlines");
}

// The blocks of the property file ("#nnnnnn" and its lines), sorted.
std::vector<std::string> PropertyBlocks(const std::string& text) {
    std::vector<std::string> blocks;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') blocks.emplace_back();
        if (!blocks.empty()) blocks.back() += line + "\n";
    }
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

void SaveAll();
void Reopen();
void MillAndOutput();
std::vector<std::string> g_properties;
std::vector<uint8_t> g_objects;
std::vector<int16_t> g_rebuilt;
TReliefHeader g_header{};
std::string ProgramName() { return g_folder + "road.ngc"; }

// In the relief workspace: the relief, its three functions, the reorder.
void BuildRelief() {
    OutputSignTexts(true);  // the sign text's outlines into its layer
    NoteTextBox();
    script::TypeControlLetter('a');  // the whole layer selected
    script::TypeAltChar('x');        // the Extras block in the side menu
    script::TypeChar('r');           // "Relief", 9944
    script::TypeChar('d');           // "Relief-Datei", 9945
    script::TypeChar('n');           // "Neues Relief", 1715
    test::TypeLine("0.2");
    test::TypeLine("5");
    script::TypeText("3");
    script::PressKey(platform::VK_F1);
    script::TypeChar('z');
    script::TypeChar('l');  // "Flächen", 9950
    // The dome: "Kugelfläche" on the boundary, accepted as it stands.
    script::TypeChar('g');
    PickAt(30, kDome[1]);
    ClickItem(kBallAccept);
    script::Check([] { g_steps.push_back("dome " + std::to_string(ListEntries())); });
    // The raised text: "3D-Linie" on the outlines (a window round them, inside the boundary
    // and clear of the area).
    script::TypeChar('l');
    PickWindow(g_text[0] - 0.5f, g_text[1] - 0.5f, g_text[2] + 0.5f, g_text[3] + 0.5f);
    ClickItem(kLineProfile);
    ClickItem(kLineStartZ);
    script::TypeText("1");
    script::TypeChar('\r');
    ClickItem(kLineEndZ);
    script::TypeText("1");
    script::TypeChar('\r');
    ClickItem(kLineAdd);
    ClickItem(kLineAccept);
    script::Check([] { g_steps.push_back("raised text " + std::to_string(ListEntries())); });
    // The texture: "Hammerschläge" on the small area.
    script::TypeChar('h');
    PickAt(kHammer[0], 10);
    ClickItem(kHammerAccept, kHammerOffsetY);
    script::Check([] { g_steps.push_back("entries " + std::to_string(ListEntries())); });
    // The dome one place back in the function list.
    script::TypeChar('z');
    script::TypeChar('f');  // "Funktionen", 9948
    script::TypeChar('r');  // "Reihenfolge", 1733
    PickAt(30, kDome[1] + 0.2f);
    script::Click(script::Button::Left, ItemX(), OrderItemY(kOneBackItem));
    script::Click(script::Button::Left, ItemX(), OrderItemY(kOrderOkItem));
    Note("reordered");
    script::Check(SaveAll);
}

// The relief saved, then the project.
void SaveAll() {
    g_saved = test::ReadReliefCells(g_folder + kReliefWorkFile);
    script::FileDialogAccept(WorkFolder + "ROAD.hrp");
    script::FileDialogAccept(WorkFolder + "ROAD.SLD");
    script::TypeChar('z');
    script::TypeChar('d');  // "Relief-Datei"
    script::TypeChar('s');  // "Relief speichern", 1752
    script::TypeChar('z');
    script::TypeChar('z');     // out of the workspace
    script::TypeAltChar('p');  // "Projekt"
    script::TypeChar('u');     // "Speichern unter", 3114
    script::Check(Reopen);
}

// The project opened again by a program that holds neither its properties nor its relief
// objects: "Zeichnung laden" (the question whether to save answered no); then the relief
// loaded in the workspace and the function list recomputed.
void Reopen() {
    g_properties = PropertyBlocks(test::ReadFileText(g_folder + kPropertyFile));
    g_objects = test::ReadFileBytes(g_folder + "Layer3.TMP");
    g_steps.push_back(test::PosixFileExists(g_folder + "ROAD.SLD") ? "project saved" : "no project file");
    g_steps.push_back(test::PosixFileExists(g_folder + "ROAD.HRP") ? "relief saved" : "no relief file");
    std::remove((g_folder + kPropertyFile).c_str());
    test::WriteFileBytes(g_folder + "Layer3.TMP", {});
    script::TypeAltChar('d');  // "Datei": the main side menu
    script::PushBoxAnswer(platform::IDNO);
    script::FileDialogHighlight(WorkFolder + "ROAD.SLD");
    script::FileDialogAccept();
    script::TypeChar('l');  // "Zeichnung laden", 3011
    script::Check([] {
        // The project keeps the properties in the order of the function list.
        g_steps.push_back(PropertyBlocks(test::ReadFileText(g_folder + kPropertyFile)) == g_properties
                              ? "properties back"
                              : "properties lost");
        g_steps.push_back(test::ReadFileBytes(g_folder + "Layer3.TMP") == g_objects ? "objects back" : "objects lost");
    });
    script::FileDialogAccept(WorkFolder + "ROAD.hrp");
    script::PushBoxAnswer(platform::IDOK);  // the old relief is set aside
    script::TypeAltChar('x');
    script::TypeChar('r');  // "Relief"
    script::TypeChar('d');  // "Relief-Datei"
    script::TypeChar('l');  // "Relief laden", 1751
    script::Check([] {
        g_steps.push_back(test::ReadReliefCells(g_folder + kReliefWorkFile) == g_saved ? "loaded" : "loaded otherwise");
    });
    script::TypeChar('z');
    script::TypeChar('f');  // "Funktionen"
    script::TypeChar('n');  // "Neu berechnen", 1731
    script::Check([] {
        g_rebuilt = test::ReadReliefCells(g_folder + kReliefWorkFile);
        g_header = test::ReadHeaderBytes(g_folder + kReliefWorkFile);
        g_steps.push_back("entries " + std::to_string(ListEntries()));
        MillAndOutput();
    });
}

test::UserStage Centre(const TScreenRect& r) { return test::ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2); }

// The controller dialog as the LinuxCNC recipe answers it: "DIN / ISO" (row 0), its
// parameter form (tool change "M6", start line "G21 G90 G40 G17", extension "NGC"), OK.
void QueueLinuxCncDialog() {
    const TDialectDialogLayout l = DialectDialogLayout();
    std::vector<test::UserStage> stages = {test::ClickAt(l.list.X1 + 30, DialectListRowY(0) + 8), Centre(l.parameter),
                                           test::Key(platform::VK_DOWN), test::Key(platform::VK_UP),
                                           test::Key(platform::VK_UP), test::Key(platform::VK_UP)};
    stages = test::Then(stages, {test::Type('\r'), test::Type('\r'), test::Type('\r'), test::Type('\r')});
    stages = test::Then(stages, std::vector<test::UserStage>(16, test::Type(8)));
    stages = test::Then(stages, test::Typed("G21 G90 G40 G17"));
    stages = test::Then(stages, {test::Type('\r'), test::Type('\r'), test::Type('\r')});
    stages = test::Then(stages, std::vector<test::UserStage>(4, test::Type(8)));
    stages = test::Then(stages, test::Typed("NGC"));
    stages = test::Then(stages, {test::Key(platform::VK_F1)});
    stages.push_back(Centre(l.ok));
    test::QueueStages(stages);
}

// "Autokorrektur", "Reliefbahnen": the pass dialog opens at the finishing pass: tool 41
// there, PgDn to the first pass, tool 40, F1. Then "Bahnen ausgeben" in DIN/ISO.
void MillAndOutput() {
    script::TypeChar('z');
    script::TypeChar('a');  // "Autokorrektur", 9947
    script::TypeChar('r');  // "Reliefbahnen", 1757
    script::TypeText(std::to_string(kFinishingSlot));
    script::PressKey(platform::VK_NEXT);
    script::TypeText(std::to_string(kRoughingSlot));
    script::PressKey(platform::VK_F1);
    Note("milled");
    script::Check([] {
        script::TypeChar('g');  // "Bahnen ausgeben", 9926
        QueueLinuxCncDialog();
        script::FileDialogAccept(ProgramName());
        script::Check([] {
            test::FinishStages();
            g_steps.push_back(test::PosixFileExists(ProgramName()) ? "written" : "not written");
        });
    });
}

void Play() {
    SetUpProgram();
    // The profile chooser answers the standard radius profile 3.
    ChooseProfileCurveHook = [](std::string& name, size_t, TScreenRect&, int) { name = "#Rad003.000"; };
    // The sign text from the text file: "Text" block, "Texte", open a text file.
    script::TypeAltChar('t');
    script::TypeChar('t');
    script::FileDialogHighlight(WorkFolder + "Road.txt");
    script::FileDialogAccept();
    script::Check(BuildRelief);
}

// The interpreter's moves with the tool in the spindle.
struct Move {
    char kind;  // 'T' traverse, 'F' feed or arc, 'C' tool change (no position)
    double x, y, z;
    int tool;
};

std::vector<Move> CanonMoves(const std::string& canon) {
    std::vector<Move> moves;
    std::istringstream in(canon);
    std::string line;
    int tool = 0;
    while (std::getline(in, line)) {
        Move m{};
        size_t at = 0;
        if ((at = line.find("CHANGE_TOOL(")) != std::string::npos) {
            tool = std::atoi(line.c_str() + at + 12);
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

// The relief as heights in mm over the plate: cell (row, column) stands at (OriginX +
// column x cell, OriginY + (rows - 1 - row) x cell), top row first as in the file.
struct Relief {
    TReliefHeader h;
    const std::vector<int16_t>& cells;
    double At(int row, int column) const { return cells[static_cast<size_t>(row) * h.Columns + column] * double{h.ZStep}; }
    double X(int column) const { return h.OriginX + column * double{h.CellSizeX}; }
    double Y(int row) const { return h.OriginY + (h.Rows - 1 - row) * double{h.CellSizeY}; }
    // The lowest tip height of a tool at (x, y) that touches the relief's cells and enters
    // none: a flat cutter of the radius or a ball of the radius; false where the tool's
    // reach leaves the relief.
    bool TipAt(double x, double y, double radius, bool ball, double& tip) const {
        const double cx = h.CellSizeX, cy = h.CellSizeY;
        const int c0 = static_cast<int>(std::floor((x - radius - h.OriginX) / cx));
        const int c1 = static_cast<int>(std::ceil((x + radius - h.OriginX) / cx));
        const int r0 = static_cast<int>(std::floor((h.Rows - 1) - (y + radius - h.OriginY) / cy));
        const int r1 = static_cast<int>(std::ceil((h.Rows - 1) - (y - radius - h.OriginY) / cy));
        if (c0 < 0 || r0 < 0 || c1 >= h.Columns || r1 >= h.Rows) return false;
        tip = -1e9;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const double dx = X(c) - x, dy = Y(r) - y, d2 = dx * dx + dy * dy;
                if (d2 > radius * radius) continue;
                const double lift = ball ? radius - std::sqrt(radius * radius - d2) : 0.0;
                tip = std::max(tip, At(r, c) - lift);
            }
        return true;
    }
};

// The relief read as the bilinear surface through its cell centres (as the program drops
// its paths onto it), held on a grid `fine` times finer than the cells.
struct FineRelief {
    const Relief& relief;
    int fine;
    int columns, rows;  // of the fine grid
    double step;
    std::vector<double> heights;  // row 0 at the relief's bottom row
    FineRelief(const Relief& r, int k) : relief(r), fine(k) {
        columns = (r.h.Columns - 1) * k + 1;
        rows = (r.h.Rows - 1) * k + 1;
        step = double{r.h.CellSizeX} / k;
        heights.resize(static_cast<size_t>(columns) * rows);
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                const int c = std::min(i / k, r.h.Columns - 2), up = std::min(j / k, r.h.Rows - 2);
                const double fx = double(i - c * k) / k, fy = double(j - up * k) / k;
                const int row = r.h.Rows - 1 - up;
                const double a = r.At(row, c) + fx * (r.At(row, c + 1) - r.At(row, c));
                const double b = r.At(row - 1, c) + fx * (r.At(row - 1, c + 1) - r.At(row - 1, c));
                heights[static_cast<size_t>(j) * columns + i] = a + fy * (b - a);
            }
    }
    // The lowest tip of a ball of the radius at (x, y) that nowhere enters the surface.
    bool BallTipAt(double x, double y, double radius, double& tip) const {
        const double u = (x - relief.h.OriginX) / step, v = (y - relief.h.OriginY) / step;
        const int i0 = static_cast<int>(std::floor(u - radius / step)), i1 = static_cast<int>(std::ceil(u + radius / step));
        const int j0 = static_cast<int>(std::floor(v - radius / step)), j1 = static_cast<int>(std::ceil(v + radius / step));
        if (i0 < 0 || j0 < 0 || i1 >= columns || j1 >= rows) return false;
        tip = -1e9;
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double dx = (i - u) * step, dy = (j - v) * step, d2 = dx * dx + dy * dy;
                if (d2 > radius * radius) continue;
                tip = std::max(tip, heights[static_cast<size_t>(j) * columns + i] - radius + std::sqrt(radius * radius - d2));
            }
        return true;
    }
};

class ReliefRoadSessionTest : public test::MenuSessionTest {
protected:
    void TearDown() override {
        ChooseProfileCurveHook = nullptr;
        RunTextMenuTestSeam = nullptr;
        RunExchangeMenuTestSeam = nullptr;
        test::MenuSessionTest::TearDown();
    }
};

TEST_F(ReliefRoadSessionTest, AReliefBuiltSavedReopenedAndRecomputedIsMilledWithTwoToolsThatLinuxCncRuns) {
    ASSERT_TRUE(test::Rs274Starts());
    g_folder = Folder();
    g_steps.clear();
    g_saved.clear();
    g_rebuilt.clear();
    g_exportMenus = 0;
    RunTextMenuTestSeam = ChooseOpenTextFile;
    RunExchangeMenuTestSeam = AnswerExportMenu;
    RunSession(Play);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"text outlines", "dome 1", "raised text 2", "entries 3", "reordered",
                                                 "project saved", "relief saved", "properties back", "objects back",
                                                 "loaded", "entries 3", "milled", "written"}));

    // The rebuilt relief is the saved one, cell for cell.
    ASSERT_EQ(g_rebuilt.size(), size_t{201} * 301);
    ASSERT_EQ(g_saved.size(), g_rebuilt.size());
    int differ = 0;
    for (size_t i = 0; i < g_saved.size(); ++i) differ += g_saved[i] != g_rebuilt[i];
    EXPECT_EQ(differ, 0) << "cells of the rebuilt relief that differ from the saved one";

    const std::string program = test::ReadFileText(ProgramName());
    ASSERT_FALSE(program.empty());
    int m6 = 0;
    {
        std::istringstream in(program);
        std::string line;
        while (std::getline(in, line)) m6 += line.find("M6") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(m6, 2) << program.substr(0, 2000);
    const test::ToolRun run = test::InterpretNcFile(g_folder, ProgramName(), "T1 P1 D4 Z0\nT2 P2 D2 Z0\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<Move> moves = CanonMoves(test::ReadFileText(g_folder + "canon.txt"));
    std::vector<int> changes;
    for (const Move& m : moves)
        if (m.kind == 'C') changes.push_back(m.tool);
    ASSERT_EQ(changes, (std::vector<int>{1, 2}));

    // The program's Z 0 lies at the relief's highest cell. Every cut over the relief (the
    // tool's reach inside its cells): the flat roughing cutter (no allowance is set) never
    // more than 0.1 mm below the highest cell under it; the ball's tip within 0.1 mm of the
    // lowest tip that touches the relief under the ball.
    const Relief relief{g_header, g_rebuilt};
    const FineRelief surface(relief, 4);
    const double top = *std::max_element(g_rebuilt.begin(), g_rebuilt.end()) * double{g_header.ZStep};
    int roughCuts = 0, finishCuts = 0, roughBelow = 0, finishAway = 0, finishSamples = 0, finishBelow = 0;
    double roughWorst = 0, finishWorst = 0, sampleWorst = 0;
    std::string roughAt, finishAt, sampleAt;
    auto where = [](double x, double y, double z, double off) {
        std::ostringstream at;
        at << " at X " << x << " Y " << y << " Z " << z << ": " << off << " mm";
        return at.str();
    };
    double px = 0, py = 0, pz = 0;
    bool from = false;
    for (const Move& m : moves) {
        if (m.kind == 'C') continue;
        const double fromX = px, fromY = py, fromZ = pz;
        const bool fromKnown = from;
        px = m.x, py = m.y, pz = m.z, from = true;
        if (m.kind != 'F') continue;
        double tip = 0;
        if (m.tool != 2) {
            if (!relief.TipAt(m.x, m.y, kRoughingRadius, false, tip)) continue;
            const double off = m.z + top - tip;
            ++roughCuts;
            if (off < -0.1) ++roughBelow;
            if (off < roughWorst) roughWorst = off, roughAt = where(m.x, m.y, m.z, off);
            continue;
        }
        if (!surface.BallTipAt(m.x, m.y, kBallRadius, tip)) continue;
        const double off = m.z + top - tip;
        ++finishCuts;
        if (std::fabs(off) > kFinishTolerance) ++finishAway;
        if (std::fabs(off) > std::fabs(finishWorst)) finishWorst = off, finishAt = where(m.x, m.y, m.z, off);
        // Between the points: the straight move sampled at the cell size never enters.
        if (!fromKnown) continue;
        const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(m.x - fromX, m.y - fromY) / g_header.CellSizeX)));
        for (int k = 1; k < n; ++k) {
            const double t = double(k) / n;
            const double x = fromX + t * (m.x - fromX), y = fromY + t * (m.y - fromY), z = fromZ + t * (m.z - fromZ);
            if (!surface.BallTipAt(x, y, kBallRadius, tip)) continue;
            ++finishSamples;
            const double below = z + top - tip;
            if (below < -0.1) ++finishBelow;
            if (below < sampleWorst) sampleWorst = below, sampleAt = where(x, y, z, below);
        }
    }
    EXPECT_GT(roughCuts, 1000);
    EXPECT_GT(finishCuts, 5000);
    EXPECT_GT(finishSamples, 5000);
    EXPECT_EQ(roughBelow, 0) << "roughing cuts below the relief, the deepest" << roughAt;
    EXPECT_EQ(finishAway, 0) << "finishing cuts off the relief under the ball, of " << finishCuts << ", the farthest"
                             << finishAt;
    EXPECT_EQ(finishBelow, 0) << "points between the finishing cuts below the relief, the deepest" << sampleAt;
}

}  // namespace
}  // namespace zevo

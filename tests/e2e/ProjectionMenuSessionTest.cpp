// Whole-program sessions that reach the projection workspace, its surface kinds, the
// relief-projection entry with the multi-axis output, and the machine-control window only
// through menu lines and hot keys.
//
// Plane and cone: the user opens a project whose layer 0 holds a 40 x 20 mm rectangle,
// goes through the stamp navigator to its projection step, where "Z-Bereich" (16) finds
// nothing projected yet, picks "Ebene 3 Punkte" (9933),
// lays the plane by direction 0 and tilt 10 degrees (8720), projects (8718) and goes back
// to the workspace; then "Kegel" (9937), types the axis position (8752), projects (8759)
// and goes back. Each kind leaves its paths in "PLayer0.TMP" and the workspace keeps
// running with its own side menu.
//
// Relief projection: in the relief navigator ("Relief-Navigator" in the Extras menu) the
// user takes "Reliefprojektion" (9931) at the end of its side menu, projects onto the relief
// from "Auf das Relief" (9943, 8728), tilts the tool to the relief (8729) and converts the
// tilted paths for an XYZ machine in the multi-axis output (8850), whose converted file
// reaches the export menu. Its "Ausgabe" (9926) opens the project export menu on the
// projected paths: "ZVSoft SLD" saves them as a path file, the first Eckelmann variant
// writes them as a program, and the menu comes back after each until it is closed.
// The same side menu offers the transfer of the results into a layer (3123), the tilt values
// alone (8730) and the multi-axis help page (7942).
//
// Machine control: "Maschinensteuerung" (3200) in the "Ausgabe" menu opens the window on
// the milled layer; its "Maschine" line (3208) opens the type chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/NcFileExtensions.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "e2e/ProjectionStepSession.h"
#include "exchange/ImportExportDispatcher.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Script.h"
#include "projection/MultiAxisOutput.h"
#include "projection/ProjectionSupport.h"
#include "projection/ProjectionWorkspace.h"
#include "shell/InputLoop.h"
#include "shell/MenuText.h"
#include "shell/Navigators.h"
#include "shell/ReliefNavigator.h"
#include "support/RectangleMilling.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<std::string> g_steps;

// Replaces the text of the current form field.
void Entry(const std::string& text) {
    script::TypeControlLetter('y');
    script::TypeText(text);
}

// The projection takes the drawing, without the lift pass, with tool 0 (a 3 mm end mill
// 2 mm deep); the cone runs along X with ends of R 30, H 10 and R 20, H 5 (a trough).
void SetUpProjection() {
    test::SetUpRectangleProjection([](TProjectionRecord& r) {
        r.ConeAxisIsX = 1;
        r.ConePosition = 0;
        r.ConeRadius1 = 30;
        r.ConeHeight1 = 10;
        r.ConeRadius2 = 20;
        r.ConeHeight2 = 5;
    });
}

// The records of a result file: the function code of its tool header and its 3D points.
struct TProjected {
    std::vector<float> functionCodes;
    std::vector<TVectorRecord> points;
};

TProjected ReadProjected(const std::string& name) {
    TProjected p;
    for (const TVectorRecord& r : test::ReadRecordFile(g_folder + name)) {
        const float code = r.X;  // packed field: copied
        if (r.Op == op::ToolFunction) p.functionCodes.push_back(code);
        if (r.Op == op::Point3D) p.points.push_back(r);
    }
    return p;
}

// Back in the projection workspace with the side menu it was entered with.
void CheckInWorkspace(const std::string& step, int16_t block) {
    g_steps.push_back(step);
    EXPECT_EQ(WorkspaceMode, 2) << step;
    EXPECT_EQ(CurrentMenuBlock, block) << step;
}

// The plane falls by tan 10 degrees per mm along X and is level along Y: Z + x tan 10 is
// the same at every projected point.
void CheckPlaneResult() {
    CheckInWorkspace("plane", 31);
    const TProjected p = ReadProjected("PLayer0.TMP");
    EXPECT_EQ(p.functionCodes, (std::vector<float>{21.0f}));
    ASSERT_GE(p.points.size(), 5u);
    const double slope = std::tan(10.0 * M_PI / 180.0);
    const double level = p.points[0].Z + p.points[0].X * slope;
    for (const TVectorRecord& r : p.points) {
        const double x = r.X, y = r.Y, z = r.Z;  // packed fields: copied
        EXPECT_NEAR(z + x * slope, level, 1e-3) << x << ", " << y;
    }
    const TProjectionRecord stored = [] {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        return r;
    }();
    EXPECT_EQ(+stored.Plane.Valid, 1);
}

// The cone's axis runs along y = 20 through the rectangle: its two long sides lie at the
// same distance from it and get the same depth at each end, and the trough tapers, so the
// depths differ between the two ends.
void CheckConeResult() {
    CheckInWorkspace("cone", 31);
    const TProjected p = ReadProjected("PLayer0.TMP");
    EXPECT_EQ(p.functionCodes, (std::vector<float>{28.0f}));
    std::map<std::pair<int, int>, float> corners;
    for (const TVectorRecord& r : p.points) {
        const float x = r.X, y = r.Y, z = r.Z;  // packed fields: copied
        for (int cx : {10, 50})
            for (int cy : {10, 30})
                if (std::fabs(x - cx) < 1e-4f && std::fabs(y - cy) < 1e-4f) corners[{cx, cy}] = z;
    }
    ASSERT_EQ(corners.size(), 4u);
    const auto depth = [&corners](int x, int y) { return corners[std::make_pair(x, y)]; };
    EXPECT_NEAR(depth(10, 10), depth(10, 30), 1e-4);
    EXPECT_NEAR(depth(50, 10), depth(50, 30), 1e-4);
    EXPECT_GT(std::fabs(depth(10, 10) - depth(50, 10)), 0.1f);
}

void PlaySurfaceKinds() {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile());
    script::Check(SetUpProjection);
    script::TypeAltChar('p');  // "Projekt"
    script::TypeChar('g');     // "Navigator", 6001: the stamp navigator's projection step
    script::PushBoxAnswer(platform::IDOK);
    script::TypeChar('c');  // "Z-Bereich", 16: nothing projected yet
    script::Check([] {
        const std::string said = script::BoxesShown().back().text;
        g_steps.push_back(said.find("Keine Objekte") != std::string::npos ? "no Z range" : "no message");
    });
    // The plane.
    script::TypeChar('e');  // "Ebene 3 Punkte", 9933
    script::Check([] { g_steps.push_back(CurrentMenuBlock == 33 ? "plane menu" : "no plane menu"); });
    script::TypeChar('r');  // "Richtung/Neigung", 8720
    Entry("0");
    script::TypeChar('\r');
    Entry("10");
    script::PressKey(platform::VK_F1);
    script::TypeChar('p');              // "Projizieren", 8718
    script::PressKey(platform::VK_F1);  // the tool values as they stand
    script::TypeChar('k');              // "Zurück", 9998: out of the kind
    script::Check(CheckPlaneResult);
    // The cone.
    script::TypeChar('k');  // "Kegel", 9937
    script::Check([] { g_steps.push_back(CurrentMenuBlock == 37 ? "cone menu" : "no cone menu"); });
    script::TypeChar('a');  // "Achse bei", 8752
    test::TypeLine("20");
    script::TypeChar('p');              // "Projizieren", 8759
    script::PressKey(platform::VK_F1);  // the tool values as they stand
    script::TypeChar('z');              // "Zurück", 9998: out of the kind
    script::Check(CheckConeResult);
    script::TypeChar('r');  // "Zurück", 9998: out of the workspace
    script::Check([] { g_steps.push_back(WorkspaceMode == 0 ? "left" : "still in the workspace"); });
}

class ProjectionMenuSessionTest : public test::MenuSessionTest {
protected:
    void SetUp() override {
        test::MenuSessionTest::SetUp();
        g_folder = Folder();
        g_steps.clear();
        test::ProjectionStepRun = false;
    }
    void TearDown() override {
        RunNavigatorMenuTestSeam = nullptr;
        RunReliefNavigatorMenuTestSeam = nullptr;
        MultiAxisMenuTestSeam = nullptr;
        RunExchangeMenuTestSeam = nullptr;
        test::MenuSessionTest::TearDown();
    }
};

TEST_F(ProjectionMenuSessionTest, ThePlaneAndTheConeKindProjectFromTheirMenusAndReturnToTheWorkspace) {
    RunNavigatorMenuTestSeam = test::AnswerNavigatorToProjectionStep;
    RunSession(PlaySurfaceKinds);
    EXPECT_TRUE(test::ProjectionStepRun);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"no Z range", "plane menu", "plane", "cone menu", "cone", "left"}));
}

// ---- The relief-projection entry and the multi-axis output ------------------------------

// A relief of 120 x 80 cells of 0.5 mm from the origin that rises by 1 raw unit (0.01 mm)
// per column: a slope along X, level along Y.
void WriteSlopedRelief() {
    constexpr int kColumns = 120, kRows = 80;
    TReliefHeader h = test::Relief16Header(kRows, kColumns, 0, kColumns - 1);
    h.CellSizeX = h.CellSizeY = 0.5f;
    h.OriginX = h.OriginY = 0.0f;
    h.ZStep = 0.01f;
    h.MinHeight = 0.0f;
    h.MaxHeight = (kColumns - 1) * 0.01f;
    std::vector<int16_t> cells;
    for (int row = 0; row < kRows; ++row)
        for (int i = 0; i < kColumns; ++i) cells.push_back(static_cast<int16_t>(i));
    test::WriteReliefFile(g_folder + kReliefWorkFile, h, cells);
}

// The navigator's page is ended at once: the user works from the side menu.
void EndNavigatorPage(TChoiceMenu& menu) { menu.Choice = 0; }

// The project opened over the sloped relief, and the relief-projection entry taken from
// the relief navigator of the Extras menu; `answers` queues what the session's later
// dialogs are to be answered with.
void EnterReliefProjection(void (*answers)() = nullptr) {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile());
    script::Check([answers] {
        SetUpProjection();
        WriteSlopedRelief();
        script::PushBoxAnswer(platform::IDOK);  // the navigator checks the installation again
        script::EditorClose();
        if (answers) answers();
    });
    script::TypeAltChar('x');  // "Extras"
    script::TypeChar('v');     // "Relief-Navigator", 9915
    script::TypeChar('j');     // "Reliefprojektion", 9931: the relief-projection mode with its block
}

std::vector<TVectorRecord> g_multiAxisInput, g_multiAxisOutput;
int g_multiAxisMenus = 0;

// The multi-axis menu: the XYZ machine, then the conversion into the export menu.
void AnswerMultiAxisMenu(TChoiceMenu& menu) {
    ++g_multiAxisMenus;
    menu.Choice = g_multiAxisMenus == 1 ? 1 : 5;
}

// The export menu of the converted paths: the files are taken as they stand, then the
// menu is closed.
void AnswerExportMenu(TChoiceMenu& menu) {
    g_steps.emplace_back("export menu");
    g_multiAxisInput = test::ReadRecordFile(g_folder + "VekAR3.TMP");
    g_multiAxisOutput = test::ReadRecordFile(g_folder + "VekAR1.TMP");
    menu.Choice = 0;
}

void CheckReliefProjected() {
    CheckInWorkspace("projected onto the relief", kProjectionReliefBlock);
    const TProjected p = ReadProjected("PLayer0.TMP");
    EXPECT_EQ(p.functionCodes, (std::vector<float>{33.0f}));
    ASSERT_GT(p.points.size(), 40u);  // the sides are cut at the relief's cells
    // The depth grows by 0.02 mm per mm towards smaller X: its difference between two
    // points follows their X.
    const float x0 = p.points[0].X, z0 = p.points[0].Z;
    for (const TVectorRecord& r : p.points) {
        const float x = r.X, y = r.Y, z = r.Z;  // packed fields: copied
        EXPECT_NEAR(z - z0, -(x - x0) * 0.02f, 2e-3) << x << ", " << y;
    }
}

void CheckTilted() {
    CheckInWorkspace("tilted", kProjectionReliefBlock);
    size_t angles = 0;
    for (const TVectorRecord& r : test::ReadRecordFile(g_folder + "PLayer0.TMP"))
        if (r.Op == op::RotaryAngles) ++angles;
    EXPECT_GT(angles, 0u);
}

void PlayReliefProjection() {
    EnterReliefProjection();
    script::Check([] { CheckInWorkspace("entered", kProjectionReliefBlock); });
    script::TypeChar('u');  // "Auf das Relief", 9943
    script::TypeChar('p');  // "Projizieren", 8728
    script::PressKey(platform::VK_F1);  // the tool values as they stand
    script::TypeChar('z');              // "Zurück", 9998: out of the relief kind
    script::Check(CheckReliefProjected);
    script::TypeChar('k');              // "Werkzeugneigung", 8729: the tilt form
    script::PressKey(platform::VK_F1);  // as it stands
    script::PressKey(platform::VK_F1);  // the tool values as they stand
    script::Check(CheckTilted);
    script::TypeChar('m');  // "Mehrachsen", 8850
    script::Check([] { CheckInWorkspace("converted", kProjectionReliefBlock); });
    script::TypeChar('z');  // "Zurück", 9998: out of the relief projection
    script::Check([] { g_steps.push_back(WorkspaceMode == 0 && CurrentMenuBlock == 15 ? "navigator" : "lost"); });
    script::TypeChar('z');  // "Zurück", 9998: out of the navigator
    script::Check([] { g_steps.push_back(CurrentMenuBlock == 15 ? "still in the navigator" : "main loop"); });
}

TEST_F(ProjectionMenuSessionTest, TheReliefProjectionEntryLeadsToTheMultiAxisOutputOfTheTiltedPaths) {
    g_multiAxisMenus = 0;
    g_multiAxisInput.clear();
    g_multiAxisOutput.clear();
    RunReliefNavigatorMenuTestSeam = EndNavigatorPage;
    MultiAxisMenuTestSeam = AnswerMultiAxisMenu;
    RunExchangeMenuTestSeam = AnswerExportMenu;
    RunSession(PlayReliefProjection);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"entered", "projected onto the relief", "tilted", "export menu",
                                                 "converted", "navigator", "main loop"}));
    EXPECT_EQ(g_multiAxisMenus, 2);
    // The XYZ machine: the converted file is the collected paths without their angle records.
    std::vector<TVectorRecord> expected;
    size_t angles = 0;
    for (const TVectorRecord& r : g_multiAxisInput) {
        if (r.Op == op::RotaryAngles)
            ++angles;
        else
            expected.push_back(r);
    }
    EXPECT_GT(angles, 0u);
    ASSERT_GT(expected.size(), 12u);
    test::ExpectRecordsFloatEq(g_multiAxisOutput, expected);
}

// Without a relief the entry refuses with an error and a warning, and the navigator goes on.
void PlayEntryWithoutRelief() {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile());
    script::Check([] {
        SetUpProjection();
        script::PushBoxAnswer(platform::IDOK);  // the navigator's installation check
        script::EditorClose();
    });
    script::PushBoxAnswer(platform::IDOK);  // error 42
    script::PushBoxAnswer(platform::IDOK);  // no relief
    script::TypeAltChar('x');               // "Extras"
    script::TypeChar('v');                  // "Relief-Navigator", 9915
    script::TypeChar('j');                  // "Reliefprojektion", 9931
    script::Check([] {
        g_steps.push_back(WorkspaceMode == 0 && CurrentMenuBlock == 15 ? "refused" : "not refused");
        script::TypeChar('z');  // "Zurück", 9998: out of the navigator
        script::Check([] { g_steps.push_back(CurrentMenuBlock == 15 ? "still in the navigator" : "main loop"); });
    });
}

TEST_F(ProjectionMenuSessionTest, TheReliefProjectionEntryWithoutAReliefLeavesTheNavigatorRunning) {
    RunReliefNavigatorMenuTestSeam = EndNavigatorPage;
    RunSession(PlayEntryWithoutRelief);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"refused", "main loop"}));
}

// The further lines of the relief-projection entry: "In Layer übern." (3123) without
// projected paths says there are none, "Neigungsdaten" (8730) stores the tilt values typed
// into its form, and "Hilfe Mehrachsen" (7942) opens the multi-axis help page.
float StoredUpperTilt() {
    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    return record.WrapAngles[0] * 180.0f / static_cast<float>(M_PI);
}

void PlayEntryLines() {
    EnterReliefProjection();
    script::Check([] {
        CheckInWorkspace("entered", kProjectionReliefBlock);
        platform::ClearDocumentsOpened();
    });
    script::PushBoxAnswer(platform::IDOK);  // no projected paths
    script::TypeChar('y');                  // "In Layer übern.", 3123
    script::Check([] {
        CheckInWorkspace(script::BoxesShown().size() == 3 ? "nothing to transfer" : "no answer",
                         kProjectionReliefBlock);
    });
    script::TypeChar('d');  // "Neigungsdaten", 8730: the upper A angle typed, F1
    script::TypeText("30");
    script::PressKey(platform::VK_F1);
    script::Check([] {
        CheckInWorkspace(std::fabs(StoredUpperTilt() - 30.0f) < 1e-3f ? "tilt stored" : "tilt lost",
                         kProjectionReliefBlock);
    });
    script::TypeChar('c');  // "Hilfe Mehrachsen", 7942
    script::Check([] {
        const std::vector<std::string>& opened = platform::DocumentsOpened();
        CheckInWorkspace(opened.size() == 1 ? "help opened" : "no help", kProjectionReliefBlock);
    });
}

TEST_F(ProjectionMenuSessionTest, TheReliefProjectionEntryOffersTheTransferTheTiltValuesAndTheMultiAxisHelp) {
    RunReliefNavigatorMenuTestSeam = EndNavigatorPage;
    RunSession(PlayEntryLines);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"entered", "nothing to transfer", "tilt stored", "help opened"}));
}


// ---- The project export menu of the relief projection -----------------------------------

constexpr int16_t kEckelmannIsoDialect = 20;  // the first Eckelmann variant of the menu

std::vector<std::vector<std::string>> g_exportCaptions;
std::vector<uint8_t> g_collectedPaths;

// The project export menu: "ZVSoft SLD", then the first Eckelmann variant, then closed.
void AnswerProjectExportMenu(TChoiceMenu& menu) {
    std::vector<std::string> captions;
    for (int i = 0; i < 6; ++i) captions.push_back(menu.Items[i].str());
    g_exportCaptions.push_back(captions);
    if (g_exportCaptions.size() == 1) g_collectedPaths = test::ReadFileBytes(g_folder + "VekAR1.TMP");
    menu.Choice = g_exportCaptions.size() == 1 ? 1 : g_exportCaptions.size() == 2 ? 3 : 0;
}

std::string EckelmannProgramName() {
    std::string extension;
    GetNcFileExtension(kEckelmannIsoDialect, extension);
    return g_folder + "RELIEF" + extension;
}

void PlayProjectExport() {
    EnterReliefProjection([] {
        script::FileDialogAccept(g_folder + "RELIEF.SLD");
        script::NoteFormAnswer("", false);  // the path file's note left as it is
        script::FileDialogAccept(EckelmannProgramName());
    });
    script::TypeChar('u');     // "Auf das Relief", 9943
    script::TypeChar('p');     // "Projizieren", 8728
    script::PressKey(platform::VK_F1);  // the tool values as they stand
    script::TypeChar('z');              // "Zurück", 9998: out of the relief kind
    script::TypeChar('b');              // "Ausgabe", 9926: the project export menu
    script::Check([] { CheckInWorkspace("back from the export menu", kProjectionReliefBlock); });
    script::TypeChar('z');  // "Zurück", 9998: out of the relief projection
    script::TypeChar('z');  // "Zurück", 9998: out of the navigator
    script::Check([] { g_steps.push_back(WorkspaceMode == 0 && CurrentMenuBlock != 15 ? "main loop" : "lost"); });
}

// The Z words of the feed moves of a program that also move in X or Y (the plunges left out).
std::vector<float> FeedDepths(const std::string& program) {
    std::vector<float> depths;
    size_t at = 0;
    while ((at = program.find("G1 ", at)) != std::string::npos) {
        const size_t end = program.find('\n', at);
        const std::string line = program.substr(at, end - at);
        const size_t z = line.find('Z');
        if (z != std::string::npos && line.find_first_of("XY") != std::string::npos)
            depths.push_back(std::strtof(line.c_str() + z + 1, nullptr));
        at = end;
    }
    return depths;
}

TEST_F(ProjectionMenuSessionTest, TheOutputOfTheReliefProjectionWritesThePathFileAndTheEckelmannProgram) {
    g_exportCaptions.clear();
    g_collectedPaths.clear();
    RunReliefNavigatorMenuTestSeam = EndNavigatorPage;
    RunExchangeMenuTestSeam = AnswerProjectExportMenu;
    RunSession(PlayProjectExport);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"back from the export menu", "main loop"}));

    // The menu is offered again after each export until it is closed.
    ASSERT_EQ(g_exportCaptions.size(), 3u);
    EXPECT_EQ(g_exportCaptions[0][0], "ZVSoft SLD");
    EXPECT_EQ(g_exportCaptions[0][1], "DIN/ISO");
    EXPECT_NE(g_exportCaptions[0][2].find("Eckelmann"), std::string::npos) << g_exportCaptions[0][2];
    EXPECT_EQ(g_exportCaptions[2], g_exportCaptions[0]);

    // The path file holds the collected projected paths as they were handed to the menu.
    ASSERT_GT(g_collectedPaths.size(), 13u * 12u);
    const std::vector<uint8_t> sld = test::ReadFileBytes(Path("RELIEF.SLD"));
    ASSERT_GT(sld.size(), 85u);
    int32_t vectorStart = 0, vectorEnd = 0;
    std::memcpy(&vectorStart, sld.data() + 77, 4);
    std::memcpy(&vectorEnd, sld.data() + 81, 4);
    ASSERT_TRUE(vectorStart > 0 && vectorEnd <= static_cast<int32_t>(sld.size())) << vectorStart << " " << vectorEnd;
    EXPECT_EQ(std::vector<uint8_t>(sld.begin() + vectorStart, sld.begin() + vectorEnd), g_collectedPaths);

    // The program: Eckelmann's words, and feed depths that follow the relief's slope of
    // 0.02 mm per mm over the 40 mm of the rectangle.
    const std::string program = test::ReadFileText(EckelmannProgramName());
    EXPECT_NE(program.find("Eckelmann"), std::string::npos) << program;
    EXPECT_NE(program.find(":P2011="), std::string::npos) << program;
    const std::vector<float> depths = FeedDepths(program);
    ASSERT_GT(depths.size(), 4u) << program;
    const auto [lowest, highest] = std::minmax_element(depths.begin(), depths.end());
    EXPECT_NEAR(*highest - *lowest, 40.0f * 0.02f, 0.05f) << program;
}

// ---- The machine-control window from the output menu ------------------------------------

uint8_t StoredMachineType() {
    TMachineRecord m{};
    ReadParamSection(kMachineSection, &m, sizeof m);
    return m.MachineType;
}

void PlayMachineControl() {
    test::OpenAndMillRectangle(g_folder, test::SetUpRectangleMilling);
    script::Check([] {
        CurrentLayer = 1;  // the milled paths
        TMachineRecord m{};
        ReadParamSection(kMachineSection, &m, sizeof m);
        m.MachineType = kMachineDinIso;
        WriteParamSection(kMachineSection, &m, sizeof m);
    });
    script::TypeAltChar('u');  // "Ausgabe"
    script::TypeChar('n');     // "Maschinensteuerung", 3200
    script::Check([] { g_steps.push_back(CurrentMenuBlock == 27 ? "window" : "no window"); });
    // The chooser opens 32 pixels above the pointer, under a title 24 pixels high, with its
    // items 21 pixels apart from 4 pixels below the title: the second item lies 17 to 38
    // pixels below the pointer.
    script::MoveMouse(300, 300);
    script::TypeChar('m');  // "Maschine", 3208: the type chooser
    script::MoveMouse(320, 327);
    script::Click(script::Button::Left, 320, 327);  // its second item, the LANG MCG
    script::Check([] {
        g_steps.push_back(StoredMachineType() == kMachineLangMcg ? "LANG MCG" : "type unchanged");
        g_steps.push_back(SideMenuCaptions[0].find("LANG MCG") != std::string::npos ? "shown" : "not shown");
    });
    script::TypeChar('u');  // "Zurück", 9900
    script::Check([] { g_steps.push_back(CurrentMenuBlock == 8 ? "back in the output menu" : "menu lost"); });
}

TEST_F(ProjectionMenuSessionTest, TheOutputMenuOpensTheMachineWindowWhoseMachineLineChoosesTheType) {
    RunSession(PlayMachineControl);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"window", "LANG MCG", "shown", "back in the output menu"}));
}

}  // namespace
}  // namespace zevo

// The relief workspace loop: entry and exit, the back rule of 9900, the start panel's
// contour counts, the P mark of the path-layer commands and the stand-ins of the relief
// commands not built yet.
#include "reliefmill/ReliefWorkspace.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/RoutineTrace.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "relief/ReliefCommandEntry.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefpatterns/EllipseReliefTool.h"
#include "reliefpatterns/GradientReliefTool.h"
#include "shell/IconPanel.h"
#include "shell/MenuText.h"
#include "support/ReliefTestFiles.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/WorkspaceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/ProgressBar.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The commands the loop reads, and the side-menu block shown at each wait.
std::deque<uint16_t> g_commands;
std::vector<int16_t> g_blocks;
int g_summaries = 0;

void NextCommand() {
    g_blocks.push_back(CurrentMenuBlock);
    if (g_commands.empty()) {
        ADD_FAILURE() << "the workspace waited for a command after the last one";
        CommandCode = 9999;
        return;
    }
    CommandCode = g_commands.front();
    g_commands.pop_front();
}

class ReliefWorkspaceTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        g_commands.clear();
        g_blocks.clear();
        g_summaries = 0;
        WaitForCommandHook = NextCommand;
        ReliefWorkspaceSummaryTestSeam = [] { ++g_summaries; };
    }
    void TearDown() override {
        ReliefWorkspaceSummaryTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

TEST_F(ReliefWorkspaceTest, EntryBlockDecidesTheStartPanelAndWhereBackLeads) {
    struct Case {
        const char* name;
        int16_t entry;
        std::deque<uint16_t> commands;
        std::vector<int16_t> blocks;  // at each wait
        int summaries;
    };
    const Case cases[] = {
        {"block 48: back leaves at once", 48, {9900}, {48}, 0},
        {"block 48: after 9946 back leads to 44, and from 44 on", 48, {9946, 9900, 9900, 9998}, {48, 46, 44, 44}, 0},
        {"block 44: the start panel, back from 48 to 44, then out", 44, {9948, 9900, 9900}, {44, 48, 44}, 1},
        {"block 45: quit ends the workspace", 45, {9999}, {45}, 0},
    };
    for (const Case& c : cases) {
        g_commands = c.commands;
        g_blocks.clear();
        g_summaries = 0;
        test::WriteRecordFile(Path(kActiveObjectsFile), {{op::ContourStart, 1, 1, 0}, {op::Point, 2, 2, 0}});
        RestoreMenuBlock = 3;
        RunReliefWorkspace(c.entry);
        EXPECT_EQ(g_blocks, c.blocks) << c.name;
        EXPECT_TRUE(g_commands.empty()) << c.name;
        EXPECT_EQ(g_summaries, c.summaries) << c.name;
        EXPECT_EQ(WorkspaceMode, 0) << c.name;
        EXPECT_EQ(InReliefWorkspace, 0) << c.name;
        EXPECT_EQ(RestoreMenuBlock, 3) << c.name;
        // Whatever the last command left there, the active-object buffer is empty.
        EXPECT_TRUE(test::ReadFileBytes(Path(kActiveObjectsFile)).empty()) << c.name;
    }
}

// While the loop runs the workspace mode is 1 and the shell knows the relief workspace is
// active; an error a command leaves is reported and cleared before the next wait.
TEST_F(ReliefWorkspaceTest, TheLoopRunsWithItsModesSetAndClearsEachError) {
    static std::vector<int> seen;
    seen.clear();
    g_commands = {1102, 9998};
    WaitForCommandHook = [] {
        seen.push_back(WorkspaceMode);
        seen.push_back(InReliefWorkspace);
        seen.push_back(CalcErrorCode);
        CommandCode = g_commands.front();
        g_commands.pop_front();
        CalcErrorCode = 7;  // as a failed command leaves it
    };
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    RunReliefWorkspace(48);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], kReliefWorkspaceMode);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[5], 0) << "the error of the first pass was cleared";
    EXPECT_EQ(WorkspaceMode, 0);
}

// The relief tools append their objects to ReliefObjectFileName. Inside the workspace that
// is the file of the relief objects layer (kept with the project), also when the layer was
// never chosen anew in this run of the program and after a project was opened in the
// workspace; the clipboard file, which the machining passes take as their boundary, never.
TEST_F(ReliefWorkspaceTest, TheReliefToolObjectsLiveInTheReliefObjectsLayerFile) {
    static std::vector<std::string> seen;
    seen.clear();
    ReliefObjectLayer = 15;
    ReliefObjectFileName = kParkingFile;  // as the program starts
    g_commands = {3194, 9998};
    OpenProjectArchiveHook = [] { ReliefObjectFileName = kParkingFile; };  // a load resets the stores
    WaitForCommandHook = [] {
        seen.push_back(ReliefObjectFileName.str());
        CommandCode = g_commands.front();
        g_commands.pop_front();
    };
    RunReliefWorkspace(48);
    OpenProjectArchiveHook = nullptr;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], LayerFileName(15)) << "on entry";
    EXPECT_EQ(seen[1], LayerFileName(15)) << "after a project was opened";
    EXPECT_EQ(ReliefObjectFileName.str(), LayerFileName(15));
}

TEST_F(ReliefWorkspaceTest, AContourEndingWithinAThousandthOfItsStartIsClosed) {
    const std::string file = Path("VekArZw.TMP");
    test::WriteRecordFile(file, {
                                    // closed: ends 0.0005 from its start
                                    {op::ContourStart, 0, 0, 0},
                                    {op::Point, 10, 0, 0},
                                    {op::Point, 10, 10, 0},
                                    {op::Point3D, 0.0005f, 0, 0},
                                    // open: ends 0.01 away
                                    {op::ContourStart, 20, 0, 0},
                                    {op::Point, 30, 0, 0},
                                    {op::Point, 20.01f, 0, 0},
                                    // a record that is no point
                                    {op::SplinePoint, 5, 5, 0},
                                    // closed, the last contour of the file
                                    {op::ContourStart, 40, 0, 0},
                                    {op::Point, 45, 5, 0},
                                    {op::Point, 40, 0, 0},
                                });
    const TContourCounts counts = CountFileContours(file);
    EXPECT_EQ(counts.points, 10);
    EXPECT_EQ(counts.closed, 2);
    EXPECT_EQ(counts.open, 1);
    const TContourCounts none = CountFileContours(Path("NONE.TMP"));
    EXPECT_EQ(none.points, 0);
    EXPECT_EQ(none.closed + none.open, 0);
}

TEST_F(ReliefWorkspaceTest, TheStartPanelNamesSizeZModeTitleAndContours) {
    const std::string none = GetMessageText(kMsgReliefSummaryNone, -39);
    // No relief and no "VekArZw.TMP": the size and the contour line say so, the counts are 0.
    TParameterSummary lines = ReliefWorkspaceSummaryLines();
    EXPECT_EQ(lines[0].second, none);
    EXPECT_EQ(lines[3].second, none);
    EXPECT_EQ(lines[4].second, "0");
    EXPECT_EQ(lines[5].second, "0");
    EXPECT_EQ(lines[6].second, "0");

    TReliefHeader h = test::Relief16Header(12, 9, 0, 10);
    h.Title = "DOME";
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(108, 3));
    test::WriteRecordFile(Path(kParkingFile), {{op::ContourStart, 0, 0, 0}, {op::Point, 5, 0, 0}, {op::Point, 0, 0, 0}});
    for (const uint8_t absolute : {0, 1}) {
        ReliefZAbsolute = absolute;
        lines = ReliefWorkspaceSummaryLines();
        EXPECT_EQ(lines[0].second, "9x12");
        EXPECT_EQ(lines[1].second,
                  GetMessageText(absolute ? kMsgReliefSummaryZAbsolute : kMsgReliefSummaryZRelative, -39));
        EXPECT_EQ(lines[2].first, "DOME");
        EXPECT_EQ(lines[3].second, "");
        EXPECT_EQ(lines[4].second, "3");
        EXPECT_EQ(lines[5].second, "1");
        EXPECT_EQ(lines[6].second, "0");
    }
}

TEST_F(ReliefWorkspaceTest, PathLayerCommandsNeedPathsOfReliefMachining) {
    for (const uint16_t code : {1201, 1202, 3123, 9926}) {
        script::Reset();
        script::PushBoxAnswer(platform::IDOK);
        RunReliefWorkspaceCommand(code, 44);
        ASSERT_EQ(script::BoxesShown().size(), 1u) << code;
        EXPECT_NE(script::BoxesShown()[0].text.find(DosTextToAnsi(GetMessageText(kMsgPathLayersNotRelief, -39))),
                  std::string::npos)
            << code;
    }
}

TEST_F(ReliefWorkspaceTest, CommandsWhoseRoutinesServeOtherWorkspacesTooAreEntered) {
    // The Z origin (projection), the two-point distance (relief tools) and the border panel.
    for (const int16_t code : {1758, 1776, 1786}) EXPECT_TRUE(HasReliefCommandRoutine(code)) << code;
}

TEST_F(ReliefWorkspaceTest, EveryCommandTheTableHandsOnRunsItsRoutineAfterTheStart) {
    // The program's own start-up wiring (RegisterAllHooks, which the fixture runs as the
    // program's start does): every row that runs a hook cell finds it filled, so that no
    // code of the table ends in "not available yet".
    int entered = 0;
    for (const CommandRow& row : ReliefWorkspaceCommandTable()) {
        if (!(row.flags & kRowEntered)) continue;
        ++entered;
        ASSERT_NE(row.hook, nullptr) << row.code << " " << row.name;
        EXPECT_TRUE(row.hook->IsFilled()) << row.code << " " << row.name;
        EXPECT_TRUE(HasReliefCommandRoutine(row.code)) << row.code;
    }
    EXPECT_GT(entered, 0);
    // The function list re-edits every tool's application through the tool's own entry.
    for (int i = 0; i < kReliefToolOpCount; ++i)
        EXPECT_TRUE(ReliefToolEditEntries[i].IsFilled()) << kReliefToolOps[i].RunRoutine;
}

TEST_F(ReliefWorkspaceTest, TheZOriginChoiceShowsTheRasterPanelWhileItsFormIsOpen) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(8, 8), std::vector<int16_t>(64, 50));
    test::SetUpShellScreen();
    bool panelDuringForm = false;
    script::SetDeliverOnWait(true);
    script::Check([&panelDuringForm] { panelDuringForm = ReliefPanelRecord != nullptr; });
    script::PressKey(platform::VK_F1);  // ends the form: Z stays relative
    g_commands = {1758, 9998};
    RunReliefWorkspace(45);
    EXPECT_TRUE(panelDuringForm);
    EXPECT_EQ(ReliefPanelRecord, nullptr);
    EXPECT_EQ(ReliefZAbsolute, 0);
    EXPECT_EQ(LastStandInRoutine, nullptr);
}

// A relief computation draws its progress bar over the coordinate readout at the top of the
// side menu. Once the command has ended the workspace shows the readout again, as a
// repaint of the window draws it: here the rows staggered from the fill menu ("Füllen",
// its last item, then the even rows).
TEST_F(ReliefWorkspaceTest, NoProgressBarOutlivesTheCommandThatDrewIt) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(40, 8), std::vector<int16_t>(320, 50));
    test::SetUpShellScreen();
    ProgressEnabled = 1;
    script::SetDeliverOnWait(true);
    // The fill menu opens at the pointer (300, 300), 32 pixels above it; the menu of the
    // rows right of its panel at the top of the graphic area. Items are 21 pixels apart
    // below a caption of 24 and a margin of 4.
    auto click = [](int x, int y) {
        script::MoveMouse(x, y);
        script::Click(script::Button::Left, x, y);
    };
    click(320, 300 - 32 + 28 + 6 * 21 + 10);       // its last item: staggered rows
    click(356, GraphicArea.Y1 + 17 + 28 + 10);      // the even rows
    // The readout's strip as the window shows it.
    static auto strip = [] {
        std::vector<uint32_t> pixels;
        for (int y = MenuPanelRect.Y1; y <= MenuPanelRect.Y1 + 17; ++y)
            for (int x = MenuPanelLeft; x <= ScreenWidth; ++x)
                pixels.push_back(platform::GetPixelValue(platform::WindowDc(), x, y));
        return pixels;
    };
    static std::vector<std::vector<uint32_t>> strips;
    strips.clear();
    g_commands = {1719, 9998};
    WaitForCommandHook = [] {
        strips.push_back(strip());
        CursorX = CursorY = 300;
        NextCommand();
    };
    RunReliefWorkspace(46);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_GT(ProgressTotal, 1) << "the command drew no progress bar";
    // The readout as a repaint draws it.
    DrawCoordinateBox(false);
    EXPECT_TRUE(strips[1] == strip()) << "the progress bar was left over the coordinate readout";
}

TEST_F(ReliefWorkspaceTest, ATableCodeWhoseRoutineIsNotEnteredNamesItsRoutine) {
    // The table's routine names stand for codes whose hook cell is empty: two cells emptied
    // for the test.
    struct Case {
        uint16_t code;
        const char* routine;
    };
    const Case cases[] = {{1727, "NewEllipseRelief"}, {1728, "RunGradientReliefCommand"}};
    NewEllipseReliefHook = nullptr;
    RunGradientReliefCommandHook = nullptr;
    for (const Case& c : cases) {
        script::PushBoxAnswer(platform::IDOK);
        CommandCode = c.code;
        LastStandInRoutine = nullptr;
        RunReliefWorkspaceCommand(c.code, 44);
        ASSERT_NE(LastStandInRoutine, nullptr) << c.code;
        EXPECT_STREQ(LastStandInRoutine, c.routine);
    }
    RegisterEllipseReliefHooks();
    RegisterGradientReliefHooks();
}

// Every row of the workspace's table is the one that runs its first code: the block links
// (9901 ... 9950) come after the output of relief paths (9926), which they would take.
TEST(ReliefWorkspaceTableTest, EveryRowRunsItsOwnFirstCode) {
    for (const CommandRow& row : ReliefWorkspaceCommandTable()) {
        EXPECT_LE(row.code, row.last) << row.name;
        EXPECT_EQ(FindCommandRow(ReliefWorkspaceCommandTable(), row.code), &row) << row.code << " " << row.name;
    }
}

// The trace notes a command of the workspace when its routine is entered: a relief command
// only while its module has entered a routine for it.
TEST_F(ReliefWorkspaceTest, TheRoutineTraceNotesOnlyRoutinesEntered) {
    ResetRoutineTrace();
    RunReliefWorkspaceCommand(1102, 44);  // redraw
    RunReliefWorkspaceCommand(9946, 44);  // a block link
    RunReliefWorkspaceCommand(1500, 44);  // in no row
    EXPECT_TRUE(WasRoutineEntered(TCommandLoop::ReliefWorkspace, 1102));
    EXPECT_TRUE(WasRoutineEntered(TCommandLoop::ReliefWorkspace, 9946));
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::ReliefWorkspace, 1500));
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::Main, 1102));

    NewEllipseReliefHook = nullptr;
    script::PushBoxAnswer(platform::IDOK);
    CommandCode = 1727;
    RunReliefWorkspaceCommand(1727, 44);
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::ReliefWorkspace, 1727));
    RegisterEllipseReliefHooks();
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// The relief file block of the shipped menu carries the full-grid DXF export on its D key;
// the workspace runs the line's code and the grid of 3 rows and 4 columns is written as
// 2 x 3 faces.
TEST_F(ReliefWorkspaceTest, TheFileBlockLineOfTheGridExportWritesTheFaces) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(3, 4), std::vector<int16_t>(12, 40));
    test::SetUpShellScreen();
    OpenMenuTextFile();
    LoadSideMenu(45);
    uint16_t code = 0;
    for (int i = 0; i < kMenuBlockLines; ++i) {
        const std::string line = ReadMenuLine(45, i);
        if (MenuLineHotKey(line) == 'D') code = SideMenuCodes[i];
    }
    CloseMenuTextFile();
    ASSERT_EQ(code, 3314u) << "no line of the relief file block runs the grid export on D";

    script::FileDialogAccept(Path("GRID.DXF"));
    g_commands = {code, 9998};
    RunReliefWorkspace(45);
    const std::string dxf = test::ReadFileText(Path("GRID.DXF"));
    size_t faces = 0;
    for (size_t at = dxf.find("3DFACE"); at != std::string::npos; at = dxf.find("3DFACE", at + 1)) ++faces;
    EXPECT_EQ(faces, 6u);
    EXPECT_NE(dxf.find("EOF"), std::string::npos);
}

}  // namespace
}  // namespace zevo

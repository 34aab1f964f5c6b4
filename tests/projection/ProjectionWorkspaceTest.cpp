// The projection workspace loop: entry (profile files kept, the question to switch to the
// drawing, the relief entry), the command table (the surface kinds and their blocks, the
// poly-radius kind, the relief-only multi-axis output, the output without paths), and the
// exit (the active-object buffer emptied, the path layer flag set).
#include "projection/ProjectionWorkspace.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/NcFileExtensions.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/RoutineTrace.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "machining/TextObjectsToPaths.h"
#include "platform/Script.h"
#include "projection/MultiAxisOutput.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionPathServices.h"
#include "projection/ProjectionSupport.h"
#include "projection/TiltProjection.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "text/TextToPaths.h"
#include "text/WorkspaceMenus.h"
#include "text/WorkspaceMenus.h"
#include "ui/CurrentLayer.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// The commands the loop and the kinds read, the side-menu block at each wait, every
// block selected and the stand-ins reached.
std::deque<uint16_t> g_commands;
// One entry for each wait, so the list shows which menu was up when each command was read.
// g_selected below also holds the blocks that were selected with no wait after them.
std::vector<int16_t> g_waitBlocks;
std::vector<int16_t> g_selected;
std::vector<std::string> g_standIns;
int16_t g_block = 0;
// -1 means the exit has not reported yet; the hook sets it to 0 or 1.
int g_pathLayersPresent = -1;

// Takes the place of the wait for a command, for the workspace loop and for the kinds it starts.
// All of them draw from one queue, so a test lists the codes in the order of the waits, those for
// a kind between those for the workspace.
void NextCommand() {
    if (LastStandInRoutine != nullptr) {
        g_standIns.emplace_back(LastStandInRoutine);
        LastStandInRoutine = nullptr;
    }
    g_waitBlocks.push_back(g_block);
    // front() on an empty queue is undefined. Running dry means the loop went on longer than the
    // test planned, so it is reported as a failure.
    if (g_commands.empty()) {
        ADD_FAILURE() << "the workspace waited for a command after the last one";
        CommandCode = 9999;
        return;
    }
    CommandCode = g_commands.front();
    g_commands.pop_front();
}

// Gives exactly the number of records asked for: Contour(4) is one start and three points. The
// start is always there, so Contour(1) is a start alone.
Records Contour(int points) {
    Records r{{op::ContourStart, 0, 0, 0}};
    for (int i = 1; i < points; ++i) r.push_back({op::Point, static_cast<float>(i), 1, 0});
    return r;
}

class ProjectionWorkspaceTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The store has to be loaded before SetSource below reads and rewrites its section.
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
        g_commands.clear();
        g_waitBlocks.clear();
        g_selected.clear();
        g_standIns.clear();
        g_block = 0;
        g_pathLayersPresent = -1;
        LastStandInRoutine = nullptr;
        ProjectionWaitForCommandHook = NextCommand;
        // Stands in for showing a side-menu block: it remembers the block for the next wait, adds
        // it to the list and clears the command code.
        SelectMenuBlockHook = [](int16_t block) {
            g_block = block;
            g_selected.push_back(block);
            CommandCode = 0;
        };
        SetPathLayersPresentHook = [](uint8_t present) { g_pathLayersPresent = present; };
        // The tilt form and the multi-axis menu note that they were reached and cancel.
        TiltFormTestSeam = [](const std::string&, TParamForm& form, int16_t, const std::string&, int16_t, int16_t) {
            g_standIns.emplace_back("EditTiltSettings");
            // The form's outcome travels in the Decimals of its last field, which is how the
            // cancel is passed back.
            form[kParamFormFields - 1].Decimals = 3;
        };
        MultiAxisMenuTestSeam = [](TChoiceMenu& menu) {
            g_standIns.emplace_back("RunMultiAxisOutput");
            menu.Choice = 0;
        };
        SetSource(kSourcesDrawing);
        // A drawing in the current layer, so that mode 'H' finds one.
        test::WriteRecordFile(Path("Layer" + std::to_string(CurrentLayer) + ".TMP"), Contour(4));
        // The counts are taken after the drawing is written; the other way round they would miss
        // it.
        UpdateLayerRecordCounts();
        RegisterTextObjectsToPathsHooks();
    }
    void TearDown() override {
        // The hooks and seams are global and would reach into the next test, so they are cleared
        // before the base class takes its own set-up down.
        ProjectionWaitForCommandHook = nullptr;
        SelectMenuBlockHook = nullptr;
        SetPathLayersPresentHook = nullptr;
        WriteTextObjectsAsPathsHook = nullptr;
        TiltFormTestSeam = nullptr;
        MultiAxisMenuTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }

    static void SetSource(uint8_t mode) {
        TProjectionRecord r{};
        // Read, change one field, write back: the rest of the section keeps its values.
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.SourceMode = mode;
        WriteParamSection(kProjectionSection, &r, sizeof r);
    }
    // Reads the parameter store afresh, so it sees only a change that the workspace saved.
    static uint8_t StoredSource() {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        return r.SourceMode;
    }
    static bool BoxShows(int16_t message) {
        // The message file's texts are in the DOS code page and the boxes show ANSI, so without
        // the conversion a message with an umlaut would not be found.
        const std::string text = DosTextToAnsi(GetMessageText(message, -39));
        for (const auto& box : script::BoxesShown())
            if (box.text.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ProjectionWorkspaceTest, CommandsReachTheirKindsWithTheirBlocksAndTheWorkspaceGoesOn) {
    struct Case {
        const char* name;
        std::deque<uint16_t> commands;
        std::vector<int16_t> waitBlocks;
        std::vector<std::string> standIns;
        int otherBoxes = 0;  // message boxes the kinds show on entry
    };
    // The first 9998 leaves the kind and the next one the workspace. For {9935, 9998, 9936, 9998,
    // 9998} the waits come in blocks 31, 35, 31, 36, 31, one for each code. 9900 leaves block 31
    // up, and 8850 reaches nothing because the record has no relief flag.
    const Case cases[] = {
        {"poly-radius: block 39, then back to 31", {9939, 9998, 9998}, {31, 39, 31}, {}},
        {"the polyline kind waits in block 38 and returns to the workspace", {9938, 9998, 9998}, {31, 38, 31}, {}},
        {"saddle and ellipse in their blocks", {9935, 9998, 9936, 9998, 9998}, {31, 35, 31, 36, 31}, {}},
        {"the multi-plane kind in its block", {9932, 9998, 9998}, {31, 32, 31}, {}},
        {"the support-point kind without a grid (message 42) in its block", {9941, 9998, 9998}, {31, 41, 31}, {}, 1},
        {"the plane kind left with 9998 returns to the workspace", {9933, 9998, 9900, 9998}, {31, 33, 31, 31}, {}},
        {"tilt; multi-axis output needs the relief flag", {8729, 8850, 9998}, {31, 31, 31}, {"EditTiltSettings"}},
    };
    for (const Case& c : cases) {
        g_commands = c.commands;
        g_waitBlocks.clear();
        g_selected.clear();
        g_standIns.clear();
        for (size_t i = 0; i < c.standIns.size() + static_cast<size_t>(c.otherBoxes); ++i)
            script::PushBoxAnswer(platform::IDOK);
        RunProjectionWorkspace(31);
        EXPECT_EQ(g_waitBlocks, c.waitBlocks) << c.name;
        EXPECT_EQ(g_standIns, c.standIns) << c.name;
        EXPECT_TRUE(g_commands.empty()) << c.name;
        // A normal exit resets the mode. The relief entry that fails, tested further down, leaves
        // it set.
        EXPECT_EQ(WorkspaceMode, 0) << c.name;
    }
}

TEST_F(ProjectionWorkspaceTest, PolyRadiusRunsInBlock39NeverInTheCylinderBlock) {
    g_commands = {9939, 9998, 9998};
    RunProjectionWorkspace(31);
    // The entry block, 39 for the kind, the entry block again: never 34 (the cylinder).
    EXPECT_EQ(g_selected, (std::vector<int16_t>{31, 39, 31}));
    EXPECT_TRUE(g_standIns.empty());
}

// The routine trace notes each code whose row the workspace ran: a link without a row of
// its own takes the last row (the workspace's block shown anew), a code in no row and the
// end of the workspace nothing.
TEST_F(ProjectionWorkspaceTest, TheTraceNotesTheRowsRunAndALinkShowsTheBlockAgain) {
    ResetRoutineTrace();
    // 9950 is the link without a row of its own and 1500 the code in no row; 9939 runs the
    // poly-radius kind as a known row beside them.
    g_commands = {9950, 1500, 9939, 9998, 9998};
    RunProjectionWorkspace(31);
    EXPECT_TRUE(WasRoutineEntered(TCommandLoop::Projection, 9950));
    EXPECT_TRUE(WasRoutineEntered(TCommandLoop::Projection, 9939));
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::Projection, 1500));
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::Projection, 9998));
    // The trace is kept for each loop separately, so a code noted for the projection does not
    // count for the main loop.
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::Main, 9950));
    // The first 31 is the entry and the second comes from 9950; 1500 adds nothing, then 39 is the
    // kind and 31 the return from it.
    EXPECT_EQ(g_selected, (std::vector<int16_t>{31, 31, 39, 31}));
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(ProjectionWorkspaceTest, LeavingEmptiesTheBufferAndSetsThePathLayerFlag) {
    for (const bool withPaths : {false, true}) {
        // All sixteen files are emptied first, so that in the second round layer 3 alone decides
        // the flag.
        for (int n = 0; n < 16; ++n) CreateEmptyFile(PLayerFileName(n));
        if (withPaths) test::WriteRecordFile(Path("PLayer3.TMP"), Contour(3));
        // The buffer is filled anew in each round, because the round before has emptied it.
        test::WriteRecordFile(Path(kActiveObjectsFile), Contour(5));
        g_commands = {9998};
        RunProjectionWorkspace(31);
        EXPECT_TRUE(test::ReadFileBytes(Path(kActiveObjectsFile)).empty()) << withPaths;
        EXPECT_EQ(g_pathLayersPresent, withPaths ? 1 : 0);
    }
}

TEST_F(ProjectionWorkspaceTest, ExistingProfileFilesKeepTheirRecordsAndMissingOnesAreCreated) {
    const Records profile = Contour(6);
    test::WriteRecordFile(Path(kProjectionPathFile), profile);
    std::remove(Path(kProjectionGuideFile).c_str());
    g_commands = {9998};
    RunProjectionWorkspace(31);
    EXPECT_EQ(test::ReadRecordFile(Path(kProjectionPathFile)).size(), profile.size());
    EXPECT_TRUE(test::ReadFileBytes(Path(kProjectionGuideFile)).empty());
    // Checked next to the size so that a guide file that was never created cannot pass as an empty
    // one.
    EXPECT_TRUE(FileOrMatchExists(WorkFilePath(kProjectionGuideFile)));
}

// Source 'W' with few paths in the WLayer files and a drawing in the current layer: the
// question to project the drawing instead; Yes switches the stored source to 'H'.
TEST_F(ProjectionWorkspaceTest, FewWorkLayerRecordsAskToProjectTheDrawing) {
    struct Case {
        int32_t workRecords;
        int answer;
        bool asked;
        uint8_t source;
    };
    // The limit lies between the cases: 12 records still bring the question, 13 do not. No keeps
    // the stored source and Yes changes it.
    const Case cases[] = {{12, platform::IDNO, true, kSourcesWorkLayers},
                          {12, platform::IDYES, true, kSourcesDrawing},
                          {13, platform::IDNO, false, kSourcesWorkLayers}};
    for (const Case& c : cases) {
        // Boxes and answers from the case before must be gone, or BoxShows would find the earlier
        // question again.
        script::Reset();
        SetSource(kSourcesWorkLayers);
        for (int n = 0; n < 16; ++n) CreateEmptyFile(WLayerFileName(n));
        int points = 1;
        // The count need not equal the number of records written, so the contour grows until the
        // counter itself reaches the wanted value. The assertion below catches a count that jumped
        // past it.
        while (true) {
            test::WriteRecordFile(Path("WLayer0.TMP"), Contour(points));
            if (CountLayerRecords(1) >= c.workRecords) break;
            ++points;
        }
        ASSERT_EQ(CountLayerRecords(1), c.workRecords);
        script::PushBoxAnswer(c.answer);
        g_commands = {9998};
        RunProjectionWorkspace(31);
        EXPECT_EQ(BoxShows(kMsgProjectionFewPaths), c.asked) << c.workRecords;
        EXPECT_EQ(StoredSource(), c.source) << c.workRecords << " answer " << c.answer;
        // When no question came, its answer is still queued and is taken out here.
        if (!c.asked) script::PopBoxAnswer("unused answer");
    }
}

TEST_F(ProjectionWorkspaceTest, ReliefEntryWithoutReliefDoesNotStartTheLoop) {
    std::remove(Path(ReliefFileName).c_str());
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    RunProjectionWorkspace(kProjectionReliefBlock);
    EXPECT_TRUE(g_waitBlocks.empty()) << "the loop waited for a command";
    EXPECT_TRUE(BoxShows(kMsgNoRelief));
    // Since the loop never ran, its usual reset to 0 did not happen either.
    EXPECT_EQ(WorkspaceMode, kProjectionWorkspaceMode) << "the caller resets the mode";
}

TEST_F(ProjectionWorkspaceTest, TheReliefEntrySetsTheFlagThatSwitchesViewModeAndMultiAxisOutput) {
    const TReliefHeader header = test::Relief16Header(4, 5);
    // The header describes 4 by 5 cells, so 20 heights are needed; all are 7, as only the presence
    // of a relief matters here.
    test::WriteReliefFile(Path(ReliefFileName), header, std::vector<int16_t>(20, 7));
    g_commands = {8850, 9998};
    script::PushBoxAnswer(platform::IDOK);
    RunProjectionWorkspace(kProjectionReliefBlock);
    // The same 8850 reaches nothing when the workspace is entered with block 31; here the relief
    // entry has set the flag it depends on.
    EXPECT_EQ(g_standIns, std::vector<std::string>{"RunMultiAxisOutput"});
}

TEST_F(ProjectionWorkspaceTest, ViewModeFollowsTheReliefFlagAndTheSource) {
    struct Case {
        uint8_t relief;
        uint8_t source;
        uint8_t mode;
    };
    // The relief flag adds 5 and the drawing source adds 1 to a base of 10: relief with 'H' gives
    // 10 + 5 + 1 = 16.
    for (const Case& c : {Case{0, 'W', 10}, Case{0, 'H', 11}, Case{1, 'W', 15}, Case{1, 'H', 16}}) {
        TProjectionRecord r{};
        r.ReliefProjection = c.relief;
        r.SourceMode = c.source;
        // A uint8_t prints as a character. That suits the source letter, but the flag is cast to
        // int to show as 0 or 1.
        EXPECT_EQ(ProjectionViewMode(r), c.mode) << int(c.relief) << c.source;
    }
}

TEST_F(ProjectionWorkspaceTest, OutputWithoutProjectedPathsWarnsAndWritesNothing) {
    for (int n = 0; n < 16; ++n) CreateEmptyFile(PLayerFileName(n));
    CreateEmptyFile(WorkFilePath(kActiveObjectsFile));
    script::PushBoxAnswer(platform::IDOK);
    TProjectionRecord r{};
    // The command is called directly, with no loop around it, so the single 31 among the selected
    // blocks is the menu being shown again after the warning.
    RunProjectionWorkspaceCommand(r, 9926, 31);
    EXPECT_TRUE(BoxShows(kMsgNoProjectedPaths));
    EXPECT_TRUE(test::ReadFileBytes(Path(kActiveObjectsFile)).empty());
    EXPECT_EQ(g_selected, std::vector<int16_t>{31});
}

// The NC output behind the export menu uses the drawing's file as its scratch file; the
// drawing being projected must come out of the output as it went in, or the next
// projection, tilt or multi-axis run finds nothing.
TEST_F(ProjectionWorkspaceTest, OutputKeepsTheDrawingBeingProjected) {
    const Records drawing = Contour(5);
    test::WriteRecordFile(Path(kProjectionSourceFile), drawing);
    // Starts at 1 because layer 0 gets the one projected path that the output needs.
    for (int n = 1; n < 16; ++n) CreateEmptyFile(PLayerFileName(n));
    test::WriteRecordFile(Path("PLayer0.TMP"), {{op::ContourStart, 0, 0, 0},
                                              {op::Point3D, 0, 0, 0.5f},
                                              {op::Point3D, 10, 0, 0.6f},
                                              {op::Point3D, 10, 10, 0.7f}});
    // Static so that the lambda can count without a capture, and set to 0 separately because a
    // static keeps its value if the test is run again.
    static int exports = 0;
    exports = 0;
    // The first Eckelmann variant once, then the menu is closed.
    RunExchangeMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = ++exports == 1 ? 3 : 0; };
    std::string extension;
    GetNcFileExtension(20, extension);  // the first Eckelmann variant's dialect
    const std::string program = Path("RELIEF" + extension);
    // The program's path is queued before the command runs, with the extension looked up for the
    // dialect so that the test reads the file the export writes.
    script::FileDialogAccept(program);
    TProjectionRecord r{};
    r.ReliefProjection = 1;
    r.SourceMode = kSourcesDrawing;
    RunProjectionWorkspaceCommand(r, 9926, kProjectionReliefBlock);
    // TearDown does not clear this seam, so the test does it itself.
    RunExchangeMenuTestSeam = nullptr;
    EXPECT_EQ(exports, 2);
    // Shows that the output really ran; without a program file, an unchanged drawing would prove
    // nothing.
    EXPECT_FALSE(test::ReadFileBytes(program).empty());
    // The tolerance is 0: the drawing has to come back exactly.
    test::ExpectRecordsNear(test::ReadRecordFile(Path(kProjectionSourceFile)), drawing, 0.0f);
}

TEST_F(ProjectionWorkspaceTest, StepsComeFromTheCellSizesOfTheRelief) {
    TReliefHeader header = test::Relief16Header(3, 3);
    // The two cell sizes differ so that swapped steps would show.
    header.CellSizeX = 0.25f;
    header.CellSizeY = 0.5f;
    test::WriteReliefFile(Path(ReliefFileName), header, std::vector<int16_t>(9, 0));
    TProjectionRecord r{};
    SetProjectionStepsFromRelief(r);
    EXPECT_FLOAT_EQ(r.StepX, 0.25f);
    EXPECT_FLOAT_EQ(r.StepY, 0.5f);
}

}  // namespace
}  // namespace zevo

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CodePage.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "drawing/ConstructionFrame.h"
#include "exchange/CalculateAndOutput.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/Dispatcher.h"
#include "ui/NotAvailable.h"
#include "shell/InputLoop.h"
#include "shell/MenuText.h"
#include "shell/ReliefNavigator.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/RedrawModes.h"

namespace zevo {
namespace {

namespace script = platform::script;

class DispatcherTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        for (int layer = 0; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
        EnsureFileExists(WorkFolder + "VekAR1.TMP");
        SelectMenuBlock(2);
    }

    // Runs the code with one box answer ready.
    void Dispatch(uint16_t code, int answer = platform::IDOK) {
        script::PushBoxAnswer(answer);
        CommandCode = code;
        DispatchCommand();
    }

    // The event log names the command as the box does (name, as shown), under its code;
    // never the routine.
    bool LoggedNotAvailable(uint16_t code, const std::string& name, const std::string& routine) {
        const std::string line = DosTextToAnsi(FormatLogCode(code) + " : nicht verf\x81gbar: ") + name;
        for (const std::string& logged : test::LogLines(Folder())) {
            const std::string shown = DosTextToAnsi(logged);
            if (shown.find(line) != std::string::npos && shown.find(routine) == std::string::npos) return true;
        }
        return false;
    }
    // The stand-in of the routine was the last one reached, logged under the code.
    bool ReachedStandIn(uint16_t code, const std::string& routine) {
        return LastStandInRoutine != nullptr && routine == LastStandInRoutine &&
               test::LogHas(Folder(), FormatLogCode(code) + " : nicht verf\x81gbar: ");
    }
};

// A command whose routine is not in the program: every command the dispatcher starts
// directly is built, so the example is one whose routine a hook brings in, taken out here.
struct PendingCase {
    uint16_t code;
    const char* routine;
    void (*takeOut)();
};

void TakeOutFreehandLine() { FreehandLineHook = nullptr; }

void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.code << " " << c.routine; }

class PendingCommandTest : public DispatcherTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingCommandTest, ReachesTheEntryPointOfItsModule) {
    const PendingCase& c = GetParam();
    c.takeOut();
    Dispatch(c.code);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string code = std::to_string(c.code);
    // The command's caption with its code, or the word "Befehl" and the code; never the routine.
    const std::string& text = script::BoxesShown()[0].text;
    EXPECT_TRUE(test::Contains(text, "(" + code + ")") || test::Contains(text, "Befehl " + code)) << text;
    EXPECT_FALSE(test::Contains(text, c.routine)) << text;
    const std::string name = text.substr(text.find("\r\n") + 2);
    EXPECT_TRUE(LoggedNotAvailable(c.code, name, c.routine)) << test::ReadFileText(Path("MENUREC.TXT"));
    EXPECT_TRUE(ReachedStandIn(c.code, c.routine));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PendingCommandTest,
    ::testing::Values(PendingCase{107, "DrawFreehandLine", TakeOutFreehandLine}),
    [](const auto& info) { return "Code" + std::to_string(info.param.code); });

TEST_F(DispatcherTest, TheMessageNamesTheMenuItemAndTheCode) {
    TakeOutFreehandLine();
    NoteChosenCommand(107, "Freihand");
    Dispatch(107);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text,
              DosTextToAnsi(GetMessageText(kMsgCommandNotAvailable, -39)) + "\r\nFreihand (107)");
    EXPECT_EQ(script::BoxesShown()[0].caption, "ZEVO");
}

// The whole layer in (43), cut (414), paste (416) and put back with an undo step (410).
TEST_F(DispatcherTest, TheSelectionCodesMoveTheLayerThroughTheActiveObjectsAndTheClipboard) {
    const std::vector<uint8_t> square = test::RecordBytes(test::SquareContour(10, 10, 20));
    test::WriteFileBytes(Path("Layer0.TMP"), square);
    CurrentLayer = 0;
    Dispatch(43);
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR1.TMP")), square);
    EXPECT_EQ(ActiveBufferInUse, 1);
    Dispatch(414);
    EXPECT_EQ(test::ReadFileBytes(Path("VekArZwC.TMP")), square);
    EXPECT_EQ(ActiveBufferInUse, 0);
    Dispatch(416);
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR1.TMP")), square);
    Dispatch(410);
    EXPECT_EQ(test::ReadFileBytes(Path("Layer0.TMP")), square);
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_TRUE(UndoRedo(0));  // back to the pasted objects
    EXPECT_EQ(ActiveBufferInUse, 1);
    EXPECT_TRUE(test::ReadFileBytes(Path("Layer0.TMP")).empty());
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(DispatcherTest, Code69WithoutActiveObjectsTakesAContourFromTheLayer) {
    // The contour pick of the current layer runs: the empty layer gives message 42.
    Dispatch(69);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(GetMessageText(42, -80).rfind(script::BoxesShown().back().text, 0), 0u);
}

TEST_F(DispatcherTest, Code69WithActiveObjectsDeletesThem) {
    TVectorRecord records[3] = {};
    records[0].Op = 11;
    records[1].Op = 10;
    records[2].Op = 10;
    test::WriteFileBytes(Path("VekAR1.TMP"), std::vector<uint8_t>(reinterpret_cast<uint8_t*>(records),
                                                                  reinterpret_cast<uint8_t*>(records) + sizeof records));
    ActiveBufferInUse = 1;
    Dispatch(69);
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_TRUE(test::ReadFileBytes(Path("VekAR1.TMP")).empty());
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(DispatcherTest, CodesOutsideTheTableDoNothing) {
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    for (uint16_t code : {0, 2, 42, 85, 417, 500, 802, 1000, 1104, 1500, 4000, 5000, 8916, 9900, 9998}) {
        CommandCode = code;
        DispatchCommand();  // no box answer: a box would end the test
    }
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_EQ(test::ReadFileText(Path("MENUREC.TXT")), log);
}

// Every row of the main loop's and the relief navigator's table is the one that runs its
// first code: a range written before a single row of its codes would take that code from
// it (69 in 50 ... 80).
TEST(MainCommandTableTest, EveryRowRunsItsOwnFirstCode) {
    for (const std::span<const CommandRow> table : {MainCommandTable(), ReliefNavigatorCommandTable()})
        for (const CommandRow& row : table) {
            EXPECT_LE(row.code, row.last) << row.name;
            EXPECT_EQ(FindCommandRow(table, row.code), &row) << row.code << " " << row.name;
        }
    EXPECT_NE(FindCommandRow(MainCommandTable(), 69), FindCommandRow(MainCommandTable(), 70));
    EXPECT_EQ(FindCommandRow(MainCommandTable(), 500), nullptr);
}

TEST_F(DispatcherTest, TheQuitCommandAsksAndKeepsTheAnswerInTheCode) {
    Dispatch(9999, platform::IDNO);
    EXPECT_EQ(CommandCode, 0);
    Dispatch(9999, platform::IDYES);
    EXPECT_EQ(CommandCode, 9999);
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(10, -39)));
}

TEST_F(DispatcherTest, AWorkspaceCommandPutsTheSideMenuBack) {
    ASSERT_EQ(CurrentMenuBlock, 2);
    script::TypeChar('z');  // "Zur\x81ck" of the photo workspace's side menu
    CommandCode = 9923;
    DispatchCommand();
    EXPECT_EQ(CommandCode, 9998);
    EXPECT_EQ(CurrentMenuBlock, 2);
    EXPECT_EQ(WorkspaceMode, 0);
}

bool CancelLayerChoice(uint8_t, uint8_t (&)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) { return false; }

TEST_F(DispatcherTest, TheOutputCommandsSetTheOutputModeFirst) {
    SetOutputMode(0);
    OutputLayerPanelTestSeam = CancelLayerChoice;
    CommandCode = 3186;
    DispatchCommand();
    OutputLayerPanelTestSeam = nullptr;
    EXPECT_EQ(GetOutputMode(), 1);
    EXPECT_TRUE(script::BoxesShown().empty());
}

// The trace notes a code when its row's routine is entered, and only then: a code in a
// range row is noted under itself, a code in no row not at all.
TEST_F(DispatcherTest, TheRoutineTraceNotesTheCodesWhoseRoutineWasEntered) {
    ResetRoutineTrace();
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    for (uint16_t code : {42, 500, 1104, 9998}) {
        CommandCode = code;
        DispatchCommand();
    }
    for (uint16_t code : {42, 500, 1104, 9998}) EXPECT_FALSE(WasRoutineEntered(TCommandLoop::Main, code)) << code;
    EXPECT_TRUE(LastRoutinesEntered().empty());
    // Single rows and a range row (a construction, which asks for a start point first).
    for (uint16_t code : {1105, 250, 3186}) {
        OutputLayerPanelTestSeam = CancelLayerChoice;
        if (code == 250) script::PushBoxAnswer(platform::IDOK);
        CommandCode = code;
        DispatchCommand();
        OutputLayerPanelTestSeam = nullptr;
        EXPECT_TRUE(WasRoutineEntered(TCommandLoop::Main, code)) << code;
        EXPECT_FALSE(WasRoutineEntered(TCommandLoop::ReliefWorkspace, code)) << code;
    }
    const std::vector<TRoutineEntry> last = LastRoutinesEntered();
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].code, 1105);
    EXPECT_EQ(last[1].code, 250);
    EXPECT_EQ(last[2].code, 3186);
    ResetRoutineTrace();
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::Main, 1105));
}

TEST_F(DispatcherTest, TheNormalViewShowsThePlateAndTakesTheCursorKind) {
    CursorShapeShown = 0;
    CommandCode = 1105;
    DispatchCommand();
    EXPECT_EQ(ViewMode, 2);
    EXPECT_EQ(SavedCursorKind, CursorShapeShown);
    EXPECT_EQ(CommandCode, 41);  // the default command prepared
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(DispatcherTest, TheReliefNavigatorViewSwitchesTheLayerColumnOff) {
    uint8_t s3[120] = {};
    ReadParamSection(3, s3, sizeof s3);
    s3[86] = 1;
    s3[63] = 1;
    WriteParamSection(3, s3, sizeof s3);
    SetReliefNavigatorView();
    ReadParamSection(3, s3, sizeof s3);
    EXPECT_EQ(s3[63], 2);
    EXPECT_EQ(s3[86], 0);
}

}  // namespace
}  // namespace zevo

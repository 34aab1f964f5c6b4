/*
 * Checks the rules behind the relief pass settings and then the dialogs that edit them. The first
 * tests call the helper functions directly, with tool tables built in memory. The dialog tests
 * store their tools in the parameter store, queue keys and clicks, and run the dialog on a set of
 * passes that it changes in place. Exit code 8 means accepted and 3 cancelled, and a cancel also
 * sets CalcErrorCode to 1. The layout tests hook into the drawing to collect the texts and where
 * they stand, once for each language.
 */
#include "reliefmill/ReliefPassDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ReliefFiles.h"
#include "core/ToolRecord.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Key;
using test::Type;
using test::UserStage;

// Enter and Esc as typed characters; the function and paging keys go through Key with their
// platform codes instead.
constexpr uint8_t kEnter = 13, kEsc = 27;
// The answer queued for a refusal box, pushed before the dialog runs.
constexpr int kIdOk = 1;

// The dialog's checks measure a tool by FrS + FrK, so a test can reach the same size in different
// ways: 1.5 + 1.5 equals a flat 3.0.
TToolRecord SizedTool(float frs, float frk = 0.0f) {
    TToolRecord t;
    InitToolRecord(t, 1);
    t.FrS = frs;
    t.FrK = frk;
    return t;
}

// A full table of kToolCount entries in which only the listed tools are set up. The body of the
// first loop is one statement joined by a comma, so FrS is cleared for each entry after its
// set-up.
std::vector<TToolRecord> TableWith(std::initializer_list<std::pair<int16_t, TToolRecord>> tools) {
    std::vector<TToolRecord> table(kToolCount);
    for (auto& t : table) InitToolRecord(t, 0), t.FrS = 0.0f;
    for (const auto& [n, tool] : tools) table[static_cast<size_t>(n)] = tool;
    return table;
}

// Three passes with plain settings, where -1 switches a pass off. The letter 'R' belongs to the
// line family, so with contours the dialog replaces it.
TReliefPasses Passes(int16_t first, int16_t second, int16_t finishing) {
    TReliefPasses s{};
    const int16_t tools[3] = {first, second, finishing};
    for (int i = 0; i < 3; ++i) {
        s.Passes[i].Tool = tools[i];
        s.Passes[i].StrategyLetter = 'R';
        s.Passes[i].DirectionLetter = 'A';
        s.Passes[i].StepoverPercent = 50;
        s.Passes[i].LevelCount = 1;
        s.Passes[i].CornerRadius = 5.0f;
    }
    return s;
}

// ---- Letters, sizes and derived values ----------------------------------------------------------

TEST(ReliefPassLetters, OpeningFixesLettersToTheOfferedFamily) {
    // The stored letter goes in and the letter the dialog would show comes out, for a set-up with
    // or without boundary contours.
    struct Case {
        bool contours;
        char stored, shown;
    };
    // A letter of the offered family stays; others fall back. With contours the fallback is 'A'.
    // Without them, clearing letters such as 'Z' and 'D' become 'R', while 'V', 'H', 'J', 'G' and
    // an empty byte become 'B'. So 'G' is kept with contours and turned into 'B' without.
    const Case cases[] = {
        {true, 'R', 'A'},  {true, 'K', 'A'},  {true, 'X', 'A'}, {true, 'G', 'G'}, {true, 'q', 'q'},
        {true, 'B', 'A'},  {true, 'Y', 'A'},  {true, 0, 'A'},   {true, 0x7F, 'A'},
        {false, 'Z', 'R'}, {false, 'z', 'R'}, {false, 'A', 'R'}, {false, 'D', 'R'}, {false, 'a', 'R'},
        {false, 'V', 'B'}, {false, 'H', 'B'}, {false, 'J', 'B'}, {false, 'G', 'B'}, {false, 'T', 'T'},
        {false, 'C', 'C'}, {false, 0, 'B'},
    };
    for (const Case& c : cases) {
        uint8_t letter = static_cast<uint8_t>(c.stored);
        NormalisePassLetter(c.contours, letter);
        // The stored letter is printed as a number because 0 and 0x7F have no visible character.
        EXPECT_EQ(letter, static_cast<uint8_t>(c.shown)) << c.contours << " " << int(c.stored);
    }
}

// The second argument matters for 'R': it picks another name and switches the direction field off,
// whereas 'M' keeps its direction. A letter without a name gives message 0. The outline field
// needs both direction 'A' and a false second argument.
TEST(ReliefPassLetters, NamesAndActiveFieldsFollowTheLetter) {
    EXPECT_EQ(StrategyNameMessage('R', true), 3772);
    EXPECT_EQ(StrategyNameMessage('R', false), 3773);
    EXPECT_EQ(StrategyNameMessage('V', false), 3776);
    EXPECT_EQ(StrategyNameMessage('J', false), 0);
    EXPECT_EQ(DirectionNameMessage('A'), 3770);
    EXPECT_EQ(DirectionNameMessage('I'), 3771);
    EXPECT_TRUE(PassDirectionActive('R', false));
    EXPECT_FALSE(PassDirectionActive('R', true));
    EXPECT_TRUE(PassDirectionActive('M', true));
    EXPECT_FALSE(PassDirectionActive('B', false));
    TReliefPassRecord p{};
    p.StrategyLetter = 'Y';
    p.DirectionLetter = 'A';
    EXPECT_TRUE(PassOutlineActive(p, false));
    EXPECT_FALSE(PassOutlineActive(p, true));
    p.DirectionLetter = 'I';
    EXPECT_FALSE(PassOutlineActive(p, false));
}

// Tools may stay equal or shrink from pass to pass, and a pass that is on needs a tool with a size
// above 0. The second pass counts only between a first and a finishing pass: 3, 2, off is refused
// although the sizes shrink, and so is off, 2, 1. With the second pass off, the first is compared
// directly with the finishing one, so 2, off, 3 is refused.
TEST(ReliefPassCombination, AcceptsOnlyPassesWithToolsThatDoNotGrow) {
    // Tools 1, 2, 3 have sizes 1, 2, 3 mm (FrS + FrK); tool 9 has size 0.
    const auto table = TableWith({{1, SizedTool(0.5f, 0.5f)}, {2, SizedTool(2.0f)}, {3, SizedTool(1.0f, 2.0f)},
                                  {9, SizedTool(0.0f)}});
    struct Case {
        int16_t first, second, finishing;
        bool valid;
    };
    const Case cases[] = {
        {3, 2, 1, true},     {1, 2, 3, false},    {-1, 2, -1, false}, {-1, -1, 9, false}, {-1, -1, 1, true},
        {3, -1, -1, true},   {9, -1, -1, false},  {2, -1, 2, true},   {2, -1, 3, false},  {-1, -1, -1, false},
        {3, 2, -1, false},   {-1, 2, 1, false},   {3, 3, 3, true},    {3, 1, 2, false},   {250, -1, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPassCombinationValid(Passes(c.first, c.second, c.finishing), table), c.valid)
            << c.first << " " << c.second << " " << c.finishing;
}

// The relief spans (800 - (-200)) x 0.01 = 10 mm, which in 4 levels gives 2.5 mm each. The tool
// size is 1.5 + 1.5 = 3 mm, so a level is 2.5 / 3 = 83.33 percent of it, and a stepover of 50
// percent is 1.5 mm.
TEST(ReliefPassDerived, LevelDepthPercentAndStepover) {
    const auto table = TableWith({{4, SizedTool(1.5f, 1.5f)}});
    TReliefHeader header{};
    header.MinRaw = -200;
    header.MaxRaw = 800;
    header.ZStep = 0.01f;
    TReliefPassRecord pass = Passes(4, -1, -1).Passes[0];
    pass.LevelCount = 4;
    pass.StepoverPercent = 50;
    const TPassDerivedValues v = ComputePassDerivedValues(pass, table, header);
    EXPECT_FLOAT_EQ(v.LevelDepth, 2.5f);
    EXPECT_FLOAT_EQ(v.ToolSize, 3.0f);
    EXPECT_NEAR(v.LevelPercent, 83.3333f, 1e-3);
    EXPECT_FLOAT_EQ(v.StepoverMm, 1.5f);
    // A tool number outside the table has no size; nothing is read beyond the table.
    pass.Tool = 4000;
    const TPassDerivedValues none = ComputePassDerivedValues(pass, table, header);
    EXPECT_EQ(none.ToolSize, 0.0f);
    // The percentage divides by the tool size, so a size of 0 has to give 0 here rather than a
    // division by zero.
    EXPECT_EQ(none.LevelPercent, 0.0f);
    // A pass that is off carries -1, which must not be used as an index.
    EXPECT_EQ(PassToolSize(table, -1), 0.0f);
    EXPECT_EQ(PassToolSize(table, 200), 0.0f);
}

// ---- The dialogs ------------------------------------------------------------------------------------

class ReliefPassDialogTest : public test::ProgramFolderTest {
protected:
    // The relief's header gives raw 0 to 1000 at 0.01 mm, a height of 10 mm. The tool table is
    // read after StartDialogTest and serves as the base for SetTool.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        OpenMessageFile();
        CalcErrorCode = 0;
        tools = ReadToolTable();
        TReliefHeader h = test::Relief16Header(10, 10, 0, 1000);
        h.ZStep = 0.01f;
        test::WriteReliefFile(Path("RELAR0.TMR"), h, std::vector<int16_t>(100, 0));
    }
    void TearDown() override {
        // The hook is global, so one left behind would also be called by the dialogs of later
        // tests.
        DialogLaidOutTestSeam = nullptr;
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    // Changes the member copy and writes the whole table, so the tools of earlier calls remain in
    // the store.
    void SetTool(int16_t n, const TToolRecord& t) {
        tools[static_cast<size_t>(n)] = t;
        WriteParamSection(kToolTableSection, tools.data(), kToolTableBytes);
    }
    // Runs the dialog for all three passes and returns its exit code. Both the passes in s and
    // passTools are written by the dialog, so the caller can check them afterwards. Stages still
    // queued at the end fail the test, as the dialog then closed earlier than the test planned.
    uint8_t RunFull(TReliefPasses& s, bool contours, const std::vector<UserStage>& stages) {
        test::QueueStages(stages);
        uint8_t exitCode = 0;
        RunReliefPassDialog(s, passTools, contours, exitCode);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        return exitCode;
    }
    // Matches the first 12 characters of the message; an index beyond the boxes shown gives false.
    static bool BoxSaid(size_t index, int16_t message) {
        const auto& boxes = script::BoxesShown();
        if (index >= boxes.size()) return false;
        return boxes[index].text.find(GetMessageText(message, -40).substr(0, 12)) != std::string::npos;
    }
    std::vector<TToolRecord> tools;
    // Receives the table record of a pass's tool, at the same index as the pass.
    TToolRecord passTools[3]{};
};

// Opening and accepting is enough to change the record: 'R' becomes 'A', and a correction mode of
// 3 comes back as 2.
TEST_F(ReliefPassDialogTest, WithContoursAStoredLineLetterIsShownAsClearing) {
    SetTool(5, SizedTool(3.0f));
    TReliefPasses s = Passes(5, -1, -1);
    s.Passes[0].CorrectionMode = 3;
    EXPECT_EQ(RunFull(s, true, {Key(platform::VK_F1)}), 8);
    EXPECT_EQ(s.Passes[0].StrategyLetter, 'A');
    EXPECT_EQ(s.Passes[0].CorrectionMode, 2);
    EXPECT_FLOAT_EQ(+passTools[0].FrS, 3.0f);
    EXPECT_EQ(CalcErrorCode, 0);
}

// The letter is fixed for each pass on its own: 'z' in the first turns into 'R', 'V' in the
// finishing pass into 'B'. The finishing tool arrives at index 2 although the second pass is off.
TEST_F(ReliefPassDialogTest, WithoutContoursClearingLettersBecomeLinesAndVBecomesB) {
    SetTool(5, SizedTool(3.0f));
    SetTool(6, SizedTool(1.0f));
    TReliefPasses s = Passes(5, -1, 6);
    s.Passes[0].StrategyLetter = 'z';
    s.Passes[2].StrategyLetter = 'V';
    EXPECT_EQ(RunFull(s, false, {Key(platform::VK_F1)}), 8);
    EXPECT_EQ(s.Passes[0].StrategyLetter, 'R');
    EXPECT_EQ(s.Passes[2].StrategyLetter, 'B');
    EXPECT_FLOAT_EQ(+passTools[2].FrS, 1.0f);
}

// Tool 250 and direction 0x7F stand for damaged settings. The direction falls back to 'I', while
// the valid 'A' survives even in the pass that is switched off.
TEST_F(ReliefPassDialogTest, StoredBytesOutsideTheirRangesAreFixedWhenTheDialogOpens) {
    SetTool(6, SizedTool(1.0f));
    TReliefPasses s = Passes(250, -1, 6);
    s.Passes[0].DirectionLetter = 'A';
    s.Passes[2].DirectionLetter = 0x7F;
    // The first pass names no tool of the table: it is off, and the finishing pass alone is
    // a valid set-up.
    EXPECT_EQ(RunFull(s, false, {Key(platform::VK_F1)}), 8);
    EXPECT_EQ(+s.Passes[0].Tool, -1);
    EXPECT_EQ(s.Passes[0].DirectionLetter, 'A');
    EXPECT_EQ(s.Passes[2].DirectionLetter, 'I');
    EXPECT_FLOAT_EQ(+passTools[2].FrS, 1.0f);
}

TEST_F(ReliefPassDialogTest, NoPassOnIsRefusedAndTheDialogStaysOpen) {
    SetTool(5, SizedTool(3.0f));
    TReliefPasses s = Passes(5, -1, -1);
    // "/" in the tool field sets the first pass off; OK is refused with 685; Esc cancels.
    script::PushBoxAnswer(kIdOk);
    EXPECT_EQ(RunFull(s, false, {Type('/'), Type(kEnter), Key(platform::VK_F1), Type(kEsc)}), 3);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxSaid(0, kMsgInvalidPassCombination)) << script::BoxesShown()[0].text;
    // The dialog edits the caller's record directly, so the pass stays off in it even after a
    // cancel. A caller must look at the exit code before it stores the passes.
    EXPECT_EQ(+s.Passes[0].Tool, -1);
    EXPECT_EQ(CalcErrorCode, 1);
}

// Equality is the limit case of the size rule. The two tools reach 3 mm in different ways, 1.5 +
// 1.5 and 3.0 + 0, so it is the sum that is compared.
TEST_F(ReliefPassDialogTest, FirstAndFinishingPassWithEqualToolSizesAreAccepted) {
    SetTool(5, SizedTool(1.5f, 1.5f));
    SetTool(6, SizedTool(3.0f));
    TReliefPasses s = Passes(5, -1, 6);
    EXPECT_EQ(RunFull(s, false, {Key(platform::VK_F1)}), 8);
    EXPECT_TRUE(script::BoxesShown().empty());
}

// Sizes 1, 2, 3 grow and are refused. Each PgDn moves one pass to the right, so two of them lead
// from the first pass to the finishing one, and the order becomes 3, 2, 1. The second pass is not
// touched and still hands over its 2 mm tool.
TEST_F(ReliefPassDialogTest, GrowingToolsAreRefusedUntilTheOrderIsMended) {
    SetTool(1, SizedTool(1.0f));
    SetTool(2, SizedTool(2.0f));
    SetTool(3, SizedTool(3.0f));
    TReliefPasses s = Passes(1, 2, 3);
    // Refused; then the first pass's tool becomes 3 and the finishing pass's tool 1.
    script::PushBoxAnswer(kIdOk);
    EXPECT_EQ(RunFull(s, false,
                      {Key(platform::VK_F1), Type('3'), Key(platform::VK_NEXT), Key(platform::VK_NEXT), Type('1'),
                       Key(platform::VK_F1)}),
              8);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(+s.Passes[0].Tool, 3);
    EXPECT_EQ(+s.Passes[2].Tool, 1);
    EXPECT_FLOAT_EQ(+passTools[1].FrS, 2.0f);
}

TEST_F(ReliefPassDialogTest, AnOutOfRangeStepoverBeepsAndKeepsTheFieldOpen) {
    SetTool(5, SizedTool(3.0f));
    TReliefPasses s = Passes(5, -1, -1);
    // The beep is the only sign of the refusal that this test can see, since no box is expected.
    SoundMode = 1;  // beeps are heard (and recorded)
    // Row 1 -> (row 2 passed over) -> 3 -> 4 -> 5 (stepover): 2001 is refused, 80 taken
    // with F1, which accepts the dialog.
    EXPECT_EQ(RunFull(s, false,
                      {Type(kEnter), Type(kEnter), Type(kEnter), Type('2'), Type('0'), Type('0'), Type('1'),
                       Type(kEnter), Type('8'), Type('0'), Key(platform::VK_F1)}),
              8);
    EXPECT_FALSE(script::BeepsHeard().empty());
    // The digits typed after the refusal replace the 2001 instead of being added to it, and F1
    // takes the open field's value without an Enter.
    EXPECT_EQ(+s.Passes[0].StepoverPercent, 80);
}

TEST_F(ReliefPassDialogTest, ARepaintOfTheWindowOpensTheDialogAgainInsteadOfCancellingIt) {
    SetTool(5, SizedTool(3.0f));
    SetTool(6, SizedTool(1.0f));
    TReliefPasses s = Passes(5, -1, -1);
    // The stepover of the first pass is typed; PgUp goes to the finishing pass, which is
    // off, so the cursor falls back to its tool field. The window is painted anew while
    // that field waits (the repaint sets ViewEvent): the dialog comes back with what was
    // entered, the finishing tool is typed and F1 accepts.
    EXPECT_EQ(RunFull(s, false,
                      {Type(kEnter), Type(kEnter), Type(kEnter), Type('9'), Type('0'), Key(platform::VK_PRIOR),
                       test::Do([] { ViewEvent = 2; }), Type('6'), Key(platform::VK_F1)}),
              8);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(+s.Passes[0].StepoverPercent, 90);
    EXPECT_EQ(+s.Passes[0].Tool, 5);
    // The 6 landing here shows that the reopened dialog returned to the finishing pass; had it
    // started again at the first pass, tool 5 would have been overwritten.
    EXPECT_EQ(+s.Passes[2].Tool, 6);
    EXPECT_FLOAT_EQ(+passTools[2].FrS, 1.0f);
}

// The full dialog's panel is (0, 160)-(720, 447): OK at (672, 164)-(694, 186), Abbruch at
// (694, 164)-(716, 186); the tool row of a pass column is text line 14, the column where the
// dialog laid out the pass's name (three cells after the column's start).
TEST_F(ReliefPassDialogTest, AClickOnACellOfAnotherPassMakesItCurrentAndOkAccepts) {
    SetTool(5, SizedTool(3.0f));
    SetTool(6, SizedTool(1.0f));
    TReliefPasses s = Passes(5, -1, -1);
    // Static because the hook's lambda has no capture, and a static variable can be used without
    // one.
    static int finishingNameLeft = -1;
    // Message 690 is the finishing pass's name. Only the layout whose panel begins at y = 16 x 12
    // + 4 = 196 counts, so the same text in another panel does not move the result.
    DialogLaidOutTestSeam = [](const TDialogLayout& layout) {
        for (const TDialogText& t : layout.Texts)
            if (t.Text == GetMessageText(690, -39) && layout.Panel.Y1 == 16 * 12 + 4) finishingNameLeft = t.Left;
    };
    // A first run, cancelled at once, only finds out where the name stands. It works on a copy, so
    // s reaches the real run unchanged.
    TReliefPasses probe = s;
    RunFull(probe, false, {test::ClickAt(300, 300, script::Button::Right)});
    DialogLaidOutTestSeam = nullptr;
    // The cancelled probe has set the error code, which would spoil the check at the end.
    CalcErrorCode = 0;
    // Without this stop, the -1 would be turned into a click position and the test would fail for
    // an unclear reason.
    ASSERT_GT(finishingNameLeft, 0) << "the finishing pass's name was not laid out";
    // Three cells of 8 pixels lead back from the name to the start of the column, and 20 pixels
    // further is inside its tool cell. A name at 400, for example, gives 400 - 24 + 20 = 396.
    const int toolCellX = finishingNameLeft - 3 * 8 + 20;
    EXPECT_EQ(RunFull(s, false, {test::ClickAt(toolCellX, 16 * 14 + 8), Type('6'), test::ClickAt(683, 175)}), 8);
    EXPECT_EQ(+s.Passes[0].Tool, 5);
    EXPECT_EQ(+s.Passes[2].Tool, 6);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(ReliefPassDialogTest, AClickBesideTheFieldsStaysInTheFieldAndAbbruchCancels) {
    SetTool(5, SizedTool(3.0f));
    SetTool(6, SizedTool(1.0f));
    TReliefPasses s = Passes(5, -1, -1);
    // The click beside the fields ends the tool field of the first pass and comes back to
    // it: the 6 typed after it is that pass's tool, as Abbruch's cancel shows.
    EXPECT_EQ(RunFull(s, false, {test::ClickAt(100, 300), Type('6'), test::ClickAt(705, 175)}), 3);
    EXPECT_EQ(+s.Passes[0].Tool, 6);
    EXPECT_EQ(CalcErrorCode, 1);
}

// This dialog works on the one record it is given, here a copy of the finishing pass. It applies
// the same fixes as the full dialog, 'H' to 'B' and mode 3 to 2, and returns the tool through its
// own parameter.
TEST_F(ReliefPassDialogTest, TheSinglePassDialogFixesItsRecordAndTakesItsTool) {
    SetTool(7, SizedTool(0.5f, 1.0f));
    TReliefPasses s = Passes(-1, -1, 7);
    TReliefPassRecord pass = s.Passes[2];
    pass.StrategyLetter = 'H';
    pass.CorrectionMode = 3;
    TToolRecord tool{};
    uint8_t exitCode = 0;
    test::QueueStages({Key(platform::VK_F1)});
    RunSinglePassDialog(s, pass, tool, exitCode, 1787, "Schlichten", kLastPassKind, false);
    test::FinishStages();
    EXPECT_EQ(exitCode, 8);
    EXPECT_EQ(pass.StrategyLetter, 'B');
    EXPECT_EQ(pass.CorrectionMode, 2);
    EXPECT_FLOAT_EQ(+tool.FrK, 1.0f);
}

// Every text the dialog writes, in German and in English: the labels stand whole and no
// text runs into the next one on its row.
TEST_F(ReliefPassDialogTest, NoTextIsCutOrRunsIntoTheNextInEitherLanguage) {
    // One text as it was written, placed in character cells rather than pixels.
    struct Written {
        int16_t column, row;
        std::string text;
    };
    // Static so that the lambda can fill it without a capture. It is cleared for each language, or
    // the German texts would be compared with the English ones.
    static std::vector<Written> written;
    SetTool(5, SizedTool(3.0f));
    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        test::UseMessagesOf(language);
        written.clear();
        CellTextWrittenTestSeam = [](int16_t column, int16_t row, const std::string& text) {
            written.push_back({column, row, text});
        };
        TReliefPasses s = Passes(5, -1, -1);
        // The dialog only has to be drawn once, so a right click closes it straight away.
        RunFull(s, false, {test::ClickAt(300, 300, script::Button::Right)});
        CellTextWrittenTestSeam = nullptr;
        // These labels are compared as whole strings, since a shortened label could still pass the
        // overlap check below.
        for (const int16_t label : {1799, 1800, 210}) {
            const std::string whole = GetMessageText(label, -39);
            EXPECT_TRUE(std::any_of(written.begin(), written.end(), [&](const Written& w) { return w.text == whole; }))
                << '"' << whole << "\" is not shown whole";
        }
        // What stands last at each place of a row; a text must end before the next begins.
        std::map<std::pair<int, int>, std::string> shown;
        // The key is row before column, so the map runs through each row from left to right. A
        // later text at the same place replaces the earlier one, as it does on the screen.
        for (const Written& w : written) shown[{w.row, w.column}] = w.text;
        for (auto it = shown.begin(); it != shown.end(); ++it) {
            const auto next = std::next(it);
            // The last text of a row has no neighbour to run into, and neither has the last one in
            // the map.
            if (next == shown.end() || next->first.first != it->first.first) continue;
            std::string text = it->second;
            while (!text.empty() && text.back() == ' ') text.pop_back();
            // Trailing blanks have been removed, because padding may reach under the next text. A
            // text of 10 characters at column 5 ends before column 15, so a neighbour may begin
            // exactly there.
            EXPECT_LE(it->first.second + static_cast<int>(text.size()), next->first.second)
                << '"' << text << "\" runs into \"" << next->second << '"';
        }
    }
}

// Every text the pass dialogs lay out, in German and in English, with and without boundary
// contours, each strategy and direction name in its cell and the single-pass dialogs with
// their titles: no text is cut or runs past its room (the labels before the first column,
// the pass names before the next column's picture, the names within their cells).
TEST_F(ReliefPassDialogTest, EveryTextOfTheDialogsFitsItsRoomInEitherLanguage) {
    // Static for the capture-free lambda. Layouts pile up over all the runs in one language and
    // are checked together at the end of it.
    static std::vector<TDialogText> laidOut;
    DialogLaidOutTestSeam = [](const TDialogLayout& layout) {
        laidOut.insert(laidOut.end(), layout.Texts.begin(), layout.Texts.end());
    };
    SetTool(5, SizedTool(3.0f));
    // Builds a new list of stages for each dialog, because a run uses up what was queued.
    const auto cancel = [] { return std::vector<UserStage>{test::ClickAt(300, 300, script::Button::Right)}; };
    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        test::UseMessagesOf(language);
        laidOut.clear();
        for (const bool contours : {false, true}) {
            const std::string letters = contours ? kClearingLetters : kLineLetters;
            // Each dialog shows three letters, one per pass, so the whole family passes through in
            // steps of three.
            for (size_t first = 0; first < letters.size(); first += 3) {
                TReliefPasses s = Passes(5, 5, 5);
                for (size_t c = 0; c < 3; ++c) {
                    // When the number of letters is not a multiple of three, the last letter fills
                    // the remaining columns; with 7 letters, the third dialog shows the seventh
                    // three times.
                    s.Passes[c].StrategyLetter = static_cast<uint8_t>(letters[std::min(first + c, letters.size() - 1)]);
                    // The middle pass gets the other direction, so both direction names are laid
                    // out next to each other.
                    s.Passes[c].DirectionLetter = c == 1 ? 'I' : 'A';
                }
                RunFull(s, contours, cancel());
            }
        }
        for (const uint8_t kind : {kFirstPassKind, kLastPassKind}) {
            TReliefPasses s = Passes(5, -1, 5);
            // The last-pass dialog edits the finishing pass at index 2, the first-pass dialog the
            // one at index 0.
            TReliefPassRecord pass = s.Passes[kind == kLastPassKind ? 2 : 0];
            TToolRecord tool{};
            uint8_t exitCode = 0;
            test::QueueStages(cancel());
            RunSinglePassDialog(s, pass, tool, exitCode, 1787,
                                GetMessageText(kind == kLastPassKind ? kMsgLastPassTitle : kMsgFirstPassTitle, -40),
                                kind, false);
            test::FinishStages();
        }
        // Confirms that the names were really laid out, since a text that never appears could not
        // be found too wide.
        for (const int16_t name : {688, 689, 690, 3775, 3780, 3794, 3770, 3771}) {
            const std::string whole = GetMessageText(name, -39);
            EXPECT_TRUE(
                std::any_of(laidOut.begin(), laidOut.end(), [&](const TDialogText& t) { return t.Text == whole; }))
                << '"' << whole << "\" was not laid out";
        }
        // Goes through what both kinds of dialog laid out and reports a text that is cut with the
        // width it needs and the width it has.
        for (const TDialogText& t : laidOut)
            EXPECT_FALSE(IsClipped(t)) << '"' << t.Text << "\" needs " << DialogTextWidth(t) << " pixels, has "
                                       << t.Right - t.Left;
    }
    DialogLaidOutTestSeam = nullptr;
}

// The pass is off and its tool record blank, so the cancel has to work without a valid set-up,
// with the same exit and error codes as in the full dialog.
TEST_F(ReliefPassDialogTest, TheRightButtonCancelsTheSinglePassDialog) {
    TReliefPasses s = Passes(-1, -1, -1);
    TReliefPassRecord pass = s.Passes[0];
    TToolRecord tool{};
    InitToolRecord(tool, 0);
    uint8_t exitCode = 0;
    test::QueueStages({test::ClickAt(300, 300, script::Button::Right)});
    RunSinglePassDialog(s, pass, tool, exitCode, 1788, "Schruppen", kFirstPassKind, false);
    test::FinishStages();
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(CalcErrorCode, 1);
}

}  // namespace
}  // namespace zevo

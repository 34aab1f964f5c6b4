/*
 * Exercises the choice of where a run starts, on one file of three tools whose record indexes and
 * path lengths are worked out above the fixture. The first group calls the stepping, picking and
 * length functions directly, mostly after At has set a record and a tool. The second drives the
 * whole panel with queued keys and clicks, and the third the start menu, where two seams stand in
 * for the menu and the tool list. The seams, the message language and the text watcher are shared
 * by the tests, so they are put back after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MachineSections.h"
#include "core/ProgramState.h"
#include "core/Messages.h"
#include "core/VectorChannels.h"
#include "machine/PathRunContext.h"
#include "machine/RunStartPoint.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "platform/TextsDrawn.h"
#include "support/DialogTestScript.h"
#include "support/LaidOutTexts.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::UserStage;

constexpr int kIdYes = 6;
constexpr int kIdOk = 1;
constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();

TVectorRecord R(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// Three tools of depth 1 (records in brackets):
//   tool 1 [0..17]:  header, 12 move (0,0), 13 (10,0), 14 (10,10), 15 move (20,0), 16 (30,0), 17 end
//   tool 2 [18..34]: header (op 150 at 22), 30 move (0,20), 31 (10,20), 32 move (0,30), 33 (40,30), 34 end
//   tool 3 [35..49]: header (op 150 at 39), 47 move (0,50), 48 (50,50), 49 end
// Path lengths from the file start (a contour's first cut adds the depth 1): 13 11,
// 14 21, 16 32, 31 43, 33 84, 48 135.
class RunStartPointTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        MouseButtons = 0;
        std::vector<TVectorRecord> file;
        const std::vector<std::vector<TVectorRecord>> bodies = {
            {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(11, 20, 0), R(10, 30, 0)},
            {R(11, 0, 20), R(10, 10, 20), R(11, 0, 30), R(10, 40, 30)},
            {R(11, 0, 50), R(10, 50, 50)}};
        // Block length is 12 header records, the body and one closing record: 12 + 5 + 1 = 18,
        // then 17 and 15. That is where the starts at 0, 18 and 35 come from, and adding a body
        // record shifts the indexes of the tools after it.
        for (uint16_t t = 0; t < 3; ++t) {
            const auto block = test::ToolPathBlock(t, test::MakeTool(static_cast<uint16_t>(t + 1), 0.1f, 1.0f), bodies[t]);
            file.insert(file.end(), block.begin(), block.end());
        }
        test::WriteRecordFile(Path("RUN.NCV"), file);
        context.PathFile = WorkFolder + "RUN.NCV";
        SurveyRunPathFile(context, false, 0);
    }
    void TearDown() override {
        FreePathRunContext(context);
        RunStartMenuTestSeam = RunChoiceMenu;
        ChooseRunToolTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // StartContour keeps its old value here, so the contour numbers the cases expect must come
    // from the function under test.
    void At(int32_t record, int16_t tool = 1) {
        context.StartRecord = record;
        context.StartTool = tool;
    }
    TPathRunContext context;
};

TEST_F(RunStartPointTest, TheFixtureHasTheRecordsTheCasesNameByIndex) {
    ASSERT_EQ(context.SurveyStatus, kSurveyUsable);
    ASSERT_EQ(context.ToolCount, 3);
    EXPECT_EQ(context.ToolStats[1].FirstRecord, 22);
    EXPECT_EQ(context.ToolStats[2].FirstRecord, 39);
    EXPECT_EQ(context.StartRecord, 12);
}

TEST_F(RunStartPointTest, SteppingMovesByPointContourAndLength) {
    // Buttons 4 and 5 step by length, 6 and 7 by point, 8 and 9 by contour; the even one goes
    // back, and step matters to 4 and 5. Forwards, reaching the length is enough: from 12, 10 mm
    // ends at 13. Backwards it must be exceeded: from 14, record 13 is exactly 10 mm away, so the
    // step goes on to 12. A length too long leaves the start alone going forwards but goes to the
    // tool's first path record going back.
    struct Case {
        const char* what;
        int32_t start;
        int button;
        float step;
        int32_t record;
        int32_t contour;
    } cases[] = {
        {"- Pos at the first path record (op 157 before)", 12, 6, 0, 12, 1},
        {"+ Pos", 12, 7, 0, 13, 1},
        {"+ Pos at the tool's last path record (op 9 after)", 16, 7, 0, 16, 2},
        {"- Pos", 14, 6, 0, 13, 1},
        {"+ Kont to the next contour", 13, 9, 0, 15, 2},
        {"+ Kont on the tool's last contour stays", 15, 9, 0, 15, 2},
        {"+ Kont inside the last contour stays", 16, 9, 0, 16, 2},
        {"- Kont to the start of the contour", 16, 8, 0, 15, 2},
        {"- Kont to the previous contour", 15, 8, 0, 12, 1},
        {"+ mm reaching the step exactly", 12, 5, 10, 13, 1},
        {"+ mm over two lines", 12, 5, 15, 14, 1},
        {"+ mm passes a move, which is no previous point", 13, 5, 15, 16, 2},
        {"+ mm beyond the tool's path stays", 12, 5, 1000, 12, 1},
        {"- mm passes the move", 16, 4, 10, 14, 1},
        {"- mm must exceed the step", 14, 4, 10, 12, 1},
        {"- mm beyond the tool start goes to its first path record", 14, 4, 1000, 12, 1},
    };
    for (const Case& c : cases) {
        At(c.start);
        StepRunStart(context, c.button, c.step);
        EXPECT_EQ(context.StartRecord, c.record) << c.what;
        EXPECT_EQ(context.StartContour, c.contour) << c.what;
    }
}

TEST_F(RunStartPointTest, TheContourRecountIsWithinTheStartTool) {
    At(33, 2);
    // Tool 2 has moves at 30 and 32, giving 2 for record 33; counting from the file start would
    // add those at 12 and 15 and give 4.
    RecountStartContour(context);
    EXPECT_EQ(context.StartContour, 2) << "tool 2's contours only";
    At(30, 2);
    RecountStartContour(context);
    EXPECT_EQ(context.StartContour, 1);
    // Record 5 is inside the header, before the first move at 12, so there is nothing to count and
    // the result is still 1.
    At(5, 1);
    RecountStartContour(context);
    EXPECT_EQ(context.StartContour, 1) << "an empty range counts as the first contour";
}

TEST_F(RunStartPointTest, APickFindsTheNearestSegmentOfTheStartTool) {
    // A segment is named by the record it ends at. (12, 5) is 2 from the line x = 10 and more than
    // 9 from the second contour, so 14 is found; (35, 0) lies past the end at (30, 0) and is 5
    // from it. (1, 1) is close to tool 1's first line, yet with tool 3 chosen the answer is 48. A
    // contour pick goes back from the segment to its move.
    struct Case {
        const char* what;
        int16_t tool;
        float x, y;
        bool contour;
        int32_t record;
        int32_t contourNumber;
    } cases[] = {
        {"point beside the vertical line", 1, 12, 5, false, 14, 1},
        {"point near the second contour", 1, 25, 1, false, 16, 2},
        {"contour pick gives the contour's move", 1, 25, 1, true, 15, 2},
        {"contour pick of the first contour", 1, 11, 6, true, 12, 1},
        {"beyond a segment's end the nearer end counts", 1, 35, 0, false, 16, 2},
        {"only the start tool's path is searched", 3, 1, 1, false, 48, 1},
        {"tool 2, second contour", 2, 20, 29, true, 32, 2},
    };
    for (const Case& c : cases) {
        At(12, c.tool);
        PickRunStart(context, c.x, c.y, c.contour);
        EXPECT_EQ(context.StartRecord, c.record) << c.what;
        EXPECT_EQ(context.StartContour, c.contourNumber) << c.what;
    }
}

TEST_F(RunStartPointTest, ATypedPathLengthFindsItsRecordAndTool) {
    // The first path point whose running length is at least the typed one is taken: 21 matches
    // record 14 exactly, 22 has to go on to 16 at 32, and 40 to 31 at 43. Length 0 gives 13 and
    // not the move at 12, because a move is not a path point here.
    struct Case {
        float length;
        int32_t record;
        int16_t tool;
        int32_t contour;
    } cases[] = {
        {0, 13, 1, 1}, {21, 14, 1, 1}, {22, 16, 1, 2}, {40, 31, 2, 1}, {84, 33, 2, 2},
        {1000000, 48, 3, 1},  // beyond the whole path: the file's last path point
    };
    for (const Case& c : cases) {
        At(12, 1);
        SetRunStartAtLength(context, c.length);
        EXPECT_EQ(context.StartRecord, c.record) << c.length;
        EXPECT_EQ(context.StartTool, c.tool) << c.length;
        EXPECT_EQ(context.StartContour, c.contour) << c.length;
    }
}

TEST_F(RunStartPointTest, PassesCountTheLevelsAboveTheDeepestPoint) {
    EXPECT_EQ(StartToolPasses(context), 1) << "every pass at the full depth";
    // Two levels above the depth of 1 add two passes to the final one: 0.25, 0.5 and 1. StartTool
    // counts from 1, so tool 1 is index 0.
    context.Tools[0].ExtraValues[0] = 0.25f;
    context.Tools[0].ExtraValues[1] = 0.5f;
    At(12, 1);
    EXPECT_EQ(StartToolPasses(context), 3);
}

// ---- The panel -------------------------------------------------------------------------------

TEST_F(RunStartPointTest, KeysStepAContourForwardAndOkKeepsIt) {
    test::QueueStages({test::Type('B'), test::Type('+'), test::Type('E')});
    EXPECT_TRUE(RunStartPointChooser(context));
    test::FinishStages();
    EXPECT_EQ(test::StagesLeft(), 0u);
    EXPECT_EQ(context.StartRecord, 15);
    EXPECT_EQ(context.StartContour, 2);
    EXPECT_EQ(context.EndRecord, kLargest);
}

TEST_F(RunStartPointTest, AHeldButtonRepeatsAfterItsFirstDelay) {
    const TScreenRect r = RunStartButtonRect(7);  // "+ Pos"
    const int x = (r.X1 + r.X2) / 2, y = (r.Y1 + r.Y2) / 2;
    // Starting at 12, the press goes to 13. At 500 ms nothing happens, at 900 ms the 800 ms delay
    // is over and 14 follows, and 60 ms more passes the 50 ms interval and gives 15.
    test::QueueStages({test::Press(x, y), test::Do([] { platform::AdvanceTestClock(500); }),
                       test::Do([] { platform::AdvanceTestClock(400); }),
                       test::Do([] { platform::AdvanceTestClock(60); }), test::Release(x, y), test::Type('E')});
    EXPECT_TRUE(RunStartPointChooser(context));
    test::FinishStages();
    EXPECT_EQ(context.StartRecord, 15) << "the press, then one repeat after 0.8 s and one 0.05 s later";
    EXPECT_EQ(context.StartContour, 2);
}

TEST_F(RunStartPointTest, CancelAfterYesReturnsToTheResetStart) {
    // The right click asks whether to cancel, and the answer has to be waiting before the panel
    // starts. By then two plus keys have moved the start, so a return to ResetRecord is a real
    // change.
    script::PushBoxAnswer(kIdYes);
    test::QueueStages({test::Type('P'), test::Type('+'), test::Type('+'),
                       test::ClickAt(400, 400, script::Button::Right)});
    EXPECT_FALSE(RunStartPointChooser(context));
    test::FinishStages();
    EXPECT_EQ(context.StartRecord, context.ResetRecord);
    EXPECT_EQ(context.StartContour, 1);
}

TEST_F(RunStartPointTest, ATypedLengthBeyondThePathStartsAtTheLastPathPoint) {
    std::vector<UserStage> stages = {test::Type('X')};
    // Twelve backspaces (code 8) empty the field before the digits; 999999 is far beyond the 135
    // of the whole path.
    for (UserStage s : test::Typed(std::string(12, 8) + "999999\r")) stages.push_back(s);
    stages.push_back(test::Type('E'));
    test::QueueStages(stages);
    EXPECT_TRUE(RunStartPointChooser(context));
    test::FinishStages();
    EXPECT_EQ(context.StartRecord, 48);
    EXPECT_EQ(context.StartTool, 3);
}

// The panel's words and the path length panel (opened by X, left with Esc) in each language.
TEST_F(RunStartPointTest, ThePanelSpeaksTheChosenLanguage) {
    const struct {
        const char* language;
        std::vector<std::string> texts;  // Windows code page
    } cases[] = {
        {"DE", {"Ab Startweg", "- Kont", "+ Kont", "Startweg [", "Fr\xE4sen ab Weg [mm]:"}},
        {"EN", {"From length", "- Cont", "+ Cont", "Start length [", "Mill from path [mm]:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        std::string drawn;
        // Texts are joined as they are drawn, so a caption drawn in several pieces is found too.
        // The lambda refers to the local string, so the watcher has to be removed before that
        // string goes out of scope.
        script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text; });
        test::QueueStages({test::Type('X'), test::Type(27), test::Type('E')});
        EXPECT_TRUE(RunStartPointChooser(context));
        test::FinishStages();
        script::SetTextDrawnWatcher({});
        for (const std::string& text : c.texts)
            EXPECT_NE(drawn.find(text), std::string::npos) << text << " in " << drawn;
    }
    test::UseMessagesOf("DE");
}

// The form of the tool and the pass names both counts whole in either language.
TEST_F(RunStartPointTest, TheToolAndPassFormNamesItsCountsWhole) {
    const struct {
        const char* language;
        std::string caption;  // the start of the first row; DOS code page
    } cases[] = {
        {"DE", "Werkzeug (3) Umriss in H\x94he ("},
        {"EN", "Tool (3) Outline at level ("},
    };
    test::LaidOutTexts texts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        texts.Clear();
        // W opens the form, 27 (Esc) leaves it and E closes the panel.
        test::QueueStages({test::Type('W'), test::Type(27), test::Type('E')});
        RunStartPointChooser(context);
        test::FinishStages();
        EXPECT_TRUE(std::any_of(texts.Texts().begin(), texts.Texts().end(),
                                [&](const TDialogText& t) { return t.Text.rfind(c.caption, 0) == 0; }));
    }
    test::UseMessagesOf("DE");
}

// ---- The start menu --------------------------------------------------------------------------

class ChooseRunStartTest : public RunStartPointTest {
protected:
    // Item is the menu choice and tool a zero-based index, so tool 1 selects the second tool. The
    // values go through statics because the lambdas here capture nothing, and they are assigned
    // separately since a static initialiser would run just once.
    void Choose(int16_t item, int16_t tool) {
        static int16_t menuItem, toolIndex;
        menuItem = item;
        toolIndex = tool;
        RunStartMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = menuItem; };
        ChooseRunToolTestSeam = [](int16_t, TToolRecord*, int16_t& index, int16_t, uint8_t) {
            index = toolIndex;
            return true;
        };
    }
    TMachineRecord machine{};
};

TEST_F(ChooseRunStartTest, ATwoToolRunsToTheRecordBeforeTheNextHeaderAndTheLastToTheEnd) {
    machine.MachineType = kMachineLangMcg;
    // FirstRecord of tool 3 is 39, a record inside its header, which itself begins at 35. The end
    // must therefore be 34 and not 38.
    Choose(2, 1);
    EXPECT_TRUE(ChooseRunStart(machine, context));
    EXPECT_EQ(context.StartTool, 2);
    EXPECT_EQ(context.StartRecord, 30);
    EXPECT_EQ(context.EndRecord, 34) << "the op-9 end of tool 2, before tool 3's header";
    Choose(2, 2);
    EXPECT_TRUE(ChooseRunStart(machine, context));
    EXPECT_EQ(context.StartTool, 3);
    EXPECT_EQ(context.StartRecord, 47);
    EXPECT_EQ(context.EndRecord, kLargest) << "the last tool runs to the end of the file";
}

TEST_F(ChooseRunStartTest, ACancelledMenuChangesNothing) {
    machine.MachineType = kMachineLangMcg;
    Choose(0, 2);
    At(14, 1);
    context.EndRecord = 20;
    EXPECT_FALSE(ChooseRunStart(machine, context));
    EXPECT_EQ(context.StartRecord, 14);
    EXPECT_EQ(context.EndRecord, 20);
    EXPECT_EQ(context.StartTool, 1);
}

// The menu hands its title and items whole to the menu, which widens for them.
TEST_F(ChooseRunStartTest, TheMenuShowsItsTextsWholeInEitherLanguage) {
    struct Case {
        const char* language;
        std::vector<std::string> texts;  // title, items 1 and 2; DOS code page
    };
    const Case cases[] = {
        {"DE", {"Programmstart ab", "Ab Position", "Ab Werkzeugobjekt"}},
        {"EN", {"Start the program from", "From position", "From tool object"}},
    };
    machine.MachineType = kMachineLangMcg;
    static std::vector<std::string> shown;
    RunStartMenuTestSeam = [](TChoiceMenu& menu) {
        shown = {menu.Title.str(), menu.Items[0].str(), menu.Items[1].str()};
        menu.Choice = 0;
    };
    for (const Case& c : cases) {
        test::UseMessagesOf(c.language);
        shown.clear();
        EXPECT_FALSE(ChooseRunStart(machine, context));
        EXPECT_EQ(shown, c.texts) << c.language;
    }
    test::UseMessagesOf("DE");
}

TEST_F(ChooseRunStartTest, AToolStartNeedsAUsableSurvey) {
    machine.MachineType = kMachineLangMcg;
    Choose(2, 2);
    // The tools are still loaded; the changed status by itself must stop the tool choice.
    context.SurveyStatus = kSurveyEmptyExtents;
    script::PushBoxAnswer(kIdOk);
    EXPECT_FALSE(ChooseRunStart(machine, context));
    EXPECT_EQ(context.StartTool, 1);
    EXPECT_FALSE(script::BoxesShown().empty()) << "message 42 is shown";
}

TEST_F(ChooseRunStartTest, ADeeperFEtInTheListRaisesTheDeepestPoint) {
    machine.MachineType = kMachineLangMcg;
    RunStartMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 2; };
    ChooseRunToolTestSeam = [](int16_t, TToolRecord* tools, int16_t& index, int16_t, uint8_t) {
        // The list may edit the tools as well as choose one. Raising FEt to 3 lifts this tool's
        // deepest point from 1 to 3, and the second tool keeps 1.
        tools[0].FEt = 3.0f;
        index = 0;
        return true;
    };
    script::PushBoxAnswer(kIdOk);  // the help page may answer with a box when it is missing
    EXPECT_TRUE(ChooseRunStart(machine, context));
    EXPECT_FLOAT_EQ(+context.ToolStats[0].MaxDepth, 3.0f);
    EXPECT_FLOAT_EQ(+context.ToolStats[1].MaxDepth, 1.0f);
    EXPECT_EQ(context.StartRecord, 12);
}

}  // namespace
}  // namespace zevo

/*
 * Drives the machine control window without a user and checks its menu, its refusals, its tool
 * list and the machine record it leaves in the parameter store. A hook replaces the window's wait
 * for a command: each wait takes the next scripted command, first queues the clicks and keys that
 * command will consume, then hands its code to the window. Tests store a machine record, run the
 * window on a small path file, and then read back the record, the boxes shown and the menu state.
 * Script, hooks and counters are globals, so the fixture resets them around each test.
 */
#include "machine/MachineControlWindow.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineErrors.h"
#include "machine/PathRun.h"
#include "machine/PathRunContext.h"
#include "machine/SerialLink.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "shell/MenuText.h"
#include "support/DialogTestScript.h"
#include "support/McgController.h"
#include "support/PtyPeer.h"
#include "support/RunMachines.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "text/WorkspaceMenus.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint32_t kStart = 100000;
constexpr int kIdOk = 1;
// The lowest code that ends the window: 9899 is ignored, while 9900 and 9950 both end it.
constexpr uint16_t kEnd = 9900;

TVectorRecord R(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// The commands the scripted user chooses in the window's menu, one per wait; each may
// first queue what the user does inside the command (clicks, keys, box answers).
struct ScriptedCommand {
    uint16_t code;
    std::function<void()> before;
};
// The hook is a plain function without arguments, so the command queue and the wait counter are
// shared with it as globals. SetUp clears both; a test that runs the window twice and counts waits
// must set Waits to 0 in between.
std::deque<ScriptedCommand> Commands;
int Waits = 0;

void NextCommand() {
    ++Waits;
    // Running out of commands is a test failure, but the end code is still supplied; otherwise the
    // window would go on asking and the test would never return.
    if (Commands.empty()) {
        ADD_FAILURE() << "the window waits for a command the test did not script";
        CommandCode = kEnd;
        return;
    }
    // Copied because pop_front destroys the queue's element, and its function still has to be
    // called afterwards.
    const ScriptedCommand c = Commands.front();
    Commands.pop_front();
    // Runs before the window sees the code, so the input is already queued when the command
    // starts. The code is set last, so nothing done in here can replace it.
    if (c.before) c.before();
    CommandCode = c.code;
}

// The middle of button `button` (from 1) of the window's button boxes on the 1024 x 768
// dialog screen: the box is centred, its six buttons (93 pixels wide) start 9 pixels in.
int ButtonX(int button) {
    // The left edge is rounded down to a multiple of 8. For a width of 1024: 512 - 288 = 224,
    // already a multiple, so button 1 is hit at 224 + 9 + 46 = 279 and button 2 at 372.
    const int x1 = std::max(0, (((ScreenWidth + 1) / 2 - 288) / 8) * 8);
    return x1 + 9 + (button - 1) * 93 + 46;
}
int ButtonY() {
    // For a height of 768: 384 / 16 = 24, less 12 is 12 rows of 16, less 32 gives 160, so the
    // click lands at y = 183. The lower limit of 24 only matters on small screens.
    const int tabRowTop = std::max(24, (((ScreenHeight + 1) / 2) / 16 - 12) * 16 - 32);
    return tabRowTop + 7 + 16;
}
void ClickButton(int button) { script::Click(script::Button::Left, ButtonX(button), ButtonY()); }
// The right button closes a box.
void CloseBox() { script::Click(script::Button::Right, ButtonX(1), ButtonY()); }

void Enters(int n) {
    for (int i = 0; i < n; ++i) script::TypeChar('\r');
}

// Replaces the text of the current form field and goes on with Enter unless last.
void Entry(const std::string& text, bool last = false) {
    script::TypeControlLetter('y');
    script::TypeText(text);
    if (!last) script::TypeChar('\r');
}

// Fixture for the window tests. Each test gets a fixed clock, opened message and menu texts, an
// empty command script and the hook installed; the machine record is left for the test to store.
class MachineControlWindowTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, kStart);
        test::StartDialogTest();
        OpenMessageFile();
        OpenMenuTextFile();
        // Queued input is handed over when the program waits for it, so a whole dialog can be
        // scripted before it opens. Tests that call script::Reset and then run the window set this
        // again.
        script::SetDeliverOnWait(true);
        script::MoveMouse(10, 700);
        MachineError = 0;
        Commands.clear();
        Waits = 0;
        WaitForCommandHook = NextCommand;
    }
    void TearDown() override {
        // The hook and the seams are globals that would otherwise stay in force for later tests.
        // The base class, set up first, is taken down last.
        WaitForCommandHook = nullptr;
        RunPreviewRapidTestSeam = nullptr;
        RunPreviewLineTestSeam = nullptr;
        ChooseRunToolTestSeam = nullptr;
        CloseSerialPort();
        ResetMachineDispatcher();
        CloseMenuTextFile();
        ProgramFolderTest::TearDown();
    }
    static void Store(const TMachineRecord& m) { WriteParamSection(kMachineSection, &m, sizeof m); }
    // Reads the section afresh, so a test sees what the window really wrote and not its own copy
    // of the record.
    static TMachineRecord Stored() {
        TMachineRecord m{};
        ReadParamSection(kMachineSection, &m, sizeof m);
        return m;
    }
    // A LANG MCG on the peer ready to run stored tool lengths, its end position (10, 20).
    static TMachineRecord Mcg() {
        TMachineRecord m = test::McgOnPeer();
        test::SetRunMachine(m);
        m.EndX = 10;
        m.EndY = 20;
        m.KeepPortOpen = 'N';
        m.MachineSetupDone = 1;
        m.LengthUnitFactor = 1.0f;
        return m;
    }
    // One tool (T 1, depth 1) cutting a square's three sides; the file's name.
    std::string OneToolFile() {
        TToolRecord t = test::MakeTool(1, 0.1f, 1.0f);
        t.Off = 0.5f;
        t.VXY = 1.2f;
        t.EVZ = 0.6f;
        t.Spd = 10000;
        t.Name = "Fraeser";
        test::WriteRecordFile(Path("RUN.NCV"),
                              test::ToolPathBlock(0, t, {R(11, 10, 10), R(10, 20, 10), R(10, 20, 20), R(10, 10, 20)}));
        return WorkFolder + "RUN.NCV";
    }
    // Checks the script from both sides: commands left over fail here, and a wait too many fails
    // in NextCommand. A type of -1 means none is given, and the stored machine type is used.
    static void Run(const std::string& file, int16_t type, std::vector<ScriptedCommand> commands) {
        Commands.assign(commands.begin(), commands.end());
        RunMachineControlWindow(file, type);
        EXPECT_TRUE(Commands.empty()) << Commands.size() << " scripted commands were not asked for";
    }
    static bool BoxShownWith(int16_t message) {
        // The message text is converted from the DOS code page first, because it is compared with
        // the box text as shown. A part of the box is enough, so several messages can be looked
        // for in one box.
        const std::string text = DosTextToAnsi(GetMessageText(message, -39));
        for (const auto& box : script::BoxesShown())
            if (box.text.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST(MachineTypeNameTest, EveryTypeHasItsName) {
    // Besides the named types, the table covers the unnamed number 1, the first number past the
    // end (11), and the extremes 255 and -1.
    const struct {
        int type;
        const char* name;
    } cases[] = {{0, "MIMAKI"},     {1, "undef"},      {2, "LANG MCG"},  {3, "DIN/ISO"},   {4, "vhf cnc750"},
                 {5, "Kuhlmann"},   {6, "PC - NC"},    {7, "isel CPM"},  {8, "Gravograph"}, {9, "Roland 3D"},
                 {10, "Roland 2D"}, {11, "undef"},     {255, "undef"},   {-1, "undef"}};
    for (const auto& c : cases) EXPECT_EQ(MachineTypeName(c.type), c.name) << c.type;
}

TEST_F(MachineControlWindowTest, CodesFrom9900EndTheWindowAndLowerOnesAreIgnored) {
    TMachineRecord m = Mcg();
    Store(m);
    const std::string file = OneToolFile();
    Run(file, -1, {{9899, nullptr}, {1, nullptr}, {3230, nullptr}, {kEnd, nullptr}});
    EXPECT_EQ(Waits, 4);
    // Indexing the first box is fine here, since gtest evaluates the streamed text only when the
    // check fails, and then a box exists.
    EXPECT_TRUE(script::BoxesShown().empty()) << script::BoxesShown()[0].text;
    EXPECT_EQ(LastStandInRoutine, nullptr);
    // The menu block of the window with the machine's name behind the first item's colon.
    EXPECT_EQ(CurrentMenuBlock, kMachineMenuBlock);
    EXPECT_NE(SideMenuCaptions[0].find(":LANG MCG"), std::string::npos) << SideMenuCaptions[0];
    const TMachineRecord s = Stored();
    // A byte comparison of the whole record, so a change to any field would show, not just to
    // those this test knows about.
    EXPECT_EQ(std::memcmp(&m, &s, sizeof m), 0) << "the window writes nothing itself";
    Waits = 0;
    Run(file, -1, {{9950, nullptr}});
    EXPECT_EQ(Waits, 1);
}

TEST_F(MachineControlWindowTest, AGivenTypeHoldsForTheWindowAndTheTypeChoiceIsNotOffered) {
    TMachineRecord m = Mcg();
    Store(m);
    const std::string file = OneToolFile();
    Run(file, kMachineVhf, {{3208, nullptr}, {kEnd, nullptr}});
    EXPECT_EQ(LastStandInRoutine, nullptr) << "the type chooser was called";
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_NE(SideMenuCaptions[0].find(":vhf cnc750"), std::string::npos) << SideMenuCaptions[0];
    // The given type is shown in the caption but not stored. The unary plus passes gtest a value
    // instead of a reference to the field, and a small integer then prints as a number.
    EXPECT_EQ(+Stored().MachineType, kMachineLangMcg);

    // Without a given type the chooser's menu comes up at the pointer (32 pixels above it,
    // items of 21 pixels below a caption of 24 and a margin of 4); Roland 3D, its sixth
    // item, is stored and named in the side menu.
    script::SetDeliverOnWait(false);
    script::MoveMouse(300, 300);
    PumpMessages();
    script::SetDeliverOnWait(true);
    // The menu's top is at 268 and its items start at 296; the sixth spans 401 to 421, so y = 411
    // is its middle.
    script::MoveMouse(312, 300 - 32 + 24 + 4 + 21 * 5 + 10);
    script::TypeChar('\r');
    Run(file, -1, {{3208, nullptr}, {kEnd, nullptr}});
    EXPECT_EQ(LastStandInRoutine, nullptr);
    EXPECT_EQ(+Stored().MachineType, kMachineRoland3D);
    EXPECT_NE(SideMenuCaptions[0].find(":Roland 3D"), std::string::npos) << SideMenuCaptions[0];
}

TEST_F(MachineControlWindowTest, TheMenuItemsFollowTheMachineType) {
    const struct {
        uint8_t type;
        bool setup, mcg;
    } cases[] = {
        {kMachineMimaki, true, false},     {kMachineLangMcg, true, true},      {kMachineDinIso, true, false},
        {kMachineVhf, false, false},       {kMachineKuhlmann, true, false},    {kMachinePcNc, true, false},
        {kMachineGravograph, false, false}, {kMachineRoland3D, false, false}, {kMachineRoland2D, false, false},
    };
    SelectMenuBlock(kMachineMenuBlock);
    for (const auto& c : cases) {
        SCOPED_TRACE(MachineTypeName(c.type));
        // Called directly, without a window, so the states are checked for each type on the block
        // selected above.
        SetMachineMenuStates(c.type);
        for (int item : {2, 4, 10}) EXPECT_EQ(SideMenuStates[item] != 0, c.setup) << item;
        EXPECT_EQ(SideMenuStates[14] != 0, c.mcg);
        EXPECT_NE(SideMenuStates[1], 0) << "the parameter item stays";
    }
}

TEST_F(MachineControlWindowTest, SetUpCommandsAreRefusedForMachinesWithoutSetUpAndBeforeTheGuidedSetUp) {
    const std::string file = OneToolFile();
    // The second case has both reasons for a refusal and expects 2443, so the machine type is
    // checked before the set-up flag.
    const struct {
        const char* what;
        uint8_t type;
        uint8_t setupDone;
        int16_t message;
    } cases[] = {
        {"vhf", kMachineVhf, 1, 2443},
        {"Roland 2D, even before the set-up", kMachineRoland2D, 0, 2443},
        {"LANG MCG before the set-up", kMachineLangMcg, 0, 1995},
    };
    for (const auto& c : cases) {
        for (uint16_t code : {3210, 3214}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(code));
            TMachineRecord m = Mcg();
            m.MachineType = c.type;
            m.MachineSetupDone = c.setupDone;
            Store(m);
            // Clears the previous round's boxes, so that the count of exactly one below belongs to
            // this command alone.
            script::Reset();
            script::SetDeliverOnWait(true);
            script::PushBoxAnswer(kIdOk);
            LastStandInRoutine = nullptr;
            Run(file, -1, {{code, nullptr}, {kEnd, nullptr}});
            ASSERT_EQ(script::BoxesShown().size(), 1u);
            EXPECT_TRUE(BoxShownWith(c.message)) << script::BoxesShown()[0].text;
            if (c.message == 2443) {
                EXPECT_TRUE(BoxShownWith(1605));
            } else {
                // All three messages must be in the one box, as the count above allows no second.
                EXPECT_TRUE(BoxShownWith(1996) && BoxShownWith(1997));
            }
            EXPECT_EQ(LastStandInRoutine, nullptr);
        }
    }
}

TEST_F(MachineControlWindowTest, AFileWithoutUsableSurveyOpensNoLoop) {
    Store(Mcg());
    const struct {
        const char* what;
        std::vector<TVectorRecord> records;
        int answer;  // of the one box the survey shows
    } cases[] = {
        {"paths without a tool header, the default tool declined", {R(11, 0, 0), R(10, 5, 5)}, 7},
        {"a tool header without a point", test::ToolPathBlock(0, test::MakeTool(1, 0.1f, 1.0f), {}), kIdOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        script::Reset();
        script::SetDeliverOnWait(true);
        test::WriteRecordFile(Path("BARE.NCV"), c.records);
        script::PushBoxAnswer(c.answer);
        Waits = 0;
        // Called directly instead of through Run, as no command may be asked for: the survey fails
        // and the window returns before its first wait.
        RunMachineControlWindow(WorkFolder + "BARE.NCV", -1);
        EXPECT_EQ(Waits, 0);
        EXPECT_EQ(script::BoxesShown().size(), 1u);
    }
}

TEST_F(MachineControlWindowTest, TheToolListReportsAnUnusableSurveyAndAChangedTool) {
    // Status -1 and other failures without the list.
    for (const auto& [status, message] : {std::pair<int16_t, int16_t>{-1, 840}, {-2, 42}, {-3, 42}}) {
        SCOPED_TRACE(status);
        script::Reset();
        script::PushBoxAnswer(kIdOk);
        TPathRunContext context;
        context.SurveyStatus = status;
        EditRunToolTable(context);
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        EXPECT_TRUE(BoxShownWith(message)) << script::BoxesShown()[0].text;
    }

    Store(Mcg());
    TPathRunContext context;
    context.PathFile = OneToolFile();
    SurveyRunPathFile(context, false, 0);
    ASSERT_EQ(context.SurveyStatus, kSurveyUsable);
    ASSERT_FLOAT_EQ(context.ToolStats[0].MaxDepth, 1.0f);
    // Static so that the captureless lambdas below can reach it; they could not use an ordinary
    // local.
    static int16_t lastShown;
    // Looked at only: no signal, the depth stays.
    script::Reset();
    ChooseRunToolTestSeam = [](int16_t title, TToolRecord*, int16_t&, int16_t last, uint8_t) {
        EXPECT_EQ(title, 1509);
        lastShown = last;
        return true;
    };
    EditRunToolTable(context);
    // The last index is 0 because the file holds a single tool.
    EXPECT_EQ(lastShown, 0);
    EXPECT_TRUE(script::BoxesShown().empty()) << "help was shown";
    // A deeper depth raises the surveyed maximum and is reported as a change (the help
    // topic, here the box that it is missing).
    ChooseRunToolTestSeam = [](int16_t, TToolRecord* tools, int16_t&, int16_t, uint8_t) {
        // The surveyed maximum goes from 1.0 to 2.5, as the new depth is larger.
        tools[0].FEt = 2.5f;
        return true;
    };
    script::PushBoxAnswer(kIdOk);
    EditRunToolTable(context);
    EXPECT_FLOAT_EQ(context.ToolStats[0].MaxDepth, 2.5f);
    EXPECT_EQ(script::BoxesShown().size(), 1u) << "no help on the change";
    // A new T number, a new name, a changed byte after the values: each is a change; a
    // shallower depth keeps the maximum.
    const std::vector<void (*)(TToolRecord&)> edits = {
        [](TToolRecord& t) { t.WSt = 7; },
        [](TToolRecord& t) { t.Name = "Anderer"; },
        [](TToolRecord& t) { reinterpret_cast<uint8_t*>(&t)[offsetof(TToolRecord, ExtraValues)] ^= 0x5A; },
        [](TToolRecord& t) { t.FEt = 0.5f; },
    };
    static void (*edit)(TToolRecord&);
    for (size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        script::Reset();
        script::PushBoxAnswer(kIdOk);
        edit = edits[i];
        ChooseRunToolTestSeam = [](int16_t, TToolRecord* tools, int16_t&, int16_t, uint8_t) {
            edit(tools[0]);
            return true;
        };
        EditRunToolTable(context);
        EXPECT_EQ(script::BoxesShown().size(), 1u) << "no help on the change";
    }
    EXPECT_FLOAT_EQ(context.ToolStats[0].MaxDepth, 2.5f);
    FreePathRunContext(context);
}

TEST_F(MachineControlWindowTest, ParameterAndClampMenusRunTheirPagesOnClicksAndStoreTheRecord) {
    TMachineRecord m = Mcg();
    m.MachineType = kMachineMimaki;  // the copy grid's rows 1 ... 7 and 9
    // The starting values differ from what is typed later (0 against 12, 'N' against 'J'), so the
    // checks at the end can pass only if the pages stored their input.
    m.SpindleSpeedCommands = 0;
    m.CopyGrid = 'N';
    m.RepeatCount = 0;
    m.CopiesX = m.CopiesY = 1;
    Store(m);
    const std::string file = OneToolFile();
    script::PushBoxAnswer(kIdOk);
    Run(file, -1,
        {{3209,
          [] {
              ClickButton(1);  // page 1: the spindle speed commands, the form taken
              Entry("12", true);
              script::PressKey(platform::VK_F1);
              CloseBox();
          }},
         {3211,
          [] {
              ClickButton(2);  // the copy grid: on, no repetitions
              script::TypeChar('j');
              Enters(7);
              script::TypeText("0");
              script::PressKey(platform::VK_F1);
              // The same place on the screen as button 1 of the first command; which page it opens
              // depends on the command that is running.
              ClickButton(1);  // the zero-point dialog: X of zero point 1, taken with F1
              script::TypeChar('\r');
              script::TypeText("12.5");
              script::PressKey(platform::VK_F1);
              CloseBox();
          }},
         {3209, [] { CloseBox(); }},  // nothing runs before a click
         {kEnd, nullptr}});
    const TMachineRecord s = Stored();
    EXPECT_EQ(+s.SpindleSpeedCommands, 12);
    // Typed as a small j, stored as a capital.
    EXPECT_EQ(+s.CopyGrid, 'J');
    EXPECT_EQ(+s.MachineType, kMachineMimaki);
    // The zero-point button ran the zero-point dialog, which stored its change.
    EXPECT_FLOAT_EQ(s.ZeroPoints[0].X, 12.5f);
    EXPECT_EQ(LastStandInRoutine, nullptr);
}

TEST_F(MachineControlWindowTest, RunAndPreviewFromTheWindowDriveTheMcgAndStoreItsEndPosition) {
    Store(Mcg());
    const std::string file = OneToolFile();
    test::PtyPeer peer;
    peer.AttachAs(1);
    test::McgController mcg;
    // Passed by reference, so the peer talks to this controller object and not to a copy of it.
    peer.AnswerWith(std::ref(mcg));
    static int previewLines;
    // A static keeps its value when the test is repeated in one process, so it is set to 0 on each
    // run.
    previewLines = 0;
    RunPreviewLineTestSeam = [](float, float, float) { ++previewLines; };
    RunPreviewRapidTestSeam = [](float, float, float) {};
    static std::string afterRun;
    static test::PtyPeer* peerOf;
    peerOf = &peer;
    Run(file, -1,
        {{3224, nullptr},
         {3226, [] { afterRun = peerOf->Settled(); }},
         {kEnd, nullptr}});
    // Must stop the test on failure, because back() on an empty string is undefined.
    ASSERT_GE(afterRun.size(), 4u);
    EXPECT_EQ(afterRun.substr(0, 4), std::string({'U', 'a', 1, 'b'}));
    EXPECT_EQ(afterRun.back(), 'T');
    EXPECT_EQ(peer.Settled(), afterRun) << "the preview sends nothing";
    EXPECT_GT(previewLines, 0);
    EXPECT_EQ(MachineError, 0);
    // The end position (10, 20) set in Mcg() must come back as the last position in the stored
    // record.
    EXPECT_FLOAT_EQ(+Stored().LastX, 10);
    EXPECT_FLOAT_EQ(+Stored().LastY, 20);
    EXPECT_EQ(ViewMode, 20);
}

}  // namespace
}  // namespace zevo

/*
 * Checks the MCG driver byte by byte against a simulated controller at the far end of a serial
 * line. A test calls the machine operations, the peer passes what arrives to mcg_ for an answer,
 * and Sent() hands back what was written since it was last asked, so a call with its result
 * dropped just discards earlier bytes. The driver keeps state between calls: the record behind
 * CurrentMcgState() with its flags and last speed settings, and MachineError, which stops further
 * sending once set. The screen tests add a seam that records texts as they are drawn, and they
 * switch the message language, which they set back to German at their end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/SystemServices.h"
#include "machine/MachineDispatcher.h"
#include "machine/McgDriver.h"
#include "machine/SerialLink.h"
#include "platform/Encoding.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/McgController.h"
#include "support/PtyPeer.h"
#include "support/ScreenTexts.h"
#include "support/SerialDriverFixture.h"
#include "support/TestSupport.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Appending one char at a time keeps zero bytes inside the string, where a C string literal would
// end at the first of them. The cast lets values above 127, such as 0xFF, stand for a single byte.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// What an open of a fresh state sends: start, parameters a 1 and b 5, speed code 127,
// speed source 1, the reset, dwell 100 and dwell 255.
const std::string kOpenBytes = Bytes({'U', 'a', 1, 'b', 5, '`', 127, 'f', '1', 'A', '0', 't', 100, 't', 255});

class McgDriverTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        // Passed by reference, not as a copy: the tests change fields of mcg_ after SetUp, and the
        // peer must answer from the changed object.
        peer_.AnswerWith(std::ref(mcg_));
        machine_ = test::McgOnPeer();
    }
    // Opens the driver and forgets what the open sent.
    void Open() {
        // A failed ASSERT in here leaves only Open, not the test that called it, so the test body
        // runs on with whatever state the driver has.
        OpenMachine(machine_, nullptr);
        ASSERT_EQ(MachineError, 0);
        ASSERT_EQ(peer_.Written(), kOpenBytes);
        peer_.ClearWritten();
    }
    // Plays the controller; its fields set the answers to polls, position reads and measuring
    // moves, and can make it fall silent.
    test::McgController mcg_;
    TMachineRecord machine_{};
};

TEST_F(McgDriverTest, TheFirstOpenResetsTheControllerAndLaterOpensDoNot) {
    Open();
    // Taken while the driver is open and compared again after the close, to show that closing
    // keeps the same record rather than making a new one.
    McgState* s = CurrentMcgState();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->FirstOpen, 0);
    EXPECT_EQ(s->Flags & kMcgTransfer, kMcgTransfer);
    EXPECT_NE(s->StatusPanel.SavedScreen, nullptr) << "the status panel shows";
    CloseMachine(machine_, 0);
    // Each g with its code switches one output off, five in all, and T ends the transfer. The
    // close sends them although no output was switched on before.
    EXPECT_EQ(Sent(), Bytes({'g', 0x30, 'g', 0x31, 'g', 0x38, 'g', 0x3C, 'g', 0x3D, 'T'}));
    EXPECT_EQ(MachineError, 0);
    EXPECT_FALSE(SerialPortOpen);
    ASSERT_EQ(CurrentMcgState(), s) << "the state outlives the close";
    EXPECT_EQ(s->StatusPanel.SavedScreen, nullptr);
    EXPECT_EQ(s->Flags, 0);

    // Spray, extraction and spindle speeds at the second open; no reset.
    machine_.AuxiliaryOutput1 = machine_.AuxiliaryOutput2 = 'J';
    // Both settings are needed before speed commands go out; without them a speed change sends
    // just its dwell, as the feed and speed test shows.
    machine_.SpindleSpeedCommands = 1;
    machine_.SpindleControl = 'J';
    OpenMachine(machine_, nullptr);
    // Against the first open, A and 0 are missing between the speed source and the dwell of 100.
    // New are the two h commands for spray and extraction and the speed command 128 with value 0,
    // all ahead of the final dwell of 255.
    EXPECT_EQ(Sent(), Bytes({'U', 'a', 1, 'b', 5, '`', 127, 'f', '1', 't', 100, 'h', 0x30, 'h', 0x38, 128, 0, 0, 't', 255}));
    EXPECT_EQ(s->Flags & (kMcgSpray | kMcgExtraction), kMcgSpray | kMcgExtraction);
    // With SendControllerInit every open resets.
    CloseMachine(machine_, 0);
    Sent();
    machine_.SendControllerInit = 'J';
    OpenMachine(machine_, nullptr);
    // Searched for instead of compared whole, because the outputs switched on above add their own
    // commands to this open.
    EXPECT_NE(Sent().find(Bytes({'f', '1', 'A', '0', 't', 100})), std::string::npos);
    EXPECT_TRUE(MachineSupportsFeature(machine_, kFeatureTeachIn));
    EXPECT_TRUE(MachineSupportsFeature(machine_, kFeatureToolMeasuring));
    EXPECT_FALSE(MachineSupportsFeature(machine_, 3));
}

// The low three bits of a relative command give the falling axes: 4 for X, 2 for Y, 1 for Z. Short
// moves start from 0x18 with one byte an axis, so X falling is 0x1C and Z falling 0x19; long moves
// start from 0x28 with two bytes an axis, high byte first, so Y falling is 0x2A. The distances
// themselves are sent without a sign.
TEST_F(McgDriverTest, MovesAreSentInStepsAsAbsoluteAndRelativeCommands) {
    Open();
    struct Case {
        const char* name;
        float x, y, z;  // mm at 0.01 mm a step, from the origin
        std::string sent;
    };
    // A distance of 300 steps no longer fits one byte and goes out as 1, 44 (256 + 44). 700 mm are
    // 70,000 steps, more than the 65,535 two bytes can hold, so the move becomes two of 35,000
    // (0x88B8), with the 10 steps of Y halved to 5 each.
    const Case cases[] = {
        {"short, X falling", -0.40f, 0.03f, 0, Bytes({0x1C, 40, 3, 0})},
        {"split in two long moves", 700.0f, 0.10f, 0, Bytes({0x28, 0x88, 0xB8, 0, 5, 0, 0, 0x28, 0x88, 0xB8, 0, 5, 0, 0})},
        {"65,536 steps: two of 32,768", 655.36f, 0, 0, Bytes({0x28, 0x80, 0, 0, 0, 0, 0, 0x28, 0x80, 0, 0, 0, 0, 0})},
        {"65,535 steps: one", 655.35f, 0, 0, Bytes({0x28, 0xFF, 0xFF, 0, 0, 0, 0})},
        {"long, Y falling", 3.0f, -0.02f, 0, Bytes({0x2A, 1, 44, 0, 2, 0, 0})},
        {"Z falling", 0, 0, -0.05f, Bytes({0x19, 0, 0, 5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Relative commands depend on the last position, so each case starts again from the
        // origin; the bytes of this rapid are then dropped.
        MoveMachine(machine_, true, 0, 0, 0);
        Sent();
        MoveMachine(machine_, false, c.x, c.y, c.z);
        EXPECT_EQ(Sent(), c.sent);
    }
    // A rapid: speed source 1 and code 127 again after a feed, then the absolute move.
    SetFeedXY(machine_, 14.0f);
    Sent();
    MoveMachine(machine_, true, -0.01f, 0, 0);
    // Absolute positions take three bytes an axis, high byte first, in two's complement: -0.01 mm
    // is -1 step, hence three times 0xFF.
    EXPECT_EQ(Sent(), Bytes({'f', '1', '`', 127, '0', 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    // 1e6 mm would be 100 million steps. X stops at 0x7FFFFF (8,388,607) and Y at 0x800001, which
    // is -8,388,607, so the range is the same on both sides. No speed commands come first, since
    // the rapid before has already set them.
    MoveMachine(machine_, true, 1e6f, -1e6f, 0);
    EXPECT_EQ(Sent(), Bytes({'0', 0x7F, 0xFF, 0xFF, 0x80, 0, 1, 0, 0, 0})) << "held at the 24-bit range";
    EXPECT_EQ(MachineError, 0);
}

// The speed code grows with feed divided by step size and is held between 1 and 127. The driver
// remembers the source and code it sent last, which is why the checks depend on the order of the
// calls.
TEST_F(McgDriverTest, FeedsSpeedsOutputsAndDwellsSendTheirCommandsOnce) {
    EXPECT_EQ(McgSpeedCode(14.0f, 0.001f), 64) << "63.5 to even";
    EXPECT_EQ(McgSpeedCode(1000.0f, 0.01f), 127);
    EXPECT_EQ(McgSpeedCode(0.001f, 0.01f), 1);
    Open();
    machine_.StepX = 0.001f;
    SetFeedXY(machine_, 14.0f);
    EXPECT_EQ(Sent(), Bytes({'f', '2', '`', 64}));
    SetFeedXY(machine_, 14.0f);
    EXPECT_EQ(Sent(), "") << "the same feed again sends nothing";
    SetFeedZ(machine_, 14.0f);
    // Z still has its step of 0.01 mm, ten times that of X here, so the same feed gives a tenth of
    // the code: 6.35, rounded to 6. The source changes from 2 to 0 along with it.
    EXPECT_EQ(Sent(), Bytes({'f', '0', '`', 6}));

    // A dwell command holds at most 255, so longer times are split: 0.6 becomes 600, sent as 255 +
    // 255 + 90.
    machine_.SpindleDwell = 0.6f;
    SetSpindleSpeed(machine_, 23456);
    EXPECT_EQ(Sent(), Bytes({'t', 255, 't', 255, 't', 90})) << "no speed commands: the dwell only";
    machine_.SpindleDwell = 0;
    machine_.SpindleSpeedCommands = 1;
    machine_.SpindleControl = 'J';
    SetSpindleSpeed(machine_, 23456);
    // The speed travels in hundreds, high byte first, with the rest cut off: 23456 gives 234
    // (0xEA), not 235.
    EXPECT_EQ(Sent(), Bytes({128, 0, 0xEA}));
    SetSpindleSpeed(machine_, 60000);
    EXPECT_EQ(Sent(), Bytes({128, 0x01, 0xF4})) << "the command's 50,000 limit";

    struct OutputCase {
        float mode, output;
        std::string sent;
    };
    // Mode 1 switches on with h, mode 2 off with g, and mode 3 sends the output number plus 2
    // after the brace. The codes of modes 1 and 2 do not simply count up with the output number: 0
    // is 0x32, while 14 is 0x30. The cases with an empty text are numbers or modes that are
    // refused without a byte.
    const OutputCase outputs[] = {
        {3, 3, Bytes({'{', 5})}, {3, 5, Bytes({'{', 7})}, {3, 6, ""}, {1, 0, Bytes({'h', 0x32})},
        {2, 14, Bytes({'g', 0x30})}, {1, 17, ""}, {1, -1, ""}, {4, 1, ""},
    };
    for (const OutputCase& o : outputs) {
        SetMachineOutput(machine_, o.mode, o.output);
        EXPECT_EQ(Sent(), o.sent) << "mode " << o.mode << ", output " << o.output;
    }
}

// Spindle and clamp lock each other out through the flags in the driver's state, so the same call
// sends different bytes depending on what ran before it.
TEST_F(McgDriverTest, SpindleClampAndSuspendFollowTheFlags) {
    Open();
    // Used as it stands, unlike the spindle dwell: 300 goes out as 255 + 45 after each clamp
    // movement.
    machine_.ClampDwell = 300;
    // The reference stays usable for the whole test because the driver is not closed in it and the
    // state record is kept.
    McgState& s = *CurrentMcgState();
    SwitchSpindleOn(machine_);
    EXPECT_EQ(Sent(), Bytes({'h', 0x3C, 'h', 0x3D}));
    ReleaseMachineTool(machine_);
    // The running spindle is switched off before the clamp opens with h 0x31, and the dwell comes
    // last to give the clamp its time.
    EXPECT_EQ(Sent(), Bytes({'g', 0x3C, 'g', 0x3D, 'h', 0x31, 't', 255, 't', 45}));
    SwitchSpindleOn(machine_);
    EXPECT_EQ(Sent(), "") << "no spindle while the clamp is open";
    ClampMachineTool(machine_);
    // Closing the clamp does not bring the spindle back; it has to be switched on again, as
    // happens below.
    EXPECT_EQ(Sent(), Bytes({'g', 0x31, 't', 255, 't', 45}));

    // Suspend: ready poll, spindle off, flap opened; resume puts them back.
    machine_.ToolChangeFlap = 'J';
    SwitchSpindleOn(machine_);
    Sent();
    SuspendMachineOutputs(machine_);
    // The poll l comes first, so the outputs change only after the controller has reported ready.
    // The flap uses two outputs, 0x32 and 0x37, followed by a dwell of 500 (255 + 245).
    EXPECT_EQ(Sent(), Bytes({'l', 'g', 0x3C, 'g', 0x3D, 'h', 0x32, 'h', 0x37, 't', 255, 't', 245}));
    EXPECT_EQ(s.Flags & (kMcgSpindle | kMcgFlapOpen), kMcgFlapOpen);
    EXPECT_TRUE(script::BoxesShown().empty());
    ResumeMachineOutputs(machine_);
    // Resuming runs in the order spindle on, then flap closed, and sends no poll and no dwell.
    EXPECT_EQ(Sent(), Bytes({'h', 0x3C, 'h', 0x3D, 'g', 0x32, 'g', 0x37}));
    EXPECT_EQ(s.Flags & (kMcgSpindle | kMcgFlapOpen), kMcgSpindle);

    // With the clamp open the suspend ends with error message 58.
    ReleaseMachineTool(machine_);
    Sent();
    // Queued before the call, because the message box opens inside it and needs its answer there.
    script::PushBoxAnswer(1);
    SuspendMachineOutputs(machine_);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(58, -40)), std::string::npos);
}

// The texts written into text cells, in order.
struct CellText {
    // Position in character cells, not pixels; the tests below convert the panel's pixel corners
    // to compare with it.
    int column, row;
    std::string text;
};
// Global because the recording function is a plain function with no object to write into. Each run
// clears it before setting the seam, so texts of an earlier language do not count.
std::vector<CellText> g_cellTexts;
// Keeps the text as the driver drew it, padding and DOS characters included; length checks need
// the padding, and the comparison converts the characters later.
void RecordCellText(int16_t column, int16_t row, const std::string& text) {
    g_cellTexts.push_back({column, row, text});
}

// The switch rows of the status panel speak the language of the message file: as the
// operations switch each state on and off, every row shows its two texts, as long as each
// other (the one drawn covers the one before) and inside the panel's face.
TEST_F(McgDriverTest, TheStatusPanelShowsEachSwitchStateInTheLanguageOfTheMessages) {
    struct Row {
        const char* germanOn;
        const char* germanOff;
        const char* englishOn;
        const char* englishOff;
    };
    // The order is that of the panel: entry i is looked up i cells below the first row, so entries
    // must not be rearranged here alone.
    const Row rows[] = {
        {"\u00dcbertrag. ein", "\u00dcbertrag. aus", "Transfer on", "Transfer off"},
        {"Spindel ein", "Spindel aus", "Spindle on", "Spindle off"},
        {"Entspann. ein", "Entspann. aus", "Tool release on", "Tool release off"},
        {"WW-Klappe auf", "WW-Klappe zu", "Tool flap open", "Tool flap closed"},
        {"Joy-Stick ein", "Joy-Stick aus", "Joystick on", "Joystick off"},
        {"Spr\u00fchen ein", "Spr\u00fchen aus", "Spray on", "Spray off"},
        {"Absaugung ein", "Absaugung aus", "Extraction on", "Extraction off"},
        {"Messfahrt akt", "Messfahrt aus", "Measuring on", "Measuring off"},
        {"Warte auf MCG", "MCG bereit", "Waiting for MCG", "MCG ready"},
    };
    // Without these options the spray, extraction and flap rows would have no change of state to
    // show.
    machine_.AuxiliaryOutput1 = machine_.AuxiliaryOutput2 = 'J';
    machine_.ToolChangeFlap = 'J';
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "German");
        test::UseMessagesOf(english ? "EN" : "DE");
        g_cellTexts.clear();
        // Set before the open, since the panel is first drawn there with its off texts.
        CellTextWrittenTestSeam = RecordCellText;
        // Built with every switch off, then transfer, spray and extraction on.
        OpenMachine(machine_, nullptr);
        ASSERT_EQ(MachineError, 0);
        const TPopupPanel& panel = CurrentMcgState()->StatusPanel;
        // Turns pixels into cells of 8 by 16. The values are copied out while the panel is still
        // up, as the close takes it down before the texts are checked.
        const int column = panel.X1 / 8 + 4, firstRow = panel.Y1 / 16 + 2, right = panel.X2 - 2;
        // The suspend has to come before the tool release: with the clamp open it would end in
        // error message 58 and a box that has no answer queued.
        SwitchSpindleOn(machine_);
        SuspendMachineOutputs(machine_);  // waiting for the controller, the flap opened
        ReleaseMachineTool(machine_);
        MeasureToolLength(machine_);
        BeginTeachIn(machine_);
        EndTeachIn(machine_);
        CloseMachine(machine_, 0);
        // Taken out before the checks, so that a failing one cannot leave the recorder in place
        // for later drawing.
        CellTextWrittenTestSeam = nullptr;
        EXPECT_EQ(MachineError, 0);

        for (size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            // Sets, because a row is redrawn several times: repeats fall together, and what
            // remains must be exactly the on and the off text.
            std::set<std::string> texts;
            std::set<size_t> lengths;
            for (const CellText& w : g_cellTexts) {
                if (w.column != column || w.row != firstRow + static_cast<int>(i)) continue;
                // The last pixel a text covers: 14 characters from column 10 reach 8 * 10 + 8 * 14
                // - 1 = 191.
                EXPECT_LE(8 * w.column + 8 * static_cast<int>(w.text.size()) - 1, right)
                    << w.text << " runs over the panel's edge";
                // Drawn texts are in the DOS code page and the expected ones in UTF-8, so the way
                // leads over the Windows code page to make umlauts comparable.
                std::string shown = platform::WindowsToUtf8(DosTextToAnsi(w.text));
                // Drops the blanks that pad the shorter text. For a text of nothing but blanks the
                // search gives npos, and npos + 1 wraps to 0, which empties the string.
                shown.erase(shown.find_last_not_of(' ') + 1);
                texts.insert(shown);
                // The length with its padding, unlike the trimmed text above. Were the on and off
                // texts of different length, the shorter would leave the end of the longer one on
                // the screen.
                lengths.insert(w.text.size());
            }
            const Row& r = rows[i];
            EXPECT_EQ(texts, (english ? std::set<std::string>{r.englishOn, r.englishOff}
                                      : std::set<std::string>{r.germanOn, r.germanOff}));
            EXPECT_EQ(lengths.size(), 1u) << "the on and off texts drawn as long as each other";
        }
    }
    test::UseMessagesOf("DE");
}

// The speed source's row names each source in the language of the message file, the four
// texts as long as each other: the open's rapid source, the Z and XY feeds and the measuring
// move's source.
TEST_F(McgDriverTest, TheSpeedSourceRowNamesEachSourceInTheLanguageOfTheMessages) {
    const struct {
        const char* language;
        std::set<std::string> sources;
    } cases[] = {
        {"DE", {"Poti Z", "Poti A", "Poti E1", "Poti E2"}},
        {"EN", {"Pot Z", "Pot A", "Pot E1", "Pot E2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        g_cellTexts.clear();
        CellTextWrittenTestSeam = RecordCellText;
        OpenMachine(machine_, nullptr);
        ASSERT_EQ(MachineError, 0);
        const TPopupPanel& panel = CurrentMcgState()->StatusPanel;
        // The source row lies directly below the nine switch rows, hence the 9 added to the first
        // of them.
        const int column = panel.X1 / 8 + 4, sourceRow = panel.Y1 / 16 + 2 + 9, right = panel.X2 - 2;
        // Z and XY feeds use different sources, and together with the open's and the measuring
        // move's they bring up all four names. Leaving out one of these calls would leave the set
        // one name short.
        SetMcgFeedZ(machine_, 10);
        SetMcgFeedXY(machine_, 10);
        MeasureToolLength(machine_);
        CloseMachine(machine_, 0);
        CellTextWrittenTestSeam = nullptr;
        EXPECT_EQ(MachineError, 0);

        std::set<std::string> texts;
        std::set<size_t> lengths;
        for (const CellText& w : g_cellTexts) {
            if (w.column != column || w.row != sourceRow) continue;
            EXPECT_LE(8 * w.column + 8 * static_cast<int>(w.text.size()) - 1, right) << w.text;
            std::string shown = platform::WindowsToUtf8(DosTextToAnsi(w.text));
            shown.erase(shown.find_last_not_of(' ') + 1);
            texts.insert(shown);
            lengths.insert(w.text.size());
        }
        EXPECT_EQ(texts, c.sources);
        EXPECT_EQ(lengths.size(), 1u) << "the four texts drawn as long as each other";
    }
    test::UseMessagesOf("DE");
}

TEST_F(McgDriverTest, TheReadyPollRepeatsUntilTheControllerIsReady) {
    Open();
    // One character answers one poll. The first three are not the ready sign, so the driver asks
    // again, and the $ at the fourth poll ends the wait.
    mcg_.pollAnswers = "x!?$";
    EXPECT_TRUE(McgWaitReady());
    // Exactly four, because the open sends no poll of its own.
    EXPECT_EQ(mcg_.polls, 4);
    EXPECT_EQ(CurrentMcgState()->Flags & kMcgWaiting, 0);
}

TEST_F(McgDriverTest, PositionsAndMeasuringCountsAreRead) {
    Open();
    mcg_.position = test::McgController::Position(-40, 8388607, -8388607);
    // Starts at 1, so that a read which left the variables alone could not pass for a result.
    int32_t x = 1, y = 1, z = 1;
    ASSERT_TRUE(McgReadPosition(x, y, z));
    EXPECT_EQ(x, -40);
    EXPECT_EQ(y, 8388607);
    EXPECT_EQ(z, -8388607);

    mcg_.position = test::McgController::Position(1234, -5, 0);
    float fx = 0, fy = 0;
    int16_t failures = 2;
    EXPECT_TRUE(ReadTeachInPosition(machine_, fx, fy, failures));
    EXPECT_FLOAT_EQ(fx, 12.34f);
    EXPECT_FLOAT_EQ(fy, -0.05f);
    // A successful read takes the count of failures down from 2 to 1.
    EXPECT_EQ(failures, 1);

    machine_.MeasureX = 10, machine_.MeasureY = 20, machine_.MeasureZ = 5, machine_.MeasureFeed = 0.6f;
    // Counted in steps, so 1234 at 0.01 mm a step is 12.34 mm.
    mcg_.measured = 1234;
    Sent();
    EXPECT_FLOAT_EQ(MeasureToolLength(machine_), 12.34f);
    // Kept in a variable because asking Sent() a second time would find nothing.
    const std::string sent = Sent();
    // Compares just the last 16 bytes, the end of the measuring run. The absolute move goes to X
    // 1000 steps (0x03E8, 10 mm), Y 2000 steps (0x07D0, 20 mm) and Z 0, so the tool is raised
    // above the measuring point.
    EXPECT_EQ(sent.substr(sent.size() - 16), Bytes({'7', '3', 'f', '1', '`', 127, '0', 0, 3, 0xE8, 0, 7, 0xD0, 0, 0, 0}))
        << "the count, '3' and back to Z 0";
    mcg_.measured = 0;
    EXPECT_FLOAT_EQ(MeasureToolLength(machine_), 0.0f);
    mcg_.measured = 250;
    EXPECT_FLOAT_EQ(ProbeMachineZ(machine_, 1, 2, 3), 2.5f);
    EXPECT_EQ(MachineError, 0);
}

TEST_F(McgDriverTest, APositionAnswerThatBreaksOffEndsInAnInterfaceErrorAndNothingMoreIsSent) {
    Open();
    mcg_.position = test::McgController::Position(100, 200, 300);
    // The controller stops after five bytes, in the middle of the three coordinates.
    mcg_.positionBytes = 5;
    int32_t x = 1, y = 1, z = 1;
    EXPECT_FALSE(McgReadPosition(x, y, z));
    // The variables started at 1, so the zeros show that a failed read clears all three axes
    // rather than handing out those already received.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    // MachineError holds two codes: the kind of error in the low byte and the cause reported by
    // the serial link in the high byte.
    EXPECT_EQ(MachineError & 255, kMachineErrorInterface);
    EXPECT_EQ(MachineError >> 8, kSerialTimeOut);
    Sent();
    MoveMachine(machine_, false, 5, 5, 5);
    SwitchSpindleOn(machine_);
    EXPECT_EQ(Sent(), "") << "no byte after the error";
    // The close after an error sends neither the outputs off nor the end.
    CloseMachine(machine_, 0);
    EXPECT_EQ(Sent(), "");
    EXPECT_FALSE(SerialPortOpen);
}

TEST_F(McgDriverTest, EscapeEndsAReadyWaitOnASilentController) {
    Open();
    mcg_.silent = true;
    // McgWaitReady does not return while the controller is silent, so the key press and the answer
    // to the question must be scheduled to arrive during the wait, 50 ms in.
    platform::AtTestTick(GetTickCountMs() + 50, [] {
        script::TypeChar(27);
        script::PushBoxAnswer(test::kIdYes);
    });
    EXPECT_FALSE(McgWaitReady());
    // The same packing as for a time-out, with giving up as the cause in the high byte.
    EXPECT_EQ(MachineError, static_cast<int16_t>(kSerialReadGivenUp * 256 + kMachineErrorInterface));
    Sent();
    CloseMachine(machine_, 0);
    // Giving up counts as an error like any other, so the close leaves out the output and end
    // commands.
    EXPECT_EQ(Sent(), "");
}

TEST_F(McgDriverTest, ProbingStepsFinerUntilTheContactIsFoundWithinAThousandth) {
    // The contact closes once the probe reaches 2.3456 mm below the start (Z grows
    // downwards); the controller reads the inputs after each step's move.
    machine_.StepZ = 0.0001f;
    // At 0.0001 mm a step this is 2.3456 mm, which lies within the first maximum of 10 mm and
    // beyond the second of 1.5 mm.
    mcg_.contactZ = 23456;
    float x = 0, y = 0, z = 0;
    // Probes along Z from the start point 1, 2, 0. The test has not opened the driver beforehand,
    // and the second probing works on the port the first one closed, so probing does its own
    // opening.
    McgProbeAlong(true, 0, machine_, x, y, z, 1, 2, 0, 0, 10);
    EXPECT_EQ(MachineError, 0);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_NEAR(z, 2.3456, 0.001);
    // Allows one step of 0.0001 mm for rounding. Together with the check above, the result must
    // lie from 2.3455 to 2.3466, on the side where the contact is closed.
    EXPECT_GE(z, 2.3456 - 1e-4) << "the touched point is one with contact";
    EXPECT_FALSE(SerialPortOpen) << "the probing closes the driver";

    // Nothing within the maximum: the start comes back and the status line says so.
    McgProbeAlong(true, 3, machine_, x, y, z, 1, 2, 0, 0, 1.5f);
    EXPECT_EQ(MachineError, 0);
    EXPECT_FLOAT_EQ(z, 0) << "no touched point beyond the maximum";
}

TEST_F(McgDriverTest, TheStateIsFreedAtExitAndByAnotherMachineType) {
    Open();
    CloseMachine(machine_, 0);
    ASSERT_NE(CurrentMcgState(), nullptr);
    FreeMcgDriverState();
    EXPECT_EQ(MachineDriverState, nullptr);
    FreeMcgDriverState();  // nothing left: nothing happens
    // Drops the bytes of the close; Open compares everything written and would fail on them.
    Sent();
    // Open expects the full sequence with the reset, which proves that a fresh state was made
    // after the old one was freed.
    Open();
    CloseMachine(machine_, 0);
    // Starts from the same settings, so that the machine type is what makes the dispatcher drop
    // the MCG state.
    TMachineRecord other = machine_;
    other.MachineType = kMachineIsel;
    OpenMachine(other, nullptr);
    EXPECT_EQ(CurrentMcgState(), nullptr);
}

// The texts of the probing moves and the input test, each shown on the controller answering
// as a real one does.
struct McgScreen {
    const char* name;
    // Brings up the text, with the controller and the machine record handed in by the test that
    // runs the table.
    std::function<void(test::McgController&, const TMachineRecord&)> show;
    const char* german;  // Windows code page
    const char* english;
};

// The controller stops answering at the second read of its inputs, and the user gives up
// waiting with Escape.
void SilentAtTheSecondRead(test::McgController& mcg) {
    // Static because the hook below runs long after this function has returned, when an ordinary
    // local would be gone. It is reset on each call, as the table runs once for each language.
    static int reads;
    reads = 0;
    mcg.touches = [&mcg](int32_t, int32_t, int32_t) {
        if (++reads == 2) {
            mcg.silent = true;
            // Typed at the moment the answers stop, so the read that now waits in vain finds the
            // key and asks whether to give up.
            script::TypeChar(27);
        }
        // Reports no contact, so probing goes on to the next read.
        return false;
    };
    script::PushBoxAnswer(platform::IDYES);
}

// The user presses Escape while the controller's inputs are read the third time, and
// confirms it.
void EscapeAtTheThirdRead(test::McgController& mcg) {
    static int reads;
    reads = 0;
    mcg.touches = [](int32_t, int32_t, int32_t) {
        // Two reads pass first, giving the input test time to draw the inputs before it is ended.
        if (++reads == 3) script::TypeChar(27);
        return false;
    };
    script::PushBoxAnswer(platform::IDYES);
}

// Starts at 10, 5, 2 along X. The resulting point is dropped, as the callers look only at the
// texts on the screen.
void ProbeAlongX(const TMachineRecord& m, float maximum) {
    float x = 0, y = 0, z = 0;
    McgProbeAlong(false, 0, m, x, y, z, 10, 5, 2, 0, maximum);
}

// The literal with \xFC is split because a hex escape takes in every hex digit that follows, and
// "be" would become part of it. The contact texts keep their blanks: "contact" is padded to the
// ten characters of "no contact", so that one covers the other.
const McgScreen kMcgScreens[] = {
    {"probing beyond the travel", [](test::McgController&, const TMachineRecord& m) { ProbeAlongX(m, 1.5f); },
     "Me\xDFweg wurde \xFC" "berschritten!", "Probing distance exceeded!"},
    {"probing without an answer",
     [](test::McgController& mcg, const TMachineRecord& m) {
         SilentAtTheSecondRead(mcg);
         ProbeAlongX(m, 20);
     },
     "Schnittstellenfehler!", "Interface error!"},
    {"input test",
     [](test::McgController& mcg, const TMachineRecord& m) {
         EscapeAtTheThirdRead(mcg);
         TestMcgInputs(m);
     },
     "Teste MCG-Schalteing\xE4nge E7..E0 - Abbruch mit Esc-Taste",
     "Testing the MCG inputs E7..E0 - Cancel with the Esc key"},
    {"input test, inputs read",
     [](test::McgController& mcg, const TMachineRecord& m) {
         EscapeAtTheThirdRead(mcg);
         // Bits 7 and 0 set, shown with E7 on the left as 10000001.
         mcg.inputs = 0x81;
         TestMcgInputs(m);
     },
     "10000001 Kontakt     ", "10000001 contact   "},
    {"input test, no answer from the inputs",
     [](test::McgController& mcg, const TMachineRecord& m) {
         EscapeAtTheThirdRead(mcg);
         mcg.inputs = 255;
         TestMcgInputs(m);
     },
     "11111111 kein Kontakt", "11111111 no contact"},
};

TEST_F(McgDriverTest, TheProbingAndInputTestTextsFollowTheLanguage) {
    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        test::UseMessagesOf(language);
        test::ExpectEachScreenInTheLanguage<McgScreen>(kMcgScreens, std::string(language) == "EN",
                                                       [&](const McgScreen& s) {
                                                           // Clears the hooks and answers of the previous
                                                           // entry. Assigning in place matters: the peer holds
                                                           // a reference to this very object.
                                                           mcg_ = test::McgController{};
                                                           // The entry without an answer leaves an interface
                                                           // error behind, and with it set the next entry's
                                                           // commands would not be sent.
                                                           MachineError = 0;
                                                           s.show(mcg_, machine_);
                                                           return std::string();
                                                       });
    }
    test::UseMessagesOf("DE");
}

}  // namespace
}  // namespace zevo

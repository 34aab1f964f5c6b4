// The scale workspace: its scale files, the record that passes between two visits and two
// runs, and the label editor's pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/TextSections.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "signs/DistanceScales.h"
#include "signs/ScaleLabelEditor.h"
#include "signs/ScaleWorkspace.h"
#include "support/DialogTestScript.h"
#include "support/FixtureTables.h"
#include "support/LaidOutTexts.h"
#include "support/TestSupport.h"
#include "text/WorkspaceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

namespace script = platform::script;

// A copy of a field of a packed record (the checks take their arguments by reference).
#define V(field) ([&] { const auto copy = (field); return copy; }())

// The commands the scripted user chooses, one per wait; each may first act on the
// workspace as a dialog would (the label texts typed, for one).
struct ScriptedCommand {
    // Stored in CommandCode only after the action below has returned, so the action cannot change
    // which command is delivered.
    uint16_t code;
    // May be null when a command needs no preparation. As a plain function pointer it takes only
    // lambdas without captures, which is why actions leave their results in globals or statics
    // rather than in locals of the test.
    void (*before)();
};
// Consumed from the front, one entry per wait. SetUp empties it, so entries a failed test left
// over cannot leak into the next one.
std::deque<ScriptedCommand> Commands;

// Takes the place of the real wait through WaitForCommandHook. When the script has run out it
// records a failure without ending the test and still sets a code, so the waiting loop gets a new
// command instead of the previous one again.
void NextCommand() {
    if (Commands.empty()) {
        ADD_FAILURE() << "the workspace waits for a command the test did not script";
        CommandCode = 9997;
        return;
    }
    // Copied rather than referenced, because pop_front destroys the element at the front.
    const ScriptedCommand c = Commands.front();
    Commands.pop_front();
    // Runs before the code is delivered, so it sees the state the previous command left behind.
    // Tests rely on this: an action attached to one command observes the result of the command
    // before it.
    if (c.before != nullptr) c.before();
    CommandCode = c.code;
}

// Filled by scripted actions during a visit, because the label buffer is gone once the workspace
// returns. The -1 can be no label count, so an action that never ran shows up in the check.
int16_t LabelsOnEntry = -1;
std::string FirstTextOnEntry;
uint8_t FirstDirectionOnEntry = 0;

// Gives each test the dialog screen, layer 1, factory parameters and a scripted source of
// commands. Tests that run the workspace or the label editor must fill Commands first; tests that
// drive a panel directly queue user stages instead.
class ScaleWorkspaceTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        CurrentLayer = 1;
        LoadParamStore();  // the factory settings
        Commands.clear();
        // Installed last, after the queue has been emptied, so no wait can be answered from an
        // older script.
        WaitForCommandHook = NextCommand;
    }
    void TearDown() override {
        // The hook is a global that outlives the fixture object, so it is taken out before the
        // base class tears down the rest.
        WaitForCommandHook = nullptr;
        ProgramFolderTest::TearDown();
    }

    // A ruler of length 20 with marks every 10, all labelled: 3 labels with texts.
    void ThreeLabelRuler() {
        // Starting from the section's record keeps the result independent of what ScaleState held
        // before. Its steps are 10, 5 and 1; clearing the last two leaves only the labelled kind,
        // so length 20 gives marks at 0, 10 and 20.
        ReadScaleStateFromSection(ScaleState);
        ScaleState.RulerLength = 20;
        ScaleState.MarkKinds[1].Step = 0;
        ScaleState.MarkKinds[2].Step = 0;
        ScaleState.OriginX = 12.5f;
        ScaleLabels = std::make_unique<TScaleLabelBuffer>();
        FillDefaultScaleLabels(*ScaleLabels);
        ScaleKind = 1;
        // The label count comes from drawing: the preview places the labels and sets LineCount.
        // Changing the length or the steps without drawing again would leave the old count in the
        // header.
        DrawScalePreview();
        // A fatal assertion leaves only this helper, not the calling test. The texts below would
        // then stay unset and the caller would go on to fail in its own checks.
        ASSERT_EQ(V(ScaleLabels->Header.LineCount), 3);
        ScaleLabels->Labels[0].Text = "0";
        ScaleLabels->Labels[1].Text = "1";
        ScaleLabels->Labels[2].Text = "2";
        // Deliberately not 'P', so that tests which read the labels back can tell that the
        // direction was replaced on the way.
        ScaleLabels->Labels[1].Direction = 'N';
    }
};

// ---- The record --------------------------------------------------------------------------------

TEST_F(ScaleWorkspaceTest, TheRecordStandsInSection4WithItsDefaults) {
    TScaleState s{};
    ReadScaleStateFromSection(s);
    EXPECT_EQ(V(s.RulerLength), 100);
    EXPECT_EQ(V(s.RulerMarkPosition), 'O');
    EXPECT_EQ(V(s.DialRadius), 50);
    EXPECT_EQ(V(s.DialStart), 180);
    EXPECT_EQ(V(s.DialMarkPosition), 'A');
    const float steps[5] = {10, 5, 1, 0, 0}, lengths[5] = {8, 5, 3.5f, 3.5f, 3.5f};
    // Kinds 3 and 4 have a step of 0, which means not in use, yet still carry a length and a
    // shape. Only kind 0 is labelled.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(V(s.MarkKinds[k].Step), steps[k]) << k;
        EXPECT_EQ(V(s.MarkKinds[k].Length), lengths[k]) << k;
        EXPECT_EQ(V(s.MarkKinds[k].Shape), 1) << k;
        EXPECT_EQ(V(s.MarkKinds[k].Label), k == 0 ? 'J' : 'N') << k;
    }
    EXPECT_EQ(V(s.LabelDistance), 10);
    EXPECT_EQ(V(s.LabelDirection), 'N');
    EXPECT_EQ(V(s.LabelOrientation), 'H');
    EXPECT_EQ(V(s.NumberStart), 1);
    EXPECT_EQ(V(s.NumberStep), 1);
    EXPECT_EQ(V(s.Function), 0);
    EXPECT_EQ(V(s.ArcsineDivisions), 1);
    // The numbering of the label editor reads the same bytes as the section's 115 and 119.
    s.NumberStart = -20;
    s.NumberStep = 15;
    // Written through the scale record and read back through TSignDefaults, so the check fails if
    // either structure moves its numbering fields away from the shared bytes.
    WriteScaleStateToSection(s);
    TSignDefaults d{};
    ReadParamSection(kSignDefaultsSection, &d, sizeof d);
    EXPECT_EQ(V(d.Values115[0]), -20);
    EXPECT_EQ(V(d.Values115[1]), 15);
}

// ---- Scale files --------------------------------------------------------------------------------

TEST_F(ScaleWorkspaceTest, AScaleFileOfThreeLabelsReadsBackEqual) {
    ThreeLabelRuler();
    const TScaleState saved = ScaleState;
    const std::string name = Path("RULER.SKA");
    ASSERT_TRUE(SaveScaleFile(name));
    const std::vector<uint8_t> bytes = test::ReadFileBytes(name);
    // 121 bytes of record, 379 bytes of sign header and three labels of 160 bytes: 121 + 379 + 3 *
    // 160 = 980.
    ASSERT_EQ(bytes.size(), 980u);
    // Two-byte values are put together low byte first, so the check pins the byte order in the
    // file as well as the value.
    EXPECT_EQ(bytes[114] | bytes[115] << 8, 440);
    // This byte carries the scale kind, 1 for the ruler; the dial test below finds 2 in the same
    // place.
    EXPECT_EQ(bytes[116], 1);
    // The label count stands 35 bytes into the sign header, which itself starts at byte 121.
    EXPECT_EQ(bytes[121 + 35] | bytes[121 + 36] << 8, 3);
    // The text of the second label: 500 bytes before the labels, 160 for the first one, then
    // offset 57, where a length byte precedes the characters. The literal is split because "\x011"
    // would be read as a single hex escape.
    EXPECT_EQ(std::memcmp(bytes.data() + 500 + 160 + 57, "\x01" "1", 2), 0);
    EXPECT_FALSE(test::PosixFileExists(name + "~")) << "the temporary was renamed";

    // Length and texts are spoiled in memory, so the values checked after the load can only have
    // come from the file.
    ScaleState.RulerLength = 77;
    for (TTextLine& l : ScaleLabels->Labels) l.Text = "";
    ASSERT_TRUE(LoadScaleFile(name));
    EXPECT_EQ(V(ScaleState.RulerLength), 20);
    EXPECT_EQ(V(ScaleState.OriginX), V(saved.OriginX));
    EXPECT_EQ(std::memcmp(&ScaleState.MarkKinds, &saved.MarkKinds, sizeof saved.MarkKinds), 0);
    EXPECT_EQ(ScaleLabels->Labels[0].Text.str(), "0");
    EXPECT_EQ(ScaleLabels->Labels[2].Text.str(), "2");
    // ThreeLabelRuler set 'N' here, so the direction does not survive the round trip unchanged.
    EXPECT_EQ(V(ScaleLabels->Labels[1].Direction), 'P') << "read back as 'P'";
    EXPECT_TRUE(ScaleLabels->Labels[3].Text.empty());
    EXPECT_EQ(test::ReadFileBytes(Path("HS07.TMP")).size(), 980u) << "the work file holds the loaded scale";
}

// A label keeps the angle of its mark (radians) where a sign line keeps its line spacing: a
// negative angle reads back as written, one that is no number as 0.
TEST_F(ScaleWorkspaceTest, ALabelReadsBackTheAngleOfItsMark) {
    ThreeLabelRuler();
    const std::string name = Path("ANGLES.SKA");
    ASSERT_TRUE(SaveScaleFile(name));
    // The labels stand behind the record (121 bytes) and the sign header (379 bytes).
    std::vector<uint8_t> bytes = test::ReadFileBytes(name);
    ASSERT_EQ(bytes.size(), 980u);
    const float angles[3] = {-0.5f, 0.25f, NAN};
    // Offset 53 within a 160-byte label is LineSpacing. The bytes are copied with memcpy because
    // the offset is not aligned for a float.
    for (size_t i = 0; i < 3; ++i) std::memcpy(bytes.data() + 500 + 160 * i + 53, &angles[i], 4);
    test::WriteFileBytes(name, bytes);
    TScaleState s{};
    auto labels = std::make_unique<TScaleLabelBuffer>();
    FillDefaultScaleLabels(*labels);
    // Reads into a local record and buffer, so the labels checked below cannot be leftovers from
    // ThreeLabelRuler.
    ASSERT_EQ(ReadScaleFile(name, s, *labels, true), ScaleFileResult::Read);
    // -0.5 and 0.25 are exact in binary, so plain equality is enough here.
    EXPECT_EQ(V(labels->Labels[0].LineSpacing), -0.5f);
    EXPECT_EQ(V(labels->Labels[1].LineSpacing), 0.25f);
    EXPECT_EQ(V(labels->Labels[2].LineSpacing), 0.0f);
    EXPECT_EQ(labels->Labels[1].Text.str(), "1");
}

TEST_F(ScaleWorkspaceTest, ADialFileSwitchesToTheDial) {
    ThreeLabelRuler();
    // Only the kind is switched; the labels are still the three the ruler preview placed.
    ScaleKind = 2;
    const std::string name = Path("DIAL.SKA");
    ASSERT_TRUE(SaveScaleFile(name));
    EXPECT_EQ(test::ReadFileBytes(name)[116], 2);
    // Set back to the ruler so that the load has to change it, and the menu block with it.
    ScaleKind = 1;
    ASSERT_TRUE(LoadScaleFile(name));
    EXPECT_EQ(ScaleKind, 2);
    EXPECT_EQ(ScaleMenuBlock, kScaleDialMenuBlock);
}

TEST_F(ScaleWorkspaceTest, AFileThatDoesNotFitTheLayoutIsRefusedAndNothingChanges) {
    ThreeLabelRuler();
    const TScaleState before = ScaleState;
    const std::vector<uint8_t> work = {1, 2, 3};
    // Three bytes no scale could produce, so any write to the work file during a refused load
    // would show.
    test::WriteFileBytes(Path("HS07.TMP"), work);
    // 700 leaves 200 bytes after the 500 in front of the labels, which is no whole number of
    // 160-byte labels; 499 is one byte short of those 500; 0 is an empty file.
    for (const size_t size : {700u, 499u, 0u}) {
        std::vector<uint8_t> bytes(size, 0x41);
        test::WriteFileBytes(Path("BAD.SKA"), bytes);
        // The list of boxes grows over the rounds, so each round compares against its own starting
        // count.
        const size_t boxes = script::BoxesShown().size();
        // The answer must be queued beforehand, because the box is shown and answered inside
        // LoadScaleFile.
        script::PushBoxAnswer(1);
        EXPECT_FALSE(LoadScaleFile(Path("BAD.SKA"))) << size;
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1) << "message 2042";
        // The whole record is compared byte by byte, so a load that took over some fields before
        // refusing would be noticed.
        EXPECT_EQ(std::memcmp(&ScaleState, &before, sizeof before), 0);
        EXPECT_EQ(V(ScaleLabels->Header.LineCount), 3);
        EXPECT_EQ(ScaleLabels->Labels[1].Text.str(), "1");
        EXPECT_EQ(test::ReadFileBytes(Path("HS07.TMP")), work);
    }
}

TEST_F(ScaleWorkspaceTest, TheLabelCountIsHeldToWhatTheFileHoldsAnd400) {
    TScaleState s{};
    auto labels = std::make_unique<TScaleLabelBuffer>();
    FillDefaultScaleLabels(*labels);
    const struct {
        int16_t count;
        size_t records;
        int16_t read;
    } cases[] = {{30000, 3, 3}, {-5, 2, 0}, {2, 3, 2}, {401, 401, 400}};
    // The smallest limit wins: 30000 claimed with 3 stored gives 3, -5 gives 0, 2 claimed with 3
    // stored stays 2, and 401 stored is cut to the 400 labels the buffer holds.
    for (const auto& c : cases) {
        // All other bytes stay zero, so the record itself also carries values out of range, such
        // as the arcsine divisions checked at the end of the round.
        std::vector<uint8_t> bytes(500 + c.records * 160, 0);
        std::memcpy(bytes.data() + 121 + 35, &c.count, 2);
        for (size_t i = 0; i < c.records; ++i) {
            bytes[500 + i * 160 + 57] = 1;
            bytes[500 + i * 160 + 58] = 'X';
            // Four 0xFF bytes form a float that is NaN; offset 22 is the label's Height.
            bytes[500 + i * 160 + 22] = 0xFF;  // a height that is no number
            bytes[500 + i * 160 + 23] = 0xFF;
            bytes[500 + i * 160 + 24] = 0xFF;
            bytes[500 + i * 160 + 25] = 0xFF;
        }
        test::WriteFileBytes(Path("C.SKA"), bytes);
        ASSERT_EQ(ReadScaleFile(Path("C.SKA"), s, *labels, true), ScaleFileResult::Read) << c.count;
        EXPECT_EQ(V(labels->Header.LineCount), c.read) << c.count;
        // With a count of 0 no label was taken from the file, so there is no repaired height to
        // look at.
        if (c.read > 0) {
            EXPECT_EQ(V(labels->Labels[0].Height), 10) << "a damaged field is repaired";
        }
        // The file holds 0 here; reading raises it to 1, the same value as the default.
        EXPECT_EQ(V(s.ArcsineDivisions), 1);
    }
}

// ---- Visits --------------------------------------------------------------------------------------

TEST_F(ScaleWorkspaceTest, LeavingAndEnteringAgainKeepsTheScaleAndItsLabelTexts) {
    // The edits are made at the first wait, inside the visit, because only then does the label
    // buffer exist. Command 9900 then leaves the workspace.
    Commands = {{9900, [] {
                     ScaleState.RulerLength = 30;
                     ScaleLabels->Labels[0].Text = "zero";
                     ScaleLabels->Labels[0].Direction = 'N';
                 }}};
    RunScaleWorkspace(1);
    // With the buffer gone, the texts seen on the second visit must have come from the work file,
    // not from memory.
    EXPECT_FALSE(ScaleLabels) << "the label buffer is freed";
    TScaleState stored{};
    ReadScaleStateFromSection(stored);
    EXPECT_EQ(V(stored.RulerLength), 30) << "the record passes to the next run through section 4";

    Commands = {{9900, [] {
                     LabelsOnEntry = ScaleLabels->Header.LineCount;
                     FirstTextOnEntry = ScaleLabels->Labels[0].Text.str();
                     FirstDirectionOnEntry = ScaleLabels->Labels[0].Direction;
                 }}};
    RunScaleWorkspace(1);
    // The stored length of 30 with a labelled mark every 10 gives labels at 0, 10, 20 and 30.
    EXPECT_EQ(LabelsOnEntry, 4);
    EXPECT_EQ(FirstTextOnEntry, "zero");
    // Set to 'N' on the first visit and found as 'P', the same change a saved scale file shows.
    EXPECT_EQ(FirstDirectionOnEntry, 'P');

    // A new run of the program starts without the work file: default labels.
    Commands = {{9900, [] { FirstTextOnEntry = ScaleLabels->Labels[0].Text.str(); }}};
    // Deleting the work file is what makes the next entry look like a new run. FirstTextOnEntry
    // still holds "zero" from the previous visit, so the empty text below proves the action ran
    // and saw fresh labels.
    DeleteFileIfExists(WorkFilePath(kScaleWorkFile));
    RunScaleWorkspace(1);
    EXPECT_EQ(FirstTextOnEntry, "");
}

TEST_F(ScaleWorkspaceTest, WritingTheScaleEndsTheWorkspaceWithMarksAndLabelsInTheLayer) {
    // Command 1529 writes the scale and ends the visit by itself, so no 9900 follows; if the
    // workspace waited once more, NextCommand would report it.
    Commands = {{1529, [] {
                     ScaleState.RulerLength = 20;
                     ScaleLabels->Labels[0].Text = "0";
                 }}};
    RunScaleWorkspace(1);
    EXPECT_EQ(CommandCode, 9901);
    const std::vector<TVectorRecord> records = LoadVectorRecords(LayerFileName(1));
    int contours = 0;
    // Adds one for each record whose Op is 11.
    for (const TVectorRecord& r : records) contours += r.Op == 11;
    // Length 20 at the finest default step of 1 gives marks at 0 to 20, which is 21; the steps of
    // 10 and 5 fall on the same places. Any contour beyond those has to come from the label "0".
    EXPECT_GT(contours, 21) << "21 marks and the outline of the label";
    EXPECT_EQ(LayerRecordCount[1], static_cast<int32_t>(records.size()));
}

TEST_F(ScaleWorkspaceTest, TheLengthStepsByTheFinestKindInUse) {
    TScaleState s{};
    ReadScaleStateFromSection(s);
    // The steps are 10, 5, 1, 0 and 0. Taking the plain minimum would give 0, so unused kinds must
    // be skipped.
    EXPECT_EQ(FinestScaleStep(s), 1);
    s.MarkKinds[4].Step = 0.25f;
    EXPECT_EQ(FinestScaleStep(s), 0.25f);
    for (auto& k : s.MarkKinds) k.Step = 0;
    // With no kind in use the result falls back to 1, never to a step of 0 that could not move the
    // length.
    EXPECT_EQ(FinestScaleStep(s), 1);
}

// The step dialog is named by its menu row up to the colon (kept when asked), whole.
TEST_F(ScaleWorkspaceTest, TheStepDialogShowsItsMenuCaptionWhole) {
    const struct {
        const char* menuCaption;
        bool keepColon;
        const char* shown;
    } cases[] = {
        {"Length of the ruler:", false, "Length of the ruler"},
        {"Length of the ruler:", true, "Length of the ruler:"},
        {"Angle", false, "Angle"},
    };
    // Static so that the hook's lambda can read it without a capture while each round changes it.
    static std::string menuCaption;
    test::LaidOutTexts told;
    MenuItemCaptionHook = [](int) { return menuCaption; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        menuCaption = c.menuCaption;
        told.Clear();
        // Esc closes the dialog at once, since the test is only about the text laid out when it
        // opens; the call then returns result 3.
        test::QueueStages({test::Type(27)});
        EXPECT_EQ(EditScaleStepValue(4, c.keepColon, 10, 0, 100, 1, [](float) {}).Result, 3);
        test::FinishStages();
        ASSERT_EQ(told.Texts().size(), 1u);
        EXPECT_EQ(told.Texts().front().Text, c.shown);
        EXPECT_FALSE(IsClipped(told.Texts().front()));
    }
    // Both hooks are globals, so they are cleared for the tests that follow.
    MenuItemCaptionHook = nullptr;
    DialogLaidOutTestSeam = nullptr;
}

// ---- The label editor ----------------------------------------------------------------------------

TEST_F(ScaleWorkspaceTest, NumberingTakesTheWholeValue) {
    auto labels = std::make_unique<TScaleLabelBuffer>();
    FillDefaultScaleLabels(*labels);
    // Each text is start + i * step. 40000 does not fit a signed 16-bit number, and the last case
    // reaches 499999995, which still fits 32 bits, so shortened arithmetic would show in the
    // texts.
    const struct {
        int32_t start, step;
        std::vector<std::string> texts;
    } cases[] = {
        {-20, 15, {"-20", "-5", "10", "25", "40"}},
        {40000, 1, {"40000", "40001", "40002", "40003", "40004"}},
        {99999999, 99999999, {"99999999", "199999998", "299999997", "399999996", "499999995"}},
    };
    for (const auto& c : cases) {
        labels->Header.LineCount = 5;
        NumberScaleLabelTexts(*labels, c.start, c.step);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(labels->Labels[i].Text.str(), c.texts[i]) << c.start;
        // Label 5 is the first one beyond LineCount, so it must stay untouched.
        EXPECT_TRUE(labels->Labels[5].Text.empty()) << "only the placed labels";
    }
}

TEST_F(ScaleWorkspaceTest, AValueSetOnALabelAlsoGoesToTheLabelsWithoutText) {
    auto labels = std::make_unique<TScaleLabelBuffer>();
    FillDefaultScaleLabels(*labels);
    labels->Labels[0].Text = "A";
    labels->Labels[2].Text = "C";
    // Label 0 is the one being set; label 1 and label 399, the last in the buffer, follow because
    // they are empty, while label 2 has a text of its own.
    SetScaleLabelValue(*labels, 0, ScaleLabelValue::Height, 4.5f);
    EXPECT_EQ(V(labels->Labels[0].Height), 4.5f);
    EXPECT_EQ(V(labels->Labels[1].Height), 4.5f);
    EXPECT_EQ(V(labels->Labels[2].Height), 10) << "a label with text keeps its height";
    EXPECT_EQ(V(labels->Labels[399].Height), 4.5f);

    labels->Labels[0].Slant = 7;
    labels->Labels[0].Layer = 3;
    labels->Labels[0].Kind = 'B';
    // Unlike setting a single value, this copy also reaches labels that have text, so label 2 now
    // takes over all three attributes.
    CopyScaleLabelAttributes(*labels, 0);
    EXPECT_EQ(V(labels->Labels[2].Slant), 7);
    EXPECT_EQ(V(labels->Labels[2].Layer), 3);
    EXPECT_EQ(V(labels->Labels[2].Kind), 'B');
    EXPECT_EQ(labels->Labels[2].Text.str(), "C") << "texts stay";
}

TEST_F(ScaleWorkspaceTest, TheEditorStepsOnlyWithinThePlacedLabels) {
    ThreeLabelRuler();
    static int16_t seen[4];
    // 1345 steps back and 1346 steps forward. Each action runs before its own command, so seen[0]
    // shows the effect of 1345, seen[1] that of the first 1346, and seen[3] that of the third,
    // giving 0, 1, 2, 2.
    Commands = {{1345, nullptr},
                {1346, [] { seen[0] = CurrentScaleLabel; }},
                {1346, [] { seen[1] = CurrentScaleLabel; }},
                {1346, [] { seen[2] = CurrentScaleLabel; }},
                {9900, [] { seen[3] = CurrentScaleLabel; }}};
    RunScaleLabelEditor(*ScaleLabels, ScaleState);
    EXPECT_EQ(seen[0], 0) << "previous on the first does nothing";
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[2], 2);
    EXPECT_EQ(seen[3], 2) << "next on the last does nothing";
    // The editor uses up the 9900 that ended it, so the code does not reach the caller as a second
    // request to leave.
    EXPECT_EQ(CommandCode, 0);

    // The queue is empty by now, so if the editor opened despite having no labels, its first wait
    // would fail in NextCommand.
    ScaleLabels->Header.LineCount = 0;
    script::PushBoxAnswer(1);
    RunScaleLabelEditor(*ScaleLabels, ScaleState);
    ASSERT_EQ(script::BoxesShown().size(), 1u) << "no labels: message 78 and no editor";
    EXPECT_TRUE(Commands.empty());
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// The broken scale files and tables of tests/fixtures/broken/scales, each read both ways.
TEST_F(ScaleWorkspaceTest, BrokenScaleFilesAndTablesGiveTheirExpectedResults) {
    // Each row gives a file name, either "refused" or the expected label count, and the number of
    // distance rows the same bytes yield when read as a table.
    const int cases =
        test::ForEachFixtureRow(test::FixturePath("broken/scales/expected.txt"), [&](std::istringstream& fields) {
            std::string name, scale;
            size_t rows = 0;
            fields >> name >> scale >> rows;
            SCOPED_TRACE(name);
            const std::string path = test::FixturePath("broken/scales/" + name);
            TScaleState s{};
            auto labels = std::make_unique<TScaleLabelBuffer>();
            FillDefaultScaleLabels(*labels);
            const ScaleFileResult result = ReadScaleFile(path, s, *labels, true);
            if (scale == "refused") {
                EXPECT_EQ(result, ScaleFileResult::Refused);
                EXPECT_EQ(V(labels->Header.LineCount), 0);
            } else {
                ASSERT_EQ(result, ScaleFileResult::Read);
                EXPECT_EQ(V(labels->Header.LineCount), std::stoi(scale));
                EXPECT_GE(V(s.ArcsineDivisions), 1);
                // Whatever the file held, each label that is counted must come out as a usable
                // text line with direction 'P'.
                for (int i = 0; i < labels->Header.LineCount; ++i) {
                    EXPECT_FALSE(IsInvalidTextLine(labels->Labels[i])) << i;
                    EXPECT_EQ(V(labels->Labels[i].Direction), 'P') << i;
                }
            }
            const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
            // The string is built from the byte range, so zero bytes in a broken file do not cut
            // the table short.
            const std::vector<TDistanceRow> table = ReadDistanceTable(std::string(bytes.begin(), bytes.end()));
            EXPECT_EQ(table.size(), rows);
        });
    // Guards against a missing or shortened list of expectations, which would otherwise pass
    // without checking anything.
    EXPECT_GE(cases, 9);
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// The length panel: a typed value is clamped to 1 ... 9999.999; Esc puts the record back.
TEST_F(ScaleWorkspaceTest, TheLengthPanelTakesTypedValuesWithinItsLimits) {
    ThreeLabelRuler();
    const struct {
        const char* typed;
        uint8_t end;
        float length;
    } cases[] = {{"12.5", '\r', 12.5f}, {"0.2", '\r', 1.0f}, {"99999", '\r', 9999.999f}, {"55", 27, 7}};
    for (const auto& c : cases) {
        std::vector<test::UserStage> stages;
        // One stage per key, as a user would type them; the closing key, Enter or Esc, is added
        // afterwards.
        for (const char* p = c.typed; *p != 0; ++p) stages.push_back(test::Type(static_cast<uint8_t>(*p)));
        stages.push_back(test::Type(c.end));
        // Set again each round, so the Esc case has a known value to return to and no round
        // depends on the one before.
        ScaleState.RulerLength = 7;
        test::QueueStages(stages);
        EditScaleValue(1511);
        test::FinishStages();
        EXPECT_FLOAT_EQ(V(ScaleState.RulerLength), c.length) << c.typed;
    }
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// A mark kind's form: typed values are kept on OK, and a cancel keeps the kind as it was.
TEST_F(ScaleWorkspaceTest, TheMarkKindFormChangesTheKind) {
    ThreeLabelRuler();
    // Enter passes from step to shape to length: step 2, shape 3, length 6. F1 accepts the form
    // from the length field, so the label is never visited and keeps its 'N'.
    test::QueueStages({test::Type('2'), test::Type('\r'), test::Type('3'), test::Type('\r'), test::Type('6'),
                       test::Key(platform::VK_F1)});
    // Kinds are numbered from 1 here, so 2 edits MarkKinds[1].
    EditMarkKind(2);
    test::FinishStages();
    EXPECT_FLOAT_EQ(V(ScaleState.MarkKinds[1].Step), 2);
    EXPECT_EQ(V(ScaleState.MarkKinds[1].Shape), 3);
    EXPECT_FLOAT_EQ(V(ScaleState.MarkKinds[1].Length), 6);
    EXPECT_EQ(V(ScaleState.MarkKinds[1].Label), 'N');
    // The kind now has marks every 2 but no labels, so the count still comes from the first kind
    // alone.
    EXPECT_EQ(V(ScaleLabels->Header.LineCount), 3) << "the preview was drawn again";

    const TScaleMarkType before = ScaleState.MarkKinds[0];
    // The 9 is already confirmed with Enter when Esc comes, so the cancel has to undo finished
    // fields too, not just the one being typed.
    test::QueueStages({test::Type('9'), test::Type('\r'), test::Type(27)});
    EditMarkKind(1);
    test::FinishStages();
    EXPECT_EQ(std::memcmp(&ScaleState.MarkKinds[0], &before, sizeof before), 0);
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// A save that fails midway (a full disk, a refused rename) leaves the old scale file as it
// was and no temporary behind.
TEST_F(ScaleWorkspaceTest, AFailedSaveLeavesTheOldFile) {
    ThreeLabelRuler();
    const std::string name = Path("KEEP.SKA");
    // 660 bytes is the size of a scale with one label, while the new save would be 980, so even a
    // partly replaced file would differ.
    const std::vector<uint8_t> old(660, 0x5A);
    const struct {
        // The two faults hit different stages: the first while the data is being written, the
        // second when the finished temporary should take the place of the old file.
        platform::FileOp op;
        int error;
    } faults[] = {{platform::FileOp::Write, platform::kErrDiskFull}, {platform::FileOp::Move, platform::kErrAccessDenied}};
    for (const auto& f : faults) {
        test::WriteFileBytes(name, old);
        platform::InjectFault(f.op, 1, f.error, "KEEP.SKA");
        script::PushBoxAnswer(1);
        script::PushBoxAnswer(1);
        EXPECT_FALSE(SaveScaleFile(name));
        EXPECT_EQ(test::ReadFileBytes(name), old);
        EXPECT_FALSE(test::PosixFileExists(name + "~"));
        // Cleared so that the error of one round is not carried into the next.
        CalcErrorCode = 0;
    }
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// The origin: two numbers typed and Enter place it there; the right button keeps it.
TEST_F(ScaleWorkspaceTest, TheOriginIsPlacedAtTypedNumbers) {
    ThreeLabelRuler();
    // Different from both the typed numbers and the 12.5 set by ThreeLabelRuler, so the result can
    // only come from the typing.
    ScaleState.OriginX = 1;
    ScaleState.OriginY = 2;
    std::vector<test::UserStage> stages;
    // The space separates the two coordinates, and the '\r' at the end of the string is the Enter
    // that confirms them.
    for (const char c : std::string("30 40\r")) stages.push_back(test::Type(static_cast<uint8_t>(c)));
    test::QueueStages(stages);
    PlaceScaleOrigin();
    test::FinishStages();
    EXPECT_FLOAT_EQ(V(ScaleState.OriginX), 30);
    EXPECT_FLOAT_EQ(V(ScaleState.OriginY), 40);

    // The click lies at a position of its own, so an origin taken from the mouse would differ from
    // 30 and 40.
    test::QueueStages({test::ClickAt(500, 400, platform::script::Button::Right)});
    PlaceScaleOrigin();
    test::FinishStages();
    EXPECT_FLOAT_EQ(V(ScaleState.OriginX), 30);
    EXPECT_FLOAT_EQ(V(ScaleState.OriginY), 40);
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// Typing the texts: the current label's text is edited on the status line, Down goes on
// to the next label, Enter ends.
TEST_F(ScaleWorkspaceTest, LabelTextsAreTypedOneAfterTheOther) {
    ThreeLabelRuler();
    Commands = {{1344, nullptr}, {9900, nullptr}};
    // The labels already hold "0" and "1", and typing adds to the end: X gives "0X", Down keeps it
    // and moves on, Y gives "1Y".
    test::QueueStages({test::Type('X'), test::Key(platform::VK_DOWN), test::Type('Y'), test::Type('\r')});
    RunScaleLabelEditor(*ScaleLabels, ScaleState);
    test::FinishStages();
    EXPECT_EQ(ScaleLabels->Labels[0].Text.str(), "0X");
    EXPECT_EQ(ScaleLabels->Labels[1].Text.str(), "1Y");
    EXPECT_EQ(ScaleLabels->Labels[2].Text.str(), "2");
    // The editor stays on the label where the typing ended.
    EXPECT_EQ(CurrentScaleLabel, 1);
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// The mark kind panel: rows are walked with Enter, Down and Up, the label takes its three
// answers, a click on OK keeps the values; the shape's picture beside the fields follows
// the shape (its base point at (400, 48), reaching down the screen).
TEST_F(ScaleWorkspaceTest, TheMarkKindPanelWalksItsRowsAndShowsTheShape) {
    ThreeLabelRuler();
    // Static because the stages that sample the screen are lambdas without captures; the samples
    // must be taken while the panel is still open.
    static uint32_t shownLine = 0, besideLine = 0, shownTriangleTip = 0, shownTriangleBase = 0, besideTriangleTip = 0,
                    lineAfterTriangle = 0;
    // Enter leaves the shape row, so Up is needed to come back to it before 4 is typed. The pixels
    // are sampled after each Enter, once the new shape has been taken over.
    test::QueueStages({test::Key(platform::VK_DOWN), test::Type('1'), test::Type('\r'),
                       test::Do([] {
                           // Seven pixels below the base point, on the line of shape 1; the next
                           // sample, one pixel to the right, gives the background to compare with.
                           shownLine = test::ScreenPixel(400, 55);
                           besideLine = test::ScreenPixel(401, 55);
                       }), test::Key(platform::VK_UP),
                       test::Type('4'), test::Type('\r'), test::Do([] {
                           shownTriangleTip = test::ScreenPixel(400, 48);
                           // A base 14 pixels wide centred on 400 runs from 393 to 407 at height
                           // 48 + 14 = 62, so x 405 lies on it, while at height 48 the same x is
                           // clear of the tip.
                           shownTriangleBase = test::ScreenPixel(405, 62);
                           besideTriangleTip = test::ScreenPixel(405, 48);
                           // This point lies inside the triangle, which is drawn as an outline, so
                           // the colour of the old line may no longer be found there.
                           lineAfterTriangle = test::ScreenPixel(400, 55);
                       }),
                       test::Key(platform::VK_DOWN), test::Key(platform::VK_DOWN), test::Type('Y'),
                       test::ClickAt(378, 15)});
    EditMarkKind(3);
    test::FinishStages();
    EXPECT_NE(shownLine, besideLine) << "shape 1: a line down from the base point";
    EXPECT_EQ(shownTriangleTip, shownLine) << "shape 4 is drawn with the points of shape 5: its tip at the base point";
    EXPECT_EQ(shownTriangleBase, shownLine) << "its base 14 pixels wide, 14 pixels down";
    EXPECT_NE(besideTriangleTip, shownLine) << "no base at the base point";
    EXPECT_NE(lineAfterTriangle, shownLine) << "the picture of the old shape was erased";
    EXPECT_EQ(V(ScaleState.MarkKinds[2].Shape), 4);
    EXPECT_EQ(V(ScaleState.MarkKinds[2].Label), 'Y') << "Y is a yes of its own and is kept";

    // Tab passes on like Down; the right button cancels whatever was typed.
    const TScaleMarkType before = ScaleState.MarkKinds[2];
    // Tab goes to the shape, 2 is confirmed, and 5 is left unconfirmed in the length when the
    // right button ends the form, so both finished and unfinished input are covered.
    test::QueueStages({test::Type('\t'), test::Type('2'), test::Type('\r'), test::Type('5'),
                       test::ClickAt(200, 100, script::Button::Right)});
    EditMarkKind(3);
    test::FinishStages();
    EXPECT_EQ(std::memcmp(&ScaleState.MarkKinds[2], &before, sizeof before), 0);
}

// Numbering through its panel: start and step typed, Enter on the step confirms; the texts
// follow from the whole 32-bit values and the numbering goes back into the record. Esc
// keeps texts and record.
TEST_F(ScaleWorkspaceTest, TheNumberingPanelNumbersThePlacedLabels) {
    ThreeLabelRuler();
    ScaleState.RulerLength = 40;  // marks every 10: five labels
    // Draws again so that the header's count follows the new length; the numbering only reaches
    // labels that are placed.
    DrawScalePreview();
    ASSERT_EQ(V(ScaleLabels->Header.LineCount), 5);
    const struct {
        const char* start;
        const char* step;
        std::vector<std::string> texts;
    } cases[] = {{"-20", "15", {"-20", "-5", "10", "25", "40"}},
                 {"40000", "1", {"40000", "40001", "40002", "40003", "40004"}}};
    for (const auto& c : cases) {
        // 1530 opens the numbering panel, and 9900 then leaves the editor once the panel has
        // closed.
        Commands = {{1530, nullptr}, {9900, nullptr}};
        test::QueueStages(test::Then(test::Then(test::Typed(c.start), {test::Type('\r')}),
                                     test::Then(test::Typed(c.step), {test::Type('\r')})));
        RunScaleLabelEditor(*ScaleLabels, ScaleState);
        test::FinishStages();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(ScaleLabels->Labels[i].Text.str(), c.texts[i]) << c.start;
        EXPECT_EQ(V(ScaleState.NumberStart), std::stoi(c.start));
        EXPECT_EQ(V(ScaleState.NumberStep), std::stoi(c.step));
    }

    Commands = {{1530, nullptr}, {9900, nullptr}};
    // Both fields are changed before Esc, with Down instead of Enter between them. Texts and
    // record must still show the last case of the loop, 40000 with step 1.
    test::QueueStages({test::Type('7'), test::Key(platform::VK_DOWN), test::Type('3'), test::Type(27)});
    RunScaleLabelEditor(*ScaleLabels, ScaleState);
    test::FinishStages();
    EXPECT_EQ(ScaleLabels->Labels[0].Text.str(), "40000") << "a cancelled numbering changes no text";
    EXPECT_EQ(V(ScaleState.NumberStart), 40000);
    EXPECT_EQ(V(ScaleState.NumberStep), 1);
}

}  // namespace
}  // namespace zevo

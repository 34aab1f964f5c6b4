// The relief navigator: the object menu scales and distorts the object file record by
// record as its ops ask; an extents pair alone is no object; the start tool library fills
// an empty tool table and is left alone once a tool is defined; the default relief passes
// go only into an unused pass set; the guided page moves one step at a time and goes back
// after a failed output.
#include "shell/ReliefNavigator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ReliefStartDefaults.h"
#include "core/ShortString.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "exchange/ImportExportDispatcher.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefLoadSave.h"
#include "shell/Navigators.h"
#include "support/ReliefTestFiles.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolLibrary.h"
#include "ui/CursorTracking.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

namespace script = platform::script;

// What the scripted value entry hands to the object items. SetUp does not reset these, so a test
// that scales or distorts must set the values it depends on first.
float g_value1 = 0, g_value2 = 0;
// Takes the place of the value entry and returns true, so the item goes on with the two globals as
// if they had been typed.
bool ScriptedValues(int16_t, int16_t, float& value1, int16_t, float& value2, uint8_t) {
    value1 = g_value1;
    value2 = g_value2;
    return true;
}

// Choices for the coming menus, used up from the front. Once it is empty each further menu gets
// choice 0, which ends the menu loop: {5} runs item 5 and leaves at the second showing.
std::deque<int16_t> g_choices;
std::vector<TChoiceMenu> g_menus;
void ScriptedMenu(TChoiceMenu& menu) {
    // The copy is taken before Choice is set, so g_menus holds the states and texts as the menu
    // was about to be shown.
    g_menus.push_back(menu);
    menu.Choice = 0;
    if (g_choices.empty()) return;
    menu.Choice = g_choices.front();
    g_choices.pop_front();
}

// Gives each test a program folder with an open message file, existing layer files and scripted
// menus and value entry. It makes no relief, so tests that need one call MakeRelief, and those
// about a missing relief leave it out. NavigatorStep is not reset here; the page tests set it
// themselves.
class ReliefNavigatorTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        LoadParamStore();
        OpenMessageFile();
        for (int layer = 0; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
        EnsureFileExists(WorkFolder + "VekAR1.TMP");
        // The seams and the two menu queues are globals that outlive a test, so they are set and
        // cleared anew for each one.
        ReliefObjectValuesTestSeam = ScriptedValues;
        RunReliefNavigatorMenuTestSeam = ScriptedMenu;
        g_choices.clear();
        g_menus.clear();
    }
    void TearDown() override {
        // Without this, later tests in the same program would still get the scripted answers. The
        // message file is closed before the base class ends its part, in the reverse order of
        // SetUp.
        ReliefObjectValuesTestSeam = nullptr;
        RunReliefNavigatorMenuTestSeam = nullptr;
        CloseMessageFile();
        ProgramFolderTest::TearDown();
    }
    // A relief working file of 8 x 8 cells.
    void MakeRelief() {
        // All 64 cells hold the same value, 50. The object items look for this file and warn when
        // it is missing.
        test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(8, 8), std::vector<int16_t>(64, 50));
    }
};

TVectorRecord Rec(uint8_t op, float x, float y, float z) { return TVectorRecord{op, x, y, z}; }

// An object with its extents pair and one record of each op the transforms treat apart.
const std::vector<TVectorRecord> kObject = {Rec(1, 1, 2, 3),   Rec(5, 4, 6, 8),   Rec(11, 2, 4, 6),
                                            Rec(10, 4, 6, 8),  Rec(12, 2, 2, -2), Rec(27, 6, 8, 10),
                                            Rec(128, 3, 0, 0), Rec(9, 1, 1, 1)};

// Ops 1, 5, 12 and 27 scale in X, Y and Z, ops 10 and 11 in X and Y only, and ops 9 and 128 stay
// as they are. At 250 percent the op 12 record (2, 2, -2) becomes (5, 5, -5), while the op 10
// record (4, 6, 8) becomes (10, 15, 8).
TEST_F(ReliefNavigatorTest, ScalingMultipliesEachOpsCoordinatesByThePercentage) {
    MakeRelief();
    struct Case {
        float percent, factor;
    };
    // The sign of the percentage is dropped: -50 scales by 0.5 and does not mirror the object.
    for (const Case c : {Case{250, 2.5f}, Case{-50, 0.5f}}) {
        // The item changes the file in place, so each case starts from a fresh copy; otherwise the
        // second factor would act on the result of the first.
        test::WriteRecordFile(Path("VekAR2.TMP"), kObject);
        g_value1 = c.percent;
        RunReliefObjectItem(5);
        const std::vector<TVectorRecord> r = test::ReadRecordFile(Path("VekAR2.TMP"));
        ASSERT_EQ(r.size(), kObject.size());
        for (size_t i = 0; i < r.size(); ++i) {
            const TVectorRecord& o = kObject[i];
            const bool xy = o.Op == 1 || o.Op == 5 || o.Op == 10 || o.Op == 11 || o.Op == 12 || o.Op == 27;
            const bool z = o.Op == 1 || o.Op == 5 || o.Op == 12 || o.Op == 27;
            const float f = c.factor;
            EXPECT_FLOAT_EQ(float(r[i].X), xy ? o.X * f : o.X) << c.percent << " op " << int(o.Op);
            EXPECT_FLOAT_EQ(float(r[i].Y), xy ? o.Y * f : o.Y) << c.percent << " op " << int(o.Op);
            EXPECT_FLOAT_EQ(float(r[i].Z), z ? o.Z * f : o.Z) << c.percent << " op " << int(o.Op);
        }
    }
}

// The two values are plain factors here, not percentages, and the extents records of ops 1 and 5
// keep their coordinates, unlike in scaling.
TEST_F(ReliefNavigatorTest, DistortingScalesXAndYOfOps10To12Only) {
    MakeRelief();
    struct Case {
        float fx, fy, useX, useY;
    };
    // The second case shows the limits: 0 is raised to 0.001 and 5000 lowered to 1000, so the op
    // 10 record (4, 6, 8) becomes (0.004, 6000, 8).
    for (const Case c : {Case{2, 1, 2, 1}, Case{0, 5000, 0.001f, 1000}}) {
        test::WriteRecordFile(Path("VekAR2.TMP"), kObject);
        g_value1 = c.fx;
        g_value2 = c.fy;
        RunReliefObjectItem(6);
        const std::vector<TVectorRecord> r = test::ReadRecordFile(Path("VekAR2.TMP"));
        ASSERT_EQ(r.size(), kObject.size());
        for (size_t i = 0; i < r.size(); ++i) {
            const TVectorRecord& o = kObject[i];
            const bool changed = o.Op == 10 || o.Op == 11 || o.Op == 12;
            EXPECT_FLOAT_EQ(float(r[i].X), changed ? o.X * c.useX : o.X) << c.fx << " op " << int(o.Op);
            EXPECT_FLOAT_EQ(float(r[i].Y), changed ? o.Y * c.useY : o.Y) << c.fx << " op " << int(o.Op);
            EXPECT_FLOAT_EQ(float(r[i].Z), o.Z);
        }
    }
}

TEST_F(ReliefNavigatorTest, AnExtentsPairAloneIsNoObject) {
    MakeRelief();
    // Two records of 13 bytes, one op byte and three floats each. An object needs at least one
    // record beyond this pair.
    test::WriteRecordFile(Path("VekAR2.TMP"), {kObject[0], kObject[1]});  // 26 bytes
    EXPECT_FALSE(ReliefObjectPresent());
    g_value1 = 250;
    // The answer is queued before the call because the item shows its box, and waits for the
    // reply, while it runs.
    script::PushBoxAnswer(platform::IDOK);
    RunReliefObjectItem(5);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // Message texts are held in the DOS code page and boxes show ANSI, so the expected text is
    // converted before the comparison.
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(kMsgNoObject, -39)));
    // The X of the first record is still 1 and not 2.5: the item gave up before it touched the
    // file.
    const float x = test::ReadRecordFile(Path("VekAR2.TMP"))[0].X;
    EXPECT_EQ(x, 1.0f);
    // Without a relief every item warns first.
    std::remove("RELAR0.TMR");
    script::PushBoxAnswer(platform::IDOK);
    RunReliefObjectItem(1);
    // BoxesShown keeps adding up within a test, so the new warning is the second entry.
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(script::BoxesShown()[1].text, DosTextToAnsi(GetMessageText(3178, -39)));
}

TEST_F(ReliefNavigatorTest, AChangedObjectEmptiesTheResultFiles) {
    MakeRelief();
    test::WriteRecordFile(Path("VekAR2.TMP"), kObject);
    test::WriteRecordFile(Path("PLayer3.TMP"), {Rec(11, 0, 0, 0), Rec(10, 1, 1, 0)});
    // Shows that the result file counts as filled beforehand; without this the later check would
    // also pass if the records had never been seen.
    EXPECT_TRUE(AnyResultFileHoldsRecords());
    g_value1 = 2;
    g_value2 = 1;
    RunReliefObjectItem(6);
    EXPECT_FALSE(AnyResultFileHoldsRecords());
    // The result file is emptied, not deleted: it must still be there with no records in it.
    EXPECT_TRUE(test::PosixFileExists(Path("PLayer3.TMP")));
}

TEST_F(ReliefNavigatorTest, TheObjectMenuShowsWhatItsItemsNeedAndRepeats) {
    MakeRelief();
    test::WriteRecordFile(Path("VekAR2.TMP"), kObject);
    // The menu asks about the object already present; this reply has to be queued before it opens.
    script::PushBoxAnswer(platform::IDNO);  // keep the object
    g_choices = {5};                        // scale (by 200 %), then Esc
    g_value1 = 200;
    RunReliefObjectMenu();
    // One showing for the scaling and one for the choice 0 that leaves, which proves that the menu
    // comes back after an item.
    ASSERT_EQ(g_menus.size(), 2u);
    const TChoiceMenu& m = g_menus[0];
    // States are counted from zero, so item n has its state at n - 1: index 0 is opening an
    // object, 1 to 5 are the items that change it, and 6 is projecting.
    EXPECT_EQ(m.ItemStates[0], 1);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(m.ItemStates[i], 0x11) << i;
    EXPECT_EQ(m.ItemStates[6], '!');
    for (int i = 7; i <= 9; ++i) EXPECT_EQ(m.ItemStates[i], '#') << i;
    // Record 3 is the op 10 record with X 4, and 200 percent makes it 8.
    const float x = test::ReadRecordFile(Path("VekAR2.TMP"))[3].X;
    EXPECT_FLOAT_EQ(x, 8.0f);

    // Without an object the object items are grey and projecting is '#'.
    g_menus.clear();
    std::remove("VekAR2.TMP");
    RunReliefObjectMenu();
    ASSERT_EQ(g_menus.size(), 1u);
    EXPECT_EQ(g_menus[0].ItemStates[1], 0x13);
    EXPECT_EQ(g_menus[0].ItemStates[6], '#');
}

// The object menu's title and items are their messages whole.
TEST_F(ReliefNavigatorTest, TheObjectMenuShowsItsTextsWhole) {
    MakeRelief();
    RunReliefObjectMenu();
    ASSERT_EQ(g_menus.size(), 1u);
    const TChoiceMenu& m = g_menus[0];
    EXPECT_EQ(m.Title.str(), "Nullpunkt der Relief-Z-Werte");
    // Items are numbered from 1 as the menu returns them. The first text is split after \x94
    // because a hex escape takes in all hex digits that follow, and the two letters f would count
    // as such.
    const struct {
        int item;
        const char* text;
    } cases[] = {{1, "Objekt \x94" "ffnen"}, {2, "Auf Relief zentrieren"}, {7, "Auf Relief projizieren"},
                 {10, "Bahnen ausgeben"}};
    for (const auto& c : cases) EXPECT_EQ(m.Items[c.item - 1].str(), c.text) << c.item;
}

TEST_F(ReliefNavigatorTest, PlacingTheObjectMovesItByTheTypedPointOrTheClick) {
    MakeRelief();
    test::WriteRecordFile(Path("VekAR2.TMP"), kObject);
    // Queued input is handed over when the item waits for it, so the text and the click can be
    // scripted before the call.
    script::SetDeliverOnWait(true);
    script::TypeText("5 7");
    script::Click(script::Button::Left, 300, 300);
    RunReliefObjectItem(3);
    std::vector<TVectorRecord> r = test::ReadRecordFile(Path("VekAR2.TMP"));
    ASSERT_EQ(r.size(), kObject.size());
    float x = r[3].X, y = r[3].Y;
    // Typed numbers win over the click that ends the entry: the op 10 record moves from (4, 6) to
    // (9, 13).
    EXPECT_FLOAT_EQ(x, 4 + 5.0f);
    EXPECT_FLOAT_EQ(y, 6 + 7.0f);

    // Without typed numbers the click's world point is the move.
    test::WriteRecordFile(Path("VekAR2.TMP"), kObject);
    script::Click(script::Button::Left, 320, 310);
    RunReliefObjectItem(3);
    r = test::ReadRecordFile(Path("VekAR2.TMP"));
    x = r[3].X;
    y = r[3].Y;
    // The click leaves its world point in CursorWorldPos, so the expected move is read from there
    // and does not depend on the zoom or origin of the view.
    EXPECT_FLOAT_EQ(x, 4 + CursorWorldPos.X);
    EXPECT_FLOAT_EQ(y, 6 + CursorWorldPos.Y);

    // The right button leaves it where it is.
    test::WriteRecordFile(Path("VekAR2.TMP"), kObject);
    script::Click(script::Button::Right, 320, 310);
    RunReliefObjectItem(3);
    // Comparing the whole file, and not just one record, shows that nothing at all was moved.
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR2.TMP")), test::RecordBytes(kObject));
}

// ---- Start defaults ----------------------------------------------------------------------

std::vector<uint8_t> LibraryWith(const std::vector<TToolRecord>& tools) {
    std::vector<uint8_t> bytes(204, 0);
    for (const TToolRecord& t : tools) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&t);
        bytes.insert(bytes.end(), p, p + sizeof t);
    }
    return bytes;
}

TToolRecord NamedTool(const char* name, uint16_t number) {
    TToolRecord t{};
    // The defaults come first and the fields below replace some of them; the other way round they
    // would be lost.
    DefaultToolRecord(t, 0);
    t.Name = name;
    t.WSt = number;
    t.FEt = 2;
    t.FrS = 1.5f;
    t.SnR = 1.5f;
    t.VXY = 1;
    t.Version = 53;
    return t;
}

// Library records go into the table in file order from place 0. Place 2 stays without a name
// because the library holds only two tools.
TEST_F(ReliefNavigatorTest, TheStartLibraryFillsAnEmptyTable) {
    test::WriteFileBytes(Path(kStartToolLibrary), LibraryWith({NamedTool("Start A", 3), NamedTool("Start B", 4)}));
    LoadStartTools();
    TToolRecord t{};
    GetToolRecord(t, 0);
    EXPECT_EQ(t.Name.str(), "Start A");
    GetToolRecord(t, 1);
    EXPECT_EQ(t.Name.str(), "Start B");
    EXPECT_EQ(t.WSt, 4);
    GetToolRecord(t, 2);
    EXPECT_EQ(t.Name.str(), "");
}

TEST_F(ReliefNavigatorTest, TheStartLibraryIsNotReadOnceATool49OrLowerIsDefined) {
    test::WriteFileBytes(Path(kStartToolLibrary), LibraryWith({NamedTool("Start A", 3), NamedTool("Start B", 4)}));
    const TToolRecord mine = NamedTool("Mine", 7);
    // Place 49 is the highest one that counts as a defined tool here. It alone keeps the library
    // out, although places 0 and 1 are free.
    StoreToolRecord(mine, 49);
    LoadStartTools();
    TToolRecord t{};
    GetToolRecord(t, 0);
    EXPECT_EQ(t.Name.str(), "");
    GetToolRecord(t, 49);
    EXPECT_EQ(t.Name.str(), "Mine");
}

TEST_F(ReliefNavigatorTest, AStartToolWithAnImpossibleNumberOrAShortRecordIsNotTaken) {
    std::vector<uint8_t> bytes = LibraryWith({NamedTool("Start A", 3), NamedTool("Bad", 20000), NamedTool("C", 5)});
    // Cutting 10 bytes leaves the head and two whole records. "Bad" is turned away for its number
    // 20000 and "C" for its length, yet "Start A", read before them, stays in the table.
    bytes.resize(bytes.size() - 10);  // the third record is cut short
    test::WriteFileBytes(Path(kStartToolLibrary), bytes);
    LoadStartTools();
    TToolRecord t{};
    GetToolRecord(t, 0);
    EXPECT_EQ(t.Name.str(), "Start A");
    GetToolRecord(t, 1);
    EXPECT_EQ(t.Name.str(), "");
    GetToolRecord(t, 2);
    EXPECT_EQ(t.Name.str(), "");
}

TEST_F(ReliefNavigatorTest, DefaultPassesGoOnlyIntoAnUnusedPassSet) {
    TReliefPasses s{};
    // A tool of -1 marks a pass as unused; the defaults are written only if no pass has a tool.
    for (TReliefPassRecord& p : s.Passes) p.Tool = -1;
    WriteParamSection(kReliefPassSection, &s, sizeof s);
    SetDefaultReliefPasses();
    // The set is read back as raw bytes to pin the stored layout: three records of 29 bytes make
    // 87, and the third starts at 2 * 29 = 58.
    uint8_t b[87] = {};
    ReadParamSection(kReliefPassSection, b, sizeof b);
    int16_t tool = 0, stepover = 0, levels = 0;
    float radius = 0, value81 = 0;
    // The values lie at odd offsets such as 63 and 81, so they are copied out and not read through
    // a cast pointer.
    std::memcpy(&tool, b + 58, 2);
    std::memcpy(&stepover, b + 63, 2);
    std::memcpy(&levels, b + 67, 2);
    std::memcpy(&radius, b + 76, 4);
    std::memcpy(&value81, b + 81, 4);
    EXPECT_EQ(tool, 8);
    EXPECT_EQ(b[60], 2);
    EXPECT_EQ(b[61], 'H');
    EXPECT_EQ(b[62], 'A');
    EXPECT_EQ(stepover, 50);
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(b[69], 'J');
    EXPECT_EQ(b[70], 'N');
    EXPECT_EQ(b[71], 'J');
    EXPECT_EQ(radius, 5.0f);
    EXPECT_EQ(b[80], 'N');
    EXPECT_EQ(value81, 0.5f);
    EXPECT_EQ(b[85], 0);
    EXPECT_EQ(b[86], 1);
    // The same byte, 27 within a record, is checked in all three passes: at 27, at 29 + 27 = 56
    // and at 58 + 27 = 85. Only the second pass has it set to 1.
    EXPECT_EQ(b[27], 0);
    EXPECT_EQ(b[29 + 27], 1);

    // One pass with a tool makes the whole set count as used. The third pass has none, but its
    // stepover of 7 must survive and no default tool may appear in it.
    s.Passes[0].Tool = 3;
    s.Passes[2].Tool = -1;
    s.Passes[2].StepoverPercent = 7;
    WriteParamSection(kReliefPassSection, &s, sizeof s);
    SetDefaultReliefPasses();
    TReliefPasses after{};
    ReadParamSection(kReliefPassSection, &after, sizeof after);
    // EXPECT_EQ takes its arguments by reference, and a field of a packed record cannot be bound
    // to one, so the values are copied first.
    const int16_t afterTool = after.Passes[2].Tool, afterStepover = after.Passes[2].StepoverPercent;
    EXPECT_EQ(afterTool, -1);
    EXPECT_EQ(afterStepover, 7);
}

TEST_F(ReliefNavigatorTest, TheExamplesFolderReplacesTheCurrentFolder) {
    const std::string current = platform::GetCurrentFolder();
    ShortString<255> folder;
    folder = current;
    WriteParamSection(kReliefFolderSection, &folder, sizeof folder);
    UseExamplesFolder();  // no examples folder yet: unchanged
    ReadParamSection(kReliefFolderSection, &folder, sizeof folder);
    EXPECT_EQ(folder.str(), current);
    platform::CreateFolder(current + kExamplesFolderName);
    UseExamplesFolder();
    ReadParamSection(kReliefFolderSection, &folder, sizeof folder);
    // The folder is stored with a backslash at its end, so that a file name can be appended
    // directly; it was created without one.
    EXPECT_EQ(folder.str(), current + kExamplesFolderName + "\\");
}

// ---- The guided page ------------------------------------------------------------------------

int g_exportMenus = 0;

TEST_F(ReliefNavigatorTest, NextAtTheLastStepSignalsAndGreyStepsDoNothing) {
    MakeRelief();
    NavigatorStep = 4;
    const size_t beeps = script::BeepsHeard().size();
    // Items 1 to 5 stand for steps 0 to 4, and item 6 moves on by one. The queue then runs out,
    // which leaves the page at the third menu.
    g_choices = {6, 2};  // next at step 4, the grey filter step
    RunReliefNavigatorPage(false, 6002);
    // Only the attempt to go past step 4 beeps; the grey step adds no second one.
    EXPECT_EQ(script::BeepsHeard().size(), beeps + 1);
    EXPECT_EQ(NavigatorStep, 4);
    ASSERT_EQ(g_menus.size(), 3u);
    EXPECT_EQ(g_menus[0].ItemStates[4], 0x71);
    EXPECT_EQ(g_menus[0].ItemStates[1], 0x73);
    EXPECT_EQ(g_menus[0].ItemStates[5], 0x72);
    EXPECT_TRUE(NavigatorActiveFlag());
}

TEST_F(ReliefNavigatorTest, TheOutputStepGoesBackToTheStartOrToTheMillingStep) {
    MakeRelief();
    // No path layer holds paths: the output says so and the page goes back to the milling
    // step.
    NavigatorStep = 4;
    g_choices = {5};
    script::PushBoxAnswer(platform::IDOK);
    RunReliefNavigatorPage(false, 6002);
    EXPECT_EQ(NavigatorStep, 3);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // Only the first 12 characters of the message are looked for, so the rest of the box text may
    // differ.
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(42, -40).substr(0, 12)), std::string::npos);
    EXPECT_EQ(LastStandInRoutine, nullptr);

    // The paths of a relief machining: the quick export menu opens and the page starts again.
    TToolRecord tool;
    DefaultToolRecord(tool, 0);
    WriteToolHeaderFile(tool, 0, Path("PLayer0.TMP"));
    // The file already holds the records of the tool header. They are read back and the path is
    // appended, since writing the path alone would lose the header.
    std::vector<TVectorRecord> paths = test::ReadRecordFile(Path("PLayer0.TMP"));
    paths.push_back(Rec(11, 1, 1, 0));
    paths.push_back(Rec(10, 5, 1, -1));
    test::WriteRecordFile(Path("PLayer0.TMP"), paths);
    SetProjectionZ(3.5f);
    SetOutputMode(0);
    g_exportMenus = 0;
    RunExchangeMenuTestSeam = [](TChoiceMenu& menu) {
        ++g_exportMenus;
        menu.Choice = 0;
    };
    NavigatorStep = 4;
    g_choices = {5};
    RunReliefNavigatorPage(false, 6002);
    // TearDown does not reset this seam, so it is cleared here before the checks.
    RunExchangeMenuTestSeam = nullptr;
    EXPECT_EQ(g_exportMenus, 1);
    EXPECT_EQ(NavigatorStep, 0);
}

// No relief is made here, so choosing step 2, or item 9 from step 3, leads back to the import at
// step 0.
TEST_F(ReliefNavigatorTest, StepsAfterTheImportNeedARelief) {
    NavigatorStep = 2;
    g_choices = {3};
    RunReliefNavigatorPage(false, 6002);
    EXPECT_EQ(NavigatorStep, 0);
    g_choices = {9};
    NavigatorStep = 3;
    RunReliefNavigatorPage(false, 6002);
    EXPECT_EQ(NavigatorStep, 0);
    // Two runs and three menus: one of the two choices ended its page without showing the menu
    // again.
    EXPECT_EQ(g_menus.size(), 3u);
}

TEST_F(ReliefNavigatorTest, TheFilterAndMillingStepsWithoutAReliefGoBackToTheImport) {
    for (const int16_t item : {2, 4}) {
        // Starts on the step the item stands for, so the 0 afterwards comes from the page and not
        // from the starting value.
        NavigatorStep = static_cast<uint8_t>(item - 1);
        g_choices = {item};
        RunReliefNavigatorPage(false, 6002);
        EXPECT_EQ(NavigatorStep, 0) << item;
        EXPECT_TRUE(script::BoxesShown().empty()) << item;  // nothing ran, not even a stand-in
    }
}

// A relief file cut short or damaged never replaces the working relief: the import step
// refuses it with the box naming the file, and the working relief, its backup, the second
// relief and the snapshots stay byte for byte. The good file they were cut from loads.
TEST_F(ReliefNavigatorTest, TheImportRefusesADamagedReliefFileByNameAndKeepsTheWorkFiles) {
    const std::string fixtures = test::FixturePath("broken/reliefload/");
    // Reads the four files in a fixed order; index 0 is the working relief, which the checks for a
    // good file rely on.
    const auto workFiles = [&] {
        std::vector<std::vector<uint8_t>> files;
        for (const char* name : {"RELAR0.TMR", "RELAR0.BAK", "RELAR1.TMR", "RO000001.TMR"})
            files.push_back(test::ReadFileBytes(Path(name)));
        return files;
    };
    for (const char* file : {"cut.HRL", "cut.HRP", "junk.HRP", "good.HRL", "good.HRP"}) {
        SCOPED_TRACE(file);
        const bool good = std::string(file).rfind("good", 0) == 0;
        // The work files are rebuilt on each pass because a successful import changes them. Each
        // gets different contents, so a mix-up between them would show.
        MakeRelief();
        test::WriteReliefFile(Path("RELAR0.BAK"), test::Relief16Header(2, 2, 1, 1), {1, 1, 1, 1});
        test::WriteReliefFile(Path("RELAR1.TMR"), test::Relief16Header(1, 2, 5, 6), {5, 6});
        test::WriteFileBytes(Path("RO000001.TMR"), std::vector<uint8_t>(200, 3));
        const auto before = workFiles();
        test::WriteFileBytes(Path(file), test::ReadFileBytes(fixtures + file));
        // The refusal's box; a damaged packed stream warns "Fehler!" before it.
        const size_t shown = good ? 0 : std::string(file) == "junk.HRP" ? 2 : 1;
        for (size_t k = 0; k < shown; ++k) script::PushBoxAnswer(platform::IDOK);
        const size_t boxes = script::BoxesShown().size();
        script::FileDialogAccept(Path(file));
        EXPECT_EQ(ImportReliefSource(false), good);
        if (good) {
            EXPECT_EQ(script::BoxesShown().size(), boxes);
            EXPECT_NE(test::ReadFileBytes(Path("RELAR0.TMR")), before[0]);
            EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before[0]) << "the undo step brings it back";
        } else {
            EXPECT_EQ(workFiles(), before);
            ASSERT_EQ(script::BoxesShown().size(), boxes + shown);
            const std::string& text = script::BoxesShown().back().text;
            // The first line of the box, up to the carriage return, is the message itself; the
            // file name is checked separately.
            EXPECT_EQ(text.substr(0, text.find('\r')), GetMessageText(kMsgReliefNotLoaded, -39));
            EXPECT_NE(text.find(file), std::string::npos) << text;
        }
        // Neither a refused nor a successful import may leave this temporary file behind.
        EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.TMR~")));
    }
}

// A ".RLF" file counts as loaded only when it was taken: a damaged one is refused with the
// box naming it, the relief before stays and the import step is not passed; a sound one
// replaces the relief, which becomes the undo copy.
TEST_F(ReliefNavigatorTest, AnRlfFileCountsAsLoadedOnlyWhenItWasTaken) {
    for (const char* file : {"last_row_cut_short.RLF", "rows_beyond_file.RLF", "sound_2x13.RLF"}) {
        SCOPED_TRACE(file);
        const bool good = std::string(file) == "sound_2x13.RLF";
        MakeRelief();
        // With the backup gone, its presence afterwards tells the cases apart: only a relief that
        // was taken creates a new one.
        std::remove(Path("RELAR0.BAK").c_str());
        const std::vector<uint8_t> before = test::ReadFileBytes(Path("RELAR0.TMR"));
        test::WriteFileBytes(Path(file), test::ReadFileBytes(test::FixturePath(std::string("broken/rlf/") + file)));
        const size_t boxes = script::BoxesShown().size();
        if (!good) script::PushBoxAnswer(platform::IDOK);
        script::FileDialogAccept(Path(file));
        EXPECT_EQ(ImportReliefSource(false), good);
        if (good) {
            // The unary plus makes a plain temporary value of the field, so EXPECT_EQ binds to
            // that and not to the header field.
            EXPECT_EQ(+test::ReadHeaderBytes(Path("RELAR0.TMR")).Rows, 2);
            EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before);
        } else {
            EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), before);
            EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.BAK")));
            ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
            EXPECT_NE(script::BoxesShown().back().text.find(file), std::string::npos);
        }
    }
}

TEST_F(ReliefNavigatorTest, TheImportClearsTheViewEventAndKeepsTheChosenFolder) {
    // Any value other than 0 would do; it shows that the event is cleared even when the dialog is
    // cancelled and nothing is imported.
    ViewEvent = 201;
    script::FileDialogCancel();
    EXPECT_FALSE(ImportReliefSource(false));
    EXPECT_EQ(ViewEvent, 0);

    // A ".HRS" file loads nothing and counts as imported; its folder is kept in section 10.
    test::WriteFileText(Path("Scan.HRS"), "scan");
    ViewEvent = 201;
    script::FileDialogAccept(Path("Scan.HRS"));
    EXPECT_TRUE(ImportReliefSource(false));
    EXPECT_EQ(ViewEvent, 0);
    ShortString<255> folder;
    ReadParamSection(kReliefFolderSection, &folder, sizeof folder);
    // Stops the test if no folder was stored, because back() on an empty string is undefined.
    ASSERT_FALSE(folder.str().empty());
    EXPECT_EQ(folder.str().back(), '\\');
    EXPECT_TRUE(platform::FileExists(folder.str() + "Scan.HRS")) << folder.str();
}

}  // namespace
}  // namespace zevo

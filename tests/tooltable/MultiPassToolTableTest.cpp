/*
 * Tests the tool table for several passes from the rules up to the dialog and its files. The first
 * group calls CheckMultiPassTable and its helpers directly; the next drives RunMultiPassToolTable
 * with queued keys and mouse input and compares the stored settings with the returned pass list.
 * The last ones save and load offset-method files and measure the captions. Settings and tools
 * must be in the parameter store before the dialog runs, because it is handed neither.
 */
#include "tooltable/MultiPassToolTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "tooltable/OffsetMethodFiles.h"
#include "tooltable/ToolTable.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Key;
using test::Type;
using test::UserStage;

constexpr uint8_t kEnter = 13, kEsc = 27, kBackspace = 8;
constexpr int kIdOk = 1, kIdYes = 6;

// The fields are set after InitToolRecord, which fills the record first. FrS is the tip radius the
// checks compare, and an FEt of 0 makes a tool unusable as a pass. SnR is 20 so that it does not
// cut back the radius unless a test lowers it.
TToolRecord Tool(float frs, float fet = 1.0f, const char* name = "T") {
    TToolRecord t;
    InitToolRecord(t, 3);
    t.Name = std::string(name);
    t.FrS = frs;
    t.FEt = fet;
    t.SnR = 20.0f;
    t.WSt = 1;
    return t;
}

// Builds settings with the given rows first and the others marked by tool -1 and method '3'. The
// caller must not pass more rows than Passes holds, as the index is not checked.
TMultiPassSettings Rows(std::initializer_list<std::pair<int16_t, char>> rows, char clearing = 'Z') {
    TMultiPassSettings s;
    // Clears padding as well as fields, since tests compare whole settings with memcmp.
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    for (auto& e : s.Passes) e = {-1, '3'};
    int i = 0;
    for (auto [tool, method] : rows) s.Passes[i++] = {tool, static_cast<uint8_t>(method)};
    s.ClearingMethod = static_cast<uint8_t>(clearing);
    s.RadiusRule = 'G';
    s.Direction = 'E';
    return s;
}

class MultiPassToolTableTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        OpenMessageFile();
        tools = ReadToolTable();
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    // Updates both copies: tests hand the tools member to the check directly, while the dialog has
    // only the stored table to go by.
    void SetTool(int16_t n, const TToolRecord& t) {
        tools[static_cast<size_t>(n)] = t;
        WriteParamSection(kToolTableSection, tools.data(), kToolTableBytes);
    }
    static void Store(const TMultiPassSettings& s) { WriteParamSection(kMultiPassSection, &s, sizeof s); }
    static TMultiPassSettings Stored() {
        TMultiPassSettings s;
        ReadParamSection(kMultiPassSection, &s, sizeof s);
        return s;
    }
    // Queues all input before the dialog starts. Its results land in the fixture's members, and
    // the check for leftover stages catches a dialog that closed before using all its input.
    bool Run(const std::vector<UserStage>& stages, bool restricted = false) {
        test::QueueStages(stages);
        const bool ok = RunMultiPassToolTable(passes, angle, distance, width, tipOffset, method, rule, direction,
                                              restricted);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        return ok;
    }
    // Compares only the first 12 characters of the message, and returns false for a box that was
    // not shown.
    static bool BoxSaid(size_t index, int16_t message) {
        const auto& boxes = script::BoxesShown();
        if (index >= boxes.size()) return false;
        // The first words of the message (plain ASCII in both languages).
        return boxes[index].text.find(GetMessageText(message, -40).substr(0, 12)) != std::string::npos;
    }
    std::vector<TToolRecord> tools;
    TToolPassList passes{};
    float angle = 0, distance = 0, width = 0, tipOffset = 0;
    uint8_t method = 0, rule = 0, direction = 0;
};

// ---- The check on OK ------------------------------------------------------------------------

TEST_F(MultiPassToolTableTest, CheckResults) {
    SetTool(10, Tool(0.5f));
    SetTool(11, Tool(0.8f));
    SetTool(12, Tool(1.0f));
    SetTool(13, Tool(2.0f));
    SetTool(14, Tool(1.0f, 0.0f));  // no cutting depth: not a pass
    // Each case breaks one rule or just meets it. Equal neighbouring radii count as a wrong order,
    // as in 0.5, 1, 1. After method E on a 0.5 tool, 0.8 is too small and 1.0 is enough. E is
    // refused in the last row, and A is accepted there only with clearing method K. A row whose
    // tool has no depth, or a number outside the table, counts as empty.
    const struct {
        const char* name;
        TMultiPassSettings rows;
        MultiPassCheck result;
    } cases[] = {
        {"first row empty", Rows({{-1, '2'}, {12, '2'}}), MultiPassCheck::MissingFirstTool},
        {"first row without depth", Rows({{14, '2'}, {12, '2'}}), MultiPassCheck::MissingFirstTool},
        {"radii 0.5, 1, 1", Rows({{10, '2'}, {12, '2'}, {12, '2'}}), MultiPassCheck::RadiusOrder},
        {"radii falling", Rows({{12, '2'}, {10, '2'}}), MultiPassCheck::RadiusOrder},
        {"E then 0.8", Rows({{10, 'E'}, {11, '2'}}), MultiPassCheck::MethodE},
        {"E then 1.0", Rows({{10, 'E'}, {12, '2'}}), MultiPassCheck::Fine},
        {"last row E", Rows({{10, '2'}, {13, 'E'}}), MultiPassCheck::MethodE},
        {"last row A without K", Rows({{10, '2'}, {13, 'A'}}), MultiPassCheck::MethodA},
        {"last row A with K", Rows({{10, '2'}, {13, 'A'}}, 'K'), MultiPassCheck::Fine},
        {"one tool", Rows({{13, '3'}}), MultiPassCheck::Fine},
        {"tool 30000 is no tool", Rows({{30000, '2'}, {12, '2'}}), MultiPassCheck::MissingFirstTool},
    };
    for (const auto& c : cases) {
        // The check may change the settings it is given, so each case works on a copy.
        TMultiPassSettings s = c.rows;
        // Starts as true so that the check has to clear it.
        bool clamped = true;
        EXPECT_EQ(CheckMultiPassTable(s, tools, passes, clamped), c.result) << c.name;
        EXPECT_FALSE(clamped) << c.name;
    }
}

TEST_F(MultiPassToolTableTest, PassListHoldsTheToolsAndUnusedRows) {
    SetTool(10, Tool(0.5f));
    // The 2.15 mentioned below is FrS plus FEt times the tangent of FWi in degrees, 1 + 2 * 0.577.
    // SnR at 1.5 is smaller and therefore wins.
    TToolRecord big = Tool(1.0f);
    big.FWi = 30.0f;
    big.FEt = 2.0f;
    big.SnR = 1.5f;  // the flank reaches 2.15 at the depth: cut back to SnR
    big.Pen = 9;
    SetTool(13, big);
    TMultiPassSettings s = Rows({{10, '2'}, {13, 'E'}, {-1, 'A'}});
    s.Passes[1].Method = '3';
    s.RadiusRule = 'S';
    bool clamped = false;
    EXPECT_EQ(CheckMultiPassTable(s, tools, passes, clamped), MultiPassCheck::Fine);
    EXPECT_TRUE(clamped);
    EXPECT_EQ(+passes[1].Tool, 13);
    EXPECT_EQ(+passes[1].Pen, 9);
    EXPECT_FLOAT_EQ(+passes[1].Radius, 1.5f);
    EXPECT_EQ(+passes[1].FEt, 2.0f);
    EXPECT_EQ(passes[1].Method, '3');
    // The cut is reported through the pass and the flag; the tool's own record in the table stays
    // unmarked.
    EXPECT_EQ(tools[13].RadiusClamped, 0);
    // Row 2 was given method 'A', yet comes out as '3' like the rows never filled: without a tool
    // the method is dropped.
    for (int row = 2; row < kPassRows; ++row) {
        EXPECT_EQ(+passes[row].Tool, -1);
        EXPECT_EQ(+passes[row].Radius, 0.0f);
        EXPECT_EQ(passes[row].Method, '3');
    }
}

TEST_F(MultiPassToolTableTest, TipOffsetBelowMinusTheFirstTipRadiusIsRaised) {
    SetTool(10, Tool(0.5f));
    TMultiPassSettings s = Rows({{10, '2'}});
    s.TipOffset = -2.0f;
    bool clamped = false;
    EXPECT_EQ(CheckMultiPassTable(s, tools, passes, clamped), MultiPassCheck::TipOffset);
    EXPECT_EQ(+s.TipOffset, -0.5f);
    // The first call corrected s itself to -0.5, the negative of the first tool's radius of 0.5,
    // so the same settings now pass.
    EXPECT_EQ(CheckMultiPassTable(s, tools, passes, clamped), MultiPassCheck::Fine);
}

TEST_F(MultiPassToolTableTest, ClearingCaptionsAndToolSets) {
    // Starts with text in it, so that an empty result shows the caption was cleared for an unknown
    // method.
    std::string text = "x";
    GetClearingMethodCaption('Q', text);
    EXPECT_TRUE(text.empty());
    GetClearingMethodCaption('K', text);
    EXPECT_EQ(text.size(), 18u);
    EXPECT_EQ(text, GetMessageText(1547, 18));

    TMultiPassSettings s = Rows({{37, '2'}});
    // A set is named by its first number: 127 rounds down to 120 and 199 to 190. Tool 37 lies
    // below the lowest set and gives 50.
    EXPECT_EQ(CurrentToolSet(s), 50);
    s.Passes[0].Tool = 127;
    EXPECT_EQ(CurrentToolSet(s), 120);
    s.Passes[0].Tool = 199;
    EXPECT_EQ(CurrentToolSet(s), 190);

    // Switches off the whole set first, so that only the two tools enabled next can be picked.
    // They fill the rows in table order, and the row left over loses its tool.
    for (int16_t n = 120; n < 130; ++n) tools[static_cast<size_t>(n)].WSt = 0;
    tools[123].WSt = 5;
    tools[127].WSt = 6;
    s = Rows({{1, 'E'}, {2, 'A'}, {3, '2'}});
    RefillRowsFromToolSet(s, tools, 120);
    EXPECT_EQ(+s.Passes[0].Tool, 123);
    EXPECT_EQ(+s.Passes[1].Tool, 127);
    EXPECT_EQ(+s.Passes[2].Tool, -1);
    EXPECT_EQ(s.Passes[0].Method, 'E');  // methods stay
    // With nothing enabled in the set, the first row still gets the set's first number.
    tools[123].WSt = tools[127].WSt = 0;
    RefillRowsFromToolSet(s, tools, 120);
    EXPECT_EQ(+s.Passes[0].Tool, 120);
    RefillRowsFromToolSet(s, tools, 30);  // never below 50
    EXPECT_GE(+s.Passes[0].Tool, 50);
}

// ---- The dialog, driven by keys ------------------------------------------------------------

TEST_F(MultiPassToolTableTest, MethodEBeforeTooSmallAToolIsRefusedUntilTheToolIsChanged) {
    SetTool(10, Tool(0.5f));
    SetTool(11, Tool(0.8f));
    SetTool(12, Tool(1.0f));
    Store(Rows({{10, 'E'}, {11, '2'}}));
    // The answer must be waiting before the dialog starts, because the box opens while the queued
    // keys are being worked through.
    script::PushBoxAnswer(kIdOk);
    const bool ok = Run({Key(platform::VK_F1),
                         // Refused: back on field 1. Down to the method, down to row 2's tool.
                         Key(platform::VK_DOWN), Key(platform::VK_DOWN), Type(kBackspace), Type(kBackspace),
                         Type(kBackspace), Type('1'), Type('2'), Type(kEnter), Key(platform::VK_F1)});
    ASSERT_TRUE(ok);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxSaid(0, 1553)) << script::BoxesShown()[0].text;
    const TMultiPassSettings s = Stored();
    EXPECT_EQ(+s.Passes[0].Tool, 10);
    EXPECT_EQ(+s.Passes[1].Tool, 12);
    // The pass list has to reflect the second, accepted OK: row 2 holds tool 12 with radius 1.0,
    // not the refused 11.
    EXPECT_EQ(+passes[0].Tool, 10);
    EXPECT_EQ(passes[0].Method, 'E');
    EXPECT_EQ(+passes[1].Tool, 12);
    EXPECT_FLOAT_EQ(+passes[1].Radius, 1.0f);
    EXPECT_EQ(+passes[2].Tool, -1);
    EXPECT_EQ(method, 'Z');
    EXPECT_NEAR(angle, 0.0f, 1e-6);
}

TEST_F(MultiPassToolTableTest, TipOffsetIsRaisedWithAWarningAndTheSecondOkAccepts) {
    SetTool(10, Tool(0.5f));
    TMultiPassSettings s = Rows({{10, '2'}});
    s.TipOffset = -2.0f;
    // Stored in degrees but returned in radians, hence the comparison with pi / 2 at the end.
    s.ClearingAngle = 90.0f;
    Store(s);
    script::PushBoxAnswer(kIdOk);
    // The first F1 raises the offset and warns, leaving the dialog open; the second finds nothing
    // to correct and closes it.
    ASSERT_TRUE(Run({Key(platform::VK_F1), Key(platform::VK_F1)}));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxSaid(0, 3126)) << script::BoxesShown()[0].text;
    EXPECT_EQ(+Stored().TipOffset, -0.5f);
    EXPECT_EQ(tipOffset, -0.5f);
    EXPECT_NEAR(angle, std::numbers::pi / 2, 1e-6);
}

TEST_F(MultiPassToolTableTest, RadiusQuestionAcceptsOnYes) {
    SetTool(10, Tool(0.5f));
    SetTool(12, Tool(1.0f));
    // The radii 0.5, 1, 1 break the order rule, but here that leads to a question, and Yes keeps
    // the rows as entered.
    Store(Rows({{10, '2'}, {12, '2'}, {12, '2'}}));
    script::PushBoxAnswer(kIdYes);
    ASSERT_TRUE(Run({Key(platform::VK_F1)}));
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(+passes[2].Tool, 12);
}

TEST_F(MultiPassToolTableTest, EscapeKeepsTheStoredSetUp) {
    SetTool(10, Tool(0.5f));
    Store(Rows({{10, '2'}}));
    const TMultiPassSettings before = Stored();
    // An edit comes before Escape, so there is something that must not be stored.
    ASSERT_FALSE(Run({Type('7'), Type(kEnter), Type(kEsc)}));
    const TMultiPassSettings after = Stored();
    // Comparing all bytes also covers settings the test never names.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(MultiPassToolTableTest, ArrowsStepTheToolNumberAndRestrictedModeTurnsThreeIntoTwo) {
    SetTool(10, Tool(0.5f));
    SetTool(11, Tool(1.0f));
    Store(Rows({{10, '3'}, {-1, 'A'}}));
    // Down to the method (stays "2"), down to row 2's empty tool: Right raises -1 to 0 ...
    ASSERT_TRUE(Run({Key(platform::VK_DOWN), Key(platform::VK_DOWN), Type(kBackspace), Type(kBackspace),
                     Type(kBackspace), Type('1'), Type('0'), Key(platform::VK_RIGHT), Type(kEnter),
                     Key(platform::VK_F1)},
                    true));
    // Tool 11 is the typed 10 raised by one with the Right key, and the first row's '3' became '2'
    // because the dialog ran restricted.
    const TMultiPassSettings s = Stored();
    EXPECT_EQ(s.Passes[0].Method, '2');
    EXPECT_EQ(+s.Passes[1].Tool, 11);
    EXPECT_EQ(+passes[1].Tool, 11);
}

// The drag from (100, 56) to (180, 120) moves the panel 80 by 64 pixels, which is 10 columns of 8
// and 4 rows of 16. The click at (128, 184) is the middle of the cell at column 15, row 11. If the
// fields stayed behind while the panel moved, the typed 12 would not reach the second row.
TEST_F(MultiPassToolTableTest, TheFieldsFollowThePanelWhenItIsDraggedByItsCaption) {
    SetTool(10, Tool(0.5f));
    SetTool(12, Tool(1.0f));
    Store(Rows({{10, '2'}}));
    // The panel (top left cell: column 0, row 3) is dragged by 10 columns and 4 rows; the
    // tool field of the second row then lies at column 15, row 11.
    ASSERT_TRUE(Run({test::Press(100, 56), test::MoveTo(180, 120), test::Release(180, 120),
                     test::ClickAt(8 * 15 + 8, 16 * 11 + 8), Type('1'), Type('2'), Type(kEnter),
                     Key(platform::VK_F1)}));
    EXPECT_EQ(+Stored().Passes[1].Tool, 12);
}

// No F1 is queued, so only the click can accept the dialog. Its target (546, 127) is the middle of
// the moved button.
TEST_F(MultiPassToolTableTest, OkIsClickedWhereItIsShownAfterADrag) {
    SetTool(10, Tool(0.5f));
    Store(Rows({{10, '2'}}));
    // Dragged by 10 columns and 4 rows: OK, drawn at (455, 52)-(477, 74) in the panel
    // (0, 48)-(503, ...), is then shown at (535, 116)-(557, 138).
    ASSERT_TRUE(Run({test::Press(100, 56), test::MoveTo(180, 120), test::Release(180, 120),
                     test::ClickAt(546, 127)}));
    EXPECT_EQ(+passes[0].Tool, 10);
}

// Covers a number above the table and one below it. Both become -1 in the stored settings as well,
// not just in the pass list.
TEST_F(MultiPassToolTableTest, StoredRowsNamingNoToolOfTheTableAreNoTools) {
    SetTool(10, Tool(0.5f));
    TMultiPassSettings s = Rows({{10, '2'}, {30000, '2'}, {-7, '2'}});
    Store(s);
    ASSERT_TRUE(Run({Key(platform::VK_F1)}));
    const TMultiPassSettings after = Stored();
    EXPECT_EQ(+after.Passes[1].Tool, -1);
    EXPECT_EQ(+after.Passes[2].Tool, -1);
    EXPECT_EQ(+passes[1].Tool, -1);
}

// ---- Offset-method files --------------------------------------------------------------------

TEST_F(MultiPassToolTableTest, SavedLoadedAndSavedAgainIsByteIdentical) {
    SetTool(10, Tool(0.5f, 1.0f, "Fein"));
    SetTool(120, Tool(2.0f, 3.0f, "Grob"));
    TSpecialCuttingParams correction;
    ReadParamSection(kSpecialCuttingSection, &correction, sizeof correction);
    // XOR with a value other than zero always changes the byte, so the section is saved with
    // contents that differ from what was read.
    reinterpret_cast<uint8_t*>(&correction)[5] ^= 0x5A;
    WriteParamSection(kSpecialCuttingSection, &correction, sizeof correction);
    TMultiPassSettings s = Rows({{10, 'E'}, {120, '2'}}, 'B');
    s.ClearingWidth = 12.5f;
    s.TipOffset = 0.25f;

    script::FileDialogAccept(WorkFolder + "ONE.AKV");
    SaveOffsetMethodFile(s, tools);
    const std::vector<uint8_t> first = test::ReadFileBytes(Path("ONE.AKV"));
    ASSERT_EQ(first.size(), kOffsetMethodFileBytes);
    // Rows without a tool hold the default record of colour 12.
    TToolRecord row3;
    // Tool records start at byte 360 and take 140 bytes each, so the third row's begins at 640.
    // The size check above makes this read stay inside the buffer.
    std::memcpy(static_cast<void*>(&row3), first.data() + 360 + 2 * 140, sizeof row3);
    EXPECT_EQ(+row3.Pen, 12);
    EXPECT_TRUE(IsDefaultToolRecord(row3));

    // Into a fresh set-up and a table whose tool 120 is another.
    TMultiPassSettings loaded = Rows({});
    std::vector<TToolRecord> table = ReadToolTable();
    // Replaces tool 120 in the table, so the name "Grob" can only come back from the file.
    InitToolRecord(table[120], 1);
    script::FileDialogAccept(WorkFolder + "ONE.AKV");
    ASSERT_TRUE(LoadOffsetMethodFile(loaded, table));
    // Works as a byte comparison because Rows cleared the padding of both.
    EXPECT_EQ(std::memcmp(&loaded, &s, sizeof s), 0);
    EXPECT_EQ(table[120].Name.str(), "Grob");
    EXPECT_EQ(ReadToolTable()[120].Name.str(), "Grob");  // the table went to the store

    script::FileDialogAccept(WorkFolder + "TWO.AKV");
    SaveOffsetMethodFile(loaded, table);
    EXPECT_EQ(test::ReadFileBytes(Path("TWO.AKV")), first);
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(test::PosixFileExists(Path("TWO.AKV.$$$")));
}

TEST_F(MultiPassToolTableTest, CancelledFileSelectionChangesNothing) {
    TMultiPassSettings s = Rows({{10, '2'}});
    const TMultiPassSettings before = s;
    script::FileDialogCancel();
    EXPECT_FALSE(LoadOffsetMethodFile(s, tools));
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
}

// Each line of the expectation file gives a file name, the error code, the number of rows left
// naming a tool, or "-" when the settings must stay untouched, and the number of stored tool
// records that change. Blank lines and those starting with # are skipped.
TEST_F(MultiPassToolTableTest, DamagedOffsetMethodFilesGiveTheirExpectedResults) {
    std::ifstream in(test::FixturePath("broken/akv/expected.txt"));
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file, rows;
        int error = 0, taken = 0;
        fields >> file >> error >> rows >> taken;
        ++cases;
        // An earlier case may have changed the stored tools, so each starts from the defaults and
        // takes its "before" copy after that.
        SetAllParamDefaults();
        const std::vector<TToolRecord> before = ReadToolTable();
        test::WriteFileBytes(Path(file), test::ReadFileBytes(test::FixturePath("broken/akv/" + file)));
        TMultiPassSettings s = Rows({{10, '2'}});
        const TMultiPassSettings sBefore = s;
        std::vector<TToolRecord> table = before;
        // The code is global: cleared before loading so that it shows this file's result alone,
        // and again after the check so that it does not carry over.
        CalcErrorCode = 0;
        script::FileDialogAccept(WorkFolder + file);
        LoadOffsetMethodFile(s, table);
        EXPECT_EQ(CalcErrorCode, error) << file;
        CalcErrorCode = 0;
        const std::vector<TToolRecord> after = ReadToolTable();
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            // Adds 1 for each stored record that differs in any byte.
            changed += std::memcmp(&after[i], &before[i], sizeof(TToolRecord)) != 0;
            EXPECT_FALSE(IsToolRecordOutOfRange(after[i])) << file << " " << i;
        }
        EXPECT_EQ(changed, taken) << file;
        if (rows == "-") {
            EXPECT_EQ(std::memcmp(&s, &sBefore, sizeof s), 0) << file;
        } else {
            int named = 0;
            for (const auto& e : s.Passes) {
                EXPECT_TRUE(+e.Tool >= -1 && +e.Tool < kToolCount) << file;
                named += e.Tool >= 0;
            }
            EXPECT_EQ(named, std::stoi(rows)) << file;
        }
    }
    // Without this count a missing or empty expectation file would let the test pass with nothing
    // checked.
    EXPECT_EQ(cases, 4);
}

// ---- Room for the captions ------------------------------------------------------------------

std::vector<TDialogLayout> g_buttonRows;

// The captions of the button row ("Abr\x84um-Verfahren" in German) show whole beside their
// pictures in both languages, and the row stays inside the dialog.
TEST_F(MultiPassToolTableTest, TheButtonCaptionsShowWholeInBothLanguages) {
    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        test::UseMessagesOf(language);
        g_buttonRows.clear();
        DialogLaidOutTestSeam = [](const TDialogLayout& layout) { g_buttonRows.push_back(layout); };
        Store(Rows({{10, '2'}}));
        // Escape closes the dialog at once; only the layouts it reported on opening matter, so the
        // result is ignored.
        Run({Type(kEsc)});
        // Removed before the first ASSERT, which could otherwise leave the seam active for later
        // tests.
        DialogLaidOutTestSeam = nullptr;
        ASSERT_FALSE(g_buttonRows.empty());
        // The button row is the first layout reported, with the offset-method caption as its
        // fourth text.
        const TDialogLayout& row = g_buttonRows.front();
        ASSERT_EQ(row.Texts.size(), 4u);
        EXPECT_EQ(row.Texts[3].Text, GetMessageText(687, -39));
        for (const TDialogText& t : row.Texts) {
            EXPECT_FALSE(IsClipped(t)) << '"' << t.Text << "\" needs " << DialogTextWidth(t) << " pixels, has "
                                       << t.Right - t.Left;
            EXPECT_LE(t.Right, row.Panel.X2 - 4) << t.Text;
        }
    }
}

}  // namespace
}  // namespace zevo

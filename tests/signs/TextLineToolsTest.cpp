/*
 * Tests the tools that work on several text lines at once. LoadTextToolTable comes first, then
 * lines are put into TextToolSelection, which keeps their numbers in the order of selection, and a
 * tool changes those lines in the sign text, from which the tests read them back. Other tests run
 * the whole loop with scripted commands, or compare the side menus and command tables with the
 * codes they must hold. The selection, the hooks and the seams are global, so the fixtures set up
 * and reset the tools around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "core/CommandTable.h"
#include "core/RoutineTrace.h"
#include "signs/ScaleLabelEditor.h"
#include "signs/ScaleWorkspace.h"
#include "signs/TextLineEditor.h"
#include "signs/TextLineFields.h"
#include "signs/TextLineToolChanges.h"
#include "signs/TextLineTools.h"
#include "signs/TextWorkspace.h"
#include "support/LaidOutTexts.h"
#include "support/ShellTestSupport.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/WorkspaceMenus.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/GraphicToolbar.h"

namespace zevo {
namespace {

namespace script = platform::script;

void DrawNoLetters(const TSignParams&, TTextLine&, const TTextLineFrame&, uint8_t) {}
void MeasureStoredWidth(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = line.Width;
}

std::deque<uint16_t>& Commands() {
    static std::deque<uint16_t> commands;
    return commands;
}
void NextCommand() {
    // An empty queue has to stop here, before front() is called on it.
    ASSERT_FALSE(Commands().empty()) << "the workspace waited for more commands than scripted";
    CommandCode = Commands().front();
    Commands().pop_front();
}

class TextLineToolsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
        OutputTextLineTestSeam = DrawNoLetters;
        MeasureTextLineTestSeam = MeasureStoredWidth;
        Commands().clear();
        WaitForCommandHook = NextCommand;
        // Anchors at (20, 20), (22, 20) and (60, 60).
        test::WriteSignText({test::MakeSignLine(20, 20, "ONE"), test::MakeSignLine(22, 20, "TWO"),
                             test::MakeSignLine(60, 60, "THREE")});
    }
    void TearDown() override {
        OutputTextLineTestSeam = nullptr;
        MeasureTextLineTestSeam = nullptr;
        // TextToolSelection is global and would otherwise carry selected lines into the next test.
        ResetTextLineTools();
        ProgramFolderTest::TearDown();
    }
    // Takes positions on the sign in millimetres and queues the whole drag in screen pixels. It
    // has to be called before the tool, which then finds press, move and release waiting.
    static void Drag(float x1, float y1, float x2, float y2) {
        script::MouseDown(script::Button::Left, test::ScreenXOf(x1), test::ScreenYOf(y1));
        script::MoveMouse(test::ScreenXOf(x2), test::ScreenYOf(y2));
        script::MouseUp(script::Button::Left, test::ScreenXOf(x2), test::ScreenYOf(y2));
    }
};

TEST_F(TextLineToolsTest, ASmallDragSelectsTheNearestLineALargerOneTheLinesInside) {
    LoadTextToolTable();
    // 3 mm at 2 pixels per mm: a rectangle of 6 pixels is a click at its start.
    Drag(21.4f, 19.0f, 24.4f, 22.0f);
    SelectByClickOrRectangle();
    EXPECT_EQ(TextToolSelection, (std::vector<int16_t>{2}));

    Drag(10, 10, 30, 30);
    SelectByClickOrRectangle();
    EXPECT_EQ(TextToolSelection, (std::vector<int16_t>{1, 2}));  // the click without Shift cleared it first

    Drag(59, 59, 59.5f, 59.5f);
    SelectByClickOrRectangle();
    EXPECT_EQ(TextToolSelection, (std::vector<int16_t>{3}));
}

TEST_F(TextLineToolsTest, ClickedRectangleEdgesCountAndSelectedLinesAreNotTakenTwice) {
    LoadTextToolTable();
    // The rectangle has no height and the two anchors are its ends, so they are found only if the
    // edges count as inside.
    SelectLinesInRect(20, 20, 22, 20);
    SelectLinesInRect(0, 0, 100, 100);
    SelectLine(1);
    EXPECT_EQ(TextToolSelection, (std::vector<int16_t>{1, 2, 3}));
    ClearSelection();
    EXPECT_TRUE(TextToolSelection.empty());
    EXPECT_EQ(NearestUnselectedLine(58, 58, 5), 3);
    // The nearest anchor is about 27 mm away, beyond the reach of 5, and 0 stands for no line.
    EXPECT_EQ(NearestUnselectedLine(40, 40, 5), 0);
}

TEST_F(TextLineToolsTest, AMoveAlongXChangesOnlyX) {
    LoadTextToolTable();
    SelectLine(1);
    SelectLine(2);
    CursorWorldPos.X = 21;
    CursorWorldPos.Y = 21;
    script::Click(script::Button::Left, test::ScreenXOf(50), test::ScreenYOf(90));
    MoveSelectedLines(1);
    // A pixel is half a millimetre, so a clicked target can only be met to about that size.
    EXPECT_NEAR(+test::StoredTextLine(1).X, 50, 0.6);  // start: line 1's anchor, the nearest
    EXPECT_FLOAT_EQ(+test::StoredTextLine(1).Y, 20);
    // Both lines get the same shift, so the 2 mm between them remain exact however the click was
    // rounded.
    EXPECT_NEAR(test::StoredTextLine(2).X - test::StoredTextLine(1).X, 2, 1e-4);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(2).Y, 20);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).X, 60);
}

TEST_F(TextLineToolsTest, TypedNumbersGiveTheTargetAndTheRightButtonMovesNothing) {
    LoadTextToolTable();
    SelectLine(3);
    CursorWorldPos.X = 60;
    CursorWorldPos.Y = 60;
    // The file is compared as a whole, so a change to a line that was not selected would show too.
    const std::vector<uint8_t> before = test::ReadFileBytes(platform::MapPath(SignTextFileName()));
    script::Click(script::Button::Right, test::ScreenXOf(10), test::ScreenYOf(10));
    MoveSelectedLines(0);
    EXPECT_EQ(test::ReadFileBytes(platform::MapPath(SignTextFileName())), before);

    script::TypeText("70 65");
    // The click only ends the move. Typed numbers take precedence over its position, so Y becomes
    // 65 and not 10.
    script::Click(script::Button::Left, test::ScreenXOf(10), test::ScreenYOf(10));
    MoveSelectedLines(2);  // along y only: the typed x is not taken
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).X, 60);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).Y, 65);
}

TEST_F(TextLineToolsTest, TypedCoordinatesPlaceAndMirrorNegatesTheWidths) {
    LoadTextToolTable();
    SelectLine(3);
    // The first argument is the axis: 1 sets Y and leaves X alone.
    SetSelectedLinesTo(1, 7.5f);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).Y, 7.5f);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).X, 60);
    MirrorSelectedLines();
    // Mirroring changes only the signs: factor 1 becomes -1 and width 50 becomes -50.
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).WidthFactor, -1);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).Width, -50);
}

// The codes of a side-menu block of a built menu text file (42 bytes a line, the code in
// columns 37-40).
std::vector<uint16_t> BlockCodes(const std::vector<uint8_t>& bytes, int block) {
    std::vector<uint16_t> codes;
    for (int i = 0; i < 26; ++i) {
        // A block is 26 lines of 42 bytes, 1092 in all, and column 37 is offset 36. The first code
        // of block 21 is therefore at 21 * 1092 + 36 = 22968.
        const size_t at = size_t(block) * 1092 + size_t(i) * 42 + 36;
        // The file may end inside a block; the codes read so far are then the result.
        if (at + 4 > bytes.size()) break;
        const std::string field(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + 4));
        // Menu lines without a command have blanks here, and stoi would throw on them.
        if (field.find_first_not_of(' ') != std::string::npos) codes.push_back(static_cast<uint16_t>(std::stoi(field)));
    }
    return codes;
}

std::vector<int16_t>& BlocksShown() {
    static std::vector<int16_t> blocks;
    return blocks;
}
void RecordBlock(int16_t block) { BlocksShown().push_back(block); }

bool Has(const std::vector<uint16_t>& codes, uint16_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Every command of the workspace is on its side menu: the tools block (21) leads to the
// further tools (22) with the layer choice and the end of the editor, and back.
TEST_F(TextLineToolsTest, EveryCommandOfTheSideMenuBlocksIsReachable) {
    // The menu files of both languages must offer the same commands, so each is checked by itself.
    for (const char* file : {"ZEVODE.TXT", "ZEVOEN.TXT"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(file));
        const std::vector<uint16_t> tools = BlockCodes(bytes, 21), further = BlockCodes(bytes, 22);
        EXPECT_TRUE(Has(tools, 9922));
        EXPECT_TRUE(Has(tools, 9998));
        for (uint16_t code : {7926, 9900, 9921, 1370}) EXPECT_TRUE(Has(further, code)) << code;
        // For these tools either block will do, since 9922 and 9921 lead from one to the other.
        for (uint16_t code : {1320, 1323, 1332, 1353, 1354, 1355, 1356, 1357, 1358, 1359, 1360, 1367, 1368, 1369})
            EXPECT_TRUE(Has(tools, code) || Has(further, code)) << code;
    }
    // The loop switches between the two blocks and ends the editor from the second.
    BlocksShown().clear();
    SelectMenuBlockHook = RecordBlock;
    Commands() = {9922, 9921, 9922, 9900};
    RunTextLineTools(1);
    SelectMenuBlockHook = nullptr;
    // Only the three switches are recorded; entering the loop does not go through the hook.
    EXPECT_EQ(BlocksShown(), (std::vector<int16_t>{22, 21, 22}));
    // The code that ended the loop stays in place, so the caller can still see it.
    EXPECT_EQ(CommandCode, 9900);
    EXPECT_EQ(GraphicToolbarMode, 1);
}

// The loop notes each command's routine in the routine trace as the text-line tools', in
// the order run; the way back runs none.
TEST_F(TextLineToolsTest, TheLoopNotesTheRoutineOfEachCommandItRuns) {
    ResetRoutineTrace();
    Commands() = {1353, 9922, 1354, 9900};
    RunTextLineTools(1);
    std::vector<uint16_t> codes;
    for (const TRoutineEntry& e : LastRoutinesEntered()) {
        EXPECT_EQ(e.loop, TCommandLoop::TextLineTools) << e.code;
        codes.push_back(e.code);
    }
    // Switching the block with 9922 counts as a routine, while 9900 ends the loop and is not
    // listed.
    EXPECT_EQ(codes, (std::vector<uint16_t>{1353, 9922, 1354}));
    EXPECT_TRUE(TextToolSelection.empty()) << "1354 ran after 1353";
}

// The sign loops' tables: each row is the one its first code finds (a range written before
// a single row of its codes would take that code), and the codes that end a loop find none.
TEST(SignCommandTablesTest, EveryRowRunsItsOwnFirstCodeAndTheEndsRunNoRoutine) {
    for (const std::span<const CommandRow> table : {TextWorkspaceCommandTable(), TextLineEditorCommandTable(),
                                                    TextLineToolsCommandTable(), ScaleWorkspaceCommandTable(),
                                                    ScaleLabelCommandTable()}) {
        // The rows are taken by reference because the check below compares addresses; a copy would
        // never be the row that FindCommandRow returns.
        for (const CommandRow& row : table) {
            // A row covers the codes from code to last, so a reversed pair would match nothing.
            EXPECT_LE(row.code, row.last) << row.name;
            EXPECT_EQ(FindCommandRow(table, row.code), &row) << row.code << " " << row.name;
        }
        for (uint16_t end : {9900, 9998, 9999}) EXPECT_EQ(FindCommandRow(table, end), nullptr) << end;
    }
    EXPECT_STREQ(FindCommandRow(TextLineToolsCommandTable(), 1323)->name, "ChangeSelectedLinesOfCode");
}

TEST_F(TextLineToolsTest, DeletedLinesStayEmptyUntilTheWorkspaceEnds) {
    CurrentTextLineNumber = 2;
    // No command selects a line first, yet 1356 removes TWO, the line that was current at the
    // start.
    Commands() = {1356, 1102, 9998};
    script::SetDeliverOnWait(false);
    RunTextLineTools(2);
    EXPECT_EQ(WorkspaceMode, 5);
    // The count goes from 3 to 2 only when the loop ends, and THREE moves up to number 2. Until
    // then a deleted line keeps its number, because the selection holds line numbers that would
    // otherwise point at the wrong lines.
    EXPECT_EQ(+SignParams.LineCount, 2);
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), "ONE");
    EXPECT_EQ(test::StoredTextLine(2).Text.str(), "THREE");
}

TEST_F(TextLineToolsTest, AToolWithoutSelectionWarnsAndChangesNothing) {
    LoadTextToolTable();
    const std::vector<uint8_t> before = test::ReadFileBytes(platform::MapPath(SignTextFileName()));
    // The warning opens inside the tool, so its answer is queued first.
    script::PushBoxAnswer(platform::IDOK);
    DeleteSelectedLines();
    ASSERT_EQ(test::Boxes().size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(platform::MapPath(SignTextFileName())), before);
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

void HeightFactorTwo(TStepDialog& dialog) {
    dialog.Value = 2;
    dialog.Result = 2;
}
bool FontsFourAndEight(TFontsByHeight& values) {
    // Heights up to Limit1 get the small font, those above it up to Limit2 the middle one, and
    // larger ones the large font.
    values.Limit1 = 4;
    values.Limit2 = 8;
    values.Small = "SMALL.HZE";
    values.Middle = "MIDDLE.HZE";
    values.Large = "LARGE.HZE";
    return true;
}
bool FontsCancelled(TFontsByHeight& values) {
    // Changes a limit before it returns false, so the test can tell what a cancelled panel leaves
    // behind.
    values.Limit1 = 3;
    return false;
}
// A contour 100 mm to the right of the line at (20, 20), its centre 2 mm higher.
bool ContourToTheRight(TWorldRect& bounds) {
    bounds.X1 = 110;
    bounds.Y1 = 12;
    bounds.X2 = 130;
    bounds.Y2 = 32;
    return true;
}

class TextLineToolChangesTest : public TextLineToolsTest {
protected:
    // Clears the seams used by these tests first and leaves the rest to the base fixture, which
    // also removes the program folder's setup.
    void TearDown() override {
        LineValueStepTestSeam = nullptr;
        FontsByHeightPanelTestSeam = nullptr;
        PickContourBoundsTestSeam = nullptr;
        TextLineToolsTest::TearDown();
    }
};

TEST_F(TextLineToolChangesTest, AHeightFactorOfTwoDoublesEverySelectedHeight) {
    TTextLine small = test::MakeSignLine(20, 20, "ONE");
    small.Height = 3;
    test::WriteSignText({small, test::MakeSignLine(22, 20, "TWO"), test::MakeSignLine(60, 60, "THREE")});
    LoadTextToolTable();
    SelectLine(2);
    SelectLine(1);
    LineValueStepTestSeam = HeightFactorTwo;
    EXPECT_TRUE(ChangeSelectedLines(1323));
    EXPECT_FLOAT_EQ(+test::StoredTextLine(1).Height, 6);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(2).Height, 20);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).Height, 10);
}

// The height factor's panel is named by its menu item up to the colon, whole.
TEST_F(TextLineToolChangesTest, TheHeightFactorPanelShowsItsMenuCaptionWhole) {
    // Has to exist before the panel opens, so that it can note the texts as they are laid out.
    test::LaidOutTexts told;
    MenuItemCaptionHook = [](int) { return std::string("Height factor:"); };
    LoadTextToolTable();
    SelectLine(1);
    LineValueStepTestSeam = HeightFactorTwo;
    EXPECT_TRUE(ChangeSelectedLines(1323));
    // Taken out before the ASSERT below, which may leave the test early.
    MenuItemCaptionHook = nullptr;
    const TDialogText* caption = told.Find("Height factor");
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(IsClipped(*caption));
}

// The case and direction menus are titled by their messages whole, in either language.
TEST_F(TextLineToolChangesTest, TheModeMenusShowTheirTitlesWhole) {
    const struct {
        uint16_t code;
        const char* language;
        const char* title;
    } cases[] = {{1321, "DE", "Schrift"}, {1321, "EN", "Case"}, {1331, "DE", "Richtung"}, {1331, "EN", "Direction"}};
    // Static, so that the lambda can write to it without a capture.
    static std::string title;
    ChoicesOfferedTestSeam = [](const TChoicesOffered& offered) {
        // Only a menu that really offers items gives its title.
        if (offered.Menu && !offered.Items.empty()) title = offered.Menu->Title.str();
    };
    LoadTextToolTable();
    SelectLine(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.title);
        test::UseMessagesOf(c.language);
        // If no menu opened, the title of the case before would still be here; empty, it makes the
        // comparison fail.
        title.clear();
        // Esc is queued before the call and closes the menu without a choice, so the line does not
        // change between the cases.
        script::TypeChar(27);
        ChangeSelectedLines(c.code);
        EXPECT_EQ(title, c.title);
    }
    ChoicesOfferedTestSeam = nullptr;
    test::UseMessagesOf("DE");
}

TEST_F(TextLineToolChangesTest, ANewLineSpacingPlacesTheLinesOneBelowTheOtherInSelectionOrder) {
    LoadTextToolTable();
    SelectLine(3);
    SelectLine(1);
    SelectLine(2);
    TTextLine tpl = test::StoredTextLine(3);
    tpl.LineSpacing = 20;
    TLineChangeFlags flags{};
    // The flags pick which settings of the template are used; with only 13 set, the line spacing
    // is taken and the other settings stay with each line.
    flags[13] = 1;
    ApplyTemplateToSelection(tpl, flags, 1);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).Y, 60);  // the first stays
    EXPECT_NEAR(+test::StoredTextLine(1).Y, 40, 1e-4);
    EXPECT_NEAR(+test::StoredTextLine(1).X, 60, 1e-4);
    EXPECT_NEAR(+test::StoredTextLine(2).Y, 20, 1e-4);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(2).LineSpacing, 20);
}

TEST_F(TextLineToolChangesTest, FontsByHeightGiveTheSmallMiddleAndLargeFont) {
    std::vector<TTextLine> lines;
    // The heights test the limits 4 and 8: exactly 4 is still small, 6 is middle and 8.01 is just
    // over the second limit.
    for (float h : {4.0f, 6.0f, 8.01f}) {
        TTextLine line = test::MakeSignLine(10, 10 * h, "H");
        line.Height = h;
        lines.push_back(line);
    }
    test::WriteSignText(lines);
    LoadTextToolTable();
    SelectAllLines();
    FontsByHeightPanelTestSeam = FontsFourAndEight;
    AssignFontsByHeight();
    EXPECT_EQ(test::StoredTextLine(1).FontFile.str(), "SMALL.HZE");
    EXPECT_EQ(test::StoredTextLine(2).FontFile.str(), "MIDDLE.HZE");
    EXPECT_EQ(test::StoredTextLine(3).FontFile.str(), "LARGE.HZE");
    // The panel's values are stored apart from the lines, so the next panel can begin with them.
    TFontsByHeight stored;
    ReadFontsByHeight(stored);
    EXPECT_FLOAT_EQ(stored.Limit1, 4);
    EXPECT_EQ(stored.Large, "LARGE.HZE");

    // A cancelled panel keeps what it showed but changes no line.
    FontsByHeightPanelTestSeam = FontsCancelled;
    AssignFontsByHeight();
    ReadFontsByHeight(stored);
    EXPECT_FLOAT_EQ(stored.Limit1, 3);
    EXPECT_EQ(test::StoredTextLine(1).FontFile.str(), "SMALL.HZE");
}

TEST_F(TextLineToolChangesTest, ASingleLineCentredOnAContourToItsSideMovesOnlyAlongXAndIsCentred) {
    PickContourBoundsTestSeam = ContourToTheRight;
    LoadTextToolTable();
    script::Click(script::Button::Left, test::ScreenXOf(20), test::ScreenYOf(20));
    CentreLinesOnContour();
    const TTextLine line = test::StoredTextLine(1);
    // The contour's centre is at ((110 + 130) / 2, (12 + 32) / 2) = (120, 22). It lies 100 mm to
    // the side and only 2 mm higher, so X becomes 120 and Y stays at 20.
    EXPECT_FLOAT_EQ(+line.X, 120);
    EXPECT_FLOAT_EQ(+line.Y, 20);
    // The lower six bits hold the column part of the alignment, here 26 for centred. The mask
    // leaves out the row part, which this test does not check.
    EXPECT_EQ(line.Alignment & 0x3F, 0x1A);
    EXPECT_TRUE(TextToolSelection.empty());  // the picked line is selected only for the call
}

TEST_F(TextLineToolChangesTest, ConvertingWithDeleteWritesTheOutlinesIntoTheTargetLayer) {
    OutputTextLineTestSeam = nullptr;  // the real letters of the shipped font
    MeasureTextLineTestSeam = nullptr;
    LoadTextToolTable();
    SelectLine(1);
    SelectLine(3);
    // The first argument asks for the converted lines to be deleted, the second is the target
    // layer.
    ConvertLinesToLayers(true, 3);
    const auto layer3 = test::ReadFileBytes(platform::MapPath(LayerFileName(3)));
    EXPECT_GT(layer3.size(), 13u * 10);
    // A layer file is a row of 13-byte records, so a remainder would mean that one was cut short.
    // The check above asks for more than ten of them.
    EXPECT_EQ(layer3.size() % 13, 0u);
    EXPECT_TRUE(TextToolSelection.empty());
    EXPECT_TRUE(test::StoredTextLine(1).Text.empty());
    // Converted lines are emptied and not removed, so TWO keeps number 2 between them.
    EXPECT_EQ(test::StoredTextLine(2).Text.str(), "TWO");
    EXPECT_TRUE(test::StoredTextLine(3).Text.empty());
}

TEST_F(TextLineToolChangesTest, ToolsWithoutSelectionShowTheMessageAndChangeNothing) {
    LoadTextToolTable();
    const std::vector<uint8_t> before = test::ReadFileBytes(platform::MapPath(SignTextFileName()));
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ChangeSelectedLines(1322));
    script::PushBoxAnswer(platform::IDOK);
    AssignFontsByHeight();
    script::PushBoxAnswer(platform::IDOK);
    ConvertSelectedLinesToLayers();
    // One box for each of the three tools: none gives up silently and none warns twice.
    EXPECT_EQ(test::Boxes().size(), 3u);
    EXPECT_EQ(test::ReadFileBytes(platform::MapPath(SignTextFileName())), before);
}

}  // namespace
}  // namespace zevo

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "signs/TextLineTools.h"
#include "support/ShellTestSupport.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/WorkspaceMenus.h"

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
        ResetTextLineTools();
        ProgramFolderTest::TearDown();
    }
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
    SelectLinesInRect(20, 20, 22, 20);
    SelectLinesInRect(0, 0, 100, 100);
    SelectLine(1);
    EXPECT_EQ(TextToolSelection, (std::vector<int16_t>{1, 2, 3}));
    ClearSelection();
    EXPECT_TRUE(TextToolSelection.empty());
    EXPECT_EQ(NearestUnselectedLine(58, 58, 5), 3);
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
    EXPECT_NEAR(+test::StoredTextLine(1).X, 50, 0.6);  // start: line 1's anchor, the nearest
    EXPECT_FLOAT_EQ(+test::StoredTextLine(1).Y, 20);
    EXPECT_NEAR(test::StoredTextLine(2).X - test::StoredTextLine(1).X, 2, 1e-4);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(2).Y, 20);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).X, 60);
}

TEST_F(TextLineToolsTest, TypedCoordinatesPlaceAndMirrorNegatesTheWidths) {
    LoadTextToolTable();
    SelectLine(3);
    SetSelectedLinesTo(1, 7.5f);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).Y, 7.5f);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).X, 60);
    MirrorSelectedLines();
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).WidthFactor, -1);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).Width, -50);
}

TEST_F(TextLineToolsTest, DeletedLinesStayEmptyUntilTheWorkspaceEnds) {
    CurrentTextLineNumber = 2;
    Commands() = {1356, 1102, 9998};
    script::SetDeliverOnWait(false);
    RunTextLineTools(2);
    EXPECT_EQ(WorkspaceMode, 5);
    EXPECT_EQ(+SignParams.LineCount, 2);
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), "ONE");
    EXPECT_EQ(test::StoredTextLine(2).Text.str(), "THREE");
}

TEST_F(TextLineToolsTest, AToolWithoutSelectionWarnsAndChangesNothing) {
    LoadTextToolTable();
    const std::vector<uint8_t> before = test::ReadFileBytes(platform::MapPath(SignTextFileName()));
    script::PushBoxAnswer(platform::IDOK);
    DeleteSelectedLines();
    ASSERT_EQ(test::Boxes().size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(platform::MapPath(SignTextFileName())), before);
}

}  // namespace
}  // namespace zevo

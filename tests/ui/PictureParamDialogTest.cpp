/*
 * Runs the picture parameter dialog against a scripted user and checks what it draws, which
 * variables it changes and which exit code it gives. A test fills a TDialogVars and hands Run a
 * list of stages: clicks, keys, typed text, or functions that look at the screen while the dialog
 * is open. The stages are queued before the dialog opens, because the call returns only when it
 * has ended, so the last stage has to end it. A hook stands in for the tool table; it shares
 * g_chosenTool and g_toolTableOpenedOn with the tests, and SetUp resets both.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "ui/PanelFaces.h"
#include "ui/Palettes.h"
#include "ui/ParamForms.h"
#include "ui/PictureParamDialog.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::Do;
using test::Key;
using test::Type;
using test::Typed;
using test::UserStage;

// The dialog on the 1024 x 768 test window: the centre is (504, 368), so the panel spans
// (240, 256)-(768, 494), C = 30 and R = 16.
constexpr int kX1 = 240, kY1 = 256, kX2 = 768;
constexpr int kC = 30, kR = 16;
// Text cells are 8 pixels wide and 16 high, so column 70 begins at x = 560.
constexpr int kValueColumn = kC + 40;
// The tool is on row 23, the layer on row 24 and the separator on row 25, which leaves rows 26 to
// 29 for the number fields.
constexpr int kToolRow = kR + 7;
constexpr int kLayerRow = kR + 8;
int NumberRow(int n) { return kR + 9 + n; }  // number field n = 1 ... 4
// The middle of a text row, well away from its neighbours: row 23 gives y = 376.
int RowY(int row) { return 16 * row + 8; }
constexpr int kRowClickX = 300;

constexpr int kIdOk = 1;

// The fake tool table: it offers the tool in g_chosenTool and notes what it was opened on.
int32_t g_chosenTool = 0;
std::vector<int32_t> g_toolTableOpenedOn;

// Enter and Esc are sent as typed characters, the function, arrow and page keys as key codes.
UserStage Enter() { return Type('\r'); }
UserStage Esc() { return Type(27); }
UserStage F1() { return Key(platform::VK_F1); }
UserStage Up() { return Key(platform::VK_UP); }
UserStage Down() { return Key(platform::VK_DOWN); }
UserStage PgUp() { return Key(platform::VK_PRIOR); }
UserStage PgDn() { return Key(platform::VK_NEXT); }

// The colour at the top of a value field's first cell: black while the field is edited,
// the field's background otherwise.
uint32_t ValueCellPixel(int row) { return test::ScreenPixel(8 * kValueColumn + 1, 16 * row + 4); }
// Tells where the focus is. This works only while no field background is black, which is why SetUp
// builds the palette first.
bool Edited(int row) { return ValueCellPixel(row) == ColourNumberToColorRef(kColourBlack); }

// The pixels of a value field's cells (8 cells wide).
std::vector<uint32_t> ValueCells(int row) {
    // Takes 12 pixel rows of 64 pixels, 768 values in all, so two snapshots are equal only if text
    // and colours both agree.
    std::vector<uint32_t> pixels;
    for (int y = 16 * row + 4; y <= 16 * row + 15; ++y)
        for (int x = 8 * kValueColumn; x < 8 * (kValueColumn + 8); ++x) pixels.push_back(test::ScreenPixel(x, y));
    return pixels;
}

// The variables a caller would pass by reference. A tool of -1 asks for a fixed tool, and
// fieldCount limits how many of the four number fields the form offers.
struct TDialogVars {
    int16_t tool = 3;
    int16_t layer = 2;
    std::array<float, 4> values = {1.0f, 2.0f, 3.0f, 4.0f};
    uint8_t fieldCount = 2;
    // Starts as neither 8 (confirmed) nor 3 (cancelled), so a dialog that leaves it alone fails
    // the check.
    uint8_t exitCode = 0;
};

class PictureParamDialogTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        BuildDefaultPalette();  // pen colours that are not black, unlike an edited field
        script::MoveMouse(1000, 700);  // away from the dialog
        g_chosenTool = 0;
        g_toolTableOpenedOn.clear();
        // ToolHookToolNumber works in both directions: on entry it holds the tool the table opens
        // on, on return the tool picked.
        ChooseToolHook = [] {
            g_toolTableOpenedOn.push_back(ToolHookToolNumber);
            ToolHookToolNumber = g_chosenTool;
        };
        // A fixed tool gets the number of the current layer, so the tests expect 5 there. It
        // differs from the layer 2 in TDialogVars, so a mix-up of the two would show.
        CurrentLayer = 5;
        MaxLayer = 15;
    }

    // Runs the dialog while the scripted user acts; every stage must have been taken.
    static uint8_t Run(TDialogVars& v, const std::vector<UserStage>& stages) {
        test::QueueStages(stages);
        ShowPictureParamDialog("Bohrung", "BohrungBild", 192, 63, v.tool, v.layer, "Durchmesser", v.values[0], 100,
                               0, "Tiefe", v.values[1], 50, -50, "Drei", v.values[2], 10, 0, "Vier", v.values[3], 10,
                               0, v.fieldCount, v.exitCode);
        // Stages left over mean that the dialog ended early and did not see the whole input, so
        // the values checked afterwards would prove nothing.
        EXPECT_EQ(test::StagesLeft(), 0u);
        test::FinishStages();
        return v.exitCode;
    }
};

// ---- A fixed tool -------------------------------------------------------------------------

TEST_F(PictureParamDialogTest, AFixedToolShowsTheCurrentLayerBoxedAndTheFocusStartsOnNumberField1) {
    // The dialog's panel is gone once Run returns, so a stage reads the pixels while it is open
    // and keeps them here. The flags start with the value that would fail.
    std::array<uint32_t, 3> box{};
    bool startedOnNumber1 = false, toolEdited = true, layerEdited = true;
    uint32_t toolBackground = 0;
    TDialogVars v;
    v.tool = -1;
    const auto look = [&] {
        startedOnNumber1 = Edited(NumberRow(1)) && !Edited(NumberRow(2));
        toolEdited = Edited(kToolRow);
        layerEdited = Edited(kLayerRow);
        toolBackground = ValueCellPixel(kToolRow);
        // The box reaches 2 pixels past the cells on both sides: x1 = 558, x2 = 626 and y1 = 370.
        // The samples are one corner, the pixel (625, 385) at the opposite end and a pixel just
        // inside.
        const int x1 = 8 * kValueColumn - 2, y1 = 16 * kToolRow + 2, x2 = 8 * (kValueColumn + 8) + 2;
        box = {test::ScreenPixel(x1, y1), test::ScreenPixel(x2 - 1, y1 + 15), test::ScreenPixel(x1 + 1, y1 + 1)};
    };
    // Up never reaches the tool: the value typed after two Ups lands in number field 1.
    EXPECT_EQ(Run(v, test::Then({Do(look), Up(), Up()}, test::Then(Typed("7"), {F1()}))), 8);
    EXPECT_TRUE(startedOnNumber1);
    EXPECT_FALSE(toolEdited);
    EXPECT_FALSE(layerEdited);
    EXPECT_EQ(v.tool, 5);
    EXPECT_EQ(v.layer, 2);
    EXPECT_EQ(v.values[0], 7.0f);
    // Has to come before the reference drawing below, which changes the screen itself.
    EXPECT_FALSE(test::ChangedArea().any);

    // The number stands on the colour of pen 5, in a panel box rather than an entry field.
    WriteTextAt(0, 0, " ", GetPenColour(5), GetTextColourForPen(5), false);
    // Pixel (1, 4) lies at the same place in its text cell as the sampled (561, 372) does in the
    // tool field.
    EXPECT_EQ(toolBackground, test::ScreenPixel(1, 4));
    // Has the size of the dialog's box, 68 by 15, so (167, 115) corresponds to (625, 385).
    DrawPanelBox(100, 100, 168, 115, "");
    EXPECT_EQ(box[0], test::ScreenPixel(100, 100));
    EXPECT_EQ(box[1], test::ScreenPixel(167, 115));
    EXPECT_EQ(box[2], test::ScreenPixel(101, 101));
}

TEST_F(PictureParamDialogTest, TheToolTableAcceptsOnlyTheLayersToolForAFixedTool) {
    struct Case {
        const char* name;
        int16_t tool;
        int32_t chosen;
        int16_t expectedTool;
        bool warned;
    };
    const Case cases[] = {
        {"fixed, another tool", -1, 9, 5, true},
        {"fixed, the layer's tool", -1, 5, 5, false},
        {"editable, another tool", 3, 9, 9, false},
    };
    const std::string warning = GetMessageText(kMsgPictureDialogOtherTool, -39) + "!";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes are counted per case, so the script starts afresh, and delivery during waits is
        // switched on again after the reset.
        script::Reset();
        script::SetDeliverOnWait(true);
        if (c.warned) script::PushBoxAnswer(kIdOk);
        g_chosenTool = c.chosen;
        g_toolTableOpenedOn.clear();
        TDialogVars v;
        v.tool = c.tool;
        EXPECT_EQ(Run(v, {ClickAt(700, 400), F1()}), 8);
        EXPECT_EQ(v.tool, c.expectedTool);
        ASSERT_EQ(g_toolTableOpenedOn.size(), 1u);
        // For a fixed tool the -1 has already been replaced by the layer's 5 when the table opens.
        EXPECT_EQ(g_toolTableOpenedOn[0], c.tool < 0 ? 5 : c.tool);
        EXPECT_EQ(ToolHookMode, 2);
        const auto& boxes = script::BoxesShown();
        ASSERT_EQ(boxes.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(boxes[0].text, warning);
        }
    }
}

TEST_F(PictureParamDialogTest, ThePictureStandsCentredLeftOfTheToolProfile) {
    test::CopyPictureFolders(Folder());
    // The 192 x 63 picture at (((768 - 128) + 240 - 192) div 2, 256 + 35) = (344, 291); its
    // plate (a cut through the workpiece) begins 34 rows down and 8 columns in.
    uint32_t corner = 0, plate = 0, leftOfPlate = 0;
    TDialogVars v;
    EXPECT_EQ(Run(v, {Do([&] {
                          corner = test::ScreenPixel(344, 291);
                          // (352, 325) is the plate's first pixel in this row and (351, 325) the
                          // one before it, so a picture shifted by a single column fails.
                          plate = test::ScreenPixel(344 + 8, 291 + 34);
                          leftOfPlate = test::ScreenPixel(344 + 7, 291 + 34);
                      }),
                      Esc()}),
              3);
    EXPECT_EQ(corner, platform::MakeColour(192, 192, 200));
    EXPECT_EQ(plate, platform::MakeColour(120, 90, 40));
    EXPECT_EQ(leftOfPlate, platform::MakeColour(192, 192, 200));
}

// ---- A view change --------------------------------------------------------------------------

TEST_F(PictureParamDialogTest, AZoomReopensTheDialogOverTheNewViewWithTheTypedValues) {
    // Number field 1 is captured only while the focus is elsewhere, since the black of an edited
    // field would make the snapshots differ: on the tool at the start and after the zoom, on
    // number field 2 just before it.
    std::vector<uint32_t> atStart, beforeZoom, afterZoom;
    bool reopenedOnTool = false;
    uint32_t faceAfterZoom = 0;
    const uint32_t newView = platform::MakeColour(10, 200, 30);
    TDialogVars v;
    // Typing 12 fills the tool, two Enters lead to number field 1 for 2.5, and one more leads on
    // to number field 2. After the zoom the focus is back on the tool, so it takes three Enters
    // before the 3 lands in number field 2.
    const std::vector<UserStage> stages = test::Then(
        {Do([&] { atStart = ValueCells(NumberRow(1)); })},
        test::Then(Typed("12"),
                   test::Then({Enter(), Enter()},
                              test::Then(Typed("2.5"),
                                         {Enter(), Do([&] {
                                              beforeZoom = ValueCells(NumberRow(1));
                                              // The toolbar's zoom redraws the view and says so.
                                              FillRectangleRgb(0, 0, test::kScreenPixelsX - 1,
                                                               test::kScreenPixelsY - 1, newView);
                                              ViewEvent = 1;
                                          }),
                                          Do([&] {
                                              afterZoom = ValueCells(NumberRow(1));
                                              reopenedOnTool = Edited(kToolRow) && !Edited(NumberRow(2));
                                              faceAfterZoom = test::ScreenPixel(kX1 + 200, kY1 + 100);
                                          }),
                                          Enter(), Enter(), Enter()}))));
    EXPECT_EQ(Run(v, test::Then(stages, test::Then(Typed("3"), {F1()}))), 8);
    EXPECT_TRUE(reopenedOnTool);
    EXPECT_EQ(afterZoom, beforeZoom);
    EXPECT_NE(afterZoom, atStart);
    EXPECT_NE(faceAfterZoom, newView);
    // The dialog has to clear the event when it handles it; a value left at 1 would still announce
    // a view change.
    EXPECT_EQ(ViewEvent, 0);
    EXPECT_EQ(v.tool, 12);
    EXPECT_EQ(v.values[0], 2.5f);
    EXPECT_EQ(v.values[1], 3.0f);
}

// The reopened dialog must go on treating the tool as fixed and not as an editable field that
// happens to hold 5.
TEST_F(PictureParamDialogTest, AZoomKeepsAFixedToolFixed) {
    TDialogVars v;
    v.tool = -1;
    bool toolEditedAfterZoom = true;
    script::PushBoxAnswer(kIdOk);
    g_chosenTool = 8;
    const std::vector<UserStage> stages = {
        Do([] { ViewEvent = 1; }),
        Do([&] { toolEditedAfterZoom = Edited(kToolRow); }),
        ClickAt(700, 400),  // the tool table still refuses another tool
        F1()};
    EXPECT_EQ(Run(v, stages), 8);
    EXPECT_FALSE(toolEditedAfterZoom);
    EXPECT_EQ(v.tool, 5);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

// ---- Moving between the fields -----------------------------------------------------------------

// Each case moves the focus and types 7 into the field it lands on; which variable holds
// the 7 tells where the focus was.
TEST_F(PictureParamDialogTest, KeysAndClicksMoveTheFocusOverTheRows) {
    enum Target { Tool, Layer, Number1, Number2 };
    struct Case {
        const char* name;
        int16_t tool;
        uint8_t fieldCount;
        std::vector<UserStage> moves;
        Target target;
    };
    // The focus starts on the tool, or on number field 1 if the tool is fixed. With a fixed tool,
    // for example, Down leads to number field 2 and the click on the tool's row brings the focus
    // back to number field 1.
    const Case cases[] = {
        {"Enter on the layer without numbers stays there", 3, 0, {Enter(), Enter(), Enter()}, Layer},
        {"Down from the layer skips the separator", 3, 2, {Down(), Down()}, Number1},
        {"Up from number field 1 lands on the layer", 3, 2, {Enter(), Enter(), Up()}, Layer},
        {"Down on the last number field stays", 3, 2, {Down(), Down(), Down(), Down(), Down()}, Number2},
        {"Up from the layer reaches the tool", 3, 2, {Enter(), Up(), Up()}, Tool},
        {"a click on number field 2's row", 3, 2, {ClickAt(kRowClickX, RowY(NumberRow(2)))}, Number2},
        {"a click on the layer's row", 3, 2, {Down(), Down(), ClickAt(kRowClickX, RowY(kLayerRow))}, Layer},
        {"a click on the separator row moves on to number field 1", 3, 2,
         {ClickAt(kRowClickX, RowY(kR + 9))}, Number1},
        {"a click below the last row of a short form", 3, 1, {ClickAt(kRowClickX, RowY(NumberRow(4)))}, Number1},
        {"a fixed tool's row: down to number field 1", -1, 2,
         {Down(), ClickAt(kRowClickX, RowY(kToolRow))}, Number1},
        {"a fixed tool without numbers: a click keeps number field 1", -1, 0,
         {ClickAt(kRowClickX, RowY(kToolRow))}, Number1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogVars v;
        v.tool = c.tool;
        v.fieldCount = c.fieldCount;
        EXPECT_EQ(Run(v, test::Then(c.moves, test::Then(Typed("7"), {F1()}))), 8);
        // 7 is neither a default nor the 5 of a fixed tool. Comparing both sides as truth values
        // also checks that the fields not aimed at did not receive it.
        EXPECT_EQ(v.tool == 7, c.target == Tool);
        EXPECT_EQ(v.layer == 7, c.target == Layer);
        EXPECT_EQ(v.values[0] == 7.0f, c.target == Number1);
        EXPECT_EQ(v.values[1] == 7.0f, c.target == Number2);
    }
}

TEST_F(PictureParamDialogTest, PageKeysStepToolAndLayerWithinTheirRanges) {
    struct Case {
        const char* name;
        int16_t tool, layer;
        std::vector<UserStage> keys;
        int16_t expectedTool, expectedLayer;
    };
    // Page Up raises the number by one and Page Down lowers it. Tools stop at 0 and 199, layers at
    // MaxLayer, which SetUp puts at 15.
    const Case cases[] = {
        {"tool up", 3, 2, {PgUp(), PgUp()}, 5, 2},
        {"tool down at 0", 0, 2, {PgDn()}, 0, 2},
        {"tool up at 199", 199, 2, {PgUp()}, 199, 2},
        {"layer down", 3, 2, {Enter(), PgDn()}, 3, 1},
        {"layer up at MaxLayer", 3, 15, {Enter(), PgUp()}, 3, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogVars v;
        v.tool = c.tool;
        v.layer = c.layer;
        EXPECT_EQ(Run(v, test::Then(c.keys, {F1()})), 8);
        EXPECT_EQ(v.tool, c.expectedTool);
        EXPECT_EQ(v.layer, c.expectedLayer);
    }
}

TEST_F(PictureParamDialogTest, F2OpensTheChoosersOfToolAndLayer) {
    // Static, so that the lambda can reach it without a capture; it keeps its value between runs
    // and is therefore set anew.
    static int16_t layerOfferedOn;
    layerOfferedOn = -1;
    ChooseLayerHook = [](uint16_t& layer) {
        layerOfferedOn = static_cast<int16_t>(layer);
        layer = 11;
        return true;
    };
    g_chosenTool = 42;
    TDialogVars v;
    // VK_F1 + 1 is the F2 key. The first press opens the tool table on 3, Enter moves to the
    // layer, and the second press offers layer 2.
    EXPECT_EQ(Run(v, {Key(platform::VK_F1 + 1), Enter(), Key(platform::VK_F1 + 1), F1()}), 8);
    EXPECT_EQ(v.tool, 42);
    EXPECT_EQ(g_toolTableOpenedOn, std::vector<int32_t>{3});
    EXPECT_EQ(layerOfferedOn, 2);
    EXPECT_EQ(v.layer, 11);
}

// ---- Ending the dialog ------------------------------------------------------------------------

TEST_F(PictureParamDialogTest, OkConfirmsAndCancelKeepsTheTypedValues) {
    struct Case {
        const char* name;
        UserStage end;
        uint8_t exitCode;
    };
    // The button clicks land at (607, 271) and (629, 271). The right button cancels even over a
    // number field's row, where the left one would move the focus.
    const Case cases[] = {
        {"OK button", ClickAt(kX2 - 172 + 11, kY1 + 15), 8},
        {"F1", F1(), 8},
        {"Abbruch button", ClickAt(kX2 - 150 + 11, kY1 + 15), 3},
        {"Esc", Esc(), 3},
        {"right button", ClickAt(kRowClickX, RowY(NumberRow(1)), script::Button::Right), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FillPattern();
        TDialogVars v;
        const auto typed = test::Then(test::Then(Typed("9"), {Enter(), Enter()}), Typed("6"));
        EXPECT_EQ(Run(v, test::Then(typed, {c.end})), c.exitCode);
        // Typed values reach the caller's variables even on cancel, so a caller has to go by the
        // exit code and not by whether the values changed.
        EXPECT_EQ(v.tool, 9);
        EXPECT_EQ(v.values[0], 6.0f);
        // The dialog must put back the screen it covered, whichever way it ends.
        EXPECT_FALSE(test::ChangedArea().any);
    }
}

}  // namespace
}  // namespace zevo

/*
 * Drives the toolbar and the view pad with scripted mouse input and checks rectangles, command
 * codes and pixels read back from the screen. The toolbar works on globals: GraphicToolbarMode
 * selects a button set, LayoutGraphicToolbar turns it into rectangles, and hit tests and redraws
 * then use those rectangles. Tests that expect buttons in their usual places must therefore lay
 * out the toolbar first, and again after changing the mode. Expected places come from a table of
 * 25-pixel slots counted from the right screen edge. Toolbar clicks pass through cursor tracking
 * before they are collected, while the pad reads input queued before it starts.
 */
#include "core/LayerVisibility.h"
#include "core/ProgramState.h"
#include "ui/GraphicToolbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/BitmapButtons.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
namespace script = platform::script;
using script::Button;
using B = TGraphicButton;

constexpr int16_t kW = test::kScreenPixelsX - 1;  // ScreenWidth
constexpr uint32_t kFaceValue = platform::MakeColour(192, 192, 200);
constexpr uint32_t kMarkRed = platform::MakeColour(200, 0, 0);  // the mark picture's colour

// Puts the flag and the four edges into one value, so a single comparison covers the whole
// rectangle and a failure prints all five numbers.
std::array<int, 5> Corners(const TScreenRect& r) { return {r.Visible, r.X1, r.Y1, r.X2, r.Y2}; }
// Slots count leftwards from the right edge. Slot 4 runs from kW - 100 to kW - 75 and slot 5 ends
// at kW - 100, so neighbours share a border column. The leading 0 is Visible, which is 0 for a
// button that is not pressed.
std::array<int, 5> Slot(int s) { return {0, kW - 25 * s, 26, kW - 25 * s + 25, 51}; }
// Slot 0 begins on the last screen column and reaches 25 pixels beyond it. A hidden button is thus
// recognised by its place and not by its Visible field.
const std::array<int, 5> kHidden = Slot(0);
// Left and right edge coincide, so a collapsed button has no width, unlike a hidden one, which
// keeps its 25 pixels.
const std::array<int, 5> kCollapsed = {0, kW, 26, kW, 51};
// The layer button covers slots 1 to 3, which is why the first ordinary button sits in slot 4.
const std::array<int, 5> kLayerPlace = {0, kW - 75, 26, kW, 51};

// The rectangles live partly in an indexed array and partly in separate globals; this joins them
// under one key. It returns a reference, so a caller that keeps it sees what later layouts and
// redraws write.
TScreenRect& RectOf(B button) {
    switch (button) {
        case B::Layer: return GraphicToolbarButtons[kToolbarLayerButton];
        case B::NormalView: return GraphicToolbarButtons[kToolbarNormalViewButton];
        case B::ZoomOut: return GraphicToolbarButtons[kToolbarZoomOutButton];
        case B::ZoomIn: return GraphicToolbarButtons[kToolbarZoomInButton];
        case B::StartPoints: return GraphicToolbarButtons[kToolbarStartPointsButton];
        case B::Search: return GraphicToolbarButtons[kToolbarSearchButton];
        case B::PathWidth: return GraphicToolbarButtons[kToolbarPathWidthButton];
        case B::Undo: return UndoButtonRect;
        case B::Redo: return RedoButtonRect;
        case B::Save: return SaveButtonRect;
        case B::Print: return PrintButtonRect;
        case B::Export: return ExportButtonRect;
        case B::Background: return BackgroundButtonRect;
        case B::Select: return SelectButtonRect;
        case B::Pan: return PanButtonRect;
        case B::ShowAll: return ExtentsButtonRect;
        case B::Redraw: return RedrawButtonRect;
        case B::Help: return HelpButtonRect;
        case B::Parameters: return ParameterButtonRect;
        case B::None: break;
    }
    // B::None has no rectangle of its own. The static gives the reference something that outlives
    // the call.
    static TScreenRect none;
    return none;
}

// Where each button of a set lies: a slot, or -1 hidden, -2 collapsed, 99 the layer place.
struct Place {
    B button;
    // The place in each of the three button sets, in the order of GraphicToolbarMode 1, 2 and 3.
    int mode1, mode2, mode3;
};
// Slots 6, 15 and 19 appear nowhere in the first column, so they are gaps in the full set; the
// click test relies on them. The highest slot of a column, 24, 10 or 13, also decides where the
// status line ends.
const Place kPlaces[] = {
    {B::Layer, 99, 99, 99},       {B::Help, 4, 4, 4},           {B::Parameters, 5, 5, 5},
    {B::Background, 7, -1, -1},   {B::Select, 8, -1, -1},       {B::Pan, 9, -1, -1},
    {B::ShowAll, 10, 6, 6},       {B::Redraw, 11, 7, 7},        {B::NormalView, 12, 8, 8},
    {B::ZoomOut, 13, 9, 9},       {B::ZoomIn, 14, 10, 10},      {B::PathWidth, 16, -2, -2},
    {B::StartPoints, 17, -2, -2}, {B::Search, 18, -2, 11},      {B::Export, 20, -1, -1},
    {B::Print, 21, -1, -1},       {B::Save, 22, -1, -1},        {B::Redo, 23, -1, 12},
    {B::Undo, 24, -1, 13},
};

// The special codes have to be sorted out before Slot is called, because Slot would turn -1 or 99
// into a plausible but wrong rectangle.
std::array<int, 5> Expected(int where) {
    if (where == 99) return kLayerPlace;
    if (where == -1) return kHidden;
    if (where == -2) return kCollapsed;
    return Slot(where);
}

class GraphicToolbarTest : public test::ProgramFolderTest {
protected:
    // Panel and toolbar globals outlive a test, so they are reset here. The picture folder must be
    // in the program folder before the library is loaded from it.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetGraphicToolbar();
        test::SetUpDialogScreen();
        fs::copy(std::string(ZEVO_DATA_DIR) + "/Resourc1", Path("Resourc1"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        LoadResourceLibrary();
    }

    static uint32_t Pixel(int x, int y) { return test::ScreenPixel(x, y); }
    // Both corners are included, so (x1, x1 + 15) gives 16 columns. Pixels come row by row, which
    // makes two grabs of the same area comparable element by element.
    static std::vector<uint32_t> Grab(int x1, int y1, int x2, int y2) {
        std::vector<uint32_t> pixels;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    }
    // Two points must both have the mark's red, so a single red pixel in a picture is not taken
    // for a mark. The rows 43 and 47 are absolute and fit the toolbar row from 26 to 51.
    static bool HasMark(const TScreenRect& r) { return Pixel(r.X1 + 3, 43) == kMarkRed && Pixel(r.X1 + 7, 47) == kMarkRed; }
    // The colour value a colour number gives on the screen.
    static uint32_t ScreenColour(uint16_t colour) {
        // Paints a small patch low on the screen and reads it back, so the expected value goes
        // through the same colour conversion as the drawing under test. The patch lies well below
        // the toolbar row.
        FillRectangleRgb(0, 700, 3, 703, ColourNumberToColorRef(colour));
        return Pixel(1, 701);
    }

    // One tracking step of a scripted click with the button (Shift held for the right one
    // when `shift`), then the toolbar's answer.
    static B Click(int x, int y, Button button, uint16_t& code, bool shift = false) {
        const uint32_t keys = shift ? platform::MK_SHIFT : 0;
        script::MoveMouse(x, y, keys);
        script::MouseDown(button, x, y, keys);
        // Tracking has to run while the button is still down; after MouseUp there would be no
        // press left for it to notice.
        TrackCursor();
        script::MouseUp(button, x, y, keys);
        // Moves once more without key flags, so a Shift used here does not carry over into the
        // next click.
        script::MoveMouse(x, y);
        return TakeToolbarClick(code);
    }
    static int CentreX(const TScreenRect& r) { return (r.X1 + r.X2) / 2; }
    static int16_t NormalViewLeft() { return GraphicToolbarButtons[kToolbarNormalViewButton].X1; }
    static int CentreY(const TScreenRect& r) { return (r.Y1 + r.Y2) / 2; }
};

// ---- Layout ------------------------------------------------------------------------------------------

TEST_F(GraphicToolbarTest, EachModePlacesHidesAndCollapsesItsButtons) {
    for (uint8_t mode : {1, 2, 3}) {
        SCOPED_TRACE(int(mode));
        GraphicToolbarMode = mode;
        // Gives the spare button a visible rectangle inside the screen, so the check below passes
        // only if the layout itself moves it out of sight.
        GraphicToolbarButtons[kToolbarSpareButton] = TScreenRect{1, 10, 10, 40, 40};
        LayoutGraphicToolbar();
        for (const Place& p : kPlaces) {
            const int where = mode == 1 ? p.mode1 : mode == 2 ? p.mode2 : p.mode3;
            EXPECT_EQ(Corners(RectOf(p.button)), Expected(where)) << "button " << int(p.button);
        }
        EXPECT_EQ(Corners(GraphicToolbarButtons[kToolbarSpareButton]), kHidden);
        // The status line ends left of the last button: slot 24, 10 or 13.
        EXPECT_EQ(StatusLineEnd, mode == 1 ? kW - 600 - 1 : mode == 2 ? kW - 250 - 1 : kW - 325 - 1);
    }
}

TEST_F(GraphicToolbarTest, FullSetDrawsItsPicturesGapAndMarks) {
    LayoutGraphicToolbar();
    // Slot 6 is a gap, so the strip's ground colour shows there.
    EXPECT_EQ(Pixel(kW - 150 + 5, 40), platform::MakeColour(220, 220, 255));  // slot 6
    for (B marked : {B::Layer, B::Help, B::Parameters, B::Export, B::Save})
        EXPECT_TRUE(HasMark(RectOf(marked))) << int(marked);
    // These buttons carry no mark. Two checks are needed for them: that the red is absent, and
    // that a picture was drawn at all, since an empty face would pass the first one.
    for (B plain : {B::Background, B::Select, B::Pan, B::ShowAll, B::Redraw, B::Print, B::Redo, B::Undo}) {
        const TScreenRect& r = RectOf(plain);
        EXPECT_FALSE(HasMark(r)) << int(plain);
        EXPECT_EQ(Pixel(r.X1 + 3, 30), kFaceValue);
        // Every button shows its picture, not the face: the 16 x 16 square is not all face.
        const std::vector<uint32_t> square = Grab(r.X1 + 6, 30, r.X1 + 21, 45);
        // The square holds 256 pixels, so a count below 256 means at least one pixel differs from
        // the face.
        EXPECT_LT(std::count(square.begin(), square.end(), kFaceValue), 256) << int(plain);
    }
    // Zoom in and out carry the mark outside the text workspace; search always.
    EXPECT_TRUE(HasMark(RectOf(B::ZoomIn)));
    EXPECT_TRUE(HasMark(RectOf(B::PathWidth)));
    EXPECT_FALSE(HasMark(RectOf(B::StartPoints)));
    EXPECT_EQ(Pixel(RectOf(B::Search).X1 + 1, 43), kMarkRed);  // centred symbol: mark at its centre - 11

    // In the reduced set the parameters lose their mark, and the layer button too.
    GraphicToolbarMode = 2;
    // Changing the mode alone moves nothing; the rectangles and the picture follow at the next
    // layout.
    LayoutGraphicToolbar();
    EXPECT_FALSE(HasMark(RectOf(B::Parameters)));
    EXPECT_FALSE(HasMark(RectOf(B::Layer)));
    EXPECT_TRUE(HasMark(RectOf(B::Help)));
    GraphicToolbarMode = 3;
    LayoutGraphicToolbar();
    EXPECT_TRUE(HasMark(RectOf(B::Parameters)));
}

TEST_F(GraphicToolbarTest, AShorterSetLeavesNoPictureOfTheFullSetBehind) {
    // The full set first, then each shorter one: the slots it does not use show the
    // strip's ground only, not the old zoom, export or undo buttons.
    for (const uint8_t mode : {2, 3}) {
        SCOPED_TRACE(mode);
        GraphicToolbarMode = 1;
        LayoutGraphicToolbar();
        GraphicToolbarMode = mode;
        LayoutGraphicToolbar();
        // The last slots in use are 10 in mode 2 and 13 in mode 3, so the free stretch begins one
        // further left.
        const int firstFree = mode == 2 ? 11 : 14;
        int foreign = 0;
        // The right and bottom borders are left out of each slot. For slot 11 the columns end at
        // kW - 251, because kW - 250 is already the left border of the button in slot 10.
        for (int slot = firstFree; slot <= 24; ++slot)
            for (int x = kW - 25 * slot; x < kW - 25 * slot + 25; ++x)
                for (int y = 26; y < 51; ++y) foreign += Pixel(x, y) != platform::MakeColour(220, 220, 255);
        EXPECT_EQ(foreign, 0);
    }
}

TEST_F(GraphicToolbarTest, ModeZeroLaysOutNothing) {
    LayoutGraphicToolbar();
    // Takes the whole strip and some rows below it, so any stray drawing in mode 0 shows as a
    // difference.
    const std::vector<uint32_t> before = Grab(0, 0, kW, 60);
    const auto save = Corners(SaveButtonRect);
    const int16_t end = StatusLineEnd;
    GraphicToolbarMode = 0;
    LayoutGraphicToolbar();
    EXPECT_EQ(Grab(0, 0, kW, 60), before);
    EXPECT_EQ(Corners(SaveButtonRect), save);
    EXPECT_EQ(StatusLineEnd, end);
}

TEST_F(GraphicToolbarTest, NothingIsReachableBeforeTheFirstLayout) {
    // The columns cover both ends of the screen: a zeroed rectangle would answer at 0, and one
    // parked at the right edge would answer at kW.
    for (int16_t x : {int16_t{0}, int16_t{5}, kW}) EXPECT_EQ(ToolbarButtonAt(x, 30), B::None);
}

// ---- Clicks -----------------------------------------------------------------------------------------------

TEST_F(GraphicToolbarTest, EveryButtonGivesItsCodeOnAClickAndItsSecondOnAMiddleClick) {
    // The second code belongs to the middle button and to Shift with the right button. Where both
    // numbers are equal, the button has no separate second command.
    struct Case {
        B button;
        uint16_t code, second;
    } cases[] = {
        {B::Layer, 7926, 8916},      {B::NormalView, 1105, 1105}, {B::ZoomOut, 1106, 1114},
        {B::ZoomIn, 1107, 1114},     {B::StartPoints, 40, 40},    {B::Search, 41, 45},
        {B::PathWidth, 1306, 1094},  {B::Undo, 632, 632},         {B::Redo, 636, 636},
        {B::Save, 3113, 3114},       {B::Print, 3232, 3232},      {B::Export, 3189, 3190},
        {B::Background, 1113, 1113}, {B::Select, 1110, 1110},     {B::Pan, 1112, 1112},
        {B::ShowAll, 1111, 1111},    {B::Redraw, 1102, 1102},     {B::Help, 0, 7901},
        {B::Parameters, 1092, 1109},
    };
    LayoutGraphicToolbar();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.button));
        const TScreenRect r = RectOf(c.button);
        // Starts from a value that is no expected code. Help gives 0 on a left click, so only a
        // changed variable proves that the code was written, and the returned button is what tells
        // Help from a miss.
        uint16_t code = 1;
        EXPECT_EQ(Click(CentreX(r), CentreY(r), Button::Left, code), c.button);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(Click(CentreX(r), CentreY(r), Button::Middle, code), c.button);
        EXPECT_EQ(code, c.second);
        EXPECT_EQ(Click(CentreX(r), CentreY(r), Button::Right, code, true), c.button);  // Shift + right
        EXPECT_EQ(code, c.second);
        // The top and bottom borders belong to the button.
        EXPECT_EQ(ToolbarButtonAt(static_cast<int16_t>(CentreX(r)), r.Y1), c.button);
        EXPECT_EQ(ToolbarButtonAt(static_cast<int16_t>(CentreX(r)), r.Y2), c.button);
    }
}

TEST_F(GraphicToolbarTest, NormalViewGivesItsSecondCodeOnlyInTheReliefWorkspace) {
    for (uint16_t workspace : {0, 1, 5}) {
        // The first run of the loop uses workspace 0 and the last 5, so the special code is
        // checked on both sides of workspace 1.
        WorkspaceMode = workspace;
        EXPECT_EQ(ToolbarButtonCommand(B::NormalView, true), workspace == 1 ? 1115 : 1105);
        EXPECT_EQ(ToolbarButtonCommand(B::NormalView, false), 1105);
    }
}

TEST_F(GraphicToolbarTest, ClicksBesideTheButtonsAndOtherButtonsGiveNothing) {
    LayoutGraphicToolbar();
    uint16_t code = 1;
    const int y = 38;
    for (int x : {kW - 150 + 12, kW - 375 + 12, kW - 475 + 12, kW - 600 - 10}) {  // slots 6, 15, 19, left of 24
        EXPECT_EQ(Click(x, y, Button::Left, code), B::None) << x;
        // A miss also writes the code: the 1 set above must have become 0 after the first click.
        EXPECT_EQ(code, 0);
    }
    // A copy, not a reference: the next layout hides the save button, and the old place is still
    // needed for the click in mode 2.
    const TScreenRect save = SaveButtonRect;
    EXPECT_EQ(Click(CentreX(save), 52, Button::Left, code), B::None);  // below the row
    // The right button counts only together with Shift, as the test of the command codes shows.
    EXPECT_EQ(Click(CentreX(save), CentreY(save), Button::Right, code), B::None);
    // Beyond the layer button lie the hidden buttons; the layer button comes first.
    EXPECT_EQ(ToolbarButtonAt(kW, 30), B::Layer);
    // Neighbours share a border: the button tested first takes it.
    EXPECT_EQ(ToolbarButtonAt(NormalViewLeft(), 30), B::NormalView);  // not zoom out
    EXPECT_EQ(ToolbarButtonAt(static_cast<int16_t>(UndoButtonRect.X2), 30), B::Undo);  // not redo

    // The reduced set: where export was, nothing.
    GraphicToolbarMode = 2;
    LayoutGraphicToolbar();
    EXPECT_EQ(Click(CentreX(save), CentreY(save), Button::Left, code), B::None);
    EXPECT_EQ(ToolbarButtonAt(static_cast<int16_t>(kW - 250 - 12), 38), B::None);  // slot 11
}

TEST_F(GraphicToolbarTest, ViewButtonsAreRedrawnPressedWhenClicked) {
    LayoutGraphicToolbar();
    uint16_t code = 0;
    for (B pressed : {B::Background, B::Select, B::Pan, B::ShowAll, B::Redraw, B::Help, B::Parameters}) {
        SCOPED_TRACE(int(pressed));
        // The reference matters here: Visible is read again after the click and must have changed
        // from 0 to 1.
        const TScreenRect& r = RectOf(pressed);
        EXPECT_EQ(Pixel(r.X1, r.Y1), kFaceValue);  // raised
        Click(CentreX(r), CentreY(r), Button::Left, code);
        EXPECT_EQ(Pixel(r.X1, r.Y1), kDarkEdgeColour);  // sunken
        EXPECT_EQ(r.Visible, 1);
    }
    EXPECT_TRUE(HasMark(HelpButtonRect));
    EXPECT_TRUE(HasMark(ParameterButtonRect));
    // A click on these buttons gives their code but leaves both the picture and Visible alone,
    // unlike the buttons above.
    for (B plain : {B::Undo, B::Save, B::ZoomIn}) {
        const TScreenRect& r = RectOf(plain);
        Click(CentreX(r), CentreY(r), Button::Left, code);
        EXPECT_EQ(Pixel(r.X1, r.Y1), kFaceValue) << int(plain);
        EXPECT_EQ(r.Visible, 0);
    }
    // Released again by name.
    DrawNamedToolbarButton(B::Pan, false);
    EXPECT_EQ(Pixel(PanButtonRect.X1, PanButtonRect.Y1), kFaceValue);
    EXPECT_EQ(PanButtonRect.Visible, 0);
}

// ---- Drawing single buttons ---------------------------------------------------------------------------------

TEST_F(GraphicToolbarTest, LayerButtonShowsTheLayerInItsPenColourOrGreyWhenHidden) {
    // A palette in which every entry has a colour of its own.
    LogPalette->count = 256;
    std::vector<TRgbTriple> table(256);
    // Red alone already differs from entry to entry, so a wrong colour number cannot pass by
    // sharing its colour with the right one.
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] = TRgbTriple{uint8_t(i), uint8_t(255 - i), uint8_t(i * 37)};
    LoadPaletteColours(table.data(), 0, 256);
    LayoutGraphicToolbar();
    const TScreenRect& r = GraphicToolbarButtons[kToolbarLayerButton];
    DrawPenButton(3, false);
    const uint32_t penFace = ScreenColour(GetPenColour(3));
    EXPECT_EQ(Pixel(r.X1 + 3, 30), penFace);
    const std::vector<uint32_t> shown = Grab(r.X1 + 2, 28, r.X2 - 3, 48);
    EXPECT_GT(std::count(shown.begin(), shown.end(), ScreenColour(GetTextColourForPen(3))), 10);  // "Layer3"

    // Replaces the visibility lookup so that layer 3 alone counts as hidden. Layer 4, drawn
    // further down, therefore gets its pen colour again.
    LayerVisibleTestSeam = [](int layer) { return layer != 3; };
    DrawPenButton(3, false);
    // A hidden layer takes colour 15 for the face and 7 for the text, whatever its pen is; the
    // mark stays.
    EXPECT_EQ(Pixel(r.X1 + 3, 30), ScreenColour(15));
    const std::vector<uint32_t> hidden = Grab(r.X1 + 2, 28, r.X2 - 3, 48);
    EXPECT_GT(std::count(hidden.begin(), hidden.end(), ScreenColour(7)), 10);
    EXPECT_TRUE(HasMark(r));

    DrawPenButton(4, false);
    EXPECT_EQ(Pixel(r.X1 + 3, 30), ScreenColour(GetPenColour(4)));
    EXPECT_NE(Grab(r.X1 + 2, 28, r.X2 - 3, 48), shown);  // another number

    // No layout follows this change, so the rectangle stays where it is. DrawPenButton consults
    // the mode itself when it decides about the mark.
    GraphicToolbarMode = 3;
    DrawPenButton(4, true);
    EXPECT_FALSE(HasMark(r));
    EXPECT_EQ(Pixel(r.X1, r.Y1), kDarkEdgeColour);
}

TEST_F(GraphicToolbarTest, IndexedButtonsNarrowerThan16AreNotDrawnAndInactiveOnesNeverPressed) {
    TScreenRect& zoomIn = GraphicToolbarButtons[kToolbarZoomInButton];
    // 15 is the widest button that is skipped and 16, set below, the narrowest that is drawn. The
    // collapsed buttons of the shorter sets have width 0 and fall under the same rule.
    for (int width : {0, 15}) {
        zoomIn = TScreenRect{0, 100, 26, static_cast<int16_t>(100 + width), 51};
        const std::vector<uint32_t> before = Grab(90, 20, 130, 55);
        DrawToolbarButton(kToolbarZoomInButton, true, true);
        EXPECT_EQ(Grab(90, 20, 130, 55), before) << width;
    }
    zoomIn = TScreenRect{0, 100, 26, 116, 51};
    // The second argument gates the third: with false the button is drawn raised although pressed
    // is requested.
    DrawToolbarButton(kToolbarZoomInButton, false, true);
    EXPECT_EQ(Pixel(100, 26), kFaceValue);
    DrawToolbarButton(kToolbarZoomInButton, true, true);
    EXPECT_EQ(Pixel(100, 26), kDarkEdgeColour);
}

TEST_F(GraphicToolbarTest, ShownButtonIsMarkedAsPressed) {
    LayoutGraphicToolbar();
    TScreenRect& search = GraphicToolbarButtons[kToolbarSearchButton];
    EXPECT_EQ(search.Visible, 0);
    // Besides drawing the sunken edge, this call records the press in Visible.
    ShowToolbarButton(kToolbarSearchButton, true, true);
    EXPECT_EQ(search.Visible, 1);
    EXPECT_EQ(Pixel(search.X1, search.Y1), kDarkEdgeColour);
}

// After a layer choice the zoom-window button no longer shows pressed.
TEST_F(GraphicToolbarTest, TheZoomWindowButtonIsReleasedAgain) {
    LayoutGraphicToolbar();
    MenuBarFlags = 7;
    const TScreenRect& zoomIn = GraphicToolbarButtons[kToolbarZoomInButton];
    ShowToolbarButton(kToolbarZoomInButton, true, true);
    // Confirms the starting state; if the button were not sunken here, the release below would
    // prove nothing.
    ASSERT_EQ(Pixel(zoomIn.X1, zoomIn.Y1), kDarkEdgeColour);
    ResetWindowZoomButton();
    EXPECT_EQ(Pixel(zoomIn.X1, zoomIn.Y1), kFaceValue);
    EXPECT_EQ(zoomIn.Visible, 0);
}

// ---- View pad ---------------------------------------------------------------------------------------------------

TEST_F(GraphicToolbarTest, ViewPadAnswersWithTheNumberOfTheButtonClicked) {
    // Abbruch (X2 - 26, Y1 + 4); the pad from (887, 114) in 40-pixel steps; the wide
    // buttons from (887, 234).
    std::vector<std::array<int, 2>> centres = {{1004, 95}};
    // The index in this list is the expected answer. Entry 0 is Abbruch and 1 to 9 run row by row:
    // for i = 4 the centre is (947, 174), button 5.
    for (int i = 0; i < 9; ++i) centres.push_back({887 + 40 * (i % 3) + 20, 114 + 40 * (i / 3) + 20});
    // The wide buttons continue the numbering with 10 to 13, their centres 40 pixels apart from y
    // = 254 to 374.
    for (int i = 0; i < 4; ++i) centres.push_back({947, 254 + 40 * i});
    CursorShape = 7;
    for (int16_t expected = 0; expected < 14; ++expected) {
        SCOPED_TRACE(expected);
        // The click must be queued first, because RunViewPad returns only once it has an answer.
        test::QueueStages({test::ClickAt(centres[expected][0], centres[expected][1])});
        // -5 is no possible answer, so a choice that was never written is noticed.
        int16_t choice = -5;
        RunViewPad(choice);
        EXPECT_EQ(choice, expected);
        // The pad covers part of the screen while it runs, and must leave neither a changed area
        // nor another cursor behind.
        EXPECT_FALSE(test::ChangedArea().any);
        EXPECT_EQ(CursorShape, 7);
    }
}

TEST_F(GraphicToolbarTest, ViewPadEndsWithZeroOnTheRightButtonAndIgnoresOtherClicks) {
    // The right click lies on button 1 and still gives 0, so the mouse button decides before the
    // position does. The click at (947, 214) is in column 1 of row 2, which is button 8.
    struct Case {
        const char* what;
        std::vector<test::UserStage> stages;
        int16_t choice;
    } cases[] = {
        {"right button", {test::ClickAt(907, 134, Button::Right)}, 0},
        {"Esc", {test::Type(27)}, 0},
        {"panel face, then down", {test::ClickAt(880, 90), test::ClickAt(927 + 20, 194 + 20)}, 8},
        {"middle button, then left", {test::ClickAt(907, 134, Button::Middle), test::ClickAt(907, 134)}, 1},
        {"border shared by two buttons: the lower number", {test::ClickAt(927, 134)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::QueueStages(c.stages);
        int16_t choice = -5;
        RunViewPad(choice);
        EXPECT_EQ(choice, c.choice);
        // An ignored click must have been taken from the queue; a pad that ended too early would
        // leave stages over.
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_FALSE(test::ChangedArea().any);
    }
}

// ---- Pictures ---------------------------------------------------------------------------------------------------

TEST_F(GraphicToolbarTest, EveryPictureTheButtonsNameIsThereAndHasItsText) {
    // Some names differ only in case, such as GRAFIKNEU and GrafikNeu. Each spelling is looked up
    // as it stands, so a lookup that distinguished them would fail here.
    const char* names[] = {
        // plain toolbar buttons
        "KHilfe1", "Parameter", "GrafikHintG", "GRAFIKAUSW", "HANDVERSCH", "GRAFIKALLES", "GRAFIKNEU", "EXPORTFR",
        "Printer16", "SPEICHE", "ReDo", "UnDo",
        // symbols
        "MarkAbLi", "MarkAb", "MarkAbRe", "MarkLinks", "MarkRechts", "MarkSuch", "MarkHoch", "MarkHochR", "MarkStPkt",
        "GrafikZoomP", "GrafikZoomM", "GrafikNorm", "GrafikNeu", "FRSpur",
        // view pad and dialog panels
        "Abbruch", "GRAFIKZOOMP", "GRAFIKZOOMM", "GRAFIKAlles", "GRAFIKNorm", "OK", "SpeichUnter", "OEFFNEN", "KHilfe"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(NamedBitmapExists(name));
        const std::string text = NamedBitmapText(name);
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(text[0])));  // a message, not its number
        EXPECT_LE(text.size(), 4u);
    }
    // Checked for its presence alone; no claim is made about its text.
    EXPECT_TRUE(NamedBitmapExists("MarkF2"));
}

}  // namespace
}  // namespace zevo

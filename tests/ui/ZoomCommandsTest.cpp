/*
 * Runs the zoom and pan commands on a 300 x 200 plate and checks the rectangle each one asks the
 * view to fit, which is left in ViewRequestRect. The fixture builds the screen, plate and layer
 * files. A test then writes record files, marks ViewRequestRect with a value that fits no case,
 * queues the user's clicks and calls the command. Clicks have to be queued before the call,
 * because they are delivered while the command waits for input. The view, scan and layer state is
 * global, so tests and table loops set it afresh. The last test checks where the plate settings
 * land in a parameter section.
 */
#include "core/LayerVisibility.h"
#include "core/ProgramState.h"
#include "ui/ZoomCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "image/ScanRaster.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/GraphicToolbar.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::SquareContour;

// A view window no command fits: it shows that nothing was redrawn.
const TWorldRect kUntouched{0, 1.0f, 2.0f, 0, 3.0f, 4.0f};

// Holds just the four edges, so expected values can be written without the first and fourth
// members of TWorldRect.
struct Rect {
    float x1, y1, x2, y2;
};

TVectorRecord R(uint8_t op, float x, float y) { return TVectorRecord{op, x, y, 0.0f}; }


// Text objects of all layers at -60 ... -10 x 210 ... 230.
void FakeTextBounds(int16_t layer, TExtentsPair2D& pair) {
    // The extents have to be asked for once with -1, meaning all layers; a call for a single layer
    // would fail here.
    EXPECT_EQ(layer, -1);
    pair.Min = TVectorRecord2D{1, -60.0f, 210.0f};
    pair.Max = TVectorRecord2D{5, -10.0f, 230.0f};
}

// Returns true for a visible layer, so this hides layer 1 and leaves the others shown.
bool HideLayerOne(int layer) { return layer != 1; }

// A window of 1024 x 768 pixels with the graphics area (40, 52) ... (847, 767), a plate of
// 0 ... 300 x 0 ... 200 mm already shown, five empty layers, no active objects; the user
// acts whenever the program waits.
class ZoomCommandsTest : public test::ProgramFolderTest {
protected:
    // The globals for screen, panel and plate are filled before the first redraw, which draws with
    // them. The layer files also exist by then.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetZoomCommands();
        test::OpenTestWindow(test::kScreenPixelsX, test::kScreenPixelsY);
        // The last pixel index, not the count: 1024 pixels give 1023, which is also the right edge
        // of the menu panel below.
        ScreenWidth = test::kScreenPixelsX - 1;
        ScreenHeight = test::kScreenPixelsY - 1;
        // Both edges are inclusive, so the area is 808 x 716 pixels. That is not the 3 : 2 shape
        // of the plate, so the window shown can be larger than the rectangle asked for.
        GraphicArea = TScreenRect{1, 40, 52, 847, 767};
        MenuPanelLeft = 848;
        HeaderHeight = 52;
        MenuPanelRect = TScreenRect{1, 848, 52, 1023, 500};
        CursorShape = 4;  // the platform's arrow, which draws nothing
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 300.0f, 200.0f};
        // The highest layer number, not the count: the loops run from 0 to 4 inclusive and make
        // five files.
        MaxLayer = 4;
        CurrentLayer = 0;
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
        ClearActiveObjects();
        RedrawInRect("", PlateRect, 0);
        script::SetDeliverOnWait(true);
    }

    void TearDown() override {
        // The seam is a global pointer and would hide a layer in later tests if it were left set.
        LayerVisibleTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }

public:
    // The helpers are public because the table lambdas call them through a ZoomCommandsTest
    // reference, and a derived test class cannot reach protected non-static members that way. The
    // record counts are refreshed after the write, so they match the new file.
    void SetFile(const std::string& name, const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path(name), records);
        UpdateLayerRecordCounts();
    }
    // A relief working file of 61 x 61 cells of 1 mm: 200 ... 260 x -40 ... 20, its Z origin
    // far off (the view takes X and Y only).
    void WriteRelief() {
        // 61 points 1 mm apart span 60 mm, so the far edges are 200 + 60 = 260 and -40 + 60 = 20.
        TReliefHeader h = test::Relief16Header(61, 61);
        h.OriginX = 200.0f;
        h.OriginY = -40.0f;
        h.OriginZ = 500.0f;
        test::WriteReliefFile(Path("RELAR0.TMR"), h, std::vector<int16_t>(61 * 61, 0));
    }
    // Writing the file is not enough: the objects count as active once the buffer is marked in
    // use. One table case writes the same file without the mark and expects it to be ignored.
    void SetActiveObjects(const std::vector<TVectorRecord>& records) {
        SetFile("VekAR1.TMP", records);
        ActiveBufferInUse = 1;
    }

    // Call this after any redraw that prepares the view and right before the command; otherwise
    // the preparing redraw would pass for the command's own.
    static void MarkView() { ViewRequestRect = kUntouched; }
    // The view window as it is now.
    static Rect ViewWindow() { return Rect{ViewMinX, ViewMinY, ViewMaxX, ViewMaxY}; }

    // Compares the rectangle asked for, not the window that results from it. Callers widen the
    // tolerance to 0.01 for scaled views and to about a pixel for rectangles picked with the
    // mouse.
    static void ExpectFitted(const Rect& r, float tolerance = 0.001f) {
        EXPECT_NEAR(ViewRequestRect.X1, r.x1, tolerance);
        EXPECT_NEAR(ViewRequestRect.Y1, r.y1, tolerance);
        EXPECT_NEAR(ViewRequestRect.X2, r.x2, tolerance);
        EXPECT_NEAR(ViewRequestRect.Y2, r.y2, tolerance);
    }
    // Compares all bytes, so the two members that ExpectFitted does not look at have to be
    // unchanged as well.
    static void ExpectUntouched() { EXPECT_EQ(std::memcmp(&ViewRequestRect, &kUntouched, sizeof kUntouched), 0); }

    // The world point is turned into a pixel with the view that is current now, so the view the
    // click is meant for must already be set.
    static void ClickWorld(float x, float y, Button b = Button::Left) {
        script::Click(b, test::ScreenXOf(x), test::ScreenYOf(y));
    }
};

// ---- Zoom to extents -----------------------------------------------------------------------

TEST_F(ZoomCommandsTest, ZoomToExtentsFitsWhatEachViewModeShows) {
    // setUp may be null, for an empty drawing. rect is not looked at when redrawn is false.
    struct Case {
        const char* what;
        std::function<void(ZoomCommandsTest&)> setUp;
        std::string activeFile;
        uint8_t kind;
        bool redrawn;
        Rect rect;
    };
    // The arguments are the lower left corner and the side, so this contour reaches from (10, 10)
    // to (30, 30).
    const std::vector<TVectorRecord> kTwoSquares = SquareContour(10, 10, 20);
    const Case cases[] = {
        {"layers", [&](ZoomCommandsTest& t) {
             t.SetFile("Layer0.TMP", kTwoSquares);
             t.SetFile("Layer1.TMP", SquareContour(50, 50, 20));
         }, "", 0, true, {10, 10, 70, 70}},
        {"a hidden layer does not count", [&](ZoomCommandsTest& t) {
             t.SetFile("Layer0.TMP", kTwoSquares);
             t.SetFile("Layer1.TMP", SquareContour(50, 50, 20));
             LayerVisibleTestSeam = HideLayerOne;
         }, "", 0, true, {10, 10, 30, 30}},
        {"spline points widen, moves, arcs and pens do not", [](ZoomCommandsTest& t) {
             // Codes 17 and 18 set the right edge 40 and the top 60, and the code 11 point sets
             // the lower left corner (5, 5). Codes 27, 13 and 128 carry far coordinates, so
             // counting any of them would show at once.
             t.SetFile("Layer2.TMP", {R(11, 5, 5), R(17, 40, 8), R(18, 9, 60), R(27, 900, 900), R(13, -500, -500),
                                      R(128, 1000, 0), R(10, 6, 6)});
         }, "", 0, true, {5, 5, 40, 60}},
        {"empty drawing: the plate", nullptr, "", 0, true, {0, 0, 300, 200}},
        {"empty drawing with bit 0x80: still the plate", nullptr, "", 0x80, true, {0, 0, 300, 200}},
        {"a single point is flat: nothing", [](ZoomCommandsTest& t) { t.SetFile("Layer3.TMP", {R(10, 40, 50)}); },
         "", 0, false, {}},
        {"kind 6 shows nothing", [&](ZoomCommandsTest& t) { t.SetFile("Layer0.TMP", kTwoSquares); }, "", 6, false,
         {}},
        {"kind 26 and above show nothing", [&](ZoomCommandsTest& t) { t.SetFile("Layer0.TMP", kTwoSquares); }, "", 40,
         false, {}},
        {"the layers far off the plate, with the plate", [](ZoomCommandsTest& t) {
             // Each source gives two edges: the layer the left -500 and the top 1000, the plate
             // the bottom 0 and the right 300.
             t.SetFile("Layer0.TMP", {R(11, -500, 50), R(10, -480, 1000)});
         }, "", 2, true, {-500, 0, 300, 1000}},
        {"the text objects and the active objects, with the plate", [](ZoomCommandsTest& t) {
             // No source can be left out unnoticed: the text gives the left -60 and the top 230,
             // the active objects the right 420, the plate the bottom 0.
             TextObjectsBoundsHook = FakeTextBounds;
             t.SetActiveObjects(SquareContour(400, 100, 20));
         }, "", 14, true, {-60, 0, 420, 230}},
        {"active objects in a file not in use do not count", [](ZoomCommandsTest& t) {
             t.SetFile("VekAR1.TMP", SquareContour(400, 100, 20));
         }, "", 2, true, {0, 0, 300, 200}},
        {"the work layers", [](ZoomCommandsTest& t) {
             // The square in Layer0 lies outside the expected rectangle, so it would show if this
             // kind counted ordinary layers too.
             t.SetFile("WLayer2.TMP", SquareContour(-20, -30, 10));
             t.SetFile("Layer0.TMP", SquareContour(100, 100, 10));
         }, "", 3, true, {-20, -30, -10, -20}},
        {"no work layer: the plate", nullptr, "", 10, true, {0, 0, 300, 200}},
        {"the relief", [](ZoomCommandsTest& t) { t.WriteRelief(); }, "", 7, true, {200, -40, 260, 20}},
        {"no relief: nothing", nullptr, "", 17, false, {}},
        {"the relief with the work layers", [](ZoomCommandsTest& t) {
             // The relief gives the bottom -40 and the right 260, the work layer the left 10 and
             // the top 30.
             t.WriteRelief();
             t.SetFile("WLayer0.TMP", SquareContour(10, 10, 20));
         }, "", 15, true, {10, -40, 260, 30}},
        {"the relief with the active file", [](ZoomCommandsTest& t) {
             t.WriteRelief();
             t.SetFile("VekAR2.TMP", SquareContour(10, 10, 20));
         }, "VekAR2.TMP", 16, true, {10, -40, 260, 30}},
        {"the layers with the scan", [](ZoomCommandsTest& t) {
             // The layer gives the left -10 and the top 30, the scan the bottom 0 and the right
             // edge. A pixel is 25.4 / 254 = 0.1 mm, or 1638.4 / 16384, kept as 1638 / 16384. 5000
             // pixels are then about 499.88 mm, which the tolerance of 0.001 tells from 500.
             t.SetFile("Layer0.TMP", SquareContour(-10, 10, 20));
             ScanWidth = 5000;  // 500 mm at 254 dpi
             ScanHeight = 100;
             ScanDpi = 254;
         }, "", 12, true, {-10, 0, 5000 * (1638.0f / 16384), 30}},  // the pixel size kept to 1/16384 mm
        {"the active objects", [](ZoomCommandsTest& t) { t.SetActiveObjects(SquareContour(400, 100, 20)); }, "", 13,
         true, {400, 100, 420, 120}},
        {"no active objects: nothing", nullptr, "", 13, false, {}},
        {"the active file's head is taken", [](ZoomCommandsTest& t) {
             // The first two records, codes 1 and 5, hold the lower left and upper right corners
             // of the file. This kind believes them, although the points reach only from 0 to 10.
             t.SetFile("VekAR2.TMP", {R(1, -100, -100), R(5, 100, 100), R(11, 0, 0), R(10, 10, 10)});
         }, "VekAR2.TMP", 1, true, {-100, -100, 100, 100}},
        {"the active file recomputed from its points", [](ZoomCommandsTest& t) {
             // The same file as in the case before: here the head is passed over and the points
             // alone give 0 ... 10.
             t.SetFile("VekAR2.TMP", {R(1, -100, -100), R(5, 100, 100), R(11, 0, 0), R(10, 10, 10)});
         }, "VekAR2.TMP", 21, true, {0, 0, 10, 10}},
        {"no active file: nothing", nullptr, "", 11, false, {}},
        {"an active file that does not exist: nothing", nullptr, "Missing.TMP", 1, false, {}},
        {"the plate", [&](ZoomCommandsTest& t) { t.SetFile("Layer0.TMP", kTwoSquares); }, "", 24, true,
         {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files and globals are put back before each case, since one case's drawing would
        // otherwise widen the extents of the next.
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
        for (const char* name : {"WLayer0.TMP", "WLayer2.TMP", "VekAR1.TMP", "VekAR2.TMP", "RELAR0.TMR"})
            DeleteFileIfExists(Path(name));
        ActiveBufferInUse = 0;
        ResetZoomCommands();
        TextObjectsBoundsHook = nullptr;
        LayerVisibleTestSeam = nullptr;
        ScanWidth = ScanHeight = 0;
        // Calling an empty std::function would throw, so cases without preparation are skipped
        // here.
        if (c.setUp) c.setUp(*this);
        MarkView();

        ZoomToExtents(c.activeFile, c.kind);

        if (c.redrawn) {
            ExpectFitted(c.rect);
            // Bit 0x80 is a modifier and not part of the mode: kind 0x80 has to leave mode 0.
            EXPECT_EQ(ViewMode, c.kind & 0x7F);
        } else {
            ExpectUntouched();
        }
        // Cases that show nothing must do so silently, even when the active file is missing.
        EXPECT_TRUE(script::BoxesShown().empty()) << "no error box";
    }
}

// Without bit 0x80 empty extents become the plate; with it they stay empty.
TEST_F(ZoomCommandsTest, VisibleExtentsFallBackToThePlateOnlyWithoutBit80) {
    // The contour spans 5 ... 12 x 6 ... 13. Kind 2 counts this file while kinds 0 and 3 do not,
    // so those two see an empty drawing. Empty extents are inverted, with the minimum at 100000
    // and the maximum at -100000, so that the first point found would replace both.
    SetFile("PLayer1.TMP", SquareContour(5, 6, 7));
    struct Case {
        uint8_t kind;
        Rect rect;
    } cases[] = {
        {0, {0, 0, 300, 200}},
        {0x80, {100000, 100000, -100000, -100000}},
        {2, {5, 6, 12, 13}},
        {0x82, {5, 6, 12, 13}},
        {3, {0, 0, 300, 200}},
        {0x83, {100000, 100000, -100000, -100000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TWorldRect rect{};
        ComputeVisibleExtents(c.kind, rect);
        const Rect got{rect.X1, rect.Y1, rect.X2, rect.Y2};
        // Exact comparison works because these whole numbers are held exactly in a float.
        EXPECT_EQ(got.x1, c.rect.x1);
        EXPECT_EQ(got.y1, c.rect.y1);
        EXPECT_EQ(got.x2, c.rect.x2);
        EXPECT_EQ(got.y2, c.rect.y2);
    }
}

// A layer of more than two blocks of records: a point in its third block counts.
TEST_F(ZoomCommandsTest, VisibleExtentsReadLayersOfMoreThanOneBlock) {
    std::vector<TVectorRecord> many;
    // Fills a grid of x 0 ... 99 and y 0 ... 119, as 11999 / 100 gives 119. The point added after
    // it lies outside in x alone, so the left edge -7 proves that the last block was read.
    for (int i = 0; i < 12000; ++i) many.push_back(R(10, static_cast<float>(i % 100), static_cast<float>(i / 100)));
    many.push_back(R(10, -7, 3));  // in the third block
    SetFile("Layer4.TMP", many);
    TWorldRect rect{};
    ComputeVisibleExtents(0, rect);
    const Rect got{rect.X1, rect.Y1, rect.X2, rect.Y2};
    EXPECT_EQ(got.x1, -7.0f);
    EXPECT_EQ(got.x2, 99.0f);
    EXPECT_EQ(got.y1, 0.0f);
    EXPECT_EQ(got.y2, 119.0f);
}

// ---- Zoom out ---------------------------------------------------------------------------------

TEST_F(ZoomCommandsTest, ZoomOutTriplesTheViewAboutItsCentre) {
    // The centre is (70, 35) and the size 100 x 50. Tripled, the half sizes are 150 and 75, which
    // gives -80 ... 220 x -40 ... 110.
    ViewMinX = 20;
    ViewMaxX = 120;
    ViewMinY = 10;
    ViewMaxY = 60;
    ZoomOutView("", 0);
    ExpectFitted({-80, -40, 220, 110});
}

TEST_F(ZoomCommandsTest, ZoomOutBeforeTheFirstViewZoomsOutFromThePlate) {
    SetViewWindow(PlateRect);
    // Takes the window the plate really gets, whose shape may differ from the plate's, as the
    // basis for the expected result.
    const Rect plate = ViewWindow();
    // A different view, so that zooming out from it instead of from the plate would give another
    // rectangle.
    ViewMinX = 20;
    ViewMaxX = 120;
    ViewMinY = 10;
    ViewMaxY = 60;
    // Makes the command behave as if nothing had been shown yet; it has to set the flag again
    // itself.
    ViewInitialised = 0;
    ZoomOutCommand(2);
    const float cx = (plate.x1 + plate.x2) / 2, cy = (plate.y1 + plate.y2) / 2;
    // Three times the size about the centre is 1.5 times the full size to each side.
    const float hx = 1.5f * (plate.x2 - plate.x1), hy = 1.5f * (plate.y2 - plate.y1);
    ExpectFitted({cx - hx, cy - hy, cx + hx, cy + hy}, 0.01f);
    EXPECT_EQ(ViewInitialised, 1);
}

// ---- Zoom factor menu ---------------------------------------------------------------------------

class ZoomFactorTest : public ZoomCommandsTest {
protected:
    // The menu starts at the button's lower edge 125, followed by 4 pixels before the first item;
    // 10 more reach the middle of an item. Item 1 is hit at 139 and item 7 at 265.
    static int ItemY(int item) { return 125 + 4 + 21 * (item - 1) + 10; }
    // Every redraw lays the toolbar out again; the zoom-in button is put where the menu
    // is to open (below it, its items 21 pixels apart).
    static void Choose(int item) {
        GraphicToolbarButtons[kToolbarZoomInButton] = TScreenRect{0, 300, 100, 325, 125};
        // Item 0 stands for cancelling: a right click over the first item, which must not count as
        // choosing it.
        if (item == 0)
            test::QueueStages({test::ClickAt(312, ItemY(1), Button::Right)});
        else
            test::QueueStages({test::ClickAt(312, ItemY(item))});
    }
};

TEST_F(ZoomFactorTest, PercentItemsScaleThePlateAboutItsCentre) {
    // The plate's size is divided by the factor about (150, 100). 250% gives a width of 300 / 2.5
    // = 120, so 90 ... 210. The 75% item uses 1.3332 rather than 4 / 3: 150 - 150 x 1.3332 =
    // -49.98, which the tolerance of 0.01 tells from -50.
    struct Case {
        int item;
        Rect rect;
    } cases[] = {
        {3, {-1350, -900, 1650, 1100}},  // 10%
        {4, {-450, -300, 750, 500}},     // 25%
        {5, {-150, -100, 450, 300}},     // 50%
        {6, {-49.98f, -33.32f, 349.98f, 233.32f}},  // 75%
        {7, {0, 0, 300, 200}},           // 100%
        {8, {90, 60, 210, 140}},         // 250%
        {9, {120, 80, 180, 120}},        // 500%
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        MarkView();
        Choose(c.item);
        ChooseZoomFactor("", 2, 13);
        test::FinishStages();
        ExpectFitted(c.rect, 0.01f);
    }
}

TEST_F(ZoomFactorTest, ShowAllActiveObjectsAndCancel) {
    // Gives the left edge -50 of "show all". The active objects add the right edge 420, and the
    // plate the bottom 0 and the top 200.
    SetFile("Layer0.TMP", SquareContour(-50, 10, 20));
    struct Case {
        const char* what;
        int item;
        uint8_t flag;
        bool active;
        bool redrawn;
        Rect rect;
    } cases[] = {
        {"show all: the extents of mode 2", 1, 13, true, true, {-50, 0, 420, 200}},
        {"the active objects", 2, 13, true, true, {400, 100, 420, 120}},
        {"the active objects, none active", 2, 13, false, false, {}},
        {"the active objects with flag 255", 2, 255, true, false, {}},
        {"cancelled", 0, 13, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFile("VekAR1.TMP", SquareContour(400, 100, 20));
        // The file is written in each case and just this mark changes, so "none active" depends on
        // the mark and not on a missing file.
        ActiveBufferInUse = c.active ? 1 : 0;
        MarkView();
        Choose(c.item);
        ChooseZoomFactor("", 2, c.flag);
        test::FinishStages();
        if (c.redrawn)
            ExpectFitted(c.rect);
        else
            ExpectUntouched();
    }
}

// ---- Pan pad --------------------------------------------------------------------------------------

class PanViewTest : public ZoomCommandsTest {
protected:
    // The centre of pad button 1 ... 13 (0 Abbruch).
    static std::pair<int, int> Button(int code) {
        if (code == 0) return {1004, 95};
        // Codes 1 to 9 fill a grid of 40 pixel squares from (887, 114), row by row. Code 6 is
        // column 2, row 1, so its centre is (987, 174).
        if (code <= 9) return {887 + 40 * ((code - 1) % 3) + 20, 114 + 40 * ((code - 1) / 3) + 20};
        // Codes 10 to 13 stand below each other under the middle column, at y 254, 294, 334 and
        // 374.
        return {947, 254 + 40 * (code - 10)};
    }
    static test::UserStage Press(int code) {
        const auto [x, y] = Button(code);
        return test::ClickAt(x, y);
    }
};

TEST_F(PanViewTest, PadCodesMoveTheViewBySeventyPercentUntilItsEdgePassesThePlate) {
    // The two axes are judged separately: a direction is blocked once the view's edge on that side
    // lies beyond the plate's. With the view's right edge at 330 and the plate's at 300, "right"
    // does nothing, while "up right" still moves up.
    struct Case {
        const char* what;
        Rect view;  // fitted before the pad runs
        int code;
        int dx, dy;  // steps of 0.7 of the view's size; both 0: no redraw
    } cases[] = {
        {"up left", {100, 60, 140, 90}, 1, -1, 1},
        {"up", {100, 60, 140, 90}, 2, 0, 1},
        {"up right", {100, 60, 140, 90}, 3, 1, 1},
        {"left", {100, 60, 140, 90}, 4, -1, 0},
        {"right", {100, 60, 140, 90}, 6, 1, 0},
        {"down left", {100, 60, 140, 90}, 7, -1, -1},
        {"down", {100, 60, 140, 90}, 8, 0, -1},
        {"down right", {100, 60, 140, 90}, 9, 1, -1},
        {"right beyond the plate's right edge", {290, 60, 330, 90}, 6, 0, 0},
        {"up right there still goes up", {290, 60, 330, 90}, 3, 0, 1},
        {"left beyond the left edge", {-30, 60, 10, 90}, 4, 0, 0},
        {"down beyond the bottom edge", {100, -20, 140, 10}, 8, 0, 0},
        {"down left beyond both edges", {-30, -20, 10, 10}, 7, 0, 0},
        {"up beyond the top, but left is free", {100, 180, 140, 210}, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RedrawInRect("", TWorldRect{0, c.view.x1, c.view.y1, 0, c.view.x2, c.view.y2}, 0);
        // The step is taken from the window really shown, which can be larger than the one asked
        // for. A window of exactly 40 x 30 would move by 28 and 21.
        const Rect v = ViewWindow();
        const float w = 0.7f * (v.x2 - v.x1), h = 0.7f * (v.y2 - v.y1);
        // Has to follow the redraw above, or that redraw would count as a move.
        MarkView();
        test::QueueStages({Press(c.code)});
        PanView("", 0);
        test::FinishStages();
        if (c.dx == 0 && c.dy == 0) {
            ExpectUntouched();
        } else {
            ExpectFitted({v.x1 + c.dx * w, v.y1 + c.dy * h, v.x2 + c.dx * w, v.y2 + c.dy * h}, 0.01f);
        }
    }
}

TEST_F(PanViewTest, PadZoomButtonsAndClose) {
    SetFile("Layer0.TMP", SquareContour(-50, 10, 20));
    RedrawInRect("", TWorldRect{0, 100, 60, 0, 140, 90}, 0);
    // Worked out once for all cases, which holds because the loop shows the same view again before
    // each press.
    const Rect v = ViewWindow();
    const float cx = (v.x1 + v.x2) / 2, cy = (v.y1 + v.y2) / 2;
    const float hx = 1.5f * (v.x2 - v.x1), hy = 1.5f * (v.y2 - v.y1);
    struct Case {
        const char* what;
        int code;
        bool redrawn;
        Rect rect;
    } cases[] = {
        {"zoom out", 11, true, {cx - hx, cy - hy, cx + hx, cy + hy}},
        {"all: the extents of the mode", 12, true, {-50, 0, 300, 200}},
        {"normal: the plate", 13, true, {0, 0, 300, 200}},
        {"closed", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the zoom of the case before; without it the expected zoom-out rectangle would no
        // longer apply.
        RedrawInRect("", TWorldRect{0, 100, 60, 0, 140, 90}, 0);
        MarkView();
        test::QueueStages({Press(c.code)});
        PanView("", 2);
        test::FinishStages();
        if (c.redrawn)
            ExpectFitted(c.rect, 0.01f);
        else
            ExpectUntouched();
    }
}

TEST_F(PanViewTest, PadZoomByRectangle) {
    const auto [x, y] = Button(10);
    // The pad button comes first, then two opposite corners. They are placed with the plate view
    // from the set-up, which is still current when the user picks them.
    test::QueueStages({test::ClickAt(x, y), test::ClickAt(test::ScreenXOf(10), test::ScreenYOf(20)),
                       test::ClickAt(test::ScreenXOf(110), test::ScreenYOf(80))});
    // Millimetres per pixel, read before the command changes the scale. Clicks fall on whole
    // pixels, so the picked edges can be off by that much.
    const float pixel = 1.0f / ViewScaleX;
    PanView("", 0);
    test::FinishStages();
    ExpectFitted({10, 20, 110, 80}, pixel);
}

// With bit 0x20 the plate is shown first and the pad runs until it is closed: the view
// of the plate overlaps the plate on every side, so the arrows do nothing; zoom out, then
// Abbruch.
TEST_F(PanViewTest, RepeatedPadStartsFromThePlateAndRunsUntilClosed) {
    SetViewWindow(PlateRect);
    const Rect v = ViewWindow();
    const float cx = (v.x1 + v.x2) / 2, cy = (v.y1 + v.y2) / 2;
    const float hx = 1.5f * (v.x2 - v.x1), hy = 1.5f * (v.y2 - v.y1);
    // A view far off the plate, so that a pad starting from the current view would end with a
    // different rectangle.
    RedrawInRect("", TWorldRect{0, -500, -500, 0, -400, -400}, 0);
    // The first two presses change nothing, the third triples the plate view and the last closes
    // the pad.
    test::QueueStages({Press(6), Press(8), Press(11), Press(0)});
    // 0x22 is mode 2 together with the repeat bit 0x20.
    PanView("", 0x22);
    test::FinishStages();
    ExpectFitted({cx - hx, cy - hy, cx + hx, cy + hy}, 0.01f);
    EXPECT_EQ(ViewMode, 2) << "the mode without bit 0x20";
    // No press is left over, so the pad stayed open after each button until it was closed.
    EXPECT_EQ(test::StagesLeft(), 0u);
}

// ---- Zoom by rectangle ---------------------------------------------------------------------

TEST_F(ZoomCommandsTest, PickedRectangleIsFittedAndACancelKeepsTheViewAndClearsTheHeader) {
    const float pixel = 1.0f / ViewScaleX;
    // The corners are picked from upper left to lower right, yet the fitted rectangle has its
    // edges in rising order: y 20 ... 70.
    ClickWorld(30, 70);
    ClickWorld(150, 20);
    MarkView();
    ZoomByRectangle("", 0);
    ExpectFitted({30, 20, 150, 70}, pixel);

    // Goes back to the plate, so that the next click is placed in a known view and not in the one
    // just zoomed.
    RedrawInRect("", PlateRect, 0);
    MarkView();
    // Set by hand so that clearing the header can be seen.
    StatusLineUsed = 1;
    ClickWorld(30, 70, Button::Right);
    ZoomByRectangle("", 0);
    ExpectUntouched();
    EXPECT_EQ(StatusLineUsed, 0) << "the header is cleared";
}

// Before the first view the command shows the plate, in which the user then picks.
TEST_F(ZoomCommandsTest, ZoomByRectangleCommandBeforeTheFirstViewPicksOnThePlate) {
    // The clicks are placed in the plate view the command shows first.
    SetViewWindow(PlateRect);
    const float pixel = 1.0f / ViewScaleX;
    const int x1 = test::ScreenXOf(40), y1 = test::ScreenYOf(30), x2 = test::ScreenXOf(90), y2 = test::ScreenYOf(60);
    // Moves the view away after the pixels were worked out. They mean (40, 30) and (90, 60) only
    // if the command really shows the plate before the user picks.
    SetViewWindow(TWorldRect{0, -1000, -1000, 0, -900, -900});
    ViewInitialised = 0;
    script::Click(Button::Left, x1, y1);
    script::Click(Button::Left, x2, y2);
    ZoomByRectangleCommand(2);
    ExpectFitted({40, 30, 90, 60}, 3 * pixel);
    EXPECT_EQ(ViewInitialised, 1);
}

// ---- Plate settings ----------------------------------------------------------------------

TEST_F(ZoomCommandsTest, PlateSettingsGoToTheirPlacesAndTheRestOfTheSectionStays) {
    LoadParamStore();
    uint8_t before[120];
    ReadParamSection(3, before, sizeof before);
    // Neighbouring bytes differ and no value repeats within the 120, so a block stored at a wrong
    // offset or with a wrong length would be noticed.
    for (int i = 0; i < 120; ++i) before[i] = static_cast<uint8_t>(i * 7 + 1);
    WriteParamSection(3, before, sizeof before);
    // The first and fourth members get values other than zero here, so losing them in storage
    // would be noticed too.
    PlateRect = TWorldRect{1, -5.0f, 2.5f, 5, 600.0f, 400.0f};
    PlateMargins = TWorldRect{7, 1.0f, 2.0f, 0, 3.0f, 4.0f};

    SavePlateSettings();

    uint8_t after[120];
    ReadParamSection(3, after, sizeof after);
    std::vector<uint8_t> expected(before, before + 120);
    // The plate takes bytes 14 ... 31 and the margins 32 ... 49. Bytes 0 ... 13 and 50 ... 119
    // must keep the pattern.
    std::memcpy(expected.data() + 14, &PlateRect, 18);
    std::memcpy(expected.data() + 32, &PlateMargins, 18);
    EXPECT_EQ(std::vector<uint8_t>(after, after + 120), expected);
}

}  // namespace
}  // namespace zevo

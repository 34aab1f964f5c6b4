/*
 * Redraws the graphics view into an off-screen context and reads single pixels back to learn what
 * was drawn, in which order and what lay on top. The fixture sets the globals the drawing depends
 * on (screen size, graphics area, plate, palette, layers) and gives each palette entry its own
 * colour, so that a pixel can be traced to a pen number. Tests write small vector files into the
 * program folder, set the matching counts and flags, and call a redraw. Where pixels do not tell
 * enough, hooks and seams record calls in static lists. Lines at the same height reveal the order
 * by the colour left on top, lines at different heights show which were drawn at all.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "ui/GraphicToolbar.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// Neither this grey nor kReliefPaint occurs in the palette loaded by LoadUniquePalette: an entry
// with red 64 has green 168 there. A pixel of one of these colours therefore cannot be mistaken
// for something drawn with a pen.
constexpr uint32_t kBackground = 0x404040;
constexpr uint32_t kReliefPaint = 0x00345612;
constexpr uint8_t kClippedPath = 0x02;

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }

// A horizontal line across the plate at height y (mm).
std::vector<TVectorRecord> LineAt(float y) { return {Rec(op::ContourStart, 10, y), Rec(op::Point, 90, y)}; }

// The list is static and outlives a test. SetUp clears it, and a test that redraws twice has to
// clear it in between.
std::vector<int>& LayersAsked() {
    static std::vector<int> asked;
    return asked;
}
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
// The layer reported as hidden; -1 matches no layer, so all of them are shown.
int g_hiddenLayer = -1;

// Records every question whether a layer is shown; the layers' drawing asks it right
// before it draws a layer, so the answers give the drawing order.
bool RecordingLayerVisible(int layer) {
    LayersAsked().push_back(layer);
    return layer != g_hiddenLayer;
}

// The view on an off-screen context: a 360 x 220 pixel graphics area with the plate of
// 100 x 60 mm fitted into it, every palette entry a colour of its own, a parameter store
// of factory defaults and the layers 0 ... 7.
class RedrawModesTest : public test::ProgramFolderTest {
protected:
    // The order matters in places: the context must exist before the drawing objects are selected
    // into it, the graphics area and the plate must be set before SetViewWindow works out the
    // scale, and clearing comes last so that the tests start on a plain background.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        dc_ = platform::CreateMemoryDc(kWidth, kHeight);
        ASSERT_NE(dc_, nullptr);
        DrawDC = dc_;
        GraphicsState = 2;
        ScreenWidth = kWidth - 1;
        ScreenHeight = kHeight - 1;
        // Allocated once and then kept for the tests that follow; the colours are loaded anew each
        // time.
        if (!LogPalette) LogPalette = new TLogPalette();
        // Some views depend on the number of colours: the relief and the background picture are
        // refused on a small palette. Tests lower this value to get there, and SetUp restores it.
        NumPaletteColours = 245;
        LogPalette->count = static_cast<uint16_t>(NumPaletteColours + 1);
        InitGreyDibHeader();
        InitTrueColourDibHeader();
        SelectDrawingObjects();
        LoadUniquePalette();

        HeaderHeight = 52;
        GraphicArea = TScreenRect{1, 30, 60, 390, 280};
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
        PlateMargins = TWorldRect{};
        MaxLayer = 7;
        CurrentLayer = 0;
        PointMarkLevel = 1;
        FilledContourCapacity = 8000;
        DeviceCoordinateLimit = 16000;
        DisplayFlags = 0;
        PlateGridVisible = 0;
        GridStepX = GridStepY = 0;
        LayerVisibleTestSeam = RecordingLayerVisible;
        GraphicToolbarMode = 0;  // no toolbar: only the drawing asks which layers are shown
        g_hiddenLayer = -1;
        LayersAsked().clear();
        Calls().clear();
        SetViewWindow(PlateRect);
        platform::ClearDc(dc_, kBackground);
    }

    // DrawDC is set to null before the context is destroyed, so the global does not point at a
    // dead context between tests. The drawing objects are released while the context still exists.
    void TearDown() override {
        LayerVisibleTestSeam = nullptr;
        ReleaseDrawingObjects();
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(dc_);
        ProgramFolderTest::TearDown();
    }

    // Red equals the index, so no two of the 256 entries are alike. Entry 12, for example, is (12,
    // 194, 188), the blue being 12 * 37 = 444 reduced to one byte.
    void LoadUniquePalette() {
        std::vector<TRgbTriple> table(256);
        for (int i = 0; i < 256; ++i)
            table[static_cast<size_t>(i)] =
                TRgbTriple{static_cast<uint8_t>(i), static_cast<uint8_t>(200 - i / 2), static_cast<uint8_t>(i * 37)};
        LoadPaletteColours(table.data(), 0, 256);
    }

    static uint32_t PaletteColour(int n) {
        const TPaletteEntry& e = LogPalette->entries[n];
        return platform::MakeColour(e.red, e.green, e.blue);
    }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    // Goes through the same WorldToScreen as the view in force, so a test can ask in millimetres
    // whatever the zoom is.
    uint32_t PixelAtWorld(float x, float y) const {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        return Pixel(sx, sy);
    }
    // The palette entry of the pixel, -1 for any other colour.
    int ColourAtWorld(float x, float y) const {
        const uint32_t value = PixelAtWorld(x, y);
        for (int n = 0; n < 256; ++n)
            if (PaletteColour(n) == value) return n;
        return -1;
    }

    // Stores the records as raw memory, without a header, so the file size is the record count
    // times the record size. An empty list gives an empty file; the copy is skipped then because
    // data() may be null. Returns the name joined to WorkFolder.
    std::string WriteRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
        std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord));
        if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
        test::WriteFileBytes(Path(name), bytes);
        return WorkFolder + name;
    }
    // Sets the record count along with the file, because a layer whose count is 0 is passed over
    // without a look at its file.
    void WriteLayer(int n, const std::vector<TVectorRecord>& records) {
        WriteRecords("Layer" + std::to_string(n) + ".TMP", records);
        LayerRecordCount[n] = static_cast<int32_t>(records.size());
    }
    // For files that are judged by their size alone; the content is filler.
    void WriteSize(const std::string& name, size_t bytes) {
        test::WriteFileBytes(Path(name), std::vector<uint8_t>(bytes, 1));
    }

    platform::Dc* dc_ = nullptr;
};

// ---- The layers -----------------------------------------------------------------------------------

TEST_F(RedrawModesTest, ModeZeroDrawsTheOtherLayersInOrderAndTheCurrentLayerLast) {
    // All eight lines lie on the same spot, so the pixel at (50, 30) has the colour of the layer
    // drawn last.
    for (int n = 0; n <= 7; ++n) WriteLayer(n, LineAt(30));
    CurrentLayer = 3;
    // With 0 here, RedrawView would first fit the plate into the view; 1 makes it keep the window
    // chosen in SetUp.
    ViewInitialised = 1;
    RedrawView("", 0);
    EXPECT_EQ(LayersAsked(), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 3}));
    EXPECT_EQ(ColourAtWorld(50, 30), GetPenColour(3)) << "the current layer lies on top";
    EXPECT_EQ(ViewMode, 0);
    EXPECT_EQ(CalcErrorCode, 0);

    // A hidden current layer is not drawn: the last other layer stays on top.
    g_hiddenLayer = 3;
    LayersAsked().clear();
    RedrawView("", 0);
    EXPECT_EQ(LayersAsked(), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 3}));
    EXPECT_EQ(ColourAtWorld(50, 30), GetPenColour(7));
    // If both pens had the same colour, the two checks above could not tell the current layer from
    // layer 7.
    ASSERT_NE(GetPenColour(7), GetPenColour(3));
}

TEST_F(RedrawModesTest, LayersWithoutRecordsAreNotOpened) {
    WriteLayer(2, LineAt(30));
    LayerRecordCount[5] = 4;  // counted but missing: opened, fails and stops the layers
    CurrentLayer = 1;
    RedrawAllLayers(0);
    EXPECT_EQ(LayersAsked(), (std::vector<int>{2, 5}));
    EXPECT_EQ(CalcErrorCode, kErrReset);
    // What was drawn before the failure stays: layer 2 is still visible although layer 5 stopped
    // the run.
    EXPECT_EQ(ColourAtWorld(50, 30), GetPenColour(2));
}

TEST_F(RedrawModesTest, EscDuringALayerLeavesTheRestUndrawnButTheActiveObjectsRed) {
    WriteLayer(0, LineAt(20));
    WriteLayer(1, LineAt(20));
    // A long layer of 6001 records, so that drawing goes through several blocks. The points run
    // evenly from 10 to nearly 90 mm, point 3000 lying at 50.
    std::vector<TVectorRecord> big{Rec(op::ContourStart, 10, 25)};
    for (int i = 0; i < 6000; ++i) big.push_back(Rec(op::Point, 10.0f + 80.0f * static_cast<float>(i) / 6000.0f, 25));
    WriteLayer(2, big);
    WriteLayer(3, LineAt(35));
    for (int n = 4; n <= 7; ++n) WriteLayer(n, LineAt(40));
    WriteRecords("VekAR1.TMP", LineAt(50));
    ActiveBufferInUse = 1;
    CurrentLayer = 3;
    LayerDrawFlags = kDrawIgnoreColours | kClippedPath;  // the clipped path polls Esc after every block
    ViewInitialised = 1;
    // Key and answer are both supplied in advance, since RedrawView does not return between the
    // start of the drawing and the question.
    PushKey(27);
    script::PushBoxAnswer(platform::IDYES);

    RedrawView("", 0);
    // The list ends with the layer that was cancelled: 4 ... 7 and the current layer 3 are not
    // even asked about. Each group has its own height, 40 and 35 mm, so the pixel checks confirm
    // it separately.
    EXPECT_EQ(LayersAsked(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(PixelAtWorld(50, 40), ColourNumberToColorRef(PlateColour)) << "higher layers undrawn";
    EXPECT_EQ(PixelAtWorld(50, 35), ColourNumberToColorRef(PlateColour)) << "current layer undrawn";
    // The active objects are drawn in spite of the cancel, with palette entry 12.
    EXPECT_EQ(ColourAtWorld(50, 50), 12) << "the active objects in red";
    EXPECT_EQ(ActiveObjectsShown, 1);
}

TEST_F(RedrawModesTest, WorkLayersFollowTheirChoiceAndOrder) {
    TSpecialCuttingParams s{};
    // Reads the stored section first, so that writing it back changes only the bytes set here.
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    std::memset(s.Bytes54, 0, sizeof s.Bytes54);
    // Index n of Bytes54 selects the file WLayer n.
    s.Bytes54[1] = 1;
    s.Bytes54[5] = 1;
    s.Bytes54[9] = 1;  // chosen, but there is no file: passed over
    WriteRecords("WLayer1.TMP", LineAt(30));
    WriteRecords("WLayer5.TMP", LineAt(30));
    WriteRecords("WLayer2.TMP", LineAt(45));  // a file that is not chosen
    ASSERT_NE(GetPenColour(1), GetPenColour(5));
    for (const uint8_t downwards : {0, 1}) {
        // Byte 1 of Bytes52 gives the direction. With 0 the files run upwards and WLayer5 ends on
        // top; with 1 they run downwards and WLayer1 does.
        s.Bytes52[1] = downwards;
        WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
        ViewInitialised = 1;
        RedrawView("", 10);
        EXPECT_EQ(ColourAtWorld(50, 30), GetPenColour(downwards ? 1 : 5)) << int(downwards);
        EXPECT_EQ(PixelAtWorld(50, 45), ColourNumberToColorRef(PlateColour));
        // A chosen work layer without a file is no error, unlike an ordinary layer that has a
        // record count but no file.
        EXPECT_EQ(CalcErrorCode, 0);
    }
}

struct ToolCall {
    std::string name;
    uint8_t flags;
    uint16_t colour;
};
std::vector<ToolCall>& ToolCalls() {
    static std::vector<ToolCall> calls;
    return calls;
}
// Counts from 1: the value 2 cancels during the second call. With -1 the comparison never holds.
int g_cancelAtToolCall = -1;
// Stands in for the tool drawing and can play the part of a user's cancel, by setting
// CalcErrorCode to 1 just as a confirmed Esc does. The call that cancels is itself recorded, so it
// is the last name in the list.
void RecordToolDrawing(const std::string& name, uint8_t flags, uint16_t colour) {
    ToolCalls().push_back(ToolCall{name, flags, colour});
    if (static_cast<int>(ToolCalls().size()) == g_cancelAtToolCall) CalcErrorCode = 1;
}

TEST_F(RedrawModesTest, ToolWidthModesStopAtACancel) {
    TSpecialCuttingParams s{};
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    std::memset(s.Bytes54, 0, sizeof s.Bytes54);
    // Three files are chosen and the direction is downwards, so mode 4 has to ask for 11, 6 and 2
    // in that order. No such files are written: with the seam in place the names alone are passed
    // on.
    s.Bytes54[2] = s.Bytes54[6] = s.Bytes54[11] = 1;
    s.Bytes52[0] = 0x10;
    s.Bytes52[1] = 1;  // from 15 down
    WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
    DrawVectorFileWithToolTestSeam = RecordToolDrawing;
    // Supplies the line at y = 30 that is drawn over the tool widths in the contrast colour,
    // palette entry 8. That pixel tells whether the redraw got past the tool drawing.
    WriteRecords("VekAR2.TMP", LineAt(30));

    struct Case {
        uint8_t mode;
        int cancelAt;
        std::vector<std::string> names;
        bool contrastDrawn;
    } cases[] = {
        {4, -1, {"WLayer11.TMP", "WLayer6.TMP", "WLayer2.TMP"}, true},
        {4, 2, {"WLayer11.TMP", "WLayer6.TMP"}, false},
        {13, -1, {"VekAR2.TMP"}, true},
        {13, 1, {"VekAR2.TMP"}, false},
        {22, 1, {"VekAR2.TMP"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", cancel at " << c.cancelAt);
        ToolCalls().clear();
        g_cancelAtToolCall = c.cancelAt;
        // The case before may have left a cancel behind, and the cancel is what the drawing is
        // tested on.
        CalcErrorCode = 0;
        ViewInitialised = 1;
        RedrawView("VekAR2.TMP", c.mode);
        std::vector<std::string> names;
        // Cuts off the folder, so that the table can hold bare file names.
        for (const ToolCall& t : ToolCalls()) names.push_back(t.name.substr(WorkFolder.size()));
        EXPECT_EQ(names, c.names);
        if (c.mode == 4) {
            EXPECT_EQ(ToolCalls().front().flags, 0x10);
        }
        // A cancel during any tool call must also suppress the contrast lines. In the case {4, 2}
        // the second call cancels, WLayer2 is not reached and the pixel does not have colour 8.
        EXPECT_EQ(ColourAtWorld(50, 30) == 8, c.contrastDrawn);
    }
}

// ---- Plate, first view, modes ---------------------------------------------------------------------

TEST_F(RedrawModesTest, TheFirstRedrawFitsThePlateTheSecondKeepsTheZoom) {
    // Notes the scale and origin of the fitted plate and then of a 10 x 10 mm zoom, so that the
    // redraws below can be compared with both.
    SetViewWindow(PlateRect);
    const float plateScale = ViewScaleX, plateMinX = ViewMinX;
    const TWorldRect zoomed{0, 40.0f, 20.0f, 0, 50.0f, 30.0f};
    SetViewWindow(zoomed);
    const float zoomScale = ViewScaleX, zoomMinX = ViewMinX;
    ASSERT_NE(zoomScale, plateScale);

    // The view is zoomed at this point. With the flag at 0 the redraw has to discard that zoom,
    // fit the plate and set the flag to 1.
    ViewInitialised = 0;
    RedrawView("", 9);
    EXPECT_EQ(ViewInitialised, 1);
    EXPECT_EQ(ViewScaleX, plateScale);
    EXPECT_EQ(ViewMinX, plateMinX);
    EXPECT_EQ(ViewMode, 9);

    // The flag is 1 by now, so this zoom must survive the redraw.
    SetViewWindow(zoomed);  // a zoom command
    RedrawView("", 0);
    EXPECT_EQ(ViewScaleX, zoomScale);
    EXPECT_EQ(ViewMinX, zoomMinX);

    ViewInitialised = 0;
    RefreshView(0);
    EXPECT_EQ(ViewScaleX, plateScale) << "a refresh before the first view fits the plate too";
}

TEST_F(RedrawModesTest, ThePlateByViewMode) {
    // Bit 7 of the mode suppresses the plate and is not kept: 3 fills it, 0x83 does not, and both
    // leave ViewMode at 3.
    struct Case {
        uint8_t mode;
        bool filled;
    } cases[] = {{0, true}, {2, true}, {3, true}, {10, true}, {7, false}, {18, false},
                 {23, false}, {25, false}, {0x80, false}, {0x83, false}, {30, true}};
    for (const Case& c : cases) {
        platform::ClearDc(dc_, kBackground);
        DrawViewContent("", c.mode, 0);
        EXPECT_EQ(PixelAtWorld(33.3f, 44.4f) == ColourNumberToColorRef(PlateColour), c.filled) << int(c.mode);
        EXPECT_EQ(ViewMode, c.mode & 0x7F);
    }
}

// Fills the whole graphics area. A plate fill drawn afterwards would hide this colour, and a plate
// outline drawn afterwards shows against it.
void PaintRelief() {
    Calls().push_back("relief");
    FillRectangleRgb(GraphicArea.X1, GraphicArea.Y1, GraphicArea.X2, GraphicArea.Y2, kReliefPaint);
}
void MarkCorners() { Calls().push_back("corners"); }

TEST_F(RedrawModesTest, ReliefModeSevenHasNoPlateFillButThePlateOutlineOnTop) {
    DrawCurrentReliefHook = PaintRelief;
    DrawReliefCornerMarksHook = MarkCorners;
    ViewInitialised = 1;
    RedrawView("", 7);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"corners", "relief"}));
    EXPECT_EQ(PixelAtWorld(50, 30), kReliefPaint) << "no plate fill over the relief";
    // x = 0 is the left edge of the plate, so the pixel there belongs to the outline.
    EXPECT_EQ(ColourAtWorld(0, 30), 4) << "the plate outline over the relief";

    // The high bit takes away the outline as well, and the relief colour shows through at the same
    // pixel.
    RedrawView("", 7 | 0x80);
    EXPECT_EQ(PixelAtWorld(0, 30), kReliefPaint) << "no outline either";
    EXPECT_EQ(ViewMode, 7);

    // Mode 7 with the high bit has added its own calls to the list, which would spoil the
    // comparison for mode 17.
    Calls().clear();
    RedrawView("", 17);
    // Mode 17 marks the corners a second time, after the relief has painted over the first marks.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"corners", "relief", "corners"}));
}

TEST_F(RedrawModesTest, RedrawForCursorModeRepeatsTheLastKindOfPictureAndKeepsTheHeader) {
    WriteLayer(0, LineAt(30));
    WriteRecords("VekARH0.TMP", LineAt(40));
    WriteRecords("VekAR2.TMP", LineAt(45));
    CurrentLayer = 0;
    // A colour of -1 stands for the pen of layer 0. Mode 23 comes back as 2 and shows the layers,
    // 3 shows VekARH0.TMP in colour 8, 11 shows VekAR2.TMP in the layer pen, and 254 and 6 draw
    // nothing.
    struct Case {
        uint8_t before, after;
        float drawnY;  // a line that must show, 0 for none
        int colour;
    } cases[] = {{23, 2, 30, -1}, {3, 3, 40, 8}, {11, 11, 45, -1}, {0, 0, 30, -1}, {254, 254, 0, 0}, {6, 6, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view mode " << int(c.before));
        platform::ClearDc(dc_, kBackground);
        // The last row above the graphics part: with a header height of 52 it is row 51.
        const int headerY = HeaderHeight - 1;
        ViewMode = c.before;
        RedrawForCursorMode();
        EXPECT_EQ(ViewMode, c.after);
        EXPECT_EQ(Pixel(100, headerY), kBackground) << "the header stays";
        if (c.drawnY > 0) {
            const int colour = ColourAtWorld(50, c.drawnY);
            EXPECT_EQ(colour, c.colour < 0 ? GetPenColour(0) : c.colour);
        } else {
            // The plate itself must be missing too, since its fill would have replaced the
            // background here.
            EXPECT_EQ(PixelAtWorld(50, 50), kBackground) << "nothing drawn";
        }
    }
    platform::ClearDc(dc_, kBackground);
    RedrawView("", 0);
    // The counterpart to the check in the loop: RedrawView does touch the header row, so the
    // background found there before was a real result.
    EXPECT_NE(Pixel(100, HeaderHeight - 1), kBackground) << "a redraw clears the header";
}

// ---- Background views -------------------------------------------------------------------------

TEST_F(RedrawModesTest, BackgroundModeByDisplayFlagsFilesAndPalette) {
    // The flags 0x02, 0x04 and 0x08 ask for relief, scan and background picture, in that order of
    // precedence. A flag alone is not enough: the relief file needs more than 128 bytes and the
    // scan more than 4. The scan alone is accepted on a small palette. If nothing qualifies, the
    // mode is cut to its low five bits.
    struct Case {
        const char* what;
        uint8_t flags;
        size_t relief, scan, picture;
        uint16_t colours;
        uint8_t mode, expected, cursorShape;
    } cases[] = {
        {"relief", 0x02, 129, 0, 0, 245, 0, 5, 132},
        {"relief on a 16-colour palette", 0x02, 129, 0, 0, 15, 0, 0, 0},
        {"relief file too small", 0x02, 128, 0, 0, 245, 2, 2, 0},
        {"relief present but not shown", 0x00, 129, 0, 0, 245, 2, 2, 0},
        {"relief before scan", 0x06, 129, 5, 0, 245, 0, 5, 132},
        {"scan", 0x04, 0, 5, 0, 15, 0, 12, 132},
        {"scan file too small", 0x04, 0, 4, 0, 245, 0, 0, 0},
        {"scan before background picture", 0x0C, 0, 5, 129, 245, 0, 12, 132},
        {"background picture", 0x08, 0, 0, 129, 245, 2, 14, 132},
        {"background picture on a 16-colour palette", 0x08, 0, 0, 129, 30, 2, 2, 0},
        {"nothing: the mode's low five bits", 0x00, 0, 0, 0, 245, 0x25, 0x05, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayFlags = c.flags;
        NumPaletteColours = c.colours;
        // Files of the case before would otherwise still be found, as only sizes above 0 are
        // written below.
        for (const char* name : {"RELAR0.TMR", "Scan0.TMP", "Hintergr.TMH"}) DeleteFileIfExists(WorkFolder + name);
        if (c.relief) WriteSize("RELAR0.TMR", c.relief);
        if (c.scan) WriteSize("Scan0.TMP", c.scan);
        if (c.picture) WriteSize("Hintergr.TMH", c.picture);
        // No case expects 77, so the check proves that the cursor shape is set on each path, to
        // 132 with a background and to 0 without. That also separates the last case, where 0x25
        // gives mode 5, from a real relief.
        LastCursorShape = 77;
        uint8_t mode = c.mode;
        ChooseBackgroundMode(mode);
        EXPECT_EQ(mode, c.expected);
        EXPECT_EQ(LastCursorShape, c.cursorShape);
    }

    // Light shading loads the ascending grey ramp over a colour scheme.
    SetReliefPaletteKind(kReliefRampA);
    TReliefDisplaySettings r{};
    ReadParamSection(kReliefDisplaySection, &r, sizeof r);
    r.Bytes6[0] = 3;
    WriteParamSection(kReliefDisplaySection, &r, sizeof r);
    EXPECT_TRUE(IsReliefLightShading());
    DisplayFlags = 0x02;
    NumPaletteColours = 245;
    WriteSize("RELAR0.TMR", 200);
    uint8_t mode = 0;
    ChooseBackgroundMode(mode);
    EXPECT_EQ(mode, 5);
    const auto rgb = [](int i) {
        const TPaletteEntry& e = LogPalette->entries[i];
        return std::vector<int>{e.red, e.green, e.blue};
    };
    // Checks the two ends of the ramp: black at entry 32 and white at entry 245.
    EXPECT_EQ(rgb(32), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb(245), (std::vector<int>{255, 255, 255}));
}

std::vector<std::string>& ShadedFiles() {
    static std::vector<std::string> files;
    return files;
}
// Takes the place of the relief drawing and notes only which file was asked for.
void RecordShadedFile(const std::string& name) { ShadedFiles().push_back(name); }

TEST_F(RedrawModesTest, RefreshShowsTheReliefUnderTheLayersWhenItIsOnAndPresent) {
    DrawReliefFileShadedHook = RecordShadedFile;
    WriteLayer(0, LineAt(30));
    WriteSize("RELAR0.TMR", 500);
    DisplayFlags = 0x02;
    ViewInitialised = 1;
    RefreshView(0);
    EXPECT_EQ(ViewMode, 5);
    EXPECT_EQ(ShadedFiles(), (std::vector<std::string>{WorkFolder + "RELAR0.TMR"}));
    EXPECT_EQ(ColourAtWorld(50, 30), GetPenColour(0)) << "the layers over the relief";

    // The relief file and its flag are unchanged, yet 16 colours are too few. The mode falls back
    // to 0 and the list of shaded files stays at one entry.
    NumPaletteColours = 16;
    RefreshView(0);
    EXPECT_EQ(ViewMode, 0);
    EXPECT_EQ(ShadedFiles().size(), 1u);
}

// ---- Guide lines and point marks --------------------------------------------------------------

TEST_F(RedrawModesTest, GuideLinesEndAtTheFirstEmptyValue) {
    TGuideLines list{};
    // Both lists are filled with the end mark first, because a zeroed entry would be a guide line
    // at 0 and not an empty one.
    for (int i = 0; i < kGuideLineCount; ++i) list.Positions0[i] = list.Positions220[i] = kNoGuideLine;
    list.Positions0[0] = kNoGuideLine;
    list.Positions0[1] = 50;  // behind the end of the list
    list.Positions220[0] = 30;
    list.Positions220[1] = 200;  // outside the view
    list.Byte440 = 1;
    WriteParamSection(kGuideLineSection, &list, sizeof list);

    // A column is searched apart from the row of the horizontal line at y = 30 mm.
    const auto columnHas = [&](float x, int colour) {
        int16_t sx = 0, crossing = 0;
        WorldToScreen(x, 30, sx, crossing);
        for (int y = GraphicArea.Y1; y < GraphicArea.Y2; ++y)
            if (y != crossing && Pixel(sx, y) == PaletteColour(colour)) return true;
        return false;
    };
    // Searches the whole row without leaving out crossings. It is used only while no vertical line
    // is drawn, as one of those would match as well.
    const auto rowHas = [&](float y, int colour) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(0, y, sx, sy);
        for (int x = GraphicArea.X1; x < GraphicArea.X2; ++x)
            if (Pixel(x, sy) == PaletteColour(colour)) return true;
        return false;
    };
    DrawStoredGuideLines();
    // The entry 50 stands behind an empty one and must not appear. The horizontal list is read on
    // its own, so its line at 30 is still drawn.
    EXPECT_FALSE(columnHas(50, 1));
    EXPECT_TRUE(rowHas(30, 1));

    // Filling the first entry brings the second into the list too, so both columns now show a
    // line.
    list.Positions0[0] = 20;
    WriteParamSection(kGuideLineSection, &list, sizeof list);
    platform::ClearDc(dc_, kBackground);
    DrawStoredGuideLines();
    EXPECT_TRUE(columnHas(20, 1));
    EXPECT_TRUE(columnHas(50, 1));
    int16_t sx = 0, sy = 0;
    WorldToScreen(20, 0, sx, sy);
    int dots = 0;
    for (int y = GraphicArea.Y1; y < GraphicArea.Y2; ++y) dots += Pixel(sx, y) == PaletteColour(1) ? 1 : 0;
    // The area has 220 rows, so a dotted line must cover fewer than 165 of them, where a solid one
    // would cover them all.
    EXPECT_LT(dots, (GraphicArea.Y2 - GraphicArea.Y1) * 3 / 4) << "vertical guide lines are dotted";

    list.Byte440 = 0;  // switched off
    WriteParamSection(kGuideLineSection, &list, sizeof list);
    platform::ClearDc(dc_, kBackground);
    DrawStoredGuideLines();
    EXPECT_FALSE(columnHas(20, 1));
    EXPECT_FALSE(rowHas(30, 1));
}

TEST_F(RedrawModesTest, StoredPointMarksAreKindOneMarkersInColourThirteen) {
    TPathCheckMarks marks{};
    const float xs[5] = {10, 30, 50, 70, 90}, ys[5] = {10, 20, 30, 40, 50};
    marks.Count = 5;
    for (int i = 0; i < 5; ++i) {
        marks.X[i] = xs[i];
        marks.Y[i] = ys[i];
    }
    marks.X[5] = 20;  // beyond the count
    marks.Y[5] = 50;
    WriteParamSection(kPathCheckMarkSection, &marks, sizeof marks);
    DrawStoredPointMarks();
    // The pixels of colour 13 within 3 pixels of the point: two square outlines.
    const auto markPixels = [&](float x, float y) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        int n = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) n += Pixel(sx + dx, sy + dy) == PaletteColour(13) ? 1 : 0;
        return n;
    };
    for (int i = 0; i < 5; ++i) EXPECT_GE(markPixels(xs[i], ys[i]), 30) << i;
    EXPECT_EQ(markPixels(20, 50), 0);

    // The sixth point, not drawn while the count was 5, now falls within the count and must
    // appear.
    marks.Count = 32000;  // more than the section holds: its 500 points are drawn
    WriteParamSection(kPathCheckMarkSection, &marks, sizeof marks);
    DrawStoredPointMarks();
    EXPECT_GE(markPixels(20, 50), 30);
}

// ---- Active objects ----------------------------------------------------------------------------

TEST_F(RedrawModesTest, DroppingTheActiveObjectsRedrawsASmallDrawing) {
    WriteLayer(0, LineAt(30));
    WriteRecords("VekAR1.TMP", LineAt(43));
    ActiveBufferInUse = 1;
    ViewInitialised = 1;
    // Mode 2 shows the active objects with the layers; the ASSERT below makes sure the red line
    // exists before its removal is tested.
    RedrawView("", 2);
    ASSERT_EQ(ColourAtWorld(53.3f, 43), 12);
    ClearActiveObjectsView();
    // Dropping empties the file but does not delete the layers' drawing: the plate shows where the
    // active line was, the layer line at 30 is still there, and the mode is kept.
    EXPECT_EQ(GetFileSizeBytes(WorkFolder + "VekAR1.TMP"), 0);
    EXPECT_EQ(PixelAtWorld(53.3f, 43), ColourNumberToColorRef(PlateColour));
    EXPECT_EQ(ColourAtWorld(53.3f, 30), GetPenColour(0));
    EXPECT_EQ(ViewMode, 2);
}

TEST_F(RedrawModesTest, DroppingTheActiveObjectsOfALargeDrawingOnlyPaintsThemOver) {
    WriteLayer(0, LineAt(30));
    WriteRecords("VekAR1.TMP", LineAt(43));
    ActiveBufferInUse = 1;
    ViewInitialised = 1;
    RedrawView("", 2);
    // Makes the drawing count as large without a file of that size. It has to come after
    // RedrawView, which would try to open the missing layer 1 and fail.
    LayerRecordCount[1] = 20001;
    int16_t sx = 0, sy = 0;
    WorldToScreen(50, 20, sx, sy);
    // Both corners are the same, which paints exactly one pixel. It lies on bare plate, so a
    // redraw would cover it, while painting over the active line at 43 mm does not reach it.
    FillRectangleRgb(sx, sy, sx, sy, 0x00ABCDEF);  // something a redraw would remove
    ClearActiveObjectsView();
    EXPECT_EQ(GetFileSizeBytes(WorkFolder + "VekAR1.TMP"), 0);
    EXPECT_EQ(PixelAtWorld(53.3f, 43), ColourNumberToColorRef(PlateColour));
    EXPECT_EQ(Pixel(sx, sy), 0x00ABCDEFu) << "no redraw";
}

TEST_F(RedrawModesTest, NoActiveObjectsNothingToDrop) {
    WriteRecords("VekAR1.TMP", LineAt(40));
    ActiveBufferInUse = 0;
    ClearActiveObjectsView();
    // Two records of 13 bytes, so the file is untouched. With the flag at 0 the file is not
    // emptied even though it has content, and nothing is drawn either.
    EXPECT_EQ(GetFileSizeBytes(WorkFolder + "VekAR1.TMP"), 26);
    EXPECT_EQ(Pixel(200, 150), kBackground);
}

}  // namespace
}  // namespace zevo

// The 3D view of path files: the depth a record is drawn at, the flat view in height
// colours, the recording of the projected lines and the 3D view dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/ProjectedView.h"
#include "drawing/View3DDialog.h"
#include "platform/BitmapFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "projection/LayerView3D.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/Palettes.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;
constexpr float kPi = 3.14159265358979f;

class LayerView3DTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
        InitScreenPalette();
    }

    static void SetToolDepth(int n, float depth) {
        TToolRecord tool{};
        DefaultToolRecord(tool, static_cast<int16_t>(n));
        tool.FEt = depth;
        StoreToolRecord(tool, static_cast<int16_t>(n));
    }

    static void SetView(float tilt, float rotation, uint8_t mode, int16_t drawFirst) {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.ViewTilt = tilt;
        r.ViewRotation = rotation;
        r.ViewMode3D = mode;
        r.ViewDrawFirst = drawFirst;
        WriteParamSection(kProjectionSection, &r, sizeof r);
    }

    // The world point of (x, y, z) in the fixed preview of bounds whose middle is (cx, cy).
    static void FixedProjection(float cx, float cy, float x, float y, float z, float& wx, float& wy) {
        TProjectedView v;
        v.Rotation = 30.0f * kPi / 180.0f;
        v.CosTilt = std::cos(60.0f * kPi / 180.0f);
        v.SinTilt = std::sin(60.0f * kPi / 180.0f);
        v.Centre = TVectorRecord2D{0, cx, cy};
        ProjectPoint(v, x, y, z, wx, wy);
    }

    // The line the fixed preview records for the op-10 record.
    TVectorRecord RecordedLine() {
        Show3DLayerView(kView3DFixedPreview | kView3DRecord | kView3DCurrentLayer);
        const Records out = test::ReadRecordFile(Path(kScratchFile));
        for (const TVectorRecord& r : out)
            if (r.Op == op::Point) return r;
        ADD_FAILURE() << "no line recorded";
        return {};
    }
};

TEST_F(LayerView3DTest, LineRecordTakesTheToolsCuttingDepth) {
    test::WriteRecordFile(Path("Layer0.TMP"), {{op::ContourStart, 10, 10, 0}, {op::Point, 50, 30, 5}});
    float wx = 0, wy = 0;

    SetToolDepth(0, 0.0f);  // no depth: the record's own Z
    const TVectorRecord atOwn = RecordedLine();
    FixedProjection(30, 20, 50, 30, 5, wx, wy);
    EXPECT_NEAR(atOwn.X, wx, 1e-3);
    EXPECT_NEAR(atOwn.Y, wy, 1e-3);

    SetToolDepth(0, 2.0f);  // the tool cuts 2 mm: drawn at Z 2
    const TVectorRecord atDepth = RecordedLine();
    FixedProjection(30, 20, 50, 30, 2, wx, wy);
    EXPECT_NEAR(atDepth.X, wx, 1e-3);
    EXPECT_NEAR(atDepth.Y, wy, 1e-3);
}

TEST_F(LayerView3DTest, FixedPreviewOfAnEmptySetDrawsNothingAndSaysNothing) {
    for (int i = 0; i < 16; ++i) DeleteFileIfExists(PLayerFileName(i));
    EXPECT_FALSE(Show3DLayerView(kView3DFixedPreview | kView3DPLayerFiles));
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(LayerView3DTest, EmptySetShowsMessage42) {
    for (int i = 0; i < 16; ++i) DeleteFileIfExists(WLayerFileName(i));
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(Show3DLayerView(kView3DInteractive | kView3DWLayerFiles));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(42, -39)), std::string::npos);
}

// Both angles 0: the flat view in height colours at once (no level form, no angle
// panel), then the compact dialog, whose OK ends the view. The window is compared with
// the reference picture pixel by pixel.
TEST_F(LayerView3DTest, BothAnglesZeroGiveTheFlatHeightColouredView) {
    SetToolDepth(0, 0.0f);
    test::WriteRecordFile(Path("Layer0.TMP"),
                          {{op::ContourStart, 5, 5, 0}, {op::Point3D, 5, 5, 0}, {op::Point3D, 95, 95, 0},
                           {op::ContourStart, 20, 20, 0}, {op::Point3D, 80, 20, 1}, {op::Point3D, 80, 80, 4},
                           {op::Point3D, 20, 80, 2}, {op::Point3D, 20, 20, 0}, {op::ToolFeed, 0, 3, 0},
                           {op::ContourStart, 30, 30, 0}, {op::Point, 70, 50, 0}});
    SetView(0.0f, 0.0f, 0, 0);
    // The compact dialog's OK: the panel right of the graphics area, the button block
    // centred in it 44 pixels below its top, OK below the five rows.
    const int blockX = (MenuPanelLeft + ScreenWidth - 1) / 2 - 62;
    const int blockY = GraphicArea.Y1 + 160 + 44;
    script::Click(script::Button::Left, blockX + 30, blockY + 180);
    EXPECT_FALSE(Show3DLayerView(kView3DInteractive | kView3DCurrentLayer));
    EXPECT_LE(platform::PendingScriptSteps(), 1u);  // at most the release of OK
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    EXPECT_FLOAT_EQ(r.ViewLevelZ, 10000.0f);  // no level asked

    const std::string shot = Path("flat-view.png");
    ASSERT_TRUE(platform::SaveBackbufferPng(shot));
    const std::string reference = test::FixturePath("view3d/flat-view.png");
    if (std::getenv("ZEVO_WRITE_REFERENCE") != nullptr) test::WriteFileBytes(reference, test::ReadFileBytes(shot));
    platform::Bitmap* actual = platform::LoadBitmapFile(shot);
    platform::Bitmap* expected = platform::LoadBitmapFile(reference);
    ASSERT_NE(actual, nullptr);
    ASSERT_NE(expected, nullptr) << reference;
    int differing = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (platform::BitmapPixel(actual, x, y) != platform::BitmapPixel(expected, x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    platform::DeleteBitmap(actual);
    platform::DeleteBitmap(expected);
}

// Display mode 0 asks the level once per call; an entry above the drawing's highest Z
// switches the slicing off (10000) instead of being clamped.
TEST_F(LayerView3DTest, LevelAboveTheHighestZSwitchesSlicingOff) {
    SetToolDepth(0, 0.0f);
    test::WriteRecordFile(Path("Layer0.TMP"), {{op::ContourStart, 10, 10, 0}, {op::Point3D, 50, 30, 5}});
    SetView(30.0f, 30.0f, 0, 0);
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.ViewLevelZ = 2.0f;
    WriteParamSection(kProjectionSection, &r, sizeof r);
    const int blockX = (MenuPanelLeft + ScreenWidth - 1) / 2 - 62;
    const int blockY = GraphicArea.Y1 + 160 + 44;
    script::TypeText("99");
    script::TypeChar('\r');
    script::Click(script::Button::Left, blockX + 30, blockY + 180);  // the dialog's OK
    EXPECT_FALSE(Show3DLayerView(kView3DInteractive | kView3DCurrentLayer));
    EXPECT_LE(platform::PendingScriptSteps(), 1u);
    ReadParamSection(kProjectionSection, &r, sizeof r);
    EXPECT_FLOAT_EQ(r.ViewLevelZ, 10000.0f);
}

// Curtains: the segment of an op-10 record hangs down to the tool's cutting depth as a
// quadrilateral filled in colour 7 (display mode 2: outlined in colour 3).
TEST_F(LayerView3DTest, CurtainsHangFromTheCuttingDepthFilled) {
    SetToolDepth(0, 5.0f);
    test::WriteRecordFile(Path("Layer0.TMP"), {{op::ContourStart, 10, 50, 0}, {op::Point, 90, 50, 0}});
    SetView(30.0f, 0.0f, 2, 0);
    const int blockX = (MenuPanelLeft + ScreenWidth - 1) / 2 - 62;
    const int blockY = GraphicArea.Y1 + 160 + 44;
    script::Click(script::Button::Left, blockX + 30, blockY + 180);  // the dialog's OK
    EXPECT_FALSE(Show3DLayerView(kView3DInteractive | kView3DCurtains | kView3DCurrentLayer));
    // The middle of the curtain: (50, 50) at Z 2.5, tipped by 30 degrees.
    const float c = std::cos(30.0f * kPi / 180.0f), s = std::sin(30.0f * kPi / 180.0f);
    int16_t sx = 0, sy = 0;
    WorldToScreen(50.0f, 50.0f * c - 2.5f * s, sx, sy);
    const int inside = GetPixelColourNumber(sx, sy);
    SetPenColourNumber(7);
    DrawLine(20, 20, 21, 20);
    EXPECT_EQ(inside, GetPixelColourNumber(20, 20));
    WorldToScreen(50.0f, 50.0f * c + 1.0f, sx, sy);  // above the top edge: not filled
    EXPECT_NE(GetPixelColourNumber(sx, sy), GetPixelColourNumber(20, 20));
}

TEST_F(LayerView3DTest, HeightColouredLineOfOneHeightIsOneColour) {
    THeightLineRecord line;
    line.ZMin = 0.0f;
    line.ColourScale = 10.0f;
    line.Previous = {op::Point3D, 10, 10, 2};
    line.Current = {op::Point3D, 80, 10, 2};
    SetViewWindow(PlateRect);
    DrawHeightColouredLine(line);
    EXPECT_FLOAT_EQ(line.Previous.X, 80.0f);
    int16_t x1 = 0, y = 0, x2 = 0, y2 = 0;
    WorldToScreen(10, 10, x1, y);
    WorldToScreen(80, 10, x2, y2);
    const int colour = GetPixelColourNumber(x1 + 1, y);
    EXPECT_EQ(colour, GetPixelColourNumber((x1 + x2) / 2, y));
    EXPECT_EQ(colour, GetPixelColourNumber(x2 - 1, y));
}

TEST_F(LayerView3DTest, ProjectedLinesAboveTheLevelTakeTheSecondColour) {
    TExtentsPair bounds{{op::ExtentsMin, 0, 0, 0}, {op::ExtentsMax, 100, 100, 20}};
    TProjectedView view;
    BeginProjectedView(bounds, view, 0.0f, 0.0f, 'N', true, false);
    view.ZLevel = 10.0f;
    const uint16_t below = view.ColourBelow, above = view.ColourAbove;
    ASSERT_NE(below, above);
    ProjMoveTo(view, 10, 10, 5);
    ProjLineTo(view, 90, 10, 15);
    EXPECT_EQ(GetDrawColour(), above);
    ProjMoveTo(view, 10, 50, 5);
    ProjLineTo(view, 90, 50, 8);
    EXPECT_EQ(GetDrawColour(), below);
    EndProjectedView(view);
}

TEST_F(LayerView3DTest, TiltNinetyShowsMinusZ) {
    TProjectedView v;
    TExtentsPair bounds{{op::ExtentsMin, 0, 0, 0}, {op::ExtentsMax, 10, 10, 10}};
    BeginProjectedView(bounds, v, 0.0f, 90.0f, 'N', false, false);
    float wx = 0, wy = 0;
    ProjectPoint(v, 3, 4, 7, wx, wy);
    EXPECT_NEAR(wx, 3.0f, 1e-4);
    EXPECT_NEAR(wy, -7.0f, 1e-4);
    EndProjectedView(v);
}

// The compact dialog: a click on "DrehenRechts" at rotation 87 clamps to 89.99 and returns
// 97 with the settings stored; a second click changes nothing and OK ends with 92.
TEST_F(LayerView3DTest, CompactDialogClampsTheRotationAndStoresIt) {
    SetView(20.0f, 87.0f, 2, 0);
    const int blockX = (MenuPanelLeft + ScreenWidth - 1) / 2 - 62;
    const int blockY = GraphicArea.Y1 + 160 + 44;
    const int rightX = blockX + 80 + 20, rightY = blockY + 40 + 40 + 20;  // button 8
    float rotation = 0, tilt = 0;
    int16_t modes = 0;
    uint8_t state = 0, result = 0;
    script::Click(script::Button::Left, rightX, rightY);
    Run3DViewDialog(rotation, tilt, modes, state, result);
    EXPECT_EQ(result, kView3DAngleChanged);
    EXPECT_FLOAT_EQ(rotation, 89.99f);
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    EXPECT_FLOAT_EQ(r.ViewRotation, 89.99f);
    EXPECT_NE(View3DDialogState, nullptr);

    script::Click(script::Button::Left, rightX, rightY);
    script::Click(script::Button::Left, blockX + 30, blockY + 180);
    Run3DViewDialog(rotation, tilt, modes, state, result);
    EXPECT_EQ(result, kView3DOkCompact);
    EXPECT_FLOAT_EQ(rotation, 89.99f);
    EXPECT_EQ(View3DDialogState, nullptr);
}

}  // namespace
}  // namespace zevo

// The object orientation dialog: the angle rules (wheel notches, wrapping, typed angles),
// the preview kinds menu, the thinned preview list, the extents text of the turned
// object, and the dialog cancelled by the user, which puts the working relief back.
#include "reliefformats/ObjectOrientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenLayout.h"
#include "core/ParamStore.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "ui/DialogLayout.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Tests how an imported 3D object is turned, first through the functions behind the dialog and
// then through the dialog itself with scripted keys, clicks and wheel turns. Tests that open the
// dialog directly set the parameters to their defaults, open a screen, write a working relief and
// a triangle file, and call LoadPreviewTriangles on the object. Input is queued before the dialog
// call, which returns only when the dialog has ended, with exit code 2 for OK and 3 for Esc. Two
// tests go through Import3DObject instead and also compare the plate rectangle.
class ObjectOrientationTest : public test::ProgramFolderTest {};

// n triangles; triangle i has X = i at its first corner.
void WriteTriangles(const std::string& path, int32_t n) {
    std::vector<TPreviewTriangle> t(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // The index in X marks each triangle, so a thinned list shows which ones were taken.
        t[static_cast<size_t>(i)].Corner[0] = {12, static_cast<float>(i), 0, 0};
        t[static_cast<size_t>(i)].Corner[1] = {12, 1, 0, 0};
        t[static_cast<size_t>(i)].Corner[2] = {12, 0, 1, 0};
    }
    // The file is the bare array of triangles without a header, so its size alone gives their
    // number.
    std::vector<uint8_t> bytes(t.size() * sizeof(TPreviewTriangle));
    std::memcpy(bytes.data(), t.data(), bytes.size());
    test::WriteFileBytes(path, bytes);
}

// A delta of 120 is one notch: 360 makes three notches, or 15 degrees. 178 + 5 = 183 lies beyond
// half a turn and becomes 183 - 360 = -177, while exactly 180 and -180 are kept as they are.
TEST_F(ObjectOrientationTest, WheelNotchesAddFiveDegreesAndWrapBeyondHalfATurn) {
    const struct {
        float angle;
        int32_t delta;
        float expected;
    } cases[] = {{0, 360, 15}, {178, 120, -177}, {175, 120, 180}, {-178, -120, 177}, {-175, -120, -180}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(AngleAfterWheel(c.angle, c.delta), c.expected) << c.angle;
}

// Typed angles are limited to -360..360 and not wrapped: -725.5 becomes -360, not -5.5. The result
// is true only where the typed value differs from the angle held, so 30 over 30 reports no change.
TEST_F(ObjectOrientationTest, AnAngleTypedAndNotYetTakenIsClampedWhenTheDialogEnds) {
    const struct {
        float typed, angle;
        bool changed;
        float expected;
    } cases[] = {{400, 0, true, 360}, {-725.5f, 10, true, -360}, {12.5f, 0, true, 12.5f}, {30, 30, false, 30}};
    for (const auto& c : cases) {
        float a = c.angle;
        EXPECT_EQ(TakeTypedAngle(c.typed, a), c.changed) << c.typed;
        EXPECT_FLOAT_EQ(a, c.expected) << c.typed;
    }
}

// Items 1, 2 and 3 switch the bits 1, 2 and 4, and item 0 changes nothing. Bits 2 and 4 exclude
// each other: item 2 turns 5 into 3, and item 3 turns 3 back into 5. Switching off the last kind
// brings another one on: 1 becomes 4, while 2 and 4 become 1.
TEST_F(ObjectOrientationTest, ThePreviewKindsMenuNeverLeavesNoKind) {
    const struct {
        uint8_t flags;
        int16_t item;
        uint8_t expected;
    } cases[] = {
        {1, 1, 4},  // the wireframe alone switched off: the light-shaded relief comes on
        {5, 1, 4}, {4, 1, 5}, {5, 2, 3}, {3, 2, 1}, {2, 2, 1}, {3, 3, 5}, {4, 3, 1}, {5, 0, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToggleTriangleView(c.flags, c.item), c.expected) << int(c.flags) << " item " << c.item;
}

TEST_F(ObjectOrientationTest, LargeObjectsAreThinnedForThePreviewList) {
    TObjectImport object;
    WriteTriangles(Path(kScratchFile), 7);
    LoadPreviewTriangles(object);
    EXPECT_EQ(object.PreviewCount, 7);

    // 1,200,000 triangles for 300,000 places means one in four, so entry i of the list is triangle
    // 4 * i + 3. The same object is loaded again, so the new list must replace the seven from
    // before.
    WriteTriangles(Path(kScratchFile), 1200000);
    LoadPreviewTriangles(object);
    ASSERT_EQ(object.PreviewCount, 300000);
    EXPECT_EQ(+object.PreviewList[0].Corner[0].X, 3.0f);  // the last of every four
    EXPECT_EQ(+object.PreviewList[1].Corner[0].X, 7.0f);
}

TEST_F(ObjectOrientationTest, TheExtentsTextNamesTheThreeSpansInTheLanguageOfTheMessages) {
    TExtentsPair e{};
    // The first value of a corner is not a coordinate and must not enter the text. The spans come
    // from the other three: 12.5 - 0, 3 - 0 and 0.25 - 0, each padded to seven characters.
    e.Min = {1, 0, 0, 0};
    e.Max = {5, 12.5f, 3, 0.25f};
    test::UseMessagesOf("EN");
    EXPECT_EQ(ObjectExtentsText(e), "Extents X= 12.500  Y=  3.000  Z=  0.250");
    test::UseMessagesOf("DE");
    EXPECT_EQ(ObjectExtentsText(e), "Ausdehnung X= 12.500  Y=  3.000  Z=  0.250");
}

TEST_F(ObjectOrientationTest, CancellingPutsTheWorkingReliefBackAndKeepsTheAngles) {
    LoadParamStore();
    SetAllParamDefaults();
    test::OpenTestWindow(1024, 768);
    script::SetDeliverOnWait(true);
    TReliefHeader h = test::Relief16Header(3, 3, 0, 9);
    test::WriteReliefFile(Path(kReliefWorkFile), h, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Taken as raw bytes, so that a change in the header would be noticed as well as one in the
    // cells.
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    WriteTriangles(Path(kScratchFile), 3);
    TObjectImport object;
    object.Extents.Min = {1, 0, 0, 0};
    object.Extents.Max = {5, 2, 1, 0};
    object.PreviewCube.Min = {1, -2, -2, -2};
    object.PreviewCube.Max = {5, 3, 3, 3};
    // The middle of the extents set above: (0 + 2) / 2 = 1 in X and (0 + 1) / 2 = 0.5 in Y.
    object.Centre = {0, 1, 0.5f, 0};
    LoadPreviewTriangles(object);
    script::TypeChar(27);  // Esc in the first field cancels
    uint8_t exitCode = 0;
    RunObjectOrientationDialog(exitCode, object);
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(object.Angle1, 0.0f);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    // No temporary backup may be left behind once the dialog has closed.
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR00.BAK")));
}

// The panel lies over the side menu (176 pixels at the window's right edge) and reaches
// further left where its texts need it: in German and in English every text it lays out
// fits its room.
TEST_F(ObjectOrientationTest, ThePanelHoldsItsTextsWholeInEitherLanguage) {
    LoadParamStore();
    SetAllParamDefaults();
    test::OpenTestWindow(1024, 768);
    // Both values name the last pixel, not the size, hence 1023 and 767 for a window of 1024 x
    // 768. The panel's left edge then comes to 1023 - 176 = 847.
    ScreenWidth = 1023;
    ScreenHeight = 767;
    MenuPanelRect = TScreenRect{1, static_cast<int16_t>(ScreenWidth - 176), 52, ScreenWidth, ScreenHeight};
    script::SetDeliverOnWait(true);
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(3, 3, 0, 9), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    WriteTriangles(Path(kScratchFile), 3);
    // Static, so that the lambda below can reach it without a capture.
    static std::vector<TDialogText> laidOut;
    DialogLaidOutTestSeam = [](const TDialogLayout& layout) {
        // Texts are appended, not replaced, so every layout made while the dialog is open gets
        // checked, not just the last one.
        laidOut.insert(laidOut.end(), layout.Texts.begin(), layout.Texts.end());
    };
    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        test::UseMessagesOf(language);
        // Texts left from the first language would otherwise be measured again under the second.
        laidOut.clear();
        TObjectImport object;
        object.Extents.Max = {5, 2, 1, 0};
        object.PreviewCube.Min = {1, -2, -2, -2};
        object.PreviewCube.Max = {5, 3, 3, 3};
        LoadPreviewTriangles(object);
        script::TypeChar(27);
        uint8_t exitCode = 0;
        RunObjectOrientationDialog(exitCode, object);
        const std::string text = GetMessageText(kMsgOrientationText, -39);
        // Shows that the orientation panel really was laid out in this language; with an empty
        // list the loop below would pass without checking anything.
        EXPECT_TRUE(std::any_of(laidOut.begin(), laidOut.end(), [&](const TDialogText& t) { return t.Text == text; }))
            << "the text above the angles was not laid out";
        for (const TDialogText& t : laidOut)
            EXPECT_FALSE(IsClipped(t)) << '"' << t.Text << "\" needs " << DialogTextWidth(t) << " pixels, has "
                                       << t.Right - t.Left;
    }
    // The hook is global and would go on collecting texts in later tests.
    DialogLaidOutTestSeam = nullptr;
}

TEST_F(ObjectOrientationTest, AnImportCancelledInTheDialogPutsThePlateBackAndLeavesTheRelief) {
    LoadParamStore();
    SetAllParamDefaults();
    test::OpenTestWindow(1024, 768);
    script::SetDeliverOnWait(true);
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(3, 3, 0, 9), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    // One facet with extents of 8 x 6 x 2, far smaller than the plate below, so a plate rectangle
    // taken from the object could not be mistaken for the old one.
    test::WriteFileText(Path("a.stl"), "solid a\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
                                       "   vertex 8 0 1\n   vertex 0 6 2\n  endloop\n endfacet\nendsolid a\n");
    // The first value is not a coordinate: the plate runs from (-5, -5) to (50, 40).
    const TWorldRect plate{1, -5, -5, 5, 50, 40};
    PlateRect = plate;
    script::TypeChar(27);  // Esc in the first angle field
    // Cancelling the orientation makes the whole import report false.
    EXPECT_FALSE(Import3DObject(0, Path("a.stl")));
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    EXPECT_EQ(+PlateRect.X1, -5.0f);
    EXPECT_EQ(+PlateRect.Y2, 40.0f);
}

// The redraw of the plate's view with the relief (mode 7).
constexpr uint8_t kPlateRedraw = 7;

// The turned wireframe stands in the view only while the dialog is open: an import whose
// relief is then not made (the new-relief dialog cancelled) shows the plate as a fresh
// redraw of the view shows it, not the mesh and its cube.
TEST_F(ObjectOrientationTest, AnImportWhoseReliefIsNotMadeLeavesNoMeshInTheView) {
    LoadParamStore();
    SetAllParamDefaults();
    test::SetUpPickingScreen();
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(3, 3, 0, 9), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    test::WriteFileText(Path("a.stl"), "solid a\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
                                       "   vertex 80 0 10\n   vertex 0 60 20\n  endloop\n endfacet\nendsolid a\n");
    const TWorldRect plate = PlateRect;
    // Brings the plate and its relief into the view before the import, so the picture to return to
    // is already there.
    RedrawView("", kPlateRedraw);
    const int okX = ScreenWidth - 26 - 22 + 11, okY = MenuPanelRect.Y1 + 86 + 4 + 11;
    // The order matters: the click ends the orientation dialog with OK, and Esc is then left for
    // the dialog that follows. The other way round, Esc would cancel the orientation itself.
    script::Click(script::Button::Left, okX, okY);  // the orientation as it stands
    script::TypeChar(27);                           // the new relief's dialog cancelled
    EXPECT_FALSE(Import3DObject(0, Path("a.stl")));
    EXPECT_EQ(+PlateRect.X2, +plate.X2);

    // Reads the graphic area pixel by pixel from the window, with the right and bottom edges
    // included.
    auto graphicArea = [] {
        std::vector<uint32_t> pixels;
        for (int y = GraphicArea.Y1; y <= GraphicArea.Y2; ++y)
            for (int x = GraphicArea.X1; x <= GraphicArea.X2; ++x)
                pixels.push_back(platform::GetPixelValue(platform::WindowDc(), x, y));
        return pixels;
    };
    // Has to be read before the redraw below, which paints over whatever the import left.
    const std::vector<uint32_t> shown = graphicArea();
    // Sets the view to the plate and draws it anew, which gives the reference picture.
    SetViewWindow(PlateRect);
    RedrawView("", kPlateRedraw);
    const std::vector<uint32_t> fresh = graphicArea();
    ASSERT_EQ(shown.size(), fresh.size());
    size_t differing = 0;
    // Differences are counted, so a failure prints one number and not two huge lists of pixels.
    for (size_t i = 0; i < shown.size(); ++i) differing += shown[i] != fresh[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "pixels of the graphic area that a fresh redraw shows otherwise";
}

TEST_F(ObjectOrientationTest, ATypedAngleIsTakenAndTheOkButtonAccepts) {
    LoadParamStore();
    SetAllParamDefaults();
    test::SetUpPickingScreen();
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(3, 3, 0, 9), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    WriteTriangles(Path(kScratchFile), 3);
    TObjectImport object;
    object.PreviewCube.Min = {1, -2, -2, -2};
    object.PreviewCube.Max = {5, 3, 3, 3};
    LoadPreviewTriangles(object);
    // OK lies 22 pixels left of Abbruch in the caption bar of the panel at the right edge;
    // the first field's value box is where the dialog kit puts it for the first field.
    const int okX = ScreenWidth - 26 - 22 + 11, okY = MenuPanelRect.Y1 + 86 + 4 + 11;
    // A step dialog is opened at the place of the first field only to read where its value box
    // lies, and closed again before the real dialog starts. The column is given in units of 8
    // pixels. This way the click follows the dialog kit's own layout and needs no fixed
    // coordinates.
    TStepDialog probe;
    OpenStepDialog(static_cast<int16_t>((ScreenWidth - 1) / 8), 12, true, "", false, probe);
    const TScreenRect box = probe.ValueBoxRect;
    ClosePanel(probe.Panel);
    script::Click(script::Button::Left, (box.X1 + box.X2) / 2, (box.Y1 + box.Y2) / 2);
    // The return ends the entry, so the angle is taken before the click on OK arrives.
    script::TypeText("30\r");
    script::Click(script::Button::Left, okX, okY);
    uint8_t exitCode = 0;
    RunObjectOrientationDialog(exitCode, object);
    EXPECT_EQ(exitCode, 2);
    EXPECT_FLOAT_EQ(object.Angle1, 30.0f);
    // The typed value must reach the first angle only.
    EXPECT_EQ(object.Angle2, 0.0f);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

// The previews, the lit one too, are rendered into a file of their own: while the dialog is
// open the working relief stays in its place and its undo copy stays the user's, so that a
// kill then loses neither.
TEST_F(ObjectOrientationTest, WhileTheDialogIsOpenTheWorkingReliefAndItsUndoCopyStayInPlace) {
    LoadParamStore();
    SetAllParamDefaults();
    test::SetUpPickingScreen();
    // The preview flags are global and may have been changed by an earlier test, so they are put
    // back to their starting state; the check below needs the lit preview to be on.
    ResetObjectOrientation();
    ASSERT_NE(TriangleViewFlags & 4, 0) << "the lit preview is on at the start";
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(3, 3, 0, 9), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Another size and other heights than the working relief, so that one file put in place of the
    // other would be noticed.
    test::WriteReliefFile(Path("RELAR0.BAK"), test::Relief16Header(2, 2, 1, 4), {1, 2, 3, 4});
    const std::vector<uint8_t> relief = test::ReadFileBytes(Path(kReliefWorkFile));
    const std::vector<uint8_t> undo = test::ReadFileBytes(Path("RELAR0.BAK"));
    WriteTriangles(Path(kScratchFile), 3);
    TObjectImport object;
    object.PreviewCube.Min = {1, -2, -2, -2};
    object.PreviewCube.Max = {5, 3, 3, 3};
    LoadPreviewTriangles(object);
    // Proves that the check below ran; if it were never called, its expectations would simply be
    // missing and the test would pass.
    bool looked = false;
    // Queued before the click on OK, so it runs while the dialog is still open. It refers to
    // locals of this test, which outlive the dialog call.
    script::Check([&] {
        looked = true;
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), relief) << "the working relief is not in its place";
        EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), undo) << "the undo copy is not the user's";
    });
    const int okX = ScreenWidth - 26 - 22 + 11, okY = MenuPanelRect.Y1 + 86 + 4 + 11;
    script::Click(script::Button::Left, okX, okY);
    uint8_t exitCode = 0;
    RunObjectOrientationDialog(exitCode, object);
    EXPECT_EQ(exitCode, 2);
    EXPECT_TRUE(looked);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), relief);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), undo);
    // Neither the preview's own relief file nor a temporary backup may remain after OK.
    EXPECT_FALSE(test::PosixFileExists(Path(kStlPreviewReliefFile)));
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR00.BAK")));
}

TEST_F(ObjectOrientationTest, WheelNotchesTurnTheActiveField) {
    LoadParamStore();
    SetAllParamDefaults();
    test::SetUpPickingScreen();
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(3, 3, 0, 9), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    WriteTriangles(Path(kScratchFile), 3);
    TObjectImport object;
    object.PreviewCube.Min = {1, -2, -2, -2};
    object.PreviewCube.Max = {5, 3, 3, 3};
    // Close to half a turn, so that the first notch already has to wrap.
    object.Angle1 = 178;
    LoadPreviewTriangles(object);
    const int okX = ScreenWidth - 26 - 22 + 11, okY = MenuPanelRect.Y1 + 86 + 4 + 11;
    // One notch and then three. No field is clicked first, so the turns go to the first angle,
    // which is active when the dialog opens.
    script::Wheel(1, 300, 300);
    script::Wheel(3, 300, 300);
    script::Click(script::Button::Left, okX, okY);
    uint8_t exitCode = 0;
    RunObjectOrientationDialog(exitCode, object);
    EXPECT_EQ(exitCode, 2);
    EXPECT_FLOAT_EQ(object.Angle1, -162.0f);  // 178 + 5 wraps to -177, then 15 more
}

TEST_F(ObjectOrientationTest, AClickIntoTheSecondFieldTakesItsTypedAngle) {
    LoadParamStore();
    SetAllParamDefaults();
    test::SetUpPickingScreen();
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(3, 3, 0, 9), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    WriteTriangles(Path(kScratchFile), 3);
    TObjectImport object;
    object.PreviewCube.Min = {1, -2, -2, -2};
    object.PreviewCube.Max = {5, 3, 3, 3};
    LoadPreviewTriangles(object);
    const int okX = ScreenWidth - 26 - 22 + 11, okY = MenuPanelRect.Y1 + 86 + 4 + 11;
    TStepDialog probe;
    // Row 16 is the place of the second field; the first one stands at row 12.
    OpenStepDialog(static_cast<int16_t>((ScreenWidth - 1) / 8), 16, true, "", false, probe);
    const TScreenRect box = probe.ValueBoxRect;
    ClosePanel(probe.Panel);
    // Leaves the first field without an entry, so its angle has to stay at 0.
    script::Click(script::Button::Left, (box.X1 + box.X2) / 2, (box.Y1 + box.Y2) / 2);
    script::TypeText("30\r");
    script::Click(script::Button::Left, okX, okY);
    uint8_t exitCode = 0;
    RunObjectOrientationDialog(exitCode, object);
    EXPECT_EQ(exitCode, 2);
    // The angles on either side stay at 0, so the typed 30 went to the clicked field alone.
    EXPECT_EQ(object.Angle1, 0.0f);
    EXPECT_FLOAT_EQ(object.Angle2, 30.0f);
    EXPECT_EQ(object.Angle3, 0.0f);
}

}  // namespace
}  // namespace zevo

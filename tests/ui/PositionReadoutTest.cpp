#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/ScreenPixels.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/GraphicToolbar.h"
#include "ui/Panels.h"
#include "ui/PositionReadout.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// The 1024 x 768 window whose graphics area shows the plate at 2 pixels per mm, with
// (-2, -2) mm at its lower left corner, and a status line.
class PositionReadoutTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpDialogScreen();
        HeaderHeight = 52;
        MenuPanelRect = TScreenRect{1, 848, 52, 1023, 500};
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 353.5f};
        SetViewWindow(PlateRect);
        ASSERT_EQ(ViewScaleX, 2.0f);
        LayoutGraphicToolbar();
        script::SetDeliverOnWait(true);
    }
    // The status line's text cells from column 1 of row 2, as far as the text and a few
    // cells more reach.
    static std::vector<uint32_t> StatusCells(size_t length) {
        std::vector<uint32_t> pixels;
        for (int y = 36; y <= 47; ++y)
            for (int x = 8; x < 8 + 8 * static_cast<int>(length + 4); ++x) pixels.push_back(test::ScreenPixel(x, y));
        return pixels;
    }
    // True when the status line shows exactly the text as the readout writes it.
    static bool StatusLineReads(const std::string& text) {
        const std::vector<uint32_t> shown = StatusCells(text.size());
        ClearStatusLine();
        WriteTextAt(1, 2, text, kColourWhite, kColourBlack, false);
        return StatusCells(text.size()) == shown;
    }
    // The readout of the file at a click on the world point.
    void ReadOut(const std::vector<TVectorRecord>& records, float x, float y) {
        test::WriteRecordFile(Path("Messen.TMP"), records);
        test::QueueStages({test::ClickAt(test::ScreenXOf(x), test::ScreenYOf(y))});
        ShowPositionReadout(WorkFolder + "Messen.TMP");
        test::FinishStages();
    }
};

TEST_F(PositionReadoutTest, AClickBetweenTwoPlanePointsReadsThePointInThePlane) {
    ReadOut({R(11, 0, 3), R(10, 10, 3), R(10, 15, 3)}, 12.5f, 3);
    EXPECT_TRUE(StatusLineReads("PosE: X=12.5 Y=3"));
    EXPECT_FALSE(StatusLineReads("PosE: X=12.5 Y=3.5"));
}

TEST_F(PositionReadoutTest, OtherLinesReadInSpaceWithTheirHeight) {
    ReadOut({R(11, 0, 0), R(10, 10, 0), R(12, 20, 0, -4)}, 17.5f, 0);
    EXPECT_TRUE(StatusLineReads("Pos3D: X=17.5 Y=0 Z=-3"));
    // A line of length 0 at the click reads out its point.
    ReadOut({R(11, 5, 5, 1), R(10, 5, 5), R(10, 30, 5)}, 5, 5);
    EXPECT_TRUE(StatusLineReads("Pos3D: X=5 Y=5 Z=1"));
}

TEST_F(PositionReadoutTest, TheActiveObjectsAreGatheredAndDottedWhereTheViewShowsThem) {
    const std::vector<TVectorRecord> objects = {R(11, 10, 10), R(10, 20, 10), R(10, 500, 10), R(12, 30, 40, -1)};
    test::WriteRecordFile(Path("VekAR1.TMP"), objects);
    test::WriteRecordFile(Path("VekAR2.TMP"), {R(10, 1, 1)});  // old scratch: replaced
    test::QueueStages({test::ClickAt(test::ScreenXOf(15), test::ScreenYOf(10))});
    PositionReadoutCommand(1);
    test::FinishStages();
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR2.TMP")), test::RecordBytes(objects));
    EXPECT_EQ(test::ScreenPixel(test::ScreenXOf(30), test::ScreenYOf(40)), platform::MakeColour(12, 12, 12));
    // A contour start as the line's first end gives the form in space.
    EXPECT_TRUE(StatusLineReads("Pos3D: X=15 Y=10 Z=0"));
}

TEST_F(PositionReadoutTest, TheShownWorkLayersAreGatheredAndNothingIsAskedWithoutData) {
    TSpecialCuttingParams s{};
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    for (uint8_t& shown : s.Bytes54) shown = 0;
    s.Bytes52[1] = 1;  // the drawing order does not matter here
    WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
    PositionReadoutCommand(0);  // nothing to measure: no prompt, no wait
    EXPECT_TRUE(test::ReadFileBytes(Path("VekAR2.TMP")).empty());

    s.Bytes54[1] = s.Bytes54[4] = 1;
    WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
    test::WriteRecordFile(Path("WLayer4.TMP"), {R(11, 40, 40), R(12, 50, 40, -2)});
    test::WriteRecordFile(Path("WLayer1.TMP"), {R(11, 0, 0), R(12, 10, 0, -1)});
    test::QueueStages({test::ClickAt(test::ScreenXOf(45), test::ScreenYOf(40))});
    PositionReadoutCommand(0);
    test::FinishStages();
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR2.TMP")),
              test::RecordBytes({R(11, 0, 0), R(12, 10, 0, -1), R(11, 40, 40), R(12, 50, 40, -2)}));
    EXPECT_TRUE(StatusLineReads("Pos3D: X=45 Y=40 Z=-1"));
}

}  // namespace
}  // namespace zevo

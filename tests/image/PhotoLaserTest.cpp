// Photo dots sent to a laser engraver from the photo workspace's output command: the plate
// of the workspace is the photo's relief box, and every dot must reach the laser job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ImageSections.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "image/PhotoDots.h"
#include "image/PhotoTools.h"
#include "image/PhotoWorkspace.h"
#include "machine/LaserJob.h"
#include "platform/Script.h"
#include "platform/UserSettings.h"
#include "support/DialogTestScript.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

std::string g_laserOutput;

class PhotoLaserTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        platform::script::SetScripted(true);
        test::SetUpDialogScreen();
        platform::script::SetDeliverOnWait(true);
        platform::script::MoveMouse(1000, 700);
        platform::SetUserSettingsFolder(Path(""));
        TOutputSettings s = ReadOutputSettings();
        s.OutputDestination = 'J';
        s.LaserClampOffsetX = 0;
        s.LaserClampOffsetY = 0;
        WriteOutputSettings(s);
        SetOutputMode(0);
        savedPlate_ = PlateRect;
        g_laserOutput = Path("LASER.PLT");
        // The quick export menu offers the laser first; the job goes to a file of type 1.
        RememberExportCode(3115);
        RunExchangeMenuTestSeam = [](TChoiceMenu& menu) {
            static int answered = 0;
            menu.Choice = answered++ % 2 == 0 ? 1 : 0;
        };
        ExportLaserJobHook = [](const std::string& file) { WriteLaserJob(file, g_laserOutput, 1); };
        ShowLaserMenuHook = [](const std::string& file) { WriteLaserJob(file, g_laserOutput, 1); };
    }
    void TearDown() override {
        RunExchangeMenuTestSeam = nullptr;
        ExportLaserJobHook = ExportLaserJob;
        ShowLaserMenuHook = ShowLaserMenu;
        PlateRect = savedPlate_;
        ProgramFolderTest::TearDown();
    }
    TWorldRect savedPlate_;
};

// A photo of 40 x 40 cells of 0.5 mm, its relief box as the plate (as the workspace sets it
// when a photo is loaded). The top band's dots lie above the box's top row of cell points:
// the output still sends every dot, on the plate it had, and leaves the plate as it was.
TEST_F(PhotoLaserTest, EveryDotOfAPhotoReachesTheLaserJob) {
    struct Case {
        int16_t method;
        float tipWidth;
    } cases[] = {{9, 0.05f}, {1, 0.05f}};
    for (const Case& c : cases) {
        std::vector<int16_t> cells;
        for (int r = 0; r < 40; ++r)
            for (int col = 0; col < 40; ++col) cells.push_back(static_cast<int16_t>((r * 7 + col * 3) % 200));
        TReliefHeader h = test::Relief16Header(40, 40, 0, 255);
        h.CellSizeX = h.CellSizeY = 0.5f;
        test::WriteReliefFile(Path(ReliefFileName), h, cells);
        TExtentsPair box{};
        GetReliefExtents(h, box, false);
        PlateRect.X1 = box.Min.X, PlateRect.Y1 = box.Min.Y, PlateRect.X2 = box.Max.X, PlateRect.Y2 = box.Max.Y;
        const TWorldRect plate = PlateRect;
        TPhotoSettings s = ReadPhotoSettings();
        s.RasterMethod = c.method;
        s.TipWidth = c.tipWidth;
        s.DitherScatter = 0;
        ASSERT_TRUE(GeneratePhotoDots(WLayerFileName(0), s));
        // Every dot ends with a cut record (op 10, or op 12 at its depth): one "PD" each.
        int dots = 0;
        for (const TVectorRecord& r : LoadVectorRecords(WLayerFileName(0)))
            dots += r.Op == op::Point || r.Op == op::Point3D ? 1 : 0;
        ASSERT_GT(dots, 10) << "method " << c.method;
        test::WriteFileText(g_laserOutput, "");
        CalcErrorCode = 0;
        RunPhotoWorkspaceCommand(9927);
        EXPECT_EQ(CalcErrorCode, 0) << "method " << c.method;
        const std::string job = test::ReadFileText(g_laserOutput);
        int cuts = 0;
        for (size_t at = 0; (at = job.find("PD\r\n", at)) != std::string::npos; ++at) ++cuts;
        EXPECT_EQ(cuts, dots) << "method " << c.method;
        EXPECT_EQ(float{PlateRect.Y2}, float{plate.Y2});
        EXPECT_EQ(float{PlateRect.X2}, float{plate.X2});
    }
}

}  // namespace
}  // namespace zevo

// A whole-program session of the rhinestone photo: in a new drawing of 32 layers the user
// chooses "Rhinestone-Foto" from "Extras", picks a grey picture, enters spacing 2 and 4 levels, lets the points be computed, turns
// them into circles and adds the centring circles. The step menu is answered through its
// seam (its items stand wherever the side menu leaves room), the forms by typed keys.
// Afterwards layers 15 to 18 (from half the layer count) hold one circle of its level's diameter per cell of the
// resampled relief and four centring circles each, and the relief working file is as it was.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/ImageSections.h"
#include "core/ParamStore.h"
#include "core/ReliefHeader.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/RhinestonePhoto.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<uint8_t> g_relief;
std::vector<int16_t> g_items;
bool g_checked = false;

void SetUpPhoto() {
    TRhinestoneSettings s{};
    ReadParamSection(kRhinestoneSection, &s, sizeof s);
    const float diameters[4] = {0.6f, 1.0f, 1.4f, 1.8f};
    for (int k = 0; k < 4; ++k) s.LevelHoleDiameters[k] = diameters[k];
    s.CentringHoleDiameter = 2;
    s.CentringHoleKind = 1;
    s.CentringMarginX = 3;
    s.CentringMarginY = 3;
    WriteParamSection(kRhinestoneSection, &s, sizeof s);
    g_items = {2, 3, 6, 8};
    RhinestonePhotoMenuSeam = [](TChoiceMenu& menu) {
        menu.Choice = 0;
        if (!g_items.empty()) {
            menu.Choice = g_items.front();
            g_items.erase(g_items.begin());
        }
    };
}

void CheckLayers() {
    g_checked = true;
    EXPECT_EQ(+MaxLayer, 31);
    EXPECT_TRUE(g_items.empty());
    const TReliefHeader h = test::ReadHeaderBytes(g_folder + kRelief1BackupFile);
    const int cells = h.Rows * h.Columns;
    ASSERT_GT(cells, 1);
    const float diameters[4] = {0.6f, 1.0f, 1.4f, 1.8f};
    int stones = 0;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const std::vector<test::Contour> circles =
            test::ReadContours(g_folder + "Layer" + std::to_string(15 + k) + ".TMP");
        ASSERT_GE(circles.size(), 4u);
        stones += static_cast<int>(circles.size()) - 4;
        for (size_t c = 0; c < circles.size(); ++c) {
            const double r = c + 4 < circles.size() ? diameters[k] / 2 : 1.0;
            const double cx = circles[c].front().x - r, cy = circles[c].front().y;
            for (const test::XY& p : circles[c]) EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, 2e-3);
        }
    }
    EXPECT_EQ(stones, cells);
    EXPECT_TRUE(test::ReadRecordFile(g_folder + "Layer19.TMP").empty());
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), g_relief);
    EXPECT_FALSE(test::PosixFileExists(g_folder + kStonePictureFile));
}

void PlaySession() {
    script::Check(SetUpPhoto);
    script::FileDialogAccept(g_folder + "GREY.BMP");
    script::TypeAltChar('x');  // "Extras" as the side menu
    script::TypeChar('h');     // "Rhinestone-Foto": 804
    test::TypeLine("2");       // the spacing
    test::TypeLine("4");       // the levels
    script::PressKey(platform::VK_F1);  // the centring holes as stored
    script::Check(CheckLayers);
}

class RhinestonePhotoSessionTest : public test::MenuSessionTest {
protected:
    void TearDown() override {
        RhinestonePhotoMenuSeam = nullptr;
        test::MenuSessionTest::TearDown();
    }
};

TEST_F(RhinestonePhotoSessionTest, AGreyPictureBecomesCirclesOfFourSizesWithCentringCircles) {
    g_folder = Folder();
    g_checked = false;
    test::WriteFileBytes(Path("GREY.BMP"), test::ReadFileBytes(test::FixturePath("reliefpictures/grey-0-255.bmp")));
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(2, 2, 0, 3), {0, 1, 2, 3});
    g_relief = test::ReadFileBytes(Path(kReliefWorkFile));
    RunSession(PlaySession);
    EXPECT_TRUE(g_checked);
}

}  // namespace
}  // namespace zevo

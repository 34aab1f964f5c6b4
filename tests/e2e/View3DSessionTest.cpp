// A whole-program session with the 3D view: a drawing of three layers is in place, the
// user opens the Ausgabe block (Alt+U) and runs "3D-Ansicht" (key 3). The angle panel
// opens: the user turns the view one step to the right, tips it one step down, switches
// the display mode with the centre button and confirms with OK; then spans the zoom
// rectangle with two clicks. The window is saved as a picture, the user quits. The
// drawing's layer files are byte for byte as before, and the saved parameter file holds
// the new angles and display mode in section 5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "platform/BitmapFiles.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

std::string g_folder;

const std::vector<TVectorRecord> kLayers[3] = {
    test::Joined({test::SquareContour(10, 10, 60, 0), {{op::ContourStart, 20, 20, 0}, {op::Point, 60, 50, 4}}}),
    test::SquareContour(30, 30, 20, 2),
    {{op::ContourStart, 0, 0, 0}, {op::Point3D, 80, 0, 1}, {op::Point3D, 80, 80, 3}},
};

void PlayView3DSession() {
    for (int n = 0; n < 3; ++n) test::WriteRecordFile(g_folder + "Layer" + std::to_string(n) + ".TMP", kLayers[n]);
    UpdateLayerRecordCounts();
    for (int n = 0; n < 3; ++n)
        test::WriteFileBytes(g_folder + "before" + std::to_string(n) + ".chk",
                             test::ReadFileBytes(g_folder + "Layer" + std::to_string(n) + ".TMP"));

    // The angle panel: centred, the pad of 40-pixel buttons 123 pixels left of its right edge.
    const int x1 = ((ScreenWidth + 1) / 2 - 169) / 8 * 8;
    const int y1 = (ScreenHeight + 1) / 2 - 125;
    const int padX = x1 + 338 - 123, padY = y1 + 40;
    auto pad = [&](int i) {
        script::Click(Button::Left, padX + 40 * ((i - 1) % 3) + 20, padY + 40 * ((i - 1) / 3) + 20);
    };
    int16_t zx1 = 0, zy1 = 0, zx2 = 0, zy2 = 0;
    WorldToScreen(-20, -20, zx1, zy1);
    WorldToScreen(120, 100, zx2, zy2);

    script::TypeAltChar('u');  // the Ausgabe block as the side menu
    script::TypeChar('3');     // "3D-Ansicht", 1202
    pad(6);                    // rotation +5
    pad(8);                    // tilt -5
    pad(5);                    // the display mode: 1 -> 2
    script::Click(Button::Left, padX + 30, padY + 140);  // OK
    script::Click(Button::Left, zx1, zy1);               // the zoom rectangle
    script::Click(Button::Left, zx2, zy2);
    script::Check([] {
        test::WriteFileText(g_folder + "shot.chk", platform::SaveBackbufferPng(g_folder + "view3d.png") ? "saved" : "");
    });
    script::RequestClose();
}

class View3DSessionTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteStoredMenuStyle(1);
    }
};

// Its cases that end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using View3DSessionDeathTest = View3DSessionTest;

TEST_F(View3DSessionDeathTest, ThreeLayerDrawingTurnedInTheAnglePanelAndLeftUnchanged) {
    g_folder = Folder();
    EXPECT_EXIT(
        {
            script::SetDeliverOnWait(true);
            ShowStartScreenTestSeam = PlayView3DSession;
            script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
            script::EditorClose();                  // and its report is closed
            script::PushBoxAnswer(platform::IDYES);  // quit
            script::PushBoxAnswer(platform::IDNO);   // the drawing is not saved
            Zevo7(Folder(), {});
        },
        ::testing::ExitedWithCode(0), "");

    ASSERT_EQ(test::ReadFileText(Path("shot.chk")), "saved");
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(test::ReadFileBytes(Path("Layer" + std::to_string(n) + ".TMP")),
                  test::ReadFileBytes(Path("before" + std::to_string(n) + ".chk")))
            << "layer " << n;

    // The picture shows the view: the box of the bounds in colour 11 and the paths are drawn,
    // so the graphics area holds more than one colour.
    platform::Bitmap* shot = platform::LoadBitmapFile(Path("view3d.png"));
    ASSERT_NE(shot, nullptr);
    std::vector<uint32_t> colours;
    for (int y = 100; y < 700; y += 3)
        for (int x = 100; x < 800; x += 3) {
            const uint32_t c = platform::BitmapPixel(shot, x, y);
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
        }
    platform::DeleteBitmap(shot);
    EXPECT_GE(colours.size(), 3u);

    const std::vector<uint8_t> store = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(store.size(), static_cast<size_t>(kParamStoreSize));
    TProjectionRecord r{};
    std::memcpy(&r, store.data() + ParamSectionOffset(kProjectionSection), sizeof r);
    EXPECT_FLOAT_EQ(r.ViewRotation, 35.0f);
    EXPECT_FLOAT_EQ(r.ViewTilt, 25.0f);
    EXPECT_EQ(r.ViewMode3D, 2);
}

}  // namespace
}  // namespace zevo

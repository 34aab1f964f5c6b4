// Boxes of the desktop (message boxes and the display window) in the off-screen window:
// where they stand, and what the main window shows once they are gone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Dc.h"
#include "platform/DisplayWindow.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/ShownBoxes.h"
#include "platform/Window.h"

namespace zevo::platform {
namespace {

// A desktop main window at a given place, with boxes shown for real (not scripted); each box
// is looked at by the watcher and closed at once.
class BoxPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        script::Reset();
        script::SetScripted(false);
        SetShownBoxWatcher([this](const ShownBoxPlace& place) { places_.push_back(place); });
    }
    void TearDown() override {
        SetShownBoxWatcher({});
        DestroyWindow();
        script::Reset();
        script::SetScripted(true);
    }
    void OpenWindowAt(int x, int y, int width, int height) {
        ASSERT_TRUE(CreateWindow(x, y, width, height));
        ShowWindow(ShowMode::Shown);
        Message m;
        while (PeekMessage(m)) {
        }
    }
    static bool Inside(const PixelRect& inner, const PixelRect& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }
    static void ExpectCentredInside(const ShownBoxPlace& place) {
        EXPECT_TRUE(Inside(place.box, place.mainWindow))
            << "box " << place.box.left << "," << place.box.top << "-" << place.box.right << "," << place.box.bottom
            << " window " << place.mainWindow.left << "," << place.mainWindow.top << "-" << place.mainWindow.right
            << "," << place.mainWindow.bottom;
        EXPECT_NEAR(place.box.left + place.box.right, place.mainWindow.left + place.mainWindow.right, 2);
        EXPECT_NEAR(place.box.top + place.box.bottom, place.mainWindow.top + place.mainWindow.bottom, 2);
    }
    std::vector<ShownBoxPlace> places_;
};

// A page that draws nothing.
class BlankPage final : public DisplayWindowEvents {};

TEST_F(BoxPlaceTest, AMessageBoxStandsCentredInsideTheMainWindowWhereverItIs) {
    const struct {
        int x, y, width, height;
    } windows[] = {{0, 0, 800, 600}, {350, 220, 640, 480}, {900, 40, 500, 380}};
    for (const auto& w : windows) {
        places_.clear();
        OpenWindowAt(w.x, w.y, w.width, w.height);
        EXPECT_EQ(MessageBox("ZEVO", "Layer 0: no machining paths", MB_OK | MB_ICONEXCLAMATION), IDOK);
        ASSERT_EQ(places_.size(), 1u);
        // The window where it was put (the off-screen desktop may draw a thin frame round it).
        EXPECT_NEAR(places_[0].mainWindow.left, w.x, 4);
        EXPECT_NEAR(places_[0].mainWindow.top, w.y, 4);
        ExpectCentredInside(places_[0]);
        DestroyWindow();
    }
}

TEST_F(BoxPlaceTest, TheDisplayWindowStandsInsideTheMainWindowNotAtTheScreensCorner) {
    OpenWindowAt(400, 300, 700, 500);
    DisplayWindowSetup setup;
    setup.caption = "'Hilfe'";
    setup.left = 0;  // the page's own corner
    setup.top = 0;
    setup.clientWidth = 220;
    setup.clientHeight = 41;
    BlankPage page;
    RunDisplayWindow(setup, page);
    ASSERT_EQ(places_.size(), 1u);
    ExpectCentredInside(places_[0]);
}

TEST_F(BoxPlaceTest, TheMainWindowKeepsItsPictureUnderABoxAndIsNotAskedToRedraw) {
    OpenWindowAt(120, 80, 640, 480);
    Dc* dc = WindowDc();
    ASSERT_NE(dc, nullptr);
    // A frame of stripes all over the window, as the program's frame covers it.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) SetPixel(dc, x, y, ((x / 7 + y / 5) % 3 == 0) ? 0x0000FFu : 0xC0C0C0u);
    FlushToScreen();
    BeginPaint();
    EndPaint();
    std::vector<uint32_t> before;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) before.push_back(GetPixelValue(dc, x, y));

    MessageBox("ZEVO", "Layer 0: no machining paths", MB_OK);
    BlankPage page;
    RunDisplayWindow(DisplayWindowSetup{}, page);
    ASSERT_EQ(places_.size(), 2u);

    // The desktop shows the backbuffer again where the boxes stood; the program is not sent
    // a paint message that would draw its frame anew in the middle of a command.
    PixelRect invalid;
    EXPECT_FALSE(GetUpdateRect(invalid));
    Message m;
    while (PeekMessage(m)) EXPECT_NE(m.message, WM_PAINT);
    size_t changed = 0;
    for (int y = 0, i = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x, ++i) changed += GetPixelValue(dc, x, y) != before[static_cast<size_t>(i)];
    EXPECT_EQ(changed, 0u);
}

}  // namespace
}  // namespace zevo::platform

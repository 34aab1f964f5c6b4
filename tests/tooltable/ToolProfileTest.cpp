#include "tooltable/ToolProfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/TextsDrawn.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

constexpr uint32_t kBackground = platform::MakeColour(1, 2, 3);

// A tall narrow box: (100, 100)-(200, 500), the axis at x 150, the drawing bottom at y 490,
// 40 pixels to the right limit and 380 between top limit and bottom.
constexpr int16_t kX1 = 100, kY1 = 100, kX2 = 200, kY2 = 500;
constexpr int kAxis = 150, kBottom = 490;

class ToolProfileTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        NumPaletteColours = 245;
        dc_ = test::OpenMemoryDrawing(1024, 768, static_cast<uint16_t>(NumPaletteColours + 1));
        platform::ClearDc(DrawDC, kBackground);
    }
    void TearDown() override {
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }
    platform::Dc* dc_ = nullptr;
    uint32_t Pixel(int x, int y) { return platform::GetPixelValue(DrawDC, x, y); }
    // The width of the tool's fill on a pixel row: the run of fill colour right of the axis.
    int HalfWidthAt(int y) {
        const uint32_t fill = Pixel(kAxis + 2, y);
        EXPECT_NE(fill, Work());
        int x = kAxis + 2;
        while (x < kX2 && Pixel(x, y) == fill) ++x;
        return x - kAxis;
    }
    // The work's grey, at the bottom left corner of the box.
    uint32_t Work() { return Pixel(kX1 + 3, kY2 - 3); }
    static TToolRecord Tool(float snr, float frs, float fwi, float frk, float fet) {
        TToolRecord tool;
        InitToolRecord(tool, 1);
        tool.SnR = snr;
        tool.FrS = frs;
        tool.FWi = fwi;
        tool.FrK = frk;
        tool.FEt = fet;
        return tool;
    }
};

TEST_F(ToolProfileTest, CylinderIsDrawnWithItsEffectiveRadiusNotItsShankRadius) {
    // FrS 1, SnR 3, FEt 20: half width r = 1 (the cut radius), H = 20, the scale
    // min(40 / 1, 380 / 20) = 19 pixels per mm: the fill reaches 19 pixels right of the axis.
    // Drawn with SnR it would be min(40 / 3, 19) x 3 = 40 pixels.
    DrawToolProfile(kX1, kY1, kX2, kY2, Tool(3, 1, 0, 0, 20), kProfileStandard);
    const int half = HalfWidthAt(kBottom - 20);
    EXPECT_GE(half, 18);
    EXPECT_LE(half, 20);
    EXPECT_EQ(Pixel(kAxis + 30, kBottom - 20), Work());  // the work beside it
}

TEST_F(ToolProfileTest, ConicalToolWidensUpwardsAndTheWorkStartsAtItsDepth) {
    // SnR 2, FWi 45, FrS 0, FEt 1: r = 2, H0 = 10, the flank reaches r at height 2,
    // H = max(2 r + 2, 10) = 10; scale min(40 / 2, 380 / 10) = 20.
    DrawToolProfile(kX1, kY1, kX2, kY2, Tool(2, 0, 45, 0, 1), kProfileStandard);
    EXPECT_LT(HalfWidthAt(kBottom - 10), HalfWidthAt(kBottom - 30));
    EXPECT_NEAR(HalfWidthAt(kBottom - 20), 20, 2);
    // The work's top edge lies FEt x 20 = 20 pixels above the bottom.
    EXPECT_EQ(Pixel(kX1 + 10, kBottom - 10), Work());
    EXPECT_NE(Pixel(kX1 + 10, kBottom - 30), Work());
}

TEST_F(ToolProfileTest, ToolWithoutRadiusLeavesTheEmptyFrame) {
    DrawToolProfile(kX1, kY1, kX2, kY2, Tool(0, 1, 0, 0, 5), kProfileStandard);
    const uint32_t inside = Pixel(kAxis + 10, kBottom - 20);
    EXPECT_EQ(inside, Pixel(kAxis + 30, kBottom - 100));
    EXPECT_EQ(inside, Pixel(kX1 + 3, kY2 - 3));
    EXPECT_NE(inside, kBackground);
}

TEST_F(ToolProfileTest, PassesModeDrawsOneLinePerDepthAboveTheTip) {
    // FEt 1, STi 0.3: lines at 0.7, 0.4 and 0.1 mm above the tip. SnR 0.2, FWi 10 gives
    // r 0.2, H = 1 (FEt); scale min(40 / 0.2, 380 / 1) = 200: y = 490 - 140, - 80, - 20.
    TToolRecord tool = Tool(0.2f, 0, 10, 0, 1);
    tool.STi = 0.3f;
    DrawToolProfile(kX1, kY1, kX2, kY2, tool, kProfilePasses);
    const uint32_t line = Pixel(kX1 + 4, kBottom - 140);
    EXPECT_NE(line, Work());
    for (int y : {kBottom - 80, kBottom - 20}) EXPECT_EQ(Pixel(kX1 + 4, y), line) << y;
    EXPECT_NE(Pixel(kX1 + 4, kBottom - 110), line);
}

TEST_F(ToolProfileTest, PictureAndSlotLeaveTheCallersRecordAlone) {
    TToolRecord tool = Tool(3, 1, 0, 0, 20);
    const TToolRecord before = tool;
    DrawToolPicture(kX1, kY1, kX2, kY2, tool, kProfilePasses);
    EXPECT_EQ(0, std::memcmp(&tool, &before, sizeof tool));
    TToolRecord slot;
    DrawToolSlot(0x8000, TScreenRect{1, kX1, kY1, kX2, kY2}, slot);
    TToolRecord zero;
    InitToolRecord(zero, 0);
    EXPECT_EQ(0, std::memcmp(&slot, &zero, sizeof slot));
}

// The values are written as far down as the box reaches and no further: a box as low as
// the pass columns of the relief dialog (96 x 44 pixels) shows the name and the first line,
// a tall box every line, and nothing lands outside either box.
TEST_F(ToolProfileTest, TheValuesStayInsideTheBox) {
    const struct {
        int16_t y2;
        uint8_t mode;
    } cases[] = {{143, kProfileStandard}, {143, kProfilePasses}, {kY2, kProfilePasses}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y2) + " mode " + std::to_string(c.mode));
        platform::ClearDc(DrawDC, kBackground);
        DrawToolProfile(kX1, kY1, static_cast<int16_t>(kX1 + 95), c.y2, Tool(3, 1, 0, 0, 20), c.mode);
        int outside = 0;
        for (int y = kY1 - 20; y < kY2 + 20; ++y)
            for (int x = kX1 - 20; x < kX1 + 120; ++x)
                if ((x < kX1 || x > kX1 + 95 || y < kY1 || y > c.y2) && Pixel(x, y) != kBackground) ++outside;
        EXPECT_EQ(outside, 0);
    }
}

// A name too wide for the box is drawn whole on more lines, broken at its blanks, each
// line inside the box.
TEST_F(ToolProfileTest, ANameTooWideForTheBoxTakesMoreLines) {
    const struct {
        const char* name;
        int16_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"Schaftfraeser 1mm", 95, {"Schaftfraeser", "1mm"}},
        {"V-Stichel 30 Grad", 95, {"V-Stichel 30", "Grad"}},
        {"Kugel 2", 95, {"Kugel 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ClearDc(DrawDC, kBackground);
        TToolRecord tool = Tool(3, 1, 0, 0, 20);
        tool.Name = c.name;
        std::vector<std::string> drawn;
        platform::script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn.push_back(text); });
        DrawToolProfile(kX1, kY1, static_cast<int16_t>(kX1 + c.width), kY2, tool, kProfileStandard);
        platform::script::SetTextDrawnWatcher({});
        ASSERT_GE(drawn.size(), c.lines.size());
        EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + static_cast<long>(c.lines.size())), c.lines);
        for (const std::string& line : c.lines) EXPECT_LE(GetLabelTextWidth(line), c.width - 12) << line;
    }
}

}  // namespace
}  // namespace zevo

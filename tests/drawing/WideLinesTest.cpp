// Wide lines and the single-segment tools: the zig-zag of N parallel lines made from a
// picked contour, the corner of two segments, the segment buffer that takes each segment
// once, and the width form.
#include <gtest/gtest.h>

#include <vector>

#include "StagedContourEditTesting.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "drawing/WideLines.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::R;
using Records = std::vector<TVectorRecord>;

TEST(ZigZagOfLinesTest, OddLinesForwardEvenLinesBackward) {
    const std::vector<Records> lines = {{R(11, 0, 2), R(10, 5, 2)}, {R(11, 0, 1), R(10, 5, 1)}, {R(11, 0, 0), R(10, 5, 0)}};
    test::ExpectRecordsFloatEq(ZigZagOfLines(lines),
                               {R(11, 0, 2), R(10, 5, 2), R(10, 5, 1), R(10, 0, 1), R(10, 0, 0), R(10, 5, 0)});
}

TEST(SegmentCornerTest, TheCornerAtTheCrossingOfTheLines) {
    struct {
        const char* name;
        TVectorRecord a1, a2, b1, b2;
        Records want;
    } cases[] = {
        // A ends before the crossing (u > 1): A1, the crossing, and B's end away from it.
        {"u > 1, v > 0", R(11, 0, 0), R(10, 5, 0), R(11, 10, -5), R(10, 10, -1), {R(11, 0, 0), R(10, 10, 0), R(10, 10, -5)}},
        {"u > 1, v < 0", R(11, 0, 0), R(10, 5, 0), R(11, 10, 2), R(10, 10, 8), {R(11, 0, 0), R(10, 10, 0), R(10, 10, 8)}},
        {"u < 1, v > 1", R(11, 0, 0), R(10, 20, 0), R(11, 10, 8), R(10, 10, 2), {R(11, 10, 8), R(10, 10, 0), R(10, 20, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Records corner;
        ASSERT_TRUE(SegmentCorner(c.a1, c.a2, c.b1, c.b2, corner));
        test::ExpectRecordsNear(corner, c.want, 1e-5);
    }
    Records corner{R(10, 1, 1)};
    EXPECT_FALSE(SegmentCorner(R(11, 0, 0), R(10, 5, 0), R(11, 0, 1), R(10, 5, 1), corner));
    EXPECT_TRUE(corner.empty());
}

TEST(AddSegmentOnceTest, ASegmentPickedTwiceIsAddedOnce) {
    Records buffer;
    EXPECT_TRUE(AddSegmentOnce(buffer, R(11, 0, 0), R(10, 5, 0)));
    EXPECT_TRUE(AddSegmentOnce(buffer, R(11, 5, 0), R(10, 5, 5)));
    EXPECT_FALSE(AddSegmentOnce(buffer, R(11, 0, 0), R(10, 5, 0)));
    EXPECT_FALSE(AddSegmentOnce(buffer, R(11, 5.0005f, 5), R(10, 5, 0)));  // the other way round
    EXPECT_EQ(buffer.size(), 4u);
}

class WideLinesCommandTest : public test::StagedContourEditTest {
protected:
    void Settings(float width, int16_t count) {
        TGeneralSettings s{};
        ReadParamSection(kGeneralSection, &s, sizeof s);
        s.ParallelWidth = width;
        s.ParallelCount = count;
        WriteParamSection(kGeneralSection, &s, sizeof s);
    }
};

TEST_F(WideLinesCommandTest, TheWideLineOfNLinesAsOneZigZagContour) {
    const Records line = {R(11, 10, 30), R(10, 80, 30)};
    struct {
        const char* name;
        int16_t count;
        Records want;
    } cases[] = {
        {"N 3: the picked line in the middle", 3,
         {R(11, 10, 35), R(10, 80, 35), R(10, 80, 30), R(10, 10, 30), R(10, 10, 25), R(10, 80, 25)}},
        {"N 2: the picked line dropped", 2, {R(11, 10, 35), R(10, 80, 35), R(10, 80, 25), R(10, 10, 25)}},
        {"N 5: from the outermost +d line", 5,
         {R(11, 10, 35), R(10, 80, 35), R(10, 80, 32.5f), R(10, 10, 32.5f), R(10, 10, 30), R(10, 80, 30),
          R(10, 80, 27.5f), R(10, 10, 27.5f), R(10, 10, 25), R(10, 80, 25)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(line);
        Settings(10, c.count);
        test::QueueStages({test::ClickAt(test::ScreenXOf(40), test::ScreenYOf(30))});
        MakeParallelLines();
        test::ExpectRecordsNear(Layer(), c.want, 1e-4);
        ExpectBufferEmpty();
    }
}

TEST_F(WideLinesCommandTest, TheFormStoresWidthCountAndGap) {
    Settings(10, 3);
    // The width kept, the count typed (its field is two characters wide), F1 confirms.
    test::QueueStages(test::Then({test::Type('\r')}, test::Then(test::Typed("12"), {test::Key(platform::VK_F1)})));
    EditLineWidthSettings();
    TGeneralSettings s{};
    ReadParamSection(kGeneralSection, &s, sizeof s);
    EXPECT_EQ(s.ParallelCount, 12);
    EXPECT_EQ(s.ParallelWidth, 10.0f);
}

TEST_F(WideLinesCommandTest, ASegmentPickedTwiceGoesIntoTheSegmentContourOnce) {
    const Records layer = {R(11, 10, 10), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50)};
    SetLayer(layer);
    // The menu opens at the pointer: left edge at its X, top 32 pixels above it, the items
    // 21 pixels apart below the caption; item 3 is the segment contour.
    const int px = test::ScreenXOf(70), py = test::ScreenYOf(40);
    auto at = [](float x, float y, script::Button b = script::Button::Left) {
        return test::ClickAt(test::ScreenXOf(x), test::ScreenYOf(y), b);
    };
    test::QueueStages({test::MoveTo(px, py), test::ClickAt(px + 12, py - 32 + 28 + 21 * 2 + 10), at(30, 10),
                       at(30, 11), at(50, 30), at(30, 50), at(90, 90, script::Button::Right)});
    script::MoveMouse(px, py);
    CursorX = static_cast<int16_t>(px);
    CursorY = static_cast<int16_t>(py);
    RunParallelCutContourMenu();
    test::ExpectRecordsFloatEq(Layer(), layer);
    const Records active = test::ReadRecordFile(Path(kActiveObjectsFile));
    EXPECT_EQ(ActiveBufferInUse, 1);
    int starts = 0;
    for (const TVectorRecord& r : active) {
        starts += r.Op == op::ContourStart;
        const bool known = (r.X == 10 && r.Y == 10) || (r.X == 50 && r.Y == 10) || (r.X == 50 && r.Y == 50) ||
                           (r.X == 10 && r.Y == 50);
        EXPECT_TRUE(known) << r.X << " " << r.Y;
    }
    EXPECT_EQ(starts, 1);  // one chain: the segment picked twice is in it once
    EXPECT_LE(active.size(), 6u);
}

}  // namespace
}  // namespace zevo

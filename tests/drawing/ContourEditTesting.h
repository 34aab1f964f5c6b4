// The setting of the contour edit tests: a picking screen of 2 pixels per mm, the current
// layer 0 written and read as records, and clicks at world points.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/WorkFiles.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo::test {

inline TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

inline void ClickAt(float x, float y, platform::script::Button b = platform::script::Button::Left) {
    platform::script::Click(b, ScreenXOf(x), ScreenYOf(y));
}

// The pixels of the view between two world corners (a margin of 4 pixels round them).
inline std::vector<uint32_t> PixelsAround(float x1, float y1, float x2, float y2) {
    std::vector<uint32_t> pixels;
    for (int y = ScreenYOf(y2) - 4; y <= ScreenYOf(y1) + 4; ++y)
        for (int x = ScreenXOf(x1) - 4; x <= ScreenXOf(x2) + 4; ++x)
            pixels.push_back(platform::GetPixelValue(DrawDC, x, y));
    return pixels;
}

inline std::vector<TVectorRecord> Join(std::vector<TVectorRecord> a, const std::vector<TVectorRecord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An unrelated line beside the edited objects; an edit puts it first in the layer.
inline const std::vector<TVectorRecord> kLineAside = {R(11, 70, 80), R(10, 90, 80)};

class ContourEditTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        SetUpPickingScreen();
        SnapMode = -1;
        platform::script::MoveMouse(ScreenXOf(90), ScreenYOf(300));
    }
    std::vector<TVectorRecord> Layer() { return ReadRecordFile(Path("Layer0.TMP")); }
    void SetLayer(const std::vector<TVectorRecord>& records) { WriteRecordFile(Path("Layer0.TMP"), records); }
    // The active-object buffer is empty and not in use.
    void ExpectBufferEmpty() {
        EXPECT_TRUE(ReadFileBytes(Path(kActiveObjectsFile)).empty());
        EXPECT_EQ(ActiveBufferInUse, 0);
    }
    // The command refuses with one message box (answered with 1) showing text, and leaves
    // the layer as layer and the buffer empty.
    void ExpectRefused(void (*command)(), const char* text, const std::vector<TVectorRecord>& layer) {
        platform::script::PushBoxAnswer(1);
        command();
        ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
        EXPECT_EQ(platform::script::BoxesShown().back().text, text);
        ExpectRecordsFloatEq(Layer(), layer);
        ExpectBufferEmpty();
    }
};

}  // namespace zevo::test

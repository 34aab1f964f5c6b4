// A whole-program session with a large drawing: the user opens a project of 90,000
// records through "Zeichnung laden" and has the view drawn again ("Ansicht", "Neu
// zeichnen"). A layer of that size is drawn by several threads at once, each walking a
// part of what is read; the view must be the one a single thread draws. The records run
// across the first read of the threaded drawing, and filled contours' dotted overlays
// and lone strokes come between the rings.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ProjectImage.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kRecords = 90000;
constexpr float kFrame = 100.0f;

// Rings of 40 records (every seventh filled) and strokes of a move and a line at
// pseudo-random points, all in pen 0 (one layer), and one long contour of 3,000
// records that spans record 80,000, where the threaded drawing's first read ends.
std::vector<TVectorRecord> LargeLayer() {
    std::vector<TVectorRecord> r;
    r.reserve(kRecords);
    std::mt19937 random(7);
    auto next = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    r.push_back(TVectorRecord{op::PenChange, 0, 0, 0});
    for (int k = 1; r.size() < static_cast<size_t>(kRecords); ++k) {
        const size_t left = kRecords - r.size();
        const float cx = next(3, kFrame - 3), cy = next(3, kFrame - 3);
        if (r.size() > 78000 && r.size() < 80000 && left >= 3000) {
            r.push_back(TVectorRecord{op::ContourStart, 5, 5, 0});
            for (int i = 1; i < 3000; ++i) {
                const float a = 6.2831853f * static_cast<float>(i) / 3000.0f;
                r.push_back(TVectorRecord{op::Point, 50 + 45 * std::cos(a), 50 + 30 * std::sin(3 * a), 0});
            }
        } else if (k % 2 == 0 && left >= 40) {
            const float radius = next(0.5f, 2.5f);
            r.push_back(TVectorRecord{op::ContourStart, cx + radius, cy, k % 7 == 0 ? -1.0f : 0.0f});
            for (int i = 1; i < 40; ++i) {
                const float a = 6.2831853f * static_cast<float>(i) / 39.0f;
                r.push_back(TVectorRecord{op::Point, cx + radius * std::cos(a), cy + radius * std::sin(a), 0});
            }
        } else if (left >= 2) {
            const float a = next(0, 3.1415927f), length = next(2, 15);
            r.push_back(TVectorRecord{op::ContourStart, cx, cy, 0});
            r.push_back(TVectorRecord{op::Point, cx + length * std::cos(a), cy + length * std::sin(a), 0});
        } else {
            r.push_back(TVectorRecord{op::Point, cx, cy, 0});
        }
    }
    return r;
}

std::string g_folder;
std::vector<uint32_t> g_emptyView, g_threadedView, g_oneThreadView, g_oneWriterView, g_chosenView;
size_t g_layerRecords = 0;
bool g_fastPath = false;

void Redraw() {
    script::TypeAltChar('a');  // "Ansicht"
    script::TypeChar('u');     // "Neu zeichnen"
}

void PlayLargeDrawing() {
    test::ProjectImage project;
    project.header.SignFrame = TWorldRect{1, 0, 0, 5, kFrame, kFrame};
    project.vectors = LargeLayer();
    test::WriteFileBytes(g_folder + "Gross.SLD", project.Bytes());
    script::Check([] { g_emptyView = test::GrabGraphicArea(); });
    script::TypeChar('l');  // "Zeichnung laden"
    script::FileDialogAccept(WorkFolder + "Gross.SLD");
    script::Check([] {
        g_layerRecords = test::ReadRecordFile(g_folder + "Layer0.TMP").size();
        g_fastPath = PlateFitsDeviceRange();
        g_threadedView = test::GrabGraphicArea();
        VectorDrawThreads = 1;
    });
    Redraw();
    script::Check([] {
        g_oneThreadView = test::GrabGraphicArea();
        // As on a busy machine: the helpers walk and list the pixels, one thread writes them.
        VectorDrawThreads = 4;
        VectorDrawSharedWrites = 2;
    });
    Redraw();
    script::Check([] {
        g_oneWriterView = test::GrabGraphicArea();
        VectorDrawThreads = 0;  // as the program chooses, by the machine's load
        VectorDrawSharedWrites = 0;
    });
    Redraw();
    script::Check([] { g_chosenView = test::GrabGraphicArea(); });
}

class LargeDrawingSessionTest : public test::MenuSessionTest {
protected:
    void TearDown() override {
        VectorDrawThreads = 0;
        VectorDrawSharedWrites = 0;
        test::MenuSessionTest::TearDown();
    }
};

TEST_F(LargeDrawingSessionTest, ALargeProjectOpenedThroughTheMenuIsDrawnByThreadsAsByOne) {
    g_folder = Folder();
    // Whatever the machine's load, the opening draws on four threads that all write pixels.
    VectorDrawThreads = 4;
    VectorDrawSharedWrites = 1;
    RunSession(PlayLargeDrawing);

    // The layer came through whole, large enough to be drawn in parts, on the fast path.
    EXPECT_GE(g_layerRecords, static_cast<size_t>(kRecords - 20));
    EXPECT_TRUE(g_fastPath);

    ASSERT_FALSE(g_threadedView.empty());
    ASSERT_EQ(g_threadedView.size(), g_emptyView.size());
    long changed = 0;
    for (size_t i = 0; i < g_threadedView.size(); ++i) changed += g_threadedView[i] != g_emptyView[i];
    EXPECT_GT(changed, static_cast<long>(g_threadedView.size() / 20));

    // Pixel for pixel what one thread draws, what one writer draws for four threads, and
    // what the program's own choice draws.
    ASSERT_EQ(g_oneThreadView.size(), g_threadedView.size());
    long differ = 0;
    for (size_t i = 0; i < g_threadedView.size(); ++i) differ += g_threadedView[i] != g_oneThreadView[i];
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(g_oneWriterView == g_oneThreadView);
    EXPECT_TRUE(g_chosenView == g_oneThreadView);
}

}  // namespace
}  // namespace zevo

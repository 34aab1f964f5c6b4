// The rest material inspector: a step above 20 cells is lowered with its percentage, the
// window never reaches outside the relief, and with a percentage of 0 box 3 holds the
// surface a ball rolled everywhere leaves (a grey closing with the ball as structuring
// element) and box 2 the tool-shape offset (the dilation), each compared with a brute-force
// computation here and with scipy.ndimage.
#include "reliefmill/RestMaterialInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "support/ExternalTool.h"
#include "support/LaidOutTexts.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

TEST(RestMaterialValuesTest, AStepAboveTwentyCellsIsLoweredWithItsPercentage) {
    TReliefHeader h = test::Relief16Header(10, 10);
    h.CellSizeX = h.CellSizeY = 0.05f;
    TToolRecord tool{};
    tool.FrS = 1.5f;
    tool.FrK = 0.5f;
    struct Case {
        float percent, step, percentAfter;
    };
    for (const Case k : {Case{40, 0.8f, 40}, Case{80, 1.0f, 50}, Case{100, 1.0f, 50}, Case{0.04f, 0.0008f, 0}}) {
        float percent = k.percent;
        EXPECT_NEAR(LimitInspectStep(h, tool, percent), k.step, 1e-5f) << k.percent;
        EXPECT_NEAR(percent, k.percentAfter, 1e-4f) << k.percent;
    }
}

TEST(RestMaterialValuesTest, TheWindowStaysInsideTheReliefAtItsBorder) {
    const TReliefHeader h = test::Relief16Header(50, 80);
    struct Case {
        int32_t column, row, wantColumn, wantRow;
    };
    for (const Case k : {Case{0, 0, 10, 5}, Case{79, 49, 69, 44}, Case{40, 25, 40, 25}, Case{-3, 60, 10, 44}}) {
        int32_t column = k.column, row = k.row;
        ClampInspectCell(h, 10, 5, column, row);
        EXPECT_EQ(column, k.wantColumn) << k.column;
        EXPECT_EQ(row, k.wantRow) << k.row;
    }
}

class RestMaterialInspectorTest : public test::ProgramFolderTest {};

// Boxes 2 and 3 of a window against scipy's grey dilation and closing with the ball as
// structuring element (raw steps of 0.001 mm), inside the window where the ball fits.
constexpr const char* kScipyCheck = R"PY(
import sys
import numpy as np
from scipy import ndimage
w, h, radius, cell = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
boxes = [np.fromfile(sys.argv[1] + '.%d' % k, dtype='<i2').reshape(h, w).astype(float) for k in (1, 2, 3)]
n = int(radius / cell)
dy, dx = np.mgrid[-n:n + 1, -n:n + 1]
r2 = (dx * dx + dy * dy) * cell * cell
mask = r2 <= radius * radius
ball = np.where(mask, (np.sqrt(np.maximum(radius * radius - r2, 0)) - radius) / 0.001, 0)
dilated = ndimage.grey_dilation(boxes[0], footprint=mask, structure=ball)
closed = ndimage.grey_closing(boxes[0], footprint=mask, structure=ball)
inner = (slice(n + 1, h - n - 1), slice(n + 1, w - n - 1))
faults = 0
for name, ours, theirs in (('box 2', boxes[1], dilated), ('box 3', boxes[2], closed)):
    worst = np.abs(ours[inner] - theirs[inner]).max()
    if worst > 10:
        print('%s differs from scipy by %d steps' % (name, worst))
        faults += 1
sys.exit(1 if faults else 0)
)PY";

// Grey dilation and erosion of rows-top-first heights with the ball (radius R, cell c)
// as structuring element.
std::vector<double> Morph(const std::vector<double>& f, int w, int hgt, double R, double c, bool dilate) {
    std::vector<double> g(f.size());
    const int n = static_cast<int>(std::floor(R / c));
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x) {
            double best = dilate ? -1e9 : 1e9;
            for (int dy = -n; dy <= n; ++dy)
                for (int dx = -n; dx <= n; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    const double r2 = (dx * dx + dy * dy) * c * c;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= hgt || r2 > R * R) continue;
                    const double b = std::sqrt(R * R - r2) - R;
                    const double v = f[yy * w + xx];
                    best = dilate ? std::max(best, v + b) : std::min(best, v - b);
                }
            g[y * w + x] = best;
        }
    return g;
}

TEST_F(RestMaterialInspectorTest, PercentageZeroShowsTheRolledSurfaceInBoxThree) {
    // 40 x 40 cells of 0.1 mm, a slope with a narrow groove two cells wide; a ball of 0.5 mm.
    TReliefHeader h = test::Relief16Header(40, 40, 0, 500);
    h.CellSizeX = h.CellSizeY = 0.1f;
    h.ZStep = 0.001f;
    std::vector<int16_t> cells(1600);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c) cells[r * 40 + c] = static_cast<int16_t>(c == 19 || c == 20 ? 0 : 300 + 5 * r);
    test::WriteReliefFile(Path("SOURCE.TMR"), h, cells);
    TToolRecord ball{};
    ball.FrK = 0.5f;
    ball.SnR = 0.5f;
    ball.WSt = 1;
    TRestMaterialBoxes boxes;
    ASSERT_TRUE(ComputeRestMaterialWindow(WorkFilePath("SOURCE.TMR"), 20, 20, 15, 15, ball, 0, 0, boxes));
    const TMemoryRelief& r1 = boxes.Box[0];
    ASSERT_EQ(r1.Header.Columns, 30);
    ASSERT_EQ(r1.Header.Rows, 30);
    std::vector<double> f(900);
    for (int k = 0; k < 900; ++k) f[k] = r1.Raw[k] * 0.001;
    const std::vector<double> dilated = Morph(f, 30, 30, 0.5, 0.1, true);
    const std::vector<double> closed = Morph(dilated, 30, 30, 0.5, 0.1, false);
    // Inside the window, away from its border, where the offset sees the whole ball.
    for (int y = 6; y < 24; ++y)
        for (int x = 6; x < 24; ++x) {
            const int k = y * 30 + x;
            EXPECT_NEAR(boxes.Box[1].Raw[k] * 0.001, dilated[k], 0.01) << x << " " << y;
            EXPECT_NEAR(boxes.Box[2].Raw[k] * 0.001, closed[k], 0.01) << x << " " << y;
        }
    // The same against scipy.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import scipy.ndimage"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " lacks scipy (python3-scipy): " << probe.output;
    for (int k = 0; k < 3; ++k) {
        const std::vector<int16_t>& raw = boxes.Box[k].Raw;
        test::WriteFileBytes(Path("window." + std::to_string(k + 1)),
                             std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(raw.data()),
                                                  reinterpret_cast<const uint8_t*>(raw.data() + raw.size())));
    }
    test::WriteFileText(Path("check.py"), kScipyCheck);
    const test::ToolRun check =
        test::RunTool({test::SystemPython(), Path("check.py"), Path("window"), "30", "30", "0.5", "0.1"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    // The groove is too narrow for the ball: material is left in it.
    EXPECT_GT(boxes.Box[2].Raw[15 * 30 + 14] - r1.Raw[15 * 30 + 14], 100);
}

// The four boxes are labelled with their whole names, each within its box, in either
// language.
TEST_F(RestMaterialInspectorTest, TheBoxesShowTheirNamesWhole) {
    test::StartDialogTest();
    platform::script::SetDeliverOnWait(true);
    test::WriteReliefFile(Path("SOURCE.TMR"), test::Relief16Header(40, 40, 0, 500), std::vector<int16_t>(1600, 100));
    struct Case {
        const char* language;
        std::vector<std::string> names;  // DOS code page
    };
    const Case cases[] = {
        {"DE", {"Relief", "Werkzeugbahn", "Fr\x84sergebnis", "Restmaterial"}},
        {"EN", {"Relief", "Tool path", "Milled result", "Rest material"}},
    };
    test::LaidOutTexts texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        texts.Clear();
        test::QueueStages({test::ClickAt(400, 400, platform::script::Button::Right)});
        InspectRestMaterial(WorkFilePath("SOURCE.TMR"), 0, 50.0f);
        test::FinishStages();
        for (const std::string& name : c.names) {
            const TDialogText* shown = texts.Find(name);
            ASSERT_NE(shown, nullptr) << name;
            EXPECT_FALSE(IsClipped(*shown)) << name;
        }
    }
    test::UseMessagesOf("DE");
    ResetParamStore();
}

}  // namespace
}  // namespace zevo

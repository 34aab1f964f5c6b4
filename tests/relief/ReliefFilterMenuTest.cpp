// The relief filter menu: a filter that writes no relief leaves the working relief as it
// was, the tool-shape offset refuses float reliefs, and the cutter-correction filter
// compared with scipy's grey closing by the ball.
#include "relief/ReliefFilterMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "drawing/ScriptedView.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ReliefFilterMenuTest : public test::ScriptedViewTest {
protected:
    void WriteWork() {
        test::WriteReliefFile("RELAR0.TMR", test::Relief16Header(3, 3, 0, 90), {0, 10, 20, 30, 40, 50, 60, 70, 90});
    }
    // The menu opens at the cursor; with the cursor at the right edge its items (right of
    // the explanation lines) end at the screen's right edge.
    void ChooseItem(int item) {
        script::Click(script::Button::Left, ScreenWidth - 20, CursorY - 32 + 38 + 21 * (item - 1));
    }
};

TEST_F(ReliefFilterMenuTest, AFilterThatWritesNoReliefLeavesTheWorkingReliefAsItWas) {
    CursorX = ScreenWidth;
    CursorY = 300;
    // The curvature limit writes nothing for a relief of fewer than 3 rows.
    test::WriteReliefFile("RELAR0.TMR", test::Relief16Header(2, 3, 0, 50), {0, 10, 20, 30, 40, 50});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("RELAR0.TMR"));
    ChooseItem(6);
    script::TypeChar('\r');  // the percentage as proposed
    CommandCode = kReliefFilterCommand;
    EXPECT_TRUE(RunReliefCommand(kReliefFilterCommand));
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), before);
}

TEST_F(ReliefFilterMenuTest, TheToolShapeOffsetRefusesAFloatRelief) {
    FloatReliefMode = 1;
    ReliefFileName = "SRELAR0.TMR";
    test::WriteFloatReliefFile("SRELAR0.TMR", test::FloatReliefHeader(2, 2, 0, 1), {0, 1, 1, 0});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("SRELAR0.TMR"));
    CursorX = ScreenWidth;
    CursorY = 300;
    ChooseItem(7);
    script::PushBoxAnswer(platform::IDOK);
    CommandCode = kReliefFilterCommand;
    EXPECT_TRUE(RunReliefCommand(kReliefFilterCommand));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("16"), std::string::npos) << script::BoxesShown()[0].text;
    EXPECT_EQ(test::ReadFileBytes(Path("SRELAR0.TMR")), before);
}

TEST_F(ReliefFilterMenuTest, AFailedCutterCorrectionPutsTheReliefBack) {
    WriteWork();
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("RELAR0.TMR"));
    TCutterFilterSettings s{};
    s.Size = 0.5f;
    s.Shape = 1;
    s.Mode = 2;
    // A relief file the offset cannot read (a header naming rows it lacks) fails the chain.
    test::WriteReliefFile("RELAR0.TMR", test::Relief16Header(30, 3, 0, 90), {0, 10, 20});
    const std::vector<uint8_t> broken = test::ReadFileBytes(Path("RELAR0.TMR"));
    script::PushBoxAnswer(platform::IDOK);
    RunCutterCorrection(s);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), broken);
    EXPECT_EQ(WorkspaceMode, 1);
    (void)before;
}

// Item 8 with a ball of 0.5 mm on a random relief of 200 x 150 cells of 0.05 mm against
// scipy.ndimage.grey_closing with the ball as structure, within one Z step, on every cell
// at least one ball radius inside the edges (at the edges the filter's border at the
// lowest height and scipy's edge rule differ); at the edges the closing never lies below
// the relief.
TEST_F(ReliefFilterMenuTest, TheCutterCorrectionIsTheGreyClosingWithTheBall) {
    const std::string python = test::SystemPython();
    if (python.empty()) GTEST_SKIP() << "no python3";
    const uint16_t columns = 200, rows = 150;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> height(0, 400);
    std::vector<int16_t> cells(static_cast<size_t>(columns) * rows);
    for (int16_t& c : cells) c = static_cast<int16_t>(height(random));
    TReliefHeader h = test::Relief16Header(rows, columns, 0, 400);
    h.CellSizeX = h.CellSizeY = 0.05f;
    h.ZStep = 0.005f;
    test::WriteReliefFile(Path("RELAR0.TMR"), h, cells);
    test::WriteReliefFile(Path("INPUT.TMR"), h, cells);
    TCutterFilterSettings s{};
    s.Size = 0.5f;
    s.Shape = 1;
    s.Mode = 2;
    ASSERT_TRUE(RunCutterCorrection(s));
    const std::string script = R"(
import sys, numpy as np
from scipy import ndimage
raw = open(sys.argv[1], 'rb').read()
cells = np.frombuffer(raw[128:], dtype='<i2').reshape(150, 200).astype(float) * 0.005
r = 10  # ball radius in cells of 0.05 mm
y, x = np.mgrid[-r:r + 1, -r:r + 1]
d2 = (x * x + y * y).astype(float)
inside = d2 <= r * r
ball = np.where(inside, np.sqrt(np.maximum(r * r - d2, 0)) * 0.05, -np.inf)
out = ndimage.grey_closing(cells, structure=np.where(inside, ball, 0), footprint=inside, mode='nearest')
np.asarray(out / 0.005, dtype='<f8').tofile(sys.argv[2])
)";
    test::WriteFileText(Path("closing.py"), script);
    const test::ToolRun run = test::RunTool({python, Path("closing.py"), Path("INPUT.TMR"), Path("closing.bin")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("closing.bin"));
    ASSERT_EQ(bytes.size(), cells.size() * 8);
    const std::vector<int16_t> ours = test::ReadReliefCells(Path("RELAR0.TMR"));
    const TReliefHeader out = test::ReadHeaderBytes(Path("RELAR0.TMR"));
    ASSERT_EQ(ours.size(), cells.size());
    int worse = 0, below = 0;
    constexpr int r = 10;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const size_t i = static_cast<size_t>(row) * columns + column;
            double want = 0;
            std::memcpy(&want, bytes.data() + i * 8, 8);
            const double steps = (ours[i] * static_cast<double>(out.ZStep) + out.OriginZ - h.OriginZ) / h.ZStep;
            if (steps < cells[i] - 1.0) ++below;
            const bool inner = row >= r && row < rows - r && column >= r && column < columns - r;
            if (inner && std::fabs(steps - want) > 1.0) ++worse;
        }
    }
    EXPECT_EQ(worse, 0);
    EXPECT_EQ(below, 0);
}

}  // namespace
}  // namespace zevo

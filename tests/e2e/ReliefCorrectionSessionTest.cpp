// A whole-program session of the relief corrections: relief command 1719 levels a swept
// height range of the working relief (its first item, the sweep with the left button held,
// the level dialog accepted as it opens), then relief command 1713 smooths with a scripted
// stroke of 2 x 2 mean blocks. numpy then computes both from the relief written at the
// start and reads "RELAR0.TMR" with the expected cells and "RELAR0.BAK" with the relief
// before the stroke.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "relief/ReliefLevelling.h"
#include "relief/ReliefSmoothing.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

constexpr uint16_t kRows = 6, kColumns = 8;
constexpr float kOriginX = 20.0f, kOriginY = 20.0f;
std::string g_folder;
bool g_levelled = false, g_smoothed = false;

int X(int column) { return test::ScreenXOf(kOriginX + static_cast<float>(column)); }
int Y(int row) { return test::ScreenYOf(kOriginY + static_cast<float>(kRows - 1 - row)); }

std::vector<int16_t> StartCells() {
    std::vector<int16_t> cells(kRows * kColumns);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>((i * 38) % 200);  // even: the level is a whole step
    return cells;
}

void PlaySession() {
    TReliefHeader h = test::Relief16Header(kRows, kColumns, 0, 199);
    h.OriginX = kOriginX;
    h.OriginY = kOriginY;
    h.CellSizeX = h.CellSizeY = 1.0f;
    test::WriteReliefFile(g_folder + "RELAR0.TMR", h, StartCells());

    // 1719, item 1: the sweep over row 1 from column 1 to 4 with the left button held,
    // entered at column 0 (not taken); the dialog accepted with F1.
    CursorX = 300;
    CursorY = 300;
    script::Click(Button::Left, CursorX + 30, CursorY - 32 + 38);
    script::MoveMouse(X(0), Y(1));
    script::MouseDown(Button::Left, X(0), Y(1));
    for (int c = 1; c <= 4; ++c) script::MoveMouse(X(c), Y(1));
    script::MouseUp(Button::Left, X(4), Y(1));
    script::Click(Button::Right, X(4), Y(1));
    script::PressKey(platform::VK_F1);
    CommandCode = kReliefFillCommand;
    g_levelled = RunReliefCommand(kReliefFillCommand);

    // 1713: the mean of 2 x 2 blocks, a stroke along row 3 over columns 2, 3 and 4.
    CursorX = 300;
    CursorY = 300;
    script::Click(Button::Left, CursorX + 30, CursorY - 32 + 38);
    script::MoveMouse(X(2), Y(3));
    script::MouseDown(Button::Left, X(2), Y(3));
    script::MoveMouse(X(3), Y(3));
    script::MoveMouse(X(4), Y(3));
    script::MouseUp(Button::Left, X(4), Y(3));
    script::Click(Button::Right, X(4), Y(3));
    CommandCode = kReliefSmoothingCommand;
    g_smoothed = RunReliefCommand(kReliefSmoothingCommand);
}

class ReliefCorrectionSessionTest : public test::ProgramFolderTest {};

TEST_F(ReliefCorrectionSessionTest, ASweptRangeIsLevelledAndAStrokeSmoothsIt) {
    g_folder = Folder();
    g_levelled = g_smoothed = false;
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_TRUE(g_levelled);
    EXPECT_TRUE(g_smoothed);

    std::vector<uint8_t> start(StartCells().size() * 2);
    const std::vector<int16_t> cells = StartCells();
    std::memcpy(start.data(), cells.data(), start.size());
    test::WriteFileBytes(Path("start.raw"), start);
    const std::string script =
        "import sys, numpy\n"
        "rows, cols = 6, 8\n"
        "start = numpy.fromfile(sys.argv[1], '<i2').reshape(rows, cols).astype(numpy.int32)\n"
        "def cells(name):\n"
        "    return numpy.fromfile(name, '<i2')[64:].reshape(rows, cols).astype(numpy.int32)\n"
        "swept = start[1, 1:5]\n"
        "lo, hi = swept.min(), swept.max()\n"
        "level = (lo + hi) // 2\n"
        "levelled = numpy.where((start >= lo) & (start <= hi), level, start)\n"
        "smoothed = levelled.copy()\n"
        "for c in (2, 3, 4):\n"
        "    v, w = c - 1, 3 - 1\n"
        "    block = smoothed[w:w + 2, v:v + 2]\n"
        "    block[:, :] = int(block.sum() / 4)\n"
        "bak, tmr = cells(sys.argv[2]), cells(sys.argv[3])\n"
        "assert (bak == levelled).all(), (bak, levelled)\n"
        "assert (tmr == smoothed).all(), (tmr, smoothed)\n"
        "assert (tmr != levelled).any() and (levelled != start).any()\n"
        "print('ok')\n";
    const test::ToolRun run = test::RunTool(
        {test::SystemPython(), "-c", script, Path("start.raw"), Path("RELAR0.BAK"), Path("RELAR0.TMR")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

}  // namespace
}  // namespace zevo

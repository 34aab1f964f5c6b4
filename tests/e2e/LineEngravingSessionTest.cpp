// A whole-program session of the line engraving: the program starts with a plate of
// 200 x 100 mm; command 1715 makes a new relief of 0.25 mm cells on layer 3. Command 1743,
// through the relief-command entry, draws a line by positions: the first point, a click,
// F3 twice (ZAkt 0.2 -> 0.3), a click and the right button as the last point; the line is
// stored with its property and engraved near it only. Command 1731 rebuilds the relief
// from the function list: it equals the relief before byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "relieftools/LineEngravingTool.h"
#include "support/ReliefSession.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ViewTransform.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
int g_checks = 0;

int16_t RawAt(const std::vector<int16_t>& cells, float x, float y) {
    return cells[(400 - static_cast<size_t>(std::lround(y * 4))) * 801 + static_cast<size_t>(std::lround(x * 4))];
}

void PlaySession() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    test::MakeReliefBySize("0.25", "5", "3");
    SetViewWindow(PlateRect);
    TProfileSettings settings = ReadLineSettings();
    KindOf(settings) = kLineByPositions;
    WriteLineSettings(settings);
    const std::vector<int16_t> empty = test::ReadReliefCells(g_folder + kReliefWorkFile);

    test::ClickWorld(50, 50);
    test::ClickWorld(100, 50);
    script::PressKey(platform::VK_F1 + 2);  // F3 twice
    script::PressKey(platform::VK_F1 + 2);
    test::ClickWorld(100, 70);
    test::ClickWorld(150, 70, script::Button::Right);
    CommandCode = kLineEngravingCommand;
    EXPECT_TRUE(RunReliefCommand(kLineEngravingCommand));
    ++g_checks;

    const std::vector<TVectorRecord> line = test::ReadRecordFile(g_folder + "Layer3.TMP");
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(+line[0].Op, 11);
    const float heights[4] = {0.2f, 0.2f, 0.3f, 0.3f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(+line[i + 1].Op, 12) << i;
        EXPECT_NEAR(line[i + 1].Z, heights[i], 1e-5) << i;
    }
    EXPECT_EQ(GetPropertyOpCode(DecodePropertyNumber(line[0].Z)), kLineEngravingOp);
    const std::vector<uint8_t> engraved = test::ReadFileBytes(g_folder + kReliefWorkFile);
    {
        const std::vector<int16_t> cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
        EXPECT_NE(RawAt(cells, 75, 50), RawAt(empty, 75, 50)) << "on the line";
        EXPECT_NE(RawAt(cells, 125, 70), RawAt(empty, 125, 70)) << "on the line";
        for (const auto& [x, y] : {std::pair{20.0f, 20.0f}, std::pair{180.0f, 90.0f}, std::pair{75.0f, 80.0f}})
            EXPECT_EQ(RawAt(cells, x, y), RawAt(empty, x, y)) << "far from the line at " << x << ", " << y;
    }

    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    ++g_checks;
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), engraved);
}

class LineEngravingSessionTest : public test::ProgramFolderTest {};

TEST_F(LineEngravingSessionTest, ALineDrawnByPositionsIsStoredEngravedAndRebuiltByteForByte) {
    g_folder = Folder();
    g_checks = 0;
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_EQ(g_checks, 2);
}

}  // namespace
}  // namespace zevo

#include "relief/ReliefCommandEntry.h"

#include <gtest/gtest.h>

#include "core/ProgramState.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefHooks.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

int Runs = 0;
void CountRun() { ++Runs; }

class ReliefCommandEntryTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        RegisterReliefHooks();
        test::ProgramFolderTest::TearDown();
    }
};

// 1762 runs the routine in the cell RunReliefLimitsHook; an empty cell runs nothing and
// says that the command is not available.
TEST_F(ReliefCommandEntryTest, AFilledCellRunsItsRoutineAndAnEmptyOneIsNotAvailable) {
    Runs = 0;
    RunReliefLimitsHook = &CountRun;
    EXPECT_TRUE(HasReliefCommandRoutine(1762));
    EXPECT_TRUE(RunReliefCommand(1762));
    EXPECT_EQ(Runs, 1);
    EXPECT_TRUE(script::BoxesShown().empty());

    RunReliefLimitsHook = nullptr;
    EXPECT_FALSE(HasReliefCommandRoutine(1762));
    CommandCode = 1762;
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(RunReliefCommand(1762));
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

// A code in no row of the relief workspace's table is no relief command.
TEST_F(ReliefCommandEntryTest, ACodeInNoRowIsNotAvailable) {
    CommandCode = 1799;
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(HasReliefCommandRoutine(1799));
    EXPECT_FALSE(RunReliefCommand(1799));
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

}  // namespace
}  // namespace zevo

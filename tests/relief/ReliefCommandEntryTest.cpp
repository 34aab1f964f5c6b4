#include "relief/ReliefCommandEntry.h"

#include <gtest/gtest.h>

#include "core/ProgramState.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

int Runs = 0;
void CountRun() { ++Runs; }

class ReliefCommandEntryTest : public test::ProgramFolderTest {};

TEST_F(ReliefCommandEntryTest, ARegisteredCodeRunsItsRoutineAndAMissingOneIsNotAvailable) {
    Runs = 0;
    RegisterReliefCommand(1799, &CountRun);
    EXPECT_TRUE(IsReliefCommandRegistered(1799));
    EXPECT_TRUE(RunReliefCommand(1799));
    EXPECT_EQ(Runs, 1);
    EXPECT_TRUE(script::BoxesShown().empty());

    RegisterReliefCommand(1799, nullptr);
    EXPECT_FALSE(IsReliefCommandRegistered(1799));
    CommandCode = 1799;
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(RunReliefCommand(1799));
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

}  // namespace
}  // namespace zevo

// Raw print jobs: through CUPS a queue that does not exist fails cleanly, and the
// simulated queue the other tests use takes the file's bytes as they are.
#include "platform/RawPrintQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace zevo::platform {
namespace {

class RawPrintQueueTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        StopSimulatingRawPrintQueue();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(RawPrintQueueTest, AQueueThatDoesNotExistFailsThroughCups) {
    test::WriteFileText(Path("JOB.PRN"), "IN;PU0,0;");
    EXPECT_FALSE(PrintFileRaw("Roland ZevoTestNoSuchQueue", Path("JOB.PRN"), "JOB.PRN"));
}

TEST_F(RawPrintQueueTest, TheSimulatedQueueRecordsJobsUntilStopped) {
    const std::vector<uint8_t> bytes = {0x00, 0xFF, '\r', '\n', 0x1A};
    test::WriteFileBytes(Path("JOB.PRN"), bytes);
    SimulateRawPrintQueue({"Cutter"});
    EXPECT_TRUE(PrintFileRaw("Cutter", Path("JOB.PRN"), "JOB.PRN"));
    EXPECT_TRUE(PrintFileRaw("Cutter", Path("JOB.PRN"), "again"));
    ASSERT_EQ(SimulatedRawJobs().size(), 2u);
    EXPECT_EQ(SimulatedRawJobs()[0].bytes, bytes);
    EXPECT_EQ(SimulatedRawJobs()[1].title, "again");
    StopSimulatingRawPrintQueue();
    EXPECT_TRUE(SimulatedRawJobs().empty());
}

}  // namespace
}  // namespace zevo::platform

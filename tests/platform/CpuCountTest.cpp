#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "core/HelperThreads.h"
#include "platform/SystemInfo.h"

namespace zevo::platform {

using zevo::HelperPool;
using zevo::HelperThreads;
namespace {

TEST(CpuCountTest, TheQuotaOfACpuMaxLineIsRoundedUpToWholeCpus) {
    const struct {
        const char* line;
        unsigned cpus;
    } cases[] = {
        {"200000 100000", 2}, {"150000 100000", 2}, {"50000 100000", 1}, {"100000 100000", 1},
        {"max 100000", 0},    {"", 0},              {"junk", 0},         {"100000 0", 0},
        {"0 100000", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CpuQuotaOfCpuMax(c.line), c.cpus) << '"' << c.line << '"';
}

TEST(CpuCountTest, TheRunningCountIsTheFourthFieldOfTheLoadLine) {
    const struct {
        const char* line;
        unsigned running;
    } cases[] = {
        {"0.52 0.58 0.59 3/467 12345\n", 3}, {"12.00 9.57 7.97 11/203 20485", 11}, {"0.00 0.00 0.00 1/1 1", 1},
        {"0.52  0.58 0.59 3/467 12345", 3},   {"0.52 0.58 0.59", 0},                {"0.52 0.58 0.59 x/467 1", 0},
        {"0.52 0.58 0.59 3 1", 0},            {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RunnableOfLoadavg(c.line), c.running) << '"' << c.line << '"';
    // This thread is running while it asks.
    EXPECT_GE(RunnableThreadCount(), 1u);
}

// A process pinned to two CPUs of a larger machine is given two, whatever
// the machine has.
TEST(CpuCountTest, APinnedProcessCountsOnlyTheCpusItMayUse) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "the test runs on one CPU";
    const unsigned all = UsableCpuCount();
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const unsigned pinned = UsableCpuCount();
    // A pool of helpers made now parks a helper for each of them but the caller's, and a
    // computation on every usable CPU runs on the caller and those helpers, adding none.
    auto pool = std::make_unique<HelperPool>();
    const long long parked = pool->Threads();
    std::mutex lock;
    std::set<std::thread::id> threads{std::this_thread::get_id()};
    HelperThreads helpers = pool->Start(UsableCpuCount(), [&](long long) {
        std::lock_guard<std::mutex> hold(lock);
        threads.insert(std::this_thread::get_id());
    });
    helpers.Join();
    const long long afterwards = pool->Threads();
    pool.reset();
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(pinned, std::min(2u, all));
    EXPECT_GE(all, pinned);
    EXPECT_EQ(parked, static_cast<long long>(pinned) - 1);
    EXPECT_EQ(afterwards, parked);
    EXPECT_EQ(threads.size(), pinned);
}

}  // namespace
}  // namespace zevo::platform

#include "core/HelperThreads.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace zevo {
namespace {

using namespace std::chrono_literals;

// Jobs run on the calling thread so far: a thread that is used again counts on.
thread_local int jobsOnThisThread = 0;

// Runs f on a thread of its own and fails when it has not ended within a minute (the pool
// is then left as it is: a hung helper cannot be joined).
template <class F>
bool EndsWithinAMinute(F f) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([f, done] {
        f();
        done->set_value();
    }).detach();
    return ended.wait_for(60s) == std::future_status::ready;
}

TEST(HelperThreadsTest, EveryHelperRunsItsIndexOnceOnAThreadOfItsOwnAndJoinWaitsForIt) {
    HelperPool pool(3);
    std::mutex lock;
    std::map<long long, int> runs;
    std::set<std::thread::id> threads;
    std::atomic<int> finished{0};
    HelperThreads helpers = pool.Start(4, [&](long long index) {
        {
            std::lock_guard<std::mutex> hold(lock);
            ++runs[index];
            threads.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(20ms);
        ++finished;
    });
    EXPECT_EQ(helpers.size(), 3);
    JoinHelperThreads(helpers);
    EXPECT_EQ(finished.load(), 3) << "the join returned before every helper had finished";
    EXPECT_EQ(runs, (std::map<long long, int>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    for (const long long count : {-1LL, 0LL, 1LL}) {
        HelperThreads none = pool.Start(count, [&](long long) { ++finished; });
        none.Join();
        EXPECT_EQ(none.size(), 0) << count;
    }
    EXPECT_EQ(finished.load(), 3);
}

// The process's helpers stay parked between computations: a computation after the first
// runs on threads that ran one before, and no thread is added for a computation no larger.
TEST(HelperThreadsTest, TheProcesssHelpersAreUsedAgainByTheNextComputation) {
    std::atomic<int> mostJobs{0};
    auto compute = [&] {
        HelperThreads helpers = StartHelperThreads(3, [&](long long) {
            const int jobs = ++jobsOnThisThread;
            for (int seen = mostJobs.load(); jobs > seen && !mostJobs.compare_exchange_weak(seen, jobs);) {
            }
        });
        JoinHelperThreads(helpers);
    };
    compute();
    const long long threads = HelperPool::Shared().Threads();
    EXPECT_GE(threads, 2);
    for (int i = 0; i < 20; ++i) compute();
    EXPECT_GT(mostJobs.load(), 1) << "every computation ran on new threads";
    EXPECT_EQ(HelperPool::Shared().Threads(), threads);
}

TEST(HelperThreadsTest, AComputationLargerThanThePoolGetsTheHelpersItAsksFor) {
    HelperPool pool(1);
    std::mutex lock;
    std::set<std::thread::id> threads;
    HelperThreads helpers = pool.Start(4, [&](long long) {
        std::this_thread::sleep_for(10ms);
        std::lock_guard<std::mutex> hold(lock);
        threads.insert(std::this_thread::get_id());
    });
    helpers.Join();
    EXPECT_EQ(threads.size(), 3u);
    EXPECT_EQ(pool.Threads(), 3);
}

// A computation started while the helpers are busy (here from a helper itself) is not held
// up waiting for them: it gets the parked helpers there are, or none, and its caller works.
TEST(HelperThreadsTest, AComputationStartedFromAHelperEndsWithTheHelpersThereAre) {
    auto* pool = new HelperPool(2);
    std::atomic<int> inner{0}, outer{0};
    const bool ended = EndsWithinAMinute([pool, &inner, &outer] {
        HelperThreads helpers = pool->Start(3, [&](long long) {
            HelperThreads nested = pool->Start(3, [&](long long) { ++inner; });
            ++inner;  // the helper's own share
            nested.Join();
            ++outer;
        });
        helpers.Join();
    });
    ASSERT_TRUE(ended) << "a computation started from a helper waited for a busy helper";
    EXPECT_EQ(outer.load(), 2);
    EXPECT_GE(inner.load(), 2);
    EXPECT_EQ(pool->Threads(), 2) << "helpers were added for the busy ones";
    delete pool;
}

// A forked child has none of the parent's threads: its computations must not be handed to
// helpers that exist only in the parent.
TEST(HelperThreadsDeathTest, AForkedChildComputesWithItsOwnHelpers) {
    HelperThreads warm = StartHelperThreads(3, [](long long) {});
    warm.Join();
    // Every helper of the pool runs once, so that none is still starting when the test
    // forks: a thread starting allocates, and a child forked from a sanitizer build while
    // another thread holds the sanitizer's allocator finds it locked for good.
    HelperThreads all = StartHelperThreads(HelperPool::Shared().Threads() + 1, [](long long) {});
    all.Join();
    EXPECT_EXIT(
        {
            alarm(10);  // a hang ends the child by SIGALRM
            std::atomic<int> ran{0};
            HelperThreads helpers = StartHelperThreads(3, [&](long long) { ++ran; });
            helpers.Join();
            std::_Exit(ran.load() == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zevo

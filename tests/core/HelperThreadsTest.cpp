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

// ---- HelperCrew ----------------------------------------------------------------------------

// Waits until done() holds; false after a minute.
template <class Done>
bool WithinAMinute(Done done) {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(100us);
    }
    return true;
}

// The work of a crew in the tests: each call counted by the thread making it.
struct CrewWork {
    std::mutex lock;
    std::map<std::thread::id, int> calls;
    int Threads() {
        std::lock_guard<std::mutex> hold(lock);
        return static_cast<int>(calls.size());
    }
    int Calls() {
        std::lock_guard<std::mutex> hold(lock);
        int all = 0;
        for (const auto& [thread, n] : calls) all += n;
        return all;
    }
    void Count() {
        std::lock_guard<std::mutex> hold(lock);
        ++calls[std::this_thread::get_id()];
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(lock);
        calls.clear();
    }
};

TEST(HelperCrewTest, TheHelpersOfAComputationWorkWhenItIsAnnouncedAndNotAfterItsEnd) {
    CrewWork work;
    HelperCrew crew([&] { work.Count(); });
    EXPECT_EQ(crew.Begin(3), 3);
    EXPECT_EQ(crew.Threads(), 3);
    ASSERT_TRUE(WithinAMinute([&] { return work.Threads() == 3; })) << "not every helper was given the work";
    // An announcement reaches helpers spinning and helpers asleep alike.
    ASSERT_TRUE(WithinAMinute([&] { return crew.Awake() == 0; })) << "the helpers kept spinning";
    int before = work.Calls();
    crew.Announce();
    ASSERT_TRUE(WithinAMinute([&] { return work.Calls() >= before + 3; }));
    before = work.Calls();
    crew.Announce();
    ASSERT_TRUE(WithinAMinute([&] { return work.Calls() >= before + 3; }));

    crew.End();
    std::this_thread::sleep_for(20ms);  // a helper in the middle of a call comes back
    before = work.Calls();
    crew.Announce();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(work.Calls(), before) << "a helper worked after the computation had ended";

    // A smaller computation uses the first helpers only.
    work.Clear();
    EXPECT_EQ(crew.Begin(1), 1);
    ASSERT_TRUE(WithinAMinute([&] { return work.Threads() == 1; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(work.Threads(), 1);
    crew.End();
}

// The caller never waits for a helper: one held inside its work holds up neither the end
// of its computation nor the next one, which the other helpers work for.
TEST(HelperCrewTest, AHelperThatDoesNotComeBackHoldsUpNoComputation) {
    std::atomic<bool> release{false};
    std::atomic<int> held{0};
    CrewWork work;
    HelperCrew crew([&] {
        work.Count();
        int none = 0;
        if (held.compare_exchange_strong(none, 1))
            while (!release.load()) std::this_thread::sleep_for(100us);
    });
    const bool ended = EndsWithinAMinute([&] {
        crew.Begin(2);
        ASSERT_TRUE(WithinAMinute([&] { return held.load() == 1 && work.Threads() == 2; }));
        crew.End();
        const int before = work.Calls();
        crew.Begin(2);
        ASSERT_TRUE(WithinAMinute([&] { return work.Calls() > before; })) << "the free helper did not work";
        crew.End();
    });
    ASSERT_TRUE(ended) << "the caller waited for a helper";
    release = true;
}

// A forked child has none of the parent's threads: its crew starts helpers of its own.
TEST(HelperCrewDeathTest, AForkedChildStartsHelpersOfItsOwn) {
    std::atomic<int> calls{0};
    static HelperCrew* crew = nullptr;
    crew = new HelperCrew([&] { ++calls; });
    crew->Begin(2);
    ASSERT_TRUE(WithinAMinute([&] { return calls.load() >= 2; }));
    crew->End();
    // No helper is spinning when the child is forked (see AForkedChildComputesWithItsOwnHelpers).
    ASSERT_TRUE(WithinAMinute([&] { return crew->Awake() == 0; }));
    EXPECT_EXIT(
        {
            alarm(10);  // a hang ends the child by SIGALRM
            calls = 0;
            crew->Begin(2);
            const bool worked = WithinAMinute([&] { return calls.load() >= 2; });
            crew->End();
            delete crew;  // joins the child's helpers, not the parent's
            std::_Exit(worked ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    delete crew;
}

}  // namespace
}  // namespace zevo

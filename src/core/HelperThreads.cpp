#include "core/HelperThreads.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/SystemInfo.h"

namespace zevo {

// One parked thread: it waits for a job, runs work(index) and parks again.
struct HelperPool::Helper {
    std::thread thread;
    std::condition_variable wake;
    std::shared_ptr<HelperThreads::Job> job;  // set while given work; under the pool's lock
    long long index = 0;
    bool quit = false;
};

HelperThreads& HelperThreads::operator=(HelperThreads&& other) noexcept {
    if (this != &other) {
        Join();
        job_ = std::move(other.job_);
        helpers_ = std::exchange(other.helpers_, 0);
    }
    return *this;
}

void HelperThreads::Join() {
    if (!job_) return;
    {
        std::unique_lock<std::mutex> hold(job_->lock);
        job_->finished.wait(hold, [this] { return job_->running == 0; });
    }
    job_.reset();
}

HelperPool::HelperPool(long long helpers) {
    if (helpers < 0) helpers = static_cast<long long>(std::max(platform::UsableCpuCount(), 1u)) - 1;
    helpers = std::min(helpers, kMostHelpers);
    std::lock_guard<std::mutex> hold(lock_);
    for (long long i = 0; i < helpers && Add(); ++i) {
    }
}

HelperPool::~HelperPool() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const std::unique_ptr<Helper>& h : helpers_) h->quit = true;
    }
    for (const std::unique_ptr<Helper>& h : helpers_) {
        h->wake.notify_one();
        h->thread.join();
    }
}

HelperPool& HelperPool::Shared() {
    static HelperPool pool;
    // After a fork the child has none of the parent's threads: there the pool forgets its
    // helpers and starts again with none. Their objects are kept (reachable, never
    // destroyed: a thread object of a thread that is not there cannot be joined).
    static std::vector<std::unique_ptr<Helper>>* const forsaken = new std::vector<std::unique_ptr<Helper>>;
    static const bool watched = [] {
        pthread_atfork([] { pool.lock_.lock(); }, [] { pool.lock_.unlock(); },
                       [] {
                           for (std::unique_ptr<Helper>& h : pool.helpers_) forsaken->push_back(std::move(h));
                           pool.helpers_.clear();
                           pool.parked_.clear();
                           pool.lock_.unlock();
                       });
        return true;
    }();
    static_cast<void>(watched);
    return pool;
}

bool HelperPool::Add() {
    auto helper = std::make_unique<Helper>();
    Helper* h = helper.get();
    try {
        h->thread = std::thread([this, h] { Run(*h); });
    } catch (const std::system_error&) {
        return false;
    }
    helpers_.push_back(std::move(helper));
    parked_.push_back(h);
    return true;
}

long long HelperPool::Threads() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<long long>(helpers_.size());
}

HelperThreads HelperPool::Start(long long count, std::function<void(long long)> work) {
    HelperThreads started;
    if (count <= 1) return started;
    auto job = std::make_shared<HelperThreads::Job>();
    job->work = std::move(work);
    std::vector<Helper*> given;
    {
        std::lock_guard<std::mutex> hold(lock_);
        const long long wanted = std::min(count - 1, kMostHelpers);
        // Helpers are added up to the number asked for, not for helpers that are busy.
        while (static_cast<long long>(helpers_.size()) < wanted && Add()) {
        }
        const long long n = std::min<long long>(wanted, static_cast<long long>(parked_.size()));
        job->running = n;
        for (long long i = 1; i <= n; ++i) {
            Helper* h = parked_.back();
            parked_.pop_back();
            h->job = job;
            h->index = i;
            given.push_back(h);
        }
    }
    for (Helper* h : given) h->wake.notify_one();
    started.job_ = std::move(job);
    started.helpers_ = static_cast<long long>(given.size());
    return started;
}

void HelperPool::Run(Helper& helper) {
    std::unique_lock<std::mutex> hold(lock_);
    while (true) {
        helper.wake.wait(hold, [&helper] { return helper.job || helper.quit; });
        if (!helper.job) return;
        std::shared_ptr<HelperThreads::Job> job = std::move(helper.job);
        const long long index = helper.index;
        hold.unlock();
        job->work(index);
        // Parked again before the job is told, so that a computation started right after
        // the join finds every helper of this one parked.
        hold.lock();
        parked_.push_back(&helper);
        hold.unlock();
        // The helper lets go of the job before it tells: the caller's Join keeps the job
        // until the last helper has told, so the job is always freed on the caller's
        // thread. A helper that freed it would still be in the allocator when the
        // caller, back from Join, may fork; a child forked then can find the allocator
        // locked for good (the sanitizers' allocator has no fork handling).
        HelperThreads::Job* const done = job.get();
        job.reset();
        {
            std::lock_guard<std::mutex> told(done->lock);
            if (--done->running == 0) done->finished.notify_all();
        }
        hold.lock();
    }
}

// ---- HelperCrew ---------------------------------------------------------------------------

HelperCrew::~HelperCrew() {
    ForgetThreadsAfterFork();
    stop_.store(true, std::memory_order_seq_cst);
    wake_.fetch_add(1, std::memory_order_seq_cst);
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void HelperCrew::ForgetThreadsAfterFork() {
    if (threads_.empty() || owner_ == getpid()) return;
    // The objects are kept (reachable, never destroyed): a thread object of a thread that
    // is not there cannot be joined.
    static auto* const forsaken = new std::vector<std::thread>;
    for (std::thread& thread : threads_) forsaken->push_back(std::move(thread));
    threads_.clear();
    sleepers_.store(0, std::memory_order_relaxed);
    helpers_.store(0, std::memory_order_relaxed);
}

int HelperCrew::Begin(int count) {
    ForgetThreadsAfterFork();
    if (threads_.empty()) owner_ = getpid();
    while (threads_.size() < static_cast<size_t>(count)) {
        const int index = static_cast<int>(threads_.size());
        try {
            threads_.emplace_back([this, index] { Run(index); });
        } catch (const std::system_error&) {
            break;
        }
    }
    const int helpers = std::clamp(count, 0, static_cast<int>(threads_.size()));
    helpers_.store(helpers, std::memory_order_release);
    Announce();
    return helpers;
}

void HelperCrew::Announce() {
    wake_.fetch_add(1, std::memory_order_seq_cst);
    // A helper counts itself asleep before it looks at wake_ for the last time.
    if (sleepers_.load(std::memory_order_seq_cst) > 0) wake_.notify_all();
}

int HelperCrew::Awake() const {
    return std::max(0, static_cast<int>(threads_.size()) - sleepers_.load(std::memory_order_relaxed));
}

void HelperCrew::Run(int index) {
    uint32_t seen = wake_.load(std::memory_order_acquire);
    while (!stop_.load(std::memory_order_acquire)) {
        if (index < helpers_.load(std::memory_order_acquire)) work_();
        uint32_t now = wake_.load(std::memory_order_acquire);
        if (now == seen) {
            const auto until = std::chrono::steady_clock::now() + kSpinTime;
            for (int spin = 1; now == seen; ++spin) {
                SpinPause();
                now = wake_.load(std::memory_order_acquire);
                if (spin % 64 == 0 && std::chrono::steady_clock::now() > until) break;
            }
        }
        if (now == seen) {
            sleepers_.fetch_add(1, std::memory_order_seq_cst);
            wake_.wait(seen, std::memory_order_seq_cst);
            sleepers_.fetch_sub(1, std::memory_order_relaxed);
            now = wake_.load(std::memory_order_acquire);
        }
        seen = now;
    }
}

}  // namespace zevo

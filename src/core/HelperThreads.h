// Helper threads for work that a calling thread shares out: the caller starts them, works
// itself, and joins them.
#pragma once

#include <system_error>
#include <thread>
#include <vector>

namespace zevo {

// Starts helpers 1 .. count - 1, each running work(index). When the system gives no more
// threads, fewer are started and those there are share the work; the caller joins them.
template <class Work>
std::vector<std::thread> StartHelperThreads(long long count, Work work) {
    std::vector<std::thread> helpers;
    for (long long i = 1; i < count; ++i) {
        try {
            helpers.emplace_back([work, i] { work(i); });
        } catch (const std::system_error&) {
            break;
        }
    }
    return helpers;
}

inline void JoinHelperThreads(std::vector<std::thread>& helpers) {
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace zevo

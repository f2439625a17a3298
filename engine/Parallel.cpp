#include "engine/Parallel.h"

#include <thread>
#include <vector>

namespace engine {

int HardwareThreads() {
    if constexpr (!THREADS) return 1;
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}

void RunParallel(size_t count, const std::function<void(size_t)>& work) {
    if (count == 0) return;
    if constexpr (!THREADS) {
        for (size_t i = 0; i < count; ++i) work(i);
    } else {
        std::vector<std::thread> helpers;
        helpers.reserve(count - 1);
        for (size_t i = 1; i < count; ++i) helpers.emplace_back([&work, i] { work(i); });
        work(0);
        for (auto& helper : helpers) helper.join();
    }
}

}  // namespace engine

/*
 * Finds how many threads the process can run at once and spreads indexed work over one thread per
 * index, joining them before returning.
 */
#include "engine/Parallel.h"

#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {

int HardwareThreads() {
    if constexpr (!THREADS) return 1;
#if defined(__linux__)
    // The cores this process may run on (`taskset`, a container's share), not all the machine's.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
#endif
    const unsigned n = std::thread::hardware_concurrency();
    // The standard library may answer 0 when the number is unknown.
    return n == 0 ? 1 : int(n);
}

void RunParallel(size_t count, const std::function<void(size_t)>& work) {
    if (count == 0) return;
    if constexpr (!THREADS) {
        for (size_t i = 0; i < count; ++i) work(i);
    } else {
        std::vector<std::thread> helpers;
        // The early return for 0 keeps this unsigned subtraction from wrapping.
        helpers.reserve(count - 1);
        for (size_t i = 1; i < count; ++i) helpers.emplace_back([&work, i] { work(i); });
        work(0);
        for (auto& helper : helpers) helper.join();
    }
}

}  // namespace engine

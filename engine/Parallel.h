#pragma once

#include <cstddef>
#include <functional>

// The one way the engine and the game share work out among threads. The browser build has a
// single thread (a page needs no cross-origin isolation then): there the same calls run the work
// in order on the calling thread, so every caller gives the same result either way.
namespace engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool THREADS = false;
#else
inline constexpr bool THREADS = true;
#endif

// Threads the machine runs at once (1 where there are none to start).
int HardwareThreads();

// Runs work(0) to work(count - 1), work(0) on this thread and each other on a thread of its own,
// and returns when all have finished. Without threads: one after another, in order, on this one.
void RunParallel(size_t count, const std::function<void(size_t)>& work);

}  // namespace engine

#include "Core/Singleton.h"

#include <vector>

namespace Core {

namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

void SingletonRegistry::Add(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
}

void SingletonRegistry::ResetAll() {
    // Taken first: a reset that destroys an instance must not see a half-cleared list.
    std::vector<std::function<void()>> resets;
    resets.swap(Resets());
    for (auto& reset : resets) reset();
}

}  // namespace Core

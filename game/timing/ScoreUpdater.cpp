/*
 * Counts a displayed number up to its target in steps that shrink as the gap closes. Update makes
 * at most one step a call, and completion is reported on a later call than the last progress.
 */
#include "timing/ScoreUpdater.h"

#include "engine/Engine.h"

namespace {
float Now() {
    return static_cast<float>(engine::Engine::Get().RealTime());
}
}  // namespace

ScoreUpdater::ScoreUpdater(int fromValue, int toValue, Callback onProgress, Callback onComplete)
    : fromValue(fromValue),
      toValue(toValue),
      onProgress(std::move(onProgress)),
      onComplete(std::move(onComplete)),
      currentValue(fromValue),
      lastTimeSinceStartup(Now()) {}

// The step never exceeds the gap, so the target is hit exactly. A gap of 250 gives r = 11 and 33 /
// 10 * 10 = 30; 1234 gives r = 111 and 330; below 30 the rest goes at once.
int ScoreUpdater::StepFor(int difference) {
    if (difference < 30) return difference;
    int a = difference;
    if (difference <= 99) {
        a = difference * 10;
    } else if (difference > 1000000) {
        a = difference / 10;
    }
    int r = 1;
    while (a >= 100) {
        a /= 10;
        r = r * 10 + 1;
    }
    return (3 * r) / 10 * 10;
}

void ScoreUpdater::Update() {
    if (!isUpdatingScore) return;
    if (currentValue >= toValue) {
        // Cleared before the callback, so a Complete call from inside it does nothing.
        isUpdatingScore = false;
        if (onComplete) onComplete(toValue);
        return;
    }
    if (Now() - lastTimeSinceStartup < UpdateInterval) return;
    // The mark advances by one interval, not to now: after a stall the counter catches up one step
    // a frame.
    lastTimeSinceStartup += UpdateInterval;
    currentValue += StepFor(toValue - currentValue);
    if (onProgress) onProgress(currentValue);
}

void ScoreUpdater::Complete(bool callsCompletion) {
    if (!isUpdatingScore) return;
    isUpdatingScore = false;
    if (callsCompletion && onComplete) onComplete(toValue);
}

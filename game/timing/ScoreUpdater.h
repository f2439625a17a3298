#pragma once

#include <functional>

#include "timing/IUpdater.h"

// A counter that rolls from one integer to another in growing steps, about thirty a second of real
// time, reporting each value it reaches. Made by Timer::ScheduleScoreUpdater for the score labels
// of the result dialogs.
class ScoreUpdater : public IUpdater {
  public:
    using Callback = std::function<void(int)>;

    // Real seconds between two steps.
    static constexpr float UpdateInterval = 0.0333f;

    ScoreUpdater(int fromValue, int toValue, Callback onProgress, Callback onComplete);

    bool IsCompleted() const override { return !isUpdatingScore; }
    void Update() override;
    void Complete(bool callsCompletion) override;

    int CurrentValue() const { return currentValue; }
    // The step taken when `difference` (> 0) remains: 30, 330, 3330, ... by its size, the rest
    // itself below 30.
    static int StepFor(int difference);

  private:
    int fromValue;
    int toValue;
    Callback onProgress;
    Callback onComplete;
    bool isUpdatingScore = true;
    int currentValue;
    float lastTimeSinceStartup;
};

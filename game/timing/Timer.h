#pragma once

#include <functional>
#include <memory>

#include "engine/Scheduler.h"

namespace engine {
class Component;
}
class IUpdater;
class ScoreUpdater;

// Runs a task once after a wait in game time, in real time, or at the end of the frame, on behalf
// of a host component: a host destroyed or deactivated first drops the task. Used by the dialogs'
// delayed callbacks, the delayed end of a classic game and the score counters.
class Timer {
  public:
    using Task = std::function<void()>;

    // After `delay` seconds of game time (held while the time scale is 0); never inside this call.
    static engine::TaskHandle Schedule(float delay, Task task, engine::Component* host);
    // After `delay` seconds of real time.
    static void ScheduleRealtime(float delay, Task task, engine::Component* host);
    // At the end of the current frame, after drawing.
    static void ScheduleEndOfFrame(Task task, engine::Component* host);
    // A counter from `from` to `to`, stepped once per frame at its end; the caller may Complete it
    // early.
    static std::shared_ptr<ScoreUpdater> ScheduleScoreUpdater(int from, int to,
                                                              std::function<void(int)> onProgress,
                                                              std::function<void(int)> onComplete,
                                                              engine::Component* host);

  private:
    static void DoUpdate(std::shared_ptr<IUpdater> updater, engine::Component* host);
};

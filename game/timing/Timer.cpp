#include "timing/Timer.h"

#include "engine/Engine.h"
#include "timing/ScoreUpdater.h"

namespace {
engine::Scheduler& Tasks() {
    return engine::Engine::Get().scheduler();
}
}  // namespace

engine::TaskHandle Timer::Schedule(float delay, Task task, engine::Component* host) {
    return Tasks().RunAfter(host, delay, std::move(task), false);
}

void Timer::ScheduleRealtime(float delay, Task task, engine::Component* host) {
    Tasks().RunAfter(host, delay, std::move(task), true);
}

void Timer::ScheduleEndOfFrame(Task task, engine::Component* host) {
    Tasks().RunAtEndOfFrame(host, std::move(task));
}

std::shared_ptr<ScoreUpdater> Timer::ScheduleScoreUpdater(int from, int to,
                                                          std::function<void(int)> onProgress,
                                                          std::function<void(int)> onComplete,
                                                          engine::Component* host) {
    auto updater = std::make_shared<ScoreUpdater>(from, to, std::move(onProgress), std::move(onComplete));
    DoUpdate(updater, host);
    return updater;
}

// One Update at the end of each frame until the updater reports completion; each round is a task
// of its own on the host, so the loop dies with the host.
void Timer::DoUpdate(std::shared_ptr<IUpdater> updater, engine::Component* host) {
    if (updater->IsCompleted()) return;
    engine::Ref<engine::Component> hostRef(host);
    const bool hasHost = host != nullptr;
    ScheduleEndOfFrame(
        [updater, hostRef, hasHost] {
            updater->Update();
            if (hasHost && !hostRef) return;
            DoUpdate(updater, hostRef.Get());
        },
        host);
}

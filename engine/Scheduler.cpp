/*
 * Keeps callbacks that wait for a moment in game time, real time or the end of a frame, and runs
 * them when the engine calls in. RunAfter and RunAtEndOfFrame both go through Add; RunDue and
 * RunEndOfFrame walk the same list, each taking its own wait kinds. An entry that ran, was
 * cancelled or lost its host is only emptied (run becomes null); Merge, after each walk, sweeps it
 * out and takes in what was scheduled meanwhile.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

namespace {
// Accumulated frame times drift from decimal delays; a wait of 0.3 s is due on the 18th frame.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

TaskHandle Scheduler::Add(Component* host, WaitKind kind, double due, std::function<void()> task) {
    Engine& e = Engine::Get();
    Task t{nextId++, kind, due, e.FrameCount(), Ref<Component>(host), host != nullptr,
           host ? host->HostEpoch() : 0u, std::move(task)};
    // The id is read before t is moved away. During a walk new tasks go to added, so that Add
    // cannot reallocate the vector the walk holds a reference into.
    const TaskHandle handle{t.id};
    (iterating ? added : tasks).push_back(std::move(t));
    return handle;
}

TaskHandle Scheduler::RunAfter(Component* host, float seconds, std::function<void()> task, bool realtime) {
    Engine& e = Engine::Get();
    // The argument order matters: a negative delay and a NaN both give 0, because NaN fails the
    // comparison inside std::max and the first argument is returned.
    const double delay = std::max(0.0f, seconds);
    if (realtime) return Add(host, WaitKind::RealTime, e.RealTime() + delay, std::move(task));
    return Add(host, WaitKind::GameTime, e.Time() + delay, std::move(task));
}

TaskHandle Scheduler::RunAtEndOfFrame(Component* host, std::function<void()> task) {
    return Add(host, WaitKind::EndOfFrame, 0, std::move(task));
}

void Scheduler::Cancel(TaskHandle handle) {
    for (auto* list : {&tasks, &added}) {
        for (auto& t : *list) {
            if (t.id == handle.id && t.run) {
                t.run = nullptr;
                emptied = true;
            }
        }
    }
}

void Scheduler::CancelAll(const Component* host) {
    for (auto* list : {&tasks, &added}) {
        for (auto& t : *list) {
            if (t.host.Get() == host && t.run) {
                t.run = nullptr;
                emptied = true;
            }
        }
    }
}

bool Scheduler::IsPending(TaskHandle handle) const {
    for (auto* list : {&tasks, &added}) {
        for (auto& t : *list) {
            if (t.id == handle.id && t.run) return true;
        }
    }
    return false;
}

bool Scheduler::HostStillValid(const Task& task) const {
    if (!task.hasHost) return true;  // an engine-level task
    const Component* host = task.host.Get();
    if (!host || !host->node || !host->node->ActiveInHierarchy() || host->HostEpoch() != task.hostEpoch ||
        host->IsDestroyPending())
        return false;
    // A destroy requested this frame counts already: end-of-frame tasks run before it is carried out.
    for (const Node* n = host->node; n; n = n->Parent()) {
        if (n->IsDestroyPending()) return false;
    }
    return true;
}

void Scheduler::Merge() {
    // Most frames run and drop nothing: then there is nothing to sweep.
    if (emptied) {
        tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [](const Task& t) { return !t.run; }), tasks.end());
        emptied = false;
    }
    for (auto& t : added) {
        if (t.run) tasks.push_back(std::move(t));
    }
    added.clear();
}

void Scheduler::RunDue(double gameTime, double realTime, long frame) {
    iterating = true;
    for (size_t i = 0; i < tasks.size(); ++i) {
        Task& t = tasks[i];
        if (!t.run || t.kind == WaitKind::EndOfFrame) continue;
        if (!HostStillValid(t)) {
            t.run = nullptr;
            emptied = true;
            continue;
        }
        const double now = t.kind == WaitKind::GameTime ? gameTime : realTime;
        // The frame must have moved on as well: a zero delay set in frame 10 runs in frame 11 at
        // the earliest, though its time has come.
        if (frame <= t.frameScheduled || now + TIME_EPSILON < t.due) continue;
        // Moved out before the call, so a task that cancels itself or clears the scheduler does
        // not destroy the function that is running.
        auto run = std::move(t.run);
        t.run = nullptr;
        emptied = true;
        log::Guarded("timed task", run);
    }
    iterating = false;
    Merge();
}

void Scheduler::RunEndOfFrame(long) {
    iterating = true;
    // A task scheduled from inside this walk waits in added until Merge, and so runs at the end of
    // the next frame.
    for (size_t i = 0; i < tasks.size(); ++i) {
        Task& t = tasks[i];
        if (!t.run || t.kind != WaitKind::EndOfFrame) continue;
        if (!HostStillValid(t)) {
            t.run = nullptr;
            emptied = true;
            continue;
        }
        auto run = std::move(t.run);
        t.run = nullptr;
        emptied = true;
        log::Guarded("timed task", run);
    }
    iterating = false;
    Merge();
}

void Scheduler::Clear() {
    // nextId keeps counting, so a handle from before cannot match a later task.
    tasks.clear();
    added.clear();
    emptied = false;
}

}  // namespace engine

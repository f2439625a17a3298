#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Object.h"

// Timed tasks owned by a host component: waits in game time (held while the time scale is 0), in
// real time, or to the end of the frame. A task whose host is destroyed or deactivated before it
// is due never runs. A task never runs inside the call that schedules it.
namespace engine {

class Component;

enum class WaitKind { GameTime, RealTime, EndOfFrame };

struct TaskHandle {
    uint64_t id = 0;
    bool operator==(const TaskHandle&) const = default;
};

class Scheduler {
public:
    // Runs task once after `seconds` of game time (or of real time when realtime is set).
    TaskHandle RunAfter(Component* host, float seconds, std::function<void()> task, bool realtime = false);
    // Runs task once at the end of the current frame, after drawing.
    TaskHandle RunAtEndOfFrame(Component* host, std::function<void()> task);
    // Drops a task that has not run yet.
    void Cancel(TaskHandle handle);
    // Drops every waiting task of this host.
    void CancelAll(const Component* host);
    bool IsPending(TaskHandle handle) const;
    size_t PendingCount() const { return tasks.size() + added.size(); }

    // Engine hooks: the due game/real-time tasks, then the end-of-frame ones.
    void RunDue(double gameTime, double realTime, long frame);
    void RunEndOfFrame(long frame);
    void Clear();

private:
    struct Task {
        uint64_t id;
        WaitKind kind;
        double due;
        long frameScheduled;
        Ref<Component> host;
        bool hasHost;
        uint32_t hostEpoch;
        std::function<void()> run;
    };
    TaskHandle Add(Component* host, WaitKind kind, double due, std::function<void()> task);
    bool HostStillValid(const Task& task) const;
    void Merge();

    std::vector<Task> tasks;
    std::vector<Task> added;  // scheduled while tasks run; merged after
    std::vector<Task> running;
    bool iterating = false;
    bool emptied = false;  // a task of `tasks` ran or was dropped since the last sweep
    uint64_t nextId = 1;
};

}  // namespace engine

#pragma once

// Something Timer drives once per frame, at the end of the frame, until it reports completion.
class IUpdater {
  public:
    virtual ~IUpdater() = default;
    virtual bool IsCompleted() const = 0;
    // Advances by at most one step.
    virtual void Update() = 0;
    // Stops at once; with callsCompletion the completion callback runs.
    virtual void Complete(bool callsCompletion) = 0;
};

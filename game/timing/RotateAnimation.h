#pragma once

#include "engine/Component.h"

// Keeps its node turning about the axis out of the screen at a constant speed in real time, so
// it also turns while the game is held (a video advert). Placed on spinners and rays by the
// scene builders.
class RotateAnimation : public engine::Component {
  public:
    // Degrees per second; negative turns clockwise on screen.
    float speed = -75.0f;

    void StopAnim() { isCancled = true; }
    // Resumes; the first frame turns by the whole time spent stopped.
    void StartAnim() { isCancled = false; }

    void Start() override;
    void Update() override;

  private:
    float lastTime = 0.0f;
    bool isCancled = false;
};

/*
 * Checks that one Frame call on a default-configured engine counts once.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"

TEST(EngineSmoke, FrameRuns) {
    engine::Engine e(engine::Platform{}, engine::EngineConfig{});
    e.Frame(1.0f / 60);
    EXPECT_EQ(e.FrameCount(), 1);
}

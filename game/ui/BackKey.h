#pragma once

namespace engine {
class Engine;
}  // namespace engine

// The back key (Esc, a browser's or a phone's back), as the engine routes it with the taps.
namespace BackKey {

// Routes the engine's back key here.
void Install(engine::Engine& engine);
void Press();

}  // namespace BackKey

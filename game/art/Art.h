#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Resources;
}

// The wooden look: every sprite the game names, painted in code at start-up into the engine's
// Resources (game::RegisterGame calls PaintAll). Nothing is read from or cached on disk.
namespace game::art {

void PaintAll(engine::Resources& resources);
// The same, running `alongside` on the calling thread while the painters work on theirs (it may
// use `resources`: nothing is registered until both are done).
void PaintAll(engine::Resources& resources, const std::function<void()>& alongside);
// Paints what the home screen shows now and the rest on a thread of its own, registered once made
// (Resources::MakeInBackground): the first frame waits only for its own pictures.
void PaintHomeFirst(engine::Resources& resources);
// How long the last PaintAll (or the home screen's part of PaintHomeFirst) took, for the start-up
// figures.
double LastPaintMilliseconds();
// Every sprite name painted so far (tests check the game's names against it).
std::vector<std::string> PaintedNames();

}  // namespace game::art

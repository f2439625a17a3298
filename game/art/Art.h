#pragma once

#include <functional>
#include <future>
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
// The windowed start (Resources::MakeInBackground): the families the home screen shows are painted
// on threads from now on, and its first frame waits only for them; the others follow once those are
// done. Call in this order.
void PaintHomeInBackground(engine::Resources& resources);
// `shown`, when given, is ready once the first frame is on screen: the others start after it.
void PaintOthersInBackground(engine::Resources& resources, std::shared_future<void> shown = {});
// How long the last PaintAll (or PaintHomeInBackground's part) took, for the start-up figures.
double LastPaintMilliseconds();
// Every sprite name painted so far (tests check the game's names against it).
std::vector<std::string> PaintedNames();

}  // namespace game::art

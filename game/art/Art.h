#pragma once

#include <functional>
#include <future>
#include <string>
#include <vector>

namespace engine {
class Resources;
}

// The wooden look: every sprite the game names, painted in code at start-up into the engine's
// Resources (game::RegisterGame calls PaintAll). The windowed game keeps what was painted and
// synthesised in the data folder (Resources::KeepMade, under KeptKey) and reads it back at the
// next start instead; the painters stay the source of every picture.
namespace game::art {

// The kept file in the data folder and its sections.
inline constexpr const char* KEPT_FILE = "kept-art.bin";
inline constexpr const char* KEPT_HOME = "home art";
inline constexpr const char* KEPT_SOUNDS = "sounds";
inline constexpr const char* KEPT_OTHERS = "other art";
// Changes with the painters' and the synthesis' sources, the compiler and its flags (hashed at
// build time), the game's version and the canvas the pictures are painted for.
std::string KeptKey();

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
// How long the last PaintAll (or PaintHomeInBackground's part) took, for the start-up figures; 0
// when the home screen's pictures were read from the kept file.
double LastPaintMilliseconds();
// Every sprite name painted so far (tests check the game's names against it).
std::vector<std::string> PaintedNames();

}  // namespace game::art

// The window placement file (window.json) as the desktop window reads it at start, then placed on
// a screen as the window does; a placement it accepts must write and read back the same.
#include "FuzzSupport.h"
#include "engine/backends/sdl/WindowPlacement.h"

using engine::sdl::ScreenRect;
using engine::sdl::WindowPlacement;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClearDataDir();
    const auto file = fuzz::DataDir() / "window.json";
    fuzz::WriteRaw(file, fuzz::Text(data, size));
    const auto remembered = WindowPlacement::Load(file);
    const std::vector<std::vector<ScreenRect>> screens = {
        {}, {{0, 0, 1920, 1080}}, {{0, 0, 1280, 800}, {1280, -200, 1080, 1920}}, {{-32768, -32768, 300, 500}}};
    for (const auto& displays : screens) WindowPlacement::Choose(remembered, displays, 9.0f / 16.0f);
    if (remembered) {
        const auto again = WindowPlacement::FromJson(remembered->ToJson());
        fuzz::Require(again && again->ToJson() == remembered->ToJson(), "placement read back");
    }
    return 0;
}

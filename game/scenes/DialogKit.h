#pragma once

#include <functional>
#include <string>

#include "engine/Bitmap.h"
#include "engine/Math.h"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine
template <class T>
class Dialog;

// The parts every dialog, panel and the home screen are built from, so they share one wooden look:
// a dimmed backdrop, a panel with a title banner, labelled buttons. Sprites come in from the
// callers (SpritesVars::Instance()->Get("name")); until a sprite is painted, the fallback colour
// shows, so an unpainted screen still reads.
namespace game::scenes::kit {

// Warm wood tones of the interface.
inline constexpr engine::Color PANEL_WOOD = engine::Color::Hex(0xC98B4E);
inline constexpr engine::Color PANEL_INSET = engine::Color::Hex(0xF3DDB5);
inline constexpr engine::Color BANNER_WOOD = engine::Color::Hex(0x8A4B24);
inline constexpr engine::Color BUTTON_GREEN = engine::Color::Hex(0x6DAA3C);
inline constexpr engine::Color BUTTON_ORANGE = engine::Color::Hex(0xE3902F);
inline constexpr engine::Color BUTTON_RED = engine::Color::Hex(0xC94B35);
inline constexpr engine::Color BUTTON_BLUE = engine::Color::Hex(0x3E8CC1);
inline constexpr engine::Color TEXT_CREAM = engine::Color::Hex(0xFFF4DC);
inline constexpr engine::Color TEXT_BROWN = engine::Color::Hex(0x5A3112);
inline constexpr engine::Color OUTLINE_DARK = engine::Color::Hex(0x4A2508);
inline constexpr engine::Color COIN_GOLD = engine::Color::Hex(0xF2C230);

// A child node at pos (centre anchored) of the given size.
engine::Node* AddNode(engine::Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size);
// A child node that spans its parent.
engine::Node* AddStretched(engine::Node* parent, const std::string& name);
// An image showing sprite, or a flat rectangle of fallback until the sprite is painted.
engine::Image* AddImage(engine::Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                        engine::SpritePtr sprite, engine::Color fallback);
void SetSprite(engine::Image* image, engine::SpritePtr sprite, engine::Color fallback);
// A label; decorative, it takes no input.
engine::Text* AddText(engine::Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                      const std::string& text, float fontSize, engine::Color colour, bool outlined = true);
// A button with a label centred on it (no label when text is empty).
engine::Button* AddButton(engine::Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                          engine::SpritePtr sprite, engine::Color fallback, const std::string& label,
                          float fontSize = 56.0f);
// The round close button in the panel's top right corner.
engine::Button* AddCloseButton(engine::Node* frame, const std::string& name);
// The small blue "Rate us" button under a dialog's main buttons; onClick runs when pressed.
engine::Button* AddRateButton(engine::Node* frame, float y, std::function<void()> onClick);

// The frame of a modal dialog on root: its own canvas, the full-screen backdrop (transparent until
// the dialog fades it in), and the panel waiting above the screen with its title banner.
// Fills dialog.background and dialog.frameImage; returns the panel.
engine::Node* BuildDialogFrame(engine::Node& root, Dialog<void>& dialog, const std::string& title,
                               engine::Vec2 panelSize);
// The frame of a panel shown under the scene's canvas (not a stack dialog): a dim backdrop that
// catches stray taps and a centred panel with its title. Returns the panel.
engine::Node* BuildPanelFrame(engine::Node& root, const std::string& title, engine::Vec2 panelSize);
// A cream inset inside a panel, for figures and messages.
engine::Image* AddInset(engine::Node* parent, engine::Vec2 pos, engine::Vec2 size);

}  // namespace game::scenes::kit

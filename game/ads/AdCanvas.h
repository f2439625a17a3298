#pragma once

#include <string>

#include "engine/Math.h"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

// The canvas root that carries the demo network's adverts above every screen, the scene curtain
// included, and survives scene loads; and the few node builders the adverts are made of. Used by
// DemoAdScreen and DemoBannerAds.
class AdCanvas {
  public:
    static constexpr int SORTING_ORDER = 2000;
    // Made on first use.
    static engine::Node* Get();
    static void ResetStatics();

    // A child at pos (centre anchored) of the given size.
    static engine::Node* AddNode(engine::Node* parent, const std::string& name, engine::Vec2 pos,
                                 engine::Vec2 size);
    // A child that spans its parent.
    static engine::Node* AddStretched(engine::Node* parent, const std::string& name);
    // A flat rectangle that takes no input.
    static engine::Image* AddImage(engine::Node* parent, const std::string& name, engine::Vec2 pos,
                                   engine::Vec2 size, engine::Color color);
    static engine::Text* AddText(engine::Node* parent, const std::string& name, engine::Vec2 pos,
                                 engine::Vec2 size, const std::string& text, float fontSize,
                                 engine::Color color, bool bold = true);
    static engine::Button* AddButton(engine::Node* parent, const std::string& name, engine::Vec2 pos,
                                     engine::Vec2 size, engine::Color color, const std::string& label,
                                     float fontSize, engine::Color labelColor);
};

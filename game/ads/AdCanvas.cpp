/*
 * Holds one lazily made canvas for adverts and builds nodes for it. A caller takes the root from
 * Get and passes it, or a node below it, as the parent; AddImage, AddText and AddButton place
 * their nodes through AddNode. The builders dereference the parent unchecked, so a null result of
 * Get has to be handled first.
 */
#include "ads/AdCanvas.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "scenes/Scenes.h"

namespace {
engine::Ref<engine::Node> canvas;
}

engine::Node* AdCanvas::Get() {
    // A canvas that has gone is made again on the next call; with no canvas and no engine the
    // result is null.
    if (!canvas && engine::Engine::Exists()) {
        canvas = game::scenes::MakeCanvas("AdCanvas", SORTING_ORDER);
        engine::Engine::Get().DontDestroyOnLoad(canvas.Get());
    }
    return canvas.Get();
}

void AdCanvas::ResetStatics() {
    canvas.Reset();
}

engine::Node* AdCanvas::AddNode(engine::Node* parent, const std::string& name, engine::Vec2 pos,
                                engine::Vec2 size) {
    engine::Node* n = parent->AddChild(name);
    n->anchoredPosition = pos;
    n->sizeDelta = size;
    return n;
}

engine::Node* AdCanvas::AddStretched(engine::Node* parent, const std::string& name) {
    engine::Node* n = parent->AddChild(name);
    // Anchors at opposite corners with a zero sizeDelta make the child take exactly its parent's
    // rectangle and follow its size.
    n->anchorMin = {0, 0};
    n->anchorMax = {1, 1};
    n->sizeDelta = {0, 0};
    return n;
}

engine::Image* AdCanvas::AddImage(engine::Node* parent, const std::string& name, engine::Vec2 pos,
                                  engine::Vec2 size, engine::Color color) {
    auto* image = AddNode(parent, name, pos, size)->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = false;
    return image;
}

engine::Text* AdCanvas::AddText(engine::Node* parent, const std::string& name, engine::Vec2 pos,
                                engine::Vec2 size, const std::string& text, float fontSize,
                                engine::Color color, bool bold) {
    auto* label = AddNode(parent, name, pos, size)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->bold = bold;
    return label;
}

engine::Button* AdCanvas::AddButton(engine::Node* parent, const std::string& name, engine::Vec2 pos,
                                    engine::Vec2 size, engine::Color color, const std::string& label,
                                    float fontSize, engine::Color labelColor) {
    engine::Node* n = AddNode(parent, name, pos, size);
    // Made directly rather than with AddImage, which would turn raycastTarget off on the graphic
    // the button uses as its target.
    auto* image = n->AddComponent<engine::Image>();
    image->color = color;
    auto* button = n->AddComponent<engine::Button>();
    button->targetGraphic = image;
    AddText(n, "Label", {0, 0}, size, label, fontSize, labelColor);
    return button;
}

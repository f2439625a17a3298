/*
 * Builds the shared pieces of dialogs and panels as child nodes with components attached. AddNode
 * does the placing for images, labels and buttons, and SetSprite decides between painted art and a
 * flat colour. The two frame builders combine a backdrop with BuildPanel; they return the panel's
 * node, and callers hang their content on it in coordinates measured from its centre.
 */
#include "scenes/DialogKit.h"

#include <algorithm>

#include "audio/ClickSound.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "pieces/SpritesVars.h"
#include "ui/Dialog.h"

namespace game::scenes::kit {

namespace {
constexpr float BANNER_HEIGHT = 150.0f;
constexpr float CLOSE_SIZE = 120.0f;
}  // namespace

engine::Node* AddNode(engine::Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size) {
    engine::Node* n = parent->AddChild(name);
    n->anchoredPosition = pos;
    n->sizeDelta = size;
    return n;
}

// With the anchors in opposite corners, sizeDelta is added to the parent's size: zero matches the
// parent exactly, and AddBackdrop raises it to overshoot.
engine::Node* AddStretched(engine::Node* parent, const std::string& name) {
    engine::Node* n = parent->AddChild(name);
    n->anchorMin = {0, 0};
    n->anchorMax = {1, 1};
    n->sizeDelta = {0, 0};
    return n;
}

void SetSprite(engine::Image* image, engine::SpritePtr sprite, engine::Color fallback) {
    // A painted sprite carries its own colours; the tint stays white so they show as painted.
    image->color = sprite ? engine::Color::White() : fallback;
    // Opacity still comes from the fallback, so a caller can make painted art translucent: white
    // with alpha 0.8 shows the sprite in its own colours at 80 percent.
    if (sprite) image->color.a = fallback.a;
    image->sprite = std::move(sprite);
}

engine::Image* AddImage(engine::Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                        engine::SpritePtr sprite, engine::Color fallback) {
    auto* image = AddNode(parent, name, pos, size)->AddComponent<engine::Image>();
    SetSprite(image, std::move(sprite), fallback);
    // Images are decoration by default and let taps through to what lies behind them; BuildPanel
    // turns this back on for the panel.
    image->raycastTarget = false;
    return image;
}

engine::Text* AddText(engine::Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                      const std::string& text, float fontSize, engine::Color colour, bool outlined) {
    auto* label = AddNode(parent, name, pos, size)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = colour;
    label->bold = true;
    if (outlined) {
        // Outline and shadow scale with the type: size 56 gets an outline of 4 and a shadow about
        // 4.7 lower.
        label->outlineWidth = fontSize / 14.0f;
        label->outlineColor = OUTLINE_DARK;
        label->shadowOffset = {0, -fontSize / 12.0f};
    }
    return label;
}

engine::Button* AddButton(engine::Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                          engine::SpritePtr sprite, engine::Color fallback, const std::string& label,
                          float fontSize) {
    engine::Node* n = AddNode(parent, name, pos, size);
    // Added directly instead of through AddImage, which would clear raycastTarget on the graphic
    // that the button relies on for its taps.
    auto* image = n->AddComponent<engine::Image>();
    SetSprite(image, std::move(sprite), fallback);
    auto* button = n->AddComponent<engine::Button>();
    button->targetGraphic = image;
    n->AddComponent<ClickSound>();
    // The label is a child of the button's node, so it moves with it; the 4 units of lift are
    // measured from the button's centre.
    if (!label.empty()) AddText(n, "Label", {0, 4}, size, label, fontSize, TEXT_CREAM);
    return button;
}

engine::Button* AddCloseButton(engine::Node* frame, const std::string& name) {
    // Reads the frame's sizeDelta, so the frame must already have its final size. An 880 by 1180
    // panel has half sizes 440 and 590, which puts the button's centre at (410, 560); being 120
    // wide, it sticks out 30 past both edges.
    const engine::Vec2 half = frame->sizeDelta * 0.5f;
    const SpritesVars& sprites = *SpritesVars::Instance();
    engine::Button* close = AddButton(frame, name, {half.x - 30.0f, half.y - 30.0f}, {CLOSE_SIZE, CLOSE_SIZE},
                                      sprites.Get("button_close"), BUTTON_RED, "");
    AddImage(close->node, "Icon", {0, 0}, {64, 64}, sprites.Get("icon_close"), TEXT_CREAM);
    return close;
}

engine::Button* AddRateButton(engine::Node* frame, float y, std::function<void()> onClick) {
    engine::Button* rate = AddButton(frame, "rateButton", {0, y}, {300, 90}, SpritesVars::Instance()->Get("button_blue"),
                                     BUTTON_BLUE, "Rate us", 40.0f);
    rate->onClick.Add(std::move(onClick));
    return rate;
}

engine::Image* AddInset(engine::Node* parent, engine::Vec2 pos, engine::Vec2 size) {
    return AddImage(parent, "Inset", pos, size, SpritesVars::Instance()->Get("dialog_inset"), PANEL_INSET);
}

namespace {

// A title stays on one line of its banner: long ones get a smaller type.
float TitleFontSize(const std::string& title, float width) {
    constexpr float MAX_SIZE = 72.0f;
    constexpr float BOLD_GLYPH_WIDTH = 0.64f;  // of the type size, on average
    // Estimates the type size at which the title fills the width. The 16 characters of "See You
    // Tomorrow" on an 840-wide panel get 588 / (0.64 * 16), about 57, while "Paused" would come
    // out far above 72 and is capped. The lower bound of 1 keeps an empty title from dividing by
    // zero.
    const float fitting = width / (BOLD_GLYPH_WIDTH * float(std::max<size_t>(title.size(), 1)));
    return std::min(MAX_SIZE, fitting);
}

engine::Node* BuildPanel(engine::Node* parent, const std::string& title, engine::Vec2 pos, engine::Vec2 size) {
    const SpritesVars& sprites = *SpritesVars::Instance();
    engine::Image* panel = AddImage(parent, "Frame", pos, size, sprites.Get("dialog_panel"), PANEL_WOOD);
    panel->raycastTarget = true;  // taps on the panel's wood do not reach the backdrop
    engine::Node* frame = panel->node;
    // An empty title leaves out the whole banner, not just its text; the loading dialogs use this.
    if (!title.empty()) {
        // The banner's centre lies 20 below the panel's top edge and it is 150 tall, so it
        // straddles the edge and rises 55 above the panel.
        engine::Image* banner = AddImage(frame, "TitleBanner", {0, size.y * 0.5f - 20.0f},
                                         {size.x * 0.78f, BANNER_HEIGHT}, sprites.Get("dialog_title"), BANNER_WOOD);
        // The text box is 74 percent of the panel's width but the type is fitted to 70, which
        // leaves slack for titles with wider glyphs than the average.
        AddText(banner->node, "Title", {0, 6}, {size.x * 0.74f, BANNER_HEIGHT}, title,
                TitleFontSize(title, size.x * 0.70f), TEXT_CREAM);
    }
    return frame;
}

engine::Image* AddBackdrop(engine::Node* root, float alpha) {
    engine::Node* n = AddStretched(root, "Background");
    // Wider and taller than the canvas, so letterboxed screens are dimmed to their edges too.
    n->sizeDelta = {1200, 1200};
    auto* image = n->AddComponent<engine::Image>();
    SetSprite(image, nullptr, engine::Color{0.08f, 0.04f, 0.02f, alpha});
    image->raycastTarget = true;  // the game behind a dialog takes no taps
    return image;
}

}  // namespace

engine::Node* BuildDialogFrame(engine::Node& root, Dialog<void>& dialog, const std::string& title,
                               engine::Vec2 panelSize) {
    root.AddComponent<engine::Canvas>();
    // The backdrop is added before the panel, so the panel is the later sibling and is drawn over
    // it.
    dialog.background = AddBackdrop(&root, 0.0f);
    engine::Node* frame = BuildPanel(&root, title, {0, Dialog<void>::CLOSED_FRAME_Y}, panelSize);
    dialog.frameImage = frame;
    return frame;
}

engine::Node* BuildPanelFrame(engine::Node& root, const std::string& title, engine::Vec2 panelSize) {
    // No canvas is added here, so the root itself is stretched over its parent; the backdrop takes
    // its size from the root.
    root.anchorMin = {0, 0};
    root.anchorMax = {1, 1};
    root.sizeDelta = {0, 0};
    AddBackdrop(&root, 0.55f);
    return BuildPanel(&root, title, {0, 0}, panelSize);
}

}  // namespace game::scenes::kit

#pragma once

namespace engine {
class Button;
class Engine;
}  // namespace engine

// A part of a screen that the back key reaches when no dialog is open: a panel, or a screen's own
// controls. The topmost one in draw order answers the key by pressing the button it names.
class IBackKeyTarget {
  public:
    virtual ~IBackKeyTarget() = default;
    // The button the back key stands for here; none lets the key pass to what lies below.
    virtual engine::Button* BackKeyButton() = 0;
};

// The back key (Esc, a browser's or a phone's back), one rule for every screen: a full-screen
// advert closes as its own close button would; else the top dialog answers, then the top panel,
// then the screen itself, each by pressing the button the key stands for, so the key does what
// that button does, sounds, adverts and scene changes included. While the scene changes the key
// is dropped: the screen it would answer for is already leaving.
namespace BackKey {

// Routes the engine's back key here.
void Install(engine::Engine& engine);
void Press();

}  // namespace BackKey

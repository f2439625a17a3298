/*
 * Turns one back key press into at most one action, offered in turn to the advert layer, the
 * scene-change check, the dialog stack and the scene's own targets. Press returns at the first
 * that takes it, so the order of its checks is the priority between them.
 */
#include "ui/BackKey.h"

#include "ads/AdMediation.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "ui/Dialog.h"
#include "ui/LoadSceneUtil.h"

namespace {

// The last answering target in draw order is the one on top.
void FindTopTarget(engine::Node& node, engine::Button*& top) {
    if (!node.ActiveInHierarchy() || node.IsDestroyPending()) return;
    for (const auto& component : node.Components()) {
        auto* target = dynamic_cast<IBackKeyTarget*>(component.get());
        if (!target || !component->IsActiveAndEnabled() || component->IsDestroyPending()) continue;
        // A later hit overwrites an earlier one, while a target that returns null leaves the
        // button found so far in place, so the key falls through to what is drawn beneath.
        if (engine::Button* button = target->BackKeyButton()) top = button;
    }
    for (const auto& child : node.Children()) FindTopTarget(*child, top);
}

}  // namespace

namespace BackKey {

void Install(engine::Engine& engine) {
    engine.input().onKey = [](engine::Key key) {
        if (key == engine::Key::Back) Press();
    };
}

void Press() {
    if (AdMediation::ConsumeBackKey()) return;
    if (LoadSceneUtil::IsChanging() || engine::Engine::Get().SceneLoadPending()) return;
    if (Dialog<>::TryCloseDialog()) return;
    engine::Button* top = nullptr;
    for (engine::Node* root : engine::Engine::Get().RootsInDrawOrder()) FindTopTarget(*root, top);
    if (top) top->Click();
}

}  // namespace BackKey

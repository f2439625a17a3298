#pragma once

namespace engine {
class Resources;
}

// The object templates of the dialogs ("DialogTemplates/..."), the home screen's panels and the
// flying coin ("Dialog/..."), and the objects that live for the whole run ("Persistent/...").
// Registered once per engine by the home scene's registration.
namespace game::scenes {

void RegisterDialogTemplates(engine::Resources& resources);
// Result dialogs: lose, continue offer, win, tutorial win, challenge unlocked and completed.
void RegisterResultDialogTemplates(engine::Resources& resources);
// Pause, settings, shop and the two loading dialogs.
void RegisterMenuDialogTemplates(engine::Resources& resources);
// The tip panels, the home screen's challenge panels and the flying coin.
void RegisterPanelTemplates(engine::Resources& resources);
// The scene curtain and GameController.
void RegisterPersistentTemplates(engine::Resources& resources);

}  // namespace game::scenes

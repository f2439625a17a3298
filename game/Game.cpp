/*
 * Sets the game up on an engine and starts it. RegisterGame comes first: it clears leftover state,
 * starts or completes the making of art and sound, then registers templates and scenes, after
 * which StartGame can load the first one. With background loading, a promise links the two sides:
 * the remaining art is handed a future that FirstFrameShown fulfils.
 */
#include "Game.h"

#include <future>

#include "Core/Reg.h"
#include "Core/Singleton.h"
#include "Norvale/CrossManager.h"
#include "ads/AdCanvas.h"
#include "ads/AdMediation.h"
#include "ads/AndroidAdBridge.h"
#include "ads/AppRewardAd.h"
#include "ads/DemoAdScreen.h"
#include "art/Art.h"
#include "art/SoundSynth.h"
#include "audio/AudioController.h"
#include "classic/GameDataSave.h"
#include "classic/MainGameController.h"
#include "engine/Engine.h"
#include "pieces/ObjectPool.h"
#include "pieces/SpritesVars.h"
#include "platform/FPS_GUI.h"
#include "platform/NetworkConfig.h"
#include "scenes/MoregameTile.h"
#include "scenes/Scenes.h"
#include "storage/KVStorage.h"
#include "storage/UserData.h"
#include "ui/BackKey.h"
#include "ui/Dialog.h"
#include "ui/DialogBlock.h"
#include "ui/DontDestroyLoader.h"
#include "ui/GameController.h"
#include "ui/GameMaster.h"
#include "ui/LoadSceneUtil.h"
#include "ui/LoadingDialog.h"
#include "ui/TipPanel.h"

namespace game {

namespace {
GameConfig config;
std::promise<void> firstFrameShown;
// True only between a registration with background loading and the first FirstFrameShown call
// after it.
bool firstFrameAwaited = false;
}

const GameConfig& Config() { return config; }

void RegisterGame(engine::Engine& engine, const GameConfig& gameConfig) {
    config = gameConfig;
    // Runs before anything is registered, so the new engine's setup does not meet objects left by
    // the previous one.
    ResetStatics();
    if (config.backgroundLoading) {
        // The home screen needs its own pictures, not its tune nor the boards: the window shows
        // it while the rest is still being made, and the music starts once it is ready. What
        // was made at the last start is read back instead, when it was made by these painters.
        if (!engine.KeptDir().empty())
            engine.resources().KeepMade(engine.KeptDir() / art::KEPT_FILE, art::KeptKey());
        art::PaintHomeInBackground(engine.resources());
        engine.resources().MakeInBackground([] { return engine::Resources::Made{{}, art::SoundSynth::MakeAll()}; },
                                            art::KEPT_SOUNDS);
        // A promise can be fulfilled once and gives out one future, so each registration needs a
        // new one. If the old one was never fulfilled, replacing it makes its future ready with a
        // broken-promise error, which releases anyone still waiting on it.
        firstFrameShown = std::promise<void>();
        firstFrameAwaited = true;
        art::PaintOthersInBackground(engine.resources(), firstFrameShown.get_future().share());
    } else {
        // The sounds are synthesised while the art is painted on other threads.
        art::PaintAll(engine.resources(), [&engine] { art::SoundSynth::RegisterAll(engine.resources()); });
    }
    engine.resources().RegisterTemplate("AudioController", &AudioController::BuildTemplate);
    engine.resources().RegisterTemplate("AdMediation", &AdMediation::BuildTemplate);
    engine.resources().RegisterTemplate("AndroidAdBridge", &AndroidAdBridge::BuildTemplate);
    scenes::RegisterScenes(engine);
    BackKey::Install(engine);
    scenes::RegisterMoregameTile(engine.resources());
}

void FirstFrameShown() {
    // Makes repeated calls harmless, as well as calls without background loading. A second
    // set_value on the same promise would throw.
    if (!firstFrameAwaited) return;
    firstFrameAwaited = false;
    firstFrameShown.set_value();
}

void StartGame() {
    if (config.showFps) FPS_GUI::SetShown(true);
    GameDataSave::RemoveStaleTemporaries();
    engine::Engine::Get().LoadScene("Main");
}

void ResetStatics() {
    Core::SingletonRegistry::ResetAll();
    // The old bus is destroyed with its listeners, so whoever subscribed to it must subscribe
    // again on the new one.
    Core::Reg::Reset();
    UserData::MoneyChengeEvt.Clear();
    KVStorage::Reset();
    Norvale::CrossManager::ResetStatics();
    NetworkConfig::Reset();
    FPS_GUI::ResetStatics();
    ObjectPool::ResetInstance();
    SpritesVars::ResetInstance();
    MainGameController::ResetStatics();
    GameDataSave::ResetStatics();
    AudioController::ResetStatics();
    AdMediation::ResetStatics();
    AndroidAdBridge::ResetStatics();
    AppRewardAd::ResetStatics();
    AdCanvas::ResetStatics();
    DemoAdScreen::ResetStatics();
    Dialog<>::ResetStatics();
    LoadingDialog::ResetStatics();
    DialogBlock::ResetStatics();
    TipPanel::ResetStatics();
    GameController::ResetStatics();
    LoadSceneUtil::ResetStatics();
    DontDestroyLoader::ResetStatics();
    GameMaster::ResetStatics();
}

}  // namespace game

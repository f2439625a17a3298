/*
 * Changes scenes behind a fading curtain. LoadScene checks the request and BeginChange chains
 * fade-in, load and fade-out through tween callbacks. The static pendingScene holds the target
 * from the start of the fade-in until the load call returns, and blocks further requests in that
 * time.
 */
#include "ui/LoadSceneUtil.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Tweens.h"

engine::Ref<engine::Image> LoadSceneUtil::curtainImage;
engine::Ref<LoadSceneUtil> LoadSceneUtil::instance;
std::string LoadSceneUtil::pendingScene;

void LoadSceneUtil::Awake() {
    instance = this;
    if (engine::Node* curtain = node->Find(CURTAIN_NAME)) {
        curtainImage = curtain->GetComponent<engine::Image>();
        curtain->SetActive(false);
    }
    engine::Engine::Get().DontDestroyOnLoad(node);
}

void LoadSceneUtil::OnDestroy() {
    // A duplicate being destroyed must not clear the request that the current instance is carrying
    // out.
    if (instance == this) {
        instance.Reset();
        pendingScene.clear();
    }
}

LoadSceneUtil* LoadSceneUtil::EnsureInstance() {
    // The new object's Awake is what fills instance and curtainImage; if the template yields
    // nothing, the result is null.
    if (!instance) engine::Engine::Get().resources().Instantiate(TEMPLATE, nullptr);
    return instance.Get();
}

void LoadSceneUtil::LoadScene(const std::string& sceneName) {
    engine::Engine& engine = engine::Engine::Get();
    if (!engine.HasScene(sceneName)) {
        engine::log::Error("no scene " + sceneName);
        return;
    }
    // A second request while the curtain closes would load the next scene twice (a double tap
    // on a button); the first request wins.
    if (!pendingScene.empty()) return;
    LoadSceneUtil* util = EnsureInstance();
    // Without a curtain the scene still changes, only with no fade, and pendingScene stays empty.
    if (!util || !curtainImage) {
        engine.LoadScene(sceneName);
        return;
    }
    util->BeginChange(sceneName);
}

void LoadSceneUtil::BeginChange(const std::string& sceneName) {
    pendingScene = sceneName;
    engine::Image* curtain = curtainImage.Get();
    // A new request is accepted during the last change's fade-out, so that tween must be stopped
    // before the curtain fades in again.
    engine::tween::KillTweensOf(curtain);
    curtain->node->SetActive(true);
    // Real time: a scene change must finish even if a video left the game's clock stopped.
    engine::tween::FadeImage(curtain, 1.0f, FADE_SECONDS)->SetUpdate(true)->OnComplete([curtain] {
        engine::Engine::Get().LoadScene(pendingScene);
        // Requests are accepted again from here, although IsChanging stays true until the fade-out
        // hides the curtain.
        pendingScene.clear();
        engine::tween::FadeImage(curtain, 0.0f, FADE_SECONDS)->SetUpdate(true)->OnComplete([curtain] {
            curtain->node->SetActive(false);
        });
    });
}

bool LoadSceneUtil::IsChanging() {
    return curtainImage && curtainImage->node->ActiveSelf();
}

void LoadSceneUtil::ResetStatics() {
    curtainImage.Reset();
    instance.Reset();
    pendingScene.clear();
}

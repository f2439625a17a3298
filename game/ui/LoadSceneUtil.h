#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ui.h"

// Every scene change of the game: a curtain fades in over 0.3 s, the scene loads behind it, and
// the curtain fades out over 0.3 s. Lives for the whole run (made on first use if no scene did).
class LoadSceneUtil : public engine::Component {
public:
    static constexpr const char* TEMPLATE = "Persistent/LoadSceneUtil";
    static constexpr const char* CURTAIN_NAME = "SceneCurtain";
    static constexpr float FADE_SECONDS = 0.3f;
    static constexpr int CURTAIN_SORTING_ORDER = 1000;

    static void LoadScene(const std::string& sceneName);
    // A scene change is under way (the curtain is up or moving).
    static bool IsChanging();
    static void ResetStatics();

    void Awake() override;
    void OnDestroy() override;

private:
    static LoadSceneUtil* EnsureInstance();
    void BeginChange(const std::string& sceneName);
    static engine::Ref<engine::Image> curtainImage;
    static engine::Ref<LoadSceneUtil> instance;
    static std::string pendingScene;
};

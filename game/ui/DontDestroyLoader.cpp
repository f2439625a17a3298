/*
 * Instantiates the listed templates and marks them to survive scene loads. The static flag is set
 * before the loop, so a loader awakened during it returns at once.
 */
#include "ui/DontDestroyLoader.h"

#include "engine/Engine.h"

bool DontDestroyLoader::isLoaded = false;

void DontDestroyLoader::Awake() {
    if (isLoaded) return;
    isLoaded = true;
    engine::Engine& engine = engine::Engine::Get();
    for (const std::string& path : templates) {
        if (engine::Node* root = engine.resources().Instantiate(path, nullptr)) engine.DontDestroyOnLoad(root);
    }
}

void DontDestroyLoader::ResetStatics() { isLoaded = false; }

#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

// Makes the objects that must outlive scene changes (the scene curtain, GameController, ...),
// once per run, from the first scene that holds a loader; later loaders do nothing.
class DontDestroyLoader : public engine::Component {
public:
    std::vector<std::string> templates;  // template paths, instantiated as persistent roots

    void Awake() override;
    static void ResetStatics();

private:
    static bool isLoaded;
};

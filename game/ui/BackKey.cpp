#include "ui/BackKey.h"

#include "engine/Engine.h"
#include "ui/Dialog.h"

namespace BackKey {

void Install(engine::Engine& engine) {
    engine.input().onKey = [](engine::Key key) {
        if (key == engine::Key::Back) Press();
    };
}

void Press() { Dialog<>::TryCloseDialog(); }

}  // namespace BackKey

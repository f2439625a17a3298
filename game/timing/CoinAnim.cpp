#include "timing/CoinAnim.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Tweens.h"

void CoinAnim::OnEnable() {
    engine::Engine& e = engine::Engine::Get();
    engine::Node* coin = e.Find(TARGET_NAME);
    if (!coin) {
        // Nothing to fly to: the coin would hang on screen for good.
        engine::log::Info("CoinAnim: no coin counter on screen");
        e.Destroy(node);
        return;
    }
    engine::Node* self = node;
    engine::tween::MoveWorld(self, coin->Position(), FLIGHT_SECONDS)->OnComplete([self] {
        engine::Engine::Get().Destroy(self);
    });
}

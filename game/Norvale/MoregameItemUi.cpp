/*
 * Drives a promotion tile from request to tap. Start, and each later OnEnable, asks CrossManager
 * for an entry; Init stores an entry and requests its icon, and SetTexture sizes and reveals that
 * icon. OnDisable hands the package back and makes pending icon downloads stale. The stored entry
 * also decides which store page a tap opens.
 */
#include "Norvale/MoregameItemUi.h"

#include <algorithm>
#include <utility>

#include "Norvale/CrossManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "platform/APIUtils.h"
#include "platform/NetworkConfig.h"

namespace Norvale {

std::string MoregameItemUi::APP_LINK() {
    const std::string& store = NetworkConfig::Current().storeUrl;
    return (store.empty() ? std::string(APIUtils::STORE_WEB_DETAILS) : store + "/store/apps/details") +
           STORE_QUERY;
}

void MoregameItemUi::Awake() {
    // Taken before SetTexture resizes the node, so that each icon is fitted to the laid-out room
    // and not to the size of the previous icon.
    if (engine::Node* icon = IconView.Get()) iconBox = icon->Size();
}

void MoregameItemUi::OnEnable() {
    SetIconVisible(false);
    wiring.Wire(button, [this] { OnClick(); });
    wiring.Wire(closeButton, [this] { OnClickClose(); });
    // On the first enable _isInited is still false and Start makes the request; later enables must
    // ask again here, since OnDisable gave the entry back.
    if (_isInited) LoadMoregame();
}

void MoregameItemUi::Start() {
    _isInited = true;
    LoadMoregame();
}

void MoregameItemUi::OnDisable() {
    wiring.UnwireAll();
    ++shownGeneration;
    CrossManager* manager = CrossManager::Ins();
    if (Infor && manager && manager->IsMoregameLoaded()) manager->UnUseGame(Infor->package);
}

void MoregameItemUi::LoadMoregame() {
    CrossManager* manager = CrossManager::Ins();
    if (!manager) return;
    if (manager->IsMoregameLoaded()) {
        manager->GetGame(this, isFull);
        return;
    }
    // One delayed attempt, not a loop: after two seconds GetGame is called whether or not the list
    // has loaded.
    engine::Engine::Get().scheduler().RunAfter(this, RETRY_SECONDS, [this] {
        if (CrossManager* later = CrossManager::Ins()) later->GetGame(this, isFull);
    });
}

void MoregameItemUi::Init(const MoregameInfor& infor) {
    Infor = infor;
    const std::string& link = isFull ? infor.fullIconLink : infor.smallIconLink;
    const std::string fileId = (isFull ? "full_" : "small_") + infor.package;
    // The callback keeps this number. If Init makes it 1 and a deactivation then makes it 2, the
    // icon arriving for 1 is dropped.
    const uint64_t generation = ++shownGeneration;
    const engine::Ref<MoregameItemUi> self(this);
    if (CrossManager* manager = CrossManager::Ins()) {
        manager->DownloadOrCache(link, fileId,
                                 [self, generation](std::shared_ptr<const engine::Bitmap> texture) {
                                     if (self && self->shownGeneration == generation)
                                         self->SetTexture(std::move(texture));
                                 });
    }
}

void MoregameItemUi::SetTexture(std::shared_ptr<const engine::Bitmap> texture) {
    engine::Node* icon = IconView.Get();
    if (!icon || !texture) return;
    auto* raw = icon->GetComponent<engine::RawImage>();
    if (!raw) return;
    // Read before the move below leaves texture null.
    const engine::Vec2 textureSize{float(texture->width), float(texture->height)};
    raw->texture = std::move(texture);
    if (UseNativeSize) {
        icon->SetSize(textureSize);
    } else {
        // Fitted inside the tile with its own proportions, so an oblong icon is not stretched.
        const float scale = std::min(iconBox.x / textureSize.x, iconBox.y / textureSize.y);
        // A 400x100 icon in a 200x100 box gets scale min(0.5, 1) = 0.5 and becomes 200x50; a 50x50
        // one is enlarged to 100x100.
        icon->SetSize(textureSize * scale);
    }
    SetIconVisible(true);
}

void MoregameItemUi::OnClick() {
    if (!Infor) return;
    APIUtils::MoreGame(APP_LINK() + Infor->package);
}

void MoregameItemUi::OnClickClose() {
    node->SetActive(false);
}

void MoregameItemUi::SetIconVisible(bool visible) {
    if (engine::Node* icon = IconView.Get()) icon->SetActive(visible);
    if (engine::Node* plate = frame.Get()) plate->SetActive(visible);
}

}  // namespace Norvale

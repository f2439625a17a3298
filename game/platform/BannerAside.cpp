/*
 * Rewrites anchoredPosition on each Update, so a position set elsewhere lasts only until then.
 */
#include "platform/BannerAside.h"

#include "ads/AdMediation.h"
#include "engine/Node.h"

void BannerAside::Update() {
    node->anchoredPosition = AdMediation::IsBannerOnScreen() ? bannerPosition : restPosition;
}

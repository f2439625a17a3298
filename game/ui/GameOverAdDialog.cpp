/*
 * Offers a continue in exchange for a rewarded video. ShowDialog packs two callbacks into the
 * context, and one of them runs when the dialog closes: the decline path passes closeCallBack to
 * Close, the rewarded path runs backLifeCallBack. The ad's events drive the state: a load reveals
 * the watch button, a reward sets isVideoRewarded, and the video's closing reads that flag to
 * decide the outcome.
 */
#include "ui/GameOverAdDialog.h"

#include "ads/AdMediation.h"
#include "ads/AppRewardAd.h"
#include "audio/SoundHelper.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "ui/DialogUtil.h"

GameOverAdDialog* GameOverAdDialog::ShowDialog(std::function<void()> closeCallBack,
                                               std::function<void()> backLifeCallBack) {
    return dynamic_cast<GameOverAdDialog*>(DialogUtil::ShowDialogWithContext(
        TEMPLATE, GameOverAdDialogContext(std::move(closeCallBack), std::move(backLifeCallBack))));
}

void GameOverAdDialog::OnEnable() {
    wiring.Wire(watchButton, [this] { OnVideoClick(); });
    wiring.Wire(backButton, [this] { CloseDialog(); });
}

void GameOverAdDialog::OnDisable() { wiring.UnwireAll(); }

void GameOverAdDialog::Show() {
    Dialog<GameOverAdDialogContext>::Show();
    InitAdInfo();
}

void GameOverAdDialog::InitAdInfo() {
    AppRewardAd* backLife = AppRewardAd::BackLife();
    if (!backLife) {
        ShowWatchButton(false);
        return;
    }
    // The placement outlives the dialog; its lists skip these once the dialog is gone.
    backLife->OnVideoLoaded.Add([this] { OnVideoLoaded(); }, this);
    backLife->OnVideoRewarded.Add([this] { OnVideoRewarded(); }, this);
    backLife->OnVideoClosed.Add([this] { OnVideoClosed(); }, this);
    const bool ready = backLife->IsLoadedWhenShow();
    engine::log::Info(std::string("AppRewardAd isAdLoaded ") + (ready ? "True" : "False"));
    // The listeners are already attached here, so a load that finishes at once still reaches
    // OnVideoLoaded and brings up the button.
    if (!ready) backLife->LoadAd();
    ShowWatchButton(ready);
}

void GameOverAdDialog::ShowWatchButton(bool ready) {
    if (videoLoading) videoLoading->SetActive(!ready);
    if (watchButton) watchButton->node->SetActive(ready);
}

void GameOverAdDialog::OnVideoClick() {
    AppRewardAd* backLife = AppRewardAd::BackLife();
    if (backLife && backLife->IsLoadedWhenShow()) backLife->ShowAd();
}

void GameOverAdDialog::OnVideoLoaded() { ShowWatchButton(true); }

// Only records the reward; the dialog stays open until the video itself has closed.
void GameOverAdDialog::OnVideoRewarded() { isVideoRewarded = true; }

void GameOverAdDialog::OnVideoClosed() {
    SoundHelper::PlaySound("reward");
    if (isVideoRewarded) {
        Close([this] {
            isVideoRewarded = false;
            if (dialogContext.backLifeCallBack) dialogContext.backLifeCallBack();
        });
        return;
    }
    // No reward was recorded, so the dialog stays open and offers the button again only if another
    // video is ready.
    AppRewardAd* backLife = AppRewardAd::BackLife();
    if (watchButton) watchButton->node->SetActive(backLife && backLife->IsLoadedWhenShow());
}

void GameOverAdDialog::CloseDialog() {
    // The dialog may be gone by the time the interstitial ends, so the callback tests a Ref
    // instead of using a raw pointer.
    const engine::Ref<GameOverAdDialog> self(this);
    AdMediation::ShowInterstitial([self] {
        if (self) self->Close(self->dialogContext.closeCallBack);
    });
}

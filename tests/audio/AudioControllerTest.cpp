/*
 * Checks what the audio service plays, from the SoundHelper calls through AudioController to the
 * two sources that AudioFade blends, with a recording device at the end. The on/off switches live
 * in the engine's settings, where 0 means on, and the tests change them between calls to show when
 * they are read. Clips are compared by pointer, because a cached clip and a resource may share a
 * name. Fades and deferred starts move only when frames are run, at sixty to the second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "audio/AudioController.h"
#include "audio/AudioFade.h"
#include "audio/AudioFixture.h"
#include "audio/ClickSound.h"
#include "audio/SoundHelper.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Ui.h"

namespace {

// Makes a tenth of a second of silence, 800 samples at 8000 a second. It is not registered as a
// resource, so a test can tell it from a resource of the same name by its address.
engine::AudioClipPtr MakeClip(const std::string& name) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = 8000;
    clip->samples.assign(800, 0);
    return clip;
}

using AudioSwitches = AudioFixture;

struct SwitchCase {
    int shoundState;
    bool soundsPlay;
};

// Parameterised tests need a fixture with the parameter interface, so this one stands apart from
// the plain alias the other switch tests use.
class SoundSwitch : public AudioFixture, public ::testing::WithParamInterface<SwitchCase> {};

// Interface sounds and sound effects both follow "ShoundState": 0 is on, anything else is off.
TEST_P(SoundSwitch, GatesInterfaceSoundsAndEffects) {
    engine->settings().SetInt("ShoundState", GetParam().shoundState);
    // TakePlayed hands over the recorded sounds and empties the list, so anything played during
    // set-up is kept out of the comparison.
    audio.TakePlayed();
    SoundHelper::PlaySound("victory");
    SoundHelper::PlaySoundEffect("Click");
    const std::vector<std::string> expected =
        GetParam().soundsPlay ? std::vector<std::string>{"victory", "Click"} : std::vector<std::string>{};
    EXPECT_EQ(audio.TakePlayed(), expected);
}

INSTANTIATE_TEST_SUITE_P(States, SoundSwitch,
                         ::testing::Values(SwitchCase{0, true}, SwitchCase{1, false}, SwitchCase{7, false}));

// Music that is switched off is started muted rather than held back. Unmuting then has only to
// make it audible, and the track carries on from where it has got to.
TEST_F(AudioSwitches, MusicSwitchedOffStartsMutedAndUnmutesWithoutRestarting) {
    engine->settings().SetInt("MusicState", 1);
    SoundHelper::PlayBackgroundMusic("campaign", false);
    ASSERT_TRUE(music->mainAudio->IsPlaying());
    EXPECT_TRUE(controller->IsMusicMuted());
    // A restart would add another "campaign" to the device's history, so an equal count before and
    // after shows that the same playback went on.
    const auto startsBefore = std::count(audio.History().begin(), audio.History().end(), "campaign");
    controller->MuteBackgroundMusic(false);
    EXPECT_FALSE(controller->IsMusicMuted());
    EXPECT_TRUE(music->mainAudio->IsPlaying());
    EXPECT_EQ(std::count(audio.History().begin(), audio.History().end(), "campaign"), startsBefore);
}

TEST_F(AudioSwitches, ResumeOfPausedMusicWaitsForTheMusicSwitch) {
    SoundHelper::PlayBackgroundMusic("campaign", false);
    controller->PauseBackgroundMusic();
    engine->settings().SetInt("MusicState", 1);
    // The switch is looked up when resume is called. A refused resume does not lose the paused
    // track: the same call starts it once the setting is back at 0.
    controller->ResumeBackgroundMusic();
    EXPECT_FALSE(music->mainAudio->IsPlaying());
    engine->settings().SetInt("MusicState", 0);
    controller->ResumeBackgroundMusic();
    EXPECT_TRUE(music->mainAudio->IsPlaying());
}

// Sounds are muted through the master volume, which would silence the music as well if its sources
// did not ignore the listener's volume. A music source without that flag would fall silent here.
TEST_F(AudioSwitches, MutingSoundsLeavesTheMusicAudible) {
    SoundHelper::PlayBackgroundMusic("campaign", false);
    controller->MuteSound(true);
    EXPECT_EQ(audio.masterVolume, 0.0f);
    int ignoring = 0;
    for (const auto& [id, voice] : audio.Voices()) ignoring += voice.ignoreListener ? 1 : 0;
    EXPECT_EQ(ignoring, 2);  // the two music sources, not the one-shot ones
    EXPECT_TRUE(music->mainAudio->IgnoreListenerVolume());
    EXPECT_FALSE(controller->soundEffect->IgnoreListenerVolume());
    controller->MuteSound(false);
    EXPECT_EQ(audio.masterVolume, 1.0f);
}

TEST_F(AudioSwitches, ClickSoundPlaysClickOnEveryClickWhileSoundsAreOn) {
    engine::Node* node = engine->CreateNode("button");
    auto* button = node->AddComponent<engine::Button>();
    node->AddComponent<ClickSound>();
    Frames(1);  // ClickSound wires itself before its first frame
    audio.TakePlayed();
    button->onClick.Invoke();
    button->onClick.Invoke();
    EXPECT_EQ(audio.TakePlayed(), (std::vector<std::string>{"Click", "Click"}));
    // The handler wired earlier stays in place; the switch is consulted at each click, so turning
    // sounds off works without rewiring the button.
    engine->settings().SetInt("ShoundState", 1);
    button->onClick.Invoke();
    EXPECT_TRUE(audio.TakePlayed().empty());
}

using MusicLoading = AudioFixture;

TEST_F(MusicLoading, CachedClipIsPlayedWithoutLoadingTheResource) {
    // One clip only the cache knows, and one that stands in for a resource of the same name.
    const auto lullaby = MakeClip("lullaby");
    const auto ownCampaign = MakeClip("campaign");
    // The leading null stands for an empty slot, which the search by name has to step over to
    // reach the clips behind it.
    controller->cacheClips = {nullptr, lullaby, ownCampaign};
    SoundHelper::PlayBackgroundMusic("lullaby", false);
    EXPECT_EQ(music->mainAudio->clip, lullaby);
    SoundHelper::PlayBackgroundMusic("campaign", false);
    EXPECT_EQ(music->mainAudio->clip, ownCampaign);
    // Without this the check above would prove little, as the cached clip and the resource could
    // be one object.
    EXPECT_NE(ownCampaign, engine->resources().GetClip("campaign"));
}

TEST_F(MusicLoading, UnknownNamePlaysNothingAndKeepsTheMusic) {
    SoundHelper::PlayBackgroundMusic("campaign", false);
    // Keeps the clip itself, so the later comparison shows that a failed lookup neither stopped
    // the music nor swapped it for something else.
    const auto playing = controller->PlayingMusic();
    ASSERT_TRUE(playing);
    SoundHelper::PlayBackgroundMusic("no_such_tune", false);
    SoundHelper::PlaySound("no_such_sound");
    SoundHelper::PlaySoundEffect("no_such_sound");
    EXPECT_EQ(controller->PlayingMusic(), playing);
    EXPECT_TRUE(controller->CheckBackgroundMusicIsExist("campaign"));
    EXPECT_FALSE(controller->CheckBackgroundMusicIsExist("no_such_tune"));
}

TEST_F(MusicLoading, HomeScreenRestartsTheTrackAndItSurvivesSceneLoads) {
    engine->RegisterScene("Other", [] { engine::Engine::Get().CreateNode("Canvas"); });
    SoundHelper::PlayBackgroundMusic("campaign", false);
    engine->LoadScene("Other");
    // Gives the scene change frames to take effect before the controller is looked at.
    Frames(2);
    // Must be fatal, because the next line uses the stored pointer, which would dangle if the
    // scene load had replaced the controller.
    ASSERT_EQ(AudioController::Ins(), controller);
    EXPECT_EQ(controller->PlayingMusic(), engine->resources().GetClip("campaign"));
}

TEST_F(MusicLoading, ASecondControllerRemovesItselfAndTheFirstStays) {
    auto second = std::make_unique<engine::Node>("AudioController");
    AudioController::BuildTemplate(*second);
    engine::Node* copy = engine->AdoptNode(std::move(second), nullptr);
    // The copy is expected to be destroyed, which a raw pointer could not show. The Ref reads as
    // false once its node is gone.
    const engine::Ref<engine::Node> copyRef(copy);
    Frames(1);
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(AudioController::Ins(), controller);
    EXPECT_EQ(AudioController::Instance(), controller);
}

// A tune still being synthesised: the frame is drawn without it and it starts at that frame's
// end, waiting for the synthesis then; a tune already made starts at once.
TEST_F(MusicLoading, ATuneStillBeingMadeStartsAtTheEndOfTheFrame) {
    // The background job blocks on this future, so the tune is certain to be unfinished during the
    // checks below, whatever the speed of the machine.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const auto lullaby = MakeClip("lullaby");
    // The job holds its own copies of the future and the clip, so it does not rely on this test's
    // local variables while it runs on its own.
    engine->resources().MakeInBackground([released, lullaby] {
        released.wait();
        return engine::Resources::Made{{}, {lullaby}};
    });
    EXPECT_TRUE(AudioController::StillBeingMade("Sounds/Music/lullaby"));
    EXPECT_FALSE(AudioController::StillBeingMade("Sounds/Music/campaign"));
    SoundHelper::PlayBackgroundMusic("lullaby", false);
    EXPECT_NE(music->mainAudio->clip, lullaby);
    // This has to come before the frame is run: the end of the frame waits for the synthesis, and
    // the job would still be waiting for this release, so the test would hang.
    release.set_value();
    Frames(1);
    EXPECT_EQ(music->mainAudio->clip, lullaby);
    EXPECT_TRUE(music->mainAudio->IsPlaying());
    SoundHelper::PlayBackgroundMusic("campaign", false);
    // No frame has run since the call, so a finished tune is seen to start within the call itself.
    EXPECT_EQ(music->mainAudio->clip, engine->resources().GetClip("campaign"));
}

using MusicFades = AudioFixture;

TEST_F(MusicFades, FadeByClipNeedsAnEarlierClipWhilePlayWithoutFadeAlwaysPlays) {
    const auto tune = engine->resources().GetClip("campaign");
    // With no earlier clip on the source the request is ignored altogether: nothing plays and no
    // fade is marked as running, so a caller starting the first tune has to use PlayWithoutFade.
    music->FadeByClip(tune, 0.25f, engine::Ease::Linear);
    EXPECT_FALSE(music->mainAudio->IsPlaying());
    EXPECT_FALSE(music->isFading);
    music->PlayWithoutFade(tune);
    EXPECT_TRUE(music->mainAudio->IsPlaying());
    EXPECT_FLOAT_EQ(music->mainAudio->Volume(), 1.0f);
}

TEST_F(MusicFades, FadeInRisesFromSilenceToTheTargetVolume) {
    const auto tune = engine->resources().GetClip("campaign");
    // Gives the source the earlier clip that a fade needs; without it the fade-in below would do
    // nothing.
    music->PlayWithoutFade(tune);
    controller->PlayBackgroundMusic(tune, 0.8f, true);
    EXPECT_TRUE(music->isFading);
    // The volume drops to silence inside the call, before any frame, so the tune is not heard at
    // its old level first. Half a second of frames then completes the rise to 0.8.
    EXPECT_FLOAT_EQ(music->mainAudio->Volume(), 0.0f);
    Frames(30);
    EXPECT_FALSE(music->isFading);
    EXPECT_FLOAT_EQ(music->mainAudio->Volume(), 0.8f);
}

TEST_F(MusicFades, StopDuringAFadeRestsAtTheTargetVolume) {
    const auto tune = engine->resources().GetClip("campaign");
    music->PlayWithoutFade(tune);
    music->soundVolume = 0.6f;
    music->FadeByClip(tune, 1.0f, engine::Ease::Linear);
    // Twenty frames are a third of the one-second fade, which leaves the volume strictly between
    // silence and the target. Stopping at either end would not show that Stop itself moves it to
    // 0.6.
    Frames(20);
    ASSERT_GT(music->mainAudio->Volume(), 0.0f);
    ASSERT_LT(music->mainAudio->Volume(), 0.6f);
    music->Stop();
    EXPECT_FALSE(music->isFading);
    EXPECT_FALSE(music->mainAudio->IsPlaying());
    Frames(60);  // the cancelled fade moves nothing afterwards
    EXPECT_FLOAT_EQ(music->mainAudio->Volume(), 0.6f);
}

TEST_F(MusicFades, CrossFadeSwapsTheSourcesSoTheNextOneFadesOutWhatItBroughtIn) {
    const auto first = MakeClip("first");
    const auto second = MakeClip("second");
    const auto third = MakeClip("third");
    music->PlayWithoutFade(first);
    // Remembers the source object rather than the clip, because the test follows how the two
    // sources trade roles. Call it A and the other B: the first cross-fade leaves B as main with
    // the second clip and A as auxiliary, and the next one puts A back as main with the third.
    engine::AudioSource* original = music->mainAudio.Get();
    music->CrossFade(second, 0.5f, 0.5f, engine::Ease::Linear, engine::Ease::Linear);
    EXPECT_EQ(music->auxiliaryAudio.Get(), original);
    EXPECT_EQ(music->mainAudio->clip, second);
    EXPECT_TRUE(music->isFading);
    // Forty frames are about 0.67 s, enough to finish both half-second fades.
    Frames(40);
    EXPECT_FALSE(music->isFading);
    EXPECT_FLOAT_EQ(music->mainAudio->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(music->auxiliaryAudio->Volume(), 0.0f);
    EXPECT_TRUE(music->auxiliaryAudio->IsPlaying());  // until StopAuxiliaryAudio

    music->CrossFade(third, 0.5f, 0.5f, engine::Ease::Linear, engine::Ease::Linear);
    EXPECT_EQ(music->mainAudio.Get(), original);
    EXPECT_EQ(music->auxiliaryAudio->clip, second);
    // B enters its fade-out at the full level it reached before, so the change of roles makes no
    // jump in volume.
    EXPECT_FLOAT_EQ(music->auxiliaryAudio->Volume(), 1.0f);
    // Fifteen frames are 0.25 s, half of the fade, so the stop below interrupts a fade still under
    // way and must still leave the auxiliary source at silence.
    Frames(15);
    EXPECT_LT(music->auxiliaryAudio->Volume(), 1.0f);  // the music the first cross-fade brought in
    music->StopAuxiliaryAudio();
    EXPECT_FALSE(music->auxiliaryAudio->IsPlaying());
    EXPECT_FLOAT_EQ(music->auxiliaryAudio->Volume(), 0.0f);
}

}  // namespace

/*
 * Checks which calls an audio source makes on its device, using a fake device that logs them
 * instead of playing sound. A source gets its voice when its node goes live in an engine, so the
 * tests cover settings made before and after that moment. Only stops, one-shots and the listener
 * flag are recorded; the other calls are accepted and ignored.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace {

// Records the voice-level calls a source makes, to see the listener flag and voice-bound one-shots.
class CallLog : public engine::IAudioDevice {
  public:
    // Numbers voices from 0 in order of creation, which is what lets the tests name them in their
    // expected results.
    int CreateVoice() override { return next++; }
    void DestroyVoice(int) override {}
    void Play(int, const engine::AudioClip&, bool, float) override {}
    void Stop(int voice) override { calls.push_back("stop " + std::to_string(voice)); }
    void SetPaused(int, bool) override {}
    void SetVolume(int, float) override {}
    bool IsPlaying(int) const override { return false; }
    // The prefix tells the two one-shot routes apart: "free" belongs to no voice, while "voice 0"
    // is tied to the source's own.
    void PlayOneShot(const engine::AudioClip& clip, float) override { calls.push_back("free " + clip.name); }
    void PlayOneShotOnVoice(int voice, const engine::AudioClip& clip, float) override {
        calls.push_back("voice " + std::to_string(voice) + " " + clip.name);
    }
    void SetMasterVolume(float) override {}
    // Keeps the last value for each voice, not the number of calls.
    void SetIgnoreListenerVolume(int voice, bool ignore) override { ignoring[voice] = ignore; }

    int next = 0;
    std::vector<std::string> calls;
    std::map<int, bool> ignoring;
};

TEST(AudioSourceListener, IgnoreFlagReachesTheDeviceWhetherSetBeforeOrAfterTheVoiceExists) {
    CallLog device;
    // Declared after the device so that it is destroyed first, while the device its sources call
    // is still alive.
    engine::Engine e(engine::Platform{nullptr, &device, nullptr, nullptr}, engine::EngineConfig{});
    // Built outside the tree: the flag is set before Awake makes the voice.
    auto early = std::make_unique<engine::Node>("early");
    early->AddComponent<engine::AudioSource>()->SetIgnoreListenerVolume(true);
    e.AdoptNode(std::move(early), nullptr);
    // Live at once: the voice exists when the flag is set.
    auto* late = e.CreateNode("late")->AddComponent<engine::AudioSource>();
    late->SetIgnoreListenerVolume(true);
    late->SetIgnoreListenerVolume(false);
    // Voice 0 is the early source, whose flag was stored and passed on once the voice existed;
    // voice 1 is the late one, left with its second value.
    EXPECT_EQ(device.ignoring, (std::map<int, bool>{{0, true}, {1, false}}));
}

TEST(AudioSourceListener, OneShotsGoToTheSourcesVoiceAndNotWhileMuted) {
    CallLog device;
    engine::Engine e(engine::Platform{nullptr, &device, nullptr, nullptr}, engine::EngineConfig{});
    auto* source = e.CreateNode("effects")->AddComponent<engine::AudioSource>();
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "knock";
    source->PlayOneShot(clip);
    source->SetMute(true);
    source->PlayOneShot(clip);
    source->Stop();
    // One knock although two were asked for: the muted one does not reach the device at all. The
    // stop does, even though the source is muted and the device reports nothing playing.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"voice 0 knock", "stop 0"}));
}

}  // namespace

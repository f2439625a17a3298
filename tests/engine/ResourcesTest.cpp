#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>

#include "EngineTestSupport.h"
#include "engine/Audio.h"
#include "engine/Resources.h"
#include "engine/backends/headless/HeadlessBackend.h"

using namespace enginetest;
namespace fs = std::filesystem;

namespace {

class EngineResources : public EngineTest {
protected:
    // Starts from the base configuration and only adds the assets folder. The audio test calls
    // this a second time, which works because create_directories accepts an existing folder and
    // ofstream truncates the old files. Each stream is a temporary, so its file is closed and
    // complete by the end of the statement.
    engine::EngineConfig Config() override {
        engine::EngineConfig config = EngineTest::Config();
        fs::create_directories(assets.path / "Levels");
        std::ofstream(assets.path / "Levels" / "level_1.json") << R"({"id":1})";
        std::ofstream(assets.path / "notes.txt") << "plain";
        std::ofstream(outside.path / "secret.json") << "secret";
        config.assetsDir = assets.path;
        return config;
    }
    TempDir assets;
    TempDir outside;
};

}  // namespace

TEST_F(EngineResources, TextAssetsAreFoundByPathWithOrWithoutTheirSuffix) {
    const engine::Resources& r = E().resources();
    EXPECT_EQ(r.LoadText("Levels/level_1"), R"({"id":1})");
    EXPECT_EQ(r.LoadText("Levels/level_1.json"), R"({"id":1})");
    EXPECT_EQ(r.LoadText("notes"), "plain");
    EXPECT_EQ(r.LoadText("Levels/level_99"), std::nullopt);
    EXPECT_EQ(r.LoadText("Levels"), std::nullopt) << "a folder is not a text";
    // The file holds 8 bytes, so a cap of 3 yields nothing at all rather than a shortened text.
    EXPECT_EQ(r.LoadText("Levels/level_1", 3), std::nullopt) << "over the size cap";
}

TEST_F(EngineResources, TextAssetPathsCannotLeaveTheAssetsFolder) {
    const engine::Resources& r = E().resources();
    // The target exists as secret.json, and a path without its suffix is normally completed, so a
    // null result here comes from refusing the path and not from a missing file. The list also
    // tries an absolute path, dots in the middle of a path and an empty string.
    const std::string escape = (fs::path("..") / outside.path.filename() / "secret").string();
    for (const std::string& path : {escape, (outside.path / "secret").string(), std::string("Levels/../../x"),
                                    std::string("")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(r.LoadText(path), std::nullopt);
    }
}

TEST_F(EngineResources, SpritesAndClipsByName) {
    engine::Resources& r = E().resources();
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "block_3";
    r.RegisterSprite(sprite);
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "Click";
    r.RegisterClip(clip);
    EXPECT_EQ(r.GetSprite("block_3"), sprite);
    EXPECT_EQ(r.GetSprite("block_4"), nullptr);
    EXPECT_EQ(r.GetClip("Click"), clip);
    EXPECT_EQ(r.GetClip("victory"), nullptr);
    // These calls have no expectation after them: the test passes if registering null is simply
    // tolerated.
    r.RegisterSprite(nullptr);
    r.RegisterClip(nullptr);
}

namespace {

std::shared_ptr<const engine::AudioClip> NamedClip(const std::string& name) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    return clip;
}

}  // namespace

// A maker held on a promise shows what a lookup does while the clips are still being made.
TEST(EngineResourcesInBackground, LookupsWaitOnlyWhenAskedToAndEverythingMadeArrives) {
    engine::Resources r;
    std::promise<void> release;
    // A shared_future can be copied into the maker's lambda, whereas a plain future can only be
    // moved.
    std::shared_future<void> released = release.get_future().share();
    auto board = std::make_shared<engine::Sprite>();
    board->name = "board_ten";
    r.MakeInBackground([released, board] {
        released.wait();
        return engine::Resources::Made{{board}, {NamedClip("campaign"), NamedClip("Click")}};
    });
    EXPECT_TRUE(r.StillMaking());
    EXPECT_EQ(r.FindReadyClip("campaign"), nullptr) << "never waits";
    // From here on lookups may wait. Calling GetSprite before this line would block for good,
    // because the maker cannot return until the promise is set.
    release.set_value();
    EXPECT_EQ(r.GetSprite("board_ten"), board) << "waits for the maker";
    EXPECT_TRUE(r.MissedSprites().empty());
    const auto campaign = r.GetClip("campaign");
    ASSERT_NE(campaign, nullptr);
    EXPECT_FALSE(r.StillMaking());
    EXPECT_EQ(r.FindReadyClip("campaign"), campaign);
    EXPECT_NE(r.GetClip("Click"), nullptr);
    // An unknown name also ends in null instead of a wait, since no maker is left that could still
    // deliver it.
    EXPECT_EQ(r.GetClip("victory"), nullptr) << "a name no maker makes";
}

TEST(EngineResourcesInBackground, AClipRegisteredMeanwhileStandsAndAFailingMakerGivesNothing) {
    engine::Resources r;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    r.MakeInBackground([released] {
        released.wait();
        // The null entries stand among real ones to show that they are skipped when the maker's
        // results are taken in.
        return engine::Resources::Made{{nullptr}, {NamedClip("Click"), nullptr}};
    });
    r.MakeInBackground([]() -> engine::Resources::Made { throw std::runtime_error("no memory"); });
    const auto own = NamedClip("Click");
    // Registered while the first maker is still held, so the made clip of the same name surely
    // arrives second. The pointer comparison below tells the two apart.
    r.RegisterClip(own);
    release.set_value();
    EXPECT_EQ(r.GetClip("Click"), own);
    // No maker delivers this name, so the lookup has to get past both of them, including the one
    // that threw. Its exception does not reach the caller, and it still counts as finished.
    EXPECT_EQ(r.GetClip("campaign"), nullptr);
    EXPECT_EQ(r.GetSprite("board_ten"), nullptr);
    EXPECT_FALSE(r.StillMaking());
}

// An audio device takes each clip as it arrives, once: registered by name or made, but not a
// made one that a clip registered meanwhile stands in for.
TEST(EngineResourcesInBackground, EachClipThatArrivesIsToldOnce) {
    engine::Resources r;
    std::vector<std::shared_ptr<const engine::AudioClip>> told;
    // Set before the first registration, because the clip registered by name is expected in the
    // list too.
    r.onClip = [&told](const std::shared_ptr<const engine::AudioClip>& clip) { told.push_back(clip); };
    const auto own = NamedClip("Click");
    r.RegisterClip(own);
    r.MakeInBackground([] { return engine::Resources::Made{{}, {NamedClip("Click"), NamedClip("campaign")}}; });
    const auto campaign = r.GetClip("campaign");
    ASSERT_NE(campaign, nullptr);
    // Shared pointers compare by address, so this also proves that the Click told about is the
    // registered one. The made Click is absent, leaving two entries from three clips.
    EXPECT_EQ(told, (std::vector<std::shared_ptr<const engine::AudioClip>>{own, campaign}));
    std::vector<std::shared_ptr<const engine::AudioClip>> ready;
    r.ForEachReadyClip([&ready](const std::shared_ptr<const engine::AudioClip>& clip) { ready.push_back(clip); });
    EXPECT_EQ(ready.size(), 2u);
    EXPECT_NE(std::find(ready.begin(), ready.end(), own), ready.end());
}

// The home screen's pictures come from the first maker; asking for one must not wait for the
// slower makers started after it (here one that would never finish unless released).
TEST(EngineResourcesInBackground, ALookupWaitsOnlyForTheMakersUpToTheOneThatMakesIt) {
    engine::Resources r;
    auto home = std::make_shared<engine::Sprite>();
    home->name = "background";
    r.MakeInBackground([home] { return engine::Resources::Made{{home}, {}}; });
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    r.MakeInBackground([released] {
        released.wait();
        return engine::Resources::Made{{}, {NamedClip("campaign")}};
    });
    // The second maker is still held here. If this lookup waited for it as well, the test would
    // never reach the release below.
    EXPECT_EQ(r.GetSprite("background"), home);
    EXPECT_TRUE(r.StillMaking());
    release.set_value();
    EXPECT_NE(r.GetClip("campaign"), nullptr);
}

TEST(EngineResourcesInBackground, ClearingWaitsForTheMakersAndDropsTheirClips) {
    engine::Resources r;
    r.MakeInBackground([] { return engine::Resources::Made{{}, {NamedClip("campaign")}}; });
    // The maker may be running or already done at this moment; both ways, nothing of it may be
    // left afterwards.
    r.Clear();
    EXPECT_FALSE(r.StillMaking());
    EXPECT_EQ(r.GetClip("campaign"), nullptr);
}

TEST(EngineHeadlessBackend, CannedHttpAnswersLaterAndFailsLikeANetworkThatIsDown) {
    engine::headless::CannedHttp http;
    // The fields are status, body and error. The body is 5 bytes long, so it fits the cap of 1024
    // in the first request but not the cap of 2 in the second.
    http.responses["https://example.test/sheet"] = {200, "a,b,c", ""};
    std::vector<engine::HttpResponse> answers;
    auto record = [&](const engine::HttpResponse& r) { answers.push_back(r); };
    http.Get("https://example.test/sheet", 5, 1024, record);
    http.Get("https://example.test/sheet", 5, 2, record);
    http.Get("https://example.test/other", 5, 1024, record);
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    // Poll delivers the waiting answers in the order of the requests, which is why they can be
    // checked by index. An address with no canned response gets status 0 and an error text.
    http.Poll();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[0].Ok());
    EXPECT_EQ(answers[0].body, "a,b,c");
    EXPECT_EQ(answers[1].status, 0) << "larger than the cap";
    EXPECT_TRUE(answers[1].body.empty());
    EXPECT_EQ(answers[2].status, 0);
    EXPECT_FALSE(answers[2].error.empty());
    // Requests are recorded whether or not they succeed.
    EXPECT_EQ(http.requested.size(), 3u);
}

TEST(EngineHeadlessBackend, AFailingHttpCallbackDoesNotLoseTheOthers) {
    engine::headless::CannedHttp http;
    int delivered = 0;
    // Neither address has a canned response, but a failed request still calls its callback, and
    // that is all this test needs. The throwing one is queued first so that it could block the
    // second.
    http.Get("https://a.test", 1, 10, [](const engine::HttpResponse&) { throw std::runtime_error("parse"); });
    http.Get("https://b.test", 1, 10, [&](const engine::HttpResponse&) { ++delivered; });
    // Captures what Poll writes to stderr about the exception, to keep it out of the test log. The
    // captured text is dropped unchecked.
    testing::internal::CaptureStderr();
    http.Poll();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(delivered, 1);
}

TEST(EngineHeadlessBackend, HostRecordsWhatTheGameAskedOfIt) {
    engine::headless::RecordingHost host;
    EXPECT_TRUE(host.OpenURL("https://store.test/app"));
    EXPECT_FALSE(host.OpenURL("market://details?id=x")) << "no handler for that scheme";
    // Only the accepted address is recorded; the refused one leaves no trace.
    EXPECT_EQ(host.openedUrls, (std::vector<std::string>{"https://store.test/app"}));
    host.ShowToast("copied");
    EXPECT_EQ(host.toasts, (std::vector<std::string>{"copied"}));
    host.installedApps.push_back("com.example.oak");
    EXPECT_TRUE(host.IsAppInstalled("com.example.oak"));
    EXPECT_FALSE(host.IsAppInstalled("com.example.pine"));
}

TEST_F(EngineResources, AudioSourcesReachTheDeviceAndRecordWhatPlayed) {
    engine::headless::RecordingAudio audio;
    // The fixture's engine goes first, since assigning alone would build the new engine while the
    // old one still existed. In engine::Engine the name before the colons is looked up as a
    // namespace or type only, so the member variable called engine does not get in the way.
    engine.reset();
    engine = std::make_unique<engine::Engine>(engine::Platform{nullptr, &audio, nullptr, nullptr}, Config());
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "campaign";
    auto* source = Root("music")->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->loop = true;
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    source->PlayOneShot(clip);
    // Play and PlayOneShot each record the clip's name, hence two entries. TakePlayed also empties
    // the record, as the next line shows.
    EXPECT_EQ(audio.TakePlayed(), (std::vector<std::string>{"campaign", "campaign"}));
    EXPECT_TRUE(audio.TakePlayed().empty());
    source->node->SetActive(false);
    EXPECT_FALSE(source->IsPlaying()) << "a disabled source stops";
    // The engine must go while audio is still alive: audio is local to this test, but the engine
    // belongs to the fixture and would otherwise outlive the device it points to.
    engine.reset();
    EXPECT_TRUE(audio.Voices().empty()) << "voices are released with their sources";
}

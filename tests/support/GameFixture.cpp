/*
 * Runs a headless game session per launch, with an automation driver that scene tests talk to in
 * JSON; the data folder and recording backends outlive each session, so a relaunch keeps them.
 */
#include "support/GameFixture.h"

void GameFixture::SetUp() { dataDir = app::MakeTemporaryDataDir(); }

void GameFixture::TearDown() {
    Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void GameFixture::Launch(const std::string& testConfig, const std::string& date, uint64_t seed) {
    // The old session must be gone before a new one opens the same data folder.
    Shutdown();
    app::LaunchOptions options;
    options.headless = true;
    options.testConfig = testConfig;
    options.date = date;
    options.seed = seed;
    session = std::make_unique<app::GameSession>(engine::Platform{nullptr, &audio, &http, &host}, options, dataDir,
                                                      backgroundLoading);
    driver = std::make_unique<app::AutomationDriver>(*session);
    driver->takePlayedSounds = [this] { return audio.TakePlayed(); };
}

void GameFixture::Shutdown() {
    // The driver was built on a reference to the session, so it goes first.
    driver.reset();
    session.reset();
}

nlohmann::json GameFixture::Cmd(const nlohmann::json& request, bool allowFailure) {
    nlohmann::json answer = driver->Handle(request.dump());
    if (!allowFailure) {
        EXPECT_TRUE(answer.value("ok", false)) << request.dump() << " -> " << answer.dump();
    }
    return answer;
}

void GameFixture::LoadScene(const std::string& name, float settle) {
    Cmd({{"cmd", "load_scene"}, {"name", name}});
    Step(settle);
}

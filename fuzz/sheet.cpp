// The cross-promotion sheet (CSV) as it arrives from the spreadsheet service: read by a manager as
// the home screen makes it, then handed out to tiles. Icons are asked for and never come.
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "Game.h"
#include "Norvale/CrossManager.h"
#include "Norvale/MoregameItemUi.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "scenes/MoregameTile.h"

namespace {

// The sheet's answer is the input; any other address (an icon) is not found.
class SheetHttp : public engine::IHttp {
  public:
    explicit SheetHttp(std::string sheet) : sheet(std::move(sheet)) {}
    // Queues the answer and leaves the call to Poll, so a callback never runs inside the request
    // that made it. A sheet longer than maxBytes is answered with 404 and no body.
    void Get(const std::string& url, float, size_t maxBytes, std::function<void(const engine::HttpResponse&)> done) override {
        engine::HttpResponse response;
        if (url.find(Norvale::CrossManager::SHEET_PATH) != std::string::npos && sheet.size() <= maxBytes) {
            response.status = 200;
            response.body = sheet;
        } else {
            response.status = 404;
        }
        pending.push_back({response, std::move(done)});
    }
    void Poll() override {
        // The queue is emptied before the callbacks run: one that calls Get would otherwise grow
        // the vector being walked. Its request waits for the next Poll.
        auto ready = std::move(pending);
        pending.clear();
        for (auto& [response, done] : ready) done(response);
    }

  private:
    std::string sheet;
    std::vector<std::pair<engine::HttpResponse, std::function<void(const engine::HttpResponse&)>>> pending;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClearDataDir();
    // Written before the engine and the manager exist, so the sheet's settings are in place when
    // they are first read.
    fuzz::WriteRaw(fuzz::DataDir() / "network.json",
                   R"({"spreadsheetUrl":"https://sheet.test","storeUrl":"https://store.test",)"
                   R"("crossPromotion":{"sheetId":"SHEET","gridId":"0","checkCondition":true,"conditionKey":"Gate"}})");
    game::ResetStatics();
    SheetHttp http(fuzz::Text(data, size));
    engine::headless::RecordingHost host;
    {
        engine::EngineConfig config;
        config.dataDir = fuzz::DataDir();
        config.seed = 3;
        // Declared after http and host and closed in by the block, so the engine is destroyed
        // before both of them and before the last ResetStatics.
        engine::Engine engine(engine::Platform{nullptr, nullptr, &http, &host}, config);
        game::scenes::RegisterMoregameTile(engine.resources());
        engine::Node* canvas = engine.CreateNode("Canvas");
        canvas->AddComponent<engine::Canvas>();
        auto* manager = engine.CreateNode("CrossManager")->AddComponent<Norvale::CrossManager>();
        // At most 600 frames, ten seconds of game time, since a damaged sheet may never count as
        // loaded. The steps below run either way.
        for (int frame = 0; frame < 600 && !manager->IsMoregameLoaded(); ++frame) engine.Frame(1.0f / 60.0f);
        manager->SetCondition(1000);
        // The same tile twice, so the manager has to serve more than one from the same sheet.
        for (const char* tile : {"Norvale/MoregameItemSmall", "Norvale/MoregameItemSmall"})
            engine.resources().Instantiate(tile, canvas);
        for (int frame = 0; frame < 10; ++frame) engine.Frame(1.0f / 60.0f);
    }
    game::ResetStatics();
    return 0;
}

/*
 * Shows an automation client the state of the interface and lets it change scenes. Each state
 * field is a callback given to the driver, so it reads the live dialogs, panels or controllers
 * when it runs, not when it is registered.
 */
#include "app/Automation.h"
#include "engine/Engine.h"
#include "ui/Dialog.h"
#include "ui/DialogBlock.h"
#include "ui/LoadSceneUtil.h"
#include "ui/MainController.h"
#include "ui/TipPanel.h"

// The dialogs' and the home screen's part of the automation snapshot, and scene changes made the
// way the game makes them (behind the curtain).
namespace app {

using Json = nlohmann::json;

void RegisterUiAutomation(AutomationDriver& driver) {
    driver.RegisterStateField("dialogs", [] { return Json(Dialog<>::LiveDialogNames()); });
    driver.RegisterStateField("panels", [] {
        Json panels = Json(DialogBlock::LivePanelNames());
        for (const std::string& name : TipPanel::LivePanelNames()) panels.push_back(name);
        return panels;
    });
    driver.RegisterStateField("curtain", [&driver] {
        return LoadSceneUtil::IsChanging() || driver.Session().Engine().SceneLoadPending();
    });
    driver.RegisterStateField("home", [] {
        MainController* home = MainController::Instance();
        // Null means the home screen is absent or inactive; an object means it is up, with 0 when
        // it has no slider.
        if (!home || !home->IsActiveAndEnabled()) return Json(nullptr);
        return Json{{"challengeSlider", home->challengeSlider ? home->challengeSlider->Value() : 0.0f}};
    });
    driver.RegisterCommand("load_scene", [&driver](const Json& request) {
        const std::string name = AutomationDriver::String(request, "name");
        // Checked before the loader is called, so an unknown name ends in an error and starts no
        // scene change.
        if (!driver.Session().Engine().HasScene(name)) throw CommandError{"unknown scene " + name};
        LoadSceneUtil::LoadScene(name);
        return Json::object();
    });
}

}  // namespace app

#include "app/Automation.h"

// The game's additions to the automation protocol. Each subsystem registers its own fields and
// commands here, so the generic driver stays free of game rules.
namespace app {

void RegisterServicesAutomation(AutomationDriver& driver);
void RegisterClassicAutomation(AutomationDriver& driver);
void RegisterChallengeAutomation(AutomationDriver& driver);
void RegisterAdsAutomation(AutomationDriver& driver);
void RegisterUiAutomation(AutomationDriver& driver);

void RegisterGameAutomation(AutomationDriver& driver) {
    RegisterServicesAutomation(driver);
    RegisterClassicAutomation(driver);
    RegisterChallengeAutomation(driver);
    RegisterAdsAutomation(driver);
    RegisterUiAutomation(driver);
}

}  // namespace app

#include "app/Automation.h"
#include "storage/UserData.h"

// The foundation services' part of the snapshot: the wallet.
namespace app {

void RegisterServicesAutomation(AutomationDriver& driver) {
    driver.RegisterStateField("coins", [] { return AutomationDriver::Json(UserData::Money()); });
}

}  // namespace app

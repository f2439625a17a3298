#include "storage/UserData.h"

#include <climits>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "storage/SettingsKeys.h"

int UserData::Money() {
    // A negative balance can only come from an edited or damaged settings file: it reads as none.
    const int stored = engine::Engine::Get().settings().GetInt(SettingsKeys::MONEY, SettingsKeys::MONEY_DEFAULT);
    return stored < 0 ? 0 : stored;
}

void UserData::WriteMoney(int value) {
    value = value < 0 ? 0 : value;
    engine::Engine::Get().settings().SetInt(SettingsKeys::MONEY, value);
    MoneyChengeEvt.Invoke(value);
}

void UserData::SetMoney(int val) {
    if (val >= 0) WriteMoney(val);
}

void UserData::ReduceMoney(int val) {
    const long long left = static_cast<long long>(Money()) - val;
    WriteMoney(left < 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left));
}

void UserData::AddMoney(int val) {
    WriteMoney(engine::SaturatingAdd(Money(), val));  // saturates rather than wrapping into a negative wallet
}

std::string UserData::GetBasicInfo() {
    return std::to_string(Money());
}

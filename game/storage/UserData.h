#pragma once

#include <functional>
#include <string>

#include "Core/EventList.h"

// The coin wallet, kept in the settings store under "Money" (100 before anything is written).
// Spent and earned by the classic refresh, the challenge hint and reward, and the shop; every coin
// counter on screen subscribes to MoneyChengeEvt while it is shown.
class UserData {
  public:
    using MoneyEvt = std::function<void(int)>;

    // Notified with the new count each time the count is written.
    static inline Core::EventList<int> MoneyChengeEvt;

    static int Money();
    // Ignores a negative value.
    static void SetMoney(int val);
    // Never goes below 0.
    static void ReduceMoney(int val);
    static void AddMoney(int val);
    // The coin count as decimal text.
    static std::string GetBasicInfo();

  private:
    static void WriteMoney(int value);
};

#pragma once

#include <functional>

#include "ui/DialogContext.h"

// What the continue offer does once the player declines or has earned the continue.
// Built by GameOverAdDialog::ShowDialog for the classic game's end.
class GameOverAdDialogContext : public DialogContext {
public:
    GameOverAdDialogContext() = default;
    GameOverAdDialogContext(std::function<void()> closeCallBack_, std::function<void()> backLifeCallBack_)
        : closeCallBack(std::move(closeCallBack_)), backLifeCallBack(std::move(backLifeCallBack_)) {}
    std::function<void()> closeCallBack;     // declined; may be empty
    std::function<void()> backLifeCallBack;  // continue earned; may be empty
};

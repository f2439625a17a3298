#pragma once

#include <functional>

#include "ui/DialogContext.h"

// The shop's parameters: a callback taking the coin count, which every caller leaves empty.
// Built by ShopDialog::ShowDialog.
class ShopDialogContext : public DialogContext {
public:
    ShopDialogContext() = default;
    explicit ShopDialogContext(std::function<void(int)> closeCallBack_) : closeCallBack(std::move(closeCallBack_)) {}
    std::function<void(int)> closeCallBack;
};

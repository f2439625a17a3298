#pragma once

#include <optional>
#include <string>

// The parameters of one opening of a dialog; concrete dialogs derive their own records from it.
// Built by each dialog's static ShowDialog and handed to Dialog<T>::ShowWithContext.
class DialogContext {
public:
    DialogContext() = default;
    explicit DialogContext(std::optional<std::string> from_) : from(std::move(from_)) {}
    virtual ~DialogContext() = default;

    // Where the dialog was opened from; every caller of this game leaves it empty.
    const std::optional<std::string>& From() const { return from; }

protected:
    void SetFrom(std::optional<std::string> value) { from = std::move(value); }

private:
    std::optional<std::string> from;
};

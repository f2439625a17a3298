#pragma once

#include <string>

#include "ui/Dialog.h"

// Makes dialogs from the object templates under "DialogTemplates/" by name and opens them.
// Called by every dialog's static ShowDialog.
class DialogUtil {
public:
    static constexpr const char* TEMPLATE_FOLDER = "DialogTemplates/";

    // Instantiates the template as a scene root; none for an empty or unknown name, or a template
    // without a dialog on its root. The dialog's activation handlers run inside this call.
    static Dialog<>* CreateDialog(const std::string& dialogName);
    // CreateDialog, then Show.
    static Dialog<>* ShowDialog(const std::string& dialogName);
    // CreateDialog viewed as a Dialog<T> (none, and the object removed, when it is not one), then
    // ShowWithContext.
    template <class T>
    static Dialog<T>* ShowDialogWithContext(const std::string& dialogName, T context);

private:
    static void Discard(Dialog<>* dialog);
};

template <class T>
Dialog<T>* DialogUtil::ShowDialogWithContext(const std::string& dialogName, T context) {
    Dialog<>* created = CreateDialog(dialogName);
    auto* dialog = dynamic_cast<Dialog<T>*>(created);
    if (!dialog) {
        Discard(created);
        return nullptr;
    }
    dialog->ShowWithContext(std::move(context));
    return dialog;
}

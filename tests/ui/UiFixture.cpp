/*
 * Finds a label by node name; a node lacking a Text component also gives "".
 */
#include "ui/UiFixture.h"

#include "engine/Ui.h"

std::string UiFixture::LabelText(const std::string& name) {
    engine::Node* node = E().Find(name);
    if (!node) return "";
    auto* text = node->GetComponent<engine::Text>();
    return text ? text->text : "";
}

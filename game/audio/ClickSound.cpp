/*
 * Ties a click listener to the Button on the same node and keeps its id for removal on
 * destruction.
 */
#include "audio/ClickSound.h"

#include "audio/SoundHelper.h"
#include "engine/Node.h"

void ClickSound::Start() {
    button = GetComponent<engine::Button>();
    if (button) listener = button->onClick.Add([] { SoundHelper::PlaySoundEffect("Click"); });
}

void ClickSound::OnDestroy() {
    if (button && listener) button->onClick.Remove(listener);
}

#pragma once

#include <string>
#include <vector>

#include "engine/Bitmap.h"

// The one catalogue of sprite names: every image of the game takes its picture through Get(name),
// so the wooden art painted into the engine's Resources at start-up replaces them in one place.
// The fields name the sprites that the screens switch between at run time.
class SpritesVars {
public:
    std::vector<std::string> woodySprites;  // block pictures by colorId
    std::string guideHandNormal = "guide_hand";
    std::string guideHandClick = "guide_hand_click";
    std::vector<std::string> allWoodSprite;  // challenge board cells, entry row * 8 + column
    std::string onMusicSprite = "icon_music_on";
    std::string offMusicSprite = "icon_music_off";
    std::string onSoundSprite = "icon_sound_on";
    std::string offSoundSprite = "icon_sound_off";
    std::string tenMidSprite = "board_ten";
    std::string eightMidSprite = "board_eight";

    static SpritesVars* Instance();
    // Forgets the catalogue (a new engine starts from scratch).
    static void ResetInstance();

    // The sprite of that name in the engine's Resources; nullptr until it is painted.
    engine::SpritePtr Get(const std::string& name) const;
    // The block picture of a colour group ("block_0" .. "block_8").
    static std::string BlockSpriteName(int colorId);

private:
    SpritesVars();
};

#pragma once

// Names of the sounds that the game's code plays by constant.
class SoundConstants {
  public:
    static constexpr const char* BLOCK_DRAP = "block_drop";
};

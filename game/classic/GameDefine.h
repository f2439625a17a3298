#pragma once

// The game's fixed numbers and stored-settings key names, in one place for both modes.
// Read by the classic and challenge controllers, the dialogs and the audio switches.
struct GameDefine {
    static constexpr int WIN_AWARD = 10;
    static constexpr int HINT_EXPEND = 60;
    static constexpr int MAX_LEVEL = 50;
    static constexpr int REFESH_EXPEND = 60;
    static constexpr int UNLOCK_CHALLENGE_SCORE = 1000;
    static constexpr int ELIMINATE_STRENGTH = 3;
    static constexpr int COMBINE_OFFSET = 15;
    static constexpr int CHALLENGE_BOX_WIDTH = 118;
    static constexpr int NORMAL_BOX_WIDTH = 94;
    static constexpr const char* MUSIC_STATE = "MusicState";
    static constexpr const char* SOUND_STATE = "ShoundState";
    static constexpr const char* MAIN_GAME_RESET_TIP = "MainGameRefreshDontTip";
    static constexpr const char* CHALLENGE_GAME_RESET_TIP = "ChallengeGameRefreshDontTip";
    static constexpr const char* FIRST_CHALLENGE = "IsFirstPlayChallenge";
};

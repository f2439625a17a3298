#pragma once

// Every key the game keeps in the engine's settings store, all holding ints. The value a reader
// assumes when the key is absent stands beside the key that has one.
namespace SettingsKeys {

inline constexpr const char* MONEY = "Money";  // coins; absent: 100
inline constexpr int MONEY_DEFAULT = 100;
inline constexpr const char* MUSIC_STATE = "MusicState";        // 0 = music on, 1 = off; absent: 0
inline constexpr const char* SHOUND_STATE = "ShoundState";      // 0 = sound effects on, else off; absent: 0
inline constexpr const char* HIGHER_SCORE = "HigherScore";      // best classic score; absent: 0
inline constexpr const char* NEED_GUIDE = "NeedGuide";          // 1 = classic tutorial pending; absent: 1
inline constexpr const char* LOCK_CHALLENGE = "LockChallenge";  // 1 = challenge locked; absent: 1
inline constexpr const char* IS_FIRST_GAME = "IsFirstGame";     // 1 = first-run defaults unwritten; absent: 1
inline constexpr const char* PLAY_LEVEL_ID = "PlayLevelId";     // challenge level to play; absent: 1
inline constexpr const char* NEXT_LEVEL_ID = "NextLevelId";     // level the next day starts with; absent: 1
inline constexpr const char* CHALLENGE_COUNT = "ChallengeCount";  // levels completed today; absent: 0
inline constexpr const char* YEAR = "Year";                       // date of the last daily reset
inline constexpr const char* MONTH = "Month";
inline constexpr const char* DAY = "Day";
inline constexpr const char* IS_FIRST_PLAY_CHALLENGE =
    "IsFirstPlayChallenge";                             // 1 = tutorial played; absent: 0
inline constexpr const char* HINT_COUNT = "HintCount";  // written on first run, never read
inline constexpr const char* GAME_TIME = "GameTime";    // written on first run, never read
inline constexpr const char* MAIN_GAME_REFRESH_DONT_TIP = "MainGameRefreshDontTip";
inline constexpr const char* CHALLENGE_GAME_REFRESH_DONT_TIP = "ChallengeGameRefreshDontTip";
inline constexpr const char* SHOW_UPDATEPOPUP_TIME =
    "SHOW_UPDATEPOPUP_TIME";  // cleared by the store version check

}  // namespace SettingsKeys

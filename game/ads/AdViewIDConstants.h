#pragma once

// The view ids that name the game's uses of advertising; the ad bridge and the placements key
// their actions by them, and the platform's callbacks name them as decimal text.
class AdViewIDConstants {
  public:
    static constexpr int BackLife = 1;   // rewarded video: continue a lost classic game
    static constexpr int ResetGame = 2;  // the interstitial view
    static constexpr int AddCoins = 3;   // rewarded video: free coins in the shop
};

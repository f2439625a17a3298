#pragma once

// The answers to the tip panel that asks before coins are spent, shared by the classic refresh and
// the challenge hint: each answer does what it says, and a wallet short of coins opens the shop.
struct TipPanelCase {
    const char* name;
    int dontTip;          // the stored "don't ask again" switch before
    int coins;
    const char* answer;   // the panel button pressed, or null when no panel may show
    bool acted;           // the priced action happened
    int left;             // coins afterwards
    int dontTipAfter;
};

inline constexpr TipPanelCase TIP_PANEL_CASES[] = {
    {"ok pays", 0, 100, "okBtn", true, 40, 0},
    {"cancel keeps all", 0, 100, "closeBtn", false, 100, 0},
    {"stop asking pays nothing", 0, 100, "dontDisplayBtn", false, 100, 1},
    {"not asked", 1, 100, nullptr, true, 40, 1},
    {"too poor: shop", 0, 59, nullptr, false, 59, 0},
};

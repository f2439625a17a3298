#include "ClassicFixture.h"

#include <random>

#include "ui/Dialog.h"

using Level::Scene::WoodType;

class RandomPlacementTest : public ClassicFixture {
protected:
    // Plays random legal placements through the controller, checking the board after each one;
    // a game that ends starts over.
    void Play(const std::string& config, int placements) {
        StartClassic("", config);
        std::mt19937 rng(config.size() + 5);
        int games = 1;
        for (int move = 0; move < placements; ++move) {
            MainGameController& game = Game();
            if (game.CheckGameEnd() || game.LiveWidgets().empty()) {
                Dialog<>::CloseAllDialogs();  // the continue offer, when the end has shown already
                game.ResetGame();
                Step(1.0f);
                ++games;
                continue;
            }
            std::vector<std::pair<int, MainGameController::Wood*>> legal;
            const auto waiting = game.LiveWidgets();
            for (int i = 0; i < int(waiting.size()); ++i) {
                for (auto* cell : game.allWood) {
                    std::vector<MainGameController::Wood*> covered;
                    if (game.CanCombine(waiting[size_t(i)], cell, covered)) legal.emplace_back(i, cell);
                }
            }
            ASSERT_FALSE(legal.empty());
            const auto [index, cell] = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
            const int before = game.score;
            ASSERT_TRUE(game.CombineWidget(waiting[size_t(index)], game.CellCentre(cell)));
            Frames(7);
            ASSERT_GT(Game().score, before);
            ExpectBoardConsistent();
            if (HasFatalFailure()) return;
            // The settle runs for 0.05 s; let a fresh deal slide in now and then.
            if (move % 5 == 0) Frames(20);
        }
        EXPECT_GT(games, 1);
    }
};

TEST_F(RandomPlacementTest, TenByTenStaysConsistent) { Play("", 2500); }

TEST_F(RandomPlacementTest, EightByEightStaysConsistent) { Play(R"({"game_model":2})", 2500); }

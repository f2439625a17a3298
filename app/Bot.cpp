/*
 * Plays classic games by driving the real game through automation commands and simulated drags,
 * and compares it with a separate copy of the rules as it goes. RunBot builds the session and
 * hands it to GreedyBot::Play, which waits for a playable tray, picks a move from the model, drags
 * the piece and checks the result. The model and the expected score are copied from the game
 * before its first move and then advance by the bot's own arithmetic, so the comparison means
 * something. A failed check sets a flag that unwinds the loops and becomes exit code 1.
 */
#include "app/Bot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <numeric>

#include "app/Automation.h"
#include "app/AutomationClassic.h"
#include "app/GameSession.h"
#include "app/Launch.h"
#include "ads/DemoAdScreen.h"
#include "classic/MainGameController.h"
#include "classic/WidgetData.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "pieces/WoodyBlock.h"
#include "pieces/WoodyWidget.h"
#include "storage/SettingsKeys.h"
#include "ui/Dialog.h"

namespace app {

using Json = nlohmann::json;

namespace {

// Frames the game may take to settle (a deal sliding in, a dialog opening) before the bot calls it stuck.
constexpr int MAX_WAIT_FRAMES = 60 * 30;
// Frames a landing needs: the 0.1 s flight and a little more.
constexpr int LANDING_FRAMES = 9;

// Counts the empty cells whose four neighbours are all full or off the board, so an empty corner
// needs only two full neighbours. Two empty cells side by side count as none, even when closed in
// together.
int CountIsolated(const std::vector<uint8_t>& full, int w) {
    int isolated = 0;
    for (int r = 0; r < w; ++r) {
        for (int c = 0; c < w; ++c) {
            if (full[size_t(r * w + c)]) continue;
            const bool up = r == 0 || full[size_t((r - 1) * w + c)];
            const bool down = r == w - 1 || full[size_t((r + 1) * w + c)];
            const bool left = c == 0 || full[size_t(r * w + c - 1)];
            const bool right = c == w - 1 || full[size_t(r * w + c + 1)];
            isolated += (up && down && left && right) ? 1 : 0;
        }
    }
    return isolated;
}

}  // namespace

// --- BoardModel: the bot's own copy of the rules, to choose moves and to check the game ---

bool BoardModel::Fits(const std::vector<std::vector<int>>& shape, int row, int column) const {
    // Integer division picks the centre: sides of 3 and 4 give 1 and 2, so a shape 4 wide at
    // column 5 covers columns 3 to 6. The shape needs at least one row. Place computes the same
    // centre, and the two must change together.
    const int cy = int(shape.size()) / 2, cx = int(shape[0].size()) / 2;
    for (int i = 0; i < int(shape.size()); ++i) {
        for (int j = 0; j < int(shape[size_t(i)].size()); ++j) {
            if (!shape[size_t(i)][size_t(j)]) continue;
            const int r = row + i - cy, c = column + j - cx;
            // The range tests come first so that the vector is read only with a valid index.
            // Without the column test, a cell past the right edge would be looked up in the next
            // row.
            if (r < 0 || c < 0 || r >= width || c >= width || full[size_t(r * width + c)]) return false;
        }
    }
    return true;
}

// Does not test the fit itself: call it only where Fits has said yes, or it may write outside the
// board or count a block on a full cell.
BoardModel::Outcome BoardModel::Place(const std::vector<std::vector<int>>& shape, int row, int column) {
    const int cy = int(shape.size()) / 2, cx = int(shape[0].size()) / 2;
    Outcome out;
    for (int i = 0; i < int(shape.size()); ++i) {
        for (int j = 0; j < int(shape[size_t(i)].size()); ++j) {
            if (!shape[size_t(i)][size_t(j)]) continue;
            full[size_t((row + i - cy) * width + column + j - cx)] = 1;
            ++out.blocks;
        }
    }
    // Full rows and columns are both collected before anything is cleared. Clearing a row first
    // would empty one cell in every column and hide a column that the same piece completed.
    std::vector<int> rows, columns;
    for (int r = 0; r < width; ++r) {
        bool all = true;
        for (int c = 0; c < width && all; ++c) all = full[size_t(r * width + c)] != 0;
        if (all) rows.push_back(r);
    }
    for (int c = 0; c < width; ++c) {
        bool all = true;
        for (int r = 0; r < width && all; ++r) all = full[size_t(r * width + c)] != 0;
        if (all) columns.push_back(c);
    }
    for (int r : rows)
        for (int c = 0; c < width; ++c) full[size_t(r * width + c)] = 0;
    for (int c : columns)
        for (int r = 0; r < width; ++r) full[size_t(r * width + c)] = 0;
    out.lines = int(rows.size() + columns.size());
    // One point for each block placed, plus 10 for one line, 30 for two or 60 for three. A piece
    // of 4 blocks that completes a row and a column scores 4 + 5 * 2 * 3 = 34.
    out.points = out.blocks + 5 * out.lines * (out.lines + 1);
    return out;
}

// Tries each piece with its centre on each cell and keeps the best result. It looks one move ahead
// and does not weigh how the remaining pieces would fit afterwards.
std::optional<BotMove> ChooseGreedyMove(const BoardModel& board, const std::vector<int>& pieceIds) {
    std::optional<BotMove> best;
    const auto& shapes = WidgetData::Instance()->allWidgetConfig;
    for (size_t p = 0; p < pieceIds.size(); ++p) {
        const int id = pieceIds[p];
        // Catalogue ids start at 1, so id 1 is entry 0. An unknown id is skipped but keeps its
        // place in the list, so the index in the move still matches the caller's pieces.
        if (id < 1 || id > int(shapes.size())) continue;
        const auto& shape = shapes[size_t(id - 1)];
        for (int r = 0; r < board.width; ++r) {
            for (int c = 0; c < board.width; ++c) {
                if (!board.Fits(shape, r, c)) continue;
                // Place changes the board it is called on, so each trial works on its own copy.
                // The holes are then counted after full lines have gone.
                BoardModel after = board;
                const auto outcome = after.Place(shape, r, c);
                BotMove move{int(p), r, c, outcome.lines, CountIsolated(after.full, board.width), outcome.blocks};
                // Most lines, then fewest isolated holes, then the bigger piece first.
                const auto key = [](const BotMove& m) { return std::make_tuple(m.lines, -m.isolated, m.blocks); };
                // Tuples compare from left to right, and the negated hole count makes fewer holes
                // the greater key: (2, -3, 4) beats (1, 0, 9). A tie keeps the move found first,
                // so the same board and pieces give the same choice.
                if (!best || key(move) > key(*best)) best = move;
            }
        }
    }
    return best;
}

// --- the bot playing the real game ---

namespace {

// The model, expectedScore and movesInGame belong to the game in progress, while the scores, total
// moves, stats, best and unlockedBefore run on through the whole of Play.
class GreedyBot {
public:
    GreedyBot(AutomationDriver& d, uint64_t s) : driver(d), seed(s) {}

    // Plays until `games` have ended; false on an invariant violation or a stuck game.
    bool Play(int games);
    const std::vector<int>& Scores() const { return scores; }
    long Moves() const { return moves; }
    const BotStats& Stats() const { return stats; }

private:
    // Returns false so that a check can report and leave in one statement. The flag lets Play tell
    // a failure from an ordinary game end, since WaitForPlayableTray answers false to both.
    bool Fail(const std::string& what) {
        std::fprintf(stderr, "bot: invariant violated: %s (seed %llu, game %d, move %ld)\n", what.c_str(),
                     static_cast<unsigned long long>(seed), int(scores.size()) + 1, movesInGame);
        failed = true;
        return false;
    }
    Json Command(const Json& request) { return driver.Handle(request.dump()); }
    void Frames(int n) { driver.RunFrames(n); }
    bool EnsureClassicScreen();
    bool HandleInterruptions(bool& gameOver);
    bool Click(const std::string& dialog, const std::string& button);
    bool RecordEnd(const Dialog<>& dialog);
    bool WaitForPlayableTray(MainGameController*& game);
    bool MakeMove(MainGameController& game);
    bool CheckInvariants(const MainGameController& game);
    void SyncModel(const MainGameController& game);

    AutomationDriver& driver;
    uint64_t seed;
    BoardModel model;
    int expectedScore = 0;
    long moves = 0;
    long movesInGame = 0;
    bool failed = false;
    std::vector<int> scores;
    BotStats stats;
    engine::Ref<engine::Node> answered;  // the dialog last answered, so one end counts once
    bool unlockedBefore = false;
    int best = 0;
};

// Asks for the scene only when it is not already up, then steps frames until the scene is active,
// its controller exists and no load is pending. A refused request shows up as the wait running
// out.
bool GreedyBot::EnsureClassicScreen() {
    engine::Engine& e = driver.Session().Engine();
    if (e.ActiveScene() == "MainGame" && MainGameController::Instance()) return true;
    Command({{"cmd", "load_scene"}, {"name", "MainGame"}});
    for (int i = 0; i < MAX_WAIT_FRAMES; ++i) {
        Frames(1);
        if (e.ActiveScene() == "MainGame" && MainGameController::Instance() && !e.SceneLoadPending()) return true;
    }
    return Fail("the classic screen never appeared");
}

// The topmost live dialog that is not already closing, or nothing while the top one slides out.
Dialog<>* TopOpenDialog(const std::string& name) {
    for (const auto& root : engine::Engine::Get().Roots()) {
        for (Dialog<>* dialog : root->GetComponentsInChildren<Dialog<>>()) {
            if (dialog->node->name == name && !dialog->IsClosing() && !dialog->node->IsDestroyPending()) return dialog;
        }
    }
    return nullptr;
}

// Adverts and dialogs the way a player who never continues answers them. Sets gameOver when the
// game's end dialog has been answered.
bool GreedyBot::HandleInterruptions(bool& gameOver) {
    // Asked of the ad screen itself: a full snapshot each frame would cost more than the game.
    if (DemoAdScreen::Current()) {
        if (!Command({{"cmd", "ads"}, {"finish", "completed"}}).value("ok", false)) return Fail("an advert shows but cannot be finished");
        ++stats.adverts;
        Frames(2);
        return true;
    }
    const auto dialogs = Dialog<>::LiveDialogNames();
    // No dialog and no advert: nothing stands in the way, and the caller may look at the tray.
    // True tells it to start its pass again.
    if (dialogs.empty()) return false;
    const std::string& top = dialogs.back();
    Dialog<>* dialog = TopOpenDialog(top);
    if (!dialog) {
        Frames(1);  // the top dialog is sliding out: its close callback runs shortly
        return true;
    }
    // Must be worked out before answered is overwritten below. The same dialog may be clicked over
    // several passes, but only the first counts it or checks the score.
    const bool firstSight = answered.Get() != dialog->node;
    answered = engine::Ref<engine::Node>(dialog->node);
    bool clicked = false;
    if (top == "GameOverAdDialog") {
        if (firstSight) {
            ++stats.offersDeclined;
            if (MainGameController* game = MainGameController::Instance(); game && !game->CheckGameEnd())
                return Fail("the continue offer opened while a piece still fits");
        }
        clicked = Click(top, "backButton");
    } else if (top == "LoseDialog" || top == "ChallengeUnlockDialog") {
        if (firstSight && !RecordEnd(*dialog)) return false;
        gameOver = true;
        clicked = Click(top, top == "LoseDialog" ? "retryButton" : "homeButton");
    } else {
        if (firstSight) ++stats.otherDialogs;
        // Dialogs without a rule of their own are dismissed with the first of these buttons that
        // accepts the click.
        for (const char* name : {"closeButton", "closeBtn", "backButton", "okBtn"}) {
            if ((clicked = Click(top, name))) break;
        }
    }
    Frames(clicked ? 2 : 1);  // a dialog still sliding in ignores clicks: wait and try again
    return true;
}

// Tries the button under its own dialog first, so that one of the same name elsewhere is not
// preferred, then the bare name. A reply without "ok" counts as a refusal.
bool GreedyBot::Click(const std::string& dialog, const std::string& button) {
    return Command({{"cmd", "click"}, {"name", dialog + "/" + button}}).value("ok", false) ||
           Command({{"cmd", "click"}, {"name", button}}).value("ok", false);
}

// The end of a game as the player sees it: the dialog's score, the stored best, the saved game gone.
bool GreedyBot::RecordEnd(const Dialog<>& dialog) {
    const std::string& dialogName = dialog.node->name;
    MainGameController* game = MainGameController::Instance();
    if (!game) return Fail(dialogName + " opened without a classic game");
    const int score = game->score;
    if (score != expectedScore) return Fail("the game ended on score " + std::to_string(score) + ", the rules give " +
                                            std::to_string(expectedScore));
    if (game->CheckGameEnd() == false) return Fail(dialogName + " opened while a piece still fits");
    // The unlock dialog is due only at the first end with 1000 points or more while the challenge
    // is locked. An end on 999 expects LoseDialog, one on 1000 expects ChallengeUnlockDialog, and
    // a later 1500 expects LoseDialog again.
    const bool unlocks = score >= 1000 && !unlockedBefore;
    if ((dialogName == "ChallengeUnlockDialog") != unlocks)
        return Fail(dialogName + " at score " + std::to_string(score) + (unlockedBefore ? " (unlocked before)" : ""));
    unlockedBefore = unlockedBefore || unlocks;
    // Raised before the comparison, because the game must already have stored a new best when its
    // end dialog is answered.
    best = std::max(best, score);
    const int stored = engine::Engine::Get().settings().GetInt(SettingsKeys::HIGHER_SCORE, 0);
    if (stored != best) return Fail("best score stored " + std::to_string(stored) + ", played " + std::to_string(best));
    const engine::Node* label = dialog.node->FindDeep("scoreText");
    const auto* shown = label ? label->GetComponent<engine::Text>() : nullptr;
    if (!shown || shown->text != std::to_string(score))
        return Fail(dialogName + " shows the score \"" + (shown ? shown->text : std::string("(no label)")) + "\"");
    // The added score is Play's sign that the game has ended, so it comes after all the checks.
    scores.push_back(score);
    return true;
}

// Overwrites whatever the bot had worked out with the game's own cells. Call it only before a
// game's first move: later it would hide the very differences CheckInvariants looks for.
void GreedyBot::SyncModel(const MainGameController& game) {
    model.width = game.levelWidth;
    model.full.assign(size_t(game.levelWidth * game.levelWidth), 0);
    for (const auto* cell : game.allWood) {
        if (cell->type == Level::Scene::WoodType::Full) model.full[size_t(cell->rowNum * game.levelWidth + cell->columnNum)] = 1;
    }
}

// Each pass deals with adverts and dialogs first, then looks the controller up again, because
// answering a dialog can lead to another scene. On true, game points to the current controller.
bool GreedyBot::WaitForPlayableTray(MainGameController*& game) {
    for (int i = 0; i < MAX_WAIT_FRAMES; ++i) {
        bool gameOver = false;
        if (HandleInterruptions(gameOver)) {
            if (gameOver) return false;
            continue;
        }
        if (!EnsureClassicScreen()) return false;
        game = MainGameController::Instance();
        const auto pieces = game->LiveWidgets();
        // The empty tray is ruled out separately because all_of is true for an empty range. A
        // piece still being tweened has not settled where it can be pressed.
        const bool ready = !pieces.empty() &&
                           std::all_of(pieces.begin(), pieces.end(), [](WoodyWidget* p) {
                               return p->node->ActiveInHierarchy() &&
                                      !engine::Engine::Get().tweens().IsTweening(p->node);
                           });
        if (ready && game->curState == GameState::None && !game->IsEndPending()) return true;
        Frames(1);
    }
    Fail("the game never offered a playable tray");
    return false;
}

// Compares the blocks, the cell types and the model with one another, then the game's line counts
// and score with values worked out here. The blocks' positions are checked first because they
// index the vectors.
bool GreedyBot::CheckInvariants(const MainGameController& game) {
    const int w = game.levelWidth;
    std::vector<int> standing(size_t(w * w), 0), rows(size_t(w), 0), columns(size_t(w), 0);
    for (const WoodyBlock* block : game.allBlock) {
        if (block->rowNum < 0 || block->columnNum < 0 || block->rowNum >= w || block->columnNum >= w)
            return Fail("a block lies outside the board");
        if (++standing[size_t(block->rowNum * w + block->columnNum)] > 1) return Fail("two blocks on one cell");
    }
    for (const auto* cell : game.allWood) {
        const bool isFull = cell->type == Level::Scene::WoodType::Full;
        const size_t index = size_t(cell->rowNum * w + cell->columnNum);
        if (isFull != (standing[index] == 1)) return Fail("a cell is Full where no block stands, or the reverse");
        if (isFull != (model.full[index] != 0)) return Fail("the board differs from the rules' outcome");
        if (isFull) {
            ++rows[size_t(cell->rowNum)];
            ++columns[size_t(cell->columnNum)];
        }
    }
    // The counts built up from the cells must match the game's running ones for each row and
    // column.
    if (rows != game.allRowBlockCount || columns != game.allColumnBlockCount) return Fail("row or column counts");
    if (game.score != expectedScore) {
        return Fail("score " + std::to_string(game.score) + " but blocks and bonuses give " +
                    std::to_string(expectedScore));
    }
    return true;
}

// The model picks the move, the real game carries it out, and only after the landing frames does
// the model make the same move for comparison.
bool GreedyBot::MakeMove(MainGameController& game) {
    const auto pieces = game.LiveWidgets();
    std::vector<int> ids;
    for (const WoodyWidget* p : pieces) ids.push_back(p->id);
    const auto move = ChooseGreedyMove(model, ids);
    if (!move) {
        // Nothing fits: the game's own end test must agree and end the game.
        if (!game.CheckGameEnd()) return Fail("the bot finds no move but the game does not end");
        Frames(1);
        return true;
    }
    WoodyWidget* piece = pieces[size_t(move->piece)];
    const int pieceId = piece->id;  // the piece is destroyed once it has landed
    const auto* cell = game.WoodAt(move->row, move->column);
    if (!cell) return Fail("no cell at the chosen move");
    if (!DragPieceTo(driver, *piece, AutomationDriver::RectCentre(*cell->node), true))
        return Fail("the piece went away during its drag");
    Frames(LANDING_FRAMES);
    const auto outcome = model.Place(WidgetData::Instance()->allWidgetConfig[size_t(pieceId - 1)], move->row,
                                     move->column);
    expectedScore += outcome.points;
    ++moves;
    ++movesInGame;
    // Looked up again because frames have run since the caller obtained its controller.
    MainGameController* now = MainGameController::Instance();
    return now && CheckInvariants(*now);
}

bool GreedyBot::Play(int games) {
    auto& settings = engine::Engine::Get().settings();
    // The setting holds a lock: 0 is unlocked, and a missing value counts as locked. Reading it
    // and the best score here lets a run on an existing data folder judge its first game end
    // correctly.
    unlockedBefore = settings.GetInt(SettingsKeys::LOCK_CHALLENGE, 1) == 0;
    best = settings.GetInt(SettingsKeys::HIGHER_SCORE, 0);
    while (int(scores.size()) < games && !failed) {
        if (!EnsureClassicScreen()) return false;
        MainGameController* game = MainGameController::Instance();
        SyncModel(*game);
        expectedScore = game->score;
        movesInGame = 0;
        const size_t ended = scores.size();
        while (scores.size() == ended && !failed) {
            if (!WaitForPlayableTray(game)) {
                if (failed) return false;
                break;  // the game ended and a new one is being set up
            }
            // Repeated until the first move has been made; after that the model must rely on its
            // own arithmetic.
            if (movesInGame == 0) {
                SyncModel(*game);  // a new game starts from an empty board (blocks still falling)
                expectedScore = game->score;
            }
            if (!MakeMove(*game)) return false;
        }
        // Not true when the pass ended only because an end dialog already recorded had to be
        // clicked again, so no game is printed twice.
        if (scores.size() > ended) {
            std::printf("game %zu: score %d, moves %ld\n", scores.size(), scores.back(), movesInGame);
            std::fflush(stdout);
        }
    }
    return !failed;
}

}  // namespace

// Returns 0 when the requested games ended without a failure, otherwise 1. The backends are
// declared before the session that points to them and so outlive it.
int RunBot(const LaunchOptions& options) {
    engine::headless::RecordingAudio audio;
    engine::headless::CannedHttp http;
    engine::headless::RecordingHost host;
    const bool temporary = options.dataDir.empty();
    const std::filesystem::path dataDir = temporary ? MakeTemporaryDataDir() : std::filesystem::path(options.dataDir);
    // A seed of 0 becomes 1, and the session gets the same number that Fail prints, so a failing
    // run can be started again with it.
    const uint64_t seed = options.seed != 0 ? options.seed : 1;
    LaunchOptions launch = options;
    launch.seed = seed;
    bool ok = false;
    std::vector<int> scores;
    long moves = 0;
    BotStats stats;
    const auto start = std::chrono::steady_clock::now();
    {
        GameSession session(engine::Platform{nullptr, &audio, &http, &host}, launch, dataDir);
        AutomationDriver driver(session);
        // The bot plays real games from the first move: no tutorial.
        session.Engine().settings().SetInt(SettingsKeys::NEED_GUIDE, 0);
        GreedyBot bot(driver, seed);
        ok = bot.Play(options.games);
        // Copied out because the bot ends with this block. After a failure the summary still
        // covers the games that finished.
        scores = bot.Scores();
        moves = bot.Moves();
        stats = bot.Stats();
    }
    // Taken once the session is gone, so moves per second includes start-up and shutdown.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Only a folder made here is deleted, and after the session has closed. The error code keeps a
    // failed removal from throwing.
    if (temporary) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    if (!scores.empty()) {
        std::vector<int> sorted = scores;
        std::sort(sorted.begin(), sorted.end());
        const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / double(sorted.size());
        const size_t n = sorted.size();
        // An even number of games averages the two middle scores: 100, 200, 400 and 900 give
        // 300.0. The check for an empty list above keeps this and the mean from dividing by zero
        // or reading past the end.
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
        std::printf("summary: games %zu, mean %.1f, median %.1f, best %d, moves %ld, moves/s %.0f, "
                    "offers declined %d, adverts %d, other dialogs %d\n",
                    n, mean, median, sorted.back(), moves, seconds > 0 ? double(moves) / seconds : 0.0,
                    stats.offersDeclined, stats.adverts, stats.otherDialogs);
    }
    return ok ? 0 : 1;
}

}  // namespace app

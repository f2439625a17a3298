#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "app/LaunchOptions.h"
#include "classic/MainGameController.h"
#include "classic/WidgetData.h"
#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "pieces/WoodyWidget.h"

// The classic end test on nearly full boards with three pieces that fit nowhere, beside a plain
// 128-bit bitboard written here as the reference; and the update of the busiest classic frame.
namespace {

using Cell = std::pair<int, int>;

// One hole per row and per column, no two holes side by side: only a single block could move.
std::vector<Cell> NearlyFull(int width) {
    std::vector<Cell> cells;
    for (int r = 0; r < width; ++r) {
        for (int c = 0; c < width; ++c) {
            if (c != (3 * r) % width) cells.emplace_back(r, c);
        }
    }
    return cells;
}

std::string Record(const std::vector<Cell>& blocks, const std::vector<std::pair<int, int>>& pieces) {
    nlohmann::ordered_json record;
    record["Score"] = 0;
    record["AllBlock"] = nlohmann::ordered_json::array();
    for (const auto& [r, c] : blocks) record["AllBlock"].push_back({{"ColorID", (r + c) % 9}, {"RowNum", r}, {"ColumnNum", c}});
    record["widgets"] = nlohmann::ordered_json::array();
    for (const auto& [id, slot] : pieces) record["widgets"].push_back({{"Id", id}, {"Index", slot}, {"X", 0.0}, {"Y", 0.0}});
    return record.dump();
}

// A classic screen on the headless backend, opened on a saved board.
class ClassicScreen {
public:
    ClassicScreen(const std::string& record, bool eight) : dataDir(app::MakeTemporaryDataDir()) {
        std::ofstream(dataDir / (std::string(eight ? "Eight" : "") + "GameDataSaved.json")) << record;
        app::LaunchOptions options;
        options.headless = true;
        options.seed = 5;
        options.testConfig = eight ? R"({"game_model":2})" : "";
        session = std::make_unique<app::GameSession>(engine::Platform{nullptr, &audio, &http, &host}, options, dataDir);
        Engine().settings().SetInt("NeedGuide", 0);
        Engine().LoadScene("MainGame");
        Frames(60);
    }
    ~ClassicScreen() {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    engine::Engine& Engine() { return session->Engine(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) session->Frame();
    }
    MainGameController& Game() { return *MainGameController::Instance(); }

private:
    std::filesystem::path dataDir;
    engine::headless::RecordingAudio audio;
    engine::headless::CannedHttp http;
    engine::headless::RecordingHost host;
    std::unique_ptr<app::GameSession> session;
};

// The reference: the board as 128 bits, each piece tested at every anchor by shifting the free
// cells under each of its blocks.
class ReferenceBitboard {
public:
    using Bits = unsigned __int128;
    ReferenceBitboard(const std::vector<Cell>& occupied, int width_) : width(width_) {
        Bits all = 0;
        for (int i = 0; i < width * width; ++i) all |= Bits(1) << i;
        Bits taken = 0;
        for (const auto& [r, c] : occupied) taken |= Bits(1) << (r * width + c);
        free = all & ~taken;
    }
    struct Piece {
        std::vector<int> offsets;
        Bits anchors = 0;
    };
    Piece Prepare(int id) const {
        const WidgetConfig& shape = *WidgetData::Instance()->Config(id);
        Piece piece;
        const int h = int(shape.size()), w = int(shape[0].size());
        for (int i = 0; i < h; ++i) {
            for (int j = 0; j < w; ++j) {
                if (shape[size_t(i)][size_t(j)] == 1) piece.offsets.push_back(i * width + j);
            }
        }
        for (int r = 0; r + h <= width; ++r) {
            for (int c = 0; c + w <= width; ++c) piece.anchors |= Bits(1) << (r * width + c);
        }
        return piece;
    }
    bool FitsAnywhere(const Piece& piece) const {
        Bits anchors = piece.anchors;
        for (int offset : piece.offsets) anchors &= free >> offset;
        return anchors != 0;
    }

private:
    int width;
    Bits free = 0;
};

constexpr std::array<int, 3> STUCK_PIECES{19, 14, 10};

void BM_CheckGameEnd_Game(benchmark::State& state) {
    const bool eight = state.range(0) == 8;
    const int width = eight ? 8 : 10;
    ClassicScreen screen(Record(NearlyFull(width), {{STUCK_PIECES[0], 0}, {STUCK_PIECES[1], 1}, {STUCK_PIECES[2], 2}}),
                         eight);
    MainGameController& game = screen.Game();
    if (!game.CheckGameEnd()) state.SkipWithError("the board was meant to leave no move");
    for (auto _ : state) benchmark::DoNotOptimize(game.CheckGameEnd());
}
BENCHMARK(BM_CheckGameEnd_Game)->Arg(10)->Arg(8);

void BM_CheckGameEnd_ReferenceBitboard(benchmark::State& state) {
    const int width = int(state.range(0));
    const ReferenceBitboard board(NearlyFull(width), width);
    std::vector<ReferenceBitboard::Piece> pieces;
    for (int id : STUCK_PIECES) pieces.push_back(board.Prepare(id));
    for (auto _ : state) {
        bool anyFits = false;
        for (const auto& piece : pieces) {
            if (board.FitsAnywhere(piece)) {
                anyFits = true;
                break;
            }
        }
        benchmark::DoNotOptimize(anyFits);
    }
}
BENCHMARK(BM_CheckGameEnd_ReferenceBitboard)->Arg(10)->Arg(8);

// Rows 0 to 4 full but for column 0, and column 0 below them: the vertical five in column 0 clears
// six lines at once, 55 blocks, the most one placement can clear (six parallel lines would need a
// piece six cells long).
std::vector<Cell> SixLineBoard() {
    std::vector<Cell> cells;
    for (int r = 0; r < 5; ++r) {
        for (int c = 1; c < 10; ++c) cells.emplace_back(r, c);
    }
    for (int r = 5; r < 10; ++r) cells.emplace_back(r, 0);
    return cells;
}

// Times the frame in which the drop completes, or the one framesAfterLanding frames later.
void TimeBusyFrame(benchmark::State& state, int framesAfterLanding) {
    for (auto _ : state) {
        ClassicScreen screen(Record(SixLineBoard(), {{14, 0}, {1, 1}, {12, 2}}), false);
        MainGameController& game = screen.Game();
        if (!game.CombineWidget(game.LiveWidgets()[0], game.CellCentre(game.WoodAt(2, 0)))) {
            state.SkipWithError("the vertical five did not drop");
            return;
        }
        const size_t before = game.allBlock.size();
        double seconds = 0;
        for (int frame = 0; frame < 30; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            screen.Frames(1);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (game.allBlock.size() != before) break;
        }
        state.counters["lines"] = game.elinimateCount;
        if (framesAfterLanding > 0) {
            screen.Frames(framesAfterLanding - 1);
            const auto start = std::chrono::steady_clock::now();
            screen.Frames(1);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ClassicFrame_SixLinesCleared(benchmark::State& state) { TimeBusyFrame(state, 0); }
BENCHMARK(BM_ClassicFrame_SixLinesCleared)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

// 0.3 s later: all 55 blocks are falling, jumping and spinning, the tray still holds its pieces.
void BM_ClassicFrame_SixLinesFalling(benchmark::State& state) { TimeBusyFrame(state, 18); }
BENCHMARK(BM_ClassicFrame_SixLinesFalling)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

}  // namespace

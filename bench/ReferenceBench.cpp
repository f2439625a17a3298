// Floors that bench/run-all sets beside the game's own figures, where the owning benchmark has
// none: the least work each figure stands for, written as plainly as possible.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/LaunchOptions.h"
#include "classic/MainGameController.h"
#include "classic/WidgetData.h"
#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessBackend.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// --- 1,000 idle nodes: a flat array of plain rectangles, each placed under its panel and written
// into a draw list that is kept from frame to frame, as a frame of an idle scene needs at least.

struct FlatNode {
    int parent;  // index of an earlier node, -1 for the canvas
    float x, y, w, h;
    float worldX, worldY;
    unsigned colour;
};

struct DrawEntry {
    float x, y, w, h;
    unsigned colour;
};

void BM_Reference_IdleNodes_FlatArray(benchmark::State& state) {
    std::vector<FlatNode> nodes;
    int panel = -1;
    for (int i = 0; i < 1000; ++i) {
        if (i % 10 == 0) {
            nodes.push_back({-1, 0, 0, 940, 94, 0, 0, 0});
            panel = int(nodes.size()) - 1;
        }
        nodes.push_back({panel, float(i % 10) * 94.0f, float(i / 10) * 94.0f, 90, 90, 0, 0, 0xffffffffu});
    }
    std::vector<DrawEntry> drawList;
    drawList.reserve(nodes.size());
    for (auto _ : state) {
        drawList.clear();
        for (FlatNode& n : nodes) {
            const float px = n.parent < 0 ? 0.0f : nodes[size_t(n.parent)].worldX;
            const float py = n.parent < 0 ? 0.0f : nodes[size_t(n.parent)].worldY;
            n.worldX = px + n.x;
            n.worldY = py + n.y;
            if (n.colour != 0) drawList.push_back({n.worldX, n.worldY, n.w, n.h, n.colour});
        }
        benchmark::DoNotOptimize(drawList.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_IdleNodes_FlatArray)->Unit(benchmark::kMicrosecond);

// --- the classic screen with nothing moving: what any classic frame costs before a clear adds to it.

void BM_Reference_ClassicFrame_Idle(benchmark::State& state) {
    engine::headless::RecordingAudio audio;
    engine::headless::CannedHttp http;
    engine::headless::RecordingHost host;
    const std::filesystem::path dataDir = app::MakeTemporaryDataDir();
    {
        app::LaunchOptions options;
        options.headless = true;
        options.seed = 5;
        app::GameSession session(engine::Platform{nullptr, &audio, &http, &host}, options, dataDir);
        session.Engine().settings().SetInt("NeedGuide", 0);
        session.Engine().LoadScene("MainGame");
        for (int i = 0; i < 240; ++i) session.Frame();  // the deal has slid in, the curtain is gone
        if (!MainGameController::Instance()) state.SkipWithError("the classic screen did not open");
        for (auto _ : state) session.Frame();
    }
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}
BENCHMARK(BM_Reference_ClassicFrame_Idle)->Unit(benchmark::kMicrosecond);

// --- presenting one full 1080 by 1920 picture through SDL's window surface, offscreen: the least a
// software-drawn frame costs, whatever it shows.

void BM_Reference_SoftwareFrame_Blit(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("reference", 0, 0, 1080, 1920, 0);
    SDL_Surface* target = window ? SDL_GetWindowSurface(window) : nullptr;
    SDL_Surface* picture = target ? SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, target->format->format) : nullptr;
    if (!picture) {
        state.SkipWithError(SDL_GetError());
    } else {
        SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 59, 42, 30));
        for (auto _ : state) {
            SDL_BlitSurface(picture, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(window);
        }
        SDL_FreeSurface(picture);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_Reference_SoftwareFrame_Blit)->Unit(benchmark::kMicrosecond);

// --- the bot's moves chosen and played on its own board model, without the game: the ceiling of
// the bot's moves per second through the real game.

void BM_Reference_BotModelMoves(benchmark::State& state) {
    std::vector<int> dealt;
    for (const auto& [id, rate] : WidgetData::Instance()->startWidgetAppearRate) dealt.push_back(id);
    const auto& shapes = WidgetData::Instance()->allWidgetConfig;
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, dealt.size() - 1);
    app::BoardModel board;
    board.width = int(state.range(0));
    const size_t cells = size_t(board.width * board.width);
    board.full.assign(cells, 0);
    std::vector<int> tray;
    long moves = 0;
    for (auto _ : state) {
        if (tray.empty()) {
            for (int i = 0; i < 3; ++i) tray.push_back(dealt[pick(random)]);
        }
        const auto move = app::ChooseGreedyMove(board, tray);
        if (!move) {  // game over: a fresh board
            board.full.assign(cells, 0);
            tray.clear();
            continue;
        }
        board.Place(shapes[size_t(tray[size_t(move->piece)] - 1)], move->row, move->column);
        tray.erase(tray.begin() + move->piece);
        ++moves;
    }
    state.counters["moves_per_second"] = benchmark::Counter(double(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Reference_BotModelMoves)->Arg(10)->Arg(8);

}  // namespace

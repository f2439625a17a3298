#include <benchmark/benchmark.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include <unistd.h>

#include "app/Automation.h"
#include "app/GameSession.h"
#include "engine/TextRaster.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/SoftwareRenderer.h"

// The game's own busiest frames, as bench/desktop-figures makes them (a six-line clear at 1080 by
// 1920 while the screen shakes), recorded once in this process from the real game and then
// replayed through a fresh CPU renderer as many times as asked: the same frames every run, so
// a change to the renderer can be timed frame by frame on a busy machine. The figure is each
// frame's best time over the runs; `busiest_ms` is the worst of those (`busiest_cpu_ms` the same
// in processor time of the calling thread). A best time per frame leaves out what a busy machine
// adds to one run, so it is lower than bench/desktop-figures' worst frame of one real session;
// `run_worst_ms`, the median over the runs of each one's worst frame, is the figure to set beside
// that one.
//
// TIMBERFIT_CLEAR_HASHES=FILE writes, for every frame replayed, a hash of the whole window after
// it: two builds that write the same file drew the same pixels. TIMBERFIT_CLEAR_SIZE=WxH replays
// in a window of that size (the page's 1170x2532, say) instead of 1080 by 1920.
// TIMBERFIT_CLEAR_PLAIN=1 draws with the rasteriser's plain loops (the page's wasm has no others),
// whose hashes must match the vector loops'.
// TIMBERFIT_CLEAR_GAP_US=N idles N microseconds before each frame, as a live session's frames come
// apart (the automation's commands between them, or the display's refresh): on a virtual machine
// frames after an idle core take longer, which is most of what the live figure adds to this one.
// TIMBERFIT_CLEAR_FRAMES=1 lists every frame's best time and the tiles it drew again (of all of
// them); TIMBERFIT_CLEAR_DUMP=N the quads of frame N after the drop.
namespace {

using engine::Bitmap;
using engine::Color;
using engine::DrawQuad;

struct RecordedFrame {
    std::vector<DrawQuad> quads;  // bitmap: one past the index of its slot, stored as a pointer
    Color clear;
    std::vector<std::pair<size_t, Bitmap>> updates;  // slots whose bitmap changed before this frame
};

struct Recording {
    std::vector<RecordedFrame> frames;
    size_t slots = 0;
    size_t timedFrom = 0;  // the frames from the drop on, which the desktop figure watches
    std::string error;
};

// Passes every frame to the window's renderer and keeps a copy of it and of the bitmaps it uses.
class Recorder : public engine::IRenderer {
  public:
    Recorder(engine::render::FrameRenderer& inner, Recording& out) : inner(inner), out(out) {}
    bool on = false;

    void Render(const std::vector<DrawQuad>& quads, Color clear) override {
        if (on) Keep(quads, clear);
        inner.Render(quads, clear);
    }
    bool SaveScreenshot(const std::string& path) override { return inner.SaveScreenshot(path); }
    long FramesDrawn() const override { return inner.FramesDrawn(); }

  private:
    void Keep(const std::vector<DrawQuad>& quads, Color clear) {
        RecordedFrame frame;
        frame.clear = clear;
        frame.quads = quads;
        for (DrawQuad& q : frame.quads) {
            if (!q.bitmap) continue;
            auto [it, created] = slotOf.try_emplace(q.bitmap, out.slots);
            if (created) {
                ++out.slots;
                kept.emplace_back();
            }
            const size_t slot = it->second;
            Bitmap& last = kept[slot];
            // A freed bitmap's address may come back for another one of the same version.
            if (created || last.version != q.bitmap->version || last.width != q.bitmap->width ||
                last.height != q.bitmap->height || last.pixels != q.bitmap->pixels) {
                last = *q.bitmap;
                frame.updates.emplace_back(slot, last);
            }
            q.bitmap = reinterpret_cast<const Bitmap*>(slot + 1);  // never null
        }
        out.frames.push_back(std::move(frame));
    }

    engine::render::FrameRenderer& inner;
    Recording& out;
    std::unordered_map<const Bitmap*, size_t> slotOf;
    std::vector<Bitmap> kept;
};

std::unique_ptr<engine::sdl::SdlWindow> CpuWindow(std::string& error, int width = 1080, int height = 1920) {
    engine::sdl::WindowOptions options;
    options.offscreen = true;
    options.renderer = "cpu";
    options.forcedWidth = width;
    options.forcedHeight = height;
    return engine::sdl::SdlWindow::Create(options, error);
}

// The saved game of bench/desktop-figures: the 3 by 3 square in slot 0 fills rows 0-2 and columns 0-2.
std::string SixLineBoard() {
    std::string blocks;
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            if ((row < 3) == (column < 3)) continue;
            if (!blocks.empty()) blocks += ',';
            blocks += "{\"ColorID\":" + std::to_string((row * 3 + column) % 9) + ",\"RowNum\":" + std::to_string(row) +
                      ",\"ColumnNum\":" + std::to_string(column) + "}";
        }
    }
    return "{\"Score\":500,\"AllBlock\":[" + blocks +
           "],\"widgets\":[{\"Id\":19,\"Index\":0,\"X\":0.0,\"Y\":0.0},{\"Id\":1,\"Index\":1,\"X\":0.0,\"Y\":0.0},"
           "{\"Id\":1,\"Index\":2,\"X\":0.0,\"Y\":0.0}]}";
}

Recording Record() {
    Recording rec;
    const std::string regular = engine::text::FindSystemFont(false), bold = engine::text::FindSystemFont(true);
    if (regular.empty() || !engine::text::LoadFonts(regular, bold)) {
        rec.error = "no font";
        return rec;
    }
    const std::filesystem::path dir = app::MakeTemporaryDataDir();
    std::ofstream(dir / "GameDataSaved.json") << SixLineBoard();
    std::string error;
    auto window = CpuWindow(error);
    if (!window) {
        rec.error = error;
        return rec;
    }
    {
        Recorder recorder(window->Renderer(), rec);
        engine::Platform platform{&recorder, nullptr, nullptr, &window->Host()};
        app::LaunchOptions options;
        options.automation = options.offscreen = true;
        options.seed = 7;
        options.date = "2026-12-23";
        app::GameSession session(platform, options, dir, true);
        app::AutomationDriver driver(session);
        auto send = [&](const std::string& line) {
            const auto answer = driver.Handle(line);
            if (!answer.value("ok", false) && rec.error.empty()) rec.error = line + " -> " + answer.dump();
            return answer;
        };
        send(R"({"cmd":"settings","set":{"NeedGuide":0}})");
        send(R"({"cmd":"step","seconds":1.0})");
        send(R"({"cmd":"click","name":"startButton"})");
        send(R"({"cmd":"step","seconds":2.0})");
        const auto state = send(R"({"cmd":"state"})");
        const auto& widgets = state["classic"]["widgets"];
        int square = -1;
        for (size_t i = 0; i < widgets.size(); ++i)
            if (widgets[i].value("id", 0) == 19) square = int(i);
        if (square < 0) {
            rec.error = "no 3 by 3 square in the tray";
        } else {
            recorder.on = true;
            send(R"({"cmd":"frames","n":3})");  // the still board, which the replay starts from
            const auto target = state["classic"]["cellCentres"][11];
            send("{\"cmd\":\"drag_piece\",\"mode\":\"classic\",\"index\":" + std::to_string(square) +
                 ",\"to\":" + target.dump() + ",\"release\":true}");
            rec.timedFrom = rec.frames.size();
            for (int i = 0; i < 90; ++i) send(R"({"cmd":"frames","n":1})");
            recorder.on = false;
        }
        session.Quit();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rec;
}

const Recording& TheRecording() {
    static const Recording rec = Record();
    return rec;
}

uint64_t SurfaceHash(engine::sdl::SdlWindow& window) {
    SDL_Surface* s = SDL_GetWindowSurface(window.Handle());
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint32_t*>(s->pixels) + size_t(y) * size_t(s->pitch / 4);
        for (int x = 0; x < s->w; ++x) h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Replays the recording in a fresh window; `ms` gets each frame's drawing time and `cpu` the
// processor time this thread spent on it (with one thread, what a busy machine does not inflate);
// `tiles` the tiles it drew again, of `allTiles`.
bool Replay(const Recording& rec, std::vector<double>& ms, std::vector<double>& cpu, std::vector<uint64_t>* hashes,
            std::vector<size_t>& tiles, size_t& allTiles, std::string& error) {
    int width = 1080, height = 1920;
    if (const char* size = std::getenv("TIMBERFIT_CLEAR_SIZE")) std::sscanf(size, "%dx%d", &width, &height);
    const char* gap = std::getenv("TIMBERFIT_CLEAR_GAP_US");
    const int gapMicroseconds = gap ? std::max(0, std::atoi(gap)) : 0;
    auto window = CpuWindow(error, width, height);
    if (!window) return false;
    auto& renderer = window->Renderer();
    std::vector<Bitmap> slots(rec.slots);
    std::vector<DrawQuad> quads;
    ms.assign(rec.frames.size(), 0.0);
    cpu.assign(rec.frames.size(), 0.0);
    tiles.assign(rec.frames.size(), 0);
    const auto* software = dynamic_cast<const engine::render::SoftwareRenderer*>(&renderer);
    for (size_t i = 0; i < rec.frames.size(); ++i) {
        const RecordedFrame& f = rec.frames[i];
        for (const auto& [slot, bitmap] : f.updates) slots[slot] = bitmap;
        quads = f.quads;
        for (DrawQuad& q : quads)
            if (q.bitmap) q.bitmap = &slots[reinterpret_cast<size_t>(q.bitmap) - 1];
        // The board has stood still for a while before the drop: its pictures are resampled by then.
        const int times = i == 0 ? 3 : 1;
        const long before = renderer.FramesDrawn();
        if (gapMicroseconds > 0) usleep(useconds_t(gapMicroseconds));
        for (int k = 0; k < times; ++k) {
            const double started = ThreadCpuMs();
            renderer.Render(quads, f.clear);
            cpu[i] = ThreadCpuMs() - started;
        }
        ms[i] = renderer.FramesDrawn() > before ? renderer.LastDrawMilliseconds() : 0.0;
        if (software && renderer.FramesDrawn() > before) tiles[i] = software->TilesDrawn(), allTiles = software->Tiles();
        if (hashes) hashes->push_back(SurfaceHash(*window));
        if (const char* shot = std::getenv("TIMBERFIT_CLEAR_SHOT"); shot && i == rec.timedFrom + size_t(std::atoi(shot)))
            SDL_SaveBMP(SDL_GetWindowSurface(window->Handle()), "clear-frame.bmp");
    }
    if (const char* repeat = std::getenv("TIMBERFIT_CLEAR_REPEAT")) {
        // One frame after the drop drawn again and again after the one before it (whose pictures
        // the bitmaps still hold, the recording changes none of them then): its best time.
        const size_t at = std::clamp(rec.timedFrom + size_t(std::atoi(repeat)), size_t(1), rec.frames.size() - 1);
        std::vector<DrawQuad> before = rec.frames[at - 1].quads, frame = rec.frames[at].quads;
        for (auto* list : {&before, &frame})
            for (DrawQuad& q : *list)
                if (q.bitmap) q.bitmap = &slots[reinterpret_cast<size_t>(q.bitmap) - 1];
        double best = 1e9, bestCpu = 1e9;
        for (int k = 0; k < 60; ++k) {
            renderer.Render(before, rec.frames[at - 1].clear);
            const double started = ThreadCpuMs();
            renderer.Render(frame, rec.frames[at].clear);
            bestCpu = std::min(bestCpu, ThreadCpuMs() - started);
            best = std::min(best, renderer.LastDrawMilliseconds());
        }
        std::fprintf(stderr, "frame %zu again: best %.3f ms, %.3f ms of this thread\n", at - rec.timedFrom, best, bestCpu);
    }
    return true;
}

void BM_SoftwareRenderer_SixLineClear(benchmark::State& state) {
    const Recording& rec = TheRecording();
    if (!rec.error.empty()) {
        state.SkipWithError(rec.error.c_str());
        return;
    }
    setenv("TIMBERFIT_RENDER_THREADS", std::to_string(state.range(0)).c_str(), 1);
    const char* plain = std::getenv("TIMBERFIT_CLEAR_PLAIN");
    engine::render::Rasterizer::UseVectorPaths(!plain || !*plain || std::strcmp(plain, "0") == 0);
    std::vector<double> best, ms, bestCpu, cpu, runWorst;
    std::vector<uint64_t> hashes;
    std::vector<size_t> tiles;
    size_t allTiles = 0;
    const char* hashFile = std::getenv("TIMBERFIT_CLEAR_HASHES");
    std::string error;
    for (auto _ : state) {
        hashes.clear();
        if (!Replay(rec, ms, cpu, hashFile ? &hashes : nullptr, tiles, allTiles, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        if (best.empty()) best = ms, bestCpu = cpu;
        for (size_t i = 0; i < ms.size(); ++i) best[i] = std::min(best[i], ms[i]), bestCpu[i] = std::min(bestCpu[i], cpu[i]);
        runWorst.push_back(*std::max_element(ms.begin() + long(rec.timedFrom), ms.end()));
        state.SetIterationTime(runWorst.back() / 1000.0);
    }
    unsetenv("TIMBERFIT_RENDER_THREADS");
    engine::render::Rasterizer::UseVectorPaths(true);
    if (best.empty()) return;
    double busiest = 0, sum = 0, busiestCpu = 0, sumCpu = 0;
    size_t at = 0;
    for (size_t i = rec.timedFrom; i < best.size(); ++i) {
        sum += best[i];
        busiestCpu = std::max(busiestCpu, bestCpu[i]);
        sumCpu += bestCpu[i];
        if (best[i] > busiest) busiest = best[i], at = i - rec.timedFrom;
    }
    state.counters["busiest_ms"] = busiest;
    std::sort(runWorst.begin(), runWorst.end());
    state.counters["run_worst_ms"] = runWorst[runWorst.size() / 2];
    state.counters["busiest_at"] = double(at);
    state.counters["mean_ms"] = sum / double(best.size() - rec.timedFrom);
    // The calling thread's share: all of the work with one thread.
    state.counters["busiest_cpu_ms"] = busiestCpu;
    state.counters["mean_cpu_ms"] = sumCpu / double(best.size() - rec.timedFrom);
    if (std::getenv("TIMBERFIT_CLEAR_FRAMES")) {
        for (size_t i = rec.timedFrom; i < best.size(); ++i)
            std::fprintf(stderr, "%zu %.2f %.2f quads %zu changed bitmaps %zu tiles drawn %zu of %zu\n", i - rec.timedFrom,
                         best[i], bestCpu[i], rec.frames[i].quads.size(), rec.frames[i].updates.size(), tiles[i], allTiles);
    }
    if (const char* dump = std::getenv("TIMBERFIT_CLEAR_DUMP")) {
        // One frame's quads in canvas units: the slot of the bitmap (-1: flat) and its size.
        const size_t i = std::min(rec.frames.size() - 1, rec.timedFrom + size_t(std::atoi(dump)));
        std::vector<Bitmap> slots(rec.slots);
        for (size_t f = 0; f <= i; ++f)
            for (const auto& [slot, b] : rec.frames[f].updates) slots[slot] = b;
        for (const DrawQuad& q : rec.frames[i].quads) {
            const Bitmap* b = q.bitmap ? &slots[reinterpret_cast<size_t>(q.bitmap) - 1] : nullptr;
            std::fprintf(stderr, "slot %4ld %4dx%-4d", q.bitmap ? long(reinterpret_cast<size_t>(q.bitmap)) - 1 : -1L,
                         b ? b->width : 0, b ? b->height : 0);
            for (const auto& c : q.corners) std::fprintf(stderr, " %.2f,%.2f", c.x, c.y);
            std::fprintf(stderr, " uv %.3f,%.3f-%.3f,%.3f colour %.2f %.2f %.2f %.2f\n", q.uvMin.x, q.uvMin.y,
                         q.uvMax.x, q.uvMax.y, q.color.r, q.color.g, q.color.b, q.color.a);
        }
    }
    if (hashFile) {
        std::ofstream out(hashFile);
        for (uint64_t h : hashes) out << std::hex << h << '\n';
    }
}
BENCHMARK(BM_SoftwareRenderer_SixLineClear)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

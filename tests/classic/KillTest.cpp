#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <semaphore>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "classic/GameDataSave.h"
#include "engine/Files.h"
#include "engine/Settings.h"

// The real game, killed with SIGKILL at random moments while it plays and goes to the background:
// every fresh start must find the saved game absent, as it was, or as last written, and the
// settings store whole.
namespace {

using Json = nlohmann::json;

// What a saved game holds, in the order the game writes it.
struct SavedBoard {
    int score = 0;
    std::vector<std::tuple<int, int, int>> blocks;  // row, column, colour
    std::vector<std::pair<int, int>> pieces;        // id, slot
    bool operator==(const SavedBoard&) const = default;
};

// The file's state: absent, empty, or a board.
struct FileState {
    bool exists = false;
    std::optional<SavedBoard> board;  // none: empty
    bool operator==(const FileState&) const = default;
};

SavedBoard FromSnapshot(const Json& classic) {
    SavedBoard b;
    b.score = classic["score"].get<int>();
    for (const auto& block : classic["blocks"])
        b.blocks.emplace_back(block["row"].get<int>(), block["column"].get<int>(), block["colorId"].get<int>());
    for (const auto& w : classic["widgets"]) b.pieces.emplace_back(w["id"].get<int>(), w["posIndex"].get<int>());
    return b;
}

// nullopt when the file is damaged: present, not empty and not a valid record.
std::optional<FileState> ReadState(const std::filesystem::path& file) {
    FileState state;
    if (!engine::files::Exists(file)) return state;
    state.exists = true;
    const auto text = engine::files::ReadFile(file);
    if (!text) return std::nullopt;
    if (text->empty()) return state;
    const auto record = GameDataSave::Parse(*text, 10);
    if (!record) return std::nullopt;
    SavedBoard b;
    b.score = record->Score;
    for (const BlockData& block : record->AllBlock) b.blocks.emplace_back(block.RowNum, block.ColumnNum, block.ColorID);
    for (const WidgetDataModel& w : record->widgets) b.pieces.emplace_back(w.Id, w.Index);
    state.board = b;
    return state;
}

class Process {
public:
    explicit Process(const std::vector<std::string>& args) {
        // Close-on-exec, so games started by the other workers never hold these pipes open.
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<char*> argv;  // built before the fork: the child only calls what is safe there
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = out[0];
    }
    ~Process() {
        if (pid > 0) Kill();
        if (input >= 0) close(input);
        if (output >= 0) close(output);
    }
    void Send(const std::string& lines) {
        size_t sent = 0;
        while (sent < lines.size()) {
            const ssize_t n = write(input, lines.data() + sent, lines.size() - sent);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }
    void Kill() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // Reads answers until `lines` of them have come (or the time is up).
    void WaitForAnswers(int lines, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::count(text.begin(), text.end(), '\n') < lines && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{output, POLLIN, 0};
            if (poll(&fd, 1, 20) <= 0) continue;
            char buffer[65536];
            const ssize_t n = read(output, buffer, sizeof buffer);
            if (n <= 0) return;
            text.append(buffer, size_t(n));
        }
    }
    // Every answer line written before the process ended.
    std::vector<Json> Answers() {
        char buffer[65536];
        ssize_t n;
        while ((n = read(output, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
        std::vector<Json> answers;
        size_t start = 0, end;
        while ((end = text.find('\n', start)) != std::string::npos) {
            answers.push_back(Json::parse(text.substr(start, end - start), nullptr, false));
            start = end + 1;
        }
        return answers;
    }
    bool Started() const { return pid > 0; }

private:
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string text;
};

constexpr int WORKERS = 8;
constexpr int RUNS_PER_WORKER = 26;

// Games running at once: the cores this process may use, at least two. More than that only slows
// every game down (a sanitizer build on a two-core machine most of all) without more kills.
int Slots() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
    return std::clamp(cores, 2, WORKERS);
}
std::counting_semaphore<WORKERS> running(0);

// Holds one of the slots for a game's life.
struct Slot {
    Slot() { running.acquire(); }
    ~Slot() { running.release(); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
};
constexpr int MOVES = 8;
constexpr int COMMANDS = 3 + 4 * MOVES;
// Generous, so a slow build (sanitizers, a loaded machine) still reaches the chosen answer before the kill.
constexpr int ANSWER_WAIT_MS = 30000;

std::string Line(const Json& j) { return j.dump() + "\n"; }

struct WorkerResult {
    std::vector<std::string> failures;
    int boardsFound = 0;   // runs after which the file held a board
    int killedEarly = 0;   // runs killed before every command was answered
};

// One data folder, killed again and again.
WorkerResult Worker(int worker) {
    WorkerResult result;
    std::vector<std::string>& failures = result.failures;
    const std::filesystem::path dir = app::MakeTemporaryDataDir();
    const auto saveFile = dir / "GameDataSaved.json";
    std::mt19937 rng(uint32_t(worker) * 7919u + 3u);
    FileState previous;  // verified after the last kill
    bool keysWritten = false;
    int lastRunWritten = -1;
    for (int run = 0; run < RUNS_PER_WORKER; ++run) {
        const std::string tag = "worker " + std::to_string(worker) + " run " + std::to_string(run) + ": ";
        const Slot slot;
        Process game({TIMBERFIT_BINARY, "--headless", "--automation", "--data-dir", dir.string(), "--seed",
                      std::to_string(worker * 1000 + run + 1)});
        if (!game.Started()) {
            failures.push_back(tag + "could not start the game");
            return result;
        }
        std::string script;
        script += Line({{"cmd", "settings"},
                        {"set", {{"NeedGuide", 0}, {"Money", 777}, {"ProbeText", "wood"}, {"ProbeFloat", 2.5}, {"Run", run}}}});
        script += Line({{"cmd", "load_scene"}, {"name", "MainGame"}});
        script += Line({{"cmd", "step"}, {"seconds", 1.2}});
        for (int move = 0; move < MOVES; ++move) {
            const float x = float(std::uniform_int_distribution<int>(-4, 4)(rng)) * 94.0f + 47.0f;
            const float y = float(std::uniform_int_distribution<int>(-4, 4)(rng)) * 94.0f + 83.0f;
            script += Line({{"cmd", "drag_piece"}, {"mode", "classic"}, {"index", 0}, {"to", {x, y}}});
            script += Line({{"cmd", "step"}, {"seconds", 0.25}});
            script += Line({{"cmd", "state"}});
            script += Line({{"cmd", "app"}, {"event", move % 2 ? "pause" : "focus_lost"}});
        }
        game.Send(script);
        // Killed after a random number of answers and a moment more, so the kill falls anywhere in
        // the run, in the middle of a command as often as not, however fast the machine is.
        game.WaitForAnswers(std::uniform_int_distribution<int>(0, COMMANDS)(rng), ANSWER_WAIT_MS);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(rng)));
        game.Kill();
        const std::vector<Json> answers = game.Answers();

        // The files may hold what was there before, or what any background event of this run wrote:
        // a snapshot answered just before a pause was sent is what that pause writes.
        std::vector<FileState> allowed{previous};
        for (size_t i = 0; i < answers.size(); ++i) {
            if (!answers[i].is_object() || !answers[i].value("ok", false)) continue;
            if (!answers[i].contains("classic") || answers[i]["classic"].is_null()) continue;
            const Json& classic = answers[i]["classic"];
            FileState written;  // an ended game clears the file
            written.exists = true;
            if (classic["curState"].get<int>() == 0) written.board = FromSnapshot(classic);
            allowed.push_back(written);
        }
        const auto now = ReadState(saveFile);
        if (!now) {
            failures.push_back(tag + "the saved game is damaged");
            break;
        }
        if (std::find(allowed.begin(), allowed.end(), *now) == allowed.end()) {
            failures.push_back(tag + "the saved game is neither the old one nor one that was written");
            break;
        }
        previous = *now;
        result.boardsFound += now->board ? 1 : 0;
        result.killedEarly += answers.size() < size_t(COMMANDS) ? 1 : 0;

        // Once a settings answer came back its keys are on disk; a later run's may or may not be,
        // answered or not.
        const bool answered = !answers.empty() && answers[0].is_object() && answers[0].value("ok", false);
        engine::SettingsStore store;
        store.Open(dir / "settings.json");
        const int storedRun = store.GetInt("Run", -1);
        if (answered && storedRun != run) {
            failures.push_back(tag + "an answered setting is not on disk");
            break;
        }
        if (keysWritten && (store.GetInt("NeedGuide", -1) != 0 || store.GetString("ProbeText") != "wood" ||
                            store.GetFloat("ProbeFloat") != 2.5f || store.GetInt("Money", -1) != 777 ||
                            storedRun < lastRunWritten || storedRun > run)) {
            failures.push_back(tag + "the settings store lost a key");
            break;
        }
        if (answered) keysWritten = true, lastRunWritten = run;
    }
    // A last, ordinary start shows the board the file holds.
    if (failures.empty() && previous.board) {
        const Slot slot;
        Process game({TIMBERFIT_BINARY, "--headless", "--automation", "--data-dir", dir.string()});
        game.Send(Line({{"cmd", "load_scene"}, {"name", "MainGame"}}) + Line({{"cmd", "step"}, {"seconds", 1.2}}) +
                  Line({{"cmd", "state"}}) + Line({{"cmd", "quit"}}));
        std::vector<Json> answers = game.Answers();
        if (answers.size() < 3 || !answers[2].contains("classic") ||
            FromSnapshot(answers[2]["classic"]) != *previous.board)
            failures.push_back("worker " + std::to_string(worker) + ": the restart does not show the saved board");
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}

}  // namespace

TEST(ClassicKillTest, SIGKILLNeverDamagesTheSavedGameOrTheSettings) {
    signal(SIGPIPE, SIG_IGN);  // a game killed while its input is written
    running.release(Slots());
    std::vector<WorkerResult> results(WORKERS);
    std::vector<std::thread> threads;
    for (int w = 0; w < WORKERS; ++w) threads.emplace_back([w, &results] { results[size_t(w)] = Worker(w); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < Slots(); ++i) running.acquire();  // as it was, for a repeated run
    int boards = 0, early = 0;
    for (const auto& r : results) {
        for (const auto& failure : r.failures) ADD_FAILURE() << failure;
        boards += r.boardsFound;
        early += r.killedEarly;
    }
    RecordProperty("runsWithABoard", boards);
    RecordProperty("runsCutOff", early);
    // Not a vacuous pass: games were saved, and most were cut off in the middle.
    EXPECT_GT(boards, WORKERS * RUNS_PER_WORKER / 4);
    EXPECT_GT(early, WORKERS * RUNS_PER_WORKER / 2);
}

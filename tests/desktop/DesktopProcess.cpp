/*
 * Starts Xvfb and the game with fork and exec and talks to them over pipes. The X server reports
 * its display number, which then goes into the DISPLAY of the shell commands run against it. The
 * game takes a JSON command per line on standard input and answers on standard output, so a caller
 * sends, reads one line back, then sends again. Both destructors reap their child through WaitFor.
 */
#include "desktop/DesktopProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace desktoptest {

namespace {

using Clock = std::chrono::steady_clock;

// Polls because waitpid has no time limit of its own. A child alive at the deadline is killed and
// reaped with a blocking wait, leaving no zombie; this gives -1, as does death by a signal.
int WaitFor(pid_t pid, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// The pointers lead into the strings of `parts`, which must stay alive and unresized until exec;
// the closing null marks the list's end.
std::vector<char*> Argv(std::vector<std::string>& parts) {
    std::vector<char*> argv;
    for (auto& p : parts) argv.push_back(p.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

bool HasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

XServer::XServer(int width, int height) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 3);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // -displayfd 3 has Xvfb pick a free display and write its number to descriptor 3; -noreset
        // keeps the server from resetting when its last client leaves.
        std::vector<std::string> args = {
            "Xvfb",      "-displayfd", "3",
            "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
            "-nolisten", "tcp",        "-noreset"};
        auto argv = Argv(args);
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // If Xvfb cannot start, the pipe hangs up, read gives 0 and display stays -1, so Running() is
    // false. Otherwise "9", "9", newline gives display 99.
    while (Clock::now() < deadline && ::poll(&p, 1, 100) >= 0) {
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    ::close(fds[0]);
    if (!number.empty()) display = std::atoi(number.c_str());
}

XServer::~XServer() {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        WaitFor(pid, 5.0);
    }
}

int XServer::Run(const std::string& command) const {
    return std::system(("DISPLAY=" + Display() + " " + command + " >/dev/null 2>&1").c_str());
}

std::string XServer::Output(const std::string& command) const {
    std::string text;
    if (FILE* pipe = ::popen(("DISPLAY=" + Display() + " " + command + " 2>/dev/null").c_str(), "r")) {
        std::array<char, 256> buffer;
        while (std::fgets(buffer.data(), int(buffer.size()), pipe)) text += buffer.data();
        ::pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

GameProcess::GameProcess(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    pid = ::fork();
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        // putenv keeps the pointer, not a copy; the strings live until execv replaces the process.
        for (const auto& e : environment) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<std::string> args = arguments;
        auto argv = Argv(args);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
}

GameProcess::~GameProcess() {
    if (pid > 0) Finish(5.0);
    // Closed after Finish, so the game can still write while it shuts down.
    if (out >= 0) ::close(out);
}

std::optional<nlohmann::json> GameProcess::Send(const nlohmann::json& command, double seconds) {
    if (in < 0) return std::nullopt;
    const std::string line = command.dump() + "\n";
    if (::write(in, line.data(), line.size()) != ssize_t(line.size())) return std::nullopt;
    const auto answer = ReadLine(seconds);
    if (!answer) return std::nullopt;
    auto json = nlohmann::json::parse(*answer, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

std::optional<std::string> GameProcess::ReadLine(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        const auto newline = buffered.find('\n');
        // Bytes past the newline wait in `buffered`: when "{}\n{" arrives, "{}" is returned and
        // "{" stays for the next call. The deadline covers the whole line, however many reads it
        // takes.
        if (newline != std::string::npos) {
            std::string line = buffered.substr(0, newline);
            buffered.erase(0, newline + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{out, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t got = ::read(out, chunk, sizeof chunk);
        if (got <= 0) return std::nullopt;
        buffered.append(chunk, size_t(got));
    }
}

int GameProcess::Finish(double seconds) {
    if (pid <= 0) return -1;
    if (in >= 0) ::close(in);
    in = -1;
    const int status = WaitFor(pid, seconds);
    // A later call, such as the destructor's after an explicit Finish, returns -1 at once instead
    // of waiting for a reaped pid.
    pid = -1;
    return status;
}

}  // namespace desktoptest
